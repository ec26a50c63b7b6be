// Rulers along the top and, when asked, down the left side of any window:
// the organizer hooks the window, widens its frame by a strip for each ruler
// and paints the rulers there, following scrolling and sizing and marking
// the mouse position.
#pragma once

#include "framework/hooks/COXHookWnd.h"
#include "framework/hooks/COXRulerBar.h"

class COXRulerOrganizer : public COXHookWnd {
    DECLARE_DYNAMIC(COXRulerOrganizer)
public:
    // Posted to the hooked window: the scroll offsets are to be read again
    // (the organizer takes it; the window never sees it).
    static constexpr UINT_PTR kRefreshTimerId = 243;

    COXRulerOrganizer();
    ~COXRulerOrganizer() override;

    // Hooks the window and makes both ruler windows; the horizontal ruler
    // shows, the vertical one when bVertical is set. FALSE, with nothing
    // attached, for a window that is none or dead, when already attached, or
    // when a ruler window cannot be made.
    BOOL Attach(CWnd* pWnd, BOOL bVertical);
    void Detach();
    BOOL IsAttached() const { return IsHooked(); }
    void ShowHorizontalRuler(BOOL bShow);
    BOOL IsHorizontalRulerShown() const { return m_bHorzShown; }
    BOOL IsVerticalRulerShown() const { return m_bVertShown; }
    void SetHorizontalRulerHeight(int nHeight);
    void SetVerticalRulerWidth(int nWidth);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    virtual void CalcLayout(BOOL bRedraw);
    void UpdateScrollOffsets();
    void TrackMousePosition(COXRulerBar& ruler, const CRect& rcRuler, int coordinate);

    const CRect& GetHorizontalRulerRect() const { return m_rcHorzRuler; }
    const CRect& GetVerticalRulerRect() const { return m_rcVertRuler; }
    const CRect& GetCornerBox() const { return m_rcCorner; }

    BOOL m_bHorzShown = FALSE;
    BOOL m_bVertShown = FALSE;
    CRect m_rcHorzRuler{0, 0, 0, 0};
    CRect m_rcVertRuler{0, 0, 0, 0};
    CRect m_rcCorner{0, 0, 0, 0};
    COLORREF m_clrLine;
    int m_nHorzRulerHeight = 18;
    int m_nVertRulerWidth = 18;
    COXRulerBar m_horzRuler;
    COXRulerBar m_vertRuler;

protected:
    void PaintRulers();
    // Makes the window lay out and paint its frame again.
    void RefreshFrame();
};
