// The dock bar along each side of a size-dock frame: rows of bars that
// share their length in proportion, 8-pixel splitters between rows and
// between neighbouring sizeable bars, expansion of a bar over its row.
#pragma once

#include "platform/base/CObject.h"
#include "platform/base/collections.h"
#include "platform/mfc/CDockBar.h"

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
    void ExpandBar(COXSizeControlBar* pBar, BOOL bExpand);
    int CountOtherBarsInRow(CControlBar* pBar, const CRect& rectScreen);
    COXSplitterRect* HitTestSplitter(CPoint point);

    CPtrArray m_arrSplitters; // COXSplitterRect*, owned
    COXSplitterRect* m_pDragSplitter = nullptr;
    HCURSOR m_hcurHorzSplit = nullptr;
    HCURSOR m_hcurVertSplit = nullptr;
    int m_nLastWidth = 0xFFFF;
    int m_nLastHeight = 0xFFFF;
    int m_nLastSignature = 0;
    CPtrArray m_arrHiddenBars; // not owned

protected:
    DECLARE_MESSAGE_MAP()
};
