/*
 * Keeps a table of "@Name" keys for folders, shortens full paths to their named form and expands
 * them back. One static table behind a mutex is shared by all of it, and each change to its list
 * also clears the cache of shortened paths, which could otherwise give out old names. The list
 * runs from the longest folder to the shortest, so the first match is the most specific one. Disk
 * checks and the folder prompt run without the lock. The lookups for files and scripts expand a
 * named path first, then may try a program folder.
 */
#include "app/shared/NamedFolders.h"

#include "app/shell/AppFolders.h"
#include "app/shared/AppServices.h"
#include "app/shared/OutputLines.h"
#include "app/shared/PathRoutines.h"
#include "platform/base/collections.h"
#include "platform/base/file.h"
#include "platform/base/fileops.h"
#include "platform/base/wstring.h"

#include <map>
#include <mutex>
#include <string>
#include <vector>

// Switches off only the shortening, in ToNamedPath and TranslateOutputPaths; ExpandNamedPath does
// not test it, so stored named paths still open when it is 0.
int g_bNamedDirectoriesEnabled = 1;

namespace {

struct Entry {
    CString key;    // "@Name"
    CString folder; // no trailing separator, '/' separators
};

struct Table {
    std::mutex lock;
    std::vector<Entry> list;           // longest folder first
    // Kept apart from the list, so a name's flags stay when its folder is dropped.
    std::map<std::u16string, int> flags; // by lower-cased key
    // Holds matches only, keyed by the path exactly as given; another case or separator makes
    // another entry.
    std::map<std::u16string, CString> cache;
};

Table& T()
{
    static Table t;
    return t;
}

bool IsSep(TCHAR c) { return c == u'/' || c == u'\\'; }

std::u16string Lower(const CString& s)
{
    std::u16string r(s.View());
    for (auto& c : r) c = vesk::ToLower16(c);
    return r;
}

// Accepts a name with or without the '@': " Docs " gives "@Docs". An empty name gives "@" alone,
// which SetNamedDirectory refuses by its length.
CString KeyOf(LPCTSTR name)
{
    CString key(name ? name : u"");
    key.Trim();
    if (key.IsEmpty() || key[0] != u'@') key.Insert(0, u'@');
    return key;
}

bool SameKey(const CString& a, const CString& b) { return a.CompareNoCase(b) == 0; }

// `text` begins with the whole `key` ("@Name" followed by a separator or the end).
bool KeyMatches(const CString& text, const CString& key)
{
    const int n = key.GetLength();
    return text.GetLength() >= n && vesk::CompareNoCase16(text.GetString(), n, key.GetString(), n) == 0 &&
           (text.GetLength() == n || IsSep(text[n]));
}

bool SameChar(TCHAR a, TCHAR b, bool matchCase)
{
    if (IsSep(a) && IsSep(b)) return true;
    return matchCase ? a == b : vesk::ToLower16(a) == vesk::ToLower16(b);
}

// `folder` is written at `text[at]`, as a whole: the next character (if any)
// is a separator or, with `looseEnd`, anything that cannot continue a name.
bool FolderAt(const CString& text, int at, const CString& folder, bool matchCase, bool looseEnd)
{
    const int n = folder.GetLength();
    if (n == 0 || text.GetLength() - at < n) return false;
    // Characters are compared one by one because either separator may stand for the other. With
    // the folder "C:/Work", "C:\work\a" matches when case is ignored, but "C:/Workshop" fails at
    // the end check below.
    for (int k = 0; k < n; ++k)
        if (!SameChar(text[at + k], folder[k], matchCase)) return false;
    if (text.GetLength() == at + n) return true;
    const TCHAR next = text[at + n];
    if (IsSep(next)) return true;
    return looseEnd && !iswalnum(next) && !wcschr(u"._-~@$#+", next);
}

// Under the table's lock.
void InsertSorted(Table& t, Entry e)
{
    // Skips folders of equal length too, so among equals the earlier entry keeps precedence.
    auto it = t.list.begin();
    while (it != t.list.end() && it->folder.GetLength() >= e.folder.GetLength()) ++it;
    t.list.insert(it, std::move(e));
}

void RemoveKey(Table& t, const CString& key)
{
    std::erase_if(t.list, [&](const Entry& e) { return SameKey(e.key, key); });
}

CString CleanFolder(LPCTSTR path)
{
    CString folder(path ? path : u"");
    folder.Trim();
    folder.Replace(u'\\', u'/');
    // A lone "/" is left as it is, since stripping it would leave an empty folder, which means
    // none.
    if (folder.GetLength() > 1) RemoveTrailingSeparator(folder);
    return folder;
}

bool Exists(LPCTSTR path) { return GetFileAttributes(path) != INVALID_FILE_ATTRIBUTES; }

// The entry whose key begins `text`, copied out of the table.
bool FindEntry(const CString& text, Entry& found)
{
    Table& t = T();
    std::lock_guard<std::mutex> g(t.lock);
    for (const Entry& e : t.list) {
        if (KeyMatches(text, e.key)) {
            found = e;
            return true;
        }
    }
    return false;
}

std::vector<Entry> Snapshot()
{
    Table& t = T();
    std::lock_guard<std::mutex> g(t.lock);
    return t.list;
}

// The key at the start of a named path: '@' and the text up to a separator.
CString LeadingName(const CString& path)
{
    int end = 0;
    while (end < path.GetLength() && !IsSep(path[end])) ++end;
    return path.Left(end);
}

// The folder reached from `folder` by a run such as "../" or "./../".
CString ApplyRun(CString folder, const CString& run)
{
    int pos = 0;
    while (pos < run.GetLength()) {
        CString element;
        pos = NextPathElement(run, pos, element);
        if (element == u"..")
            RemoveLastElement(folder);
        else if (!element.IsEmpty() && element != u".")
            AppendPathComponent(folder, element);
    }
    return folder;
}

} // namespace

// Replaces the name's entry. An empty path, or a folder that does not exist, removes the name from
// the list but still stores its flags.
void SetNamedDirectory(LPCTSTR name, LPCTSTR path, int flags)
{
    const CString key = KeyOf(name);
    if (key.GetLength() < 2) return;
    const CString folder = CleanFolder(path);
    // Checked before the lock is taken, so a slow drive does not hold up other users of the table.
    // A folder beginning with '$' is accepted without a disk check.
    const bool keep = !folder.IsEmpty() && (folder[0] == u'$' || Exists(folder));
    Table& t = T();
    std::lock_guard<std::mutex> g(t.lock);
    t.cache.clear();
    t.flags[Lower(key)] = flags;
    RemoveKey(t, key);
    if (keep) InsertSorted(t, {key, folder});
}

void ListNamedDirectories(CStringList& list)
{
    Table& t = T();
    std::lock_guard<std::mutex> g(t.lock);
    for (const Entry& e : t.list) {
        auto f = t.flags.find(Lower(e.key));
        if (f != t.flags.end() && (f->second & NAMED_FOLDER_UNLISTED)) continue;
        list.AddTail(e.key);
    }
}

int GetNamedDirectoryFlags(LPCTSTR name)
{
    Table& t = T();
    std::lock_guard<std::mutex> g(t.lock);
    auto f = t.flags.find(Lower(KeyOf(name)));
    return f == t.flags.end() ? 0 : f->second;
}

// Gives the path back unchanged when no folder matches or it already begins with '@' or '$'. With
// "@Docs" for "C:/Work/Docs", "C:\Work\Docs\a.txt" becomes "@Docs\a.txt": the remainder keeps its
// own separators.
CString ToNamedPath(LPCTSTR path)
{
    const CString p(path ? path : u"");
    if (!g_bNamedDirectoriesEnabled || p.IsEmpty() || p[0] == u'@' || p[0] == u'$') return p;
    Table& t = T();
    std::lock_guard<std::mutex> g(t.lock);
    const std::u16string cacheKey(p.View());
    if (auto it = t.cache.find(cacheKey); it != t.cache.end()) return it->second;
    for (const Entry& e : t.list) {
        if (FolderAt(p, 0, e.folder, false, false)) {
            CString named = e.key + p.Mid(e.folder.GetLength());
            t.cache.emplace(cacheKey, named);
            return named;
        }
    }
    return p;
}

// Without `ask`, an unknown name stays in the result with its '@'. With it, an unknown name or a
// missing folder prompts for a new one, and a cancel gives an empty string.
CString ExpandNamedPath(LPCTSTR path, int ask)
{
    CString p(path ? path : u"");
    p.Trim();
    if (!p.IsEmpty() && p[0] == u'@') {
        const CString given = p;
        // "@../Name/rest": the run is a path relative to the named folder.
        int runEnd = 1;
        while (runEnd < p.GetLength() && (p[runEnd] == u'.' || IsSep(p[runEnd]))) ++runEnd;
        // "@../Docs/a.txt" splits into the run "../" and the name "@Docs/a.txt"; with
        // "C:/Work/Docs" the result is "C:/Work/a.txt".
        const CString run = p.Mid(1, runEnd - 1);
        const CString named = u"@" + p.Mid(runEnd);
        Entry e;
        if (FindEntry(named, e)) {
            if (ask && !Exists(e.folder)) {
                CString asked = named;
                // Expands the original text again rather than using `asked`, which has lost the
                // "../" run. Passing 0 limits this to one prompt per call.
                p = PromptInvalidNamedLink(e.key, asked) ? ExpandNamedPath(given, 0) : CString();
            } else {
                p = ApplyRun(e.folder, run) + named.Mid(e.key.GetLength());
            }
        } else if (ask) {
            CString asked = named;
            p = PromptInvalidNamedLink(LeadingName(named), asked) ? ExpandNamedPath(given, 0) : CString();
        }
    }
    p.Replace(u'\\', u'/');
    return p;
}

// Cancelling is not neutral: the name is removed from the table and `path` is emptied. On success
// `path` is rewritten only if it begins with the name.
bool PromptInvalidNamedLink(const CString& name, CString& path)
{
    CString key(name);
    key.Trim();
    const CString text = u"The named link " + key + u" is not valid. Please choose a new directory.";
    CString chosen;
    // The dialog must finish before the lock is taken, or other users of the table would wait for
    // the user. A choice of blanks only counts as a cancel.
    const bool ok = AppServices::ChooseDirectory(text, CString(), CString(), chosen) && !CleanFolder(chosen).IsEmpty();
    Table& t = T();
    {
        std::lock_guard<std::mutex> g(t.lock);
        t.cache.clear();
        RemoveKey(t, key);
        // Back in its place by length, so the most specific folder still wins.
        if (ok) InsertSorted(t, {key, CleanFolder(chosen)});
    }
    if (!ok) {
        path.Empty();
        return false;
    }
    if (KeyMatches(path, key)) path = CleanFolder(chosen) + path.Mid(key.GetLength());
    return true;
}

DWORD GetFileAttributesTraced(LPCTSTR path)
{
    const DWORD attributes = GetFileAttributes(path);
    if (attributes == INVALID_FILE_ATTRIBUTES && g_bTraceScripts)
        WriteLocatedMessage(0, u" - path not found", path, 1, nullptr, 1);
    return attributes;
}

namespace {

// Rooted means a drive ("C:"), a leading '/' or two leading separators; such a path is not tried
// under a program folder.
bool IsRooted(const CString& p)
{
    return (p.GetLength() >= 2 && p[1] == u':') || (!p.IsEmpty() && p[0] == u'/') ||
           (p.GetLength() >= 2 && IsSep(p[0]) && IsSep(p[1]));
}

CString Under(const CString& folder, const CString& path)
{
    CString joined = folder;
    if (path.IsEmpty() || !IsSep(path[0])) joined += u'/';
    return joined + path;
}

} // namespace

// Tries the path as given first, then under the install folder. `path` takes the second form only
// if that exists, so a failed lookup is traced with the path the caller knows.
DWORD ResolveExistingPath(CString& path)
{
    if (path.IsEmpty()) return INVALID_FILE_ATTRIBUTES;
    if (path[0] == u'@') path = ExpandNamedPath(path, 0);
    if (!Exists(path) && !IsRooted(path)) {
        const CString candidate = Under(g_installPath, path);
        if (Exists(candidate)) path = candidate;
    }
    return GetFileAttributesTraced(path);
}

// Here `path` keeps its changes even on failure: "build" gains ".script", and if not found as it
// stands becomes a path under the tools folder.
DWORD ResolveScriptPath(CString& path)
{
    if (!path.IsEmpty() && path[0] == u'@') path = ExpandNamedPath(path, 0);
    if (path.IsEmpty() || path[0] == u'-') return INVALID_FILE_ATTRIBUTES;
    if (!FindFileExtension(path)) path += u".script";
    const DWORD attributes = GetFileAttributes(path);
    if (attributes != INVALID_FILE_ATTRIBUTES) return attributes;
    // A web address has no file attributes; 0 differs from the failure value, so it counts as
    // found. The test must precede the join below, which would put the address under the tools
    // folder.
    if (path.GetLength() >= 5 && vesk::CompareNoCase16(path.GetString(), 5, u"http:", 5) == 0) return 0;
    if (IsRooted(path)) return INVALID_FILE_ATTRIBUTES;
    path = Under(g_toolsPath, path);
    return GetFileAttributes(path);
}

// Shortens a path for display. A named form wins whatever its length, and a bare file name is kept
// whole even beyond `maximum`.
void AbbreviatePath(CString& path, int maximum)
{
    const CString named = ToNamedPath(path);
    if (!named.IsEmpty() && named[0] == u'@') {
        path = named;
        return;
    }
    if (path.GetLength() <= maximum) return;
    int lastSep = -1;
    for (int i = 0; i < path.GetLength(); ++i)
        if (IsSep(path[i])) lastSep = i;
    const CString name = path.Mid(lastSep + 1);
    if (name.GetLength() > maximum - 1 || lastSep < 0) {
        path = name;
        return;
    }
    // The root: "X:", "//server", or nothing before an absolute path's first separator.
    int rootEnd = 0;
    if (path.GetLength() >= 2 && IsSep(path[0]) && IsSep(path[1])) {
        rootEnd = 2;
        while (rootEnd < path.GetLength() && !IsSep(path[rootEnd])) ++rootEnd;
    } else if (path.GetLength() >= 2 && path[1] == u':') {
        rootEnd = 2;
    }
    while (rootEnd < path.GetLength() && !IsSep(path[rootEnd])) ++rootEnd;
    // A relative path has no such root, so its first element serves: "src/a/b.cpp" gives "src".
    const CString root = path.Left(rootEnd);
    CString tail = path.Mid(lastSep);
    // The 4 counts the "/..." put in between. This test also guarantees that the loop below stops,
    // at the latest when only the last separator and the file name remain.
    if (root.GetLength() + 4 + tail.GetLength() > maximum || rootEnd >= lastSep) {
        path = name;
        return;
    }
    tail = path.Mid(rootEnd);
    // Drops leading elements until the rest fits. For "C:/Projects/app/source/main.cpp" and 24,
    // the lengths go 35, 26, 22, giving "C:/.../source/main.cpp".
    while (root.GetLength() + 4 + tail.GetLength() > maximum) {
        int next = 1;
        while (next < tail.GetLength() && !IsSep(tail[next])) ++next;
        tail = tail.Mid(next);
    }
    path = root + u"/..." + tail;
}

CString TranslateOutputPaths(LPCTSTR text)
{
    CString out(text ? text : u"");
    if (!g_bTranslateOutputPaths || !g_bNamedDirectoriesEnabled) return out;
    // Works on a copy, so the lock is not held while a long text is scanned.
    const std::vector<Entry> list = Snapshot();
    if (list.empty()) return out;
    auto isNameChar = [](TCHAR c) { return iswalnum(c) || IsSep(c) || wcschr(u"._-~@:", c); };
    for (int i = 0; i + 2 < out.GetLength(); ++i) {
        const TCHAR c = out[i];
        // A path can begin at a double separator, at an ASCII drive letter with colon and
        // separator, or at a '/' that does not continue a name. The last rule keeps a slash in the
        // middle of a path from being taken for a start.
        const bool start = (IsSep(c) && IsSep(out[i + 1])) ||
                           (c < 128 && iswalpha(c) && out[i + 1] == u':' && IsSep(out[i + 2])) ||
                           (c == u'/' && (i == 0 || !isNameChar(out[i - 1])));
        if (!start) continue;
        for (const Entry& e : list) {
            // Case must match here, unlike in ToNamedPath, and punctuation may end the folder: in
            // "C:/Work: error" it is replaced, in "C:/Work.old" it is not.
            if (FolderAt(out, i, e.folder, true, true)) {
                out.Delete(i, e.folder.GetLength());
                out.Insert(i, e.key);
                // Leaves i on the key's last character, so the scan resumes after it: a
                // four-character key placed at 0 gives 3, and the loop moves on to 4.
                i += e.key.GetLength() - 1;
                break;
            }
        }
    }
    return out;
}
