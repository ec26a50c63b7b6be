// A control bar whose size the user sets: one size per state (floating,
// docked at the top or bottom, docked at the left or right), a caption with
// close and expand buttons while docked, a small context menu, and an active
// or inactive caption that follows the keyboard focus.
#pragma once

#include "platform/base/collections.h"
#include "platform/mfc/CGdiObject.h"
#include "platform/mfc/CControlBar.h"

// The bar's own style bits (m_dwSizeBarStyle).
constexpr DWORD SIZEBAR_DESTROYONCLOSE = 0x0001;
constexpr DWORD SIZEBAR_AUTODELETE = 0x0002;
constexpr DWORD SIZEBAR_CONTEXTMENU = 0x0004;
constexpr DWORD SIZEBAR_SCALECONTROLS = 0x0008;
constexpr DWORD SIZEBAR_MDIFLOAT = 0x0010;
constexpr DWORD SIZEBAR_NOCAPTION = 0x0020;
constexpr DWORD SIZEBAR_NOCLOSE = 0x0040;
constexpr DWORD SIZEBAR_NOEXPAND = 0x0080;
constexpr DWORD SIZEBAR_NOCAPTIONTEXT = 0x0100;
constexpr DWORD SIZEBAR_SOLIDCAPTION = 0x0200;

// Private messages among the docking classes.
constexpr UINT UM_SIZEBAR_APPEND_MENU = 0x401;  // lParam: HMENU; TRUE
constexpr UINT UM_SIZEBAR_DOCK_CHANGED = 0x402; // TRUE
constexpr UINT UM_VIEWBAR_ACTIVATE = 0x403;     // wParam active; lParam 1 caption only, 2/3 by the mouse

// Commands of the bar's context menu (their texts are in the string table).
constexpr UINT ID_SIZEBAR_ALLOW_DOCKING = 23901;
constexpr UINT ID_SIZEBAR_HIDE = 23902;
constexpr UINT ID_SIZEBAR_FLOAT_MDI = 23903;
constexpr UINT IDS_SIZEBAR_DRAG_PROMPT = 23900;

class COXSizeControlBar : public CControlBar {
    DECLARE_DYNAMIC(COXSizeControlBar)
public:
    explicit COXSizeControlBar(DWORD dwSizeBarStyle = 0);
    ~COXSizeControlBar() override;

    virtual BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                        CWnd* pParentWnd, UINT nID, CCreateContext* pContext = nullptr);
    void EnableDocking(DWORD dwDockStyle);
    void SetSizeBarStyle(DWORD dwStyle);
    DWORD GetSizeBarStyle() const { return m_dwSizeBarStyle; }
    void SetActive(BOOL bActive, BOOL bDeactivateOthers);

    CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
    void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;

    virtual BOOL CanExpand();
    virtual void NcPaint();
    virtual void CreateCaptionFont();
    // After a change of size (flag 1) or floating state (flag 2): panels fit
    // their content to the new client area.
    virtual void OnLayoutChanged(int cx, int cy, BOOL bFloating, UINT nFlags);
    virtual void DrawCaption(CDC* pDC);
    virtual void DrawCloseButton(CDC* pDC);
    virtual void DrawExpandButton(CDC* pDC);

    BOOL HasCloseButton() const { return !(m_dwSizeBarStyle & SIZEBAR_NOCLOSE); }
    BOOL HasExpandButton() const { return !(m_dwSizeBarStyle & SIZEBAR_NOEXPAND); }
    BOOL HasCaptionText() const { return !(m_dwSizeBarStyle & SIZEBAR_NOCAPTIONTEXT); }
    BOOL HasSolidCaption() const { return (m_dwSizeBarStyle & SIZEBAR_SOLIDCAPTION) != 0; }
    BOOL IsExpanded() const { return m_bExpanded; }
    void SetExpanded(BOOL bExpanded);
    BOOL IsActive() const { return m_bActive; }

    // The bars registered for automatic deletion, oldest first; a size-dock
    // frame deletes them, the last first, when it is destroyed.
    static CPtrArray* s_pAutoDeleteBars;
    static void DeleteAutoDeleteBars();

    CSize m_sizeFloat;
    CSize m_sizeHorz;
    CSize m_sizeVert;
    CSize m_sizeBeforeExpand;
    DWORD m_dwSavedDockStyle = 0;
    DWORD m_dwSizeBarStyle = 0;
    CSize m_sizeLastWindow{0xFFFF, 0xFFFF};
    int m_nLastFloating = 3;
    CFont m_fontCaption;
    CRect m_rectCaption;
    CRect m_rectClose;
    CRect m_rectExpand;
    int m_nPressedButton = -1;
    BOOL m_bExpanded = FALSE;
    BOOL m_bActive = FALSE;
    // The caption text's measured extent, kept while the text, the font and
    // the text direction stay: measuring text is the dearest step of a
    // caption repaint, and a resized bar repaints its caption every time.
    CString m_strCaptionMeasured;
    CSize m_sizeCaptionMeasured;
    int m_nCaptionMeasuredHorz = -1;
    // The caption font turned to read upward, made once per caption font:
    // a font made afresh for every paint would also be laid out afresh.
    CFont m_fontCaptionUpward;

    // The caption strip and its buttons, recomputed from the window size.
    void RecalcCaptionGeometry();
    // Docked at the top or bottom (caption on the left).
    BOOL IsHorzDocked() const;
    // The frame whose bars and active bar this bar belongs to.
    CFrameWnd* GetOwningFrame() const;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void RepaintCaption();
    BOOL HasCaption() const { return !(m_dwSizeBarStyle & SIZEBAR_NOCAPTION); }

    afx_msg void OnWindowPosChanged(WINDOWPOS* lpwndpos);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnContextMenu(CWnd* pWnd, CPoint point);
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    afx_msg void OnNcCalcSize(BOOL bCalcValidRects, NCCALCSIZE_PARAMS* lpncsp);
    afx_msg void OnNcPaint();
    afx_msg void OnPaint();
    afx_msg LRESULT OnNcHitTest(CPoint point);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnAllowDocking();
    afx_msg void OnHide();
    afx_msg void OnFloatAsMdi();
    afx_msg LRESULT OnAppendMenu(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnDockChanged(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()
};
