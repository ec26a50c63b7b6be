/*
 * Keeps the data of one script command and carries it between scripts, the hot key parser and the
 * archive. The script members are thin wrappers over the fields that the constructors and
 * Serialize fill. SetAcceleratorText changes key text, modifier flags and virtual key together,
 * and SetData does the same for the value and its text form, so neither group should be written
 * piecemeal. SetRunAsync judges the path held at that moment, which makes the order of path and
 * flag matter.
 */
#include "scriptobjects/data/CXCommand.h"

#include "app/shared/ScriptParams.h"
#include "app/shared/VariantArchive.h"
#include "mainframe/hotkeys/HotkeyText.h"
#include "platform/mfc/CArchive.h"
#include "scripting/objects/HostMemberTable.h"

IMPLEMENT_SERIAL(CXCommand, CCmdTarget, 1)

BEGIN_DISPATCH_MAP(CXCommand, CCmdTarget)
    DISP_PROPERTY_EX(CXCommand, "type", GetType, SetNotSupported, VT_BSTR)
    DISP_PROPERTY_EX(CXCommand, "runAsync", GetRunAsyncMember, SetRunAsyncMember, VT_BOOL)
    DISP_PROPERTY_EX(CXCommand, "valid", GetValid, SetNotSupported, VT_BOOL)
    DISP_PROPERTY_EX(CXCommand, "path", GetPath, SetPath, VT_BSTR)
    DISP_PROPERTY_EX(CXCommand, "description", GetDescription, SetDescription, VT_BSTR)
    DISP_PROPERTY_EX(CXCommand, "toolTip", GetToolTip, SetToolTip, VT_BSTR)
    DISP_FUNCTION(CXCommand, "setAccelerator", SetAccelerator, VT_BOOL, VTS_BSTR)
    DISP_FUNCTION(CXCommand, "getAccelerator", GetAccelerator, VT_BSTR, VTS_NONE)
END_DISPATCH_MAP()

namespace {
// The initialiser runs at static initialisation, so the name is registered without a call from
// elsewhere; the constant itself carries no information.
const bool kRegistered = [] {
    RegisterHostTarget(u"Command");
    return true;
}();

bool IsScriptPath(const CString& path) { return path.Find(u".script") >= 0; }
} // namespace

CXCommand::CXCommand()
{
    // SetData and the destructor clear this variant, which needs a valid type from the start.
    VariantInit(&m_data);
    m_bUpdate = true;
    EnableAutomation();
}

CXCommand::CXCommand(UINT builtInId) : CXCommand()
{
    m_nID = builtInId;
    m_bBuiltIn = true;
}

CXCommand::CXCommand(UINT id, LPCTSTR path, LPCTSTR name, LPCTSTR description, bool runAsync) : CXCommand()
{
    m_nID = id;
    m_strPath = path ? path : u"";
    m_strName = name ? name : u"";
    m_strDescription = description ? description : u"";
    // The path must be assigned by now: SetRunAsync looks at m_strPath, and with an empty path the
    // flag would stay off for a ".script" file too.
    SetRunAsync(runAsync);
}

CXCommand::~CXCommand() { VariantClear(&m_data); }

bool CXCommand::SetAcceleratorText(const CString& text)
{
    // With "Run\tCtrl+R" the tab is at 3 and Mid(4) leaves "Ctrl+R".
    const int tab = text.Find(u'\t');
    const CString keys = tab >= 0 ? text.Mid(tab + 1) : text;
    bool alt = false, ctrl = false, shift = false;
    UINT key = 0;
    // A refused text clears the three fields together, so an old virtual key cannot survive beside
    // an empty text.
    if (!ParseHotkeyText(keys, alt, ctrl, shift, key)) {
        m_strKeyText.Empty();
        m_nModifiers = 0;
        m_nVirtualKey = 0;
        return false;
    }
    m_strKeyText = keys;
    // Alt is 1, Ctrl 2 and Shift 4, so Ctrl with Shift is stored as 6.
    m_nModifiers = (alt ? 1 : 0) | (ctrl ? 2 : 0) | (shift ? 4 : 0);
    m_nVirtualKey = key;
    return !m_strKeyText.IsEmpty();
}

void CXCommand::SetRunAsync(bool on) { m_bRunAsync = on && IsScriptPath(m_strPath); }

void CXCommand::SetData(const VARIANT& value)
{
    VariantClear(&m_data);
    VariantCopy(&m_data, &value);
    // A document type's table hands its commands' value on as text.
    m_strParameter = StringFromVariant(m_data, u"").c_str();
}

void CXCommand::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // The version leads the record so that the reader can decide before it touches the fields.
        // The order of the writes below is the format, and the reads further down must follow it
        // step by step.
        ar << static_cast<int32_t>(1);
        ar << m_strPath << m_strDescription << m_strToolTip;
        ar << static_cast<int32_t>(m_bRunAsync ? 1 : 0);
        WriteVariant(m_data, ar);
        ar << m_strKeyText;
        ar << static_cast<int32_t>(m_nModifiers) << static_cast<int32_t>(m_nVirtualKey);
        return;
    }
    int32_t version = 0;
    ar >> version;
    // A later version is left as constructed.
    if (version > 1) return;
    // A record cut short leaves the command as it was: the fields are
    // taken only once all of them were read.
    CString path, description, toolTip, keyText;
    int32_t runAsync = 0, modifiers = 0, key = 0;
    VARIANT data;
    // ReadVariant fills this local, and the catch block clears it even if nothing was read, so it
    // has to start out empty.
    VariantInit(&data);
    try {
        ar >> path >> description >> toolTip;
        ar >> runAsync;
        ObjectsReadMap objectsRead;
        ReadVariant(ar, data, objectsRead);
        ar >> keyText;
        ar >> modifiers >> key;
    } catch (...) {
        // A VARIANT has no destructor, so what was read so far is released by hand before the
        // exception goes on to the caller.
        VariantClear(&data);
        throw;
    }
    m_strPath = path;
    m_strDescription = description;
    m_strToolTip = toolTip;
    m_bRunAsync = runAsync != 0;
    // SetData also rebuilds m_strParameter, which is not stored in the record. It takes a copy, so
    // the local value still has to be cleared afterwards.
    SetData(data);
    VariantClear(&data);
    m_strKeyText = keyText;
    m_nModifiers = modifiers;
    m_nVirtualKey = static_cast<UINT>(key);
}

BSTR CXCommand::GetType()
{
    g_pLastTypedObject = this;
    return AllocBstr(u"Command");
}

BOOL CXCommand::GetRunAsyncMember() { return m_bRunAsync; }
void CXCommand::SetRunAsyncMember(BOOL on) { SetRunAsync(on != FALSE); }
BOOL CXCommand::GetValid() { return TRUE; }
BSTR CXCommand::GetPath() { return AllocBstr(m_strPath.View()); }
void CXCommand::SetPath(LPCTSTR path) { m_strPath = path ? path : u""; }
BSTR CXCommand::GetDescription() { return AllocBstr(m_strDescription.View()); }
void CXCommand::SetDescription(LPCTSTR text) { m_strDescription = text ? text : u""; }
BSTR CXCommand::GetToolTip() { return AllocBstr(m_strToolTip.View()); }
void CXCommand::SetToolTip(LPCTSTR text) { m_strToolTip = text ? text : u""; }
// A null text is handled as an empty one. When the answer is FALSE, the former key is already
// gone.
BOOL CXCommand::SetAccelerator(LPCTSTR text) { return SetAcceleratorText(text ? text : u"") ? TRUE : FALSE; }
BSTR CXCommand::GetAccelerator() { return AllocBstr(m_strKeyText.View()); }
