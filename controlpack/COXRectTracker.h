// A rectangle tracker with a limit rectangle and axis locks: the splitters
// of the sizeable dock bars are dragged with it.
#pragma once

#include "platform/mfc/CRectTracker.h"

class COXRectTracker : public CRectTracker {
public:
    // Only horizontal movement: top and bottom stay.
    static constexpr UINT kLockVertical = 0x100;
    // Only vertical movement: left and right stay.
    static constexpr UINT kLockHorizontal = 0x200;

    COXRectTracker();
    ~COXRectTracker() override;

    CRect m_rectLimit;
};
