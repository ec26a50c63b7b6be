/*
 * Runs the common file dialog with a named-folder toolbar and keeps its own copy of the folder and
 * name text. The copy is renewed at each selection change and at the final OK. When DoModal meets
 * a name buffer overflow it reports IDOK, and the two path-listing methods then read that copy
 * instead of the base class's buffer. The toolbar wrapper is created in OnInitDialog and released
 * through DetachToolbar, which may be called repeatedly.
 */
#include "app/documents/CXFileDialog.h"

#include "app/documents/COFNWnd.h"
#include "app/documents/FilePrompts.h"
#include "app/shared/CodePages.h"
#include "app/shared/PathRoutines.h"
#include "app/shell/AppFolders.h"
#include "app/shell/GlobalObjects.h"
#include "platform/win/commctrl/commctrl.h"
#include "platform/win/commdlg/commdlg.h"

int g_fileDialogNavigating = 0;

namespace {
constexpr int kToolbarId = 1088;
constexpr int kListContainerId = 1121;
constexpr int kToolbarGrowth = 42;
constexpr int kSavedNameChars = 519;

bool IsToolbar(HWND window)
{
    char16_t name[64] = {};
    ::GetClassName(window, name, 64);
    // Both tests are needed: the control id alone can belong to a window of another class.
    return ::lstrcmpi(name, TOOLBARCLASSNAME) == 0 && ::GetDlgCtrlID(window) == kToolbarId;
}

// Nothing stays selected in the dialog's file list, so that the name box
// keeps the folder put there.
void ClearListSelection(HWND dialog)
{
    // In the Explorer style the list view is the first child of a container; only a dialog without
    // that container has the plain list box handled at the end.
    if (const HWND container = ::GetDlgItem(dialog, kListContainerId)) {
        const HWND view = ::GetWindow(container, GW_CHILD);
        if (!view) return;
        const LRESULT count = ::SendMessage(view, LVM_GETITEMCOUNT, 0, 0);
        LVITEM item{};
        item.stateMask = LVIS_SELECTED;
        for (LRESULT i = 0; i < count; ++i) {
            if (!(::SendMessage(view, LVM_GETITEMSTATE, static_cast<WPARAM>(i), LVIS_SELECTED) & LVIS_SELECTED)) continue;
            // The state mask holds only LVIS_SELECTED, so a zero state clears the selection and
            // leaves the item's other bits, such as focus, alone.
            item.state = 0;
            ::SendMessage(view, LVM_SETITEMSTATE, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
        }
        return;
    }
    if (const HWND list = ::GetDlgItem(dialog, lst1)) {
        ::SendMessage(list, LB_SETSEL, FALSE, -1);
        ::SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    }
}
} // namespace

IMPLEMENT_DYNAMIC(CXFileDialog, CFileDialog)

BEGIN_MESSAGE_MAP(CXFileDialog, CFileDialog)
    ON_MESSAGE(UM_FILEDIALOG_SET_PATH, OnSetPath)
END_MESSAGE_MAP()

CXFileDialog::CXFileDialog(BOOL bOpenFileDialog, DWORD dwFlags, LPCTSTR lpszFilter, CWnd* pParentWnd)
    : CFileDialog(bOpenFileDialog, nullptr, nullptr, dwFlags, lpszFilter, pParentWnd)
{
}

// Called from a destructor, this runs the version of this class, not an override in a derived one.
CXFileDialog::~CXFileDialog() { DetachToolbar(); }

INT_PTR CXFileDialog::DoModal()
{
    // Reset at each run, so that a dialog object shown again does not list files from an earlier
    // overflow.
    m_bFromRecord = false;
    m_bNamesSplit = false;
    INT_PTR result = CFileDialog::DoModal();
    DetachToolbar();
    // The user chose these files; only the layer's buffer was too small for
    // them, and the dialog's own record still lists them.
    if (result == IDCANCEL && ::CommDlgExtendedError() == FNERR_BUFFERTOOSMALL) {
        m_bFromRecord = true;
        result = IDOK;
    }
    return result;
}

BOOL CXFileDialog::DestroyWindow()
{
    // The toolbar is released while its window still exists, so that its original window procedure
    // can be put back.
    DetachToolbar();
    return CFileDialog::DestroyWindow();
}

void CXFileDialog::DetachToolbar()
{
    if (!m_pToolbar) return;
    if (m_pToolbar->m_hWnd) {
        // A live window gets its own procedure back; for one already destroyed only the stale
        // handle is dropped. Either way the wrapper holds no window when it is deleted.
        if (::IsWindow(m_pToolbar->m_hWnd)) m_pToolbar->UnsubclassWindow();
        else m_pToolbar->Detach();
    }
    delete m_pToolbar;
    m_pToolbar = nullptr;
}

// m_hWnd is the child dialog that holds the program's panel; the standard controls belong to its
// parent.
HWND CXFileDialog::ExplorerDialog() const { return m_hWnd ? ::GetParent(m_hWnd) : nullptr; }

BOOL CXFileDialog::OnInitDialog()
{
    const BOOL result = CFileDialog::OnInitDialog();
    const HWND dialog = ExplorerDialog();
    if (!dialog) return result;
    // The name box has one of two ids depending on the dialog. If the current one is absent the
    // other is taken, and it stays in the global for OnSetPath.
    if (!::GetDlgItem(dialog, g_nFileDialogNameControl))
        g_nFileDialogNameControl = g_nFileDialogNameControl == 1152 ? 1148 : 1152;

    // GetDlgItem gives the first child with the id; its later siblings are tried until one also
    // has the toolbar class.
    HWND bar = ::GetDlgItem(dialog, kToolbarId);
    while (bar && !IsToolbar(bar)) bar = ::GetWindow(bar, GW_HWNDNEXT);
    if (!bar || m_pToolbar) return result;
    m_pToolbar = new COFNWnd(this);
    if (!m_pToolbar->SubclassWindow(bar)) {
        delete m_pToolbar;
        m_pToolbar = nullptr;
        return result;
    }
    m_pToolbar->FillNamedFolders();

    CRect r;
    ::GetWindowRect(bar, &r);
    ::SetWindowPos(bar, nullptr, 0, 0, r.Width() + kToolbarGrowth, r.Height(),
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);

    // Without a loadable picture the button is still added, just with no image.
    int image = I_IMAGENONE;
    const CString picture = g_installPath + u"/Images/NamedDirectories.png";
    if (const auto bitmap = static_cast<HBITMAP>(::LoadImage(nullptr, picture, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE))) {
        TBADDBITMAP add{nullptr, reinterpret_cast<UINT_PTR>(bitmap)};
        const LRESULT first = ::SendMessage(bar, TB_ADDBITMAP, 1, reinterpret_cast<LPARAM>(&add));
        ::DeleteObject(bitmap);
        if (first >= 0) image = static_cast<int>(first);
    }
    TBBUTTON button{};
    button.iBitmap = image;
    button.idCommand = static_cast<int>(COFNWnd::kNamedDirectoriesCommand);
    button.fsState = TBSTATE_ENABLED;
    // A click anywhere on the button asks for the drop-down instead of sending a plain command.
    button.fsStyle = BTNS_WHOLEDROPDOWN;
    button.iString = -1;
    ::SendMessage(bar, TB_ADDBUTTONSW, 1, reinterpret_cast<LPARAM>(&button));
    return result;
}

// Moves the dialog by putting the folder into the name box and pressing OK, as a user would.
// Redrawing of the box is off meanwhile, so the path does not flash up.
LRESULT CXFileDialog::OnSetPath(WPARAM, LPARAM lParam)
{
    const HWND dialog = ExplorerDialog();
    const auto* folder = reinterpret_cast<LPCTSTR>(lParam);
    if (!dialog || !folder) return 0;
    const HWND name = ::GetDlgItem(dialog, g_nFileDialogNameControl);
    ClearListSelection(dialog);
    // Must be set before the OK is sent and cleared after it: SendMessage returns only when the OK
    // has been handled, so the flag covers just this navigation.
    g_fileDialogNavigating = 1;
    char16_t saved[kSavedNameChars + 1] = {};
    if (name) {
        ::GetWindowText(name, saved, kSavedNameChars + 1);
        ::SendMessage(name, WM_SETREDRAW, FALSE, 0);
    }
    ::SendMessage(dialog, CDM_SETCONTROLTEXT, static_cast<WPARAM>(g_nFileDialogNameControl),
                  reinterpret_cast<LPARAM>(folder));
    ::SendMessage(dialog, WM_COMMAND, IDOK, 0);
    // A save prompt gets its typed name back, up to kSavedNameChars characters; an open prompt
    // gets an empty box.
    if (name) {
        ::SendMessage(name, WM_SETREDRAW, TRUE, 0);
        ::SetWindowText(name, m_bOpenFileDialog ? u"" : saved);
        ::InvalidateRect(name, nullptr, TRUE);
    }
    g_fileDialogNavigating = 0;
    return 0;
}

void CXFileDialog::RecordNames()
{
    // The cached split belongs to the old text, so the next GetStartPosition has to split again.
    m_bNamesSplit = false;
    if (!ExplorerDialog()) return;
    m_strFileNames = GetFileName();
    m_strFolder = GetFolderPath();
}

void CXFileDialog::ShowRememberedCodePage()
{
    const HWND box = m_hWnd ? ::GetDlgItem(m_hWnd, IDC_OPEN_ENCODING) : nullptr;
    // The save panel uses the same control id for its line-ending list, so only open prompts may
    // go on.
    if (!m_bOpenFileDialog || !box) return;
    // Of several files selected, the first one's.
    const std::vector<CString> names = SplitFileNames(m_strFileNames);
    int codePage = 0;
    if (names.empty() || names.front().IsEmpty() || !GetFileCodePage(codePage, PathOfName(names.front()))) return;
    ::SendMessage(box, CB_SETCURSEL, static_cast<WPARAM>(CodePageListIndex(codePage)), 0);
    g_openCodePage = codePage;
}

void CXFileDialog::OnFileNameChange()
{
    // Recording comes first, since the code page lookup reads the names and folder just stored.
    RecordNames();
    ShowRememberedCodePage();
}

BOOL CXFileDialog::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // The name text at OK is the choice: typed names never pass through a
    // selection change.
    const auto* n = reinterpret_cast<OFNOTIFY*>(lParam);
    if (n && n->hdr.code == CDN_FILEOK) RecordNames();
    return CFileDialog::OnNotify(wParam, lParam, pResult);
}

std::vector<CString> CXFileDialog::SplitFileNames(const CString& text)
{
    std::vector<CString> names;
    // Unquoted text gives exactly one entry, which may be empty; callers have to check for that.
    if (text.Find(u'"') < 0) {
        CString one = text;
        one.Trim();
        names.push_back(one);
        return names;
    }
    int at = 0;
    while ((at = text.Find(u'"', at)) >= 0) {
        int end = text.Find(u'"', at + 1);
        // A last name without its closing quote runs to the end of the text.
        if (end < 0) end = text.GetLength();
        const CString name = text.Mid(at + 1, end - at - 1);
        if (!name.IsEmpty()) names.push_back(name);
        // Continues past the closing quote. In "a.txt" "b.txt" the first name lies between quotes
        // 0 and 6, so the search resumes at 7 and finds the next opening quote at 8.
        at = end + 1;
        if (at >= text.GetLength()) break;
    }
    return names;
}

POSITION CXFileDialog::GetStartPosition() const
{
    if (!m_bFromRecord) return CFileDialog::GetStartPosition();
    if (!m_bNamesSplit) {
        m_names = SplitFileNames(m_strFileNames);
        m_bNamesSplit = true;
    }
    // A position here is the index plus one, because a null position has to mean the end.
    return m_names.empty() ? nullptr : reinterpret_cast<POSITION>(static_cast<INT_PTR>(1));
}

CString CXFileDialog::GetNextPathName(POSITION& pos) const
{
    if (!m_bFromRecord) return CFileDialog::GetNextPathName(pos);
    const auto index = static_cast<size_t>(reinterpret_cast<INT_PTR>(pos)) - 1;
    if (!pos || index >= m_names.size()) {
        pos = nullptr;
        return CString();
    }
    // With two names, position 1 returns the first and becomes 2; position 2 returns the second
    // and becomes null.
    pos = index + 1 < m_names.size() ? reinterpret_cast<POSITION>(static_cast<INT_PTR>(index + 2)) : nullptr;
    return PathOfName(m_names[index]);
}

CString CXFileDialog::PathOfName(const CString& name) const
{
    // A name typed with its whole path stands for itself.
    if (!name.IsEmpty() && (name[0] == u'/' || name[0] == u'\\')) return name;
    CString path = m_strFolder;
    AppendPathComponent(path, name);
    return path;
}
