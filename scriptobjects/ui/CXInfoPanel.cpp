/*
 * Turns a script's calls on an information panel into messages to the panel's window. The member
 * table is built once and shared; an entry finds its object from the call, and the helpers check
 * the window before sending. The message answer comes back as an LRESULT, which is a plain yes or
 * no for some messages and an object pointer for others. Tab arguments may be an object or a text,
 * and for some members an index. The onChangeTab function goes straight to the panel's container,
 * without a message.
 */
#include "scriptobjects/ui/CXInfoPanel.h"

#include "app/shared/MainWndMessaging.h"
#include "app/shared/NamedFolders.h"
#include "platform/com/oleauto.h"
#include "scriptobjects/ui/CInfoPanel.h"

IMPLEMENT_DYNAMIC(CXInfoPanel, CCmdTarget)

namespace {

CXInfoPanel& Owner(const DispCall& call) { return *static_cast<CXInfoPanel*>(vesk::afx::DispOwner(call)); }

// Both tests are needed: the panel object can still be there after its window is destroyed. A null
// here makes SendToPanel answer 0, which the callers read as "not found" or "not done".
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

// The pointer travels through the message as a CCmdTarget. With no target the call's result is
// left unset, so the script gets an empty value rather than an error.
void ReturnTarget(DispCall& call, LRESULT answer)
{
    auto* target = reinterpret_cast<CCmdTarget*>(answer);
    if (IDispatch* object = target ? target->GetIDispatch(FALSE) : nullptr) call.Return(object);
}

void Show(const DispCall& call, bool show) { SendToPanel(call, UM_INFOPANEL_SHOW, 0, show ? 5 : 0); }

// A script variable passed by reference arrives as a VARIANT that points to another. One such
// layer is taken off; other values come back as they are.
const VARIANT* Unwrapped(const VARIANT& v) { return v.vt == (VT_VARIANT | VT_BYREF) && v.pvarVal ? v.pvarVal : &v; }

// The program object a tab argument holds, or null.
CCmdTarget* ObjectOf(const VARIANT& v)
{
    const VARIANT* p = Unwrapped(v);
    return p->vt == VT_DISPATCH && p->pdispVal ? CCmdTarget::FromIDispatch(p->pdispVal) : nullptr;
}

CString TextOf(const VARIANT& v)
{
    // The conversion makes a new string that this function owns, so the temporary is initialised
    // first and cleared at the end. A value that cannot become text gives an empty name.
    VARIANT text;
    ::VariantInit(&text);
    CString name;
    if (SUCCEEDED(::VariantChangeType(&text, const_cast<VARIANT*>(Unwrapped(v)), 0, VT_BSTR)) && text.bstrVal)
        name = CString(text.bstrVal);
    ::VariantClear(&text);
    return name;
}

// The page a tab argument names: by its text first, then by a
// non-negative index; 0 when none.
LRESULT FindPane(const DispCall& call, const VARIANT& tab)
{
    // A number is tried as text too: 2 first looks for a tab named "2" and only then for index 2.
    // The text "2" is never an index, since the second step needs a VT_I4.
    const CString name = TextOf(tab);
    LRESULT page = name.IsEmpty() ? 0 : SendToPanel(call, UM_INFOPANEL_GET_PANE, 0, reinterpret_cast<LPARAM>(name.GetString()));
    const VARIANT* p = Unwrapped(tab);
    if (!page && p->vt == VT_I4 && p->lVal >= 0)
        page = SendToPanel(call, UM_INFOPANEL_GET_PANE, static_cast<WPARAM>(p->lVal), 0);
    return page;
}

// A new form of the kind (not yet a tab), with the reference it was made with.
void NewForm(DispCall& c, LPCTSTR kind, const CString& path = {})
{
    if (!PanelWindow(c)) return;
    // The request lives on this stack frame. That is enough because SendMessage returns only after
    // the panel has handled it.
    FormRequest request;
    request.name = CString(c.ArgStr(0).c_str());
    request.kind = kind;
    request.path = path;
    auto* form = reinterpret_cast<CCmdTarget*>(SendToPanel(c, UM_INFOPANEL_NEW_FORM, 0, reinterpret_cast<LPARAM>(&request)));
    if (!form) return;
    c.Return(form->GetIDispatch(FALSE)); // the caller's reference is the one the form was made with
    // Return has taken a reference of its own by now. Releasing before it could destroy the form
    // while the script is still being given it.
    form->ExternalRelease();
}

} // namespace

CXInfoPanel::CXInfoPanel(CInfoPanel* panel) : m_pPanel(panel) { EnableAutomation(); }

const DispatchTable* CXInfoPanel::GetDispatchTable() const { return &GetThisDispatchTable(); }
const DispatchTable& CXInfoPanel::GetThisDispatchTable()
{
    static const DispatchTable table = [] {
        DispatchTable t = CCmdTarget::GetThisDispatchTable();
        // IsWindowVisible also looks at the parent windows, so a panel inside a hidden parent
        // reads as not visible. When the property is set, the new value is the last argument,
        // hence ArgCount() - 1.
        t.Property(
            u"visible", 1, VT_BOOL,
            [](DispCall& c) {
                HWND panel = PanelWindow(c);
                c.Return(panel && ::IsWindowVisible(panel));
            },
            [](DispCall& c) { Show(c, c.ArgBool(c.ArgCount() - 1)); });
        t.Property(u"type", 2, VT_BSTR, [](DispCall& c) { c.Return(u"InfoPanel"); });
        t.Property(
            u"onChangeTab", 3, VT_DISPATCH,
            [](DispCall& c) {
                CInfoPanel* panel = Owner(c).m_pPanel;
                // The container hands out a counted reference, which is released once Return holds
                // its own.
                IDispatch* function = panel ? panel->GetContainer().OnChangeTab() : nullptr;
                if (!function) return;
                c.Return(function);
                function->Release();
            },
            [](DispCall& c) {
                if (CInfoPanel* panel = Owner(c).m_pPanel) {
                    const VARIANT* p = Unwrapped(c.Value());
                    // Any value that is not an object, such as null or a text, clears the
                    // function.
                    panel->GetContainer().SetOnChangeTab(p->vt == VT_DISPATCH ? p->pdispVal : nullptr);
                }
            });
        t.Method(u"newComboListForm", 4, VT_VARIANT, {DispParam{VT_BSTR}, DispParam{VT_VARIANT, true}},
                 [](DispCall& c) { NewForm(c, u"ComboListForm"); });
        t.Method(u"addTab", 5, VT_BOOL, {DispParam{VT_VARIANT}}, [](DispCall& c) {
            if (!PanelWindow(c)) return c.Return(false);
            // The panel tells a form from anything else; the answer says
            // whether a tab was added.
            CCmdTarget* form = ObjectOf(c.Arg(0));
            c.Return(form && SendToPanel(c, UM_INFOPANEL_ADD_FORM, 0, reinterpret_cast<LPARAM>(form)) != 0);
        });
        t.Method(u"newComboTreeForm", 6, VT_VARIANT, {DispParam{VT_BSTR}, DispParam{VT_VARIANT, true}},
                 [](DispCall& c) { NewForm(c, u"ComboTreeForm"); });
        t.Method(u"newListForm", 7, VT_VARIANT, {DispParam{VT_BSTR}}, [](DispCall& c) { NewForm(c, u"ListForm"); });
        t.Method(u"hide", 8, VT_EMPTY, {}, [](DispCall& c) { Show(c, false); });
        t.Method(u"show", 9, VT_EMPTY, {}, [](DispCall& c) { Show(c, true); });
        t.Method(u"deleteTab", 10, VT_EMPTY, {DispParam{VT_VARIANT}}, [](DispCall& c) {
            // A form object goes to the panel directly; other values are looked up by text alone.
            // A number is therefore a name here, not an index as in FindPane.
            if (CCmdTarget* form = ObjectOf(c.Arg(0))) {
                SendToPanel(c, UM_INFOPANEL_REMOVE_PANE, 0, reinterpret_cast<LPARAM>(form));
                return;
            }
            const CString name = TextOf(c.Arg(0));
            if (name.IsEmpty()) return;
            if (LRESULT page = SendToPanel(c, UM_INFOPANEL_GET_PANE, 0, reinterpret_cast<LPARAM>(name.GetString())))
                SendToPanel(c, UM_INFOPANEL_REMOVE_PANE, 0, page);
        });
        t.Method(u"newTreeForm", 11, VT_VARIANT, {DispParam{VT_BSTR}}, [](DispCall& c) { NewForm(c, u"TreeForm"); });
        t.Method(u"setActive", 12, VT_BOOL, {DispParam{VT_VARIANT}, DispParam{VT_VARIANT, true}}, [](DispCall& c) {
            // The argument may be the tab's window object itself. An object that is not a CWnd
            // gives null and falls through to the lookup by text or index.
            LRESULT pane = reinterpret_cast<LRESULT>(dynamic_cast<CWnd*>(ObjectOf(c.Arg(0))));
            if (!pane) pane = FindPane(c, c.Arg(0));
            if (!pane) return c.Return(false);
            const bool focus = c.ArgCount() > 1 && c.ArgBool(1);
            SendToPanel(c, UM_INFOPANEL_ACTIVATE_PANE, focus ? 1 : 0, pane);
            c.Return(true);
        });
        t.Method(u"getTab", 13, VT_VARIANT, {DispParam{VT_VARIANT}},
                 [](DispCall& c) { ReturnTarget(c, FindPane(c, c.Arg(0))); });
        t.Method(u"newWinForm", 14, VT_VARIANT, {DispParam{VT_BSTR}, DispParam{VT_BSTR}}, [](DispCall& c) {
            CString path(c.ArgStr(1).c_str());
            // A path that starts with '@' is expanded before the form is made; other paths go to
            // the panel unchanged.
            if (!path.IsEmpty() && path[0] == u'@') path = ExpandNamedPath(path, 0);
            NewForm(c, u"WinForm", path);
        });
        return t;
    }();
    return table;
}
