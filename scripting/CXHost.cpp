/*
 * Carries out the shared work behind a script's global functions: making points, lists, toolbars
 * and buttons, waiting, and keeping objects alive. Toolbars, buttons and waits are requests to the
 * main window, whose answers come back as pointers. A new object leaves with its first reference,
 * which passes to the caller directly or inside a VARIANT. The Host can outlive its script, so
 * Script may be null. The embedded persist_ part shares the Host's identity and reference count.
 */
#include "scripting/CXHost.h"

#include "app/shared/CXList.h"
#include "app/shared/CXPoint.h"
#include "app/shared/ScriptParams.h"
#include "platform/mfc/afxdisp.h"
#include "scripting/CXParseScript.h"
#include "scripting/CXScript.h"
#include "app/shared/MainWndMessaging.h"
#include "framework/toolbar/COXCoolToolBar.h"
#include "mainframe/MainFrameMessages.h"
#include "mainframe/ScriptRequestRecords.h"
#include "platform/com/oleauto.h"
#include "scriptobjects/data/CXEditor.h"
#include "scriptobjects/ui/CXToolBar.h"
#include "scripting/objects/HostMemberTable.h"

IMPLEMENT_DYNAMIC(CXHost, CCmdTarget)

// The dispatch map is generated from the member table.
const DispatchTable* CXHost::GetDispatchTable() const { return &GetThisDispatchTable(); }
const DispatchTable& CXHost::GetThisDispatchTable()
{
    static const DispatchTable table = MakeHostDispatchTable();
    return table;
}

// {6E1C2A40-3B5D-4F0E-9A7C-5D2B8E41C0A7}
const CLSID CLSID_VeskHost = {0x6e1c2a40, 0x3b5d, 0x4f0e, {0x9a, 0x7c, 0x5d, 0x2b, 0x8e, 0x41, 0xc0, 0xa7}};

CXHost::CXHost(CXScript* script) : Script(script) { EnableAutomation(); }

CXHost::~CXHost()
{
    // Gives back the references that Keep took.
    for (IDispatch* kept : KeptObjects)
        if (kept) kept->Release();
}

// A Host that has no script, or was detached from it, counts as not stopped.
bool CXHost::Stopped() const { return Script && Script->Aborted; }

// Null is ignored. An object kept twice is stored twice and released twice, so its references stay
// balanced.
void CXHost::Keep(IDispatch* object)
{
    if (!object) return;
    object->AddRef();
    KeptObjects.push_back(object);
}

IUnknown* CXHost::GetInterfaceHook(const void* iid)
{
    // persist_ is a member of the Host, so this pointer is valid just as long as the Host is.
    if (*static_cast<const IID*>(iid) == IID_IPersistStreamInit) return &persist_;
    return nullptr;
}

HRESULT CXHost::PersistStreamInit::QueryInterface(REFIID riid, void** ppv)
{
    // Queries go to the Host, so that asking either one for IUnknown gives the same object, as COM
    // identity requires.
    return owner->GetIDispatch(FALSE)->QueryInterface(riid, ppv);
}
// The part has no count of its own: a reference to it holds the whole Host.
ULONG CXHost::PersistStreamInit::AddRef() { return owner->ExternalAddRef(); }
ULONG CXHost::PersistStreamInit::Release() { return owner->ExternalRelease(); }

HRESULT CXHost::PersistStreamInit::GetClassID(CLSID* clsid)
{
    if (!clsid) return E_POINTER;
    *clsid = CLSID_VeskHost;
    return S_OK;
}

// Nothing of a Host is stored: loading and saving read and write no bytes.
HRESULT CXHost::PersistStreamInit::Load(IStream* stream) { return stream ? S_OK : E_POINTER; }
HRESULT CXHost::PersistStreamInit::Save(IStream* stream, BOOL) { return stream ? S_OK : E_POINTER; }

IDispatch* CXHost::NewPoint(const VARIANT& x, const VARIANT& y)
{
    // Converts into a separate VARIANT, leaving the argument as it was: the text "12" gives 12,
    // while a value that cannot become a number gives 0.
    auto number = [](const VARIANT& v) {
        VARIANT n;
        VariantInit(&n);
        const long value = SUCCEEDED(VariantChangeType(&n, &v, 0, VT_I4)) ? n.lVal : 0;
        VariantClear(&n);
        return value;
    };
    // The new point's one reference goes to the caller.
    return (new CXPoint(number(x), number(y)))->GetIDispatch(FALSE);
}

IDispatch* CXHost::NewList(const VARIANT& source)
{
    auto* list = new CXList;
    const VARIANT* from = &source;
    // An engine may pass a variable by reference; one such level is followed to reach the object.
    if (V_VT(from) == (VT_VARIANT | VT_BYREF) && from->pvarVal) from = from->pvarVal;
    IDispatchEx* members = nullptr;
    if (V_VT(from) == VT_DISPATCH && from->pdispVal &&
        SUCCEEDED(from->pdispVal->QueryInterface(IID_IDispatchEx, reinterpret_cast<void**>(&members))) && members) {
        // Every member's value, in the order the object lists them (a
        // script's array: its elements).
        DISPPARAMS none{nullptr, nullptr, 0, 0};
        DISPID id = DISPID_STARTENUM;
        // The end of the members is S_FALSE, which is a success code too, so the test must be
        // against S_OK or the loop would not end.
        while (members->GetNextDispID(fdexEnumAll, id, &id) == S_OK) {
            VARIANT value;
            VariantInit(&value);
            // A member whose value cannot be read is left out, and the rest are still added.
            if (SUCCEEDED(members->InvokeEx(id, 0, DISPATCH_PROPERTYGET, &none, &value, nullptr, nullptr)))
                list->AddVariant(value);
            VariantClear(&value);
        }
        members->Release();
    }
    // The new list's one reference goes to the caller.
    return list->GetIDispatch(FALSE);
}

namespace {

// The placement and built-in buttons of a toolbar position (any case).
struct ToolBarPosition {
    const char16_t* name;
    int placement; // 1 docked, 3 floating
    UINT resourceId;
};
// "debug" and "debug-float" share the buttons of 273 and differ in placement, 1 against 3.
constexpr ToolBarPosition kPositions[] = {
    {u"docked", 1, 0},         {u"main.file-edit", 1, 139}, {u"main.undo-redo", 1, 282},
    {u"main.find", 1, 283},    {u"main.browse", 1, 284},    {u"main.build", 1, 285},
    {u"main.view", 1, 286},    {u"finder", 1, 254},         {u"debug", 1, 273},
    {u"debug-float", 3, 273},  {u"float", 3, 0},
};

// A value with no text form gives an empty string.
CString VariantText(const VARIANT& value)
{
    VARIANT text;
    VariantInit(&text);
    CString result;
    if (SUCCEEDED(VariantChangeType(&text, &value, 0, VT_BSTR)) && text.bstrVal) result = text.bstrVal;
    VariantClear(&text);
    return result;
}

// Null gives an empty VARIANT. No AddRef is made, so the caller must not release `object`
// afterwards.
VARIANT DispatchResult(IDispatch* object)
{
    VARIANT v;
    VariantInit(&v);
    if (object) {
        V_VT(&v) = VT_DISPATCH;
        v.pdispVal = object; // the caller's reference goes with it
    }
    return v;
}

} // namespace

VARIANT CXHost::NewToolBar(LPCTSTR name, const VARIANT& position, const VARIANT& handler)
{
    ScriptToolBarRequest request;
    request.name = name ? name : u"";
    // Stays in force when the position matches no row of kPositions.
    request.placement = 1;
    const CString where = VariantText(position);
    for (const auto& p : kPositions) {
        if (where.CompareNoCase(p.name) == 0) {
            request.placement = p.placement;
            request.resourceId = p.resourceId;
        }
    }
    const VARIANT* given = &handler;
    while (V_VT(given) == (VT_VARIANT | VT_BYREF)) given = given->pvarVal;
    HWND frameOf = nullptr;
    CString scriptPath;
    if (V_VT(given) == VT_DISPATCH) {
        // An editor's bar stands in the editor's frame.
        auto* editor = dynamic_cast<CXEditor*>(CCmdTarget::FromIDispatch(given->pdispVal));
        // An object that is not an editor leaves frameOf null and the script path empty, as if no
        // handler were given.
        if (editor) frameOf = editor->Window();
    } else {
        scriptPath = VariantText(*given);
    }
    // The request is a local variable, so the main window may use its address only until this call
    // returns.
    auto* bar = reinterpret_cast<COXCoolToolBar*>(SendToMainFrame(
        UM_CREATE_SCRIPT_TOOLBAR, reinterpret_cast<WPARAM>(frameOf), reinterpret_cast<LPARAM>(&request)));
    if (!bar) return DispatchResult(nullptr);
    auto* toolbar = new CXToolBar(request.name, bar, scriptPath);
    return DispatchResult(toolbar->GetIDispatch(FALSE));
}

VARIANT CXHost::NewToolBarButton(LPCTSTR kind)
{
    // The main window hands over the new object's one reference.
    return DispatchResult(reinterpret_cast<IDispatch*>(
        SendToMainFrame(UM_NEW_TOOLBAR_BUTTON, 0, reinterpret_cast<LPARAM>(kind ? kind : u""))));
}

void CXHost::Wait(long milliseconds, const VARIANT& keepKeys)
{
    const bool keep = VariantToBool(keepKeys, false);
    SendToMainFrame(UM_WAIT_WITH_MESSAGES, keep ? 1 : 0, milliseconds);
}
