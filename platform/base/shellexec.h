// Opening files, folders and addresses with the desktop's handlers.
//
// Documents, folders, URLs and mailto: addresses go to the desktop opener
// (xdg-open; the environment variable VESK_OPEN_COMMAND names another
// program, which tests use), started directly with the target as its one
// argument: no shell ever sees it. An executable file (a program with the
// execute bit, or a script starting with "#!") is run itself with the
// parameters split as a Windows command line is. A bare program name that
// is no file is looked up in PATH, and a program "X.exe" that does not exist
// is the program "X". The call waits a short
// while for the opener's verdict, so a missing file or a missing handler is
// reported as on Windows; an opener that keeps running counts as success.
//
// Process handles are not available yet: SEE_MASK_NOCLOSEPROCESS leaves
// hProcess null.
#pragma once

#include "platform/base/windef.h"

#include <string>
#include <string_view>
#include <vector>

constexpr int SE_ERR_FNF = 2;
constexpr int SE_ERR_PNF = 3;
constexpr int SE_ERR_ACCESSDENIED = 5;
constexpr int SE_ERR_OOM = 8;
constexpr int SE_ERR_SHARE = 26;
constexpr int SE_ERR_ASSOCINCOMPLETE = 27;
constexpr int SE_ERR_DDETIMEOUT = 28;
constexpr int SE_ERR_DDEFAIL = 29;
constexpr int SE_ERR_DDEBUSY = 30;
constexpr int SE_ERR_NOASSOC = 31;
constexpr int SE_ERR_DLLNOTFOUND = 32;


constexpr ULONG SEE_MASK_DEFAULT = 0x00000000;
constexpr ULONG SEE_MASK_NOCLOSEPROCESS = 0x00000040;
constexpr ULONG SEE_MASK_FLAG_NO_UI = 0x00000400;
constexpr ULONG SEE_MASK_NOASYNC = 0x00000100;
constexpr ULONG SEE_MASK_FLAG_DDEWAIT = SEE_MASK_NOASYNC;

struct SHELLEXECUTEINFO {
    DWORD cbSize;
    ULONG fMask;
    HWND hwnd;
    LPCWSTR lpVerb;
    LPCWSTR lpFile;
    LPCWSTR lpParameters;
    LPCWSTR lpDirectory;
    int nShow;
    HINSTANCE hInstApp;
    LPVOID lpIDList;
    LPCWSTR lpClass;
    HKEY hkeyClass;
    DWORD dwHotKey;
    union {
        HANDLE hIcon;
        HANDLE hMonitor;
    };
    HANDLE hProcess;
};
using LPSHELLEXECUTEINFO = SHELLEXECUTEINFO*;

// Verbs: null and "open" (files, folders, addresses, programs), "explore"
// (folders). Returns a value above 32 on success, else an SE_ERR_* code (the
// last error is set to match).
HINSTANCE ShellExecute(HWND owner, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory,
                       INT show);
BOOL ShellExecuteEx(SHELLEXECUTEINFO* info);

