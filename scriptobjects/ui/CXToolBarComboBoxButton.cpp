#include "scriptobjects/ui/CXToolBarComboBoxButton.h"

IMPLEMENT_DYNAMIC(CXToolBarComboBoxButton, CXToolBarButton)

CXToolBarComboBoxButton::CXToolBarComboBoxButton() : CXToolBarButton(kComboBox, u"ToolBarComboBoxButton") {}
