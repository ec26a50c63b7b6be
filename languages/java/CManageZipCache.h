// The program's archive readers, one per archive path: the Java class
// support and the script zip objects share them. A reader is made on first
// use and made anew when the archive's write time (or size) changes; the
// readers it replaces stay alive until the program ends, since callers keep
// plain pointers to them.
#pragma once

#include "platform/base/CString.h"

class Zip;

class CManageZipCache {
public:
    // The reader of the archive, or null when it cannot be read.
    static Zip* GetArchive(const CString& path);
    // Drops every reader (at the program's end).
    static void Clear();
};
