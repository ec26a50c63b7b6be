/*
 * Finds or creates the per-user folder, builds single file names for named objects to live in it,
 * and locks single bytes of open files. The three functions share no state: the name comes back
 * without the folder, and the lock works on a descriptor the caller already has open.
 */
#include "platform/base/runtimedir.h"

#include "platform/base/utf.h"
#include "platform/base/windef.h"

#include <fcntl.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace vesk {

std::string RuntimeFolder()
{
    std::string folder;
    const char* xdg = std::getenv("XDG_RUNTIME_DIR");
    struct stat st;
    if (xdg && *xdg == '/' && stat(xdg, &st) == 0 && S_ISDIR(st.st_mode))
        folder = std::string(xdg) + "/veskpro";
    else
        folder = "/tmp/veskpro-" + std::to_string(getuid());

    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        FailFromErrno(errno);
        return {};
    }
    // lstat: a symbolic link is never followed into someone else's folder.
    if (lstat(folder.c_str(), &st) != 0) {
        FailFromErrno(errno);
        return {};
    }
    // An existing entry passes the mkdir step through EEXIST, so its type and owner are checked
    // here before its mode is touched.
    if (!S_ISDIR(st.st_mode) || st.st_uid != getuid()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return {};
    }
    if ((st.st_mode & 0077) != 0 && chmod(folder.c_str(), 0700) != 0) {
        FailFromErrno(errno);
        return {};
    }
    return folder;
}

} // namespace vesk

namespace vesk {

std::string RuntimeObjectFileName(std::string_view kind, std::u16string_view name)
{
    for (std::u16string_view prefix : {std::u16string_view(u"Global\\"), std::u16string_view(u"Local\\")})
        if (name.substr(0, prefix.size()) == prefix) {
            name.remove_prefix(prefix.size());
            break;
        }
    static const char hex[] = "0123456789ABCDEF";
    std::string out(kind);
    out += '-';
    // With kind "mutex", the name "Global\a/b" gives "mutex-a%2Fb". A "%" in the name becomes %25,
    // so it can't be mistaken for an escape.
    for (unsigned char c : Utf16ToUtf8(std::u16string(name))) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
            c == '-') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

bool LockFileByte(int fd, short type, off_t start, bool wait)
{
    // The zeroed struct matters: F_OFD_* commands require l_pid to be 0.
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = start;
    fl.l_len = 1;
    for (;;) {
        if (fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &fl) == 0) return true;
        if (errno != EINTR) return false;
    }
}

} // namespace vesk
