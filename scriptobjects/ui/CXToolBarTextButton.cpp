/*
 * Makes a text-kind button; its behaviour comes from the base class.
 */
#include "scriptobjects/ui/CXToolBarTextButton.h"

IMPLEMENT_DYNAMIC(CXToolBarTextButton, CXToolBarButton)

CXToolBarTextButton::CXToolBarTextButton() : CXToolBarButton(kText, u"ToolBarTextButton") {}
