/*
 * Runs a modal dialog for editing a single folder path. The caller sets the folder and captions,
 * the data exchange fills the edit, and OK brings its text back into m_folder. The browse handler
 * bypasses the exchange and works directly on the edit, then sends the main frame an idle update.
 */
#include "java/dialogs/CEditDirectory.h"

#include "app/shared/FolderPrompts.h"
#include "app/shared/MainWndMessaging.h"
#include "platform/mfc/CDataExchange.h"
#include "platform/win/controls/stdctrls.h"
#include "scripting/objects/HostMemberTable.h"

IMPLEMENT_DYNAMIC(CEditDirectory, CDialog)

BEGIN_MESSAGE_MAP(CEditDirectory, CDialog)
    ON_BN_CLICKED(IDC_BROWSE, OnBrowse)
END_MESSAGE_MAP()

namespace {

// The Host member that shows this dialog answers once it is in the program.
const bool kRegistered = (RegisterHostTarget(u"CEditDirectory"), true);

const DLGTEMPLATE& EditDirectoryTemplate()
{
    static const DLGTEMPLATE dialog = [] {
        DLGTEMPLATE t;
        t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER;
        t.cx = 262;
        t.cy = 50;
        t.title = u"Edit Directory";
        using D = CEditDirectory;
        t.items = {
            {u"Edit", u"", D::IDC_FOLDER, 7, 8, 190, 13, WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL},
            {u"Button", u"Browse...", D::IDC_BROWSE, 205, 7, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
            {u"Button", u"Auto Update", D::IDC_AUTO_UPDATE, 7, 29, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
            {u"Button", u"OK", IDOK, 148, 29, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
            {u"Button", u"Cancel", IDCANCEL, 205, 29, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
        };
        return t;
    }();
    return dialog;
}

} // namespace

CEditDirectory::CEditDirectory(CWnd* parent) { InitModalIndirect(&EditDirectoryTemplate(), parent); }

void CEditDirectory::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_FOLDER, m_folder);
}

BOOL CEditDirectory::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The overriding caption "B" beats the caption "A"; with both empty the template's "Edit
    // Directory" stays.
    const CString caption = m_overridingCaption.IsEmpty() ? m_caption : m_overridingCaption;
    if (!caption.IsEmpty()) SetWindowText(caption);
    // The template creates this button visible, and the message map has no handler for it, so it
    // is hidden before the dialog appears.
    if (CWnd* autoUpdate = GetDlgItem(IDC_AUTO_UPDATE)) autoUpdate->ShowWindow(SW_HIDE);
    if (CWnd* folder = GetDlgItem(IDC_FOLDER)) folder->SetFocus();
    return FALSE;
}

void CEditDirectory::OnBrowse()
{
    // Takes the typed text as the starting folder, as m_folder still holds the value from the last
    // exchange or pick.
    GetDlgItemText(IDC_FOLDER, m_folder);
    CString chosen = m_folder;
    if (ChooseFolder(m_folder, kBrowseTitle, chosen, GetSafeHwnd())) {
        m_folder = chosen;
        SetDlgItemText(IDC_FOLDER, m_folder);
    }
    // Sent after a cancelled pick too, before the focus returns to the edit.
    SendToMainFrame(UM_RUN_IDLE_UPDATE, 0, 0);
    if (CWnd* folder = GetDlgItem(IDC_FOLDER)) folder->SetFocus();
}
