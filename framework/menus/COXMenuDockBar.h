// A dock bar whose fixed layout gives every visible full-length menu bar a
// row (or column) of its own across the whole side of the frame; the bars
// after it move down (right) by what that costs.
//
// Instantiated for the sizeable dock bar (the .cpp holds the bodies).
#pragma once

#include "platform/mfc/CDockBar.h"

template <class PARENTDOCKBAR>
class COXMenuDockBar : public PARENTDOCKBAR {
public:
    CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
};
