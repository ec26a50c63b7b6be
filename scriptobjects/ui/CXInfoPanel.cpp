#include "scriptobjects/ui/CXInfoPanel.h"

#include "app/shared/MainWndMessaging.h"
#include "platform/com/oleauto.h"
#include "scriptobjects/ui/CInfoPanel.h"

IMPLEMENT_DYNAMIC(CXInfoPanel, CCmdTarget)

namespace {

CXInfoPanel& Owner(const DispCall& call) { return *static_cast<CXInfoPanel*>(vesk::afx::DispOwner(call)); }

HWND PanelWindow(const DispCall& call)
{
    CInfoPanel* panel = Owner(call).m_pPanel;
    return panel && ::IsWindow(panel->m_hWnd) ? panel->m_hWnd : nullptr;
}

LRESULT SendToPanel(const DispCall& call, UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND panel = PanelWindow(call);
    return panel ? ::SendMessage(panel, message, wParam, lParam) : 0;
}

void ReturnTarget(DispCall& call, LRESULT answer)
{
    auto* target = reinterpret_cast<CCmdTarget*>(answer);
    if (IDispatch* object = target ? target->GetIDispatch(FALSE) : nullptr) call.Return(object);
}

void Show(const DispCall& call, bool show) { SendToPanel(call, UM_INFOPANEL_SHOW, 0, show ? 5 : 0); }

} // namespace

CXInfoPanel::CXInfoPanel(CInfoPanel* panel) : m_pPanel(panel) { EnableAutomation(); }

const DispatchTable* CXInfoPanel::GetDispatchTable() const { return &GetThisDispatchTable(); }
const DispatchTable& CXInfoPanel::GetThisDispatchTable()
{
    static const DispatchTable table = [] {
        DispatchTable t = CCmdTarget::GetThisDispatchTable();
        t.Property(
            u"visible", 1, VT_BOOL,
            [](DispCall& c) {
                HWND panel = PanelWindow(c);
                c.Return(panel && ::IsWindowVisible(panel));
            },
            [](DispCall& c) { Show(c, c.ArgBool(c.ArgCount() - 1)); });
        t.Property(u"type", 2, VT_BSTR, [](DispCall& c) { c.Return(u"InfoPanel"); });
        t.Method(u"addTab", 5, VT_BOOL, {DispParam{VT_VARIANT}}, [](DispCall& c) {
            if (!PanelWindow(c)) return c.Return(false);
            const VARIANT& v = c.Arg(0);
            const VARIANT* p = v.vt == (VT_VARIANT | VT_BYREF) && v.pvarVal ? v.pvarVal : &v;
            // The panel tells a form from anything else.
            if (p->vt == VT_DISPATCH && p->pdispVal)
                if (CCmdTarget* form = CCmdTarget::FromIDispatch(p->pdispVal))
                    SendToPanel(c, UM_INFOPANEL_ADD_FORM, 0, reinterpret_cast<LPARAM>(form));
            c.Return(true);
        });
        t.Method(u"hide", 8, VT_EMPTY, {}, [](DispCall& c) { Show(c, false); });
        t.Method(u"show", 9, VT_EMPTY, {}, [](DispCall& c) { Show(c, true); });
        t.Method(u"newTreeForm", 11, VT_VARIANT, {DispParam{VT_BSTR}}, [](DispCall& c) {
            FormRequest request;
            request.name = CString(c.ArgStr(0).c_str());
            request.kind = u"TreeForm";
            auto* form = reinterpret_cast<CCmdTarget*>(SendToPanel(c, UM_INFOPANEL_NEW_FORM, 0, reinterpret_cast<LPARAM>(&request)));
            if (!form) return;
            c.Return(form->GetIDispatch(FALSE)); // the caller's reference is the one the form was made with
            form->ExternalRelease();
        });
        t.Method(u"getTab", 13, VT_VARIANT, {DispParam{VT_VARIANT}}, [](DispCall& c) {
            const VARIANT& v = c.Arg(0);
            const VARIANT* p = v.vt == (VT_VARIANT | VT_BYREF) && v.pvarVal ? v.pvarVal : &v;
            VARIANT text;
            ::VariantInit(&text);
            CString name;
            if (SUCCEEDED(::VariantChangeType(&text, const_cast<VARIANT*>(p), 0, VT_BSTR)) && text.bstrVal)
                name = CString(text.bstrVal);
            ::VariantClear(&text);
            LRESULT page = name.IsEmpty() ? 0 : SendToPanel(c, UM_INFOPANEL_GET_PANE, 0, reinterpret_cast<LPARAM>(name.GetString()));
            if (!page && p->vt == VT_I4 && p->lVal >= 0) page = SendToPanel(c, UM_INFOPANEL_GET_PANE, static_cast<WPARAM>(p->lVal), 0);
            ReturnTarget(c, page);
        });
        return t;
    }();
    return table;
}
