// CStatusBar: the message bar along the bottom of a frame, on the status
// bar control.
//
// SetIndicators makes one pane per id: an id's string (its text, which
// also sets the pane's width) or, for ID_SEPARATOR, an empty pane; the
// first such pane stretches over the width the others leave and shows the
// frame's messages (the window text of the bar is that pane's text, so
// WM_SETMESSAGESTRING lands there). At idle time each pane asks the
// owner's update handlers: Enable(FALSE) blanks it, SetCheck pops it out,
// SetText sets its text. An owner-drawn pane is drawn by DrawItem, which
// the control's WM_DRAWITEM to the frame reaches by reflection.
//
// A pane may carry a tool tip, shown while the mouse rests on it once the
// bar's tips are on (EnableToolTips), and a glyph: a small bitmap drawn at
// the pane's right end over whatever the pane shows, where a click on the
// pane opens the pane's menu. Light grey (192, 192, 192) in the glyph is
// transparent. The bar draws the glyph but does not own it.
#pragma once

#include "platform/mfc/CControlBar.h"
#include "platform/win/controls/stdctrls.h"

#include <vector>

// Pane styles.
constexpr UINT SBPS_NORMAL = 0x0000;
constexpr UINT SBPS_NOBORDERS = 0x0100;
constexpr UINT SBPS_POPOUT = 0x0200;
constexpr UINT SBPS_OWNERDRAW = 0x1000;
constexpr UINT SBPS_DISABLED = 0x04000000;
constexpr UINT SBPS_STRETCH = 0x08000000;

class CStatusBar : public CControlBar {
    DECLARE_DYNAMIC(CStatusBar)
public:
    CStatusBar();

    BOOL Create(CWnd* pParentWnd, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM,
                UINT nID = AFX_IDW_STATUS_BAR);
    BOOL CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle = 0, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM,
                  UINT nID = AFX_IDW_STATUS_BAR);
    // FALSE when an indicator has no string (its pane stays, empty).
    BOOL SetIndicators(const UINT* lpIDArray, int nIDCount);

    int CommandToIndex(UINT nIDFind) const;
    UINT GetItemID(int nIndex) const;
    void GetItemRect(int nIndex, LPRECT lpRect) const;
    CString GetPaneText(int nIndex) const;
    void GetPaneText(int nIndex, CString& rString) const { rString = GetPaneText(nIndex); }
    BOOL SetPaneText(int nIndex, LPCTSTR lpszNewText, BOOL bUpdate = TRUE);
    void GetPaneInfo(int nIndex, UINT& nID, UINT& nStyle, int& cxWidth) const;
    void SetPaneInfo(int nIndex, UINT nID, UINT nStyle, int cxWidth);
    UINT GetPaneStyle(int nIndex) const;
    void SetPaneStyle(int nIndex, UINT nStyle);
    int GetCount() const { return static_cast<int>(m_panes.size()); }
    // The tool tip of a pane (empty: none).
    BOOL SetPaneTip(int nIndex, LPCTSTR lpszTip);
    CString GetPaneTip(int nIndex) const;
    // Shows the panes' tool tips on hover (or stops showing them).
    void EnableToolTips(BOOL bEnable = TRUE);
    // The glyph at the right end of a pane (null: none); the caller keeps
    // the bitmap alive while the bar shows it.
    BOOL SetPaneBitmap(int nIndex, HBITMAP hBitmap);
    HBITMAP GetPaneBitmap(int nIndex) const;
    // Where a pane's glyph stands in the bar's client area (empty without one).
    CRect GetPaneBitmapRect(int nIndex) const;

    CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
    void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;
    // Draws an owner-drawn pane (SBPS_OWNERDRAW); itemID is the pane's index.
    // The bar itself draws nothing: a bar with such panes overrides it.
    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

protected:
    struct Pane {
        UINT nID = 0;
        UINT nStyle = 0;
        int cxText = 0;
        CString strText;
        CString strTip;
        HBITMAP hBitmap = nullptr;
    };
    // Gives the control its parts (widths) and, with bUpdateText, every
    // pane's text and drawing type.
    void UpdateAllPanes(BOOL bUpdateRects, BOOL bUpdateText);
    void SendPaneText(int nIndex);
    HFONT GetFont_() const;

    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnPaint();
    afx_msg LRESULT OnSetText(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnGetText(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnGetTextLength(WPARAM wParam, LPARAM lParam);

    std::vector<Pane> m_panes;

    DECLARE_MESSAGE_MAP()
};
