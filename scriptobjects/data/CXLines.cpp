#include "scriptobjects/data/CXLines.h"

#include "app/shared/ScriptParams.h"
#include "editor/commands/CGroupCommand.h"
#include "editor/view/EditorMessages.h"
#include "editor/view/ScriptEditRequest.h"
#include "platform/com/oleauto.h"

IMPLEMENT_DYNCREATE(CXLines, CCmdTarget)

namespace {

CXLines& Owner(DispCall& call) { return *static_cast<CXLines*>(vesk::afx::DispOwner(call)); }

bool NoValue(const VARIANT& v)
{
    return V_VT(&v) == VT_EMPTY || V_VT(&v) == VT_ERROR ||
           (V_VT(&v) == (VT_VARIANT | VT_BYREF) && v.pvarVal && NoValue(*v.pvarVal));
}

const VARIANT& Arg(const DispCall& call, UINT i)
{
    static const VARIANT empty{};
    if (i >= call.ArgCount()) return empty;
    const VARIANT& v = call.Arg(i);
    if (V_VT(&v) == (VT_VARIANT | VT_BYREF) && v.pvarVal) return *v.pvarVal;
    return v;
}

// A line argument of the outline questions: anything that is no number
// asks about a line that does not exist.
long LineArg(const DispCall& call, UINT i)
{
    const VARIANT& v = Arg(call, i);
    return NoValue(v) ? -1 : VariantToInt(v, -1);
}

bool OptionalBool(const DispCall& call, UINT i, bool fallback)
{
    const VARIANT& v = Arg(call, i);
    if (NoValue(v)) return fallback;
    VARIANT out;
    VariantInit(&out);
    if (FAILED(VariantChangeType(&out, const_cast<VARIANT*>(&v), 0, VT_BOOL))) return fallback;
    return out.boolVal != VARIANT_FALSE;
}

CString OptionalText(const DispCall& call, UINT i)
{
    const VARIANT& v = Arg(call, i);
    if (NoValue(v)) return CString();
    VARIANT out;
    VariantInit(&out);
    if (FAILED(VariantChangeType(&out, const_cast<VARIANT*>(&v), 0, VT_BSTR))) return CString();
    CString text(out.bstrVal ? out.bstrVal : u"");
    VariantClear(&out);
    return text;
}

// One outline step: the view performs it and adds it to the pending group.
void Step(CXLines& lines, ScriptOutlineRequest& request)
{
    const HWND window = lines.Window();
    if (!window) return;
    std::lock_guard lock(lines.PendingLock());
    request.group = lines.PendingGroup();
    ::SendMessage(window, UM_EDITOR_SCRIPT_OUTLINE, 0, reinterpret_cast<LPARAM>(&request));
}

// A question about one line; `none` without a window or line.
void Ask(DispCall& call, UINT message, bool asBool)
{
    const long line = LineArg(call, 0);
    const HWND window = Owner(call).Window();
    if (asBool) {
        call.Return(window && line >= 0 && ::SendMessage(window, message, 0, line) != 0);
        return;
    }
    // A line that no window holds has no relatives; SendMessage answers 0
    // for a window that went meanwhile, which is line 0: ask whether it is still there.
    LRESULT answer = window && line >= 0 ? ::SendMessage(window, message, 0, line) : -1;
    if (!::IsWindow(window)) answer = -1;
    call.Return(static_cast<LONG>(answer));
}

DispatchTable MakeLinesDispatchTable()
{
    DispatchTable table = CCmdTarget::GetThisDispatchTable();
    // Missing line numbers reach the member, which names the missing one.
    const DispParam required{VT_VARIANT, true};
    const DispParam optional{VT_VARIANT, true};
    table.Method(u"demoteLines", DISPID_UNKNOWN, VT_EMPTY, {required, required, optional}, [](DispCall& call) {
        ScriptOutlineRequest request;
        request.kind = ScriptOutlineRequest::Demote;
        request.line = GetIntParam(Arg(call, 0), u"1", u"Lines.demoteLines");
        request.lastLine = GetIntParam(Arg(call, 1), u"2", u"Lines.demoteLines");
        request.collapse = OptionalBool(call, 2, false);
        Step(Owner(call), request);
    });
    table.Method(u"promoteAllLines", DISPID_UNKNOWN, VT_EMPTY, {}, [](DispCall& call) {
        ScriptOutlineRequest request;
        request.kind = ScriptOutlineRequest::PromoteAll;
        Step(Owner(call), request);
    });
    // The second argument of these is taken and not used.
    struct OneLine {
        const char16_t* name;
        const char16_t* member;
        ScriptOutlineRequest::Kind kind;
        VARTYPE result;
    };
    for (const OneLine& m : {OneLine{u"promoteLines", u"Lines.promoteLines", ScriptOutlineRequest::Promote, VT_EMPTY},
                             OneLine{u"foldLine", u"Lines.foldLine", ScriptOutlineRequest::Fold, VT_BOOL},
                             OneLine{u"unfoldLine", u"Lines.unfoldLine", ScriptOutlineRequest::Unfold, VT_BOOL}}) {
        table.Method(m.name, DISPID_UNKNOWN, m.result, {required, optional}, [m](DispCall& call) {
            ScriptOutlineRequest request;
            request.kind = m.kind;
            request.line = GetIntParam(Arg(call, 0), u"1", m.member);
            Step(Owner(call), request);
            // The fold members answer false whether or not the line changed.
            if (m.result == VT_BOOL) call.Return(false);
        });
    }
    table.Method(u"update", DISPID_UNKNOWN, VT_EMPTY, {optional},
                 [](DispCall& call) { Owner(call).Update(OptionalText(call, 0)); });
    table.Method(u"prepareToUpdate", DISPID_UNKNOWN, VT_EMPTY, {}, [](DispCall&) {});
    struct Question {
        const char16_t* name;
        UINT message;
        bool asBool;
    };
    for (const Question& q : {Question{u"getParentLineIndex", UM_EDITOR_GET_PARENT_LINE, false},
                              Question{u"getFirstChildLineIndex", UM_EDITOR_GET_FIRST_CHILD_LINE, false},
                              Question{u"getLastSiblingLineIndex", UM_EDITOR_GET_PREV_SIBLING_LINE, false},
                              Question{u"getNextSiblingLineIndex", UM_EDITOR_GET_NEXT_SIBLING_LINE, false},
                              Question{u"childrenVisible", UM_EDITOR_CHILDREN_VISIBLE, true},
                              Question{u"isVisible", UM_EDITOR_IS_LINE_VISIBLE, true}}) {
        table.Method(q.name, DISPID_UNKNOWN, q.asBool ? VT_BOOL : VT_I4, {optional},
                     [q](DispCall& call) { Ask(call, q.message, q.asBool); });
    }
    table.Method(u"anyChildLines", DISPID_UNKNOWN, VT_BOOL, {}, [](DispCall& call) {
        const HWND window = Owner(call).Window();
        call.Return(window && ::SendMessage(window, UM_EDITOR_ANY_CHILD_LINES, 0, 0) != 0);
    });
    table.Method(u"debugCheck", DISPID_UNKNOWN, VT_EMPTY, {}, [](DispCall& call) {
        if (const HWND window = Owner(call).Window()) ::SendMessage(window, UM_EDITOR_CHECK_LINES, 0, 0);
    });
    table.Method(u"ReleaseEditor", DISPID_UNKNOWN, VT_I4, {optional}, [](DispCall& call) {
        const VARIANT& v = Arg(call, 0);
        Owner(call).ReleaseEditor(V_VT(&v) == VT_BSTR && v.bstrVal ? CString(v.bstrVal) : CString());
        call.Return(LONG(0));
    });
    return table;
}

} // namespace

const DispatchTable* CXLines::GetDispatchTable() const { return &GetThisDispatchTable(); }
const DispatchTable& CXLines::GetThisDispatchTable()
{
    static const DispatchTable table = MakeLinesDispatchTable();
    return table;
}

CXLines::CXLines()
{
    EnableAutomation();
    m_pPending = new CGroupCommand(u"Script");
}

// The steps still pending stay done in the document; they can no longer be undone.
CXLines::~CXLines() { delete m_pPending; }

void CXLines::SetEditWindow(CSourceEdit* view, HWND window)
{
    if (HWND old = m_hwnd.exchange(nullptr); old && ::IsWindow(old))
        ::SendMessage(old, UM_EDITOR_DETACH_CLIENT, 0, reinterpret_cast<LPARAM>(GetIDispatch(FALSE)));
    m_view.exchange(window ? view : nullptr);
    {
        std::lock_guard lock(m_pendingLock);
        delete m_pPending;
        m_pPending = new CGroupCommand(u"Script");
    }
    if (!window) return;
    m_hwnd.store(window);
    ::SendMessage(window, UM_EDITOR_ATTACH_CLIENT, 0, reinterpret_cast<LPARAM>(GetIDispatch(FALSE)));
}

HWND CXLines::Window() const
{
    const HWND window = m_hwnd.load();
    return window && ::IsWindow(window) ? window : nullptr;
}

long CXLines::ReleaseEditor(const CString& path)
{
    m_hwnd.exchange(nullptr);
    m_view.exchange(nullptr);
    std::lock_guard lock(m_pathLock);
    m_path = path;
    return 0;
}

CString CXLines::StoredPath() const
{
    std::lock_guard lock(m_pathLock);
    return m_path;
}

void CXLines::Update(const CString& name)
{
    const HWND window = Window();
    if (!window) return;
    std::lock_guard lock(m_pendingLock);
    if (!m_pPending || m_pPending->GetCount() == 0) return;
    if (!name.IsEmpty()) m_pPending->SetDescription(name);
    // The view owns the group once it took it; a window that went meanwhile
    // took nothing, and the steps stay pending.
    // Within a script call the group joins the call's one step, which takes
    // the name too: the user sees the step under the name the script gave.
    if (!::SendMessage(window, UM_EDITOR_ADD_UNDO_COMMAND,
                       name.IsEmpty() ? 0 : reinterpret_cast<WPARAM>(name.GetString()),
                       reinterpret_cast<LPARAM>(static_cast<CSourceEditCommand*>(m_pPending))))
        return;
    m_pPending = new CGroupCommand(u"Script");
}
