// Loadable modules over the dynamic loader.
//
// A Windows library name "X.dll" is tried as "libX.so", "X.so" and then as
// written (also lower-cased, since module names ignore case there); a name
// without an extension is a ".dll" one; a name
// without a folder is searched by the loader's rules, and a "libX.so" that is
// only a link-time script is found as its versioned file ("libm.so.6").
// "comctl32.dll" is built in: it loads without a file and answers
// DllGetVersion with version 6.0.
#pragma once

#include "platform/base/windef.h"

// Callers cast the result to the procedure's real type; a pointer to
// "void ()" is the one type compilers accept such casts from without a
// warning.
using FARPROC = void (*)();

constexpr DWORD DONT_RESOLVE_DLL_REFERENCES = 0x00000001;
constexpr DWORD LOAD_LIBRARY_AS_DATAFILE = 0x00000002;
constexpr DWORD LOAD_WITH_ALTERED_SEARCH_PATH = 0x00000008;
constexpr DWORD LOAD_LIBRARY_AS_IMAGE_RESOURCE = 0x00000020;
constexpr DWORD LOAD_LIBRARY_AS_DATAFILE_EXCLUSIVE = 0x00000040;

// NULL with ERROR_MOD_NOT_FOUND when no candidate exists, ERROR_BAD_EXE_FORMAT
// when the file exists but cannot be loaded.
HMODULE LoadLibrary(LPCWSTR fileName);
// A module loaded as a data file answers no GetProcAddress.
HMODULE LoadLibraryEx(LPCWSTR fileName, HANDLE reserved, DWORD flags);
BOOL FreeLibrary(HMODULE module);
// By name only: an ordinal fails with ERROR_PROC_NOT_FOUND, as does a missing
// name. A null module means the executable.
FARPROC GetProcAddress(HMODULE module, LPCSTR procName);
// Null: the executable. Otherwise a module already loaded (no reference is
// added), or NULL with ERROR_MOD_NOT_FOUND.
HMODULE GetModuleHandle(LPCWSTR moduleName);

struct DLLVERSIONINFO {
    DWORD cbSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformID;
};
constexpr DWORD DLLVER_PLATFORM_WINDOWS = 1;
constexpr DWORD DLLVER_PLATFORM_NT = 2;
using DLLGETVERSIONPROC = HRESULT (*)(DLLVERSIONINFO*);
