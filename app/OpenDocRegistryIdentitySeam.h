// File identity as the open-document registry needs it, until the file
// identity routines (with their cache) join the program: these stand in for
// them with the same names.
#pragma once

#include "platform/base/CString.h"

// The identity of the file at `path` ("%08X-%08X%08X" of device and inode),
// empty when there is no such file.
void GetFileIdentity(LPCTSTR path, CString& identity);
// Drops the cached identity of a path.
void ForgetFileIdentity(LPCTSTR path);
