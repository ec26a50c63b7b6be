// A text label on a script toolbar; made as "separator" it stays a plain gap.
#pragma once

#include "scriptobjects/ui/CXToolBarButton.h"

class CXToolBarLabelButton : public CXToolBarButton {
    DECLARE_DYNAMIC(CXToolBarLabelButton)
public:
    CXToolBarLabelButton();
};
