// CRectTracker: a rectangle the user moves and resizes with the mouse (a
// selected item, a rubber band).
//
// The style decides how it is drawn (solid or dotted outline, hatched
// border or inside) and where its eight resize handles sit (inside or
// outside the rectangle). HitTest answers which handle (or the middle) is
// under a point; SetCursor shows the matching sizing cursor; Track and
// TrackRubberBand take the mouse until the button comes up, drawing the
// rectangle as it changes: Escape or the right button puts it back.
// m_rect may be inverted while tracking when inversion is allowed;
// m_sizeMin keeps it from shrinking below a size.
#pragma once

#include "platform/mfc/atltypes.h"
#include "platform/base/windef.h"

class CDC;
class CWnd;

class CRectTracker {
public:
    enum StyleFlags {
        solidLine = 1,
        dottedLine = 2,
        hatchedBorder = 4,
        resizeInside = 8,
        resizeOutside = 16,
        hatchInside = 32,
    };
    enum TrackerHit {
        hitNothing = -1,
        hitTopLeft = 0,
        hitTopRight = 1,
        hitBottomRight = 2,
        hitBottomLeft = 3,
        hitTop = 4,
        hitRight = 5,
        hitBottom = 6,
        hitLeft = 7,
        hitMiddle = 8,
    };

    CRectTracker();
    CRectTracker(LPCRECT lpSrcRect, UINT nStyle);
    virtual ~CRectTracker();

    void Draw(CDC* pDC) const;
    // The rectangle with everything drawn around it (handles, border).
    void GetTrueRect(LPRECT lpTrueRect) const;
    // Sets the sizing cursor for the handle under the pointer; FALSE when
    // nHitTest is not HTCLIENT or the pointer is on none.
    BOOL SetCursor(CWnd* pWnd, UINT nHitTest) const;
    // TRUE when the rectangle changed. Starts only on a handle or the middle.
    BOOL Track(CWnd* pWnd, CPoint point, BOOL bAllowInvert = FALSE, CWnd* pWndClipTo = nullptr);
    BOOL TrackRubberBand(CWnd* pWnd, CPoint point, BOOL bAllowInvert = TRUE);
    int HitTest(CPoint point) const;
    // The handle as the user sees it on an inverted rectangle.
    int NormalizeHit(int nHandle) const;

    // Drawn while tracking: an inverted outline (m_bErase tells whether the
    // call takes back the last one).
    virtual void DrawTrackerRect(LPCRECT lpRect, CWnd* pWndClipTo, CDC* pDC, CWnd* pWnd);
    // Keeps the rectangle to m_sizeMin; a program may constrain it more.
    virtual void AdjustRect(int nHandle, LPRECT lpRect);
    virtual void OnChangedRect(const CRect& rectOld);
    // Which handles are shown (bit i: handle i); side handles only when the
    // rectangle is large enough to keep them apart from the corners.
    virtual UINT GetHandleMask() const;

    CRect m_rect;
    UINT m_nStyle = 0;
    CSize m_sizeMin;
    int m_nHandleSize = 7;
    BOOL m_bAllowInvert = FALSE;
    CRect m_rectLast;
    CSize m_sizeLast;
    BOOL m_bErase = FALSE;
    BOOL m_bFinalErase = FALSE;

protected:
    virtual int GetHandleSize(LPCRECT lpRect = nullptr) const;
    void GetHandleRect(int nHandle, CRect* pHandleRect) const;
    int HitTestHandles(CPoint point) const;
    BOOL TrackHandle(int nHandle, CWnd* pWnd, CPoint point, CWnd* pWndClipTo);
};
