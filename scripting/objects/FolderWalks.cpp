/*
 * Lists folders in two ways: Walk collects all matching paths in one recursive call, while
 * FolderSearch keeps a find handle open and yields one entry per call. Both leave out the dot
 * entries, respect the hidden-folder setting and split masks through Walk::ForEachMask. A
 * FolderSearch must be started with First before Next can yield anything, and its handle stays
 * open until Close, a new First or the destructor.
 */
#include "scripting/objects/FolderWalks.h"

#include "app/shared/PathRoutines.h"
#include "app/shell/AppSettings.h"
#include "platform/base/file.h"
#include "platform/base/utf.h"

#include <set>
#include <utility>

#include <sys/stat.h>

namespace {

// A C string ends at its first NUL, so such a path would reach the system shortened and name
// another folder.
bool HasNul(const CString& text) { return text.View().find(u'\0') != std::u16string_view::npos; }

// Matches exactly "." and ".."; names such as ".git" or "..a" are ordinary entries.
bool IsDots(LPCTSTR name) { return name[0] == u'.' && (name[1] == 0 || (name[1] == u'.' && name[2] == 0)); }

bool IsFolder(const WIN32_FIND_DATA& data) { return (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }
bool IsHidden(const WIN32_FIND_DATA& data) { return (data.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) != 0; }

CString Join(const CString& folder, LPCTSTR name)
{
    CString path = folder;
    AppendPathComponent(path, name);
    return path;
}

// The identity of a folder as the system knows it (links followed).
bool FolderIdentity(const CString& folder, std::pair<dev_t, ino_t>& id)
{
    struct stat st {};
    if (stat(vesk::Utf16ToUtf8(folder.View()).c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    id = {st.st_dev, st.st_ino};
    return true;
}

// The state of one recursive walk. Masks and paths are references to the caller's objects, which
// must outlive it.
struct Walk {
    const CString& masks;
    std::vector<CString>& paths;
    bool recurse;
    long maximum;
    std::set<std::pair<dev_t, ino_t>> entered;

    // A maximum of 3 is full at the fourth path, and 0 or less means no limit. Paths already in
    // the caller's list count too.
    bool Full() const { return maximum > 0 && long(paths.size()) > maximum; }

    void Folder(const CString& folder)
    {
        std::pair<dev_t, ino_t> id;
        // The insertion fails for a folder entered before, which is what ends a loop of links.
        if (!FolderIdentity(folder, id) || !entered.insert(id).second) return;
        if (Full()) return;
        WIN32_FIND_DATA data{};
        HANDLE find = FindFirstFile(Join(folder, u"*"), &data);
        if (find == INVALID_HANDLE_VALUE) return;
        do {
            if (Full()) break;
            // In a do-while loop, continue goes to the FindNextFile condition, so the skipped
            // entry is left behind.
            if (IsDots(data.cFileName)) continue;
            if (IsFolder(data)) {
                // Subfolders are entered whatever their name, as masks apply to files only. This
                // folder's find handle stays open during the nested walk.
                if (recurse && !(IsHidden(data) && g_bIgnoreHiddenFolders)) Folder(Join(folder, data.cFileName));
                continue;
            }
            ForEachMask([&](const CString& mask) {
                if (vesk::MatchesFilePattern(mask.GetString(), size_t(mask.GetLength()), data.cFileName,
                                             vesk::StrLen16(data.cFileName)))
                    paths.push_back(Join(folder, data.cFileName));
            });
        } while (FindNextFile(find, &data));
        FindClose(find);
    }

    template <class F>
    void ForEachMask(F f) const
    {
        std::u16string_view list = masks.View();
        // For ";*.cpp;;*.h" the callback gets "*.cpp" and then "*.h": the leading separator is
        // dropped here and the empty mask in the middle is skipped below.
        if (!list.empty() && list.front() == u';') list.remove_prefix(1);
        while (!list.empty()) {
            size_t end = list.find(u';');
            std::u16string_view mask = list.substr(0, end);
            if (!mask.empty()) f(CString(std::u16string(mask).c_str()));
            if (end == std::u16string_view::npos) break;
            list.remove_prefix(end + 1);
        }
    }
};

bool Qualifies(const FolderSearch& search)
{
    const WIN32_FIND_DATA& data = search.data;
    if (IsDots(data.cFileName)) return false;
    // Folders are not tested against the mask, only against the caller's choice and the
    // hidden-folder setting.
    if (IsFolder(data)) return search.foldersToo && !(IsHidden(data) && g_bIgnoreHiddenFolders);
    return MatchesMaskList(search.mask, data.cFileName);
}

} // namespace

bool MatchesMaskList(const CString& masks, LPCTSTR name)
{
    // Only fills the reference member that Walk requires; no folder is walked here.
    std::vector<CString> none;
    Walk walk{masks, none, false, 0, {}};
    bool match = false;
    const size_t length = vesk::StrLen16(name);
    walk.ForEachMask([&](const CString& mask) {
        match = match || vesk::MatchesFilePattern(mask.GetString(), size_t(mask.GetLength()), name, length);
    });
    return match;
}

void CollectMatchingFiles(const CString& folder, const CString& masks, std::vector<CString>& paths, bool recurse,
                          long maximum)
{
    if (HasNul(folder) || folder.IsEmpty()) return;
    Walk walk{masks, paths, recurse, maximum, {}};
    walk.Folder(folder);
}

std::vector<CString> ListSubfolders(const CString& folder, bool hiddenToo)
{
    std::vector<CString> result;
    if (HasNul(folder) || folder.IsEmpty()) return result;
    WIN32_FIND_DATA data{};
    HANDLE find = FindFirstFile(Join(folder, u"*"), &data);
    if (find == INVALID_HANDLE_VALUE) return result;
    do {
        if (IsDots(data.cFileName) || !IsFolder(data)) continue;
        if (IsHidden(data) && g_bIgnoreHiddenFolders && !hiddenToo) continue;
        result.push_back(Join(folder, data.cFileName));
    } while (FindNextFile(find, &data));
    FindClose(find);
    return result;
}

bool FolderSearch::First(const CString& folderIn, const CString& maskIn, bool foldersTooIn)
{
    // Ends an earlier search first, so the object can be reused without losing its open handle.
    Close();
    folder = folderIn;
    if (!folder.IsEmpty() && (folder.Right(1) == u"\\" || folder.Right(1) == u"/"))
        folder = folder.Left(folder.GetLength() - 1);
    mask = maskIn;
    foldersToo = foldersTooIn;
    started = false;
    if (folder.IsEmpty() || HasNul(folder) || HasNul(mask)) return false;
    // Everything is listed and Qualifies applies the mask, because the mask may be a list and does
    // not apply to folders.
    handle = FindFirstFile(folder + u"/*.*", &data);
    if (handle == INVALID_HANDLE_VALUE) {
        // Next and Close take null as the sign of no search, so the invalid handle value must not
        // be kept.
        handle = nullptr;
        return false;
    }
    started = true;
    // FindFirstFile has already read the first entry into data; going straight to Next would lose
    // it.
    if (Qualifies(*this)) return true;
    return Next();
}

bool FolderSearch::Next()
{
    if (!handle) return false;
    while (FindNextFile(handle, &data))
        if (Qualifies(*this)) return true;
    return false;
}

void FolderSearch::Close()
{
    if (handle) FindClose(handle);
    // Cleared so that a second Close, or the destructor after it, does nothing.
    handle = nullptr;
}

CString FindFirstTraceText(const FolderSearch& search, bool found)
{
    CString text = u"findFirstFile(\"" + search.folder + u"\", \"" + search.mask + u"\") - ";
    return text + (found ? CString(u"Found: ") + search.data.cFileName : CString(u"Not found"));
}

CString FindNextTraceText(const FolderSearch& search, bool found)
{
    return CString(u"findNextFile(...)") +
           (found ? CString(u" - Found: ") + search.data.cFileName : CString(u" - Not found"));
}
