/*
 * Keeps the state of one tree item and moves it between scripts, C++ callers and archives. Scripts
 * reach the fields through the dispatch map, where the keypaths and the type are read-only;
 * Serialize writes the current layout and reads the older ones. The value and the data are
 * VARIANTs owned by the item, so setters release the old content before copying and script getters
 * hand out copies.
 */
#include "scriptobjects/data/CXPropertyTreeItem.h"

#include "app/shared/ObjectsReadScope.h"
#include "app/shared/ScriptParams.h"

#include "platform/mfc/CArchive.h"

// VERSIONABLE_SCHEMA lets archives with another schema number reach Serialize instead of being
// refused. A change to the stored fields needs a higher number here and a matching branch in the
// reading half.
IMPLEMENT_SERIAL(CXPropertyTreeItem, CCmdTarget, VERSIONABLE_SCHEMA | 7)

const CLSID& CXPropertyTreeItem::ClassId()
{
    static const CLSID id = {0x3C1B6E21, 0x5F0A, 0x4D8B, {0x9A, 0x61, 0x2E, 0x7C, 0x44, 0x53, 0x54, 0x07}};
    return id;
}

BEGIN_DISPATCH_MAP(CXPropertyTreeItem, CCmdTarget)
    DISP_PROPERTY_EX(CXPropertyTreeItem, "label", GetLabelMember, SetLabelMember, VT_BSTR)
    DISP_PROPERTY_EX(CXPropertyTreeItem, "info", GetInfoMember, SetInfoMember, VT_BSTR)
    DISP_PROPERTY_EX(CXPropertyTreeItem, "keypath", GetKeypathMember, SetNotSupported, VT_BSTR)
    DISP_PROPERTY_EX(CXPropertyTreeItem, "nextKeypath", GetNextKeypathMember, SetNotSupported, VT_BSTR)
    DISP_PROPERTY_EX(CXPropertyTreeItem, "childKeypath", GetChildKeypathMember, SetNotSupported, VT_BSTR)
    DISP_PROPERTY_EX(CXPropertyTreeItem, "options", GetOptionsMember, SetOptionsMember, VT_I4)
    DISP_PROPERTY_EX(CXPropertyTreeItem, "data", GetDataMember, SetDataMember, VT_VARIANT)
    DISP_PROPERTY_EX(CXPropertyTreeItem, "type", GetTypeMember, SetNotSupported, VT_BSTR)
    DISP_PROPERTY_EX(CXPropertyTreeItem, "cookie", GetCookieMember, SetCookieMember, VT_BSTR)
    DISP_PROPERTY_EX(CXPropertyTreeItem, "value", GetValueMember, SetValueMember, VT_VARIANT)
    DISP_PROPERTY_EX(CXPropertyTreeItem, "valueFormat", GetValueFormatMember, SetValueFormatMember, VT_BSTR)
END_DISPATCH_MAP()

namespace {
// The caller owns the result and must clear it. A failed copy comes back as a VT_ERROR variant
// with E_OUTOFMEMORY, whatever the cause was.
VARIANT CopyOf(const VARIANT& from)
{
    VARIANT out;
    VariantInit(&out);
    if (FAILED(VariantCopy(&out, &from))) {
        out.vt = VT_ERROR;
        out.scode = E_OUTOFMEMORY;
    }
    return out;
}
BSTR Bstr(const CString& text) { return AllocBstr(std::u16string_view(text.GetString(), text.GetLength())); }
} // namespace

CXPropertyTreeItem::CXPropertyTreeItem()
{
    // VARIANT has no constructor: without this, the first VariantClear would act on a random type
    // tag.
    VariantInit(&m_value);
    VariantInit(&m_data);
    EnableAutomation();
}

CXPropertyTreeItem::~CXPropertyTreeItem()
{
    VariantClear(&m_value);
    VariantClear(&m_data);
}

// Only the presence of text counts, so the text "0" is checked as well.
bool CXPropertyTreeItem::IsChecked() const { return !StringFromVariant(m_value, u"").empty(); }

void CXPropertyTreeItem::SetValue(const VARIANT& value)
{
    // The old value is gone before the copy starts, so the argument must not be m_value itself.
    VariantClear(&m_value);
    VariantCopy(&m_value, &value);
}

void CXPropertyTreeItem::SetValueText(LPCTSTR text)
{
    VariantClear(&m_value);
    // Null is stored as empty text, which IsChecked reads as unchecked.
    SetVariantString(m_value, text ? text : u"");
}

void CXPropertyTreeItem::SetData(const VARIANT& data)
{
    VariantClear(&m_data);
    VariantCopy(&m_data, &data);
}

void CXPropertyTreeItem::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // This order is the file format; the reading half has to take the fields in the same
        // sequence.
        ar << m_keypath << m_nextKeypath << m_childKeypath << m_label << m_info;
        ar << static_cast<int>(m_kind) << static_cast<unsigned>(m_stateMask) << static_cast<unsigned>(m_options);
        WriteVariant(m_data, ar);
        WriteVariant(m_value, ar);
        ar << m_cookie << m_valueFormat;
        return;
    }
    // Asked once and kept, because MFC resets the archive's schema number when it is read.
    const UINT schema = ar.GetObjectSchema();
    ObjectsReadScope scope(ar);
    int kind = 0;
    unsigned stateMask = 0;
    ar >> m_keypath >> m_nextKeypath >> m_childKeypath >> m_label >> m_info >> kind >> stateMask;
    m_kind = kind;
    m_stateMask = stateMask;
    // Both texts go into one throwaway string, just to move the archive on to the options.
    if (schema >= 2 && schema <= 5) {
        CString dropped;
        ar >> dropped >> dropped;
    }
    if (schema >= 3) {
        unsigned options = 0;
        ar >> options;
        m_options = options;
    }
    if (schema >= 4) {
        VariantClear(&m_data);
        VariantClear(&m_value);
        ReadVariant(ar, m_data, scope.Table());
        ReadVariant(ar, m_value, scope.Table());
    }
    // In schema 5 this value stands before the cookie, so it must be consumed first. It is cleared
    // because it may own a string or an object.
    if (schema == 4 || schema == 5) {
        VARIANT dropped;
        VariantInit(&dropped);
        ReadVariant(ar, dropped, scope.Table());
        VariantClear(&dropped);
    }
    if (schema >= 5) ar >> m_cookie;
    // A schema 6 item gets its cookie from the archive but keeps the value format it had, "%s" for
    // a new item.
    if (schema >= 7) ar >> m_valueFormat;
}

BSTR CXPropertyTreeItem::GetLabelMember() { return Bstr(m_label); }
void CXPropertyTreeItem::SetLabelMember(LPCTSTR text) { m_label = text ? text : u""; }
BSTR CXPropertyTreeItem::GetInfoMember() { return Bstr(m_info); }
void CXPropertyTreeItem::SetInfoMember(LPCTSTR text) { m_info = text ? text : u""; }
BSTR CXPropertyTreeItem::GetKeypathMember() { return Bstr(m_keypath); }
BSTR CXPropertyTreeItem::GetNextKeypathMember() { return Bstr(m_nextKeypath); }
BSTR CXPropertyTreeItem::GetChildKeypathMember() { return Bstr(m_childKeypath); }
// Going through int keeps the 32-bit sign where long is wider: 0x80000000 becomes -2147483648, and
// SetOptionsMember turns that back into the same bits.
long CXPropertyTreeItem::GetOptionsMember() { return static_cast<long>(static_cast<int>(m_options)); }
void CXPropertyTreeItem::SetOptionsMember(long options) { m_options = static_cast<DWORD>(options); }
VARIANT CXPropertyTreeItem::GetDataMember() { return CopyOf(m_data); }
void CXPropertyTreeItem::SetDataMember(const VARIANT& data) { SetData(data); }
BSTR CXPropertyTreeItem::GetTypeMember()
{
    // Reading the type has a side effect: the item becomes the last typed object, a global shared
    // with other script classes such as CXZip.
    g_pLastTypedObject = this;
    return AllocBstr(u"PropertyTreeItem");
}
BSTR CXPropertyTreeItem::GetCookieMember() { return Bstr(m_cookie); }
void CXPropertyTreeItem::SetCookieMember(LPCTSTR text) { m_cookie = text ? text : u""; }
VARIANT CXPropertyTreeItem::GetValueMember() { return CopyOf(m_value); }
void CXPropertyTreeItem::SetValueMember(const VARIANT& value) { SetValue(value); }
BSTR CXPropertyTreeItem::GetValueFormatMember() { return Bstr(m_valueFormat); }
void CXPropertyTreeItem::SetValueFormatMember(LPCTSTR text) { m_valueFormat = text ? text : u""; }
