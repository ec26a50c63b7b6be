// Finding files: FindFirstFile, FindNextFile, FindClose.
//
// A search lists one folder. The last component of the pattern is matched
// without regard to case: '*' matches any run of characters, '?' one
// character (or none before a dot or at the end), and a dot at the end of
// the pattern or before trailing wildcards also matches a name without one,
// so "*.*" finds every name and "*." the names without an extension. A
// pattern without wildcards finds the one entry of that name. "." and ".."
// are reported first in any folder but the root; the other names follow in
// case-insensitive name order, so results are the same on every run.
#pragma once

#include "platform/base/windef.h"

struct WIN32_FIND_DATA {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    WCHAR cFileName[MAX_PATH];
    WCHAR cAlternateFileName[14];
};
using WIN32_FIND_DATAW = WIN32_FIND_DATA;
using LPWIN32_FIND_DATA = WIN32_FIND_DATA*;
using PWIN32_FIND_DATA = WIN32_FIND_DATA*;

enum FINDEX_INFO_LEVELS { FindExInfoStandard, FindExInfoBasic, FindExInfoMaxInfoLevel };
enum FINDEX_SEARCH_OPS {
    FindExSearchNameMatch,
    FindExSearchLimitToDirectories,
    FindExSearchLimitToDevices,
    FindExSearchMaxSearchOp
};
constexpr DWORD FIND_FIRST_EX_CASE_SENSITIVE = 0x1;
constexpr DWORD FIND_FIRST_EX_LARGE_FETCH = 0x2;

HANDLE FindFirstFile(LPCWSTR fileName, LPWIN32_FIND_DATA findData);
// FindExSearchLimitToDirectories reports folders only; the filter must be
// null. FIND_FIRST_EX_CASE_SENSITIVE matches the pattern with case.
HANDLE FindFirstFileEx(LPCWSTR fileName, FINDEX_INFO_LEVELS infoLevel, LPVOID findData,
                       FINDEX_SEARCH_OPS searchOp, LPVOID searchFilter, DWORD additionalFlags);
BOOL FindNextFile(HANDLE find, LPWIN32_FIND_DATA findData);
BOOL FindClose(HANDLE find);

namespace vesk {
// Whether a file name matches a search pattern, as FindFirstFile decides.
bool MatchesFilePattern(const char16_t* pattern, std::size_t patternLength, const char16_t* name,
                        std::size_t nameLength, bool caseSensitive = false);
} // namespace vesk
