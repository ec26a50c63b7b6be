#include "app/shared/CXAssociation.h"

#include "app/shared/ScriptParams.h"

IMPLEMENT_DYNAMIC(CXAssociation, CCmdTarget)

BEGIN_DISPATCH_MAP(CXAssociation, CCmdTarget)
    DISP_PROPERTY_EX(CXAssociation, "type", GetType, SetNotSupported, VT_BSTR)
    DISP_PROPERTY_EX(CXAssociation, "key", GetKey, SetKey, VT_VARIANT)
    DISP_PROPERTY_EX(CXAssociation, "value", GetValue, SetValue, VT_VARIANT)
END_DISPATCH_MAP()

CXAssociation::CXAssociation()
{
    VariantInit(&m_key);
    VariantInit(&m_value);
    EnableAutomation();
}

CXAssociation::~CXAssociation()
{
    VariantClear(&m_key);
    VariantClear(&m_value);
}

BSTR CXAssociation::GetType()
{
    g_pLastTypedObject = this;
    return AllocBstr(u"Association");
}

VARIANT CXAssociation::GetKey()
{
    VARIANT out;
    VariantInit(&out);
    VariantCopy(&out, &m_key);
    return out;
}

void CXAssociation::SetKey(const VARIANT& key)
{
    VariantClear(&m_key);
    VariantCopy(&m_key, &key);
}

VARIANT CXAssociation::GetValue()
{
    VARIANT out;
    VariantInit(&out);
    VariantCopy(&out, &m_value);
    return out;
}

void CXAssociation::SetValue(const VARIANT& value)
{
    VariantClear(&m_value);
    VariantCopy(&m_value, &value);
}

CString CXAssociation::KeyText() const
{
    VARIANT text;
    VariantInit(&text);
    CString result;
    if (SUCCEEDED(VariantChangeType(&text, &m_key, 0, VT_BSTR)) && text.bstrVal) result = CString(text.bstrVal);
    VariantClear(&text);
    return result;
}

int CXAssociation::ValueInt(int otherwise) const
{
    VARIANT number;
    VariantInit(&number);
    const int result = SUCCEEDED(VariantChangeType(&number, &m_value, 0, VT_I4)) ? number.lVal : otherwise;
    VariantClear(&number);
    return result;
}
