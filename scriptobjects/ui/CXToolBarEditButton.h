// An edit field on a script toolbar.
#pragma once

#include "scriptobjects/ui/CXToolBarButton.h"

class CXToolBarEditButton : public CXToolBarButton {
    DECLARE_DYNAMIC(CXToolBarEditButton)
public:
    CXToolBarEditButton();
};
