// An image button on a script toolbar that stays pressed ("icon-radio" and
// "icon-push"); a click presses or releases it and runs its script command.
#pragma once

#include "scriptobjects/ui/CXToolBarIconButton.h"

class CXToolBarIconRadioButton : public CXToolBarIconButton {
    DECLARE_DYNAMIC(CXToolBarIconRadioButton)
public:
    CXToolBarIconRadioButton();
};
