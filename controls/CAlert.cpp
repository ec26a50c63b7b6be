/*
 * Runs a notice dialog from a template built in memory and remembers per key whether the notice is
 * still wanted. The constructor loads the flag, the caller asks ShouldShow before running the
 * dialog, and OnOK stores the choice. Closing the dialog any other way stores nothing.
 */
#include "controls/CAlert.h"

#include "platform/mfc/CDataExchange.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/controls/stdctrls.h"
#include "platform/win/keyboard.h"

IMPLEMENT_DYNAMIC(CAlert, CDialog)

namespace {

constexpr LPCTSTR kSection = u"Alerts";

const DLGTEMPLATE& AlertTemplate()
{
    // Being static, the template outlives every dialog, so the address given to InitModalIndirect
    // is still valid when the dialog runs.
    static const DLGTEMPLATE dialog = [] {
        DLGTEMPLATE t;
        t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER;
        t.cx = 250;
        t.cy = 92;
        t.title = u"Notice";
        t.items = {
            {u"Static", u"", CAlert::IDC_MESSAGE, 10, 10, 230, 40, WS_VISIBLE | SS_LEFT},
            {u"Button", u"Do not show this message again. To show when hidden hold down the Ctrl key.",
             CAlert::IDC_DONT_SHOW, 10, 52, 230, 18, WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX | BS_MULTILINE},
            {u"Button", u"OK", IDOK, 100, 72, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
        };
        return t;
    }();
    return dialog;
}

} // namespace

CAlert::CAlert(LPCTSTR key, LPCTSTR message, CWnd* pParent)
    : m_strMessage(message ? message : u""), m_strKey(key ? key : u"")
{
    InitModalIndirect(&AlertTemplate(), pParent);
    // A key with no stored value reads as 1, so a new notice is shown.
    if (CWinApp* app = AfxGetApp()) m_bShow = static_cast<int>(app->GetProfileInt(kSection, m_strKey, 1));
}

// GetKeyState is negative while the key is down.
BOOL CAlert::ShouldShow() { return m_bShow != 0 || ::GetKeyState(VK_CONTROL) < 0; }

BOOL CAlert::OnInitDialog()
{
    // This has to come before the base call, which fills the controls from the members through
    // DoDataExchange.
    m_bDontShow = m_bShow == 0;
    return CDialog::OnInitDialog();
}

void CAlert::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_MESSAGE, m_strMessage);
    DDX_Check(pDX, IDC_DONT_SHOW, m_bDontShow);
}

void CAlert::OnOK()
{
    if (!UpdateData(TRUE)) return;
    m_bShow = m_bDontShow ? 0 : 1;
    if (CWinApp* app = AfxGetApp()) app->WriteProfileInt(kSection, m_strKey, m_bShow);
    EndDialog(IDOK);
}
