/*
 * Makes a label-kind button, whose width the base measures from its text.
 */
#include "scriptobjects/ui/CXToolBarLabelButton.h"

IMPLEMENT_DYNAMIC(CXToolBarLabelButton, CXToolBarButton)

CXToolBarLabelButton::CXToolBarLabelButton() : CXToolBarButton(kLabel, u"ToolBarLabelButton") {}
