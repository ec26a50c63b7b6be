#include "scripting/CXHost.h"

#include "app/shared/CXList.h"
#include "app/shared/CXPoint.h"
#include "app/shared/ScriptParams.h"
#include "platform/mfc/afxdisp.h"
#include "scripting/CXParseScript.h"
#include "scripting/CXScript.h"

IMPLEMENT_DYNAMIC(CXHost, CCmdTarget)

BEGIN_DISPATCH_MAP(CXHost, CCmdTarget)
    DISP_PROPERTY_EX(CXHost, "type", GetType, SetNotSupported, VT_BSTR)
    DISP_FUNCTION(CXHost, "getParameter", GetParameter, VT_BSTR, VTS_BSTR)
    DISP_FUNCTION(CXHost, "getData", GetData, VT_BSTR, VTS_BSTR)
    DISP_FUNCTION(CXHost, "newPoint", NewPoint, VT_DISPATCH, VTS_VARIANT VTS_VARIANT)
    DISP_FUNCTION(CXHost, "newList", NewList, VT_DISPATCH, VTS_VARIANT)
END_DISPATCH_MAP()

namespace {

BSTR Lookup(CXScript* script, LPCTSTR name, bool data)
{
    const CXParseScript* parser = script ? script->Parser() : nullptr;
    if (!parser || !name)
        return AllocBstr(u"");
    const auto& map = data ? parser->Data : parser->Params;
    auto it = map.find(name);
    return AllocBstr(it == map.end() ? std::u16string() : it->second);
}

} // namespace

CXHost::CXHost(CXScript* script) : m_pScript(script) { EnableAutomation(); }

BSTR CXHost::GetType()
{
    g_pLastTypedObject = this;
    return AllocBstr(u"Host");
}

BSTR CXHost::GetParameter(LPCTSTR name) { return Lookup(m_pScript, name, false); }

BSTR CXHost::GetData(LPCTSTR name) { return Lookup(m_pScript, name, true); }

IDispatch* CXHost::NewPoint(const VARIANT& x, const VARIANT& y)
{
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
    if (V_VT(from) == (VT_VARIANT | VT_BYREF) && from->pvarVal) from = from->pvarVal;
    IDispatchEx* members = nullptr;
    if (V_VT(from) == VT_DISPATCH && from->pdispVal &&
        SUCCEEDED(from->pdispVal->QueryInterface(IID_IDispatchEx, reinterpret_cast<void**>(&members))) && members) {
        // Every member's value, in the order the object lists them (a
        // script's array: its elements).
        DISPPARAMS none{nullptr, nullptr, 0, 0};
        DISPID id = DISPID_STARTENUM;
        while (members->GetNextDispID(fdexEnumAll, id, &id) == S_OK) {
            VARIANT value;
            VariantInit(&value);
            if (SUCCEEDED(members->InvokeEx(id, 0, DISPATCH_PROPERTYGET, &none, &value, nullptr, nullptr)))
                list->AddVariant(value);
            VariantClear(&value);
        }
        members->Release();
    }
    // The new list's one reference goes to the caller.
    return list->GetIDispatch(FALSE);
}
