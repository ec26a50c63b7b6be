// The toolbar control of a sizeable toolbar.
#pragma once

#include "platform/mfc/CToolBarCtrl.h"

class COXToolBarCtrl : public CToolBarCtrl {
    DECLARE_DYNAMIC(COXToolBarCtrl)
public:
    COXToolBarCtrl();
    ~COXToolBarCtrl() override;

    // The largest right and bottom edge over all button rectangles.
    CSize GetButtonsExtent() const;
    // The index of the button under the point (client coordinates), -1
    // when none is.
    int HitTestButton(CPoint point) const;
};
