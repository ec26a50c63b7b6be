// File mappings: memory that processes of one user share under a name.
//
// Only mappings backed by the paging file (the file handle
// INVALID_HANDLE_VALUE) exist here. A named mapping lives in the per-user
// runtime folder; as on Windows it lasts while any handle or view of it is
// open in any process: once the last one is gone, the next CreateFileMapping
// of the name makes a fresh, zero-filled mapping (the last error clear) and
// OpenFileMapping fails with ERROR_FILE_NOT_FOUND. A process that dies
// counts as gone. Opening an existing name answers the existing mapping,
// whatever size was asked, with ERROR_ALREADY_EXISTS.
#pragma once

#include "platform/base/windef.h"

constexpr DWORD PAGE_READONLY = 0x02;
constexpr DWORD PAGE_READWRITE = 0x04;
constexpr DWORD SEC_COMMIT = 0x8000000;

constexpr DWORD FILE_MAP_COPY = 0x0001;
constexpr DWORD FILE_MAP_WRITE = 0x0002;
constexpr DWORD FILE_MAP_READ = 0x0004;
constexpr DWORD FILE_MAP_ALL_ACCESS = 0xF001F;

constexpr DWORD ERROR_INVALID_ADDRESS = 487;
constexpr DWORD ERROR_MAPPED_ALIGNMENT = 1132;

// A size of 0 fails with ERROR_INVALID_PARAMETER, as does any protection but
// PAGE_READONLY or PAGE_READWRITE (section flags aside); a real file handle
// fails with ERROR_CALL_NOT_IMPLEMENTED.
HANDLE CreateFileMapping(HANDLE file, LPSECURITY_ATTRIBUTES attributes, DWORD protect, DWORD maximumSizeHigh,
                         DWORD maximumSizeLow, LPCWSTR name);
HANDLE OpenFileMapping(DWORD desiredAccess, BOOL inheritHandle, LPCWSTR name);

// The offset must be a multiple of the allocation granularity
// (ERROR_MAPPED_ALIGNMENT); 0 bytes maps up to the end; a view past the end,
// or a write view of a read-only mapping, fails with ERROR_ACCESS_DENIED.
// The view keeps the mapping alive after its handle is closed.
LPVOID MapViewOfFile(HANDLE mapping, DWORD desiredAccess, DWORD offsetHigh, DWORD offsetLow, SIZE_T bytes);
// Any address within a view unmaps it; others fail with ERROR_INVALID_ADDRESS.
BOOL UnmapViewOfFile(LPCVOID address);
