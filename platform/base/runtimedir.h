// The per-user runtime folder: lock files of named mutexes and the sockets
// through which instances of the program find each other live here.
#pragma once

#include <string>
#include <string_view>

#include <sys/types.h>

namespace vesk {

// $XDG_RUNTIME_DIR/veskpro when that variable names a folder, else
// /tmp/veskpro-<uid>; created with mode 0700 when missing. A folder that is
// not a real directory of the current user (another user's, or a symbolic
// link someone planted in /tmp) is refused: the result is empty and the last
// error is ERROR_ACCESS_DENIED (or the error of creating it).
std::string RuntimeFolder();

// The file name (within the runtime folder) of a named object of one kind,
// "<kind>-<name>": letters, digits and ". _ -" of the name stay, every other
// byte of its UTF-8 form becomes %XX. The "Global\" and "Local\" prefixes
// name the one namespace there is here.
std::string RuntimeObjectFileName(std::string_view kind, std::u16string_view name);

// A byte-range lock of one byte on an open file description (such locks
// belong to the open file, not to the process, so threads of one process do
// not share them by accident). `type` is F_RDLCK, F_WRLCK or F_UNLCK; without
// `wait` a lock held elsewhere fails at once.
bool LockFileByte(int fd, short type, off_t start, bool wait);

} // namespace vesk
