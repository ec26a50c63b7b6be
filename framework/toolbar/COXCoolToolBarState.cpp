#include "framework/toolbar/COXCoolToolBar.h"

BOOL COXCoolToolBar::s_bCustomTypesSaved = FALSE;
BOOL COXCoolToolBar::s_bCustomTypesLoaded = FALSE;

BOOL COXCoolToolBar::SaveState(LPCTSTR, LPCTSTR, BOOL) { return FALSE; }

BOOL COXCoolToolBar::LoadState(LPCTSTR, LPCTSTR, BOOL) { return FALSE; }
