// System information: the version the program sees, user and computer
// names, processors and memory, and FormatMessage.
//
// The version is fixed: Windows NT 10.0, build 19045, a workstation. The
// program only checks for "NT, 6.0 or later"; a fixed answer keeps its
// behaviour the same on every kernel.
#pragma once

#include "platform/base/globalmem.h"
#include "platform/base/windef.h"

#include <cstdarg>

constexpr DWORD VER_PLATFORM_WIN32_NT = 2;
constexpr BYTE VER_NT_WORKSTATION = 1;

struct OSVERSIONINFO {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    WCHAR szCSDVersion[128];
};
struct OSVERSIONINFOEX {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    WCHAR szCSDVersion[128];
    WORD wServicePackMajor;
    WORD wServicePackMinor;
    WORD wSuiteMask;
    BYTE wProductType;
    BYTE wReserved;
};
using LPOSVERSIONINFO = OSVERSIONINFO*;
using LPOSVERSIONINFOEX = OSVERSIONINFOEX*;

// dwOSVersionInfoSize must be the size of one of the two structures (else
// ERROR_INSUFFICIENT_BUFFER); the extended fields are filled when it is the
// larger one.
BOOL GetVersionEx(LPOSVERSIONINFO info);
BOOL GetVersionEx(LPOSVERSIONINFOEX info);
// Major version in the low byte, minor in the next, build in the high word.
DWORD GetVersion();

constexpr DWORD UNLEN = 256;
constexpr DWORD MAX_COMPUTERNAME_LENGTH = 15;

// *size: in, the buffer in characters; out, the name's length including the
// NUL. Too small: ERROR_INSUFFICIENT_BUFFER with the size needed.
BOOL GetUserName(LPWSTR buffer, LPDWORD size);
// The host name up to its first dot, in capitals and at most 15 characters,
// as a NetBIOS name is. *size out: the length without the NUL; too small:
// ERROR_BUFFER_OVERFLOW with the size needed including the NUL.
BOOL GetComputerName(LPWSTR buffer, LPDWORD size);

constexpr WORD PROCESSOR_ARCHITECTURE_INTEL = 0;
constexpr WORD PROCESSOR_ARCHITECTURE_ARM = 5;
constexpr WORD PROCESSOR_ARCHITECTURE_AMD64 = 9;
constexpr WORD PROCESSOR_ARCHITECTURE_ARM64 = 12;
constexpr WORD PROCESSOR_ARCHITECTURE_UNKNOWN = 0xFFFF;

struct SYSTEM_INFO {
    union {
        DWORD dwOemId;
        struct {
            WORD wProcessorArchitecture;
            WORD wReserved;
        };
    };
    DWORD dwPageSize;
    LPVOID lpMinimumApplicationAddress;
    LPVOID lpMaximumApplicationAddress;
    DWORD_PTR dwActiveProcessorMask;
    DWORD dwNumberOfProcessors;
    DWORD dwProcessorType;
    DWORD dwAllocationGranularity;
    WORD wProcessorLevel;
    WORD wProcessorRevision;
};
using LPSYSTEM_INFO = SYSTEM_INFO*;
void GetSystemInfo(LPSYSTEM_INFO info);

struct MEMORYSTATUSEX {
    DWORD dwLength;
    DWORD dwMemoryLoad;
    ULONGLONG ullTotalPhys;
    ULONGLONG ullAvailPhys;
    ULONGLONG ullTotalPageFile;
    ULONGLONG ullAvailPageFile;
    ULONGLONG ullTotalVirtual;
    ULONGLONG ullAvailVirtual;
    ULONGLONG ullAvailExtendedVirtual;
};
using LPMEMORYSTATUSEX = MEMORYSTATUSEX*;
// dwLength must be set to the structure's size (else ERROR_INVALID_PARAMETER).
BOOL GlobalMemoryStatusEx(LPMEMORYSTATUSEX status);

constexpr DWORD FORMAT_MESSAGE_ALLOCATE_BUFFER = 0x00000100;
constexpr DWORD FORMAT_MESSAGE_IGNORE_INSERTS = 0x00000200;
constexpr DWORD FORMAT_MESSAGE_FROM_STRING = 0x00000400;
constexpr DWORD FORMAT_MESSAGE_FROM_HMODULE = 0x00000800;
constexpr DWORD FORMAT_MESSAGE_FROM_SYSTEM = 0x00001000;
constexpr DWORD FORMAT_MESSAGE_ARGUMENT_ARRAY = 0x00002000;
constexpr DWORD FORMAT_MESSAGE_MAX_WIDTH_MASK = 0x000000FF;

// Formats a message: the system's text for an error code (each ending in
// CR LF, as the system gives them; HRESULTs of Win32 errors and the common
// COM errors included) or a caller's string, with inserts %1..%99, optionally
// typed as %1!d!, taken from a va_list or, with
// FORMAT_MESSAGE_ARGUMENT_ARRAY, from an array of DWORD_PTR. Escapes: %0
// ends the text, %n is CR LF, %r CR, %t a tab, %% %. %! and "% " the
// character itself. FORMAT_MESSAGE_MAX_WIDTH_MASK turns the text's own line
// breaks into spaces. Returns the characters stored without the NUL, or 0
// (ERROR_MR_MID_NOT_FOUND for an unknown code, ERROR_INSUFFICIENT_BUFFER
// when the buffer is too small). With FORMAT_MESSAGE_ALLOCATE_BUFFER,
// `buffer` points to an LPWSTR that receives a block to free with LocalFree.
DWORD FormatMessage(DWORD flags, LPCVOID source, DWORD messageId, DWORD languageId, LPWSTR buffer,
                    DWORD size, va_list* arguments);

