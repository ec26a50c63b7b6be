// The item-tip hook for a report list: finds the row and column under the
// pointer and decides whether their text needs a tip, where and in which
// colours.
#pragma once

#include "controlpack/tree/COXBaseItemTip.h"

class COXItemTip : public COXBaseItemTip<CListCtrl> {
public:
    COXItemTip() = default;
    void GetItemTipData(OXITEMTIPDATA* data) override;
};
