// Child processes.
//
// CreateProcess runs a program with its arguments split from the command line
// by the Windows rules; "X.exe" runs "X" when no "X.exe" exists. The child
// leads a new process group, so TerminateProcess ends it with everything it
// started. Its standard input, output and error are the STARTUPINFO handles
// under STARTF_USESTDHANDLES (any handle with a descriptor: pipes, files),
// else this process's standard handles (nothing with DETACHED_PROCESS); no
// other descriptor reaches the child. CREATE_NEW_CONSOLE runs the program in a
// terminal window of its own (x-terminal-emulator, else xterm, from the PATH;
// ERROR_FILE_NOT_FOUND when there is neither): the process is the terminal's,
// which ends when the program does, and the program's streams are the
// window's. CREATE_SUSPENDED holds the child before
// it runs the program until ResumeThread(pi.hThread); a held child whose
// handles are all closed can never be resumed and is ended without running.
//
// A process handle is signalled when the process ends (through a pidfd, or a
// watching thread where the kernel has none). GetExitCodeProcess answers
// STILL_ACTIVE until then, then the exit status; a child killed by a signal
// reports 128 + the signal number unless TerminateProcess chose the code. For
// a process that is not our child (OpenProcess) the exit status cannot be
// learnt: it reads 0, or the TerminateProcess code.
#pragma once

#include "platform/base/thread.h"
#include "platform/base/windef.h"

#include <string>
#include <vector>

constexpr DWORD DEBUG_PROCESS = 0x00000001;
constexpr DWORD DETACHED_PROCESS = 0x00000008;
constexpr DWORD CREATE_NEW_CONSOLE = 0x00000010;
constexpr DWORD NORMAL_PRIORITY_CLASS = 0x00000020;
constexpr DWORD CREATE_NEW_PROCESS_GROUP = 0x00000200;
constexpr DWORD CREATE_UNICODE_ENVIRONMENT = 0x00000400;
constexpr DWORD CREATE_NO_WINDOW = 0x08000000;

constexpr DWORD STARTF_USESHOWWINDOW = 0x00000001;
constexpr DWORD STARTF_USESTDHANDLES = 0x00000100;

constexpr DWORD PROCESS_TERMINATE = 0x0001;
constexpr DWORD PROCESS_QUERY_INFORMATION = 0x0400;
constexpr DWORD PROCESS_QUERY_LIMITED_INFORMATION = 0x1000;
constexpr DWORD PROCESS_ALL_ACCESS = 0x001FFFFF;

struct STARTUPINFO {
    DWORD cb;
    LPWSTR lpReserved;
    LPWSTR lpDesktop;
    LPWSTR lpTitle;
    DWORD dwX;
    DWORD dwY;
    DWORD dwXSize;
    DWORD dwYSize;
    DWORD dwXCountChars;
    DWORD dwYCountChars;
    DWORD dwFillAttribute;
    DWORD dwFlags;
    WORD wShowWindow;
    WORD cbReserved2;
    LPBYTE lpReserved2;
    HANDLE hStdInput;
    HANDLE hStdOutput;
    HANDLE hStdError;
};
using STARTUPINFOW = STARTUPINFO;
using LPSTARTUPINFO = STARTUPINFO*;

struct PROCESS_INFORMATION {
    HANDLE hProcess;
    HANDLE hThread;
    DWORD dwProcessId;
    DWORD dwThreadId;
};
using LPPROCESS_INFORMATION = PROCESS_INFORMATION*;

// `environment` is a block of "NAME=value" strings, each NUL-terminated, ended
// by an empty one: UTF-16 with CREATE_UNICODE_ENVIRONMENT, else 8-bit; null
// passes this process's environment on. `commandLine` is not modified.
BOOL CreateProcess(LPCWSTR applicationName, LPWSTR commandLine, LPSECURITY_ATTRIBUTES processAttributes,
                   LPSECURITY_ATTRIBUTES threadAttributes, BOOL inheritHandles, DWORD creationFlags,
                   LPVOID environment, LPCWSTR currentDirectory, LPSTARTUPINFO startupInfo,
                   LPPROCESS_INFORMATION processInformation);
BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode);
BOOL TerminateProcess(HANDLE process, UINT exitCode);
HANDLE OpenProcess(DWORD access, BOOL inheritHandle, DWORD processId);
DWORD GetProcessId(HANDLE process);

namespace vesk {

// Splits a command line as a Windows program's start-up code does: the
// program name ends at the first blank, or is everything between a leading
// quote and the next one; in the arguments, blanks separate, quotes group
// (and "" inside quotes is a literal quote), 2n backslashes before a quote
// are n backslashes and 2n+1 are n and a literal quote, other backslashes are
// literal.
std::vector<std::u16string> SplitCommandLine(const std::u16string& commandLine);

// Tests turn pidfds off to run the fallback that kernels without them use.
void UsePidfdForProcesses(bool use);

} // namespace vesk
