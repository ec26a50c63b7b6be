// Two names can denote one file (letter case, '\' or '/', named folders,
// links). Files are compared by an identity made of the volume serial number
// and the file index, which here are the device and the inode:
// "%08X-%08X%08X" of the serial, the low and the high half of the index
// (26 characters, upper-case hexadecimal). An empty identity means that the
// file has none (no such file, or a name that is only an extension).
//
// Identities are cached per path for the whole run: a file replaced by
// another under the same name keeps its identity until ForgetFileIdentity
// runs for that path. Callable from any thread.
#pragma once

#include "platform/base/CString.h"

// The identity of the file at a path; false (and an empty identity) when it
// has none.
bool GetFileIdentity(LPCTSTR path, CString& identity);
// The identity of the file at a path as it is now, read from the file system
// and cached: a save that replaced the file, or a file made since under a
// freed index, gives its present identity here.
bool GetCurrentFileIdentity(LPCTSTR path, CString& identity);
// Drops the cached identity of a path (in any letter case), so that the next
// call computes it anew.
void ForgetFileIdentity(LPCTSTR path);
