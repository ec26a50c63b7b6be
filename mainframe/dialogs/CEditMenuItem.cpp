/*
 * Shows a menu entry's kind, label, path, description and async flag for editing, and writes them
 * back to the members on OK. The kind decides which fields are enabled: an item uses them all, a
 * folder just the label, a separator none. OnInitDialog sets this up through ShowKind, OnKind
 * adjusts it as the user switches, and OnOK checks the label before storing. While an existing
 * entry is edited, its kind cannot be changed.
 */
#include "mainframe/dialogs/CEditMenuItem.h"

#include "app/documents/CXFileDialog.h"
#include "app/shared/EventScripts.h"
#include "mainframe/MainFrameMessages.h"
#include "platform/mfc/CDocument.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/afxmsg.h"
#include "platform/win/controls/stdctrls.h"
#include "platform/win/commdlg/commdlg.h"

IMPLEMENT_DYNAMIC(CEditMenuItem, CDialog)

BEGIN_MESSAGE_MAP(CEditMenuItem, CDialog)
    ON_COMMAND_RANGE(CEditMenuItem::IDC_KIND_ITEM, CEditMenuItem::IDC_KIND_SEPARATOR, OnKind)
    ON_BN_CLICKED(CEditMenuItem::IDC_BROWSE, OnBrowse)
    ON_BN_CLICKED(CEditMenuItem::IDC_HELP_BUTTON, OnHelpButton)
END_MESSAGE_MAP()

namespace {

const DLGTEMPLATE& MenuItemTemplate()
{
    static const DLGTEMPLATE dialog = [] {
        using C = CEditMenuItem;
        constexpr DWORD edit = WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
        constexpr DWORD button = WS_VISIBLE | WS_TABSTOP;
        // BS_CHECKBOX, unlike the auto style, does not change its own check mark on a click;
        // OnKind sets all three, so that exactly one looks pressed.
        constexpr DWORD kind = WS_VISIBLE | WS_TABSTOP | BS_CHECKBOX | BS_PUSHLIKE;
        DLGTEMPLATE t;
        t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER;
        t.cx = 300;
        t.cy = 134;
        t.title = u"Menu Item";
        t.items = {
            {u"Button", u"Item", C::IDC_KIND_ITEM, 7, 7, 50, 14, kind},
            {u"Button", u"Folder", C::IDC_KIND_FOLDER, 61, 7, 50, 14, kind},
            {u"Button", u"Separator", C::IDC_KIND_SEPARATOR, 115, 7, 50, 14, kind},
            {u"Static", u"Menu label:", 0xFFFF, 7, 30, 120, 8, WS_VISIBLE},
            {u"Edit", u"", C::IDC_LABEL, 7, 40, 286, 13, edit},
            {u"Static", u"Script path, file path or url", 0xFFFF, 7, 58, 160, 8, WS_VISIBLE},
            {u"Edit", u"", C::IDC_PATH, 7, 68, 264, 13, edit},
            {u"Button", u"...", C::IDC_BROWSE, 275, 68, 18, 13, button},
            {u"Static", u"Status bar description:", 0xFFFF, 7, 86, 160, 8, WS_VISIBLE},
            {u"Edit", u"", C::IDC_DESCRIPTION, 7, 96, 286, 13, edit},
            {u"Button", u"Run Async", C::IDC_RUN_ASYNC, 7, 115, 60, 12, WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX},
            {u"Button", u"OK", IDOK, 133, 114, 50, 14, button | BS_DEFPUSHBUTTON},
            {u"Button", u"Cancel", IDCANCEL, 188, 114, 50, 14, button},
            {u"Button", u"Help", C::IDC_HELP_BUTTON, 243, 114, 50, 14, button},
        };
        return t;
    }();
    return dialog;
}

bool ChooseScriptFile(HWND owner, LPCTSTR folder, CString& path)
{
    WCHAR buffer[MAX_PATH] = {};
    // The filter is a list of pairs, shown text and then pattern, each ended by a null character,
    // with one more null closing the list.
    static const WCHAR filter[] = u"Scripts (*.script)\0*.script\0\0";
    CXFileDialog dialog(TRUE, OFN_EXPLORER | OFN_NOCHANGEDIR | OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, nullptr,
                        owner ? CWnd::FromHandle(owner) : nullptr);
    OPENFILENAME& ofn = dialog.m_ofn;
    ofn.lpstrFilter = filter;
    ofn.nFilterIndex = 1;
    // The dialog writes the chosen path into this local buffer, so the result has to be copied out
    // before the function returns. It starts zeroed, so no file name is suggested.
    ofn.lpstrFile = buffer;
    ofn.nMaxFile = MAX_PATH;
    ofn.lpstrInitialDir = folder;
    ofn.lpstrTitle = u"Choose script";
    ofn.lpstrDefExt = u"script";
    if (dialog.DoModal() != IDOK) return false;
    POSITION pos = dialog.GetStartPosition();
    path = pos ? dialog.GetNextPathName(pos) : CString();
    return !path.IsEmpty();
}

// Blanks, tabs and line ends do not count: "  " gives false, " a" gives true. A tab written as the
// two characters "\t" does count, because its backslash is visible.
bool HasVisibleCharacter(const CString& text)
{
    for (int i = 0; i < text.GetLength(); ++i)
        if (text[i] != u' ' && text[i] != u'\t' && text[i] != u'\r' && text[i] != u'\n') return true;
    return false;
}

} // namespace

bool (*CEditMenuItem::s_pfnChooseScript)(HWND, LPCTSTR, CString&) = ChooseScriptFile;

CEditMenuItem::CEditMenuItem(CWnd* pParent) { InitModalIndirect(&MenuItemTemplate(), pParent); }

BOOL CEditMenuItem::OnInitDialog()
{
    CDialog::OnInitDialog();
    CheckDlgButton(IDC_KIND_ITEM, m_kind == kItem ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_KIND_FOLDER, m_kind == kFolder ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_KIND_SEPARATOR, m_kind == kSeparator ? BST_CHECKED : BST_UNCHECKED);
    // A new entry starts with blank fields; apart from m_kind, the members are not shown.
    if (!m_bEditing) {
        ShowKind(m_kind, true);
    } else {
        // Disabled buttons still keep their check mark, so OnOK reads back the same kind.
        for (int id : {IDC_KIND_ITEM, IDC_KIND_FOLDER, IDC_KIND_SEPARATOR}) ::EnableWindow(::GetDlgItem(m_hWnd, id), FALSE);
        // Comes before the texts are set, because it blanks the fields the kind does not use. The
        // values are then filled in only where they apply.
        ShowKind(m_kind, false);
        if (m_kind != kSeparator) SetDlgItemText(IDC_LABEL, m_strLabel);
        if (m_kind == kItem) {
            SetDlgItemText(IDC_PATH, m_strPath);
            SetDlgItemText(IDC_DESCRIPTION, m_strDescription);
            CheckDlgButton(IDC_RUN_ASYNC, m_bRunAsync ? BST_CHECKED : BST_UNCHECKED);
        }
    }
    // An empty path starts as the active document's.
    CString path;
    GetDlgItemText(IDC_PATH, path);
    if (path.IsEmpty()) {
        CWnd* main = AfxGetMainWnd();
        // The answer to the message is a document pointer carried in the result; zero means that
        // no document is active and the path stays empty.
        auto* document = main && ::IsWindow(main->m_hWnd)
                             ? reinterpret_cast<CDocument*>(main->SendMessage(UM_GET_ACTIVE_DOCUMENT))
                             : nullptr;
        if (document) SetDlgItemText(IDC_PATH, document->GetPathName());
    }
    ::SetFocus(::GetDlgItem(m_hWnd, IDC_LABEL));
    // FALSE tells the dialog manager that the focus is already set. With TRUE it would move to the
    // first tab stop, away from the label.
    return FALSE;
}

// With `empty` every field is blanked, otherwise only those the kind does not use. For a folder
// and false, the label keeps its text and stays enabled, while path, description and the async box
// are cleared and disabled along with the browse button.
void CEditMenuItem::ShowKind(Kind kind, bool empty)
{
    const bool label = kind != kSeparator;
    const bool rest = kind == kItem;
    ::EnableWindow(::GetDlgItem(m_hWnd, IDC_LABEL), label);
    for (int id : {IDC_PATH, IDC_DESCRIPTION, IDC_RUN_ASYNC, IDC_BROWSE}) ::EnableWindow(::GetDlgItem(m_hWnd, id), rest);
    if (empty || !label) SetDlgItemText(IDC_LABEL, u"");
    if (empty || !rest) {
        SetDlgItemText(IDC_PATH, u"");
        SetDlgItemText(IDC_DESCRIPTION, u"");
        CheckDlgButton(IDC_RUN_ASYNC, BST_UNCHECKED);
    }
}

// One handler serves the three kind buttons through a command range, so their ids must stay
// consecutive, with nothing else between them. A click on 1315 checks Folder, unchecks the other
// two and gives kFolder.
void CEditMenuItem::OnKind(UINT nID)
{
    for (UINT id : {UINT(IDC_KIND_ITEM), UINT(IDC_KIND_FOLDER), UINT(IDC_KIND_SEPARATOR)})
        CheckDlgButton(static_cast<int>(id), id == nID ? BST_CHECKED : BST_UNCHECKED);
    const Kind kind = nID == IDC_KIND_FOLDER ? kFolder : nID == IDC_KIND_SEPARATOR ? kSeparator : kItem;
    // The fields follow the kind; what was typed stays.
    const bool label = kind != kSeparator;
    const bool rest = kind == kItem;
    ::EnableWindow(::GetDlgItem(m_hWnd, IDC_LABEL), label);
    // ShowKind is not used here, since it would blank the unused fields; this way, going from Item
    // to Separator and back finds the path still there.
    for (int id : {IDC_PATH, IDC_DESCRIPTION, IDC_RUN_ASYNC, IDC_BROWSE}) ::EnableWindow(::GetDlgItem(m_hWnd, id), rest);
}

void CEditMenuItem::OnBrowse()
{
    CString path;
    // The chooser opens in the tools folder. The field is changed only when it reports a choice,
    // so cancelling keeps the path already typed.
    if (s_pfnChooseScript && s_pfnChooseScript(m_hWnd, GetToolsFolder(), path)) SetDlgItemText(IDC_PATH, path);
}

void CEditMenuItem::OnHelpButton() { ShowHelpTopic(u"editFavoritesItemDialog.html"); }

void CEditMenuItem::OnOK()
{
    // The kind is taken from the buttons, not from a member, so m_kind still holds the old value
    // until the label has passed. With neither Folder nor Separator checked, it is an item.
    const Kind kind = IsDlgButtonChecked(IDC_KIND_FOLDER)      ? kFolder
                      : IsDlgButtonChecked(IDC_KIND_SEPARATOR) ? kSeparator
                                                               : kItem;
    CString label;
    GetDlgItemText(IDC_LABEL, label);
    if (kind != kSeparator && !HasVisibleCharacter(label)) {
        AfxMessageBox(u"Error: The menu label is not valid", MB_OK);
        // Leaves the dialog open for another try, with all members still unchanged.
        return;
    }
    m_kind = kind;
    // A label typed before switching to Separator is still in its disabled field, so it is dropped
    // here.
    m_strLabel = kind == kSeparator ? CString() : label;
    // Path, description and flag are stored whatever the kind, including what is left in disabled
    // fields; a caller should look at m_kind before using them.
    GetDlgItemText(IDC_PATH, m_strPath);
    GetDlgItemText(IDC_DESCRIPTION, m_strDescription);
    m_bRunAsync = IsDlgButtonChecked(IDC_RUN_ASYNC) == BST_CHECKED;
    CDialog::OnOK();
}
