/*
 * Works out where file and folder dialogs start, and runs them. PromptForFiles takes its start
 * folder from GetDialogStartFolder, which tries the default-directory script, the given path, the
 * active document's folder and the default directory, in that order. ChooseFolder does not use
 * this chain: it starts from its argument or from the current value of `folder`. The active
 * document is reached only through the installed lookup, and paths beginning with '@' are expanded
 * as named folders before use.
 */
#include "app/shared/FolderPrompts.h"

#include "app/shared/EventScripts.h"
#include "app/documents/CXFileDialog.h"
#include "app/documents/FileChecks.h"
#include "app/shell/GlobalObjects.h"
#include "app/shared/NamedFolders.h"
#include "app/shared/PathRoutines.h"
#include "controls/CFolderDialog.h"

#include "platform/base/file.h"
#include "platform/base/fileops.h"
#include "platform/base/wstring.h"
#include "platform/win/commdlg/commdlg.h"

#include <algorithm>

#include <vector>

// May hold an '@' name, which is expanded at each use and not when it is set.
CString g_defaultDirectory;
int g_bUseActiveEditorFolder = 0;

namespace {

ActiveDocumentPathLookup g_activeDocumentPath;

CString Expanded(LPCTSTR path, int ask)
{
    if (path && path[0] == u'@') return ExpandNamedPath(path, ask);
    return CString(path ? path : u"");
}

// Removes one separator: "/a/" becomes "/a". A lone "/" stays, as it is the root.
void DropTrailingSeparator(CString& folder)
{
    if (folder.GetLength() > 1 && EndsWithSeparator(folder)) folder = folder.Left(folder.GetLength() - 1);
}

// Selects the start folder once the browser is up.
int CALLBACK BrowseCallback(HWND dialog, UINT message, LPARAM, LPARAM data)
{
    // `data` is the lParam set in ChooseFolder, zero when there is no start folder. TRUE tells the
    // browser that it is a path and not an item list.
    if (message == BFFM_INITIALIZED && data) ::SendMessage(dialog, BFFM_SETSELECTION, TRUE, data);
    return 0;
}

} // namespace

void SetActiveDocumentPathLookup(ActiveDocumentPathLookup lookup) { g_activeDocumentPath = std::move(lookup); }

// False as long as no lookup has been installed.
bool GetActiveDocumentPath(CString& path) { return g_activeDocumentPath && g_activeDocumentPath(path); }

bool GetDialogStartFolder(LPCTSTR dialogKind, LPCTSTR path, CString& folder)
{
    const CString given(path ? path : u"");
    if (dialogKind && *dialogKind) {
        CString answer;
        if (QueryDefaultDirectoryScript(dialogKind, answer, given)) {
            folder = Expanded(answer, 0);
            // A script's answer ends the search even if it expands to nothing; the later sources
            // are not tried then.
            return !folder.IsEmpty();
        }
    }
    const CString expanded = Expanded(given, 0);
    // Only an existing folder is taken, so the path of a file falls through to the sources below.
    if (!expanded.IsEmpty() && IsExistingFolder(expanded)) {
        folder = expanded;
        return true;
    }
    if (!g_defaultDirectory.IsEmpty()) folder = Expanded(g_defaultDirectory, 0);
    CString active;
    if (g_bUseActiveEditorFolder && GetActiveDocumentPath(active) && !active.IsEmpty()) {
        CString full;
        if (GetFullLongPath(full, active) && IsExistingFile(full)) {
            // The later of the two separators counts, as a path may mix them: "/a/b\c.txt" has
            // them at 2 and 4 and gives "/a/b". At position 0 the separator itself is kept,
            // because Left(0) would lose the root.
            const int sep = std::max(full.ReverseFind(u'/'), full.ReverseFind(u'\\'));
            if (sep >= 0) folder = sep == 0 ? CString(u"/") : full.Left(sep);
        }
    }
    return !folder.IsEmpty();
}

bool PromptForFiles(LPCTSTR title, LPCTSTR filter, CString& path, LPCTSTR startPath, LPCTSTR dialogKind, HWND owner)
{
    // The filter with NUL separators and the double NUL at its end.
    std::vector<char16_t> filterText;
    for (LPCTSTR p = filter ? filter : u""; *p; ++p) filterText.push_back(*p == u'|' ? u'\0' : *p);
    filterText.push_back(u'\0');
    filterText.push_back(u'\0');

    char16_t buffer[MAX_PATH] = {};
    CString title2, extension;
    if (startPath && *startPath && SplitFileName(startPath, title2, extension) && !title2.IsEmpty()) {
        CString name = title2;
        if (!extension.IsEmpty()) name += CString(u".") + extension;
        // A name that does not fit with its terminating NUL is left out, not cut, since a
        // shortened name would propose a different file.
        if (name.GetLength() < MAX_PATH) ::lstrcpyn(buffer, name, MAX_PATH);
    }
    CString folder;
    GetDialogStartFolder(dialogKind, startPath, folder);

    CXFileDialog dialog(TRUE, OFN_EXPLORER | OFN_ENABLESIZING | OFN_NOCHANGEDIR | OFN_HIDEREADONLY, nullptr,
                        owner ? CWnd::FromHandle(owner) : nullptr);
    OPENFILENAME& ofn = dialog.m_ofn;
    // The dialog record only points at filterText, buffer and folder, so all three must stay alive
    // and unchanged until DoModal returns.
    ofn.lpstrFilter = filterText.data();
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = buffer;
    ofn.nMaxFile = MAX_PATH;
    ofn.lpstrInitialDir = folder.IsEmpty() ? nullptr : folder.GetString();
    ofn.lpstrTitle = title && *title ? title : nullptr;
    if (dialog.DoModal() != IDOK) return false;
    // A name too long for the buffer comes from the dialog's own record.
    POSITION pos = dialog.GetStartPosition();
    path = pos ? dialog.GetNextPathName(pos) : CString();
    return !path.IsEmpty();
}

bool ChooseFolder(LPCTSTR start, LPCTSTR title, CString& folder, HWND owner)
{
    // `folder` serves as the start when none is given, and is written only once a choice has been
    // made, so cancelling leaves it as it was.
    CString from = start && *start ? CString(start) : folder;
    // Done before the expansion, so that "@name/" is looked up as "@name".
    DropTrailingSeparator(from);
    from = Expanded(from, 1);

    if (g_bWindows4OrLater) {
        CFolderDialog picker(title, owner ? CWnd::FromHandle(owner) : nullptr);
        picker.m_ofn.Flags |= OFN_ENABLESIZING | OFN_NOCHANGEDIR;
        if (!from.IsEmpty()) picker.SetInitialFolder(from);
        if (picker.DoModal() != IDOK || picker.m_strResult.IsEmpty()) return false;
        folder = picker.m_strResult;
        DropTrailingSeparator(folder);
        return true;
    }
    char16_t name[MAX_PATH] = {};
    BROWSEINFO info{};
    info.hwndOwner = owner;
    info.pszDisplayName = name;
    info.lpszTitle = title;
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
    info.lpfn = BrowseCallback;
    // Handed to BrowseCallback as its `data`; `from` must therefore outlive the browser call.
    info.lParam = from.IsEmpty() ? 0 : reinterpret_cast<LPARAM>(from.GetString());
    LPITEMIDLIST chosen = ::SHBrowseForFolder(&info);
    if (!chosen) return false;
    char16_t path[MAX_PATH] = {};
    // A folder whose path does not fit is not a choice.
    const BOOL ok = ::SHGetPathFromIDList(chosen, path);
    ::ILFree(chosen);
    if (!ok || !path[0]) return false;
    folder = path;
    DropTrailingSeparator(folder);
    return true;
}
