// The modeless find and replace dialogs: the texts and options go back
// through the caller's FINDREPLACE record, each button press as one
// registered FINDMSGSTRING message to the owner.
#include "platform/win/commdlg/commdlg.h"

#include "platform/win/commdlg/CommDlgInternal.h"

#include <algorithm>

namespace {

// Per-dialog data, allocated by Start and kept in the window's DWLP_USER slot from WM_INITDIALOG
// until WM_NCDESTROY.
struct State {
    // The caller's own record, not a copy. It is read and written for as long as the dialog lives,
    // so the caller must keep it and its buffers alive until then.
    LPFINDREPLACE fr = nullptr;
    bool replace = false;
};

// The state of the dialog being made, until its WM_INITDIALOG takes it.
thread_local State* g_pending = nullptr;

const DLGTEMPLATE& FindTemplate()
{
    // Built once, on the first call, and kept until the program ends, so Start can hold a pointer
    // to it.
    static const DLGTEMPLATE t = [] {
        DLGTEMPLATE d;
        d.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_3DLOOK;
        d.cx = 236;
        d.cy = 62;
        d.title = u"Find";
        // Order matters here. The label's mnemonic moves the focus to the edit that follows it,
        // and WS_GROUP on Up and again on Find Next bounds the radio pair for the arrow keys.
        d.items = {
            {u"Static", u"Fi&nd what:", 0xFFFF, 4, 8, 42, 8, WS_VISIBLE | SS_LEFT},
            {u"Edit", u"", FR_FIND_TEXT, 47, 7, 128, 12, WS_VISIBLE | WS_BORDER | WS_GROUP | WS_TABSTOP | ES_AUTOHSCROLL},
            {u"Button", u"Match &whole word only", FR_WHOLE_WORD, 4, 26, 100, 12,
             WS_VISIBLE | WS_GROUP | WS_TABSTOP | BS_AUTOCHECKBOX},
            {u"Button", u"Match &case", FR_MATCH_CASE, 4, 42, 64, 12, WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX},
            {u"Button", u"Direction", FR_DIRECTION, 107, 26, 68, 28, WS_VISIBLE | WS_GROUP | BS_GROUPBOX},
            {u"Button", u"&Up", FR_UP, 111, 38, 25, 12, WS_VISIBLE | WS_GROUP | WS_TABSTOP | BS_AUTORADIOBUTTON},
            {u"Button", u"&Down", FR_DOWN_BUTTON, 138, 38, 35, 12, WS_VISIBLE | BS_AUTORADIOBUTTON},
            {u"Button", u"&Find Next", IDOK, 182, 5, 50, 14, WS_VISIBLE | WS_GROUP | WS_TABSTOP | BS_DEFPUSHBUTTON},
            {u"Button", u"Cancel", IDCANCEL, 182, 23, 50, 14, WS_VISIBLE | WS_TABSTOP},
            {u"Button", u"&Help", FR_HELP_BUTTON, 182, 45, 50, 14, WS_VISIBLE | WS_TABSTOP},
        };
        return d;
    }();
    return t;
}

const DLGTEMPLATE& ReplaceTemplate()
{
    static const DLGTEMPLATE t = [] {
        DLGTEMPLATE d;
        d.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_3DLOOK;
        d.cx = 230;
        d.cy = 94;
        d.title = u"Replace";
        // There is no direction group in this template, so Notify reports FR_DOWN for each replace
        // dialog. The control ids shared with the find template let one dialog procedure serve
        // both.
        d.items = {
            {u"Static", u"Fi&nd what:", 0xFFFF, 4, 9, 48, 8, WS_VISIBLE | SS_LEFT},
            {u"Edit", u"", FR_FIND_TEXT, 54, 7, 114, 12, WS_VISIBLE | WS_BORDER | WS_GROUP | WS_TABSTOP | ES_AUTOHSCROLL},
            {u"Static", u"Re&place with:", 0xFFFF, 4, 26, 48, 8, WS_VISIBLE | SS_LEFT},
            {u"Edit", u"", FR_REPLACE_TEXT, 54, 24, 114, 12,
             WS_VISIBLE | WS_BORDER | WS_GROUP | WS_TABSTOP | ES_AUTOHSCROLL},
            {u"Button", u"Match &whole word only", FR_WHOLE_WORD, 5, 46, 104, 12,
             WS_VISIBLE | WS_GROUP | WS_TABSTOP | BS_AUTOCHECKBOX},
            {u"Button", u"Match &case", FR_MATCH_CASE, 5, 62, 59, 12, WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX},
            {u"Button", u"&Find Next", IDOK, 174, 4, 50, 14, WS_VISIBLE | WS_GROUP | WS_TABSTOP | BS_DEFPUSHBUTTON},
            {u"Button", u"&Replace", FR_REPLACE_BUTTON, 174, 21, 50, 14, WS_VISIBLE | WS_TABSTOP},
            {u"Button", u"Replace &All", FR_REPLACE_ALL, 174, 38, 50, 14, WS_VISIBLE | WS_TABSTOP},
            {u"Button", u"Cancel", IDCANCEL, 174, 55, 50, 14, WS_VISIBLE | WS_TABSTOP},
            {u"Button", u"&Help", FR_HELP_BUTTON, 174, 75, 50, 14, WS_VISIBLE | WS_TABSTOP},
        };
        return d;
    }();
    return t;
}

UINT FindMessage()
{
    // Registering the same string yields the same number across the session, so an owner that
    // registers FINDMSGSTRING itself can recognise the message.
    static const UINT message = RegisterWindowMessage(FINDMSGSTRING);
    return message;
}

void ShowItem(HWND dlg, int id, bool show)
{
    // An id the template lacks is skipped, which lets callers pass ids that exist in only one of
    // the two dialogs.
    if (HWND item = GetDlgItem(dlg, id)) ShowWindow(item, show ? SW_SHOW : SW_HIDE);
}

void EnableItem(HWND dlg, int id, bool enable)
{
    if (HWND item = GetDlgItem(dlg, id)) EnableWindow(item, enable);
}

// Find Next and the replace buttons need something to find.
void UpdateButtons(HWND dlg)
{
    const bool any = GetWindowTextLength(GetDlgItem(dlg, FR_FIND_TEXT)) > 0;
    // In the find dialog only IDOK exists of these three; EnableItem passes over the others.
    for (int id : {IDOK, FR_REPLACE_BUTTON, FR_REPLACE_ALL}) EnableItem(dlg, id, any);
}

// Fills the controls from the record. It runs inside WM_INITDIALOG, after the state has been
// stored in the window.
void Initialize(HWND dlg, const State& st)
{
    LPFINDREPLACE fr = st.fr;
    const DWORD f = fr->Flags;
    // The limit leaves room for the terminating null: a wFindWhatLen of 80 lets the user type 79
    // characters.
    SendDlgItemMessage(dlg, FR_FIND_TEXT, EM_LIMITTEXT, fr->wFindWhatLen - 1u, 0);
    SetDlgItemText(dlg, FR_FIND_TEXT, fr->lpstrFindWhat);
    if (st.replace) {
        SendDlgItemMessage(dlg, FR_REPLACE_TEXT, EM_LIMITTEXT, fr->wReplaceWithLen - 1u, 0);
        SetDlgItemText(dlg, FR_REPLACE_TEXT, fr->lpstrReplaceWith);
    }
    CheckDlgButton(dlg, FR_WHOLE_WORD, (f & FR_WHOLEWORD) ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dlg, FR_MATCH_CASE, (f & FR_MATCHCASE) ? BST_CHECKED : BST_UNCHECKED);
    // Clears each button in the id range from FR_UP to FR_DOWN_BUTTON before checking one, so Up
    // is chosen whenever FR_DOWN is absent.
    CheckRadioButton(dlg, FR_UP, FR_DOWN_BUTTON, (f & FR_DOWN) ? FR_DOWN_BUTTON : FR_UP);
    // Hiding takes precedence over disabling when both flags are set. Either way the box keeps its
    // check mark, and Notify still reads it.
    if (f & FR_HIDEWHOLEWORD) ShowItem(dlg, FR_WHOLE_WORD, false);
    else if (f & FR_NOWHOLEWORD) EnableItem(dlg, FR_WHOLE_WORD, false);
    if (f & FR_HIDEMATCHCASE) ShowItem(dlg, FR_MATCH_CASE, false);
    else if (f & FR_NOMATCHCASE) EnableItem(dlg, FR_MATCH_CASE, false);
    if (f & FR_HIDEUPDOWN) {
        for (int id : {FR_DIRECTION, FR_UP, FR_DOWN_BUTTON}) ShowItem(dlg, id, false);
    } else if (f & FR_NOUPDOWN) {
        for (int id : {FR_DIRECTION, FR_UP, FR_DOWN_BUTTON}) EnableItem(dlg, id, false);
    }
    if (!(f & FR_SHOWHELP)) ShowItem(dlg, FR_HELP_BUTTON, false);
    UpdateButtons(dlg);
}

// Text longer than the buffer is cut to length - 1 characters plus the null.
void CopyText(HWND dlg, int id, LPWSTR buffer, WORD length)
{
    if (!buffer || !length) return;
    GetDlgItemText(dlg, id, buffer, length);
}

// Takes the controls into the record and tells the owner.
void Notify(HWND dlg, const State& st, DWORD action)
{
    LPFINDREPLACE fr = st.fr;
    // Drops the previous action and the options about to be read again, and keeps the rest, such
    // as FR_ENABLEHOOK. For example, FR_DOWN | FR_FINDNEXT with Match case now ticked, Up selected
    // and Find Next pressed becomes FR_MATCHCASE | FR_FINDNEXT.
    DWORD f = fr->Flags & ~(FR_FINDNEXT | FR_REPLACE | FR_REPLACEALL | FR_DIALOGTERM | FR_DOWN | FR_WHOLEWORD |
                            FR_MATCHCASE);
    // On closing, the caller's text buffers stay as the last button press left them; only the
    // flags are refreshed.
    if (action != FR_DIALOGTERM) {
        CopyText(dlg, FR_FIND_TEXT, fr->lpstrFindWhat, fr->wFindWhatLen);
        if (st.replace) CopyText(dlg, FR_REPLACE_TEXT, fr->lpstrReplaceWith, fr->wReplaceWithLen);
    }
    if (IsDlgButtonChecked(dlg, FR_WHOLE_WORD) == BST_CHECKED) f |= FR_WHOLEWORD;
    if (IsDlgButtonChecked(dlg, FR_MATCH_CASE) == BST_CHECKED) f |= FR_MATCHCASE;
    if (st.replace || IsDlgButtonChecked(dlg, FR_DOWN_BUTTON) == BST_CHECKED) f |= FR_DOWN;
    // The record must be complete before the send, because the owner reads it while handling the
    // message.
    fr->Flags = f | action;
    SendMessage(fr->hwndOwner, FindMessage(), 0, reinterpret_cast<LPARAM>(fr));
}

INT_PTR CALLBACK FindReplaceProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Null for messages that arrive before WM_INITDIALOG, and again after WM_NCDESTROY.
    auto* st = reinterpret_cast<State*>(GetWindowLongPtr(dlg, DWLP_USER));
    if (msg == WM_INITDIALOG) {
        st = reinterpret_cast<State*>(lParam);
        // Clearing this marks the state as owned by the window, which tells Start not to free it.
        if (g_pending == st) g_pending = nullptr;
        // Must come before Initialize: setting the find text raises EN_CHANGE, which re-enters
        // this procedure and needs the state.
        SetWindowLongPtr(dlg, DWLP_USER, lParam);
        Initialize(dlg, *st);
        LPFINDREPLACE fr = st->fr;
        // The hook sees the caller's record as lParam, not the private State, and its result
        // decides whether the system sets the default focus.
        if ((fr->Flags & FR_ENABLEHOOK) && fr->lpfnHook)
            return static_cast<INT_PTR>(fr->lpfnHook(dlg, WM_INITDIALOG, wParam, reinterpret_cast<LPARAM>(fr)));
        return TRUE;
    }
    if (!st) return FALSE;
    // The last message a window gets, so the state can go here. It is handled ahead of the hook,
    // which is not told of it.
    if (msg == WM_NCDESTROY) {
        SetWindowLongPtr(dlg, DWLP_USER, 0);
        delete st;
        return FALSE;
    }
    LPFINDREPLACE fr = st->fr;
    // A nonzero result from the hook ends the handling of the message.
    if ((fr->Flags & FR_ENABLEHOOK) && fr->lpfnHook && fr->lpfnHook(dlg, msg, wParam, lParam)) return TRUE;
    if (msg != WM_COMMAND) return FALSE;
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    switch (id) {
    case FR_FIND_TEXT:
        if (code == EN_CHANGE) UpdateButtons(dlg);
        return TRUE;
    case IDOK:
        // Enter with an empty find text reaches here through the default button.
        if (GetWindowTextLength(GetDlgItem(dlg, FR_FIND_TEXT)) > 0) Notify(dlg, *st, FR_FINDNEXT);
        return TRUE;
    case FR_REPLACE_BUTTON:
    case FR_REPLACE_ALL:
        if (st->replace && GetWindowTextLength(GetDlgItem(dlg, FR_FIND_TEXT)) > 0)
            Notify(dlg, *st, id == FR_REPLACE_BUTTON ? FR_REPLACE : FR_REPLACEALL);
        return TRUE;
    case IDCANCEL:
        // Sent before the window is destroyed, since Notify still reads the check boxes.
        Notify(dlg, *st, FR_DIALOGTERM);
        DestroyWindow(dlg);
        return TRUE;
    case FR_HELP_BUTTON: {
        static const UINT help = RegisterWindowMessage(HELPMSGSTRING);
        SendMessage(fr->hwndOwner, help, reinterpret_cast<WPARAM>(dlg), reinterpret_cast<LPARAM>(fr));
        return TRUE;
    }
    default: return FALSE;
    }
}

// Checks the record, picks a template and creates the dialog. Each failure sets an error code and
// returns null.
HWND Start(LPFINDREPLACE fr, bool replace)
{
    using vesk::commdlg::SetError;
    // Clears any code left by an earlier call, so that after success the error reads as zero.
    SetError(0);
    if (!fr) {
        SetError(CDERR_INITIALIZATION);
        return nullptr;
    }
    if (fr->lStructSize != sizeof(FINDREPLACE)) {
        SetError(CDERR_STRUCTSIZE);
        return nullptr;
    }
    if (!fr->hwndOwner || !IsWindow(fr->hwndOwner)) {
        SetError(CDERR_DIALOGFAILURE);
        return nullptr;
    }
    // The replace buffer is checked only for the replace dialog; a find dialog may leave it null.
    if (!fr->lpstrFindWhat || fr->wFindWhatLen == 0 ||
        (replace && (!fr->lpstrReplaceWith || fr->wReplaceWithLen == 0))) {
        SetError(FRERR_BUFFERLENGTHZERO);
        return nullptr;
    }
    if ((fr->Flags & FR_ENABLEHOOK) && !fr->lpfnHook) {
        SetError(CDERR_NOHOOK);
        return nullptr;
    }
    LPCDLGTEMPLATE tmpl = replace ? &ReplaceTemplate() : &FindTemplate();
    // A template handle wins over a template name when both flags are set. In this case hInstance
    // carries the template itself rather than a module.
    if (fr->Flags & FR_ENABLETEMPLATEHANDLE) {
        tmpl = reinterpret_cast<LPCDLGTEMPLATE>(fr->hInstance);
        if (!tmpl) {
            SetError(CDERR_NOTEMPLATE);
            return nullptr;
        }
    } else if (fr->Flags & FR_ENABLETEMPLATE) {
        if (!fr->lpTemplateName) {
            SetError(CDERR_NOTEMPLATE);
            return nullptr;
        }
        tmpl = FindDialogTemplate(fr->hInstance, fr->lpTemplateName);
        if (!tmpl) {
            SetError(CDERR_FINDRESFAILURE);
            return nullptr;
        }
    }
    auto* st = new State{fr, replace};
    // Set before creation because WM_INITDIALOG runs inside the create call.
    g_pending = st;
    HWND dlg = CreateDialogIndirectParam(fr->hInstance, tmpl, fr->hwndOwner, FindReplaceProc, reinterpret_cast<LPARAM>(st));
    // Once WM_INITDIALOG took the state, the window frees it.
    if (g_pending == st) {
        // Still pending means WM_INITDIALOG never ran, so nobody else will free the state. If it
        // did run and the window has since gone, WM_NCDESTROY has already freed it, and deleting
        // here would free it twice.
        g_pending = nullptr;
        delete st;
    }
    if (!dlg) {
        SetError(CDERR_DIALOGFAILURE);
        return nullptr;
    }
    // The dialog comes up shown whatever its template's style says.
    ShowWindow(dlg, SW_SHOW);
    return dlg;
}

} // namespace

HWND FindText(LPFINDREPLACE fr) { return Start(fr, false); }

HWND ReplaceText(LPFINDREPLACE fr) { return Start(fr, true); }
