/*
 * Adds a button with a menu of named folders to a file dialog's toolbar. A press on the button
 * reaches WindowProc, which calls DropDownMenu; the picked item comes back as WM_COMMAND and leads
 * to GoToNamedFolder or QuickAdd. Menu and handler share m_namedFolders: a command's offset is a
 * list position, so FillNamedFolders must run before the menu opens and the list mustn't change
 * while it is up.
 */
#include "app/documents/COFNWnd.h"

#include "app/documents/CXFileDialog.h"
#include "app/shared/NamedFolders.h"
#include "app/shared/PathRoutines.h"
#include "platform/base/file.h"
#include "platform/base/fileops.h"
#include "platform/base/wstring.h"
#include "platform/win/commctrl/tooltips.h"
#include "platform/win/commdlg/commdlg.h"
#include "platform/win/menus/menus.h"

IMPLEMENT_DYNAMIC(COFNWnd, CToolBarCtrl)

COFNWnd::COFNWnd(CXFileDialog* owner) : m_pOwner(owner) {}

COFNWnd::~COFNWnd() { m_namedFolders.RemoveAll(); }

BOOL COFNWnd::DestroyWindow()
{
    // Only lets go of the window instead of destroying it, and reports success even when none was
    // attached.
    if (m_hWnd) UnsubclassWindow();
    return TRUE;
}

void COFNWnd::FillNamedFolders()
{
    m_namedFolders.RemoveAll();
    ListNamedDirectories(m_namedFolders);
}

CString COFNWnd::QuickAddName(const CString& folder, CString& trimmedFolder)
{
    // "C:/Work/Java/" is trimmed to "C:/Work/Java" and gives the name "Java". A path shorter than
    // 2 characters gives an empty name, on which QuickAdd stops.
    trimmedFolder = folder;
    if (folder.GetLength() < 2) return CString();
    RemoveTrailingSeparator(trimmedFolder);
    return trimmedFolder.Mid(LastSeparator(trimmedFolder) + 1);
}

void COFNWnd::DropDownMenu()
{
    const UINT index = CommandToIndex(kNamedDirectoriesCommand);
    // TrackPopupMenu returns only when the menu closes, so the button looks pressed until then.
    // The bit is added to the other state bits and later removed alone.
    SetState(static_cast<int>(kNamedDirectoriesCommand), GetState(static_cast<int>(kNamedDirectoriesCommand)) | TBSTATE_PRESSED);
    CRect r;
    GetItemRect(static_cast<int>(index), &r);
    ::MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<POINT*>(&r), 2);
    const HMENU menu = ::CreatePopupMenu();
    // Commands count up in list order; folders beyond kLastFolderCommand are left out, so they
    // can't run into other commands.
    UINT command = kFirstFolderCommand;
    for (POSITION pos = m_namedFolders.GetHeadPosition(); pos && command <= kLastFolderCommand; ++command)
        ::AppendMenu(menu, MF_STRING, command, m_namedFolders.GetNext(pos));
    ::AppendMenu(menu, MF_STRING, kQuickAddCommand, u"<Quick Add>");
    ::TrackPopupMenu(menu, TPM_LEFTBUTTON, r.left, r.bottom, 0, m_hWnd, nullptr);
    SetState(static_cast<int>(kNamedDirectoriesCommand), GetState(static_cast<int>(kNamedDirectoriesCommand)) & ~TBSTATE_PRESSED);
    ::DestroyMenu(menu);
}

void COFNWnd::GoToNamedFolder(int index)
{
    if (!m_pOwner || !m_pOwner->m_hWnd) return;
    // An index past the end of the list gives a null position and nothing happens.
    const POSITION pos = m_namedFolders.FindIndex(index);
    if (!pos) return;
    const CString folder = ExpandNamedPath(m_namedFolders.GetAt(pos), 0);
    // A named folder whose folder is gone leaves the dialog where it is.
    if (folder.IsEmpty() || folder[0] == u'@' || ::GetFileAttributes(folder) == INVALID_FILE_ATTRIBUTES) return;
    ::SendMessage(m_pOwner->m_hWnd, UM_FILEDIALOG_SET_PATH, 0, reinterpret_cast<LPARAM>(folder.GetString()));
}

void COFNWnd::QuickAdd()
{
    const HWND dialog = ::GetParent(m_hWnd);
    if (!dialog || !m_pOwner || !m_pOwner->m_hWnd) return;
    CString folder;
    const CString name = QuickAddName(m_pOwner->GetFolderPath(), folder);
    if (name.IsEmpty()) return;
    // A name that already stands for another folder is the user's own:
    // replaced only when the user says so.
    const CString existing = ExpandNamedPath(u"@" + name, 0);
    // A result that still starts with "@" counts as an unknown name. The same folder in other
    // letter case is set again without a question.
    if (!existing.IsEmpty() && existing[0] != u'@' && existing.CompareNoCase(folder) != 0) {
        const CString question = u"The named directory @" + name + u" already stands for\n" + existing +
                                 u"\nReplace it with\n" + folder + u"?";
        if (::MessageBox(dialog, question, u"Named Directories", MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    }
    SetNamedDirectory(name, folder, 0);
    // Reloads the list so that the next menu offers the new name.
    FillNamedFolders();
}

LRESULT COFNWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_NOTIFY: {
        auto* hdr = reinterpret_cast<NMHDR*>(lParam);
        if (hdr && hdr->idFrom == kNamedDirectoriesCommand) {
            if (hdr->code == TTN_GETDISPINFOW) {
                auto* info = reinterpret_cast<NMTTDISPINFOW*>(lParam);
                info->lpszText = nullptr;
                ::lstrcpyn(info->szText, u"Named Directories", 80);
            }
        }
        break;
    }
    case WM_LBUTTONDOWN: {
        POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        const LRESULT hit = SendMessage(TB_HITTEST, 0, reinterpret_cast<LPARAM>(&p));
        // A negative hit means no button, so it is ruled out before the cast would turn it into a
        // large index.
        if (hit >= 0 && static_cast<UINT>(hit) == CommandToIndex(kNamedDirectoriesCommand)) {
            DropDownMenu();
            // The press isn't passed on, so the toolbar doesn't start its own button tracking on
            // top of the menu.
            return 0;
        }
        break;
    }
    case WM_COMMAND: {
        const UINT command = LOWORD(wParam);
        if (command >= kFirstFolderCommand && command <= kLastFolderCommand) {
            GoToNamedFolder(static_cast<int>(command - kFirstFolderCommand));
            return 0;
        }
        if (command == kQuickAddCommand) {
            QuickAdd();
            return 0;
        }
        break;
    }
    default: break;
    }
    return CToolBarCtrl::WindowProc(message, wParam, lParam);
}
