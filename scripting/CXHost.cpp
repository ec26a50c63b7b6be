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
#include "scriptobjects/ui/CXToolBar.h"

IMPLEMENT_DYNAMIC(CXHost, CCmdTarget)

BEGIN_DISPATCH_MAP(CXHost, CCmdTarget)
    DISP_PROPERTY_EX(CXHost, "type", GetType, SetNotSupported, VT_BSTR)
    DISP_FUNCTION(CXHost, "getParameter", GetParameter, VT_BSTR, VTS_BSTR)
    DISP_FUNCTION(CXHost, "getData", GetData, VT_BSTR, VTS_BSTR)
    DISP_FUNCTION(CXHost, "newPoint", NewPoint, VT_DISPATCH, VTS_VARIANT VTS_VARIANT)
    DISP_FUNCTION(CXHost, "newList", NewList, VT_DISPATCH, VTS_VARIANT)
    DISP_FUNCTION(CXHost, "newToolBar", NewToolBar, VT_VARIANT, VTS_BSTR VTS_VARIANT)
    DISP_FUNCTION(CXHost, "newToolBarButton", NewToolBarButton, VT_VARIANT, VTS_BSTR)
    DISP_FUNCTION(CXHost, "wait", Wait, VT_EMPTY, VTS_I4 VTS_VARIANT)
    DISP_FUNCTION(CXHost, "newEditor", NewEditor, VT_VARIANT, VTS_BSTR VTS_BOOL)
    DISP_FUNCTION(CXHost, "saveAll", SaveAll, VT_BOOL, VTS_BOOL)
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

namespace {

// The placement and built-in buttons of a toolbar position (any case).
struct ToolBarPosition {
    const char16_t* name;
    int placement; // 1 docked, 3 floating
    UINT resourceId;
};
constexpr ToolBarPosition kPositions[] = {
    {u"docked", 1, 0},         {u"main.file-edit", 1, 139}, {u"main.undo-redo", 1, 282},
    {u"main.find", 1, 283},    {u"main.browse", 1, 284},    {u"main.build", 1, 285},
    {u"main.view", 1, 286},    {u"finder", 1, 254},         {u"debug", 1, 273},
    {u"debug-float", 3, 273},  {u"float", 3, 0},
};

CString VariantText(const VARIANT& value)
{
    VARIANT text;
    VariantInit(&text);
    CString result;
    if (SUCCEEDED(VariantChangeType(&text, &value, 0, VT_BSTR)) && text.bstrVal) result = text.bstrVal;
    VariantClear(&text);
    return result;
}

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

VARIANT CXHost::NewToolBar(LPCTSTR name, const VARIANT& position)
{
    ScriptToolBarRequest request;
    request.name = name ? name : u"";
    request.placement = 1;
    const CString where = VariantText(position);
    for (const auto& p : kPositions) {
        if (where.CompareNoCase(p.name) == 0) {
            request.placement = p.placement;
            request.resourceId = p.resourceId;
        }
    }
    auto* bar = reinterpret_cast<COXCoolToolBar*>(
        SendToMainFrame(UM_CREATE_SCRIPT_TOOLBAR, 0, reinterpret_cast<LPARAM>(&request)));
    if (!bar) return DispatchResult(nullptr);
    auto* toolbar = new CXToolBar(request.name, bar, u"");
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
