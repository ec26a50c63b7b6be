// An owner-drawn push button with an image (taken from the program's
// resources) beside, above or below its caption: a flat track look drawn
// with a grey copy of the image until the mouse is over it, drop-down and
// toggle (two- or three-state) kinds that notify the parent, and a
// pseudo-disabled mode in which the window stays enabled but looks and acts
// disabled. The window text holds the caption and, after a line feed, the
// tool tip.
#pragma once

#include "platform/base/CString.h"
#include "platform/mfc/CButton.h"
#include "platform/mfc/CGdiObject.h"
#include "platform/mfc/CImageList.h"
#include "platform/mfc/CToolTipCtrl.h"

class CDC;

constexpr DWORD BBSX_DROPDOWN = 0x1;
constexpr DWORD BBSX_TOGGLE = 0x2;
constexpr DWORD BBSX_RIGHTARROW = 0x10000;
constexpr DWORD BBSX_NOARROW = 0x20000;
constexpr DWORD BBSX_TRISTATE = 0x40000;

constexpr DWORD BBST_DOWN = 0x1;
constexpr DWORD BBST_INDETERMINATE = 0x2;

constexpr UINT BBN_DROPDOWN = 0x80D2;
constexpr UINT BBN_TOGGLE = 0x80DD;
constexpr UINT UM_BITMAPBUTTON_TRACK_HOVER = WM_APP + 200;
// The hand cursors of the hyperlink look.
constexpr UINT IDC_BITMAPBUTTON_HAND = 23460;
constexpr UINT IDC_BITMAPBUTTON_HAND_NO = 23461;

class COXBitmapButton : public CButton {
    DECLARE_DYNAMIC(COXBitmapButton)
public:
    COXBitmapButton();
    ~COXBitmapButton() override;

    // --- Images
    BOOL LoadBitmap(LPCTSTR lpszResource, BOOL bResize = FALSE, COLORREF crMask = CLR_NONE);
    BOOL LoadBitmap(UINT nID, BOOL bResize = FALSE, COLORREF crMask = CLR_NONE)
    {
        return LoadBitmap(MAKEINTRESOURCE(nID), bResize, crMask);
    }
    // An icon of the resources at the given size (0: the system icon size).
    BOOL LoadIcon(LPCTSTR lpszResource, BOOL bResize = FALSE, int cx = 0, int cy = 0);
    BOOL LoadInactiveBitmap(LPCTSTR lpszResource);
    BOOL LoadDisabledBitmap(LPCTSTR lpszResource);
    // An icon (0: the system icon size) in place of the inactive or the
    // disabled image; FALSE when the list is empty or the icon does not load.
    BOOL LoadInactiveIcon(LPCTSTR lpszResource, int cx = 0, int cy = 0);
    BOOL LoadDisabledIcon(LPCTSTR lpszResource, int cx = 0, int cy = 0);
    // An AVI clip of the resources (by id, or by name when one is given)
    // shown in place of the image and played once each time the mouse
    // comes over the button.
    BOOL LoadAnimation(UINT nID, LPCTSTR lpszName = nullptr, BOOL bResize = FALSE);
    HWND GetAnimation() const { return m_hAnimation; }
    BOOL IsAnimationPlaying() const { return m_bAnimationPlaying; }
    BOOL RemoveImage(BOOL bResize = FALSE);
    CImageList& GetImageList() { return m_images; }
    // The grey level the inactive image gives a colour.
    static BYTE GreyLevel(COLORREF clr);

    // --- Look and size
    BOOL SetTrackLook(BOOL bTrack);
    BOOL GetTrackLook() const { return m_bTrackLook; }
    void SetHorizontalAlignment(DWORD dwAlign);
    DWORD GetHorizontalAlignment() const;
    void SetVerticalAlignment(DWORD dwAlign);
    DWORD GetVerticalAlignment() const;
    void SetTextColor(COLORREF clr);
    COLORREF GetTextColor() const { return m_clrText; }
    void SetTextFont(CFont* pFont);
    CFont* GetTextFont();
    void SetExtendedStyle(DWORD dwStyle);
    DWORD GetExtendedStyle() const { return m_dwExStyle; }
    BOOL IsDropDown() const { return (m_dwExStyle & BBSX_DROPDOWN) != 0; }
    BOOL HasDropDownArrow() const { return IsDropDown() && !(m_dwExStyle & BBSX_NOARROW); }
    BOOL IsToggle() const { return (m_dwExStyle & BBSX_TOGGLE) != 0; }
    void SetState(DWORD dwState);
    DWORD GetState() const { return m_dwState; }
    BOOL IsDown() const { return (m_dwState & BBST_DOWN) != 0; }
    BOOL IsIndeterminate() const { return (m_dwState & BBST_INDETERMINATE) != 0; }
    void SetSeparatorLine(BOOL bOn) { m_bSeparator = bOn; }
    BOOL GetHover() const { return m_bHover; }

    virtual void SizeToContent();
    virtual CSize CalcFitSize();
    virtual CSize GetDropDownReserve() const;
    virtual void LayoutContents(UINT nState, const CRect& content, CRect& rectImage, CRect& rectText);
    CSize GetImageSize() const;
    CSize GetTextSize(BOOL bFit, CSize imageSize = CSize(0, 0));

    // Painting steps, each on a DC and a rectangle of the item.
    virtual void PaintFace(CDC* pDC, const CRect& rect, UINT nState);
    virtual void PaintImage(CDC* pDC, const CRect& rect, UINT nState);
    virtual void PaintText(CDC* pDC, const CString& text, const CRect& rect, UINT nState);
    virtual void PaintFocus(CDC* pDC, const CRect& rect, const CRect& rectImage, UINT nState);
    virtual void PaintDropDownArrow(CDC* pDC, CRect rect, UINT nState);
    virtual int MeasureArrowWidth();
    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

    // --- Behaviour
    CString GetText() const;
    void SetText(LPCTSTR lpszText);
    CString GetToolTipText() const;
    void SetToolTipText(LPCTSTR lpszTip);
    // The tool tip over the button, showing the tip part of the window text
    // (tool 1000); TRUE when it exists.
    BOOL CreateToolTip();
    BOOL HasToolTip() const { return ::IsWindow(m_toolTip.m_hWnd); }
    CToolTipCtrl& GetToolTip() { return m_toolTip; }
    void SetPseudoDisableMode();
    BOOL GetPseudoDisableMode() const { return m_bPseudoDisable; }
    BOOL EnableWindow(BOOL bEnable = TRUE);
    BOOL IsWindowEnabled() const;
    BOOL AdvanceToggleState();
    BOOL SetNormalCursor(UINT nID);
    BOOL SetDisabledCursor(UINT nID);
    UINT GetNormalCursor() const { return m_nNormalCursor; }
    UINT GetDisabledCursor() const { return m_nDisabledCursor; }
    // The frameless look: the parent shows through, hand cursors, and the
    // button keeps its enable state itself.
    BOOL SetHyperLook(BOOL bHyper);
    BOOL GetHyperLook() const { return m_bHyperLook; }

    virtual void OnDropDown() {}
    virtual void OnToggle() {}
    virtual BOOL OnClicked();

protected:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    void AddTipTool();
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

    void CheckHover(CPoint ptScreen);
    void ResetHover();
    void Redraw();
    void MakeDisabledImage();
    void CaptureBackground();
    void DestroyAnimation();
    void RecaptureBackground();
    BOOL ReplaceImageByIcon(int index, LPCTSTR lpszResource, int cx, int cy);
    LRESULT Notify(UINT code);

    CImageList m_images;
    COLORREF m_clrText = RGB(0, 0, 0);
    CFont m_font;
    BOOL m_bTrackLook = FALSE;
    BOOL m_bHover = FALSE;
    BOOL m_bMouseDown = FALSE;
    UINT m_nNormalCursor = 0;
    HCURSOR m_hNormalCursor = nullptr;
    UINT m_nDisabledCursor = 0;
    HCURSOR m_hDisabledCursor = nullptr;
    BOOL m_bPseudoDisable = FALSE;
    BOOL m_bLogicalEnabled = TRUE;
    BOOL m_bHadTabStop = FALSE;
    BOOL m_bSeparator = TRUE;
    BOOL m_bHyperLook = FALSE;
    HWND m_hAnimation = nullptr;
    BOOL m_bAnimationPlaying = FALSE;
    CToolTipCtrl m_toolTip;
    CImageList m_background;
    BOOL m_bBackgroundCaptured = FALSE;
    DWORD m_dwExStyle = 0;
    int m_nArrowWidth = 0;
    DWORD m_dwState = 0;
};
