// The folder walks behind the Host members that list and search folders.
//
// Entries come in the order the system lists them; "." and ".." are never
// entries; a hidden folder is passed over while g_bIgnoreHiddenFolders is
// set (unless a caller asks for hidden ones). A file qualifies when it
// matches one of the ';'-separated masks (an empty mask matches nothing).
// A recursive walk enters every folder once, by device and inode, so a
// link that leads back up the tree ends instead of looping. A path with a
// NUL character in it names no folder.
#pragma once

#include "platform/base/CString.h"
#include "platform/base/findfile.h"

#include <string>
#include <vector>

// The paths (folder, '/', name) of the files under `folder` matching the
// masks, one entry for every mask a file matches, depth first where each
// subfolder is met. A `maximum` above 0 ends the walk once more than that
// many paths were collected; it is checked on entering a folder and before
// each entry, so the list can end up longer than the maximum.
void CollectMatchingFiles(const CString& folder, const CString& masks, std::vector<CString>& paths, bool recurse,
                          long maximum);

// The subfolders of `folder` (paths), hidden ones when `hiddenToo` or while
// hidden folders are shown. A folder that cannot be listed gives none.
std::vector<CString> ListSubfolders(const CString& folder, bool hiddenToo);

// Whether `name` matches one of the ';'-separated masks.
bool MatchesMaskList(const CString& masks, LPCTSTR name);

// One search of a folder that yields its qualifying entries one at a time:
// the state a FindFile object keeps between calls.
struct FolderSearch {
    FolderSearch() = default;
    FolderSearch(const FolderSearch&) = delete;
    FolderSearch& operator=(const FolderSearch&) = delete;
    ~FolderSearch() { Close(); }

    // Drops one trailing separator from the folder and searches it. True
    // when an entry qualified (it is in `data`); `started` tells whether
    // the folder could be listed at all.
    bool First(const CString& folder, const CString& mask, bool foldersToo);
    // The next qualifying entry; false when the search has ended.
    bool Next();
    void Close();

    CString folder;
    CString mask;
    bool foldersToo = false;
    bool started = false;
    HANDLE handle = nullptr;
    WIN32_FIND_DATA data{};
};

// The trace texts of the two search members (WriteTrace adds "Trace: "
// and the line end): the entry found, or "Not found" when the search
// yielded nothing, whether or not the folder could be listed.
CString FindFirstTraceText(const FolderSearch& search, bool found);
CString FindNextTraceText(const FolderSearch& search, bool found);
