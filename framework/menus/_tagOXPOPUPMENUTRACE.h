// One open popup level of a menu loop, as the bitmap menu organizer traces
// it: the menu and the top-left corner of its menu window on the screen
// ((0, 0) until the window is known).
#pragma once

#include "platform/base/windef.h"

struct _tagOXPOPUPMENUTRACE {
    HMENU hMenu = nullptr;
    POINT ptTopLeft{0, 0};
};
