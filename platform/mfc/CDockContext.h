// CDockContext: dragging a dockable control bar with the mouse.
//
// StartDrag follows the pointer until the button goes up: the bar's
// outline moves with it, in the horizontal shape over the top and bottom
// dock bars and in the vertical shape over the left and right ones. Where
// the outline overlaps a dock bar that the bar may dock in, dropping docks
// it there; elsewhere it floats in a frame of its own at that place.
// Holding Ctrl keeps it from docking; Escape or losing the capture cancels.
// ToggleDocking (a double click) floats a docked bar where it last
// floated, or docks a floating one where it was last docked.
#pragma once

#include "platform/mfc/atltypes.h"
#include "platform/win/winuser.h"

class CControlBar;
class CDockBar;
class CFrameWnd;

class CDockContext {
public:
    explicit CDockContext(CControlBar* pBar);
    virtual ~CDockContext() = default;

    virtual void StartDrag(CPoint pt);
    // Resizing a floating bar of dynamic size by an edge of its frame
    // (nHitTest: HTLEFT..HTBOTTOMRIGHT).
    void StartResize(int nHitTest, CPoint pt);
    virtual void ToggleDocking();

    // Also used by the drag loop; exposed so that a drag can be driven
    // step by step.
    void Move(CPoint pt);
    void EndDrag();
    void Stretch(CPoint pt);
    void EndResize();
    void CancelDrag();
    // The dock style the outline is over now (0: it would float).
    DWORD CanDock();
    CDockBar* GetDockBar(DWORD dwOverDockStyle);

    CControlBar* m_pBar;
    CFrameWnd* m_pDockSite;
    DWORD m_dwDockStyle = 0;       // where the bar may dock
    DWORD m_dwOverDockStyle = 0;   // where it would dock now
    DWORD m_dwStyle = 0;           // the bar's style when the drag began
    BOOL m_bFlip = FALSE;          // Shift: the other orientation
    BOOL m_bForceFrame = FALSE;    // Ctrl: float, never dock
    BOOL m_bDragging = FALSE;
    CPoint m_ptLast;
    CRect m_rectLast;
    int m_nLastThickness = 0;
    CSize m_sizeLast;
    // The outline in each orientation, screen coordinates.
    CRect m_rectDragHorz, m_rectDragVert;
    CRect m_rectFrameDragHorz, m_rectFrameDragVert;
    // While resizing: the size the pointer asks, the bar's answer and its frame.
    int m_nHitTest = 0;
    CRect m_rectRequestedSize, m_rectActualSize, m_rectActualFrameSize;

    // Where the bar was last docked (dock bar id and rectangle in its
    // client coordinates) and last floated.
    UINT m_uMRUDockID = 0;
    CRect m_rectMRUDockPos;
    DWORD m_dwMRUFloatStyle = 0;
    CPoint m_ptMRUFloatPos{-1, -1};

    // Set when a drag ends with a drop, cleared when a drag is torn down
    // without one; the dock bar that lays the dropped bar out reads and
    // clears it (a bar dropped beside another joins that bar's row).
    static BOOL s_bDragEnded;

protected:
    void Track();
    void DrawFocusRect(BOOL bRemoveRect = FALSE);
    void UpdateState(BOOL* pFlag, BOOL bNewValue);

public:
    // --- Outlines of a drag that a derived context runs in a loop of its
    // own. They are drawn where this context draws its own outlines: over
    // the dock site's top-level window (GetOutlineWindow), in screen
    // coordinates, inverted, so that drawing the same outline again takes
    // it away.
    HWND GetOutlineWindow() const;
    // Takes away the outline drawn last by this call and draws a new one:
    // a border size.cx wide on the left and right and size.cy high on the
    // top and bottom, in the halftone pattern with bDither, else with the
    // white stock brush. An empty rectangle or a zero size only takes the
    // last one away.
    void DrawDragRect(const CRect& rect, CSize size, BOOL bDither);
    // The outline DrawDragRect shows (empty: none).
    CRect m_rectDragLast;
    CSize m_sizeDragLast;
    BOOL m_bDitherLast = FALSE;
};
