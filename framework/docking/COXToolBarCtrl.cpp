/*
 * Measures and hit-tests a toolbar by asking the control for each button's rectangle in turn.
 */
#include "framework/docking/COXToolBarCtrl.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(COXToolBarCtrl, CToolBarCtrl)

COXToolBarCtrl::COXToolBarCtrl() = default;
COXToolBarCtrl::~COXToolBarCtrl() = default;

CSize COXToolBarCtrl::GetButtonsExtent() const
{
    CSize extent(0, 0);
    const int count = GetButtonCount();
    for (int i = 0; i < count; ++i) {
        CRect r;
        // A button without a rectangle, such as a hidden one, adds nothing; an empty toolbar gives
        // 0, 0.
        if (!GetItemRect(i, &r)) continue;
        extent.cx = std::max<LONG>(extent.cx, r.right);
        extent.cy = std::max<LONG>(extent.cy, r.bottom);
    }
    return extent;
}

int COXToolBarCtrl::HitTestButton(CPoint point) const
{
    const int count = GetButtonCount();
    for (int i = 0; i < count; ++i) {
        CRect r;
        // PtInRect excludes the right and bottom edges, so adjoining buttons do not both match.
        if (GetItemRect(i, &r) && r.PtInRect(point)) return i;
    }
    return -1;
}
