// The dock context of sizeable bars: a drag that knows the bar's three sizes
// and shows where the bar would dock, with the size it would have there, or
// the floating frame it would get.
//
// StartDrag runs the whole drag in a loop of its own: the outline follows
// the pointer (a thin one over a dock bar, a thick halftone one where the bar
// would float), Ctrl keeps the bar from docking, Escape or the right button
// cancel, and releasing the button docks the bar (making room in the target
// row) or floats it. A click that does not move the pointer changes nothing.
// Resizing a floating frame by its edges stays with the framework's context.
#pragma once

#include "platform/mfc/CDockContext.h"

class COXDragDockContext : public CDockContext {
public:
    explicit COXDragDockContext(CControlBar* pBar);
    ~COXDragDockContext() override;

    void StartDrag(CPoint pt) override;
    // Nothing for a bar floating as an MDI window; otherwise the framework's
    // toggle between docked and floating.
    void ToggleDocking() override;

    // The steps of a drag, public so that a drag can be driven step by step.
    // BeginDrag does everything StartDrag does before its loop and answers
    // whether the drag began (a bar floating as an MDI window is not
    // dragged; a paint pass that meets WM_QUIT ends it first).
    BOOL BeginDrag(CPoint pt);
    // The outline follows the pointer (screen coordinates).
    void Move(CPoint pt);
    // The dock style of the dock bar the bar would go into; 0: it would float.
    DWORD DockTest();
    // Draws the outline for the state now, taking the last one away.
    void DrawOutline();
    // Drops the bar: docks it, floats it, or, back at the start point, leaves it.
    void EndDrag();
    // Takes the outline away, releases the capture, unlocks window updates
    // and sets the status bar back to the idle message.
    void CancelDrag();
    // Whether a drag is between BeginDrag and its end.
    BOOL IsTracking() const { return m_bTracking; }

    CRect m_rectDockTarget;
    CRect m_rectFullWidth;
    CRect m_rectFullHeight;
    CDockBar* m_pTargetDockBar = nullptr;
    CPoint m_ptStart;

private:
    void Track();
    BOOL FloatsInMDIWindow() const;
    void SetPrompt(UINT nID);

    BOOL m_bTracking = FALSE;
    HWND m_hWndLocked = nullptr;  // the window whose updates the drag locked
    bool* m_pDeleted = nullptr;   // set by the destructor while the loop runs
};
