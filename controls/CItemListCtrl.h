// The list of a property-list dialog: a click on a row asks the parent to
// edit that row's value (posted, so the click itself is done first), and a
// click elsewhere, a scroll or the start of a column resize ends the edit.
#pragma once

#include "platform/mfc/CListCtrl.h"

// wParam the mouse-key flags and lParam MAKELPARAM(x, y) of a click on a
// row (posted); wParam 0 and lParam -1 to end the current edit (sent).
constexpr UINT UM_PROPLIST_SELECT_AT = 35126;
// Posted when a column starts being resized; wParam and lParam 0.
constexpr UINT UM_PROPLIST_REDRAW_ITEM = 35130;

class CItemListCtrl : public CListCtrl {
    DECLARE_DYNAMIC(CItemListCtrl)
public:
    CItemListCtrl() = default;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};
