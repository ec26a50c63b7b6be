// What the layout manager knows of one child control: its id and, for each
// of its four sides, what the side is tied to and where it was last placed.
#pragma once

#include "platform/base/windef.h"

// One side of a child: tied to the near or the far edge of a base (the
// container when the base id is 0) at an offset, or untied.
struct COXSideConstraint {
    // No offset, no position, or a side that cannot be placed.
    static constexpr int kNone = 32767;
    // A side whose position is being worked out (a tie that comes back to it
    // is a cycle).
    static constexpr int kComputing = 32766;

    UINT baseId = 0;
    int nearOffset = kNone;
    int farOffset = kNone;
    int position = kNone;
    int baseIndex = -1; // where the base's record was last found: a hint

    bool IsTied() const { return nearOffset != kNone || farOffset != kNone; }
};

class COXWndConstraint {
public:
    enum Side { Top = 0, Bottom = 1, Left = 2, Right = 3 };

    explicit COXWndConstraint(UINT id) : m_nID(id) {}

    UINT m_nID;
    COXSideConstraint m_sides[4];
};
