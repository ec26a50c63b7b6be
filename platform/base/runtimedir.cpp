#include "platform/base/runtimedir.h"

#include "platform/base/windef.h"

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
