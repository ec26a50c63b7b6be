/*
 * Runs a modal dialog that asks for a test page and the browser to open it with. The caller
 * presets both paths and reads them back after the dialog closes with IDOK; starting the browser
 * is left to the caller. The two browse handlers follow the same steps, each on its own edit and
 * field: read the typed text, prompt, write back a choice and return the focus.
 */
#include "java/dialogs/CRunBrowserDialog.h"

#include "app/shared/FolderPrompts.h"
#include "platform/mfc/CDataExchange.h"
#include "platform/win/controls/stdctrls.h"

IMPLEMENT_DYNAMIC(CRunBrowserDialog, CDialog)

BEGIN_MESSAGE_MAP(CRunBrowserDialog, CDialog)
    ON_BN_CLICKED(IDC_BROWSE_PAGE, OnBrowsePage)
    ON_BN_CLICKED(IDC_BROWSE_BROWSER, OnBrowseBrowser)
END_MESSAGE_MAP()

namespace {

const DLGTEMPLATE& RunBrowserTemplate()
{
    static const DLGTEMPLATE dialog = [] {
        DLGTEMPLATE t;
        t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER;
        t.cx = 300;
        t.cy = 84;
        t.title = u"Run Browser";
        using D = CRunBrowserDialog;
        // "Continue" and "Stop" carry IDOK and IDCANCEL, so the base class closes the dialog and
        // runs the exchange for them without handlers here. The labels share the id 0xFFFF because
        // no code looks them up.
        t.items = {
            {u"Static", u"Enter the name of your HTML test file", 0xFFFF, 7, 7, 220, 9, WS_VISIBLE | SS_LEFT},
            {u"Edit", u"", D::IDC_PAGE, 7, 18, 200, 13, WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL},
            {u"Button", u"...", D::IDC_BROWSE_PAGE, 211, 18, 20, 13, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
            {u"Static", u"Browser path:", 0xFFFF, 7, 38, 220, 9, WS_VISIBLE | SS_LEFT},
            {u"Edit", u"", D::IDC_BROWSER, 7, 49, 200, 13, WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL},
            {u"Button", u"...", D::IDC_BROWSE_BROWSER, 211, 49, 20, 13, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
            {u"Button", u"Continue", IDOK, 243, 7, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
            {u"Button", u"Stop", IDCANCEL, 243, 25, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
            {u"Button", u"Help", D::IDC_HELP_BUTTON, 243, 43, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
        };
        return t;
    }();
    return dialog;
}

} // namespace

CRunBrowserDialog::CRunBrowserDialog(CWnd* parent) { InitModalIndirect(&RunBrowserTemplate(), parent); }

void CRunBrowserDialog::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_PAGE, m_page);
    DDX_Text(pDX, IDC_BROWSER, m_browser);
}

BOOL CRunBrowserDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (CWnd* page = GetDlgItem(IDC_PAGE)) page->SetFocus();
    // FALSE tells the dialog manager that the focus is already set.
    return FALSE;
}

void CRunBrowserDialog::OnBrowsePage()
{
    // The field may lag behind the edit, so the typed text is fetched first and serves as both the
    // initial choice and the start path.
    GetDlgItemText(IDC_PAGE, m_page);
    CString chosen = m_page;
    if (PromptForFiles(kPageTitle, kPageFilter, chosen, m_page, u"choose file", GetSafeHwnd())) {
        // Reached only after a choice; a cancelled prompt leaves the typed page in place.
        m_page = chosen;
        SetDlgItemText(IDC_PAGE, m_page);
    }
    if (CWnd* page = GetDlgItem(IDC_PAGE)) page->SetFocus();
}

// The browser is a program, so the picker asks for a file.
void CRunBrowserDialog::OnBrowseBrowser()
{
    GetDlgItemText(IDC_BROWSER, m_browser);
    CString chosen = m_browser;
    // The pattern "*" lists files with any extension or none, so the browser need not have a
    // particular one.
    if (PromptForFiles(kBrowserTitle, u"All Files|*|", chosen, m_browser, u"choose file", GetSafeHwnd())) {
        m_browser = chosen;
        SetDlgItemText(IDC_BROWSER, m_browser);
    }
    if (CWnd* browser = GetDlgItem(IDC_BROWSER)) browser->SetFocus();
}
