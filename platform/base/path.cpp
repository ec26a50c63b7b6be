#include "platform/base/path.h"

#include "platform/base/utf.h"
#include "platform/base/wstring.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vesk {
namespace {

std::mutex g_hookLock;
PathRedirectionHook g_hook;

std::u16string Redirect(const std::u16string& path)
{
    PathRedirectionHook hook;
    {
        std::lock_guard<std::mutex> g(g_hookLock);
        hook = g_hook;
    }
    std::u16string redirected;
    if (hook && hook(path, redirected)) return redirected;
    return path;
}

bool IsSep(char16_t c) { return c == u'/' || c == u'\\'; }

// A leading "X:" drive, dropped: there is one drive and it is the root.
std::u16string StripDrive(const std::u16string& p)
{
    if (p.size() >= 2 && p[1] == u':' && ((p[0] >= u'A' && p[0] <= u'Z') || (p[0] >= u'a' && p[0] <= u'z')))
        return p.substr(2);
    return p;
}

// A path taken apart on its text: root kind, components with "." and ".."
// resolved, and whether it ended with a separator.
struct Lexical {
    enum Root { kRelative, kRooted, kNetwork } root = kRelative;
    std::vector<std::u16string> comps;
    bool trailing = false;
};

Lexical Split(const std::u16string& p)
{
    Lexical r;
    const std::size_t n = p.size();
    if (n >= 1 && IsSep(p[0])) r.root = (n >= 2 && IsSep(p[1])) ? Lexical::kNetwork : Lexical::kRooted;
    std::size_t i = 0;
    while (i < n) {
        while (i < n && IsSep(p[i])) ++i;
        const std::size_t s = i;
        while (i < n && !IsSep(p[i])) ++i;
        if (i == s) continue;
        std::u16string c = p.substr(s, i - s);
        if (i == n && c != u"." && c != u"..") {
            // A final name loses its trailing dots and spaces, as Windows
            // normalises it: "notes." is "notes". A trailing separator
            // keeps them.
            while (!c.empty() && (c.back() == u'.' || c.back() == u' ')) c.pop_back();
            if (c.empty()) continue;
        }
        if (c == u".") continue;
        if (c == u"..") {
            if (!r.comps.empty() && r.comps.back() != u"..")
                r.comps.pop_back();
            else if (r.root == Lexical::kRelative)
                r.comps.push_back(std::move(c));
            // ".." at a root stays at the root.
            continue;
        }
        r.comps.push_back(std::move(c));
    }
    r.trailing = n > 0 && IsSep(p[n - 1]) && !r.comps.empty();
    return r;
}

const char* RootPrefix(Lexical::Root root)
{
    switch (root) {
    case Lexical::kRooted: return "/";
    case Lexical::kNetwork: return "//";
    default: return "";
    }
}

std::string Join(const Lexical& lx, const std::vector<std::string>& comps)
{
    std::string out = RootPrefix(lx.root);
    for (std::size_t k = 0; k < comps.size(); ++k) {
        if (k) out += '/';
        out += comps[k];
    }
    if (lx.trailing) out += '/';
    if (out.empty()) out = ".";
    return out;
}

std::vector<std::string> Components8(const Lexical& lx)
{
    std::vector<std::string> comps;
    comps.reserve(lx.comps.size());
    for (const auto& c : lx.comps) comps.push_back(Utf16ToUtf8(c));
    return comps;
}

bool IsAscii(std::string_view s)
{
    for (const char c : s)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

// Two ASCII names compared as their UTF-16 forms would be: one unit a byte,
// and only A-Z fold.
bool SameAsciiNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x != y && ToLower16(x) != ToLower16(y)) return false;
    }
    return true;
}

// Case-insensitive search of a folder listing; the exact name is known to be
// missing. Every file opened in a folder asks for names that are not there
// (its backup's), so a listing of thousands of names is read per file: an
// ASCII entry against an ASCII name is compared without converting it. A
// name outside ASCII may still fold to an ASCII one (the Kelvin sign to k):
// those are compared in UTF-16.
bool ListNoCase(const std::string& dir, std::string_view name, std::string& actual)
{
    std::unique_ptr<DIR, int (*)(DIR*)> d(opendir(dir.empty() ? "." : dir.c_str()), closedir);
    if (!d) return false;
    const std::u16string want = Utf8ToUtf16(name);
    const bool wantAscii = IsAscii(name);
    bool found = false;
    while (dirent* e = readdir(d.get())) {
        const std::string_view entry = e->d_name;
        if (wantAscii && IsAscii(entry)) {
            if (!SameAsciiNoCase(entry, name)) continue;
        } else {
            const std::u16string have = Utf8ToUtf16(entry);
            if (CompareNoCase16(have.data(), have.size(), want.data(), want.size()) != 0) continue;
        }
        if (name == e->d_name) {
            actual = e->d_name;
            return true;
        }
        if (!found || std::strcmp(e->d_name, actual.c_str()) < 0) actual = e->d_name;
        found = true;
    }
    return found;
}

std::string Resolve(const Lexical& lx)
{
    std::vector<std::string> comps = Components8(lx);
    const std::string full = Join(lx, comps);
    struct stat st;
    if (comps.empty() || lstat(full.c_str(), &st) == 0) return full;

    // Walk from the root: an existing component costs one lstat; only a
    // missing one lists its folder.
    std::string cur = RootPrefix(lx.root);
    bool missing = false;
    for (std::size_t k = 0; k < comps.size(); ++k) {
        std::string& c = comps[k];
        if (!missing && c != "..") {
            const std::string candidate = cur + c;
            if (lstat(candidate.c_str(), &st) != 0) {
                std::string actual;
                if (errno == ENOENT && ListNoCase(cur, c, actual))
                    c = std::move(actual);
                else
                    missing = true;
            }
        }
        cur += c;
        cur += '/';
    }
    return Join(lx, comps);
}

bool HasNoSpelling(const std::u16string& p)
{
    if (p.find(u'\0') != std::u16string::npos) return true;
    return !IsValidUtf16(p);
}

} // namespace

void SetPathRedirectionHook(PathRedirectionHook hook)
{
    std::lock_guard<std::mutex> g(g_hookLock);
    g_hook = std::move(hook);
}

std::string NativePath(const std::u16string& path)
{
    const std::u16string p = Redirect(path);
    return p.empty() ? std::string() : Resolve(Split(StripDrive(p)));
}

std::string NativePath(LPCWSTR path) { return NativePath(std::u16string(path ? path : u"")); }

std::string NativePathNoResolve(const std::u16string& path)
{
    const std::u16string p = Redirect(path);
    if (p.empty()) return {};
    const Lexical lx = Split(StripDrive(p));
    return Join(lx, Components8(lx));
}

std::u16string FullProgramPath(const std::u16string& path)
{
    std::u16string p = StripDrive(Redirect(path));
    if (p.empty() || !IsSep(p[0])) {
        char buf[PATH_MAX];
        if (!getcwd(buf, sizeof buf)) return {};
        p = Utf8ToUtf16(buf) + u"/" + p;
    }
    const Lexical lx = Split(p);
    std::u16string out = lx.root == Lexical::kNetwork ? u"//" : u"/";
    for (std::size_t k = 0; k < lx.comps.size(); ++k) {
        if (k) out += u'/';
        out += lx.comps[k];
    }
    if (lx.trailing) out += u'/';
    return out;
}

std::u16string RedirectPath(const std::u16string& path) { return Redirect(path); }

bool ResolvePath(const std::u16string& path, std::string& native)
{
    return ResolveRedirectedPath(Redirect(path), native);
}

bool ResolveRedirectedPath(const std::u16string& p, std::string& native)
{
    if (p.empty()) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return false;
    }
    if (HasNoSpelling(p)) {
        SetLastError(ERROR_INVALID_NAME);
        return false;
    }
    const Lexical lx = Split(StripDrive(p));
    std::size_t bytes = 2;
    for (const auto& c : lx.comps) bytes += c.size() * 3 + 1; // an upper bound of the UTF-8 length
    if (bytes >= PATH_MAX) {
        // Only now pay for the exact length.
        const std::string exact = Join(lx, Components8(lx));
        if (exact.size() >= PATH_MAX) {
            SetLastError(ERROR_FILENAME_EXCED_RANGE);
            return false;
        }
    }
    native = Resolve(lx);
    return true;
}

bool ResolvePath(LPCWSTR path, std::string& native)
{
    if (!path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    return ResolvePath(std::u16string(path), native);
}

std::u16string ProgramPath(const std::string& native) { return Utf8ToUtf16(native); }

bool FindEntryNoCase(const std::string& dir, std::string_view name, std::string& actual)
{
    std::string exact = dir;
    if (!exact.empty() && exact.back() != '/') exact += '/';
    exact += name;
    struct stat st;
    if (lstat(exact.c_str(), &st) == 0) {
        actual = std::string(name);
        return true;
    }
    return errno == ENOENT && ListNoCase(dir, name, actual);
}

std::string NativeParent(const std::string& native)
{
    std::size_t end = native.size();
    while (end > 1 && native[end - 1] == '/') --end;
    const std::size_t slash = native.rfind('/', end - 1);
    if (slash == std::string::npos) return {};
    if (slash == 0) return "/";
    return native.substr(0, slash);
}

std::string_view NativeLeaf(const std::string& native)
{
    std::size_t end = native.size();
    while (end > 1 && native[end - 1] == '/') --end;
    const std::size_t slash = end ? native.rfind('/', end - 1) : std::string::npos;
    const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
    return std::string_view(native).substr(start, end - start);
}

DWORD MissingPathError(const std::string& native)
{
    const std::string parent = NativeParent(native);
    if (parent.empty()) return ERROR_FILE_NOT_FOUND;
    struct stat st;
    if (stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return ERROR_FILE_NOT_FOUND;
    return ERROR_PATH_NOT_FOUND;
}

} // namespace vesk
