/*
 * Implements a script object that owns a key, a value and an info as three VARIANTs. Script
 * members exchange copies of them, while program code fills key and value through typed setters
 * that clear both first, so nothing of an earlier pair remains. Objects are held as dispatch
 * pointers with a reference of their own. Serialize covers the name, key and value, and loading
 * leaves the info and sort value as they were.
 */
#include "app/shared/CXAssociation.h"

#include "app/shared/ObjectsReadScope.h"
#include "app/shared/ScriptParams.h"

#include "platform/mfc/CArchive.h"

IMPLEMENT_SERIAL(CXAssociation, CCmdTarget, 1)

const CLSID& CXAssociation::ClassId()
{
    static const CLSID id = {0x79864CE5, 0x2761, 0x11D0, {0xA7, 0x74, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
    return id;
}

BEGIN_DISPATCH_MAP(CXAssociation, CCmdTarget)
    DISP_PROPERTY_EX(CXAssociation, "type", GetType, SetNotSupported, VT_BSTR)
    DISP_PROPERTY(CXAssociation, "name", m_strName, VT_BSTR)
    DISP_PROPERTY_EX(CXAssociation, "key", GetKey, SetKey, VT_VARIANT)
    DISP_PROPERTY_EX(CXAssociation, "value", GetValue, SetValueMember, VT_VARIANT)
    DISP_PROPERTY_EX(CXAssociation, "info", GetInfo, SetInfo, VT_VARIANT)
    DISP_PROPERTY(CXAssociation, "sortValue", m_strSortValue, VT_BSTR)
END_DISPATCH_MAP()

namespace {
VARIANT CopyOf(const VARIANT& from)
{
    VARIANT out;
    VariantInit(&out);
    VariantCopy(&out, &from);
    return out;
}
// Clears the target before copying, so the new value must not be the target itself.
void Replace(VARIANT& target, const VARIANT& value)
{
    VariantClear(&target);
    VariantCopy(&target, &value);
}
void SetDispatch(VARIANT& target, CCmdTarget* object)
{
    VariantClear(&target);
    if (!object) return;
    // TRUE adds a reference, which the target then owns and VariantClear gives back. A null object
    // leaves the target empty.
    if (IDispatch* dispatch = object->GetIDispatch(TRUE)) {
        target.vt = VT_DISPATCH;
        target.pdispVal = dispatch;
    }
}
} // namespace

CXAssociation::CXAssociation()
{
    // VariantClear reads the type field, so all three must be initialised before a setter or the
    // destructor touches them.
    VariantInit(&m_key);
    VariantInit(&m_value);
    VariantInit(&m_info);
    EnableAutomation();
}

CXAssociation::~CXAssociation()
{
    VariantClear(&m_key);
    VariantClear(&m_value);
    VariantClear(&m_info);
}

BSTR CXAssociation::GetType()
{
    g_pLastTypedObject = this;
    return AllocBstr(u"Association");
}

VARIANT CXAssociation::GetKey() { return CopyOf(m_key); }
void CXAssociation::SetKey(const VARIANT& key) { Replace(m_key, key); }
VARIANT CXAssociation::GetValue() { return CopyOf(m_value); }
void CXAssociation::SetValueMember(const VARIANT& value) { Replace(m_value, value); }
VARIANT CXAssociation::GetInfo() { return CopyOf(m_info); }
void CXAssociation::SetInfo(const VARIANT& value) { Replace(m_info, value); }

void CXAssociation::ClearKeyAndValue()
{
    VariantClear(&m_key);
    VariantClear(&m_value);
}

void CXAssociation::SetStrings(LPCTSTR key, LPCTSTR value)
{
    ClearKeyAndValue();
    SetVariantString(m_key, key ? key : u"");
    SetVariantString(m_value, value ? value : u"");
}

// The value must not point at this object's own key or value, which are already cleared when the
// copy is made.
void CXAssociation::SetValue(LPCTSTR key, const VARIANT* value)
{
    ClearKeyAndValue();
    SetVariantString(m_key, key ? key : u"");
    if (value) VariantCopy(&m_value, value);
}

void CXAssociation::SetBool(LPCTSTR key, bool flag)
{
    ClearKeyAndValue();
    SetVariantString(m_key, key ? key : u"");
    SetVariantBool(m_value, flag);
}

void CXAssociation::SetObject(LPCTSTR key, CCmdTarget* object)
{
    ClearKeyAndValue();
    SetVariantString(m_key, key ? key : u"");
    SetDispatch(m_value, object);
}

void CXAssociation::SetObjects(CCmdTarget* key, CCmdTarget* value)
{
    ClearKeyAndValue();
    SetDispatch(m_key, key);
    SetDispatch(m_value, value);
}

void CXAssociation::SetInfoObject(CCmdTarget* object) { SetDispatch(m_info, object); }

void CXAssociation::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_strName;
        WriteVariant(m_key, ar);
        WriteVariant(m_value, ar);
        return;
    }
    ObjectsReadScope scope(ar);
    ar >> m_strName;
    // Key and value are read with the same object table, in the order in which they were written.
    ReadVariant(ar, m_key, scope.Table());
    ReadVariant(ar, m_value, scope.Table());
}

CString CXAssociation::KeyText() const
{
    const std::u16string text = StringFromVariant(m_key, u"");
    return CString(text.c_str(), static_cast<int>(text.size()));
}

int CXAssociation::ValueInt(int otherwise) const
{
    VARIANT number;
    VariantInit(&number);
    // Converts into a separate variant, so the stored value keeps its type. The text "12" gives
    // 12, while "abc" gives the fallback.
    const int result = SUCCEEDED(VariantChangeType(&number, &m_value, 0, VT_I4)) ? number.lVal : otherwise;
    VariantClear(&number);
    return result;
}
