// Finding a named popup of a menu the way scripts name them: by the start of
// an item's label, case-blind, turning a plain item into a popup when it has
// none yet.
#pragma once

#include "platform/base/windef.h"

// The popup of the first item of `menu` whose label begins with `name`
// (without case over the name's length), made when the item has none;
// ".main" (any case) answers the menu itself; null when nothing matches.
HMENU FindOrCreateMenuPopup(HMENU menu, LPCTSTR name);
