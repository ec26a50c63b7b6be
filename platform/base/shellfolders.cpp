/*
 * Turns a CSIDL number into a folder path under the user's XDG folders or the system tree.
 * SHGetFolderPath strips the flag bits, gets a UTF-8 path from FolderFor, checks or creates the
 * folder, and then converts the path to UTF-16 for the caller. The user paths are built on
 * HomeFolder, ConfigHome and DataHome, and the explicit entries of user-dirs.dirs come before the
 * fixed names. No result is kept here between calls, so the lookup is done again each time.
 */
#include "platform/base/shellfolders.h"

#include "platform/base/environment.h"
#include "platform/base/utf.h"

#include <cerrno>
#include <climits>
#include <fstream>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A relative or empty value counts as unset, so callers need to test just for an empty string
// before using their fallback.
std::string AbsoluteEnv(const char* name)
{
    auto v = vesk::GetEnv(name);
    if (v && !v->empty() && (*v)[0] == '/') return *v;
    return {};
}

// The size test keeps the root folder: "/" stays "/", while "/data//" becomes "/data".
std::string StripTrailingSlash(std::string p)
{
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    return p;
}

// Reads one entry of user-dirs.dirs: XDG_<kind>_DIR="$HOME/Documents".
// Returns empty when the file or the entry is missing or unusable.
std::string UserDir(const char* kind)
{
    std::ifstream in(vesk::ConfigHome() + "/user-dirs.dirs");
    if (!in) return {};
    const std::string key = std::string("XDG_") + kind + "_DIR=";
    std::string line, found;
    while (std::getline(in, line)) {
        std::size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#') continue;
        // The key ends in '=', so a longer name that starts the same way does not match, and
        // neither does an entry with a space before the sign.
        if (line.compare(start, key.size(), key) != 0) continue;
        std::string value = line.substr(start + key.size());
        if (value.size() < 2 || value.front() != '"') continue;
        // The value ends at the next quote; what follows on the line, such as a remark, is
        // ignored.
        const std::size_t close = value.find('"', 1);
        if (close == std::string::npos) continue;
        value = value.substr(1, close - 1);
        // Five is the length of "$HOME": with the home folder /home/u, "$HOME/Documents" leaves
        // "/Documents" and gives "/home/u/Documents". Other values must be absolute.
        if (value.rfind("$HOME", 0) == 0) value = vesk::HomeFolder() + value.substr(5);
        else if (value.empty() || value[0] != '/') continue;
        found = StripTrailingSlash(value); // the last assignment wins, as in a shell
    }
    return found;
}

std::string UserDirOr(const char* kind, const char* fallbackName)
{
    std::string dir = UserDir(kind);
    if (dir.empty()) dir = vesk::HomeFolder() + "/" + fallbackName;
    return dir;
}

std::string CommonDataFolder()
{
    if (const auto dirs = vesk::GetEnv("XDG_DATA_DIRS"))
        for (const auto& dir : vesk::SplitSearchList(*dirs))
            if (dir[0] == '/') return StripTrailingSlash(dir);
    return "/usr/local/share";
}

std::string ProgramFilesFolder()
{
    char buf[PATH_MAX];
    // readlink writes no terminating NUL, so the length n bounds the view. On failure n is -1 and
    // the answer falls back to /usr.
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    // The slash after "opt" keeps a folder such as /optional from matching.
    if (n > 0 && std::string_view(buf, static_cast<std::size_t>(n)).starts_with("/opt/")) return "/opt";
    return "/usr";
}

// The folder for a CSIDL, or empty for an unknown one.
std::string FolderFor(int csidl)
{
    switch (csidl) {
    case CSIDL_PERSONAL: return UserDirOr("DOCUMENTS", "Documents");
    case CSIDL_DESKTOP:
    case CSIDL_DESKTOPDIRECTORY: return UserDirOr("DESKTOP", "Desktop");
    case CSIDL_TEMPLATES: return UserDirOr("TEMPLATES", "Templates");
    case CSIDL_APPDATA:
    case CSIDL_LOCAL_APPDATA: return vesk::DataHome();
    case CSIDL_COMMON_APPDATA: return CommonDataFolder();
    case CSIDL_FONTS: return vesk::DataHome() + "/fonts";
    case CSIDL_STARTUP: return vesk::ConfigHome() + "/autostart";
    case CSIDL_FAVORITES: return vesk::DataHome() + "/Favorites";
    case CSIDL_RECENT: return vesk::DataHome() + "/Recent";
    case CSIDL_PROGRAM_FILES:
    case CSIDL_PROGRAM_FILESX86: return ProgramFilesFolder();
    case CSIDL_WINDOWS: return "/usr";
    case CSIDL_SYSTEM: return "/usr/bin";
    default: return {};
    }
}

bool IsFolder(const std::string& p)
{
    // stat follows symbolic links, so a link to a folder counts as a folder.
    struct stat st {};
    return stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

namespace vesk {

std::string HomeFolder()
{
    std::string home = AbsoluteEnv("HOME");
    if (!home.empty()) return StripTrailingSlash(home);
    struct passwd pw {};
    struct passwd* result = nullptr;
    char buf[4096];
    // A user without an entry gives return value 0 with a null result, hence both tests. pw_dir
    // points into buf, so it is copied into a string before the function returns.
    if (getpwuid_r(getuid(), &pw, buf, sizeof buf, &result) == 0 && result && result->pw_dir)
        return StripTrailingSlash(result->pw_dir);
    return "/";
}

std::string ConfigHome()
{
    std::string dir = AbsoluteEnv("XDG_CONFIG_HOME");
    return dir.empty() ? HomeFolder() + "/.config" : StripTrailingSlash(dir);
}

std::string DataHome()
{
    std::string dir = AbsoluteEnv("XDG_DATA_HOME");
    return dir.empty() ? HomeFolder() + "/.local/share" : StripTrailingSlash(dir);
}

std::string ProgramConfigFolder()
{
    std::string dir = AbsoluteEnv("VESK_CONFIG_HOME");
    return dir.empty() ? ConfigHome() + "/veskpro" : StripTrailingSlash(dir);
}

bool CreateFolderTree(const std::string& native)
{
    if (native.empty()) return false;
    if (IsFolder(native)) return true;
    std::size_t pos = 0;
    // Searching from pos + 1 skips the leading slash. For /a/b/c the loop makes /a and /a/b, and
    // the call after it makes /a/b/c.
    while ((pos = native.find('/', pos + 1)) != std::string::npos) {
        const std::string part = native.substr(0, pos);
        // EEXIST is no failure, since parents usually exist and another process may create one
        // meanwhile. If the name belongs to a plain file, a later mkdir or the final IsFolder
        // check fails.
        if (mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) return false;
    }
    if (mkdir(native.c_str(), 0777) != 0 && errno != EEXIST) return false;
    return IsFolder(native);
}

} // namespace vesk

HRESULT SHGetFolderPath(HWND, int csidl, HANDLE, DWORD, LPWSTR path)
{
    if (!path) return E_INVALIDARG;
    // The buffer is emptied first, so that a failing call leaves an empty string in it.
    path[0] = 0;
    // The flags share the integer with the id: 0x8005 is CSIDL_FLAG_CREATE with CSIDL_PERSONAL,
    // and masking leaves 0x0005.
    const std::string folder = FolderFor(csidl & ~CSIDL_FLAG_MASK);
    if (folder.empty()) return E_INVALIDARG;
    if (!(csidl & CSIDL_FLAG_DONT_VERIFY) && !IsFolder(folder)) {
        if (!(csidl & CSIDL_FLAG_CREATE) || !vesk::CreateFolderTree(folder)) return E_FAIL;
    }
    const std::u16string wide = vesk::Utf8ToUtf16(folder);
    // A length equal to MAX_PATH is refused too, because the NUL needs a place. The folder may
    // already have been created by then.
    if (wide.size() >= static_cast<std::size_t>(MAX_PATH)) return HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE);
    wide.copy(path, wide.size());
    path[wide.size()] = 0;
    return S_OK;
}

BOOL SHGetSpecialFolderPath(HWND owner, LPWSTR path, int csidl, BOOL create)
{
    const int flags = create ? CSIDL_FLAG_CREATE : 0;
    return SHGetFolderPath(owner, csidl | flags, nullptr, SHGFP_TYPE_CURRENT, path) == S_OK ? TRUE : FALSE;
}
