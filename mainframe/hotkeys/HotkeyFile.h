// Hotkeys.bin: the hot keys from one run of the program to the next. A
// framework archive: the version 1, then per hot key the script path, the
// key text (both UTF-16 archive strings), the modifier flags (1 Alt, 2 Ctrl,
// 4 Shift), the virtual key and the run-asynchronously flag (32-bit
// integers), ended by a record with an empty path and key text and three
// zeros. No count is stored.
#pragma once

#include "platform/base/CString.h"

#include <vector>

struct HotkeyRecord {
    CString path;
    CString keyText;
    int modifiers = 0;
    int virtualKey = 0;
    int runAsync = 0;
};

constexpr int kHotkeyFileVersion = 1;

// The records of the file up to its end record. A file that cannot be
// opened, or of another version, gives none. A damaged file gives the
// records read before the damage, and `error` says what was wrong (empty
// when the file read cleanly or is simply missing).
std::vector<HotkeyRecord> ReadHotkeyFile(LPCTSTR path, CString& error);
// Writes the records and the end record to a new file beside `path` and
// then puts it in place of `path`, so that a failed save leaves the
// previous file whole. False, with `error` saying why, when it failed.
bool WriteHotkeyFile(LPCTSTR path, const std::vector<HotkeyRecord>& records, CString& error);
