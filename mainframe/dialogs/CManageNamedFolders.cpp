/*
 * Edits the table of named directories on a working copy: OnInitDialog reads the table into rows,
 * the buttons change only the rows, and OnOK writes the result back through SetNamedDirectory. The
 * list control and m_rows run in parallel, so an index in one must mean the same entry in the
 * other, and code that adds, removes or edits a row has to touch both. Cancel drops the edits, but
 * not a Yes to the question asked at the start, which is applied at once.
 */
#include "mainframe/dialogs/CManageNamedFolders.h"

#include "app/shared/AppServices.h"
#include "app/shared/EventScripts.h"
#include "app/shared/NamedFolders.h"
#include "mainframe/MainFrameMessages.h"
#include "platform/base/collections.h"
#include "platform/base/file.h"
#include "platform/base/fileops.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/afxmsg.h"
#include "platform/win/commctrl/commctrl.h"
#include "platform/win/controls/stdctrls.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CManageNamedFolders, CDialog)

BEGIN_MESSAGE_MAP(CManageNamedFolders, CDialog)
    ON_BN_CLICKED(CManageNamedFolders::IDC_CREATE, OnCreate)
    ON_BN_CLICKED(CManageNamedFolders::IDC_REMOVE, OnRemove)
    ON_BN_CLICKED(CManageNamedFolders::IDC_BROWSE, OnBrowse)
    ON_BN_CLICKED(CManageNamedFolders::IDC_HELP_BUTTON, OnHelpButton)
    ON_NOTIFY(LVN_ITEMCHANGED, CManageNamedFolders::IDC_LIST, OnItemChanged)
END_MESSAGE_MAP()

namespace {

// Shown as the path of a new row. Windows allows no angle brackets in file names, so Exists fails
// on this text and OnOK leaves out a row that never got a folder.
constexpr LPCTSTR kNoPath = u"<edit to set path>";

const DLGTEMPLATE& NamedFoldersTemplate()
{
    static const DLGTEMPLATE dialog = [] {
        DLGTEMPLATE t;
        t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER;
        t.cx = 290;
        t.cy = 170;
        t.title = u"Manage Named Directories";
        t.items = {
            {WC_LISTVIEW, u"", CManageNamedFolders::IDC_LIST, 7, 7, 256, 130,
             WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS},
            {u"Button", u"...", CManageNamedFolders::IDC_BROWSE, 266, 7, 17, 14, WS_VISIBLE | WS_TABSTOP},
            {u"Button", u"Create...", CManageNamedFolders::IDC_CREATE, 7, 146, 50, 14, WS_VISIBLE | WS_TABSTOP},
            {u"Button", u"Remove...", CManageNamedFolders::IDC_REMOVE, 61, 146, 50, 14, WS_VISIBLE | WS_TABSTOP},
            {u"Button", u"OK", IDOK, 125, 146, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
            {u"Button", u"Cancel", IDCANCEL, 179, 146, 50, 14, WS_VISIBLE | WS_TABSTOP},
            {u"Button", u"Help", CManageNamedFolders::IDC_HELP_BUTTON, 233, 146, 50, 14, WS_VISIBLE | WS_TABSTOP},
        };
        return t;
    }();
    return dialog;
}

// A path counts as missing when it is empty or when the system reports no attributes for it, as
// for a drive that is not connected.
bool Exists(const CString& path) { return !path.IsEmpty() && GetFileAttributes(path) != INVALID_FILE_ATTRIBUTES; }

} // namespace

CManageNamedFolders::CManageNamedFolders(CWnd* pParent) { InitModalIndirect(&NamedFoldersTemplate(), pParent); }

BOOL CManageNamedFolders::OnInitDialog()
{
    if (HICON icon = ::LoadIcon(AfxGetInstanceHandle(), MAKEINTRESOURCE(IDI_DIALOG_ICON))) SetIcon(icon, TRUE);
    CDialog::OnInitDialog();
    m_list.SubclassDlgItem(IDC_LIST, this);
    m_list.InsertColumn(0, u"Name", LVCFMT_LEFT, 120);
    m_list.InsertColumn(1, u"Path", LVCFMT_LEFT, 260);

    // Sorted as the entries "@Name?path" are, without regard to case.
    CStringList keys;
    ListNamedDirectories(keys);
    std::vector<std::pair<CString, Row>> entries;
    for (POSITION pos = keys.GetHeadPosition(); pos;) {
        Row row;
        row.name = keys.GetNext(pos);
        row.path = ExpandNamedPath(row.name, 0);
        row.builtIn = (GetNamedDirectoryFlags(row.name) & NAMED_FOLDER_BUILTIN) != 0;
        // The question mark takes part in the order: "@Src1" sorts before "@Src", because '1' is
        // compared with '?' and is the lower code, while "@SrcA" sorts after it.
        entries.emplace_back(row.name + u"?" + row.path, row);
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto& a, const auto& b) { return a.first.CompareNoCase(b.first) < 0; });
    // Added only after sorting: AddRow appends to the vector and the control alike, and sorting
    // just one of them later would break the shared index.
    for (const auto& entry : entries) AddRow(entry.second);
    UpdateButtons();

    // Asked once the list is filled; after No the dialog stays open and usable with the option
    // still off.
    if (!g_bNamedDirectoriesEnabled &&
        AfxMessageBox(u"Managed Named Directories is not enabled. Would you like to enable this option?",
                      MB_YESNO | MB_ICONQUESTION) == IDYES)
        g_bNamedDirectoriesEnabled = 1;
    return TRUE;
}

int CManageNamedFolders::Selected() const
{
    // Searching from -1 begins at the first row, and the list is single-selection, so the answer
    // is the one selected row or -1. It is also -1 before the control is attached.
    return m_list.m_hWnd ? m_list.GetNextItem(-1, LVNI_SELECTED) : -1;
}

void CManageNamedFolders::AddRow(const Row& row)
{
    // The vector grows first, so that a notification raised while the control changes already
    // finds the new row.
    m_rows.push_back(row);
    const int index = m_list.InsertItem(m_list.GetItemCount(), row.name);
    m_list.SetItemText(index, 1, row.path);
}

void CManageNamedFolders::UpdateButtons()
{
    const int sel = Selected();
    // The upper bound matters in OnRemove, where the vector is one shorter than the control until
    // DeleteItem has run: a notification in between could bring an index equal to the vector's
    // size.
    const bool removable = sel >= 0 && sel < static_cast<int>(m_rows.size()) && !m_rows[static_cast<size_t>(sel)].builtIn;
    if (CWnd* remove = GetDlgItem(IDC_REMOVE)) remove->EnableWindow(removable);
    // Built-in rows can be pointed at another folder; only their removal is barred.
    if (CWnd* browse = GetDlgItem(IDC_BROWSE)) browse->EnableWindow(sel >= 0);
}

void CManageNamedFolders::OnItemChanged(NMHDR*, LRESULT* pResult)
{
    UpdateButtons();
    if (pResult) *pResult = 0;
}

bool CManageNamedFolders::AskNewName(CString& name)
{
    CWnd* main = AfxGetMainWnd();
    // The input box belongs to the main window, so there is nobody to ask when this dialog itself
    // is the main window.
    if (!main || !main->m_hWnd || main == this) return false;
    InputBoxRequest request{u"Enter a name for the new named directory link", CString()};
    // SendMessage returns only after the box has been answered, which is why the request can live
    // on the stack and its text be read right afterwards.
    if (!main->SendMessage(UM_INPUT_BOX, 0, reinterpret_cast<LPARAM>(&request))) return false;
    name = request.text;
    return true;
}

void CManageNamedFolders::OnCreate()
{
    CString name;
    if (!AskNewName(name)) return;
    name.Trim();
    if (name.IsEmpty()) return;
    // Names carry a leading '@': "src" becomes "@src", while "@src" stays as typed.
    if (name[0] != u'@') name.Insert(0, u'@');
    AddRow({name, kNoPath, false});
    const int last = m_list.GetItemCount() - 1;
    // AddRow appends, so the new row is the last one. Selecting it lets "..." give it a folder
    // straight away.
    m_list.SetItemState(last, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    UpdateButtons();
}

void CManageNamedFolders::OnRemove()
{
    const int sel = Selected();
    if (sel < 0 || sel >= static_cast<int>(m_rows.size()) || m_rows[static_cast<size_t>(sel)].builtIn) return;
    m_rows.erase(m_rows.begin() + sel);
    m_list.DeleteItem(sel);
    const int count = m_list.GetItemCount();
    if (count > 0) {
        // Keeps the selection in place: removing row 1 of 5 selects the row that moved up into 1,
        // removing row 4 gives min(4, 3) = 3, the new last row.
        const int next = std::min(sel, count - 1);
        m_list.SetItemState(next, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    }
    UpdateButtons();
}

void CManageNamedFolders::OnBrowse()
{
    const int sel = Selected();
    if (sel < 0 || sel >= static_cast<int>(m_rows.size())) return;
    Row& row = m_rows[static_cast<size_t>(sel)];
    CString chosen;
    if (!AppServices::ChooseDirectory(u"Choose a new directory", u"Choose a new directory", row.path, chosen) ||
        chosen.IsEmpty())
        return;
    // Row and control change together; the table itself learns of the new folder only in OnOK.
    row.path = chosen;
    m_list.SetItemText(sel, 1, chosen);
}

void CManageNamedFolders::OnHelpButton() { ShowHelpTopic(u"manageNamedDirectoriesDialog.html"); }

void CManageNamedFolders::OnOK()
{
    // The dialog ends with IDOK even when no row is selected or its folder is missing. The chosen
    // name then stays as it was, empty by default, so callers have to test it as well as the
    // result.
    const int sel = Selected();
    if (sel >= 0 && sel < static_cast<int>(m_rows.size()) && Exists(m_rows[static_cast<size_t>(sel)].path))
        m_strChosenName = m_rows[static_cast<size_t>(sel)].name;

    // The table becomes the rows: names no longer listed go, rows whose
    // folder is gone (or never set) go, and the built-in names stay built in
    // so that they remain unremovable.
    CStringList keys;
    // The names are copied into a local list first, so the table can be changed while the loop
    // walks over them.
    ListNamedDirectories(keys);
    for (POSITION pos = keys.GetHeadPosition(); pos;) {
        const CString key = keys.GetNext(pos);
        const bool kept = std::any_of(m_rows.begin(), m_rows.end(), [&](const Row& r) {
            return r.name.CompareNoCase(key) == 0 && Exists(r.path);
        });
        // An entry is dropped by giving it an empty path; its flags are passed on as they were.
        if (!kept) SetNamedDirectory(key, u"", GetNamedDirectoryFlags(key));
    }
    for (const Row& row : m_rows)
        if (Exists(row.path)) SetNamedDirectory(row.name, row.path, row.builtIn ? NAMED_FOLDER_BUILTIN : 0);
    // Ends the dialog directly instead of through CDialog::OnOK, since the results were collected
    // by hand above.
    EndDialog(IDOK);
}
