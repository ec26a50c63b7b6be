/*
 * Lets the user edit a label and a target in a small modal dialog built from a template in memory.
 * The values go from the members to the controls when the dialog opens, and back only on OK.
 */
#include "mainframe/dialogs/CEditFavoritesDialog.h"

#include "platform/win/controls/stdctrls.h"

IMPLEMENT_DYNAMIC(CEditFavoritesDialog, CDialog)

namespace {

const DLGTEMPLATE& FavoritesTemplate()
{
    // Built on the first call and kept for the whole run, because the dialog holds a pointer to it
    // until DoModal has created the window.
    static const DLGTEMPLATE dialog = [] {
        using C = CEditFavoritesDialog;
        constexpr DWORD edit = WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
        DLGTEMPLATE t;
        t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER;
        t.cx = 280;
        t.cy = 74;
        t.title = u"Edit Favorites Item";
        t.items = {
            {u"Static", u"Label:", 0xFFFF, 7, 9, 36, 8, WS_VISIBLE},
            {u"Edit", u"", C::IDC_LABEL, 46, 7, 227, 13, edit},
            {u"Static", u"Target:", 0xFFFF, 7, 29, 36, 8, WS_VISIBLE},
            {u"Edit", u"", C::IDC_TARGET, 46, 27, 227, 13, edit},
            {u"Button", u"OK", IDOK, 166, 52, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
            {u"Button", u"Cancel", IDCANCEL, 223, 52, 50, 14, WS_VISIBLE | WS_TABSTOP},
        };
        return t;
    }();
    return dialog;
}

} // namespace

CEditFavoritesDialog::CEditFavoritesDialog(CWnd* pParent) { InitModalIndirect(&FavoritesTemplate(), pParent); }

BOOL CEditFavoritesDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetDlgItemText(IDC_LABEL, m_strLabel);
    SetDlgItemText(IDC_TARGET, m_strTarget);
    // TRUE leaves the focus to the dialog manager, which gives it to the first tab stop, the label
    // field.
    return TRUE;
}

void CEditFavoritesDialog::OnOK()
{
    // The texts are read before the base class ends the dialog. Empty ones are accepted, and
    // Cancel leaves the members as they were.
    GetDlgItemText(IDC_LABEL, m_strLabel);
    GetDlgItemText(IDC_TARGET, m_strTarget);
    CDialog::OnOK();
}
