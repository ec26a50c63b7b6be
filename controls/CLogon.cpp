/*
 * Builds the logon dialog from a template in memory and takes the user id from either an edit box
 * or a drop-down list. OnInitDialog shows the list if m_userNames has entries and the edit
 * otherwise, and OnShowWindow puts the focus on the one shown. OnOK stores the id in m_strUserId
 * in both cases. The caption, labels and names therefore have to be set before the dialog is
 * initialized.
 */
#include "controls/CLogon.h"

#include "platform/mfc/CDataExchange.h"
#include "platform/win/controls/stdctrls.h"

IMPLEMENT_DYNAMIC(CLogon, CDialog)

BEGIN_MESSAGE_MAP(CLogon, CDialog)
    ON_WM_SHOWWINDOW()
END_MESSAGE_MAP()

namespace {

const DLGTEMPLATE& LogonTemplate()
{
    // Static, so it is built once and the pointer given to InitModalIndirect stays valid after the
    // constructor returns.
    static const DLGTEMPLATE dialog = [] {
        DLGTEMPLATE t;
        t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER;
        t.cx = 186;
        t.cy = 70;
        t.title = u"Logon";
        t.items = {
            {u"Static", CLogon::kUserIdLabel, CLogon::IDC_USER_ID_LABEL, 7, 9, 50, 8, WS_VISIBLE | SS_LEFT},
            {u"Edit", u"", CLogon::IDC_USER_ID, 60, 7, 119, 13, WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL},
            // In the user-id edit's place; the one of the two that has work shows.
            {u"ComboBox", u"", CLogon::IDC_USER_NAMES, 60, 7, 119, 80,
             WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST},
            {u"Static", CLogon::kPasswordLabel, CLogon::IDC_PASSWORD_LABEL, 7, 28, 50, 8, WS_VISIBLE | SS_LEFT},
            {u"Edit", u"", CLogon::IDC_PASSWORD, 60, 26, 119, 13,
             WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL | ES_PASSWORD},
            {u"Button", u"OK", IDOK, 72, 49, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
            {u"Button", u"Cancel", IDCANCEL, 129, 49, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
        };
        return t;
    }();
    return dialog;
}

} // namespace

CLogon::CLogon(CWnd* pParent) { InitModalIndirect(&LogonTemplate(), pParent); }

void CLogon::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_USER_NAMES, m_userNamesBox);
    DDX_Control(pDX, IDC_PASSWORD, m_passwordEdit);
    DDX_Control(pDX, IDC_USER_ID, m_userIdEdit);
    DDX_Text(pDX, IDC_USER_ID, m_strUserId);
    DDX_Text(pDX, IDC_PASSWORD, m_strPassword);
    // The labels are exchanged like the fields, so their wording comes from the members and not
    // from the template.
    DDX_Text(pDX, IDC_USER_ID_LABEL, m_strUserIdLabel);
    DDX_Text(pDX, IDC_PASSWORD_LABEL, m_strPasswordLabel);
}

BOOL CLogon::OnInitDialog()
{
    // The base call runs the first data exchange, which attaches the control members; the lines
    // below need them attached.
    CDialog::OnInitDialog();
    if (!m_strCaption.IsEmpty()) SetWindowText(m_strCaption);
    for (const CString& name : m_userNames) m_userNamesBox.AddString(name);
    const bool names = m_userNamesBox.GetCount() > 0;
    m_userIdEdit.ShowWindow(names ? SW_HIDE : SW_SHOW);
    m_userNamesBox.ShowWindow(names ? SW_SHOW : SW_HIDE);
    return TRUE;
}

void CLogon::OnShowWindow(BOOL bShow, UINT nStatus)
{
    CDialog::OnShowWindow(bShow, nStatus);
    // The user types or picks the id first: into whichever of the two shows.
    if (!bShow) return;
    // The dialog itself is not visible yet: the controls' own style says which shows.
    if (m_userNamesBox.m_hWnd && (m_userNamesBox.GetStyle() & WS_VISIBLE)) m_userNamesBox.SetFocus();
    else if (m_userIdEdit.m_hWnd) m_userIdEdit.SetFocus();
}

void CLogon::OnOK()
{
    if (!UpdateData(TRUE)) return;
    // Read after UpdateData, which fills m_strUserId from the hidden edit and would overwrite the
    // choice. If names are listed but none is picked, the edit's text stays as the id.
    const int chosen = m_userNamesBox.GetCount() > 0 ? m_userNamesBox.GetCurSel() : CB_ERR;
    if (chosen != CB_ERR) m_userNamesBox.GetLBText(chosen, m_strUserId);
    EndDialog(IDOK);
}
