// The per-user runtime folder: lock files of named mutexes and the sockets
// through which instances of the program find each other live here.
#pragma once

#include <string>

namespace vesk {

// $XDG_RUNTIME_DIR/veskpro when that variable names a folder, else
// /tmp/veskpro-<uid>; created with mode 0700 when missing. A folder that is
// not a real directory of the current user (another user's, or a symbolic
// link someone planted in /tmp) is refused: the result is empty and the last
// error is ERROR_ACCESS_DENIED (or the error of creating it).
std::string RuntimeFolder();

} // namespace vesk
