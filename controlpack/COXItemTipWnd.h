// The small borderless popup that shows a cell's whole text over the cell.
// It goes as soon as the mouse leaves it or a mouse button or key message
// reaches it; a click on it goes on to the window beneath.
#pragma once

#include "platform/base/CString.h"
#include "platform/gdi/gdidefs.h"
#include "platform/mfc/CWnd.h"

class CFont;

class COXItemTipWnd : public CWnd {
    DECLARE_DYNAMIC(COXItemTipWnd)
public:
    COXItemTipWnd() = default;
    ~COXItemTipWnd() override;

    BOOL Create(CWnd* control);
    // rect is in the control's client coordinates and becomes the tip's
    // screen rectangle.
    virtual void Display(LPRECT rect, CString text, int offset, UINT alignment, CFont* font, COLORREF textColor,
                         COLORREF backgroundColor);
    virtual void Hide(const MSG* message = nullptr, CWnd* target = nullptr);
    BOOL PreTranslateMessage(MSG* pMsg) override;

    static constexpr UINT_PTR kTimerId = 221;
    static constexpr UINT kTimerMs = 100;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // The tip's own reaction to a message addressed to it; TRUE when the
    // message is consumed.
    BOOL Intercept(const MSG& msg);
    // Draws the shown text; the display draws at once and every later
    // exposure (a real screen maps the window after it is shown) draws again.
    void PaintTip(HDC dc);
    HWND m_control = nullptr;
    UINT_PTR m_timer = 0;
    CString m_text;
    int m_offset = 0;
    UINT m_alignment = 0;
    HFONT m_font = nullptr;
    COLORREF m_textColor = CLR_INVALID;
    COLORREF m_backgroundColor = CLR_INVALID;
};
