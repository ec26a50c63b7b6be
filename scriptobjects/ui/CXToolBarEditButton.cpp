#include "scriptobjects/ui/CXToolBarEditButton.h"

IMPLEMENT_DYNAMIC(CXToolBarEditButton, CXToolBarButton)

CXToolBarEditButton::CXToolBarEditButton() : CXToolBarButton(kEdit, u"ToolBarEditButton") {}
