/*
 * Builds the prompt dialog's template in memory and hands it to the modal base in the constructor,
 * so no dialog resource is needed. DoDataExchange carries the two strings between members and
 * controls, and OnShowWindow puts the keyboard focus in the value box.
 */
#include "controls/CPromptDialog.h"

#include "platform/mfc/CDataExchange.h"
#include "platform/win/controls/stdctrls.h"

IMPLEMENT_DYNAMIC(CPromptDialog, CDialog)

BEGIN_MESSAGE_MAP(CPromptDialog, CDialog)
    ON_WM_SHOWWINDOW()
END_MESSAGE_MAP()

namespace {

const DLGTEMPLATE& PromptTemplate()
{
    static const DLGTEMPLATE dialog = [] {
        DLGTEMPLATE t;
        t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER;
        t.cx = 250;
        t.cy = 80;
        t.title = u"Prompt";
        t.items = {
            {u"Static", u"", CPromptDialog::IDC_PROMPT, 7, 7, 236, 28, WS_VISIBLE | SS_LEFT},
            {u"Edit", u"", CPromptDialog::IDC_VALUE, 7, 38, 236, 14,
             WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL},
            {u"Button", u"OK", IDOK, 136, 59, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
            {u"Button", u"Cancel", IDCANCEL, 193, 59, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
        };
        return t;
    }();
    return dialog;
}

} // namespace

// The base keeps the template's address until the dialog runs, so the template has to outlive this
// constructor; a function static does.
CPromptDialog::CPromptDialog(CWnd* pParent) { InitModalIndirect(&PromptTemplate(), pParent); }

void CPromptDialog::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_PROMPT, m_strPrompt);
    // One call serves both directions: it fills the box at the start and reads it on OK.
    DDX_Text(pDX, IDC_VALUE, m_strValue);
}

void CPromptDialog::OnShowWindow(BOOL bShow, UINT nStatus)
{
    CDialog::OnShowWindow(bShow, nStatus);
    // The user types the answer at once.
    if (bShow)
        if (CWnd* value = GetDlgItem(IDC_VALUE)) value->SetFocus();
}
