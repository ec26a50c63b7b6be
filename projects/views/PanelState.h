// The panel state of a project tree: which folder items of one root were
// expanded, kept across runs in a text file per root in the data folder's
// "PanelStates" folder, so that a rescan expands and loads them again.
#pragma once

#include "platform/base/CString.h"

#include <unordered_set>

using ExpandedSet = std::unordered_set<CString>;

// The file's name without folder and ".txt" for a root path: the named form
// of the path in lower case without leading '@', every ':', '\' and '/'
// turned into '_' and then "__" into '_'; past 32 characters, the MD5 digest
// of its UTF-8 bytes as 32 upper-case hexadecimal digits.
CString PanelStateName(LPCTSTR rootPath);
// The full path of the root's state file; creates the "PanelStates" folder
// the first time.
CString PanelStateFileName(LPCTSTR rootPath);

// Adds the paths of a state file to `set`: one per line, trimmed of white
// space, lines of any length, empty lines skipped. A missing or unreadable
// file adds nothing.
void ReadPanelState(LPCTSTR file, ExpandedSet& set);
// Writes the set as UTF-8 lines ending in "\r\n"; false when the file could
// not be written.
bool WritePanelState(LPCTSTR file, const ExpandedSet& set);
