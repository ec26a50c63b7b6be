// The help engine call. This system has no help engine of that kind: every
// request to show help fails (FALSE, ERROR_FILE_NOT_FOUND), as it does on a
// Windows without the engine installed; HELP_QUIT has nothing to close and
// succeeds.
#pragma once

#include "platform/base/windef.h"

constexpr UINT HELP_CONTENTS = 0x0003;
constexpr UINT HELP_FINDER = 0x000B;
constexpr UINT HELP_KEY = 0x0101;
constexpr UINT HELP_PARTIALKEY = 0x0105;

BOOL WinHelp(HWND hWndMain, LPCWSTR helpFile, UINT command, ULONG_PTR data);
