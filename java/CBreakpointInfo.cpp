/*
 * Edits one breakpoint object through a modal dialog built in memory. OnInitDialog copies the
 * breakpoint's fields into the controls and OnOK writes them back, so typing or browsing alone
 * changes nothing in the breakpoint; OnRemove acts at once and closes the dialog itself.
 * Breakpoint() is the typed view of the held IDispatch and may be null, so each handler that uses
 * it tests it first. TellDebugger passes the news to a debugging session: after the new fields are
 * set, but before a removal takes the breakpoint apart.
 */
#include "java/CBreakpointInfo.h"

#include "app/shared/CXDebugger.h"
#include "app/shared/CXBookmark.h"
#include "app/shared/FolderPrompts.h"
#include "app/shared/MainWndMessaging.h"
#include "app/shared/EventScripts.h"
#include "mainframe/MainFrameMessages.h"
#include "platform/base/file.h"
#include "platform/base/fileops.h"
#include "platform/com/oaidl.h"
#include "platform/mfc/CEdit.h"
#include "platform/win/controls/stdctrls.h"
#include "scripting/HostScriptData.h"
#include "scripting/objects/ScriptingLifecycle.h"
#include "scriptobjects/data/CXBreakpoint.h"

#include <climits>
#include <cwctype>

IMPLEMENT_DYNAMIC(CBreakpointInfo, CDialog)

BEGIN_MESSAGE_MAP(CBreakpointInfo, CDialog)
    ON_EN_CHANGE(IDC_HANDLER, OnHandlerChange)
    ON_BN_CLICKED(IDC_BROWSE, OnBrowse)
    ON_BN_CLICKED(IDC_REMOVE, OnRemove)
END_MESSAGE_MAP()

namespace {

const DLGTEMPLATE& BreakpointTemplate()
{
    // Built once, on the first call. Its static storage keeps the address that the constructor
    // hands to InitModalIndirect valid for as long as a dialog may need it.
    static const DLGTEMPLATE dialog = [] {
        DLGTEMPLATE t;
        t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER;
        t.cx = 250;
        t.cy = 104;
        t.title = u"Breakpoint";
        using D = CBreakpointInfo;
        t.items = {
            {u"Button", u"Active", D::IDC_ACTIVE, 7, 7, 80, 10, WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX},
            {u"Static", u"Count:", 0xFFFF, 130, 8, 30, 9, WS_VISIBLE | SS_LEFT},
            {u"Edit", u"", D::IDC_COUNT, 162, 6, 81, 13, WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL},
            {u"Static", u"Breakpoint handler:", 0xFFFF, 7, 26, 120, 9, WS_VISIBLE | SS_LEFT},
            {u"Edit", u"", D::IDC_HANDLER, 7, 37, 216, 13, WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL},
            {u"Button", u"...", D::IDC_BROWSE, 226, 37, 17, 13, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
            {u"Button", u"Use Handler", D::IDC_USE_HANDLER, 7, 56, 80, 10, WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX},
            {u"Button", u"Edit Handler", D::IDC_EDIT_HANDLER, 96, 56, 80, 10,
             WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX},
            {u"Button", u"Remove", D::IDC_REMOVE, 7, 83, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
            {u"Button", u"OK", IDOK, 136, 83, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
            {u"Button", u"Cancel", IDCANCEL, 193, 83, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
        };
        return t;
    }();
    return dialog;
}

// The named function of the debugging session's handler script, given the
// breakpoint; nothing without a session or without that handler.
void TellDebugger(LPCTSTR handler, LPCTSTR function, IDispatch* breakpoint)
{
    CXDebugger* debugger = CXDebugger::FindNamed();
    const CString path = debugger ? debugger->GetHandler(handler) : CString();
    if (path.IsEmpty()) return;
    VARIANT argument;
    VariantInit(&argument);
    argument.vt = VT_DISPATCH;
    // The breakpoint is lent to the call: there is no AddRef here and no VariantClear afterwards,
    // so its reference count is left balanced. Adding only one of the two would upset it.
    argument.pdispVal = breakpoint;
    CallScriptFunctionArgs(&argument, std::u16string(path.View()), function, nullptr);
}

// Equal start and end positions in EM_SETSEL select nothing and only place the caret; with a text
// of 12 characters both are 12. A missing control is ignored.
void PutCaretAtEnd(CWnd* edit)
{
    if (!edit) return;
    const int length = edit->GetWindowTextLength();
    ::SendMessage(edit->GetSafeHwnd(), EM_SETSEL, length, length);
}

} // namespace

CBreakpointInfo::CBreakpointInfo(IDispatch* breakpoint, CWnd* parent) : m_pBreakpoint(breakpoint)
{
    InitModalIndirect(&BreakpointTemplate(), parent);
    if (m_pBreakpoint) m_pBreakpoint->AddRef();
}

CBreakpointInfo::~CBreakpointInfo()
{
    if (m_pBreakpoint) m_pBreakpoint->Release();
}

// The cast gives null both for a null pointer and for an object of another class.
CXBreakpoint* CBreakpointInfo::Breakpoint() const { return dynamic_cast<CXBreakpoint*>(m_pBreakpoint); }

long CBreakpointInfo::ParseCount(const CString& text)
{
    int i = 0;
    const int length = text.GetLength();
    while (i < length && std::iswspace(static_cast<wint_t>(text[i]))) ++i;
    bool negative = false;
    if (i < length && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
    long long value = 0;
    for (; i < length && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        value = value * 10 + (text[i] - u'0');
        // The cap is one above INT_MAX because the sign is applied later: "-2147483648" must keep
        // its full size to reach the lowest int. Capping after each digit also keeps value * 10
        // far from overflowing, however many digits are typed.
        if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative) value = -value;
    // Only a positive value can still be one too large: "2147483648" becomes 2147483647 here,
    // while "-99999999999" was capped to 2147483648 and ends as -2147483648.
    if (value > INT_MAX) value = INT_MAX;
    return static_cast<long>(value);
}

BOOL CBreakpointInfo::OnInitDialog()
{
    CDialog::OnInitDialog();
    CXBreakpoint* breakpoint = Breakpoint();
    // Without a usable breakpoint the dialog still opens, with its controls as the template made
    // them.
    if (!breakpoint) return TRUE;
    CheckDlgButton(IDC_USE_HANDLER, breakpoint->m_useHandler ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_ACTIVE, breakpoint->m_active ? BST_CHECKED : BST_UNCHECKED);
    SetDlgItemText(IDC_HANDLER, breakpoint->m_strHandler);
    PutCaretAtEnd(GetDlgItem(IDC_HANDLER));
    CheckDlgButton(IDC_EDIT_HANDLER, BST_UNCHECKED);
    // This reads the length of the handler text, so it has to follow the SetDlgItemText above.
    EnableHandlerChecks();
    CString count;
    count.Format(u"%i", static_cast<int>(breakpoint->m_count));
    SetDlgItemText(IDC_COUNT, count);
    return TRUE;
}

// Both handler check boxes can be used only while the handler field holds text. This changes
// whether they are enabled and leaves their check marks alone.
void CBreakpointInfo::EnableHandlerChecks()
{
    const bool any = GetDlgItem(IDC_HANDLER) && GetDlgItem(IDC_HANDLER)->GetWindowTextLength() > 0;
    if (CWnd* use = GetDlgItem(IDC_USE_HANDLER)) use->EnableWindow(any);
    if (CWnd* edit = GetDlgItem(IDC_EDIT_HANDLER)) edit->EnableWindow(any);
}

void CBreakpointInfo::OnHandlerChange() { EnableHandlerChecks(); }

void CBreakpointInfo::OnBrowse()
{
    const CString start = GetToolsFolder() + u"/Java/JDK/Debugger/BreakpointHandlers";
    CString chosen;
    // A cancelled prompt leaves the handler field and the check boxes untouched.
    if (!PromptForFiles(kBrowseTitle, u"*.script||", chosen, start, u"choose file", GetSafeHwnd())) return;
    SetDlgItemText(IDC_HANDLER, chosen);
    PutCaretAtEnd(GetDlgItem(IDC_HANDLER));
    // Choosing a file also switches the handler on; typing a path into the field does not.
    CheckDlgButton(IDC_USE_HANDLER, BST_CHECKED);
    EnableHandlerChecks();
}

// Takes the place of the base class's OnOK, so each path through it must end the dialog itself.
void CBreakpointInfo::OnOK()
{
    CXBreakpoint* breakpoint = Breakpoint();
    if (!breakpoint) {
        EndDialog(IDOK);
        return;
    }
    breakpoint->m_useHandler = IsDlgButtonChecked(IDC_USE_HANDLER) == BST_CHECKED;
    const bool active = IsDlgButtonChecked(IDC_ACTIVE) == BST_CHECKED;
    // Compared before SetActive is called, while m_active still holds the old state. Both
    // SetActive and the message to the debugger depend on this one result.
    const bool activityChanged = active != breakpoint->m_active;
    if (activityChanged) breakpoint->SetActive(active);
    GetDlgItemText(IDC_HANDLER, breakpoint->m_strHandler);
    CString count;
    GetDlgItemText(IDC_COUNT, count);
    breakpoint->m_count = ParseCount(count);
    // Sent after the handler and count are stored, so the script is given a breakpoint that
    // already carries the new values. A change of count or handler alone is not announced.
    if (activityChanged) TellDebugger(u"updateBreakpointHandler", u"UpdateBreakpoint", m_pBreakpoint);
    const bool editHandler = IsDlgButtonChecked(IDC_EDIT_HANDLER) == BST_CHECKED;
    // Copied before the dialog ends, so that opening the script below relies on neither the
    // controls nor the breakpoint.
    const CString handler = breakpoint->m_strHandler;
    EndDialog(IDOK);
    // Only a file that is there is opened: a handler path is never checked
    // when it is typed, and the open would otherwise make an empty document.
    if (editHandler && !handler.IsEmpty() && ::GetFileAttributes(handler) != INVALID_FILE_ATTRIBUTES &&
        !(::GetFileAttributes(handler) & FILE_ATTRIBUTE_DIRECTORY)) {
        OpenDocumentOptions options;
        options.makeVisible = 1;
        options.activate = 1;
        options.viewState = 0;
        // The message carries the addresses of two locals, options and handler, so it has to be
        // handled before this call returns; it could not be posted instead.
        SendToMainFrame(UM_OPEN_DOCUMENT, reinterpret_cast<WPARAM>(&options),
                        reinterpret_cast<LPARAM>(handler.GetString()));
    }
}

// The breakpoint leaves its file's registry and its mark leaves the
// editor; when the mark is gone already nothing is done and the dialog stays.
void CBreakpointInfo::OnRemove()
{
    CXBreakpoint* breakpoint = Breakpoint();
    if (!breakpoint) return;
    const std::u16string path(breakpoint->m_strPath.View());
    auto registered = GetScriptBreakpoints(path);
    bool removed = false;
    for (auto& [name, entry] : registered) {
        // Entries are matched by object identity, not by name, and after one removal the remaining
        // entries are passed over.
        if (removed || CXBreakpoint::FromRegistered(entry) != breakpoint) continue;
        const CString mark(name.c_str());
        if (CXBookmark::MarkLine(breakpoint->m_strPath, mark) < 0) continue;
        // The debugger is told first, while the mark and the registry entry still exist. The
        // dialog's own reference keeps the breakpoint alive through the steps that follow.
        TellDebugger(u"clearBreakpointHandler", u"ClearBreakpoint", m_pBreakpoint);
        CXBookmark::RemoveMark(breakpoint->m_strPath, mark);
        UnregisterScriptBreakpoint(path, name);
        removed = true;
    }
    // The list comes with a reference on each entry, so all are released here, whether or not they
    // matched. That is why the loop above skips entries and does not return early.
    for (auto& [name, entry] : registered) entry->Release();
    // Zero differs from both IDOK and IDCANCEL, so the caller of the dialog can tell a removal
    // apart.
    if (removed) EndDialog(0);
}
