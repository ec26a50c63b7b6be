// CControlBar: the base of tool bars, status bars, dialog bars and dock
// bars, the strips along the edges of a frame.
//
// The CBRS_ styles live in m_dwStyle, not in the window style: they say
// which edge the bar keeps to (CBRS_ALIGN_*), which borders it draws,
// whether it floats and whether it shows tooltips and fly-by prompts.
// A bar takes its strip of the frame when the frame lays itself out
// (WM_SIZEPARENT from RepositionBars): its size comes from
// CalcDynamicLayout, which defaults to CalcFixedLayout.
//
// At idle time (WM_IDLEUPDATECMDUI) a visible bar asks its owner frame's
// update handlers for the state of each of its items (OnUpdateCmdUI).
// Commands and notifications its controls send go on to the owner, which
// stays the frame while the bar sits in a dock bar or a floating frame.
// Showing and hiding can be delayed until the next layout (DelayShow).
#pragma once

#include "platform/mfc/CWnd.h"

class CDockBar;
class CDockContext;
class CFrameWnd;
struct CControlBarInfo;
struct TTTOOLINFOW;

// Bar styles (m_dwStyle).
constexpr DWORD CBRS_ALIGN_LEFT = 0x1000;
constexpr DWORD CBRS_ALIGN_TOP = 0x2000;
constexpr DWORD CBRS_ALIGN_RIGHT = 0x4000;
constexpr DWORD CBRS_ALIGN_BOTTOM = 0x8000;
constexpr DWORD CBRS_ALIGN_ANY = 0xF000;
constexpr DWORD CBRS_BORDER_LEFT = 0x0100;
constexpr DWORD CBRS_BORDER_TOP = 0x0200;
constexpr DWORD CBRS_BORDER_RIGHT = 0x0400;
constexpr DWORD CBRS_BORDER_BOTTOM = 0x0800;
constexpr DWORD CBRS_BORDER_ANY = 0x0F00;
constexpr DWORD CBRS_TOOLTIPS = 0x0010;
constexpr DWORD CBRS_FLYBY = 0x0020;
constexpr DWORD CBRS_FLOAT_MULTI = 0x0040;
constexpr DWORD CBRS_BORDER_3D = 0x0080;
constexpr DWORD CBRS_HIDE_INPLACE = 0x0008;
constexpr DWORD CBRS_SIZE_DYNAMIC = 0x0004;
constexpr DWORD CBRS_SIZE_FIXED = 0x0002;
constexpr DWORD CBRS_FLOATING = 0x0001;
constexpr DWORD CBRS_GRIPPER = 0x00400000;
constexpr DWORD CBRS_ORIENT_HORZ = CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM;
constexpr DWORD CBRS_ORIENT_VERT = CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT;
constexpr DWORD CBRS_ORIENT_ANY = CBRS_ORIENT_HORZ | CBRS_ORIENT_VERT;
constexpr DWORD CBRS_ALL = 0x0040FFFF;
constexpr DWORD CBRS_NOALIGN = 0x00000000;
constexpr DWORD CBRS_LEFT = CBRS_ALIGN_LEFT | CBRS_BORDER_RIGHT;
constexpr DWORD CBRS_TOP = CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM;
constexpr DWORD CBRS_RIGHT = CBRS_ALIGN_RIGHT | CBRS_BORDER_LEFT;
constexpr DWORD CBRS_BOTTOM = CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP;

// CalcDynamicLayout's mode flags.
constexpr DWORD LM_STRETCH = 0x01;   // fill the whole length of the edge
constexpr DWORD LM_HORZ = 0x02;      // horizontal, else vertical
constexpr DWORD LM_MRUWIDTH = 0x04;  // the most recently used floating width
constexpr DWORD LM_HORZDOCK = 0x08;  // docked along a horizontal edge
constexpr DWORD LM_VERTDOCK = 0x10;  // docked along a vertical edge
constexpr DWORD LM_LENGTHY = 0x20;   // nLength is a height, else a width
constexpr DWORD LM_COMMIT = 0x40;    // remember the floating width

class CControlBar : public CWnd {
    DECLARE_DYNAMIC(CControlBar)
public:
    CControlBar();
    ~CControlBar() override;

    // --- Layout
    virtual CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz);
    virtual CSize CalcDynamicLayout(int nLength, DWORD dwMode);
    // Shrinks a rectangle of the bar's size to the area inside its borders
    // and gripper.
    virtual void CalcInsideRect(CRect& rect, BOOL bHorz) const;
    void SetBorders(int cxLeft = 0, int cyTop = 0, int cxRight = 0, int cyBottom = 0);
    void SetBorders(LPCRECT lpRect) { SetBorders(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom); }
    CRect GetBorders() const { return CRect(m_cxLeftBorder, m_cyTopBorder, m_cxRightBorder, m_cyBottomBorder); }

    // --- Styles and state
    DWORD GetBarStyle() const { return m_dwStyle; }
    void SetBarStyle(DWORD dwStyle);
    virtual void OnBarStyleChange(DWORD dwOldStyle, DWORD dwNewStyle);
    void EnableDocking(DWORD dwDockStyle);
    BOOL IsFloating() const;
    // A floating bar goes with the floating frame that holds it.
    BOOL DestroyWindow() override;
    virtual BOOL IsDockBar() const { return FALSE; }
    // The frame the bar docks in (the floating frame while it floats).
    CFrameWnd* GetDockingFrame() const;
    // Visible, or about to be at the next layout.
    BOOL IsVisible() const;
    virtual void DelayShow(BOOL bShow);
    // Applies a delayed show or hide as the layout positions the bar; the
    // window style the bar will have.
    DWORD RecalcDelayShow(AFX_SIZEPARENTPARAMS* lpLayout);
    // The window that receives the bar's commands and whose update handlers
    // the bar asks (the frame it was created in).
    CWnd* GetOwner() const;
    void SetOwner(CWnd* pOwner) { m_hWndOwner = AfxHwndOf(pOwner); }

    // --- Command UI
    virtual void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) = 0;
    // The item id under a point of the client area, or -1 (the bar's own area).
    virtual INT_PTR OnToolHitTest(CPoint point, TTTOOLINFOW* pTI) const;

    // --- Saved state
    virtual void GetBarInfo(CControlBarInfo* pInfo);
    virtual void SetBarInfo(CControlBarInfo* pInfo, CFrameWnd* pFrameWnd);

    void PostNcDestroy() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    enum StateFlags { delayHide = 1, delayShow = 2, tempHide = 4, statusSet = 8 };

    int m_cxLeftBorder = 6, m_cxRightBorder = 6;
    int m_cyTopBorder = 2, m_cyBottomBorder = 2;
    int m_cxDefaultGap = 2;
    int m_nMRUWidth = 32767;
    BOOL m_bAutoDelete = FALSE;
    UINT m_nStateFlags = 0;
    DWORD m_dwStyle = 0;
    DWORD m_dwDockStyle = 0;
    CFrameWnd* m_pDockSite = nullptr;
    CDockBar* m_pDockBar = nullptr;
    CDockContext* m_pDockContext = nullptr;
    HWND m_hWndOwner = nullptr;

protected:
    // For bars with items that are child controls (dialog bars): update
    // handlers for each control, as a dialog's children are updated.
    void UpdateDialogControls(CCmdTarget* pTarget, BOOL bDisableIfNoHndler);
    void DrawBorders(CDC* pDC, CRect& rect);
    void DrawGripper(CDC* pDC, const CRect& rect);
    // The non-client part of the bar as one rectangle in window coordinates.
    void EraseNonClient();
    BOOL HasGripper() const;

    afx_msg int OnCreate(LPCREATESTRUCT lpcs);
    afx_msg void OnDestroy();
    afx_msg void OnNcCalcSize(BOOL bCalcValidRects, NCCALCSIZE_PARAMS* lpncsp);
    afx_msg void OnNcPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg LRESULT OnSizeParent(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam);

    // Fly-by prompts: the item whose prompt the message bar shows.
    void FlyBy(CPoint point);
    void EndFlyBy();
    INT_PTR m_nFlyByHit = -1;

    DECLARE_MESSAGE_MAP()
};
