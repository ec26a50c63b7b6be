// One item a shortened menu hides: where it stood, all its fields (a
// submenu replaced by the organizer's copy) and its text.
#pragma once

#include "platform/base/CString.h"
#include "platform/win/menus/menus.h"

struct _tagOXSAVEDMENUITEM {
    int nPosition = -1;
    MENUITEMINFO miInfo{};
    CString sText;
};
