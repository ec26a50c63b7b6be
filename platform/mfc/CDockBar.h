// CDockBar: the strip along one edge of a frame (or the inside of a
// floating frame) that holds docked control bars in rows.
//
// m_arrBars lists the bars row by row: it starts with a NULL, and a NULL
// ends each row, so {NULL, A, B, NULL, C, NULL} is two rows, A and B side
// by side and C below them. A bar keeps the position it was dropped at
// along its row unless the bars before it push it on; a bar that would
// start past the end of the edge wraps to a row of its own.
#pragma once

#include "platform/base/collections.h"
#include "platform/mfc/CControlBar.h"

class CDockBar : public CControlBar {
    DECLARE_DYNAMIC(CDockBar)
public:
    explicit CDockBar(BOOL bFloating = FALSE);

    BOOL Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID);
    BOOL IsDockBar() const override { return TRUE; }

    // Docks a bar here: at the end in a row of its own, or with a
    // rectangle (screen coordinates), in the row under its middle at that
    // position along the row.
    void DockControlBar(CControlBar* pBar, LPCRECT lpRect = nullptr);
    // Takes a bar out; an emptied row goes too. Without bQuiet, a floating
    // frame left empty is destroyed (hidden while it still holds hidden
    // bars) and the frame's layout is redone at idle time.
    BOOL RemoveControlBar(CControlBar* pBar, int nPosExclude = -1, BOOL bQuiet = FALSE);
    // The bar at a position of m_arrBars (NULL at row ends).
    CControlBar* GetDockedControlBar(int nPos) const;
    int FindBar(CControlBar* pBar, int nPosExclude = -1) const;
    int GetDockedCount() const;
    int GetDockedVisibleCount() const;
    void ShowAll(BOOL bShow);

    CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
    void OnUpdateCmdUI(CFrameWnd*, BOOL) override {}
    void GetBarInfo(CControlBarInfo* pInfo) override;
    void SetBarInfo(CControlBarInfo* pInfo, CFrameWnd* pFrameWnd) override;

    CPtrArray m_arrBars;
    BOOL m_bFloating;
    // While a layout only asks for sizes, nothing moves.
    BOOL m_bLayoutQuery = FALSE;
    CRect m_rectLayout;

protected:
    // Inserts a bar by the middle of its rectangle (client coordinates); its index.
    int Insert(CControlBar* pBar, const CRect& rect, CPoint ptMid);
    // Makes this the bar's dock bar and gives it this edge's style.
    void Adopt(CControlBar* pBar);

    afx_msg LRESULT OnSizeParent(WPARAM wParam, LPARAM lParam);
    afx_msg void OnNcPaint();

    DECLARE_MESSAGE_MAP()
};
