/*
 * Turns the common file dialog into a folder picker by replacing its window procedure. The
 * constructor chooses the starting folder, OnInitDone rearranges the controls and installs
 * PickerProc, and the name and folder notifications keep m_strCurrent up to date through
 * SetCurrent. When OK arrives, PickerProc has TakeSelection join that path with the item selected
 * in the list, and then ends the dialog itself. PickerProc is static and finds its object through
 * g_activePicker, so that pointer has to be cleared whenever the dialog or the object goes away.
 */
#include "controls/CFolderDialog.h"

#include "app/shell/AppSettings.h"
#include "app/documents/FileChecks.h"
#include "app/shared/FolderPrompts.h"

#include "platform/win/commctrl/commctrl.h"
#include "platform/win/winuser.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CFolderDialog, CXFileDialog)

namespace {

// The picker that is up and the window procedure it replaced.
CFolderDialog* g_activePicker = nullptr;
WNDPROC g_previousProc = nullptr;

constexpr int kGap = 4;
// The dialog's file list: a list view, first child of this container.
constexpr int kListContainerId = 1121;

bool IsSeparator(TCHAR c) { return c == u'/' || c == u'\\'; }

// A control's rectangle in the dialog's client coordinates, which SetWindowPos expects for a child
// window; GetWindowRect gives screen coordinates.
RECT RectIn(HWND dialog, HWND control)
{
    RECT rc{};
    ::GetWindowRect(control, &rc);
    POINT corners[2] = {{rc.left, rc.top}, {rc.right, rc.bottom}};
    ::ScreenToClient(dialog, &corners[0]);
    ::ScreenToClient(dialog, &corners[1]);
    return {corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

HWND FileList(HWND dialog)
{
    const HWND container = dialog ? ::GetDlgItem(dialog, kListContainerId) : nullptr;
    return container ? ::GetWindow(container, GW_CHILD) : nullptr;
}

// The text of the item selected in the folder list, without the mark the
// list gives folders; empty when nothing is selected.
CString SelectedItemName(HWND dialog)
{
    const HWND list = FileList(dialog);
    if (!list) return CString();
    const auto selected = ::SendMessage(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED);
    if (selected < 0) return CString();
    std::u16string text(MAX_PATH + 1, u'\0');
    LVITEM item{};
    item.pszText = text.data();
    item.cchTextMax = static_cast<int>(text.size());
    const auto got = ::SendMessage(list, LVM_GETITEMTEXT, static_cast<WPARAM>(selected), reinterpret_cast<LPARAM>(&item));
    // The message answers the number of characters copied; cutting the buffer to it drops the
    // unused nulls, and a negative answer counts as no text.
    text.resize(static_cast<size_t>(std::max<LRESULT>(got, 0)));
    while (!text.empty() && IsSeparator(text.back())) text.pop_back();
    return CString(text.c_str());
}

} // namespace

CFolderDialog::CFolderDialog(LPCTSTR title, CWnd* pParentWnd)
    : CXFileDialog(TRUE, OFN_EXPLORER | OFN_HIDEREADONLY | OFN_NOCHANGEDIR, u"x|*.123qz||", pParentWnd),
      m_strTitle(title ? title : u"")
{
    m_ofn.lpstrTitle = u"Select Folder";
    CString initial = g_currentUserDirectoryPath;
    CString active;
    if (g_bUseActiveEditorFolder && GetActiveDocumentPath(active)) {
        // The active document's folder; without one the system chooses.
        initial.Empty();
        // Ends just past the last separator: for "/home/a.txt" sep is 6 and the folder "/home".
        // For "/a.txt" sep is 1 and the separator itself is kept, as the root would otherwise
        // become an empty string. A path with no separator, or with nothing after the last one,
        // gives no folder.
        int sep = active.GetLength();
        while (sep > 0 && !IsSeparator(active[sep - 1])) --sep;
        if (sep > 0 && sep < active.GetLength()) {
            const CString folder = sep == 1 ? active.Left(1) : active.Left(sep - 1);
            if (IsExistingFolder(folder)) initial = folder;
        }
    }
    SetInitialFolder(initial);
}

CFolderDialog::~CFolderDialog()
{
    if (g_activePicker == this) g_activePicker = nullptr;
}

void CFolderDialog::SetInitialFolder(LPCTSTR folder)
{
    // m_ofn keeps a bare pointer into m_strInitialDir, so the text is stored in the member first
    // and the pointer is set again with each change. An empty folder is passed as null, which
    // leaves the choice to the system.
    m_strInitialDir = folder ? folder : u"";
    m_ofn.lpstrInitialDir = m_strInitialDir.IsEmpty() ? nullptr : m_strInitialDir.GetString();
}

HWND CFolderDialog::CommonDialog() const { return m_hWnd ? ::GetParent(m_hWnd) : nullptr; }

INT_PTR CFolderDialog::DoModal()
{
    m_strResult.Empty();
    m_strCurrent.Empty();
    if (m_ofn.lpstrFile && m_ofn.nMaxFile > 0) {
        DWORD i = 0;
        while (i < m_ofn.nMaxFile && m_ofn.lpstrFile[i]) ++i;
        // Clears what follows the name in the buffer. If no null was found, i equals nMaxFile and
        // the minimum picks the last character, so the text is still terminated: with 260
        // characters, index 259 is cleared.
        std::fill(m_ofn.lpstrFile + std::min(i, m_ofn.nMaxFile - 1), m_ofn.lpstrFile + m_ofn.nMaxFile, u'\0');
    }
    const INT_PTR result = CXFileDialog::DoModal();
    if (g_activePicker == this) g_activePicker = nullptr;
    // Whatever the base answers other than IDOK becomes IDCANCEL, and the result is emptied so
    // that a folder is left only after IDOK.
    if (result != IDOK) {
        m_strResult.Empty();
        return IDCANCEL;
    }
    return IDOK;
}

void CFolderDialog::OnInitDone()
{
    const HWND dialog = CommonDialog();
    if (!dialog) return;
    // No name and no type to choose (the name box is a combo or, in the
    // older layout, an edit).
    for (int id : {stc3, cmb1, cmb13, edt1, stc2}) HideControl(id);

    const HWND ok = ::GetDlgItem(dialog, IDOK);
    const HWND cancel = ::GetDlgItem(dialog, IDCANCEL);
    const HWND view = ::GetDlgItem(dialog, kListContainerId);
    // OK moves to the left of Cancel on the same line, and the list grows down to kGap above them,
    // into the space of the hidden controls. With Cancel's top at 300 and the list's at 40, the
    // height is 300 - 4 - 40 = 256.
    if (ok && cancel) {
        const RECT okRect = RectIn(dialog, ok);
        const RECT cancelRect = RectIn(dialog, cancel);
        const int width = okRect.right - okRect.left;
        ::SetWindowPos(ok, nullptr, cancelRect.left - kGap - width, cancelRect.top, 0, 0,
                       SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        if (view) {
            const RECT viewRect = RectIn(dialog, view);
            const int height = cancelRect.top - kGap - viewRect.top;
            if (height > 0)
                ::SetWindowPos(view, nullptr, 0, 0, viewRect.right - viewRect.left, height,
                               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
    SetControlText(IDOK, u"Select");
    if (!m_strTitle.IsEmpty()) ::SetWindowText(dialog, m_strTitle);

    // Set before the procedure is replaced, because PickerProc looks for its object here from its
    // first message on.
    g_activePicker = this;
    g_previousProc = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtr(dialog, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CFolderDialog::PickerProc)));
    // The dialog shows its first folder without reporting it.
    SetCurrent(GetFolderPath());
}

void CFolderDialog::OnFileNameChange()
{
    CXFileDialog::OnFileNameChange();
    SetCurrent(GetPathName());
}

void CFolderDialog::OnFolderChange() { SetCurrent(GetFolderPath()); }

void CFolderDialog::SetCurrent(const CString& path)
{
    // Kept whole whatever its length: a cut path would name another folder.
    m_strCurrent = path;
    if (const HWND dialog = CommonDialog())
        if (const HWND ok = ::GetDlgItem(dialog, IDOK)) ::EnableWindow(ok, !m_strCurrent.IsEmpty());
}

// Joins the reported path and the selected name: "/home/u" and "docs" give "/home/u/docs", while a
// path that already ends in "/docs" stays as it is. The separator in front is checked too, so
// "/home/mydocs" is not mistaken for an item named "docs". With nothing selected the reported path
// is the result.
void CFolderDialog::TakeSelection()
{
    const CString name = SelectedItemName(CommonDialog());
    m_strResult = m_strCurrent;
    if (name.IsEmpty()) return;
    const int n = m_strResult.GetLength(), k = name.GetLength();
    // The selection may already be reported as the item's own path.
    const bool alreadyNamed =
        n > k && m_strResult.Right(k) == name && IsSeparator(m_strResult[n - k - 1]);
    if (alreadyNamed) return;
    if (n == 0 || !IsSeparator(m_strResult[n - 1])) m_strResult += u"/";
    m_strResult += name;
}

LRESULT CALLBACK CFolderDialog::PickerProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    CFolderDialog* picker = g_activePicker;
    // Copied first, since both branches below clear g_activePicker and the old procedure is still
    // needed afterwards.
    const WNDPROC previous = g_previousProc;
    // While g_fileDialogNavigating is set, OK goes on to the dialog's own procedure instead of
    // closing the picker.
    if (message == WM_COMMAND && LOWORD(wParam) == IDOK && picker && !g_fileDialogNavigating) {
        // OK is disabled while no folder is known; Enter still arrives here.
        if (picker->m_strCurrent.IsEmpty()) return 0;
        // Runs before EndDialog, as it reads the selection from the dialog's list. The old
        // procedure is put back before the dialog ends, so closing messages no longer come through
        // here.
        picker->TakeSelection();
        ::SetWindowLongPtr(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
        g_activePicker = nullptr;
        ::EndDialog(hWnd, IDOK);
        return 0;
    }
    // The window's last message: the hook is taken out here when the dialog closes by another way
    // than OK, and the message still goes on to the old procedure.
    if (message == WM_NCDESTROY) {
        ::SetWindowLongPtr(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
        g_activePicker = nullptr;
    }
    return ::CallWindowProc(previous, hWnd, message, wParam, lParam);
}
