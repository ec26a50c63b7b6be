// COXStatusBar: a status bar whose panes may each have a text colour, a
// font, a mouse cursor, a tool tip, a bitmap and a progress control.
//
// A pane is drawn by the bar itself (SBT_OWNERDRAW, see DrawItem) exactly
// when it has a font of its own or a text colour other than the button-text
// colour that was current when its text was set. A pane's bitmap shows at
// the place its mode gives (right end, clipped, by default) with white as the
// transparent colour, but only while the pane has text and is neither
// disabled nor emphasised. Tool tips come through the window's hit test
// (EnableToolTips, OnToolHitTest). A double click on a pane sends
// UM_OXSTATUSBAR_DBLCLK with the pane's id to the bar's parent.
//
// Every operation that takes a pane index throws the framework's
// invalid-argument exception for an index outside the bar's panes.
#pragma once

#include "platform/mfc/CStatusBar.h"

#include "platform/base/collections.h"
#include "platform/win/commctrl/statusbar.h"

class CFont;
class CProgressCtrl;

// Sent to the parent on a double click over a pane; wParam is the pane's id.
constexpr UINT UM_OXSTATUSBAR_DBLCLK = WM_USER + 555;
// A pane whose progress control is laid out with the panes.
constexpr UINT SBPS_PROGRESS = 0x02000000;
// A pane whose bitmap is not drawn (besides a disabled one).
constexpr UINT SBPS_NOBITMAP = 0x40000000;

class COXStatusBar : public CStatusBar {
    DECLARE_DYNAMIC(COXStatusBar)
public:
    class CBmpInfo;
    class CEvolInfo;

    COXStatusBar();
    ~COXStatusBar() override;

    BOOL Create(CWnd* pParentWnd, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM,
                UINT nID = AFX_IDW_STATUS_BAR);
    // One pane per id; every pane's extras start empty, its colour the
    // button-text colour of now.
    BOOL SetIndicators(const UINT* lpIDArray, int nIDCount);
    // Sets the text (up to its first carriage return or line feed) and the
    // text colour; FALSE when the bar refuses the text.
    BOOL SetPaneText(int nIndex, LPCTSTR lpszNewText, COLORREF clrTextColor = ::GetSysColor(COLOR_BTNTEXT));
    CString GetPaneText(int nIndex) const;
    void SetPaneInfo(int nIndex, UINT nID, UINT nStyle, int cxWidth);
    void GetPaneInfo(int nIndex, UINT& nID, UINT& nStyle, int& cxWidth) const;
    void SetPaneStyle(int nIndex, UINT nStyle);
    UINT GetPaneStyle(int nIndex) const;
    COLORREF GetPaneTextColor(int nIndex) const;

    // A bitmap resource on a pane (its text emptied; mode 7 = right end,
    // clipped; white transparent); FALSE when the resource cannot be loaded.
    BOOL SetPaneBitmap(int nIndex, UINT nBitmapID);
    // The pane's bitmap record (null: none); its mode and transparent
    // colour may be changed (then invalidate the pane).
    CBmpInfo* GetPaneBitmapInfo(int nIndex) const;
    // A font of the pane's own (a copy of pFont's description), or none.
    BOOL SetPaneFont(int nIndex, CFont* pFont);
    HFONT GetPaneFont(int nIndex) const;
    // A cursor resource shown over the pane, or none (0).
    BOOL SetPaneCursor(int nIndex, UINT nCursorID);
    BOOL SetPaneTip(int nIndex, LPCTSTR lpszTip);
    BOOL ClearPaneTip(int nIndex);
    CString GetPaneTip(int nIndex) const;
    using CWnd::EnableToolTips;

    // A progress control in the pane (0 to 100), with "n%" left of it when
    // bShowPercent is set.
    BOOL SetUpProgressPane(int nIndex, BOOL bShowPercent);
    BOOL ResetProgress(int nIndex);
    CProgressCtrl* GetProgressCtrl(int nIndex) const;

    // Gives the control its parts and, with bUpdateText, the texts of the
    // panes marked for it.
    void UpdateAllPanes(BOOL bUpdateRects, BOOL bUpdateText);

    // At least the height SB_SETMINHEIGHT asked for (plus the borders).
    CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
    INT_PTR OnToolHitTest(CPoint point, TTTOOLINFOW* pTI) const override;

protected:
    void CheckIndex(int nIndex) const;
    // Where a pane's progress control stands (bar client coordinates).
    CRect ProgressRect(int nIndex, BOOL bShowPercent);
    BOOL CreateProgressCtrl(int nIndex, CEvolInfo* pInfo);
    void DrawPaneBitmap(HDC hDC, int nIndex);
    void DeletePaneExtras();

    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnPaint();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg LRESULT OnSetMinHeight(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

    CPtrArray m_arrCursors;       // HCURSOR per pane (null: the class cursor)
    CObArray m_arrBitmaps;        // CBmpInfo* per pane
    CDWordArray m_arrTextColors;  // COLORREF per pane
    CPtrArray m_arrProgress;      // CEvolInfo* per pane
    CObArray m_arrFonts;          // CFont* per pane
    CStringArray m_arrTips;
    CByteArray m_arrTextUpdate;   // 1: the pane's text is to be set again
    CDC m_dcMemory;
    int m_nMinHeight = 0;
};
