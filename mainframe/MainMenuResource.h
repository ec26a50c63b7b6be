// The main window's menu resource: its popups, their items and the keys the
// items show. The popups that follow the program's state (the Stop list,
// the encoding lists, the window list, the last Help items) are filled
// when the menu becomes active.
#pragma once

#include "platform/base/windef.h"

// Registers the menu under `resourceId` (once per process).
void RegisterMainMenuResource(UINT resourceId);
