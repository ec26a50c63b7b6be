/*
 * Takes paths apart, joins them and asks the file system about them. The text routines accept both
 * '/' and '\' and find their place through LastSeparator, NextPathElement and UncRootElement.
 * Routines that must tell a folder from a file, or learn the stored spelling of a name, also query
 * the disk, so their answer can change with what is there. The registered extensions are shared
 * between threads under g_extLock and decide where a name with several dots is split.
 */
#include "app/shared/PathRoutines.h"

#include "app/shared/AppServices.h"
#include "app/shared/NamedFolders.h"
#include "app/shared/CPathParts.h"
#include "platform/base/environment.h"
#include "platform/base/file.h"
#include "platform/base/fileops.h"
#include "platform/base/findfile.h"
#include "platform/base/handle.h"
#include "platform/base/registry.h"
#include "platform/base/wintime.h"
#include "platform/base/wstring.h"

#include <mutex>
#include <set>
#include <string>
#include <vector>

int g_bMapUncPaths = 0;

namespace {

// The longest path, in characters, that the file system takes.
constexpr int kMaxPathChars = 4096;

bool IsSep(TCHAR c) { return c == u'/' || c == u'\\'; }
bool IsEmpty(LPCTSTR s) { return !s || !*s; }

bool IsUnc(const CString& s) { return s.GetLength() >= 2 && IsSep(s[0]) && IsSep(s[1]); }
bool HasDrive(const CString& s) { return s.GetLength() >= 2 && s[1] == u':' && iswalpha(s[0]); }

bool StartsWithNoCase(const CString& s, LPCTSTR prefix)
{
    const int n = lstrlen(prefix);
    return s.GetLength() >= n && vesk::CompareNoCase16(s.GetString(), n, prefix, n) == 0;
}

bool IsFolder(LPCTSTR path)
{
    const DWORD a = GetFileAttributes(path);
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

std::mutex g_extLock;
// Callers must hold g_extLock for as long as they use the reference.
std::set<std::u16string>& RegisteredExtensions()
{
    static std::set<std::u16string> s;
    return s;
}

std::u16string Lower(std::u16string_view s)
{
    std::u16string r(s);
    for (auto& c : r) c = vesk::ToLower16(c);
    return r;
}

// ext starts with its dot and is matched whole, without regard to case; an entry registered
// without the dot is never found.
bool IsRegisteredExtension(std::u16string_view ext)
{
    std::lock_guard<std::mutex> g(g_extLock);
    const auto& s = RegisteredExtensions();
    return !s.empty() && s.count(Lower(ext));
}

// The index of the extension within the file name starting at `nameStart`,
// or -1.
int ExtensionIndex(const CString& path, int nameStart)
{
    const std::u16string_view v = path.View();
    if (nameStart < path.GetLength() && v[nameStart] == u'.') return nameStart;
    // The leftmost registered tail wins over the last dot: with ".tar.gz" registered "a.tar.gz"
    // gives 1, otherwise 5.
    for (int i = nameStart; i < path.GetLength(); ++i)
        if (v[i] == u'.' && IsRegisteredExtension(v.substr(i))) return i;
    const int dot = path.ReverseFind(u'.');
    // A dot before nameStart belongs to a folder, as in "v1.2/readme".
    return dot >= nameStart ? dot : -1;
}

// The name as the folder listing spells it, when the path names one entry.
bool ListedName(const CString& path, CString& name)
{
    // A pattern would make FindFirstFile answer with whichever entry matches first.
    if (path.FindOneOf(u"*?") >= 0) return false;
    WIN32_FIND_DATA fd;
    HANDLE h = FindFirstFile(path, &fd);
    if (h == INVALID_HANDLE_VALUE) return false;
    FindClose(h);
    name = fd.cFileName;
    return true;
}

// The first element of a path for comparing roots, and where the rest begins.
CString RootElement(const CString& p, int& pos)
{
    CString first;
    if (IsUnc(p)) {
        pos = UncRootElement(p, 0, first);
    } else if (!p.IsEmpty() && IsSep(p[0])) {
        // The separator alone is the root; pos stays 0 because NextPathElement skips one leading
        // separator itself.
        first = u"/";
        pos = 0;
    } else {
        pos = NextPathElement(p, 0, first);
    }
    return first;
}

// The non-empty elements from `pos` on.
std::vector<CString> Elements(const CString& p, int pos)
{
    std::vector<CString> out;
    // NextPathElement moves on by at least one character while pos is inside the text, so the loop
    // ends. Doubled separators give empty elements, which are dropped: "a//b" gives "a" and "b".
    while (pos < p.GetLength()) {
        CString e;
        pos = NextPathElement(p, pos, e);
        if (!e.IsEmpty()) out.push_back(e);
    }
    return out;
}

} // namespace

// Callers rely on -1 for a path without a separator: adding 1 gives 0, the start of a bare file
// name.
int LastSeparator(const CString& path)
{
    for (int i = path.GetLength() - 1; i >= 0; --i)
        if (IsSep(path[i])) return i;
    return -1;
}

// --- File-name parts ----------------------------------------------------------

void RegisterFileExtension(LPCTSTR extension)
{
    if (IsEmpty(extension)) return;
    std::lock_guard<std::mutex> g(g_extLock);
    RegisteredExtensions().insert(Lower(extension));
}

void UnregisterFileExtension(LPCTSTR extension)
{
    if (IsEmpty(extension)) return;
    std::lock_guard<std::mutex> g(g_extLock);
    RegisteredExtensions().erase(Lower(extension));
}

// The result points at the dot inside the caller's own text and lives as long as that text; null
// means no extension.
LPCTSTR FindFileExtension(LPCTSTR name)
{
    if (IsEmpty(name)) return nullptr;
    const CString path(name);
    const int nameStart = LastSeparator(path) + 1;
    // A leading dot is judged on the file name, so "./src" and "../a" are
    // not taken for extensions.
    if (path[nameStart] == u'.') return name + nameStart;
    // A folder such as "lib.d" has no extension, whatever its name looks like.
    if (IsFolder(name)) return nullptr;
    const int i = ExtensionIndex(path, nameStart);
    return i >= 0 ? name + i : nullptr;
}

bool GetExtensionPart(LPCTSTR path, CString& out)
{
    LPCTSTR ext = FindFileExtension(path);
    if (!ext) return false;
    out = ext + 1;
    return true;
}

bool GetFileNamePart(LPCTSTR path, CString& out)
{
    if (IsEmpty(path)) return false;
    const CString p(path);
    const CString name = p.Mid(LastSeparator(p) + 1);
    if (name.IsEmpty()) return false;
    // The disk's spelling is preferred; a name that is not there, or a pattern, is taken as
    // written.
    if (!ListedName(p, out)) out = name;
    return true;
}

// extension is written only when there is one, so callers should pass it empty. A name such as
// ".profile" is all extension: its title is empty and the result false.
bool SplitFileName(LPCTSTR path, CString& title, CString& extension)
{
    CString name;
    if (!GetFileNamePart(path, name)) return false;
    const int i = IsFolder(path) ? -1 : ExtensionIndex(name, 0);
    if (i >= 0) {
        title = name.Left(i);
        extension = name.Mid(i + 1);
    } else {
        title = name;
    }
    return !title.IsEmpty();
}

bool GetFileTitlePart(LPCTSTR path, CString& out)
{
    CString ext;
    out.Empty();
    SplitFileName(path, out, ext);
    return !out.IsEmpty();
}

// True means that the path has a file name, not that the disk corrected it; an unlisted name is
// kept.
bool CorrectFileNameCase(CString& path)
{
    const int sep = LastSeparator(path);
    if (sep + 1 >= path.GetLength()) return false;
    CString listed;
    if (ListedName(path, listed)) path = path.Left(sep + 1) + listed;
    return true;
}

// An existing folder is its own folder part; otherwise the last element is cut, so a folder that
// does not exist loses its own name.
bool GetFolderPart(LPCTSTR path, CString& out)
{
    out.Empty();
    if (IsEmpty(path)) return false;
    const CString p(path);
    if (IsFolder(path))
        out = p;
    else if (const int sep = LastSeparator(p); sep >= 0)
        out = p.Left(sep);
    return !out.IsEmpty();
}

bool GetParentPath(LPCTSTR path, CString& out)
{
    const CString p(path ? path : u"");
    const int sep = LastSeparator(p);
    out = sep >= 0 ? p.Left(sep) : p;
    return !out.IsEmpty();
}

// Unlike GetParentPath, one trailing separator is dropped first and a path without a separator
// gives nothing: "a/b/" gives "a" here and "a/b" there, "a" gives an empty text here and "a"
// there.
bool GetParentFolder(LPCTSTR path, CString& out)
{
    CString p(path ? path : u"");
    RemoveTrailingSeparator(p);
    const int sep = LastSeparator(p);
    out = sep >= 0 ? p.Left(sep) : CString();
    return !out.IsEmpty();
}

bool TruncateAtLastSeparator(CString& path)
{
    const int sep = LastSeparator(path);
    if (sep >= 0) path = path.Left(sep);
    return !path.IsEmpty();
}

void AppendPathComponent(CString& path, LPCTSTR name)
{
    if (IsEmpty(name)) {
        RemoveTrailingSeparator(path);
        return;
    }
    // The separator that name brings replaces the one at the end of path: "C:/a/" and "\b" give
    // "C:/a\b".
    if (IsSep(name[0]))
        RemoveTrailingSeparator(path);
    else if (!EndsWithSeparator(path))
        path += u'/';
    path += name;
}

void RemoveTrailingSeparator(CString& path)
{
    if (EndsWithSeparator(path)) path.Delete(path.GetLength() - 1);
}

bool EndsWithSeparator(LPCTSTR text)
{
    const int n = text ? lstrlen(text) : 0;
    return n > 0 && IsSep(text[n - 1]);
}

bool EndsWithBackslash(LPCTSTR text)
{
    const int n = text ? lstrlen(text) : 0;
    return n > 0 && text[n - 1] == u'\\';
}

bool IsBlankText(LPCTSTR text)
{
    for (LPCTSTR p = text; p && *p; ++p)
        if (!iswspace(*p)) return false;
    return true;
}

// Stricter than the opposite of IsBlankText: a text of control characters such as 0x01 is not
// blank, yet has nothing visible.
bool HasVisibleText(LPCTSTR text)
{
    for (LPCTSTR p = text; p && *p; ++p)
        if (!iswspace(*p) && !iswcntrl(*p)) return true;
    return false;
}

bool MakeSolutionPath(LPCTSTR folder, LPCTSTR name, CString& out)
{
    out = folder ? folder : u"";
    RemoveTrailingSeparator(out);
    if (IsEmpty(name) || !IsSep(name[0])) out += u'/';
    out += name ? name : u"";
    out += u".solution";
    return true;
}

bool SplitDirectoryAndName(LPCTSTR path, CString& folder, CString& name)
{
    if (IsEmpty(path)) return false;
    CString p(path);
    // GetOnDiskPath leaves p alone when the path does not exist, so the split then works on the
    // text as given. Network paths are split without a disk query.
    if (!IsUnc(p)) GetOnDiskPath(path, p);
    const int sep = LastSeparator(p);
    if (sep < 0 || p.GetLength() >= kMaxPathChars) return false;
    folder = p.Left(sep);
    name = p.Mid(sep + 1);
    return true;
}

// --- File system ----------------------------------------------------------------

bool CreateDirectoryPath(LPCTSTR path)
{
    if (IsEmpty(path)) return false;
    CString p = path[0] == u'@' ? ExpandNamedPath(path, 0) : CString(path);
    if (!p.IsEmpty() && p[0] == u'@') {
        // A name nobody registered: never a stray "@Name" folder in the
        // current one.
        SetLastError(ERROR_PATH_NOT_FOUND);
        return false;
    }
    while (p.GetLength() > 1 && EndsWithSeparator(p)) RemoveTrailingSeparator(p);
    // Only a missing parent is worth another try: the parent is made first, by this same routine,
    // then the folder. For "/a/b/c" with only "/a" there, the inner call makes "/a/b".
    if (!CreateDirectory(p, nullptr) && GetLastError() == ERROR_PATH_NOT_FOUND) {
        CString parent = p;
        RemoveLastElement(parent);
        // RemoveLastElement leaves a path without a separator as it is; the length test then stops
        // the recursion.
        if (parent.GetLength() < p.GetLength() && !parent.IsEmpty() && CreateDirectoryPath(parent))
            CreateDirectory(p, nullptr);
    }
    // Success is the folder being there: an existing file of that name, a
    // refused permission or a name too long all fail.
    return IsFolder(p);
}

bool GetPathRoot(LPCTSTR path, CString& out)
{
    out.Empty();
    if (IsEmpty(path)) return false;
    // Unlike CreateDirectoryPath this may stop to ask the user, so call it where a prompt can
    // appear. A refused name comes back empty.
    const CString p = path[0] == u'@' ? ExpandNamedPath(path, 1) : CString(path);
    if (p.IsEmpty() || p[0] == u'@') return false;
    if (IsUnc(p)) {
        CString root;
        // "//server/share/x" gives the root "//server/share" and end 14; the separator found there
        // is kept, and where the text ends a '/' is added.
        const int end = UncRootElement(p, 0, root);
        out = root + (end < p.GetLength() ? p[end] : u'/');
    } else if (HasDrive(p)) {
        out = p.Left(2) + (p.GetLength() > 2 && IsSep(p[2]) ? p[2] : u'/');
    } else if (IsSep(p[0])) {
        out = CString(p[0]);
    }
    return !out.IsEmpty();
}

bool ToLongPathName(LPCTSTR path, CString& out)
{
    if (IsEmpty(path)) return false;
    // This call answers the size with the terminator, the second one the length without it, so n
    // >= need means that the path grew in between.
    const DWORD need = GetLongPathName(path, nullptr, 0);
    if (need == 0) return false;
    CString r;
    const DWORD n = GetLongPathName(path, r.GetBuffer(static_cast<int>(need)), need);
    r.ReleaseBuffer(n < need ? static_cast<int>(n) : 0);
    if (n == 0 || n >= need) return false;
    out = r;
    return true;
}

bool GetFullLongPath(CString& buffer, LPCTSTR name)
{
    if (IsEmpty(name)) return false;
    const DWORD need = GetFullPathName(name, 0, nullptr, nullptr);
    CString full;
    const DWORD n = need ? GetFullPathName(name, need, full.GetBuffer(static_cast<int>(need)), nullptr) : 0;
    full.ReleaseBuffer(n && n < need ? static_cast<int>(n) : 0);
    if (n == 0 || n >= need) {
        // Without a full path the caller still gets the name it passed in, together with false.
        buffer = name;
        return false;
    }
    // GetLongPathName fails for a path that does not exist, so a file still to be created keeps
    // its full path.
    if (!ToLongPathName(full, buffer)) buffer = full;
    return true;
}

bool GetOnDiskPath(LPCTSTR path, CString& out)
{
    if (IsEmpty(path)) return false;
    CString p(path);
    if (StartsWithNoCase(p, u"file:")) {
        p = p.Mid(5);
        // "file:///home/x" names "/home/x", not a network root.
        if (p.GetLength() >= 3 && IsSep(p[0]) && IsSep(p[1]) && IsSep(p[2])) p = p.Mid(2);
    }
    if (GetFileAttributes(p) == INVALID_FILE_ATTRIBUTES) return false;
    return ToLongPathName(p, out);
}

bool IsFileOlderThan(LPCTSTR path, const WIN32_FIND_DATA& findData)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    // A file whose times cannot be had, a missing one above all, counts as older.
    if (IsEmpty(path) || !GetFileAttributesEx(path, GetFileExInfoStandard, &data)) return true;
    return CompareFileTime(&data.ftLastWriteTime, &findData.ftLastWriteTime) < 0;
}

bool TouchFile(LPCTSTR path)
{
    if (IsEmpty(path)) return false;
    HANDLE h = CreateFile(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    const BOOL ok = SetFileTime(h, nullptr, nullptr, &now);
    CloseHandle(h);
    return ok;
}

bool ResolveShortcut(CString& path)
{
    // Judged on the text: a link to a folder is itself a folder.
    const int len = path.GetLength();
    // At least one character must stand before ".lnk"; a separator there means that the file is
    // named ".lnk" itself.
    if (len < 5 || IsSep(path[len - 5]) || path.Right(4).CompareNoCase(u".lnk") != 0) return false;
    // Access 0 asks for no right to read or write, which is enough to query the name;
    // FILE_FLAG_BACKUP_SEMANTICS lets a link that leads to a folder be opened.
    HANDLE h = CreateFile(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                          FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    CString target;
    const DWORD need = GetFinalPathNameByHandle(h, nullptr, 0, FILE_NAME_NORMALIZED);
    const DWORD n = need ? GetFinalPathNameByHandle(h, target.GetBuffer(static_cast<int>(need)), need,
                                                    FILE_NAME_NORMALIZED)
                         : 0;
    target.ReleaseBuffer(n && n < need ? static_cast<int>(n) : 0);
    CloseHandle(h);
    if (n == 0 || n >= need) return false;
    path = target;
    return true;
}

bool GetHtmlOpenCommand(CString& out)
{
    LPCTSTR key = u"htmlfile\\shell\\open\\command";
    LONG size = 0;
    if (RegQueryValue(HKEY_CLASSES_ROOT, key, nullptr, &size) != ERROR_SUCCESS) return false;
    CString value;
    const int chars = static_cast<int>(size / sizeof(WCHAR));
    if (RegQueryValue(HKEY_CLASSES_ROOT, key, value.GetBuffer(chars), &size) != ERROR_SUCCESS) {
        value.ReleaseBuffer(0);
        return false;
    }
    value.ReleaseBuffer();
    out = value;
    return true;
}

bool GetEnvironmentString(LPCTSTR name, CString& out)
{
    if (IsEmpty(name)) return false;
    WCHAR first[MAX_PATH];
    SetLastError(ERROR_SUCCESS); // an empty value also answers 0
    const DWORD n = GetEnvironmentVariable(name, first, MAX_PATH);
    if (n == 0 && GetLastError() == ERROR_ENVVAR_NOT_FOUND) return false;
    // A count below MAX_PATH is the length that was copied; otherwise it is the size needed,
    // terminator included.
    if (n < MAX_PATH) {
        out = CString(first, static_cast<int>(n));
        return true;
    }
    CString value;
    const DWORD m = GetEnvironmentVariable(name, value.GetBuffer(static_cast<int>(n)), n);
    value.ReleaseBuffer(m < n ? static_cast<int>(m) : 0);
    if (m >= n) return false; // changed between the two calls
    out = value;
    return true;
}

char* ReadTextLine(char* buffer, int size, FILE* stream)
{
    if (!buffer || size < 2 || !stream) return nullptr;
    int used = 0;
    // One place is kept for the closing zero, so a line longer than the buffer comes back in
    // pieces, of which only the last ends in '\n'.
    while (used < size - 1) {
        const int c = std::fgetc(stream);
        if (c == EOF) break;
        if (c == '\r' || c == '\n') {
            if (c == '\r') {
                // A '\r' may stand alone or open a "\r\n" pair; a character that is not part of
                // the pair goes back for the next read.
                const int next = std::fgetc(stream);
                if (next != '\n' && next != EOF) std::ungetc(next, stream);
            }
            buffer[used++] = '\n';
            break;
        }
        buffer[used++] = static_cast<char>(c);
    }
    buffer[used] = 0;
    return used ? buffer : nullptr;
}

int GetTabSizeForFile(LPCTSTR path)
{
    LPCTSTR ext = FindFileExtension(path);
    // The lookup key is the lower-case extension with its dot, such as ".cpp"; a name without an
    // extension asks under ".".
    const CString key = ext ? CString(ext).MakeLower() : CString(u".");
    if (auto width = AppServices::TabSizeForExtension(key)) return *width;
    return AppServices::DefaultTabWidth();
}

// --- Combining paths --------------------------------------------------------------

bool GetFullPath(LPCTSTR relative, CString& out, LPCTSTR base)
{
    const CString rel(relative ? relative : u"");
    if (rel.GetLength() > 1) {
        if (rel[0] == u'@') {
            out = ExpandNamedPath(rel, 0);
            return true;
        }
        if (IsUnc(rel)) {
            MapToDriveBasedPath(rel, out);
            return true;
        }
        if (HasDrive(rel) || StartsWithNoCase(rel, u"http:") || StartsWithNoCase(rel, u"file:") ||
            StartsWithNoCase(rel, u"ftp:")) {
            out = rel;
            return true;
        }
    }
    // Only '/' makes a rooted path here; a single leading '\' is taken relative to base, which is
    // how GetRelativePath writes its results.
    if (!rel.IsEmpty() && rel[0] == u'/') {
        out = rel;
        return true;
    }
    out = ExpandNamedPath(base ? base : u"", 0);
    RemoveTrailingSeparator(out);
    int pos = 0;
    while (pos < rel.GetLength()) {
        CString element;
        pos = NextPathElement(rel, pos, element);
        if (element.IsEmpty()) continue;
        if (element == u"..") {
            RemoveLastElement(out);
        } else {
            out += u'/';
            out += element;
        }
    }
    return !out.IsEmpty();
}

// Appends to out rather than replacing it; pass it empty to get the relative path alone.
bool GetRelativePath(LPCTSTR base, LPCTSTR target, CString& out)
{
    const CString b = ExpandNamedPath(base ? base : u"", 0);
    const CString t = ExpandNamedPath(target ? target : u"", 0);
    int bPos = 0, tPos = 0;
    const CString bFirst = RootElement(b, bPos);
    const CString tFirst = RootElement(t, tPos);
    // Different roots, such as two drives, have no relative path between them; the full target is
    // used.
    if (!bFirst.IsEmpty() && !tFirst.IsEmpty() && bFirst.CompareNoCase(tFirst) != 0) {
        out += t;
        return !out.IsEmpty();
    }
    const std::vector<CString> be = Elements(b, bPos);
    const std::vector<CString> te = Elements(t, tPos);
    std::size_t same = 0;
    while (same < be.size() && same < te.size() && be[same].CompareNoCase(te[same]) == 0) ++same;
    CString rel;
    // The result starts with '\' and goes on with '/'. Base "C:/a/b" and target "C:/a/c" share
    // "a"; the leftover "b" gives "\..", then "/c" follows: "\../c". GetFullPath with the same
    // base leads back to "C:/a/c".
    for (std::size_t k = same; k < be.size(); ++k) rel += rel.IsEmpty() ? u"\\.." : u"/..";
    for (std::size_t k = same; k < te.size(); ++k) rel += (rel.IsEmpty() ? u"\\" : u"/") + te[k];
    out += rel;
    return !out.IsEmpty();
}

bool MapToDriveBasedPath(LPCTSTR path, CString& out)
{
    out = !IsEmpty(path) && path[0] == u'@' ? ExpandNamedPath(path, 0) : CString(path ? path : u"");
    return !g_bMapUncPaths;
}

CString GetUncPath(const CPathParts& parts) { return parts.Join(); }

int NextPathElement(LPCTSTR path, int position, CString& out)
{
    out.Empty();
    if (!path) return position;
    const int n = lstrlen(path);
    if (position < 0 || position >= n) return n;
    // One leading separator is skipped and the returned position stands on the next one, so calls
    // can be chained: "a/b" gives "a" and 1, then "b" and 3.
    if (IsSep(path[position])) ++position;
    int end = position;
    while (end < n && !IsSep(path[end])) ++end;
    out = CString(path + position, end - position);
    return end;
}

int UncRootElement(LPCTSTR path, int position, CString& out)
{
    out.Empty();
    if (!path) return position;
    const int n = lstrlen(path);
    if (position < 0 || position > n) return n;
    int end = position;
    while (end < n && IsSep(path[end])) ++end;
    // The first pass takes the server, the second the share; for "//server" alone the second finds
    // nothing and the whole text is the root.
    for (int k = 0; k < 2; ++k) {
        if (k && end < n) ++end; // the separator between server and share
        while (end < n && !IsSep(path[end])) ++end;
    }
    out = CString(path + position, end - position);
    return end;
}

void RemoveLastElement(CString& path)
{
    const int sep = LastSeparator(path);
    // "/a" becomes empty, while "a" stays as it is.
    if (sep >= 0) path = path.Left(sep);
}

CString SeparatorsToDots(CString path)
{
    path.Replace(u'/', u'.');
    path.Replace(u'\\', u'.');
    return path;
}
