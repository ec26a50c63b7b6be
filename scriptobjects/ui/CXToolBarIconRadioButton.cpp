#include "scriptobjects/ui/CXToolBarIconRadioButton.h"

IMPLEMENT_DYNAMIC(CXToolBarIconRadioButton, CXToolBarButton)

CXToolBarIconRadioButton::CXToolBarIconRadioButton() : CXToolBarButton(kIconRadio, u"ToolBarIconRadioButton") {}
