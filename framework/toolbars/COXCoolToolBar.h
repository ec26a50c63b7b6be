// The toolbar of the docking framework that script toolbars and the main
// window's bars are made of. So far it is the layer's toolbar with its own
// run-time class: flat buttons, docking, floating and drop-down buttons all
// come from there.
#pragma once

#include "platform/mfc/CToolBar.h"

class COXCoolToolBar : public CToolBar {
    DECLARE_DYNAMIC(COXCoolToolBar)
public:
    COXCoolToolBar() = default;
};
