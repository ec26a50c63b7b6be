#include "scriptobjects/ui/CXToolBarIconButton.h"

IMPLEMENT_DYNAMIC(CXToolBarIconButton, CXToolBarButton)

CXToolBarIconButton::CXToolBarIconButton() : CXToolBarButton(kIcon, u"ToolBarIconButton") {}
