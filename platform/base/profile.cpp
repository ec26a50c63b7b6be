/*
 * Reads and edits INI files behind the Win32 profile calls, keeping the text of untouched lines as
 * it was. Load turns a file's bytes into lines plus a parsed view of each and caches the result by
 * path. Reads search that shared snapshot, while an edit changes a private copy which Save
 * encodes, writes through a temporary file and caches again. One mutex guards the cache and is
 * held for a whole read or edit. An edit also takes a lock on the file's folder before loading, so
 * that its load, change and save form one step for other processes that take the same lock.
 */
#include "platform/base/profile.h"

#include "platform/base/path.h"
#include "platform/base/shellfolders.h"
#include "platform/base/utf.h"
#include "platform/base/wstring.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Remembered from reading so that an edit writes the file back in the form it had. Latin1 is the
// fallback for bytes that are not valid UTF-8: each byte maps to the code point of the same value,
// so any content survives a round trip.
enum class Encoding { Utf8, Utf8Bom, Utf16Le, Latin1 };

struct Line {
    std::u16string text;
    // The line's own ending, "\r\n", "\n" or "\r", so files with mixed endings keep them. Decoding
    // leaves it empty only for a last line without one.
    std::u16string eol;
};

// Other covers lines that are kept in the file but never match a lookup: an unterminated header,
// text without '=', or '=' with no name before it.
enum class Kind { Blank, Comment, Section, Key, Other };

struct Parsed {
    Kind kind = Kind::Other;
    std::u16string name;
    std::u16string value;     // trimmed, quotes kept
    // Lets an edit replace the value alone and keep the key's spelling and the blanks around '='.
    std::size_t valueAt = 0;  // where the value begins in the line
};

struct IniFile {
    Encoding encoding = Encoding::Utf8;
    // parsed[i] describes lines[i]. Once a line is inserted or erased the indexes no longer agree,
    // so finish searches through `parsed` before changing `lines`.
    std::vector<Line> lines;
    // What each line says, parsed once per version of the file so that reads
    // do not parse it again. Edits parse the lines they touch themselves and
    // Reparse() brings this up to date before the file is cached.
    std::vector<Parsed> parsed;
};

using vesk::FileStamp;

using IniPtr = std::shared_ptr<const IniFile>;

// The stamp belongs to exactly the content in `file`; an entry is used only while the file on disk
// still has that stamp.
struct CacheEntry {
    FileStamp stamp;
    IniPtr file;
};

// Guards g_cache and stays held during file access. It is not recursive: code that already holds
// it must call LookupLocked, since Lookup would lock it a second time.
std::mutex g_mutex;
std::map<std::string, CacheEntry> g_cache;
constexpr std::size_t kMaxCachedFiles = 32;

// --------------------------------------------------------------------------
// Lines

bool IsBlankChar(char16_t c) { return c == u' ' || c == u'\t'; }

std::u16string Trim(std::u16string_view s)
{
    std::size_t b = 0, e = s.size();
    while (b < e && IsBlankChar(s[b])) ++b;
    while (e > b && IsBlankChar(s[e - 1])) --e;
    return std::u16string(s.substr(b, e - b));
}

// Classifies a line by its first non-blank character, then by its first '='. A ';' or '#' further
// along does not start a comment but stays part of the value.
Parsed ParseLine(const std::u16string& text)
{
    Parsed p;
    std::size_t i = 0;
    while (i < text.size() && IsBlankChar(text[i])) ++i;
    if (i == text.size()) {
        p.kind = Kind::Blank;
        return p;
    }
    if (text[i] == u';' || text[i] == u'#') {
        p.kind = Kind::Comment;
        return p;
    }
    if (text[i] == u'[') {
        const std::size_t close = text.find(u']', i + 1);
        // The kind is still Other here, so such a line neither opens a section nor ends the one
        // before it.
        if (close == std::u16string::npos) return p; // unterminated: ignored
        p.kind = Kind::Section;
        p.name = Trim(std::u16string_view(text).substr(i + 1, close - i - 1));
        return p;
    }
    // The first '=' divides the line, so a value may hold more of them: "a = b = c" gives the name
    // "a", the value "b = c" and valueAt 4.
    const std::size_t eq = text.find(u'=');
    if (eq == std::u16string::npos) return p;
    p.name = Trim(std::u16string_view(text).substr(0, eq));
    if (p.name.empty()) return p;
    p.kind = Kind::Key;
    std::size_t v = eq + 1;
    while (v < text.size() && IsBlankChar(text[v])) ++v;
    // With nothing but blanks after '=', this is the line's length and the value is empty.
    p.valueAt = v;
    p.value = Trim(std::u16string_view(text).substr(v));
    return p;
}

// Must run after the last change to `lines` and before the file is shared through the cache,
// because readers index both vectors with the same number.
void Reparse(IniFile& f)
{
    f.parsed.clear();
    f.parsed.reserve(f.lines.size());
    for (const Line& l : f.lines) f.parsed.push_back(ParseLine(l.text));
}

bool SameName(std::u16string_view a, std::u16string_view b)
{
    return vesk::CompareNoCase16(a.data(), a.size(), b.data(), b.size()) == 0;
}

std::u16string Unquote(const std::u16string& v)
{
    // Takes off one matching pair. The length test keeps a lone quote character from counting as
    // both the opening and the closing one.
    if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

// A section's body: the lines after its header up to the next header.
struct Range {
    std::size_t header;
    // One past the last body line, so the body is header + 1 up to but not including end.
    std::size_t end;
};

// Returns every section of that name in file order, since a name may be repeated. For the lines
// [a], x=1, [b], [a], y=2, looking up "a" gives {0, 2} and {3, 5}.
std::vector<Range> FindSections(const IniFile& f, std::u16string_view name)
{
    std::vector<Range> out;
    for (std::size_t i = 0; i < f.lines.size(); ++i) {
        const Parsed& p = f.parsed[i];
        if (p.kind != Kind::Section) continue;
        // An end equal to the line count marks a range still open. The next header closes it
        // whatever its name, so this must come before the name test; a range that reaches the end
        // of the file just keeps that value.
        if (!out.empty() && out.back().end == f.lines.size()) out.back().end = i;
        if (SameName(p.name, name)) out.push_back({i, f.lines.size()});
    }
    return out;
}

std::vector<std::u16string> SectionNames(const IniFile& f)
{
    std::vector<std::u16string> names;
    for (const Parsed& p : f.parsed) {
        if (p.kind != Kind::Section) continue;
        bool seen = false;
        // Repeated sections are listed once, with the spelling and position of the first.
        for (const auto& n : names) seen = seen || SameName(n, p.name);
        if (!seen) names.push_back(p.name);
    }
    return names;
}

// Index of the first line defining `key` in the section, or none.
std::optional<std::size_t> FindKey(const IniFile& f, const std::vector<Range>& ranges, std::u16string_view key)
{
    // Ranges are in file order, so when a key is defined twice the first definition wins, even
    // across repeated sections.
    for (const Range& r : ranges)
        for (std::size_t i = r.header + 1; i < r.end; ++i) {
            const Parsed& p = f.parsed[i];
            if (p.kind == Kind::Key && SameName(p.name, key)) return i;
        }
    return std::nullopt;
}

std::u16string NewLineEnding(const IniFile& f)
{
    // New lines follow the first ending found in the file; an empty file, or one unterminated
    // line, gets "\r\n".
    for (const Line& l : f.lines)
        if (!l.eol.empty()) return l.eol;
    return u"\r\n";
}

// Inserts a line; the line before it gets a line end if it had none.
void InsertLine(IniFile& f, std::size_t at, std::u16string text)
{
    const std::u16string eol = NewLineEnding(f);
    // Without this the new text would run on from the end of an unterminated last line.
    if (at > 0 && f.lines[at - 1].eol.empty()) f.lines[at - 1].eol = eol;
    f.lines.insert(f.lines.begin() + static_cast<std::ptrdiff_t>(at), Line{std::move(text), eol});
}

// Where a new key goes: after the section's last line that is neither blank
// nor a comment (a comment just above the next header belongs to that one).
std::size_t AppendPoint(const IniFile& f, const Range& r)
{
    // Walks back from the end of the section. With the header at 0, then "a=1", a blank line and a
    // comment, end is 4 and the result is 2, just after the key. A section with only blanks and
    // comments gives header + 1.
    std::size_t at = r.end;
    while (at > r.header + 1) {
        // Parses the line itself because WritePrivateProfileSection may already have erased lines,
        // which leaves `parsed` out of step.
        const Kind k = ParseLine(f.lines[at - 1].text).kind;
        if (k != Kind::Blank && k != Kind::Comment) break;
        --at;
    }
    return at;
}

// --------------------------------------------------------------------------
// Encoding

void SplitLines(const std::u16string& text, IniFile& f)
{
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != u'\n' && text[i] != u'\r') continue;
        // "\r\n" counts as one ending; a '\r' or '\n' by itself is also an ending.
        std::size_t eolLen = (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ? 2 : 1;
        f.lines.push_back(Line{text.substr(start, i - start), text.substr(i, eolLen)});
        i += eolLen - 1;
        start = i + 1;
    }
    // Text that ends with a line break adds no empty line after it, so joining the lines again
    // gives the same text.
    if (start < text.size()) f.lines.push_back(Line{text.substr(start), u""});
}

// The order of the tests matters: the byte order marks come first, then plain UTF-8, then Latin-1,
// which accepts anything. A UTF-8 mark followed by invalid bytes is not taken as Utf8Bom.
IniFile Decode(const std::string& bytes)
{
    IniFile f;
    std::u16string text;
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xFE) {
        f.encoding = Encoding::Utf16Le;
        for (std::size_t i = 2; i + 1 < bytes.size(); i += 2)
            text += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                          (static_cast<unsigned char>(bytes[i + 1]) << 8));
    } else if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 &&
               vesk::IsValidUtf8(std::string_view(bytes).substr(3))) {
        f.encoding = Encoding::Utf8Bom;
        text = vesk::Utf8ToUtf16(std::string_view(bytes).substr(3));
    } else if (vesk::IsValidUtf8(bytes)) {
        f.encoding = Encoding::Utf8;
        text = vesk::Utf8ToUtf16(bytes);
    } else {
        f.encoding = Encoding::Latin1;
        for (char c : bytes) text += static_cast<char16_t>(static_cast<unsigned char>(c));
    }
    SplitLines(text, f);
    Reparse(f);
    return f;
}

// Joins the lines and converts them to the file's encoding. It may change f.encoding, which is why
// it takes the file by non-const reference and Save calls it before caching the copy.
std::string Encode(IniFile& f)
{
    std::u16string text;
    for (const Line& l : f.lines) {
        text += l.text;
        text += l.eol;
    }
    if (f.encoding == Encoding::Latin1) {
        for (char16_t c : text)
            if (c > 0xFF) f.encoding = Encoding::Utf8;
    }
    std::string out;
    switch (f.encoding) {
    case Encoding::Utf16Le:
        out = "\xFF\xFE";
        // Low byte first: U+20AC is written as AC 20.
        for (char16_t c : text) {
            out += static_cast<char>(c & 0xFF);
            out += static_cast<char>(c >> 8);
        }
        break;
    case Encoding::Utf8Bom: out = "\xEF\xBB\xBF" + vesk::Utf16ToUtf8(text); break;
    case Encoding::Utf8: out = vesk::Utf16ToUtf8(text); break;
    case Encoding::Latin1:
        for (char16_t c : text) out += static_cast<char>(c);
        break;
    }
    return out;
}

// --------------------------------------------------------------------------
// Files

std::string ResolveProfilePath(LPCWSTR fileName, bool forWriting)
{
    // A null name means win.ini. A name without a slash or backslash lives in the program's
    // configuration folder; anything else goes through NativePath.
    const std::u16string name = fileName ? std::u16string(fileName) : std::u16string(u"win.ini");
    if (name.find_first_of(u"/\\") == std::u16string::npos) {
        const std::string folder = vesk::ProgramConfigFolder();
        // Only a write creates the folder, so that a read leaves the disk as it was.
        if (forWriting) vesk::CreateFolderTree(folder);
        return folder + "/" + vesk::Utf16ToUtf8(name);
    }
    return vesk::NativePath(name);
}

// Reads a file (from the cache when it has not changed). A missing file is
// empty. Returns ERROR_SUCCESS or an error. Caller holds g_mutex.
DWORD Load(const std::string& native, IniPtr& out)
{
    static const IniPtr empty = std::make_shared<IniFile>();
    int err = 0;
    // Taken before the read so that it can be compared with a second stamp afterwards.
    const auto stamp = vesk::StampOfFile(native, &err);
    if (!stamp) {
        g_cache.erase(native);
        out = empty;
        // A missing file or folder reads as an empty file, which lets the first write create it;
        // other errors are passed on.
        return (err == ENOENT || err == ENOTDIR) ? ERROR_SUCCESS : ErrnoToWin32(err);
    }
    auto it = g_cache.find(native);
    if (it != g_cache.end() && it->second.stamp == *stamp) {
        out = it->second.file;
        return ERROR_SUCCESS;
    }
    const int fd = open(native.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return ErrnoToWin32(errno);
    std::string bytes;
    char buf[65536];
    for (;;) {
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int e = errno;
            close(fd);
            return ErrnoToWin32(e);
        }
        if (n == 0) break;
        bytes.append(buf, static_cast<std::size_t>(n));
    }
    close(fd);
    out = std::make_shared<IniFile>(Decode(bytes));
    // At 32 entries the whole cache is dropped. That costs only new reads, as nothing unsaved is
    // kept here and shared pointers already handed out keep their files alive.
    if (g_cache.size() >= kMaxCachedFiles) g_cache.clear();
    // A file changed again while it was read gets a fresh read next time.
    const auto after = vesk::StampOfFile(native);
    // If the stamps differ the caller still gets what was read, but it is not cached, because the
    // old stamp may not describe it.
    if (after && *after == *stamp) g_cache[native] = CacheEntry{*stamp, out};
    return ERROR_SUCCESS;
}

DWORD Save(const std::string& native, IniFile& f)
{
    Reparse(f);
    const DWORD err = vesk::ReplaceFileContents(native, Encode(f));
    // Dropped even when the write failed, so the next Load goes back to the disk.
    g_cache.erase(native);
    if (err != ERROR_SUCCESS) return err;
    if (auto stamp = vesk::StampOfFile(native)) g_cache[native] = CacheEntry{*stamp, std::make_shared<IniFile>(f)};
    return ERROR_SUCCESS;
}

bool HasLineBreak(LPCWSTR s)
{
    for (; s && *s; ++s)
        if (*s == u'\r' || *s == u'\n') return true;
    return false;
}

bool Contains(LPCWSTR s, char16_t c)
{
    for (; s && *s; ++s)
        if (*s == c) return true;
    return false;
}

// ParseLine ends a section name at the first ']', so a name containing one could not be found
// again.
bool ValidSection(LPCWSTR s) { return !HasLineBreak(s) && !Contains(s, u']'); }
// An '=' would cut the key short when read back and a leading '[' would turn the line into a
// header. Trim needs a non-null pointer, so callers test for null first.
bool ValidKey(LPCWSTR s) { return !HasLineBreak(s) && !Contains(s, u'=') && !Trim(s).empty() && Trim(s)[0] != u'['; }

// Runs an edit of a file under the lock, saving it when the edit reports a change.
template <class Edit>
BOOL ModifyFile(LPCWSTR fileName, Edit edit)
{
    std::lock_guard lock(g_mutex);
    // Resolving for writing may create the configuration folder, so it comes before the guard,
    // which has to open that folder.
    const std::string native = ResolveProfilePath(fileName, true);
    // Taken before Load so that the edit starts from what another holder of the lock has just
    // written. The folder is locked, not the file, because saving replaces the file and a lock on
    // the old one would not cover its successor.
    vesk::FolderLockGuard folderLock(native);
    IniPtr current;
    DWORD err = Load(native, current);
    if (err == ERROR_SUCCESS) {
        // The loaded file is shared with the cache, so the edit works on a copy; if it fails or
        // changes nothing, the cached one is untouched.
        IniFile f = *current;
        if (edit(f)) err = Save(native, f);
    }
    if (err != ERROR_SUCCESS) {
        SetLastError(err == ERROR_FILE_NOT_FOUND ? ERROR_PATH_NOT_FOUND : err);
        return FALSE;
    }
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

// --------------------------------------------------------------------------
// Buffers

DWORD CopyValue(std::u16string_view s, LPWSTR buffer, DWORD size)
{
    // Strictly less, to leave room for the NUL. `size` must be at least 1, or size - 1 below would
    // wrap around; callers turn zero away.
    if (s.size() < size) {
        s.copy(buffer, s.size());
        buffer[s.size()] = 0;
        return static_cast<DWORD>(s.size());
    }
    s.copy(buffer, size - 1);
    buffer[size - 1] = 0;
    SetLastError(ERROR_MORE_DATA);
    return size - 1;
}

// Builds a list of NUL-terminated strings closed by one more NUL. "a" and "bc" make 5 characters
// and need a size of 6; the result, 5, leaves out the final NUL.
DWORD CopyList(const std::vector<std::u16string>& items, LPWSTR buffer, DWORD size)
{
    std::u16string all;
    for (const auto& s : items) {
        all += s;
        all += u'\0';
    }
    if (all.size() + 1 <= size) {
        all.copy(buffer, all.size());
        buffer[all.size()] = 0;
        if (all.empty() && size > 1) buffer[1] = 0; // an empty list still reads as ended
        return static_cast<DWORD>(all.size());
    }
    SetLastError(ERROR_MORE_DATA);
    if (size < 2) {
        buffer[0] = 0;
        return 0;
    }
    // A cut list still ends in two NULs: with size 5, "a" and "bc" become "a", "b" and the end of
    // the list, and 3 is returned.
    all.copy(buffer, size - 2);
    buffer[size - 2] = 0;
    buffer[size - 1] = 0;
    return size - 2;
}

// The value of a key, or nothing. Caller holds g_mutex.
std::optional<std::u16string> LookupLocked(LPCWSTR section, LPCWSTR key, LPCWSTR fileName)
{
    IniPtr file;
    // A file that cannot be loaded looks the same to the caller as a missing key, so both lead to
    // the default.
    if (Load(ResolveProfilePath(fileName, false), file) != ERROR_SUCCESS) return std::nullopt;
    const IniFile& f = *file;
    const auto ranges = FindSections(f, Trim(section));
    const auto at = FindKey(f, ranges, Trim(key));
    if (!at) return std::nullopt;
    // Quotes come off only here, on a single value; the section listing returns them as they stand
    // in the file.
    return Unquote(f.parsed[*at].value);
}

std::optional<std::u16string> Lookup(LPCWSTR section, LPCWSTR key, LPCWSTR fileName)
{
    std::lock_guard lock(g_mutex);
    return LookupLocked(section, key, fileName);
}

int HexDigit(char16_t c)
{
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    return -1;
}

} // namespace

namespace vesk {

// Writes the new content to a temporary file beside the target and renames it over the target, so
// a reader opens either the whole old file or the whole new one. An error before the rename leaves
// the target as it was.
DWORD ReplaceFileContents(const std::string& nativePath, const std::string& bytes)
{
    std::string target = nativePath;
    struct stat lst {};
    // Follows a symbolic link to its file; a rename onto the link's own path would replace the
    // link.
    if (lstat(target.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode)) {
        if (char* real = realpath(target.c_str(), nullptr)) {
            target = real;
            free(real);
        }
    }
    const std::size_t slash = target.rfind('/');
    // The temporary file goes in the target's own folder because rename cannot move a file between
    // file systems.
    const std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : target.substr(0, slash));
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    // A write-protected file stays as it is, as it would where the rename
    // trick is not available.
    if (access(target.c_str(), F_OK) == 0 && access(target.c_str(), W_OK) != 0) return ERROR_ACCESS_DENIED;
    // The process id separates processes and the counter separates calls within one; O_EXCL makes
    // a clash an error instead of reusing an existing file.
    static std::atomic<unsigned> counter{0};
    const std::string temp = dir + "/." + base + ".tmp" + std::to_string(getpid()) + "-" +
                             std::to_string(counter.fetch_add(1));
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        const int e = errno;
        return e == ENOENT ? ERROR_PATH_NOT_FOUND : ErrnoToWin32(e);
    }
    struct stat st {};
    // The new file takes over the old one's permission bits; a file that did not exist keeps 0666
    // less the umask.
    if (stat(target.c_str(), &st) == 0) fchmod(fd, st.st_mode & 07777);
    // Takes the error as an argument because close and unlink may change errno before it is
    // translated.
    auto fail = [&](int e) {
        close(fd);
        unlink(temp.c_str());
        return ErrnoToWin32(e);
    };
    std::size_t done = 0;
    // write may accept only part of the data, so the loop goes on from `done`.
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return fail(errno);
        done += static_cast<std::size_t>(n);
    }
    // The data must reach the disk before the rename, or a crash could leave the final name on
    // incomplete content.
    if (fsync(fd) != 0) return fail(errno);
    // Handled without fail(), which would close the descriptor a second time.
    if (close(fd) != 0) {
        const int e = errno;
        unlink(temp.c_str());
        return ErrnoToWin32(e);
    }
    if (rename(temp.c_str(), target.c_str()) != 0) {
        const int e = errno;
        unlink(temp.c_str());
        return ErrnoToWin32(e);
    }
    return ERROR_SUCCESS;
}

FolderLockGuard::FolderLockGuard(const std::string& nativeFile)
{
    const std::size_t slash = nativeFile.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : nativeFile.substr(0, slash));
    fd_ = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) return;
    // Waits until any other holder lets go, starting again when a signal interrupts. On another
    // error fd_ becomes -1, which tells the destructor there is nothing to release.
    while (flock(fd_, LOCK_EX) != 0) {
        if (errno == EINTR) continue;
        close(fd_);
        fd_ = -1;
        return;
    }
}

FolderLockGuard::~FolderLockGuard()
{
    if (fd_ >= 0) close(fd_); // closing releases the lock
}

// Identifies a version of a file by device, inode, size and modification time in nanoseconds. The
// inode helps to show a replacement by rename even when size and time agree. `err` is written only
// on failure.
std::optional<FileStamp> StampOfFile(const std::string& nativePath, int* err)
{
    struct stat st {};
    if (stat(nativePath.c_str(), &st) != 0) {
        if (err) *err = errno;
        return std::nullopt;
    }
    return FileStamp{st.st_dev, st.st_ino, st.st_size,
                     std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

void ForgetProfileCache()
{
    std::lock_guard lock(g_mutex);
    g_cache.clear();
}

} // namespace vesk

// A null section lists the section names, a null key lists the keys of the section, and with both
// given the value is looked up. The lists ignore defaultValue.
DWORD GetPrivateProfileString(LPCWSTR section, LPCWSTR key, LPCWSTR defaultValue, LPWSTR buffer,
                              DWORD size, LPCWSTR fileName)
{
    if (!buffer || size == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Cleared first, so that an error set later by the copy helpers or a failed lookup is what the
    // caller sees.
    SetLastError(ERROR_SUCCESS);
    std::lock_guard lock(g_mutex);
    if (!section || !key) {
        IniPtr file;
        const DWORD err = Load(ResolveProfilePath(fileName, false), file);
        if (err != ERROR_SUCCESS) {
            buffer[0] = 0;
            if (size > 1) buffer[1] = 0;
            SetLastError(err);
            return 0;
        }
        const IniFile& f = *file;
        if (!section) return CopyList(SectionNames(f), buffer, size);
        std::vector<std::u16string> keys;
        for (const Range& r : FindSections(f, Trim(section)))
            for (std::size_t i = r.header + 1; i < r.end; ++i) {
                const Parsed& p = f.parsed[i];
                if (p.kind != Kind::Key) continue;
                bool seen = false;
                // A key repeated within the section or its later parts is listed once, in its
                // first spelling.
                for (const auto& k : keys) seen = seen || SameName(k, p.name);
                if (!seen) keys.push_back(p.name);
            }
        return CopyList(keys, buffer, size);
    }
    if (auto value = LookupLocked(section, key, fileName)) return CopyValue(*value, buffer, size);
    // The default loses its trailing blanks, as a stored value would.
    std::u16string def = defaultValue ? std::u16string(defaultValue) : std::u16string();
    while (!def.empty() && IsBlankChar(def.back())) def.pop_back();
    const DWORD n = CopyValue(def, buffer, size);
    // A default that was cut returns size - 1, which is less than its length, so ERROR_MORE_DATA
    // from CopyValue stays in place.
    if (n == def.size()) SetLastError(ERROR_FILE_NOT_FOUND);
    return n;
}

UINT GetPrivateProfileInt(LPCWSTR section, LPCWSTR key, INT defaultValue, LPCWSTR fileName)
{
    if (!section || !key) return static_cast<UINT>(defaultValue);
    const auto value = Lookup(section, key, fileName);
    if (!value) return static_cast<UINT>(defaultValue);
    std::size_t i = 0;
    bool negative = false;
    if (i < value->size() && ((*value)[i] == u'-' || (*value)[i] == u'+')) negative = (*value)[i++] == u'-';
    UINT result = 0;
    // Reads digits up to the first other character: "12px" gives 12, while "px" and "0x10" give 0.
    // Unsigned arithmetic makes overflow wrap modulo 2^32.
    for (; i < value->size() && (*value)[i] >= u'0' && (*value)[i] <= u'9'; ++i)
        result = result * 10u + static_cast<UINT>((*value)[i] - u'0');
    // "-5" returns 4294967291, which is -5 again once converted to INT.
    return negative ? 0u - result : result;
}

DWORD GetPrivateProfileSection(LPCWSTR section, LPWSTR buffer, DWORD size, LPCWSTR fileName)
{
    if (!section || !buffer || size == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    SetLastError(ERROR_SUCCESS);
    std::lock_guard lock(g_mutex);
    IniPtr file;
    if (const DWORD err = Load(ResolveProfilePath(fileName, false), file); err != ERROR_SUCCESS) {
        buffer[0] = 0;
        SetLastError(err);
        return 0;
    }
    const IniFile& f = *file;
    std::vector<std::u16string> lines;
    for (const Range& r : FindSections(f, Trim(section)))
        for (std::size_t i = r.header + 1; i < r.end; ++i)
            if (f.parsed[i].kind == Kind::Key) lines.push_back(Trim(f.lines[i].text));
    return CopyList(lines, buffer, size);
}

DWORD GetPrivateProfileSectionNames(LPWSTR buffer, DWORD size, LPCWSTR fileName)
{
    return GetPrivateProfileString(nullptr, nullptr, nullptr, buffer, size, fileName);
}

// A null key removes the section and a null value removes the key; otherwise the value is replaced
// or added, with the section created if needed.
BOOL WritePrivateProfileString(LPCWSTR section, LPCWSTR key, LPCWSTR value, LPCWSTR fileName)
{
    if (!section) {
        if (!key && !value) return TRUE;
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!ValidSection(section) || (key && !ValidKey(key)) || HasLineBreak(value)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::u16string sec = Trim(section);
    return ModifyFile(fileName, [&](IniFile& f) {
        auto ranges = FindSections(f, sec);
        if (!key) {
            // Erases from the last range to the first, because removing lines would shift the
            // indexes of the ranges after them.
            for (auto r = ranges.rbegin(); r != ranges.rend(); ++r)
                f.lines.erase(f.lines.begin() + static_cast<std::ptrdiff_t>(r->header),
                              f.lines.begin() + static_cast<std::ptrdiff_t>(r->end));
            return !ranges.empty();
        }
        const std::u16string k = Trim(key);
        if (!value) {
            bool changed = false;
            // Removes every definition of the key. If only the first went, a later duplicate would
            // become the value that reads return.
            for (auto r = ranges.rbegin(); r != ranges.rend(); ++r)
                for (std::size_t i = r->end; i-- > r->header + 1;) {
                    const Parsed p = ParseLine(f.lines[i].text);
                    if (p.kind == Kind::Key && SameName(p.name, k)) {
                        f.lines.erase(f.lines.begin() + static_cast<std::ptrdiff_t>(i));
                        changed = true;
                    }
                }
            return changed;
        }
        if (auto at = FindKey(f, ranges, k)) {
            std::u16string& text = f.lines[*at].text;
            // "Width = 10" has valueAt 8, so writing "20" gives "Width = 20". Only the first
            // definition changes, the one that reads use.
            const std::u16string updated = text.substr(0, ParseLine(text).valueAt) + value;
            // Reporting no change makes ModifyFile skip the save, so the file is not rewritten.
            if (updated == text) return false;
            text = updated;
            return true;
        }
        if (!ranges.empty()) {
            // A repeated section gets the new key in its first part.
            InsertLine(f, AppendPoint(f, ranges.front()), k + u"=" + value);
            return true;
        }
        InsertLine(f, f.lines.size(), u"[" + sec + u"]");
        InsertLine(f, f.lines.size(), k + u"=" + value);
        return true;
    });
}

BOOL WritePrivateProfileSection(LPCWSTR section, LPCWSTR keysAndValues, LPCWSTR fileName)
{
    if (!section || !ValidSection(section)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!keysAndValues) return WritePrivateProfileString(section, nullptr, nullptr, fileName);
    std::vector<std::u16string> entries;
    // Steps through NUL-terminated strings up to an empty one: "a=1", "b=2" and the empty string
    // give two entries. An empty block clears the section's keys but keeps, or creates, its
    // header.
    for (LPCWSTR p = keysAndValues; *p; p += vesk::StrLen16(p) + 1) {
        if (HasLineBreak(p)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        entries.emplace_back(p);
    }
    const std::u16string sec = Trim(section);
    return ModifyFile(fileName, [&](IniFile& f) {
        auto ranges = FindSections(f, sec);
        std::size_t at;
        if (ranges.empty()) {
            InsertLine(f, f.lines.size(), u"[" + sec + u"]");
            at = f.lines.size();
        } else {
            // Later parts of a repeated section go; the first part is refilled.
            for (std::size_t r = ranges.size(); r-- > 1;)
                f.lines.erase(f.lines.begin() + static_cast<std::ptrdiff_t>(ranges[r].header),
                              f.lines.begin() + static_cast<std::ptrdiff_t>(ranges[r].end));
            const Range& first = ranges.front();
            // The erased part stops at the append point, so blank lines and comments at the end of
            // the section stay, after the new entries. Removing the later parts has not moved
            // `first`, which lies before them.
            at = AppendPoint(f, first);
            f.lines.erase(f.lines.begin() + static_cast<std::ptrdiff_t>(first.header + 1),
                          f.lines.begin() + static_cast<std::ptrdiff_t>(at));
            at = first.header + 1;
        }
        // `at` moves on with each insertion, which keeps the entries in the caller's order.
        for (const auto& e : entries) InsertLine(f, at++, e);
        return true;
    });
}

// Reads what WritePrivateProfileStruct stores: two hex digits per byte and a final byte holding
// the sum of the others modulo 256. `data` is filled only after every check has passed.
BOOL GetPrivateProfileStruct(LPCWSTR section, LPCWSTR key, LPVOID data, UINT size, LPCWSTR fileName)
{
    if (!section || !key || (!data && size)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const auto value = Lookup(section, key, fileName);
    if (!value) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    // This exact length also guarantees that the loop below can read digits in pairs and that
    // bytes[size] exists.
    if (value->size() != 2 * (std::size_t(size) + 1)) {
        SetLastError(ERROR_BAD_LENGTH);
        return FALSE;
    }
    std::vector<BYTE> bytes;
    for (std::size_t i = 0; i < value->size(); i += 2) {
        const int hi = HexDigit((*value)[i]), lo = HexDigit((*value)[i + 1]);
        if (hi < 0 || lo < 0) {
            SetLastError(ERROR_INVALID_DATA);
            return FALSE;
        }
        bytes.push_back(static_cast<BYTE>(hi * 16 + lo));
    }
    BYTE sum = 0;
    for (UINT i = 0; i < size; ++i) sum = static_cast<BYTE>(sum + bytes[i]);
    if (sum != bytes[size]) {
        SetLastError(ERROR_INVALID_DATA);
        return FALSE;
    }
    if (size) std::copy(bytes.begin(), bytes.begin() + size, static_cast<BYTE*>(data));
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

// Stores the bytes as hex text followed by their checksum: 01 FF sums to 100 hex, of which 00 is
// kept, giving "01FF00". Null data removes the key instead.
BOOL WritePrivateProfileStruct(LPCWSTR section, LPCWSTR key, LPCVOID data, UINT size, LPCWSTR fileName)
{
    if (!data) return WritePrivateProfileString(section, key, nullptr, fileName);
    static const char16_t digits[] = u"0123456789ABCDEF";
    std::u16string text;
    BYTE sum = 0;
    const auto* bytes = static_cast<const BYTE*>(data);
    // The extra pass at i == size writes the sum gathered so far, so a size of zero stores "00".
    for (UINT i = 0; i <= size; ++i) {
        const BYTE b = i < size ? bytes[i] : sum;
        sum = static_cast<BYTE>(sum + b);
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return WritePrivateProfileString(section, key, text.c_str(), fileName);
}

// The bare name "win.ini" resolves to the program's configuration folder, the same file that a
// null file name selects.
DWORD GetProfileString(LPCWSTR section, LPCWSTR key, LPCWSTR defaultValue, LPWSTR buffer, DWORD size)
{
    return GetPrivateProfileString(section, key, defaultValue, buffer, size, u"win.ini");
}

UINT GetProfileInt(LPCWSTR section, LPCWSTR key, INT defaultValue)
{
    return GetPrivateProfileInt(section, key, defaultValue, u"win.ini");
}

BOOL WriteProfileString(LPCWSTR section, LPCWSTR key, LPCWSTR value)
{
    return WritePrivateProfileString(section, key, value, u"win.ini");
}
