/*
 * Asks what to do about a changed file and keeps the answer in g_nReloadChoice. The dialog opens
 * on the stored choice, each click on a radio button stores a new one at once, and the asking
 * function returns the global after the dialog closes. Closing it without OK therefore does not
 * undo a click.
 */
#include "editor/document/CReloadFile.h"

#include "app/shell/GlobalObjects.h"
#include "editor/document/DocumentHooks.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/controls/stdctrls.h"

namespace {

const DLGTEMPLATE& ReloadTemplate()
{
    // Built on the first call and kept for the program's life, so the address given to
    // InitModalIndirect stays valid.
    static const DLGTEMPLATE dialog = [] {
        DLGTEMPLATE t;
        t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
        t.cx = 260;
        t.cy = 110;
        t.title = u"File Changed";
        // BS_RADIOBUTTON buttons do not check themselves; OnCommand moves the mark. WS_GROUP on
        // the first radio button and on OK bounds the group for the arrow keys.
        t.items = {
            {u"Edit", u"", CReloadFile::IDC_MESSAGE, 7, 7, 246, 30,
             WS_VISIBLE | WS_BORDER | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL},
            {u"Button", u"Reload the file", CReloadFile::IDC_RELOAD, 14, 44, 180, 12,
             WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_RADIOBUTTON},
            {u"Button", u"Set the modified flag ", CReloadFile::IDC_SET_MODIFIED, 14, 58, 180, 12,
             WS_VISIBLE | BS_RADIOBUTTON},
            {u"Button", u"No changes", CReloadFile::IDC_NO_CHANGES, 14, 72, 180, 12, WS_VISIBLE | BS_RADIOBUTTON},
            {u"Button", u"OK", IDOK, 105, 90, 50, 14, WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON},
        };
        return t;
    }();
    return dialog;
}

} // namespace

CReloadFile::CReloadFile(CWnd* pParent) { InitModalIndirect(&ReloadTemplate(), pParent); }

BOOL CReloadFile::OnInitDialog()
{
    CDialog::OnInitDialog();
    CWinApp* app = AfxGetApp();
    CenterWindow(app ? app->m_pMainWnd : nullptr);
    SetDlgItemText(IDC_MESSAGE, m_strMessage);
    // A choice out of range (never asked yet) starts from reloading.
    if (g_nReloadChoice < 1 || g_nReloadChoice > 3) g_nReloadChoice = 1;
    // Choices 1 to 3 map onto consecutive control ids: choice 2 gives 1116 + 2 - 1 = 1117,
    // IDC_SET_MODIFIED.
    CheckRadioButton(IDC_RELOAD, IDC_NO_CHANGES, IDC_RELOAD + g_nReloadChoice - 1);
    return TRUE;
}

BOOL CReloadFile::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    if (HIWORD(wParam) == BN_CLICKED && id >= IDC_RELOAD && id <= IDC_NO_CHANGES) {
        g_nReloadChoice = id - IDC_RELOAD + 1;
        CheckRadioButton(IDC_RELOAD, IDC_NO_CHANGES, id);
        return TRUE;
    }
    // Everything else, OK included, goes to the base class.
    return CDialog::OnCommand(wParam, lParam);
}

int AskReloadChoiceWithDialog(const CString& message)
{
    CWinApp* app = AfxGetApp();
    CReloadFile dialog(app ? app->m_pMainWnd : nullptr);
    dialog.m_strMessage = message;
    // While the question is up (a modal state the application counts),
    // further checks that would ask wait: the main window's reload request
    // reads the count.
    dialog.DoModal();
    return g_nReloadChoice;
}
