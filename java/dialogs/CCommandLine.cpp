/*
 * Shows a program and its parameters in two edit boxes and hands back what the user made of them.
 * The caller sets m_program and m_parameters before running the dialog and reads them afterwards;
 * DoDataExchange carries them both ways. Showing the window posts a message that puts the focus in
 * the parameters box.
 */
#include "java/dialogs/CCommandLine.h"

#include "platform/mfc/CDataExchange.h"
#include "platform/mfc/afxmsg.h"
#include "platform/win/controls/stdctrls.h"

IMPLEMENT_DYNAMIC(CCommandLine, CDialog)

BEGIN_MESSAGE_MAP(CCommandLine, CDialog)
    ON_WM_SHOWWINDOW()
    ON_MESSAGE(UM_DIALOG_FOCUS_CONTROL, OnFocusControl)
END_MESSAGE_MAP()

namespace {

const DLGTEMPLATE& CommandLineTemplate()
{
    static const DLGTEMPLATE dialog = [] {
        DLGTEMPLATE t;
        t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER;
        t.cx = 300;
        t.cy = 84;
        t.title = u"Final Command Line Parameters";
        using D = CCommandLine;
        // Continue and Stop use the standard IDOK and IDCANCEL, so the base class handles them:
        // Continue copies the boxes into the members, while Stop leaves the members as they were.
        t.items = {
            {u"Static", u"Command to run:", 0xFFFF, 7, 7, 220, 9, WS_VISIBLE | SS_LEFT},
            {u"Edit", u"", D::IDC_PROGRAM, 7, 18, 224, 13, WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL},
            {u"Static", u"Command line parameters", 0xFFFF, 7, 38, 220, 9, WS_VISIBLE | SS_LEFT},
            {u"Edit", u"", D::IDC_PARAMETERS, 7, 49, 224, 13, WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL},
            {u"Button", u"Continue", IDOK, 243, 7, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
            {u"Button", u"Stop", IDCANCEL, 243, 25, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
            {u"Static", u"Hold down the control \nkey to show this info", 0xFFFF, 7, 67, 224, 16, WS_VISIBLE | SS_LEFT},
        };
        return t;
    }();
    return dialog;
}

} // namespace

CCommandLine::CCommandLine(CWnd* parent) { InitModalIndirect(&CommandLineTemplate(), parent); }

void CCommandLine::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_PARAMETERS, m_parameters);
    DDX_Text(pDX, IDC_PROGRAM, m_program);
}

void CCommandLine::OnShowWindow(BOOL show, UINT status)
{
    CDialog::OnShowWindow(show, status);
    // Posting delays the focus change until the current show message is done; a direct call would
    // run in the middle of it.
    if (show) PostMessage(UM_DIALOG_FOCUS_CONTROL, 0, 0);
}

// Moving there the way Tab does selects the parameters' whole text.
LRESULT CCommandLine::OnFocusControl(WPARAM, LPARAM)
{
    if (CWnd* parameters = GetDlgItem(IDC_PARAMETERS)) GotoDlgCtrl(parameters);
    return 0;
}
