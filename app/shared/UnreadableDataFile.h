// The one road for a data file of the program that could not be read whole
// (cut short, damaged, or holding more than its records): it is never
// written back from what was read of it. The loader uses its defaults (or
// what it could trust) and calls SetUnreadableDataFileAside, which moves the
// file out of the way for the user to keep and names it in the log.
#pragma once

#include "platform/base/CString.h"

class CArchive;

// Whether a loading archive has used every byte of its file: bytes after the
// last record are not a file this program wrote.
bool ArchiveReadToEnd(const CArchive& ar);

// Moves the file to "<path>.bad" ("<path>.bad2" and on when that is taken)
// and logs one line naming the file, what the program does instead
// (`instead`, e.g. u"the defaults are used") and where the file went. False
// when it could not be moved: the caller must then never save over it, and
// the log says so.
bool SetUnreadableDataFileAside(LPCTSTR path, LPCTSTR instead);
