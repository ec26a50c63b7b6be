// CSplitterWnd: a window that divides its client area into rows and columns
// of panes, each pane a child window (usually a view of one document).
//
// A dynamic splitter starts with one pane and lets the user split it, up to
// its maximum rows and columns, by dragging a split box (beside the shared
// scroll bars) or by the keyboard split; dragging a splitter bar resizes the
// panes, and dragging it to an edge removes a row or column. A static
// splitter has all its panes from the start.
//
// Pane ids are AFX_IDW_PANE_FIRST + row * 16 + column. With WS_HSCROLL or
// WS_VSCROLL the splitter owns the scroll bars: one horizontal bar for each
// column (AFX_IDW_HSCROLL_FIRST + column) and one vertical bar for each row
// (AFX_IDW_VSCROLL_FIRST + row). Panes of a column share its horizontal
// bar and panes of a row their vertical bar: a view without its own bar
// styles finds them through GetScrollBarCtrl, and the splitter hands each
// bar's scroll messages to every pane that shares it.
#pragma once

#include "platform/mfc/CCreateContext.h"
#include "platform/mfc/CWnd.h"

#include <vector>

class CDC;
class CScrollBar;

constexpr DWORD SPLS_DYNAMIC_SPLIT = 0x0100;
constexpr UINT AFX_IDW_HSCROLL_FIRST = 0xEA00;
constexpr UINT AFX_IDW_VSCROLL_FIRST = 0xEA10;
constexpr UINT AFX_IDW_SIZE_BOX = 0xEA20;

class CSplitterWnd : public CWnd {
    DECLARE_DYNAMIC(CSplitterWnd)
public:
    CSplitterWnd();
    ~CSplitterWnd() override;

    // A dynamic splitter: pane (0, 0) is made from the context's view class.
    BOOL Create(CWnd* pParentWnd, int nMaxRows, int nMaxCols, SIZE sizeMin, CCreateContext* pContext,
                DWORD dwStyle = WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL | SPLS_DYNAMIC_SPLIT,
                UINT nID = AFX_IDW_PANE_FIRST);
    // A static splitter of nRows x nCols panes, each made by CreateView.
    BOOL CreateStatic(CWnd* pParentWnd, int nRows, int nCols, DWORD dwStyle = WS_CHILD | WS_VISIBLE,
                      UINT nID = AFX_IDW_PANE_FIRST);
    // Makes the pane at (row, col). Without a context the new view shows the
    // active pane's document and gets WM_INITIALUPDATE.
    virtual BOOL CreateView(int row, int col, CRuntimeClass* pViewClass, SIZE sizeInit, CCreateContext* pContext);

    int GetRowCount() const { return m_nRows; }
    int GetColumnCount() const { return m_nCols; }
    int GetMaxRowCount() const { return m_nMaxRows; }
    int GetMaxColumnCount() const { return m_nMaxCols; }
    void GetRowInfo(int row, int& cyCur, int& cyMin) const;
    void SetRowInfo(int row, int cyIdeal, int cyMin);
    void GetColumnInfo(int col, int& cxCur, int& cxMin) const;
    void SetColumnInfo(int col, int cxIdeal, int cxMin);

    CWnd* GetPane(int row, int col) const;
    BOOL IsChildPane(CWnd* pWnd, int* pRow, int* pCol) const;
    int IdFromRowCol(int row, int col) const { return static_cast<int>(AFX_IDW_PANE_FIRST) + row * 16 + col; }
    // The pane that has the focus, else the frame's active view when it is
    // one of the panes; null otherwise.
    virtual CWnd* GetActivePane(int* pRow = nullptr, int* pCol = nullptr);
    virtual void SetActivePane(int row, int col, CWnd* pWnd = nullptr);
    // The shared bar of a pane (SB_HORZ: its column's, SB_VERT: its row's),
    // or null when the splitter has no such bars.
    CScrollBar* GetPaneScrollBar(int nBar, int row, int col) const;
    // The splitter a window is a pane of, or null.
    static CSplitterWnd* GetParentSplitter(const CWnd* pWnd);

    // The row (column) at the bottom (right) gets its place below (right
    // of) the first cyBefore (cxBefore) pixels of the last one.
    virtual BOOL SplitRow(int cyBefore);
    virtual BOOL SplitColumn(int cxBefore);
    virtual void DeleteRow(int rowDelete);
    virtual void DeleteColumn(int colDelete);
    virtual void DeleteView(int row, int col);
    virtual void RecalcLayout();
    // Starts splitting with the keyboard and mouse: the split bars follow the
    // pointer (or the arrow keys); a click or Enter splits, Escape cancels.
    virtual BOOL DoKeyboardSplit();

    // The hit-test codes of the splitter's own parts.
    enum HitCode {
        noHit = 0,
        vSplitterBox = 1,     // above the first vertical bar: splits rows
        hSplitterBox = 2,     // left of the first horizontal bar: splits columns
        bothSplitterBox = 3,  // both (keyboard split)
        vSplitterBar1 = 101,  // between rows: + row index of the row above
        hSplitterBar1 = 201,  // between columns: + column index of the left one
        splitterIntersection1 = 301,
    };
    int HitTest(CPoint pt) const;
    bool IsTracking() const { return m_bTracking; }

    // Geometry: the width of a splitter bar, the gap between panes and the
    // sunken border drawn around each pane.
    int m_cxSplitter = 7, m_cySplitter = 7;
    int m_cxSplitterGap = 7, m_cySplitterGap = 7;
    int m_cxBorder = 2, m_cyBorder = 2;

    struct CRowColInfo {
        int nMinSize = 0;
        int nIdealSize = 0;
        int nCurSize = 0;
    };

protected:
    BOOL CreateCommon(CWnd* pParentWnd, SIZE sizeMin, DWORD dwStyle, UINT nID);
    BOOL CreateScrollBarCtrl(DWORD dwStyle, UINT nID);
    CWnd* ScrollBarById(UINT nID) const;
    // The rectangle inside the shared bars.
    void GetInsideRect(CRect& rect) const;
    void GetHitRect(int ht, CRect& rect) const;
    void OnDrawSplitter(CDC* pDC, const CRect& client);
    void StartTracking(int ht);
    void StopTracking(BOOL bAccept);
    void OnInvertTracker(const CRect& rect);
    void TrackTo(CPoint pt);

    afx_msg void OnPaint();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnCancelMode();
    afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    DECLARE_MESSAGE_MAP()

    CRuntimeClass* m_pDynamicViewClass = nullptr;
    int m_nMaxRows = 1, m_nMaxCols = 1;
    int m_nRows = 0, m_nCols = 0;
    bool m_bHasHScroll = false, m_bHasVScroll = false;
    std::vector<CRowColInfo> m_rowInfo, m_colInfo;
    // The scroll-bar controls the splitter made (deleted with it).
    std::vector<CScrollBar*> m_scrollBars;

    // Tracking: the part dragged, the bands drawn and their limits.
    bool m_bTracking = false;
    bool m_bTracking2 = false;
    int m_htTrack = noHit;
    CRect m_rectTracker, m_rectTracker2, m_rectLimit;
    CPoint m_ptTrackOffset{0, 0};
    HWND m_hWndPrevFocus = nullptr;
};
