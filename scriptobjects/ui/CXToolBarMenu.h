// A drop-down button on a script toolbar whose script fills the menu.
#pragma once

#include "scriptobjects/ui/CXToolBarButton.h"

class CXToolBarMenu : public CXToolBarButton {
    DECLARE_DYNAMIC(CXToolBarMenu)
public:
    CXToolBarMenu();
};
