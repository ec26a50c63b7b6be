/*
 * Shows a small modal dialog built from an in-memory template and carries the text of its one
 * field to and from m_strLine, without checking that it is a number.
 */
#include "editor/dialogs/CGoToDialog.h"

#include "platform/mfc/CDataExchange.h"
#include "platform/win/controls/stdctrls.h"

namespace {

const DLGTEMPLATE& GoToTemplate()
{
    static const DLGTEMPLATE dialog = [] {
        DLGTEMPLATE t;
        t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER;
        t.cx = 186;
        t.cy = 46;
        t.title = u"Go to line number";
        t.items = {
            {u"Edit", u"", CGoToDialog::IDC_LINE_NUMBER, 7, 7, 110, 14,
             WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL},
            {u"Button", u"OK", IDOK, 129, 7, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
            {u"Button", u"Cancel", IDCANCEL, 129, 25, 50, 14, WS_VISIBLE | WS_TABSTOP},
        };
        return t;
    }();
    // The static lives until the program ends, so the pointer given to InitModalIndirect stays
    // valid.
    return dialog;
}

} // namespace

CGoToDialog::CGoToDialog(CWnd* pParent) { InitModalIndirect(&GoToTemplate(), pParent); }

void CGoToDialog::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_LINE_NUMBER, m_editLine);
    DDX_Text(pDX, IDC_LINE_NUMBER, m_strLine);
}

BOOL CGoToDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The number is typed at once.
    m_editLine.SetFocus();
    // FALSE makes the dialog manager keep the focus set here; TRUE would let it choose.
    return FALSE;
}
