// The shell's file operations: deleting for good or into the desktop's
// trash; renaming, moving and copying, with a free name on collision.

#include "platform/win/shellapi.h"

#include "platform/base/path.h"
#include "platform/base/utf.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// XDG_DATA_HOME counts only as an absolute path; a relative value falls through to HOME. With
// HOME=/home/user the answer is /home/user/.local/share.
std::string DataHomeFolder()
{
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && data[0] == '/') return data;
    const char* home = std::getenv("HOME");
    return std::string(home && home[0] == '/' ? home : "/") + "/.local/share";
}

std::string NativeTrashFolder()
{
    std::string folder = DataHomeFolder();
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder + "/Trash";
}

// The path as the trash records it: a URI path, every byte outside the
// unreserved characters and '/' escaped.
std::string EscapedPath(const std::string& path)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    // The byte is taken as unsigned, since a negative char would index kHex out of range below. A
    // space (0x20) becomes %20, and the two UTF-8 bytes C3 A9 become %C3%A9.
    for (unsigned char c : path) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '_' || c == '.' || c == '~' || c == '/';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

bool WriteAll(int fd, const std::string& text)
{
    // write may take only part of the text, so the loop goes on from what is done. An interrupted
    // call is repeated; a result of zero counts as failure, which keeps the loop from spinning.
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Copies a regular file (for a trash on another file system).
bool CopyRegularFile(const std::string& from, const std::string& to)
{
    std::error_code error;
    return std::filesystem::copy_file(from, to, std::filesystem::copy_options::none, error) && !error;
}

// Moves one item into the trash; 0 or the error.
DWORD MoveToTrash(const std::string& path)
{
    // lstat looks at the item itself, so a symbolic link is trashed as a link, even a dangling
    // one. The mode is needed again after a failed rename.
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED;
    const std::string trash = NativeTrashFolder();
    const std::string files = trash + "/files";
    const std::string info = trash + "/info";
    std::error_code error;
    std::filesystem::create_directories(files, error);
    std::filesystem::create_directories(info, error);
    ::chmod(trash.c_str(), 0700);

    // A path without a slash is its own name, as npos + 1 is 0. A path ending in a slash leaves no
    // name and is refused.
    std::string name = path.substr(path.find_last_of('/') + 1);
    if (name.empty()) return ERROR_INVALID_PARAMETER;
    // The record is created first and exclusively: it reserves the name
    // against another program trashing a file of the same name now.
    std::string chosen;
    int fd = -1;
    // Tries the plain name, then suffixes: a.txt, a.txt.2, a.txt.3, up to 9999. A name is passed
    // over when the files folder already holds it, even with no record, or when its record exists
    // (EEXIST); other open errors end the search.
    for (int n = 1; n < 10000 && fd < 0; ++n) {
        chosen = n == 1 ? name : name + "." + std::to_string(n);
        struct stat existing;
        if (::lstat((files + "/" + chosen).c_str(), &existing) == 0) continue;
        fd = ::open((info + "/" + chosen + ".trashinfo").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST) return ERROR_ACCESS_DENIED;
    }
    if (fd < 0) return ERROR_ACCESS_DENIED;
    const std::string record = info + "/" + chosen + ".trashinfo";
    const std::string target = files + "/" + chosen;

    char when[32] = {};
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    std::strftime(when, sizeof when, "%Y-%m-%dT%H:%M:%S", &local);
    const bool written = WriteAll(fd, "[Trash Info]\nPath=" + EscapedPath(path) + "\nDeletionDate=" + when + "\n");
    ::close(fd);
    if (!written) {
        ::unlink(record.c_str());
        return ERROR_ACCESS_DENIED;
    }
    // A rename within one file system carries folders and links along in one step. Across file
    // systems (EXDEV) only a regular file is copied over; anything else fails and keeps its place.
    if (::rename(path.c_str(), target.c_str()) == 0) return 0;
    if (errno == EXDEV && S_ISREG(st.st_mode) && CopyRegularFile(path, target)) {
        // The copy counts only once the original is gone. If that can't be removed, copy and
        // record are both taken back.
        if (::unlink(path.c_str()) == 0) return 0;
        ::unlink(target.c_str());
    }
    ::unlink(record.c_str());
    return ERROR_ACCESS_DENIED;
}

DWORD RemoveForGood(const std::string& path)
{
    // The check comes first because remove_all treats a missing path as success. Neither call
    // follows a symbolic link: the link goes and its target stays.
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED;
    std::error_code error;
    std::filesystem::remove_all(path, error);
    return error ? ERROR_ACCESS_DENIED : 0;
}

// The items of a double-null-terminated list.
std::vector<std::u16string> SplitList(LPCWSTR list)
{
    std::vector<std::u16string> items;
    if (!list) return items;
    // An empty item ends the list: for "a\0bc\0\0" the pointer moves by 2, then by 3, and stops at
    // the last null.
    for (LPCWSTR item = list; *item;) {
        items.emplace_back(item);
        item += items.back().size() + 1;
    }
    return items;
}

std::size_t LastSeparator(const std::u16string& path)
{
    const std::size_t slash = path.find_last_of(u"\\/");
    return slash;
}

// The program path with its last component replaced.
std::u16string WithLeaf(const std::u16string& path, const std::u16string& leaf)
{
    const std::size_t slash = LastSeparator(path);
    return slash == std::u16string::npos ? leaf : path.substr(0, slash + 1) + leaf;
}

// "title (n).ext" for the name "title.ext" (a leading dot is no extension).
std::string NumberedName(const std::string& name, int n)
{
    // Only the last dot splits the name: a.tar.gz with 2 gives "a.tar (2).gz". With no dot, or one
    // only at the front, the number goes to the end, as in ".profile (2)".
    std::size_t dot = name.find_last_of('.');
    if (dot == 0 || dot == std::string::npos) dot = name.size();
    return name.substr(0, dot) + " (" + std::to_string(n) + ")" + name.substr(dot);
}

bool Exists(const std::string& native)
{
    struct stat st;
    return ::lstat(native.c_str(), &st) == 0;
}

// Takes errno values, also those an error_code from std::filesystem carries on a POSIX system.
DWORD ErrnoError(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EEXIST:
    case ENOTEMPTY: return ERROR_ALREADY_EXISTS;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    default: return ERROR_ACCESS_DENIED;
    }
}

DWORD CopyItem(const std::string& from, const std::string& to)
{
    namespace fs = std::filesystem;
    // Folders are copied with their contents, links as links, and existing files are overwritten.
    // Collisions must therefore be settled by the caller; TransferItem does so before it gets
    // here.
    std::error_code error;
    fs::copy(from, to,
             fs::copy_options::recursive | fs::copy_options::copy_symlinks | fs::copy_options::overwrite_existing,
             error);
    return error ? ErrnoError(error.value()) : 0;
}

DWORD MoveItem(const std::string& from, const std::string& to)
{
    if (::rename(from.c_str(), to.c_str()) == 0) return 0;
    if (errno != EXDEV) return ErrnoError(errno);
    // Another file system: copy, then remove the original.
    if (const DWORD error = CopyItem(from, to)) return error;
    // Reached only after a complete copy, so a failed copy leaves the original alone. If removal
    // fails, the copy stays and the move reports an error.
    std::error_code error;
    std::filesystem::remove_all(from, error);
    return error ? ERROR_ACCESS_DENIED : 0;
}

struct Mapping {
    std::u16string oldPath, newPath;
};

// One rename, move or copy of `source` to the program path `target`.
DWORD TransferItem(UINT function, FILEOP_FLAGS flags, const std::u16string& source, std::u16string target,
                   std::vector<Mapping>& mappings)
{
    std::string from;
    if (!vesk::ResolvePath(source, from)) return ERROR_FILE_NOT_FOUND;
    struct stat fromStat;
    if (::lstat(from.c_str(), &fromStat) != 0) return errno == ENOENT ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED;
    std::string to;
    if (!vesk::ResolvePath(target, to)) return GetLastError() ? GetLastError() : ERROR_INVALID_PARAMETER;
    while (to.size() > 1 && to.back() == '/') to.pop_back();

    struct stat toStat;
    if (::lstat(to.c_str(), &toStat) == 0) {
        // Device and inode together identify the file, whatever spelling led to it. A copy onto
        // itself goes on to the collision rules instead, so with FOF_RENAMEONCOLLISION a.txt is
        // duplicated as "a (2).txt".
        const bool same = toStat.st_dev == fromStat.st_dev && toStat.st_ino == fromStat.st_ino;
        if (same && function != FO_COPY) {
            // Onto itself: only a change of case of the name is carried out.
            const std::size_t slash = LastSeparator(target);
            const std::u16string asked = slash == std::u16string::npos ? target : target.substr(slash + 1);
            // The leaf comes from the requested path, because that is the spelling the program
            // wants. If the resolved path already has it, or the target ends in a separator,
            // nothing is renamed and the call succeeds.
            const std::string askedLeaf = vesk::Utf16ToUtf8(asked);
            if (!askedLeaf.empty() && askedLeaf != std::string(vesk::NativeLeaf(to))) {
                std::string parent = vesk::NativeParent(to);
                const std::string renamed = (parent.empty() ? "" : parent + "/") + askedLeaf;
                if (::rename(from.c_str(), renamed.c_str()) != 0) return ErrnoError(errno);
            }
            return 0;
        }
        if (flags & FOF_RENAMEONCOLLISION) {
            const std::string parent = vesk::NativeParent(to);
            const std::string leaf(vesk::NativeLeaf(to));
            std::string chosen;
            for (int n = 2; n < 100000; ++n) {
                chosen = NumberedName(leaf, n);
                if (!Exists((parent.empty() ? "" : parent + "/") + chosen)) break;
            }
            to = (parent.empty() ? "" : parent + "/") + chosen;
            target = WithLeaf(target, vesk::Utf8ToUtf16(chosen));
            mappings.push_back({source, target});
        } else if (!(flags & FOF_NOCONFIRMATION) || S_ISDIR(toStat.st_mode) || S_ISDIR(fromStat.st_mode)) {
            // There is no prompt: without FOF_NOCONFIRMATION a collision is an error. With it a
            // file may replace a file, but a folder on either side is still refused, so no folders
            // are merged.
            return ERROR_ALREADY_EXISTS;
        }
    } else if (function != FO_RENAME) {
        std::error_code error;
        const std::string parent = vesk::NativeParent(to);
        if (!parent.empty()) std::filesystem::create_directories(parent, error);
    }
    return function == FO_COPY ? CopyItem(from, to) : MoveItem(from, to);
}

DWORD Transfer(LPSHFILEOPSTRUCT operation)
{
    const std::vector<std::u16string> sources = SplitList(operation->pFrom);
    const std::vector<std::u16string> targets = SplitList(operation->pTo);
    if (sources.empty() || targets.empty()) return ERROR_INVALID_PARAMETER;
    const UINT function = operation->wFunc;
    if (function == FO_RENAME && sources.size() != 1) return ERROR_INVALID_PARAMETER;
    // For a move or copy this flag pairs source i with target i, so the counts must match; a
    // rename ignores it.
    const bool perItem = (operation->fFlags & FOF_MULTIDESTFILES) && function != FO_RENAME;
    if (perItem && targets.size() != sources.size()) return ERROR_INVALID_PARAMETER;
    std::string targetNative;
    bool intoFolder = false;
    // Decides whether the single target is a folder to fill or the new name itself: one item sent
    // to D:\new lands inside when that is a folder and otherwise takes that name. stat follows
    // links, so a link to a folder counts as one.
    if (function != FO_RENAME && !perItem && vesk::ResolvePath(targets[0], targetNative)) {
        struct stat st;
        intoFolder = ::stat(targetNative.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        // Several items always go into the folder, which is made when missing.
        if (!intoFolder && sources.size() > 1) {
            std::error_code error;
            intoFolder = std::filesystem::create_directories(targetNative, error) && !error;
            if (!intoFolder) return ERROR_PATH_NOT_FOUND;
        }
    }
    std::vector<Mapping> mappings;
    DWORD result = 0;
    for (std::size_t i = 0; i < sources.size(); ++i) {
        std::u16string target = perItem ? targets[i] : targets[0];
        if (intoFolder) {
            std::u16string leaf = sources[i];
            while (!leaf.empty() && (leaf.back() == u'\\' || leaf.back() == u'/')) leaf.pop_back();
            const std::size_t slash = LastSeparator(leaf);
            if (slash != std::u16string::npos) leaf = leaf.substr(slash + 1);
            if (target.empty() || (target.back() != u'\\' && target.back() != u'/')) target += u'/';
            target += leaf;
        }
        const DWORD error = TransferItem(function, operation->fFlags, sources[i], target, mappings);
        // The first error is kept and the remaining items are still tried.
        if (error && !result) result = error;
    }
    if ((operation->fFlags & FOF_WANTMAPPINGHANDLE) && !mappings.empty()) {
        // The caller owns the handle and gives it back through SHFreeNameMappings. Without a
        // renamed item hNameMappings stays null, as SHFileOperation set it.
        auto* handle = new SHNAMEMAPPINGHANDLE{};
        handle->uNumberOfMappings = static_cast<UINT>(mappings.size());
        handle->lpSHNameMapping = new SHNAMEMAPPING[mappings.size()];
        for (std::size_t i = 0; i < mappings.size(); ++i) {
            SHNAMEMAPPING& m = handle->lpSHNameMapping[i];
            auto copy = [](const std::u16string& text) {
                auto* out = new char16_t[text.size() + 1];
                std::copy(text.begin(), text.end(), out);
                out[text.size()] = 0;
                return out;
            };
            m.pszOldPath = copy(mappings[i].oldPath);
            m.pszNewPath = copy(mappings[i].newPath);
            m.cchOldPath = static_cast<int>(mappings[i].oldPath.size());
            m.cchNewPath = static_cast<int>(mappings[i].newPath.size());
        }
        operation->hNameMappings = handle;
    }
    return result;
}

} // namespace

void SHFreeNameMappings(HANDLE mappings)
{
    // Mirrors the allocations in Transfer: the strings, then the array, then the handle. Null is
    // accepted, so the result of an operation without renames can be passed as it is.
    auto* handle = static_cast<SHNAMEMAPPINGHANDLE*>(mappings);
    if (!handle) return;
    for (UINT i = 0; i < handle->uNumberOfMappings; ++i) {
        delete[] handle->lpSHNameMapping[i].pszOldPath;
        delete[] handle->lpSHNameMapping[i].pszNewPath;
    }
    delete[] handle->lpSHNameMapping;
    delete handle;
}

int SHFileOperation(LPSHFILEOPSTRUCT operation)
{
    if (!operation || !operation->pFrom) return static_cast<int>(ERROR_INVALID_PARAMETER);
    operation->fAnyOperationsAborted = FALSE;
    if (operation->fFlags & FOF_WANTMAPPINGHANDLE) operation->hNameMappings = nullptr;
    if (operation->wFunc == FO_RENAME || operation->wFunc == FO_MOVE || operation->wFunc == FO_COPY) {
        const DWORD result = Transfer(operation);
        if (result) SetLastError(result);
        return static_cast<int>(result);
    }
    if (operation->wFunc != FO_DELETE) return static_cast<int>(ERROR_INVALID_PARAMETER);
    DWORD result = 0;
    for (LPCWSTR item = operation->pFrom; *item;) {
        std::u16string path(item);
        item += path.size() + 1;
        std::string native;
        DWORD error = 0;
        if (!vesk::ResolvePath(path, native)) {
            error = ERROR_FILE_NOT_FOUND;
        } else {
            // Both roads need an absolute path: the trash records where the
            // item came from.
            if (native[0] != '/') native = vesk::NativePath(vesk::FullProgramPath(path));
            // FOF_ALLOWUNDO picks the trash. If trashing fails, the item isn't deleted for good
            // instead; the error is reported.
            error = (operation->fFlags & FOF_ALLOWUNDO) ? MoveToTrash(native) : RemoveForGood(native);
        }
        if (error && !result) result = error;
    }
    if (result) SetLastError(result);
    return static_cast<int>(result);
}

namespace vesk {
// NativeTrashFolder only builds the name, so the folder may not exist before something is trashed.
std::u16string TrashFolder() { return ProgramPath(NativeTrashFolder()); }
} // namespace vesk
