// Environment variables of the process, in UTF-16 as the program expects.
//
// The underlying environment is the C library's (case-sensitive). Lookups by
// the program try the exact name first and then a case-insensitive match, so
// "%Path%" and "PATH" both work as they do on a case-insensitive system.
// Every access made through these calls holds one process-wide lock, so a
// setter on one thread never races a reader on another.
#pragma once

#include "platform/base/windef.h"

#include <optional>
#include <string>
#include <vector>

using LPWCH = WCHAR*;

// Copies the value into the buffer and returns its length without the NUL;
// when the buffer is too small returns the size needed including the NUL.
// A missing variable gives 0 with ERROR_ENVVAR_NOT_FOUND.
DWORD GetEnvironmentVariable(LPCWSTR name, LPWSTR buffer, DWORD size);
// A null value removes the variable.
BOOL SetEnvironmentVariable(LPCWSTR name, LPCWSTR value);
// Replaces every %NAME% by the variable's value; an unknown %NAME% stays as
// written. Returns the size of the result in characters including the NUL
// (the destination is filled only when that fits), or 0 on error.
DWORD ExpandEnvironmentStrings(LPCWSTR source, LPWSTR destination, DWORD size);
// A block of "NAME=value\0" strings ended by one more NUL.
LPWCH GetEnvironmentStrings();
BOOL FreeEnvironmentStrings(LPWCH block);

namespace vesk {
// The value of a variable (exact name, then case-insensitive), read under the lock.
std::optional<std::string> GetEnv(const char* name);
// A consistent copy of the environment as "NAME=value" strings, for spawning.
std::vector<std::string> EnvironmentSnapshot();
// The folders of a search list such as PATH (':'-separated), in order; an
// empty entry stands for the current folder, as the shell reads it.
std::vector<std::string> SplitSearchList(const std::string& list);
} // namespace vesk
