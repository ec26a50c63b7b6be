// The colour picker pop-up: a palette of 40 named colours in an 8-column
// grid, optionally headed by a default entry ("Automatic") and followed by a
// custom entry ("More Colors...") that opens the colour dialog. It previews
// the colour under the pointer, reports the choice or the cancellation to
// the window that opened it, and deletes itself once its window is gone.
#pragma once

#include "platform/mfc/CToolTipCtrl.h"
#include "platform/mfc/CWnd.h"

// Messages to the window that opened the pop-up (wParam the colour).
constexpr UINT OTREECP_PREVIEW = 2025;  // the colour under the pointer changed
constexpr UINT OTREECP_DROPDOWN = 2026; // (colour button) the pop-up opened
constexpr UINT OTREECP_CLOSEUP = 2027;  // (colour button) the pop-up closed
constexpr UINT OTREECP_ACCEPT = 2028;   // a colour was chosen
constexpr UINT OTREECP_CANCEL = 2029;   // cancelled; wParam the initial colour

class COptionTreeColorPopUp : public CWnd {
    DECLARE_DYNAMIC(COptionTreeColorPopUp)
public:
    static constexpr int kColorCount = 40;
    static constexpr int kColumns = 8;
    static constexpr int kCell = 18;
    static constexpr int kMargin = 2;
    // Entries besides the palette indexes.
    static constexpr int kNone = -1;
    static constexpr int kCustom = -2;
    static constexpr int kDefault = -3;

    static COLORREF GetPaletteColor(int index);
    static const char16_t* GetPaletteColorName(int index);

    COptionTreeColorPopUp();
    // Constructs and opens the pop-up at (x, y) on the screen.
    COptionTreeColorPopUp(COLORREF initial, CWnd* notify, const CString& defaultText, const CString& customText,
                          int x, int y, COLORREF defaultColor);
    ~COptionTreeColorPopUp() override;

    BOOL Create(COLORREF initial, CWnd* notify, int x, int y, const CString& defaultText, const CString& customText);
    void SetDefaultColor(COLORREF color) { m_defaultColor = color; }

    int GetHotEntry() const { return m_hot; }
    int GetChosenEntry() const { return m_chosen; }
    COLORREF GetCurrentColor() const { return m_current; }
    // Where an entry stands (client coordinates); empty for none.
    CRect GetEntryRect(int entry) const;
    BOOL IsColorDialogOpen() const { return m_colorDialogOpen; }

    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    void PostNcDestroy() override;
    afx_msg void OnPaint();
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg void OnKeyDown(UINT key, UINT repeat, UINT flags);
    afx_msg void OnKillFocus(CWnd* next);
    afx_msg void OnActivateApp(BOOL active, DWORD thread);
    afx_msg LRESULT OnPaletteMessage(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    void Layout();
    void CreateToolTips();
    int EntryOfColor(COLORREF color) const;
    int EntryAt(POINT point) const;
    int NextEntry(UINT key, int from) const;
    void ChangeHotEntry(int entry);
    void EndSelection(bool accept);
    void Cancel();
    void Notify(UINT message, COLORREF color);
    void DrawEntry(CDC* dc, int entry);
    void DrawHalftone(CDC* dc, const CRect& rect);

    int m_rows = 5;
    int m_hot = kNone;
    int m_chosen = kNone;
    CString m_defaultText;
    CString m_customText;
    CRect m_customRect;
    CRect m_defaultRect;
    CRect m_windowRect;
    int m_swatchTop = kMargin;
    CFont m_font;
    COLORREF m_initial = 0;
    COLORREF m_current = 0;
    COLORREF m_defaultColor;
    CToolTipCtrl m_tips;
    CWnd* m_notify = nullptr;
    HWND m_notifyHwnd = nullptr;
    BOOL m_colorDialogOpen = FALSE;
};
