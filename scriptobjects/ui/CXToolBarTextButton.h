// A push button with a text on a script toolbar.
#pragma once

#include "scriptobjects/ui/CXToolBarButton.h"

class CXToolBarTextButton : public CXToolBarButton {
    DECLARE_DYNAMIC(CXToolBarTextButton)
public:
    CXToolBarTextButton();
};
