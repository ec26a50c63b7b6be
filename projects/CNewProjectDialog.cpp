/*
 * Shows a small modal dialog, laid out in code, that collects a project name and a folder.
 * OnInitDialog fills both boxes with suggestions, OnBrowse may replace the folder, and OnOK copies
 * the boxes into the public members the caller reads. Folders are shown in their named form and
 * expanded only to start the folder chooser.
 */
#include "projects/CNewProjectDialog.h"

#include "app/shared/FolderPrompts.h"
#include "app/shared/NamedFolders.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/afxmsg.h"
#include "platform/win/controls/stdctrls.h"

IMPLEMENT_DYNAMIC(CNewProjectDialog, CDialog)

BEGIN_MESSAGE_MAP(CNewProjectDialog, CDialog)
    ON_BN_CLICKED(CNewProjectDialog::IDC_BROWSE, OnBrowse)
END_MESSAGE_MAP()

namespace {

const DLGTEMPLATE& NewProjectTemplate()
{
    // Built once and kept for the life of the program, so the pointer handed to InitModalIndirect
    // stays valid.
    static const DLGTEMPLATE dialog = [] {
        using C = CNewProjectDialog;
        constexpr DWORD edit = WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
        constexpr DWORD button = WS_VISIBLE | WS_TABSTOP;
        DLGTEMPLATE t;
        t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER;
        t.cx = 260;
        t.cy = 84;
        t.title = u"New Project";
        t.items = {
            {u"Static", u"Name:", 0xFFFF, 7, 7, 120, 8, WS_VISIBLE},
            {u"Edit", u"", C::IDC_NAME, 7, 17, 246, 13, edit},
            {u"Static", u"Directory:", 0xFFFF, 7, 35, 120, 8, WS_VISIBLE},
            {u"Edit", u"", C::IDC_DIRECTORY, 7, 45, 224, 13, edit},
            {u"Button", u"...", C::IDC_BROWSE, 235, 45, 18, 13, button},
            {u"Button", u"OK", IDOK, 148, 64, 50, 14, button | BS_DEFPUSHBUTTON},
            {u"Button", u"Cancel", IDCANCEL, 203, 64, 50, 14, button},
        };
        return t;
    }();
    return dialog;
}

} // namespace

CNewProjectDialog::CNewProjectDialog(CWnd* pParent) { InitModalIndirect(&NewProjectTemplate(), pParent); }

BOOL CNewProjectDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (!m_caption.IsEmpty()) SetWindowText(m_caption);
    // The default has to be in place before the start folder is looked up by extension.
    if (m_extension.IsEmpty()) m_extension = u".pxv";
    SetDlgItemText(IDC_NAME, u"Untitled");
    CString folder;
    if (GetDialogStartFolder(u"new project", m_extension, folder)) SetDlgItemText(IDC_DIRECTORY, ToNamedPath(folder));
    const HWND name = ::GetDlgItem(m_hWnd, IDC_NAME);
    ::SetFocus(name);
    ::SendMessage(name, EM_SETSEL, 0, -1);
    // FALSE tells the dialog manager that the focus has already been set here.
    return FALSE;
}

void CNewProjectDialog::OnBrowse()
{
    CString start;
    GetDlgItemText(IDC_DIRECTORY, start);
    CString folder = start;
    if (ChooseFolder(ExpandNamedPath(start, 0), u"Select a directory", folder, m_hWnd))
        SetDlgItemText(IDC_DIRECTORY, ToNamedPath(folder));
}

// Returning before CDialog::OnOK keeps the dialog open. A name of blanks only is trimmed to
// nothing and refused like an empty one.
void CNewProjectDialog::OnOK()
{
    GetDlgItemText(IDC_NAME, m_name);
    GetDlgItemText(IDC_DIRECTORY, m_directory);
    // The name becomes the file's name: without one the file would be a
    // bare extension.
    m_name.Trim();
    if (m_name.IsEmpty()) {
        AfxMessageBox(u"Enter a name for the project.", MB_OK | MB_ICONEXCLAMATION);
        ::SetFocus(::GetDlgItem(m_hWnd, IDC_NAME));
        return;
    }
    CDialog::OnOK();
}
