#include "editor/document/CShadowCopyDialog.h"

#include "app/shared/NamedFolders.h"
#include "editor/document/ShadowCopy.h"
#include "platform/base/collections.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/afxmsg.h"
#include "platform/win/commctrl/commctrl.h"
#include "platform/win/controls/stdctrls.h"

IMPLEMENT_DYNCREATE(CShadowCopyDialog, CDialog)

BEGIN_MESSAGE_MAP(CShadowCopyDialog, CDialog)
    ON_BN_CLICKED(CShadowCopyDialog::IDC_CREATE, OnCreate)
    ON_BN_CLICKED(CShadowCopyDialog::IDC_REMOVE, OnRemove)
    ON_BN_CLICKED(CShadowCopyDialog::IDC_HELP_BUTTON, OnHelpButton)
END_MESSAGE_MAP()

namespace {

// The in-place editor pieces of a property list dialog; hidden until a
// property row is edited, which this dialog never does.
enum { IDC_VALUE_EDIT = 1252, IDC_BROWSE = 1253, IDC_DROP_DOWN = 1255, IDC_CHOICES = 1256 };

const DLGTEMPLATE& ShadowCopyTemplate()
{
    static const DLGTEMPLATE dialog = [] {
        DLGTEMPLATE t;
        t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER;
        t.cx = 290;
        t.cy = 190;
        t.title = u"Property List";
        // Each group box follows the controls inside it, so that it lies
        // below them, and clips them out so that it never paints over them.
        t.items = {
            {u"Button", u"Path", CShadowCopyDialog::IDC_PATH, 14, 20, 262, 10,
             WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX},
            {u"Button", u"Include file in shadow copy", 0xFFFF, 7, 7, 276, 32,
             WS_VISIBLE | WS_CLIPSIBLINGS | BS_GROUPBOX},
            {WC_LISTVIEW, u"", CShadowCopyDialog::IDC_PROPERTY_LIST, 14, 57, 262, 82,
             WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT},
            {u"Edit", u"", IDC_VALUE_EDIT, 14, 57, 100, 12, WS_BORDER | ES_AUTOHSCROLL},
            {u"Button", u"...", IDC_BROWSE, 116, 57, 12, 12, 0},
            {u"Button", u"", IDC_DROP_DOWN, 130, 57, 12, 12, 0},
            {u"ListBox", u"", IDC_CHOICES, 14, 70, 100, 40, WS_BORDER | WS_VSCROLL | LBS_NOTIFY},
            {u"Button", u"Create...", CShadowCopyDialog::IDC_CREATE, 14, 144, 50, 14, WS_VISIBLE | WS_TABSTOP},
            {u"Button", u"Remove...", CShadowCopyDialog::IDC_REMOVE, 68, 144, 50, 14, WS_VISIBLE | WS_TABSTOP},
            {u"Button", u"Manage Shadow Copy Directories", 0xFFFF, 7, 44, 276, 120,
             WS_VISIBLE | WS_CLIPSIBLINGS | BS_GROUPBOX},
            {u"Button", u"OK", IDOK, 119, 170, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
            {u"Button", u"Cancel", IDCANCEL, 173, 170, 50, 14, WS_VISIBLE | WS_TABSTOP},
            {u"Button", u"Help", CShadowCopyDialog::IDC_HELP_BUTTON, 227, 170, 50, 14, WS_VISIBLE | WS_TABSTOP},
        };
        return t;
    }();
    return dialog;
}

} // namespace

CShadowCopyDialog::CShadowCopyDialog(LPCTSTR path, CWnd* pParent) : m_strNamedPath(ToNamedPath(path ? path : u""))
{
    InitModalIndirect(&ShadowCopyTemplate(), pParent);
}

BOOL CShadowCopyDialog::OnInitDialog()
{
    if (HICON icon = ::LoadIcon(AfxGetInstanceHandle(), MAKEINTRESOURCE(IDI_DIALOG_ICON))) SetIcon(icon, TRUE);
    CDialog::OnInitDialog();

    // Whether the file can be shadowed is decided by the scripts' maps; the
    // box only shows the answer.
    SetDlgItemText(IDC_PATH, ShadowCopyCheckText(m_strNamedPath));
    if (CWnd* box = GetDlgItem(IDC_PATH)) box->EnableWindow(FALSE);

    // The property tree takes the list control's place, in the order of the
    // controls too (for the Tab key and the painting order).
    if (CWnd* list = GetDlgItem(IDC_PROPERTY_LIST)) {
        CRect place;
        list->GetWindowRect(&place);
        ScreenToClient(&place);
        const HWND before = ::GetWindow(list->m_hWnd, GW_HWNDPREV);
        list->DestroyWindow();
        if (m_propTree.Create(place, this))
            ::SetWindowPos(m_propTree.m_hWnd, before ? before : HWND_TOP, 0, 0, 0, 0,
                           SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    CStringArray keys, values;
    ReadShadowCopyMap(u"shadowCopyManager", keys, values);
    return TRUE;
}

void CShadowCopyDialog::OnCreate() {}
void CShadowCopyDialog::OnRemove() {}
void CShadowCopyDialog::OnHelpButton() {}

void RunShadowCopyDialog(LPCTSTR path)
{
    CShadowCopyDialog dialog(path);
    dialog.DoModal();
}
