/*
 * Defines the run-time class data that the header's DECLARE_DYNAMIC declares.
 */
#include "framework/toolbars/COXCoolToolBar.h"

IMPLEMENT_DYNAMIC(COXCoolToolBar, CToolBar)
