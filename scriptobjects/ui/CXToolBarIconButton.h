// An image button on a script toolbar that runs its script command.
#pragma once

#include "scriptobjects/ui/CXToolBarButton.h"

class CXToolBarIconButton : public CXToolBarButton {
    DECLARE_DYNAMIC(CXToolBarIconButton)
public:
    CXToolBarIconButton();
    DECLARE_DISPATCH_MAP()

protected:
    CXToolBarIconButton(Kind kind, LPCTSTR typeName);
};
