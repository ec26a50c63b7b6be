#include "scriptobjects/ui/CXToolBarMenu.h"

IMPLEMENT_DYNAMIC(CXToolBarMenu, CXToolBarButton)

CXToolBarMenu::CXToolBarMenu() : CXToolBarButton(kMenu, u"ToolBarMenuButton") {}
