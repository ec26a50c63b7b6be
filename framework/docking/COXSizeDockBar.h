// The dock bar along each side of a size-dock frame: rows of bars that
// share their length in proportion, 8-pixel splitters between rows and
// between neighbouring sizeable bars, expansion of a bar over its row.
#pragma once

#include "platform/base/CObject.h"
#include "platform/base/collections.h"
#include "platform/mfc/CDockBar.h"

#include "framework/docking/DockRowModel.h"

#include <vector>

class COXSizeControlBar;

// One splitter of the last layout, in dock-bar client coordinates.
class COXSplitterRect : public CObject {
public:
    static constexpr short kVertical = 1;   // a vertical band
    static constexpr short kHorizontal = 2; // a horizontal band
    COXSplitterRect(const CRect& rect, short type) : m_rect(rect), m_type(type) {}
    void Draw(CDC* pDC) const;
    CRect m_rect;
    short m_type;
    int m_nPos = 0;
};

class COXSizeDockBar : public CDockBar {
    DECLARE_DYNAMIC(COXSizeDockBar)
public:
    COXSizeDockBar();
    ~COXSizeDockBar() override;

    CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
    BOOL DistributeRow(int nNewLength, int nStart, CPtrArray& arrBars);
    void DistributeAllRows(int nNewLength);
    void EqualizeAllRows();
    void MakeRoomForBar(CControlBar* pBar);
    // A toolbar in a row of panels would get what the panels leave of the
    // row: each such toolbar gets a row of its own on the side of the row
    // where it lies. TRUE when a bar moved.
    BOOL GiveToolbarsRowsOfTheirOwn();
    void ExpandBar(COXSizeControlBar* pBar, BOOL bExpand);
    int CountOtherBarsInRow(CControlBar* pBar, const CRect& rectScreen);
    COXSplitterRect* HitTestSplitter(CPoint point);
    // The row information of the row starting at nStart (visible bars).
    dockrow::RowInfo GetRowInfo(int nStart, CPtrArray& arrBars);

    BOOL IsHorz() const { return (m_dwStyle & CBRS_ORIENT_HORZ) != 0; }
    // A bar entry that is a created, visible window (placeholders, dead
    // windows and hidden bars are none).
    CControlBar* GetVisibleBar(int nPos, CPtrArray& arrBars) const;
    // Sizeable and not a sizeable toolbar: gets splitters.
    static BOOL IsSplitBar(CControlBar* pBar);
    static BOOL IsSizeable(CControlBar* pBar);
    // The indexes of the visible bars of the row starting at nStart, and
    // the index of its row end.
    std::vector<int> GetRowBars(int nStart, CPtrArray& arrBars, int* pEnd = nullptr) const;
    // The start of the row that holds index nPos.
    int GetRowStart(int nPos, CPtrArray& arrBars) const;
    // The row (its start index) whose band holds a point of the dock bar's
    // client area along the cross axis; -1 before the first row or beyond
    // the last one.
    int RowStartAtPoint(CPoint ptClient);
    // Ends a splitter drag by d pixels (what a completed tracker reports).
    void ApplySplitterDrag(COXSplitterRect* pSplitter, int d);
    // The row-end look-up of a dropped bar: joins it to a neighbour's row.
    BOOL JoinDroppedBar();
    int RowSignature();

    CPtrArray m_arrSplitters; // COXSplitterRect*, owned
    COXSplitterRect* m_pDragSplitter = nullptr;
    HCURSOR m_hcurHorzSplit = nullptr;
    HCURSOR m_hcurVertSplit = nullptr;
    int m_nLastWidth = 0xFFFF;
    int m_nLastHeight = 0xFFFF;
    int m_nLastSignature = 0;
    CPtrArray m_arrHiddenBars; // not owned

protected:
    dockrow::Bar ModelOf(CControlBar* pBar) const;
    // Set while a splitter drag measures its row: only then are the bars
    // asked for their minimum tracking size.
    BOOL m_bAskMinTrack = FALSE;
    void ApplyModel(CControlBar* pBar, const dockrow::Bar& bar, BOOL bResize);
    void AddSplitter(const CRect& rect, short type, int nPos);

    afx_msg LRESULT OnSizeParent(WPARAM wParam, LPARAM lParam);
    afx_msg void OnPaint();
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    DECLARE_MESSAGE_MAP()
};
