#include "app/shared/CXList.h"

#include "app/shared/ScriptParams.h"

IMPLEMENT_DYNAMIC(CXList, CCmdTarget)

BEGIN_DISPATCH_MAP(CXList, CCmdTarget)
    DISP_PROPERTY_EX(CXList, "type", GetType, SetNotSupported, VT_BSTR)
    DISP_PROPERTY(CXList, "name", m_strName, VT_BSTR)
    DISP_PROPERTY_EX(CXList, "count", GetCountMember, SetNotSupported, VT_I4)
    DISP_FUNCTION(CXList, "getCount", GetCountMember, VT_I4, VTS_NONE)
    DISP_FUNCTION(CXList, "item", Item, VT_VARIANT, VTS_I4)
    DISP_FUNCTION(CXList, "getHead", GetHead, VT_VARIANT, VTS_NONE)
    DISP_FUNCTION(CXList, "getTail", GetTail, VT_VARIANT, VTS_NONE)
END_DISPATCH_MAP()

CXList::CXList() { EnableAutomation(); }

CXList::~CXList() { RemoveAll(); }

BSTR CXList::GetType()
{
    g_pLastTypedObject = this;
    return AllocBstr(u"List");
}

void CXList::AddVariant(const VARIANT& value)
{
    auto* item = new VARIANT;
    VariantInit(item);
    if (FAILED(VariantCopy(item, &value))) {
        delete item;
        return;
    }
    m_items.Add(item);
}

void CXList::AddString(LPCTSTR text)
{
    auto* item = new VARIANT;
    VariantInit(item);
    SetVariantString(*item, text ? text : u"");
    m_items.Add(item);
}

void CXList::AddObject(IDispatch* object, bool addRef)
{
    auto* item = new VARIANT;
    VariantInit(item);
    if (object) {
        item->vt = VT_DISPATCH;
        item->pdispVal = object;
        if (addRef) object->AddRef();
    }
    m_items.Add(item);
}

const VARIANT* CXList::GetAt(int index) const
{
    if (index < 0 || index >= GetCount()) return nullptr;
    return static_cast<const VARIANT*>(m_items.GetAt(index));
}

void CXList::RemoveAll()
{
    for (INT_PTR i = 0; i < m_items.GetCount(); ++i) {
        auto* item = static_cast<VARIANT*>(m_items.GetAt(i));
        VariantClear(item);
        delete item;
    }
    m_items.RemoveAll();
}

VARIANT CXList::CopyAt(int index) const
{
    VARIANT out;
    VariantInit(&out);
    if (const VARIANT* item = GetAt(index)) VariantCopy(&out, item);
    return out;
}

VARIANT CXList::Item(long index) { return CopyAt(static_cast<int>(index)); }
VARIANT CXList::GetHead() { return CopyAt(0); }
VARIANT CXList::GetTail() { return CopyAt(GetCount() - 1); }

void CXList::ToStringList(const CXList* list, CStringList& out)
{
    if (!list) return;
    for (int i = 0; i < list->GetCount(); ++i) {
        VARIANT text;
        VariantInit(&text);
        if (SUCCEEDED(VariantChangeType(&text, list->GetAt(i), 0, VT_BSTR)) && text.bstrVal && text.bstrVal[0])
            out.AddTail(CString(text.bstrVal));
        VariantClear(&text);
    }
}
