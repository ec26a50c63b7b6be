// The main window's menu resource: its popups, their items and the keys the
// items show. The popups that follow the program's state (the Stop list,
// the encoding lists, the window list, the last Help items) are filled
// when the menu becomes active.
#pragma once

#include "platform/base/windef.h"

#include <initializer_list>

// Registers the menu under `resourceId`, and the same menu under each id of
// `documentMenus` as a document type's menu, once per process. A type's
// menu is a copy of its own: scripts that change one leave the others.
void RegisterMainMenuResource(UINT resourceId, std::initializer_list<UINT> documentMenus = {});
