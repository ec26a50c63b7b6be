// A rectangle tracker with a limit rectangle and axis locks: the splitters
// of the sizeable dock bars are dragged with it.
//
// Moved by its middle, the rectangle keeps its size; its left edge stays
// between the limit's left and right edges and its top between the limit's
// top and 10 pixels above its bottom. Sized by a handle, it is cut to the
// limit. An all-zero limit is no limit. The moving rectangle is drawn as an
// inverted frame 2 pixels thick.
#pragma once

#include "platform/mfc/CRectTracker.h"

class COXRectTracker : public CRectTracker {
public:
    // Only horizontal movement: top and bottom stay.
    static constexpr UINT kLockVertical = 0x100;
    // Only vertical movement: left and right stay.
    static constexpr UINT kLockHorizontal = 0x200;
    static constexpr UINT horizontalOnly = kLockVertical;
    static constexpr UINT verticalOnly = kLockHorizontal;

    COXRectTracker();
    COXRectTracker(LPCRECT lpSrcRect, UINT nStyle);
    ~COXRectTracker() override;

    // Moves the whole rectangle as when dragged by its middle, from `point`
    // (client coordinates of pWnd); TRUE when the user completed a move.
    BOOL TrackMove(CWnd* pWnd, CWnd* pWndClipTo, CPoint point);

    void DrawTrackerRect(LPCRECT lpRect, CWnd* pWndClipTo, CDC* pDC, CWnd* pWnd) override;
    void AdjustRect(int nHandle, LPRECT lpRect) override;

    CRect m_rectLimit;
    CRect m_rectStart;
};
