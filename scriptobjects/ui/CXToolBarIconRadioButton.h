// An image button on a script toolbar that stays pressed ("icon-radio" and "icon-push").
#pragma once

#include "scriptobjects/ui/CXToolBarButton.h"

class CXToolBarIconRadioButton : public CXToolBarButton {
    DECLARE_DYNAMIC(CXToolBarIconRadioButton)
public:
    CXToolBarIconRadioButton();
};
