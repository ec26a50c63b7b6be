/*
 * Reuses the icon button's script members under its own kind and type name.
 */
#include "scriptobjects/ui/CXToolBarIconRadioButton.h"

IMPLEMENT_DYNAMIC(CXToolBarIconRadioButton, CXToolBarIconButton)

CXToolBarIconRadioButton::CXToolBarIconRadioButton() : CXToolBarIconButton(kIconRadio, u"ToolBarIconRadioButton") {}
