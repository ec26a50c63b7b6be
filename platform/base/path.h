// The one road from a program path to a file-system path.
//
// Every file call of the layer passes its path through NativePath (or its
// checked form ResolvePath):
//  - the program's redirection hook (its "@name" folder expansion) sees the
//    path first;
//  - '\' and '/' both separate components; repeated separators collapse,
//    except a leading "//" (a network root), and a trailing separator is kept
//    (so "file/" fails as it does for a folder-only lookup);
//  - a leading drive "X:" (any ASCII letter) is dropped: "C:\dir" is "/dir"
//    (the single drive C stands for the root) and "C:dir" is "dir", relative
//    to the current folder, as a drive-relative path on the current drive;
//  - the final name loses trailing dots and spaces ("notes." is "notes");
//  - "." and ".." are resolved on the text, before the file system sees the
//    path, as every file call does on Windows: "missing/../a" names "a";
//    ".." at the start of a relative path stays and is left to the kernel;
//  - a component that does not exist as written is looked up without regard
//    to case in its parent folder (the exact spelling wins; among several
//    case variants the first in byte order, so the choice is stable); a name
//    that does not exist at all is kept as written, so creating a file keeps
//    the case the program gave it.
// An existing path costs one lstat; a missing one, one lstat per component
// and a listing only of the folder where the exact name is missing.
#pragma once

#include "platform/base/windef.h"

#include <functional>
#include <string>
#include <string_view>

namespace vesk {

// A hook that may rewrite a program path before it is resolved. Returns true
// and sets `out` when it rewrote the path.
using PathRedirectionHook = std::function<bool(const std::u16string& in, std::u16string& out)>;

// Installs (or, with an empty function, removes) the redirection hook.
void SetPathRedirectionHook(PathRedirectionHook hook);

// The UTF-8 file-system path for a program path ("" for a null path).
std::string NativePath(LPCWSTR path);
std::string NativePath(const std::u16string& path);

// The same text rewriting (hook, separators, drive, "." and "..") without the
// case-insensitive lookup.
std::string NativePathNoResolve(const std::u16string& path);

// The absolute program form of a path: the same rewriting, a relative path
// joined to the current folder first, '/' separators, no disk access. Empty
// when the current folder cannot be read.
std::u16string FullProgramPath(const std::u16string& path);

// NativePath for the file calls: fails with the last error set for a null
// path (ERROR_INVALID_PARAMETER), an empty one (ERROR_PATH_NOT_FOUND), one
// holding a NUL or an unpaired surrogate, which has no file-system spelling
// (ERROR_INVALID_NAME), or one longer than the file system takes
// (ERROR_FILENAME_EXCED_RANGE). Nothing is ever cut short.
bool ResolvePath(LPCWSTR path, std::string& native);
bool ResolvePath(const std::u16string& path, std::string& native);

// The redirection hook alone, and ResolvePath for a path it has already seen
// (for callers that take the path apart first, such as a search pattern).
std::u16string RedirectPath(const std::u16string& path);
bool ResolveRedirectedPath(const std::u16string& path, std::string& native);

// The program form of a file-system path ('/' separators, UTF-16).
std::u16string ProgramPath(const std::string& native);

// Looks up `name` in the folder `dir` ("" is the current folder): the exact
// name when it exists, else the first entry in byte order that equals it
// without regard to case. False when there is none.
bool FindEntryNoCase(const std::string& dir, std::string_view name, std::string& actual);

// The error for a native path that does not exist: ERROR_PATH_NOT_FOUND when
// its folder is missing too, ERROR_FILE_NOT_FOUND otherwise.
DWORD MissingPathError(const std::string& native);

// The folder part of a native path ("" for a bare name, "/" for "/name").
std::string NativeParent(const std::string& native);

// The last component of a native path (trailing separators ignored).
std::string_view NativeLeaf(const std::string& native);

} // namespace vesk
