/*
 * Answers a help call from its command alone; the window, file and data go unused.
 */
#include "platform/win/winhelp.h"

BOOL WinHelp(HWND, LPCWSTR, UINT command, ULONG_PTR)
{
    if (command == 0x0002) return TRUE; // HELP_QUIT
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
}
