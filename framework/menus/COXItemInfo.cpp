#include "framework/menus/COXItemInfo.h"
