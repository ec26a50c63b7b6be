// Dropped files: the HDROP block a WM_DROPFILES message carries (and the
// CF_HDROP clipboard format), read with DragQueryFile and DragQueryPoint and
// freed with DragFinish. A window receives WM_DROPFILES only with the
// WS_EX_ACCEPTFILES style, which DragAcceptFiles sets.
#pragma once

#include "platform/base/windef.h"

#include <string>
#include <vector>

// The block's header, followed at `pFiles` by the file names, each ended by a
// zero and the list by one more (UTF-16 when `fWide`, else the ANSI code page).
struct DROPFILES {
    DWORD pFiles;
    POINT pt;  // client coordinates of the window dropped on (screen ones when fNC)
    BOOL fNC;  // dropped on the non-client area
    BOOL fWide;
};
using LPDROPFILES = DROPFILES*;

void DragAcceptFiles(HWND hwnd, BOOL accept);
// The number of files when `file` is 0xFFFFFFFF; the length of a name without
// its zero when `buffer` is null; else the characters copied (the name is
// cut to fit `cch` with its zero). 0 for a bad handle or index.
UINT DragQueryFile(HDROP drop, UINT file, LPWSTR buffer, UINT cch);
// The drop point; TRUE when it is in the client area.
BOOL DragQueryPoint(HDROP drop, LPPOINT pt);
void DragFinish(HDROP drop);

namespace vesk {
// Builds an HDROP block (wide names) as a display back end hands it over;
// null when the list is empty.
HDROP MakeDropFiles(const std::vector<std::u16string>& paths, POINT pt, bool nonClient);
} // namespace vesk

// Icons of a file: an icon (.ico) file holds one icon, made in the large
// (SM_CXICON) and small (SM_CXSMICON) sizes from its nearest entry; other
// files, and icon files whose directory is cut short, hold none here. With `index` -1 and no output arrays the count;
// otherwise the icons written into each array given (up to `count` from
// `index`), which the caller destroys; 0 for a file that cannot be read.
UINT ExtractIconEx(LPCWSTR file, int index, HICON* large, HICON* small, UINT count);

// File operations of the shell. `pFrom` lists the paths, each ended by a
// zero and the list by one more; `pTo` likewise the targets. FO_RENAME
// gives the one item of `pFrom` the path in `pTo`; FO_MOVE and FO_COPY put
// each item into the folder `pTo` names when that is an existing folder,
// else (one item, or FOF_MULTIDESTFILES) at the path itself, creating its
// missing folders; a folder is copied with everything in it. When the
// target exists: with FOF_RENAMEONCOLLISION the item takes the first free
// name "title (2).ext", "title (3).ext", ...; else with FOF_NOCONFIRMATION a
// file replaces a file; else the item fails with ERROR_ALREADY_EXISTS. An
// item moved or renamed onto itself is left as it is. With
// FOF_WANTMAPPINGHANDLE `hNameMappings` receives, when an item took another
// name, a SHNAMEMAPPINGHANDLE that lists each such item's old and new path
// (freed with SHFreeNameMappings), else null. With FOF_ALLOWUNDO a
// deleted file or folder goes to the desktop's trash (the freedesktop.org
// trash under $XDG_DATA_HOME/Trash: the item under "files", a ".trashinfo"
// record with its original path and the deletion time under "info"), from
// where the file manager can restore it; without it the item is removed for
// good (a folder with everything in it). No question and no progress is
// shown. Returns 0 when every item went, else the error of the first that
// failed (the rest are still tried); fAnyOperationsAborted stays FALSE.
constexpr UINT FO_MOVE = 0x0001;
constexpr UINT FO_COPY = 0x0002;
constexpr UINT FO_DELETE = 0x0003;
constexpr UINT FO_RENAME = 0x0004;
using FILEOP_FLAGS = WORD;
constexpr FILEOP_FLAGS FOF_MULTIDESTFILES = 0x0001;
constexpr FILEOP_FLAGS FOF_SILENT = 0x0004;
constexpr FILEOP_FLAGS FOF_RENAMEONCOLLISION = 0x0008;
constexpr FILEOP_FLAGS FOF_NOCONFIRMATION = 0x0010;
constexpr FILEOP_FLAGS FOF_WANTMAPPINGHANDLE = 0x0020;
constexpr FILEOP_FLAGS FOF_ALLOWUNDO = 0x0040;
constexpr FILEOP_FLAGS FOF_FILESONLY = 0x0080;
constexpr FILEOP_FLAGS FOF_NOCONFIRMMKDIR = 0x0200;
constexpr FILEOP_FLAGS FOF_NOERRORUI = 0x0400;

struct SHFILEOPSTRUCT {
    HWND hwnd;
    UINT wFunc;
    LPCWSTR pFrom;
    LPCWSTR pTo;
    FILEOP_FLAGS fFlags;
    BOOL fAnyOperationsAborted;
    LPVOID hNameMappings;
    LPCWSTR lpszProgressTitle;
};
using LPSHFILEOPSTRUCT = SHFILEOPSTRUCT*;

int SHFileOperation(LPSHFILEOPSTRUCT operation);

// One item that took another name: its path as given and the path it got.
struct SHNAMEMAPPING {
    LPWSTR pszOldPath;
    LPWSTR pszNewPath;
    int cchOldPath;
    int cchNewPath;
};
using LPSHNAMEMAPPING = SHNAMEMAPPING*;
// What hNameMappings points to.
struct SHNAMEMAPPINGHANDLE {
    UINT uNumberOfMappings;
    LPSHNAMEMAPPING lpSHNameMapping;
};
void SHFreeNameMappings(HANDLE mappings);

namespace vesk {
// The trash folder FOF_ALLOWUNDO moves to ($XDG_DATA_HOME/Trash, else
// ~/.local/share/Trash), in program form.
std::u16string TrashFolder();
} // namespace vesk
