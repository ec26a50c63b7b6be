// A drop-down button on a script toolbar whose script fills the menu: its
// arrow runs the script's OnEvent with a new popup and shows the popup when
// the script answers true.
#pragma once

#include "scriptobjects/ui/CXToolBarButton.h"

class CXToolBarMenu : public CXToolBarButton {
    DECLARE_DYNAMIC(CXToolBarMenu)
public:
    CXToolBarMenu();
    DECLARE_DISPATCH_MAP()
};
