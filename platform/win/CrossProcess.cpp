// Finding a window of another instance of the program (stub until the socket
// transport is in).
#include "platform/win/WinInternal.h"

namespace vesk::win {

bool FindRemoteWindow(LPCWSTR, LPCWSTR, HWND*) { return false; }

} // namespace vesk::win
