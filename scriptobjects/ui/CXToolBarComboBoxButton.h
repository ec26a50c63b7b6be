// A drop-down list on a script toolbar; its list height is the button's drop height.
#pragma once

#include "scriptobjects/ui/CXToolBarButton.h"

class CXToolBarComboBoxButton : public CXToolBarButton {
    DECLARE_DYNAMIC(CXToolBarComboBoxButton)
public:
    CXToolBarComboBoxButton();
};
