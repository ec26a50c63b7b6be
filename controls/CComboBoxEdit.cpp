/*
 * Paints a combo box's edit part in the scheme's colours and calls a script function on Enter.
 * PreTranslateMessage sees the key before it is dispatched, and m_bEnterPressed stays set until
 * the key is released, which filters out repeats. Colours are read again at each reflected colour
 * request, while the font is fetched at creation and after a font change. All instances share one
 * background brush.
 */
#include "controls/CComboBoxEdit.h"

#include "controls/ControlServices.h"
#include "platform/mfc/CDC.h"
#include "platform/mfc/afxmsg.h"
#include "platform/mfc/afxres.h"
#include "platform/win/controls/stdctrls.h"

IMPLEMENT_DYNAMIC(CComboBoxEdit, CEdit)

BEGIN_MESSAGE_MAP(CComboBoxEdit, CEdit)
    ON_WM_CTLCOLOR_REFLECT()
    ON_CONTROL_REFLECT(EN_UPDATE, OnUpdate)
END_MESSAGE_MAP()

namespace {

// One brush for every combo edit, made again at each paint.
HBRUSH g_background = nullptr;

} // namespace

BOOL CComboBoxEdit::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN) {
        if (!m_bEnterPressed && !m_strScriptPath.IsEmpty() && !m_strFunction.IsEmpty()) {
            // The script may change the box; it repaints once, afterwards.
            ::LockWindowUpdate(m_hWnd);
            if (const auto call = TheControlServices().callScriptFunction) call(m_strScriptPath, m_strFunction);
            ::LockWindowUpdate(nullptr);
            // The script may have moved the focus elsewhere, or destroyed this window.
            if (m_hWnd) SetFocus();
        }
        m_bEnterPressed = 1;
    } else if (pMsg->message == WM_KEYUP && pMsg->wParam == VK_RETURN) {
        m_bEnterPressed = 0;
    }
    // Enter is not swallowed here; the base class still decides what happens to it.
    return CEdit::PreTranslateMessage(pMsg);
}

HBRUSH CComboBoxEdit::CtlColor(CDC* pDC, UINT) { return ColorBrush(pDC ? pDC->GetSafeHdc() : nullptr); }

HBRUSH CComboBoxEdit::ColorBrush(HDC dc)
{
    COLORREF text, back;
    if (IsWindowEnabled()) {
        text = SchemeTextColor();
        back = SchemeBackgroundColor();
    } else {
        text = ::GetSysColor(COLOR_INACTIVECAPTIONTEXT);
        back = ::GetSysColor(COLOR_INACTIVEBORDER);
    }
    ::SetTextColor(dc, text);
    ::SetBkColor(dc, back);
    // The previous brush is deleted only now, because the system still paints with a brush after
    // it has been returned.
    if (g_background) ::DeleteObject(g_background);
    g_background = ::CreateSolidBrush(back);
    return g_background;
}

void CComboBoxEdit::TakeSchemeFont()
{
    const auto font = TheControlServices().controlsFont;
    // Without the service, or when it returns no font, the box keeps the font it has.
    if (HFONT f = font ? font() : nullptr) SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(f), TRUE);
}

BOOL CComboBoxEdit::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == ID_EDIT_PASTE) {
        SendMessage(WM_PASTE);
        return TRUE;
    }
    return CEdit::OnCommand(wParam, lParam);
}

LRESULT CComboBoxEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE: {
        const LRESULT result = CEdit::WindowProc(message, wParam, lParam);
        // A result of -1 means creation failed, so there will be no window to give a font to.
        if (result != -1) TakeSchemeFont();
        return result;
    }
    case WM_FONTCHANGE: {
        const LRESULT result = CEdit::WindowProc(message, wParam, lParam);
        // Set after the base class has run, so the scheme's font is the one that stays.
        TakeSchemeFont();
        return result;
    }
    case WM_SYSCOLORCHANGE: {
        const LRESULT result = CEdit::WindowProc(message, wParam, lParam);
        // The repaint asks for the colours again, which is how changed ones reach the screen.
        Invalidate();
        return result;
    }
    default: break;
    }
    return CEdit::WindowProc(message, wParam, lParam);
}
