/*
 * Runs folder searches as a snapshot taken up front. The first call splits the path into folder
 * and pattern, resolves the folder, collects the matching entries with their attributes, sorts
 * them and hands out the first. The rest wait in a FindObject behind the returned handle, and each
 * next call copies one out and moves its cursor. Files created, changed or deleted after the first
 * call therefore don't alter the results. The handle stays registered until it is closed, even
 * when the entries have run out.
 */
#include "platform/base/findfile.h"

#include "platform/base/file.h"
#include "platform/base/handle.h"
#include "platform/base/path.h"
#include "platform/base/utf.h"
#include "platform/base/wstring.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>

namespace vesk {
namespace {

class FindObject : public KernelObject {
public:
    // Complete and in final order before the handle is registered; later calls only read it.
    std::vector<WIN32_FIND_DATA> entries;
    std::size_t next = 0;
};

// Matching over a memo of (pattern position, name position) so that several
// '*' never cost more than pattern length times name length squared.
class PatternMatcher {
public:
    // Keeps the pointers, not copies, so both texts must outlive the matcher. The memo has one
    // extra row and column because either position may stand at the end of its text: 5 pattern and
    // 7 name characters need 6 * 8 = 48 cells.
    PatternMatcher(const char16_t* p, std::size_t pn, const char16_t* n, std::size_t nn, bool cs)
        : p_(p), pn_(pn), n_(n), nn_(nn), cs_(cs), memo_((pn + 1) * (nn + 1), 0)
    {
        for (std::size_t i = nn; i > 0; --i)
            if (n[i - 1] == u'.') {
                lastDot_ = i - 1;
                break;
            }
    }

    bool Match(std::size_t pi, std::size_t ni)
    {
        // 0 is not yet computed, 1 a match, 2 no match. The reference survives the recursion in
        // Compute because memo_ is never resized after construction.
        char& m = memo_[pi * (nn_ + 1) + ni];
        if (m) return m == 1;
        const bool r = Compute(pi, ni);
        m = r ? 1 : 2;
        return r;
    }

private:
    bool OnlyWildcardsFrom(std::size_t pi) const
    {
        for (; pi < pn_; ++pi)
            if (p_[pi] != u'*' && p_[pi] != u'?') return false;
        return true;
    }

    bool Compute(std::size_t pi, std::size_t ni)
    {
        if (pi == pn_) return ni == nn_;
        const char16_t c = p_[pi];
        if (c == u'*') {
            // A '*' before a dot stops short of the name's last dot, so
            // "*.txt" does not let the star swallow the extension.
            std::size_t limit = nn_;
            // Without this limit "*." would match "a.txt": the star could take all 5 characters
            // and the dot then match at the end of the name. With it the star stops at index 1,
            // the dot matches there, and "txt" is left over. The max keeps the loop running once,
            // with an empty star, when ni is already past the last dot.
            if (pi + 1 < pn_ && p_[pi + 1] == u'.' && lastDot_ != kNone) limit = std::max(ni, lastDot_);
            for (std::size_t k = ni; k <= limit; ++k)
                if (Match(pi + 1, k)) return true;
            return false;
        }
        if (c == u'?') {
            if (ni == nn_ || n_[ni] == u'.') return Match(pi + 1, ni);
            return Match(pi + 1, ni + 1);
        }
        if (c == u'.') {
            // The literal dot is tried first. A name without a dot gets through only at its end:
            // "*.*" matches "readme", while "*.txt" does not, since "txt" is more than wildcards.
            if (ni < nn_ && n_[ni] == u'.' && Match(pi + 1, ni + 1)) return true;
            // "name.*" and "name." also match "name".
            return ni == nn_ && OnlyWildcardsFrom(pi + 1);
        }
        if (ni == nn_) return false;
        const bool same = cs_ ? c == n_[ni] : ToLower16(c) == ToLower16(n_[ni]);
        return same && Match(pi + 1, ni + 1);
    }

    static constexpr std::size_t kNone = std::size_t(-1);
    const char16_t* p_;
    std::size_t pn_;
    const char16_t* n_;
    std::size_t nn_;
    bool cs_;
    std::size_t lastDot_ = kNone;
    std::vector<char> memo_;
};

bool HasWildcards(const std::u16string& s) { return s.find_first_of(u"*?") != std::u16string::npos; }

// Fills a find record; false when the name cannot be reported whole.
bool FillEntry(WIN32_FIND_DATA& d, const std::string& dir, const std::string& leaf)
{
    // `dir` must not be empty, as back() is called on it. The length test leaves room for the
    // terminating NUL written below.
    const std::u16string name = Utf8ToUtf16(leaf);
    if (name.size() >= std::size_t(MAX_PATH)) return false;
    std::string full = dir;
    if (full.back() != '/') full += '/';
    full += leaf;
    struct stat st;
    // stat follows a symbolic link; lstat is the fallback that still reports a link whose target
    // is missing, with the link's own data.
    if (stat(full.c_str(), &st) != 0 && lstat(full.c_str(), &st) != 0) return false; // vanished meanwhile
    d = {};
    d.dwFileAttributes = FileAttributesFromStat(st, leaf);
    FileTimesFromStat(st, &d.ftCreationTime, &d.ftLastAccessTime, &d.ftLastWriteTime);
    // Anything but a regular file reports size 0. A 5 GiB file splits into high 1 and low
    // 1073741824.
    const std::uint64_t size = S_ISREG(st.st_mode) ? std::uint64_t(st.st_size) : 0;
    d.nFileSizeHigh = DWORD(size >> 32);
    d.nFileSizeLow = DWORD(size);
    std::copy(name.begin(), name.end(), d.cFileName);
    d.cFileName[name.size()] = 0;
    return true;
}

bool IsRootFolder(const struct stat& st)
{
    // Device and inode together identify the folder, whatever path led to it.
    struct stat root;
    return stat("/", &root) == 0 && root.st_dev == st.st_dev && root.st_ino == st.st_ino;
}

} // namespace

bool MatchesFilePattern(const char16_t* pattern, std::size_t patternLength, const char16_t* name,
                        std::size_t nameLength, bool caseSensitive)
{
    return PatternMatcher(pattern, patternLength, name, nameLength, caseSensitive).Match(0, 0);
}

} // namespace vesk

HANDLE FindFirstFileEx(LPCWSTR fileName, FINDEX_INFO_LEVELS infoLevel, LPVOID findData, FINDEX_SEARCH_OPS searchOp,
                       LPVOID searchFilter, DWORD additionalFlags)
{
    using namespace vesk;
    if (!fileName || !findData || searchFilter ||
        (infoLevel != FindExInfoStandard && infoLevel != FindExInfoBasic) ||
        (searchOp != FindExSearchNameMatch && searchOp != FindExSearchLimitToDirectories)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    const bool dirsOnly = searchOp == FindExSearchLimitToDirectories;
    const bool caseSensitive = additionalFlags & FIND_FIRST_EX_CASE_SENSITIVE;

    const std::u16string text = RedirectPath(fileName);
    const std::size_t sep = text.find_last_of(u"/\\");
    std::u16string folder = sep == std::u16string::npos ? std::u16string() : text.substr(0, sep + 1);
    std::u16string pattern = sep == std::u16string::npos ? text : text.substr(sep + 1);
    if (sep == std::u16string::npos && pattern.size() >= 2 && pattern[1] == u':') {
        // "C:*.txt": the drive belongs to the folder part.
        folder = pattern.substr(0, 2);
        pattern = pattern.substr(2);
    }
    // Reached for an empty path, and for one that ends in a separator or is only a drive, such as
    // "dir/" or "C:".
    if (pattern.empty()) {
        SetLastError(text.empty() ? ERROR_PATH_NOT_FOUND : ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    std::string dir;
    if (!ResolveRedirectedPath(folder.empty() ? u"." : folder, dir)) return INVALID_HANDLE_VALUE;
    struct stat dst;
    if (stat(dir.c_str(), &dst) != 0 || !S_ISDIR(dst.st_mode)) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    // Checked after the folder, so a missing folder is reported ahead of a malformed name.
    if (pattern.find(u'\0') != std::u16string::npos || !IsValidUtf16(pattern)) {
        SetLastError(ERROR_INVALID_NAME);
        return INVALID_HANDLE_VALUE;
    }

    auto find = std::make_shared<FindObject>();
    WIN32_FIND_DATA d;
    // A plain name is looked up directly, without listing and sorting the folder.
    if (!HasWildcards(pattern)) {
        std::string leaf;
        if (FindEntryNoCase(dir, Utf16ToUtf8(pattern), leaf) && FillEntry(d, dir, leaf) &&
            (!dirsOnly || (d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)))
            find->entries.push_back(d);
    } else {
        std::unique_ptr<DIR, int (*)(DIR*)> listing(opendir(dir.c_str()), closedir);
        if (!listing) {
            FailFromErrno(errno);
            return INVALID_HANDLE_VALUE;
        }
        const bool root = IsRootFolder(dst);
        // Kept apart because sorting alone would not put them first: "!a" comes before ".".
        std::vector<WIN32_FIND_DATA> dots;
        while (dirent* e = readdir(listing.get())) {
            const bool dot = std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0;
            if (dot && root) continue;
            const std::u16string name = Utf8ToUtf16(e->d_name);
            if (!MatchesFilePattern(pattern.data(), pattern.size(), name.data(), name.size(), caseSensitive))
                continue;
            if (!FillEntry(d, dir, e->d_name)) continue;
            if (dirsOnly && !(d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
            (dot ? dots : find->entries).push_back(d);
        }
        // The second comparison settles names that differ only in case, such as "A" and "a", which
        // can share a folder here; otherwise their order would be unspecified.
        auto byName = [](const WIN32_FIND_DATA& a, const WIN32_FIND_DATA& b) {
            const std::size_t na = StrLen16(a.cFileName), nb = StrLen16(b.cFileName);
            const int c = CompareNoCase16(a.cFileName, na, b.cFileName, nb);
            if (c) return c < 0;
            return std::u16string_view(a.cFileName, na) < std::u16string_view(b.cFileName, nb);
        };
        std::sort(dots.begin(), dots.end(), byName); // "." before ".."
        std::sort(find->entries.begin(), find->entries.end(), byName);
        find->entries.insert(find->entries.begin(), dots.begin(), dots.end());
    }
    // No handle exists yet at this point, so a search without results leaves nothing to close.
    if (find->entries.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    *static_cast<WIN32_FIND_DATA*>(findData) = find->entries[0];
    // Entry 0 has just been handed out.
    find->next = 1;
    return RegisterHandle(std::move(find));
}

HANDLE FindFirstFile(LPCWSTR fileName, LPWIN32_FIND_DATA findData)
{
    return FindFirstFileEx(fileName, FindExInfoStandard, findData, FindExSearchNameMatch, nullptr, 0);
}

BOOL FindNextFile(HANDLE find, LPWIN32_FIND_DATA findData)
{
    auto f = vesk::LookupHandleAs<vesk::FindObject>(find);
    if (!f) return FALSE;
    if (!findData) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The cursor stays put at the end, so repeated calls keep answering ERROR_NO_MORE_FILES.
    if (f->next >= f->entries.size()) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    *findData = f->entries[f->next++];
    return TRUE;
}

BOOL FindClose(HANDLE find)
{
    // The lookup by type comes first so that a handle to some other kind of object is not
    // unregistered here.
    if (!vesk::LookupHandleAs<vesk::FindObject>(find)) return FALSE;
    vesk::UnregisterHandle(find);
    return TRUE;
}
