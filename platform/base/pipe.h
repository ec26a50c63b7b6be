// Anonymous pipes and the standard handles.
//
// ReadFile/WriteFile reach a pipe through KernelObject::Read/Write. As on
// Windows, reading a pipe whose write ends are all closed fails with
// ERROR_BROKEN_PIPE once the data is drained, and writing to a pipe nobody
// reads fails with ERROR_BROKEN_PIPE (never with a signal).
//
// A reader gets that end-of-pipe only when every write end is closed, those
// held by child processes (and their children) included. So after
// CreateProcess the parent closes its copies of the ends it gave the child;
// a grandchild that keeps the child's output open keeps the reader waiting,
// as on Windows, until it exits or TerminateProcess ends the child's whole
// process group. Waiting on the process handle is never held up by it.
#pragma once

#include "platform/base/windef.h"

constexpr DWORD HANDLE_FLAG_INHERIT = 0x1;
constexpr DWORD HANDLE_FLAG_PROTECT_FROM_CLOSE = 0x2;

constexpr DWORD STD_INPUT_HANDLE = static_cast<DWORD>(-10);
constexpr DWORD STD_OUTPUT_HANDLE = static_cast<DWORD>(-11);
constexpr DWORD STD_ERROR_HANDLE = static_cast<DWORD>(-12);

BOOL CreatePipe(HANDLE* readPipe, HANDLE* writePipe, LPSECURITY_ATTRIBUTES attributes, DWORD size);
// Bytes waiting in a pipe, copied into `buffer` when given, without taking
// them out of the pipe.
BOOL PeekNamedPipe(HANDLE pipe, LPVOID buffer, DWORD bufferSize, LPDWORD bytesRead, LPDWORD totalBytesAvail,
                   LPDWORD bytesLeftThisMessage);

BOOL SetHandleInformation(HANDLE object, DWORD mask, DWORD flags);
BOOL GetHandleInformation(HANDLE object, LPDWORD flags);

HANDLE GetStdHandle(DWORD which);
BOOL SetStdHandle(DWORD which, HANDLE handle);

namespace vesk {

// Objects backed by a file descriptor (pipes, standard streams, files) derive
// from this too, so that CreateProcess can give them to a child as its
// standard input, output or error.
class DescriptorBacked {
public:
    virtual ~DescriptorBacked() = default;
    virtual int Descriptor() const = 0;
    DWORD handleFlags = 0; // HANDLE_FLAG_*
};

// The descriptor behind a handle, or -1.
int HandleDescriptor(HANDLE h);

} // namespace vesk
