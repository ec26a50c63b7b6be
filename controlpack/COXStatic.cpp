/*
 * Paints a static control's background as a solid colour or as stepped gradient bands, and leaves
 * the text itself to the system control, drawn with this control's font and colour. WM_ERASEBKGND
 * fills the background first; the reflected colour request then sets up the DC and returns a
 * hollow brush, so the gradient stays visible behind the text. InitStatic needs an existing window
 * and is reached from Create or PreSubclassWindow. WindowProc keeps the tip text, the tool
 * rectangle and the fitted size in step with the window's text and size.
 */
#include "controlpack/COXStatic.h"

#include "platform/mfc/CDC.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(COXStatic, CStatic)

BEGIN_MESSAGE_MAP(COXStatic, CStatic)
    ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

namespace {

// The one tool registered for this window. Adding, resizing, updating and deleting it must use the
// same id, or the tip control does not find it.
constexpr UINT_PTR kToolId = 1;
constexpr DWORD kNotify = 0x100; // SS_NOTIFY: the mouse messages the tip needs

// Band colours of the gradients: full colour at the bright edge (m = 0),
// falling to black as m approaches the far edge.
COLORREF Shade(COLORREF c, long long m, long long d)
{
    // The falloff is quadratic: with d = w * w and m = w / 2, a channel of 200 becomes 200 - 50 =
    // 150. The product is taken in long long because m * m * v passes the int range at widths of
    // about 3000.
    auto part = [&](int v) { return static_cast<int>(v - m * m * v / d); };
    return RGB(std::clamp(part(GetRValue(c)), 0, 255), std::clamp(part(GetGValue(c)), 0, 255),
               std::clamp(part(GetBValue(c)), 0, 255));
}

void Band(HDC dc, int x, int width, int height, COLORREF colour)
{
    HBRUSH brush = ::CreateSolidBrush(colour);
    // The old brush is kept because GDI does not delete a brush that is still selected into a DC.
    HGDIOBJ old = ::SelectObject(dc, brush);
    ::PatBlt(dc, x, 0, width, height, PATCOPY);
    ::SelectObject(dc, old);
    ::DeleteObject(brush);
}

} // namespace

COXStatic::COXStatic() : m_clrBack(::GetSysColor(COLOR_BTNFACE)), m_clrText(::GetSysColor(COLOR_WINDOWTEXT)) {}

COXStatic::~COXStatic() = default;

bool COXStatic::IsTextStyle() const
{
    if (!m_hWnd) return false;
    // The type is a number in the low bits, not a set of flags, and SS_LEFT is 0, so it has to be
    // compared for equality.
    const DWORD type = GetStyle() & 0xFF;
    return type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT || type == SS_SIMPLE || type == SS_LEFTNOWORDWRAP;
}

BOOL COXStatic::Create(LPCTSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    // Set before the base call because PreSubclassWindow runs during creation. It then skips
    // InitStatic, which runs below once creation has succeeded.
    m_bCreatedHere = TRUE;
    if (!CStatic::Create(lpszText, dwStyle, rect, pParentWnd, nID)) return FALSE;
    return InitStatic();
}

void COXStatic::PreSubclassWindow()
{
    CStatic::PreSubclassWindow();
    if (!m_bCreatedHere) InitStatic();
}

RECT COXStatic::RectInParent() const
{
    RECT r{};
    ::GetWindowRect(m_hWnd, &r);
    // A RECT is mapped as two points. The result is in the parent's client coordinates, which
    // SetWindowPos expects for a child; without a parent it stays in screen coordinates.
    if (HWND parent = ::GetParent(m_hWnd)) ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

BOOL COXStatic::InitStatic()
{
    m_rectHome = RectInParent();
    if (!m_toolTip.m_hWnd && m_toolTip.Create(this)) {
        RECT client{};
        GetClientRect(&client);
        m_toolTip.AddTool(this, m_sToolTipText, &client, kToolId);
        m_toolTip.Activate(m_bToolTipsEnabled);
    }
    UpdateToolTipText();
    // If the window has no font yet, the flag stays clear and a later InitStatic can try again.
    // Once it is set, the copied font is not replaced from here.
    if (!m_bFontTaken && CopyWindowFont()) m_bFontTaken = TRUE;
    return TRUE;
}

BOOL COXStatic::CopyWindowFont()
{
    // Icons and bitmaps need no font, so this counts as success and not as a reason to retry.
    if (!IsTextStyle()) return TRUE;
    HFONT windowFont = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT));
    if (!windowFont) return FALSE;
    LOGFONT lf{};
    if (!::GetObject(windowFont, sizeof lf, &lf)) return FALSE;
    m_font.DeleteObject();
    if (!m_font.CreateFontIndirect(&lf)) return FALSE;
    if (m_bFitToText) FitToText();
    return TRUE;
}

void COXStatic::SetTextColor(COLORREF color)
{
    m_clrText = color;
    if (m_hWnd) Invalidate();
}

void COXStatic::SetBkColor(COLORREF color)
{
    m_clrBack = color;
    if (m_hWnd) Invalidate();
}

void COXStatic::SetBkFillType(int fill)
{
    m_nBkFill = fill;
    if (m_hWnd) Invalidate();
}

// The font is copied through its LOGFONT, so the caller keeps ownership of pFont. Null, or the
// control's own font, changes no font and just refits or repaints.
BOOL COXStatic::SetTextFont(CFont* pFont)
{
    if (pFont && pFont != &m_font) {
        LOGFONT lf{};
        if (!pFont->GetLogFont(&lf)) return FALSE;
        m_font.DeleteObject();
        if (!m_font.CreateFontIndirect(&lf)) return FALSE;
    }
    if (m_bFitToText) FitToText();
    else if (m_hWnd) Invalidate();
    return TRUE;
}

BOOL COXStatic::SetTextLogFont(const LOGFONT* pLogFont, BOOL bRedraw)
{
    // A null pLogFont leaves the control without a font of its own: CtlColor then selects none,
    // and FitToText measures with the font the window reports.
    m_font.DeleteObject();
    if (pLogFont && !m_font.CreateFontIndirect(pLogFont)) return FALSE;
    if (m_bFitToText) FitToText();
    else if (bRedraw && m_hWnd) Invalidate();
    return TRUE;
}

BOOL COXStatic::GetTextLogFont(LOGFONT* pLogFont) const
{
    if (!pLogFont || !m_font.GetSafeHandle()) return FALSE;
    return m_font.GetLogFont(pLogFont) != 0;
}

void COXStatic::SetFitToText(BOOL bFit)
{
    m_bFitToText = bFit;
    FitToText();
}

void COXStatic::SetToolRect(int width, int height)
{
    if (!m_toolTip.m_hWnd || m_toolTip.GetToolCount() == 0) return;
    const RECT r{0, 0, width, height};
    m_toolTip.SetToolRect(this, kToolId, &r);
}

void COXStatic::FitToText()
{
    if (!m_hWnd || !IsTextStyle()) return;
    CWnd* parent = GetParent();
    if (!parent) return;
    RECT r;
    if (m_bFitToText) {
        r = RectInParent();
        CString text;
        GetWindowText(text);
        HDC dc = ::GetDC(m_hWnd);
        // The measurement must use the font that will paint the text, or the fitted window would
        // cut it off or leave a gap.
        HGDIOBJ old = ::SelectObject(dc, m_font.GetSafeHandle() ? m_font.GetSafeHandle()
                                                                 : reinterpret_cast<HGDIOBJ>(SendMessage(WM_GETFONT)));
        SIZE size{};
        ::GetTextExtentPoint32(dc, text, text.GetLength(), &size);
        ::SelectObject(dc, old);
        ::ReleaseDC(m_hWnd, dc);
        RECT limit{};
        parent->GetClientRect(&limit);
        // The size, but not the position, is limited to the parent's client area.
        size.cx = std::min<LONG>(size.cx, limit.right - limit.left);
        size.cy = std::min<LONG>(size.cy, limit.bottom - limit.top);
        const DWORD style = GetStyle();
        if (style & SS_CENTERIMAGE) {
            r.top += ((r.bottom - r.top) - size.cy) / 2;
        }
        r.bottom = r.top + size.cy;
        // The edge that the alignment anchors stays in place. For a window from 10 to 110 and a
        // text 40 wide, centred gives 40 to 80, right gives 70 to 110 and left gives 10 to 50.
        switch (style & 0xFF) {
        case SS_CENTER: r.left += ((r.right - r.left) - size.cx) / 2; r.right = r.left + size.cx; break;
        case SS_RIGHT: r.left = r.right - size.cx; break;
        default: r.right = r.left + size.cx; break;
        }
    } else {
        r = m_rectHome;
    }
    SetToolRect(r.right - r.left, r.bottom - r.top);
    // In fit mode a change of size sends WM_SIZE, which calls this method again. The second pass
    // computes the same rectangle, so no further WM_SIZE follows and the recursion ends.
    SetWindowPos(nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

void COXStatic::SetToolTipText(LPCTSTR lpszText)
{
    m_sToolTipText = lpszText ? lpszText : u"";
    // Null or empty text returns the control to the automatic tip, its own window text.
    m_bCustomTip = !m_sToolTipText.IsEmpty();
    UpdateToolTipText();
}

BOOL COXStatic::GetToolTipText(CString& text, BOOL bAlways) const
{
    if (bAlways || m_bCustomTip) {
        text = m_sToolTipText;
        return TRUE;
    }
    text.Empty();
    return FALSE;
}

void COXStatic::EnableToolTip(BOOL bEnable)
{
    // The flag must be set before UpdateToolTipText, which returns at once while tips are off.
    // Enabling therefore also catches up with text changes made in the meantime.
    m_bToolTipsEnabled = bEnable;
    if (m_toolTip.m_hWnd) m_toolTip.Activate(bEnable);
    UpdateToolTipText();
}

void COXStatic::UpdateToolTipText()
{
    if (!m_bToolTipsEnabled) return;
    if (!m_bCustomTip) {
        if (IsTextStyle()) GetWindowText(m_sToolTipText);
        else m_sToolTipText.Empty();
    }
    if (m_toolTip.m_hWnd) m_toolTip.UpdateTipText(m_sToolTipText, this, kToolId);
}

BOOL COXStatic::PreTranslateMessage(MSG* pMsg)
{
    if (m_toolTip.m_hWnd) {
        m_toolTip.Activate(m_bToolTipsEnabled);
        // The tip control sees mouse messages of this window just through this relay.
        m_toolTip.RelayEvent(pMsg);
    }
    return CStatic::PreTranslateMessage(pMsg);
}

HBRUSH COXStatic::CtlColor(CDC* pDC, UINT)
{
    const LONG_PTR style = ::GetWindowLongPtr(m_hWnd, GWL_STYLE);
    if (!(style & kNotify)) ::SetWindowLongPtr(m_hWnd, GWL_STYLE, style | kNotify);
    // With a reflected colour message, a null brush hands the request on to the parent.
    if (!IsTextStyle()) return nullptr;
    if (m_font.GetSafeHandle()) pDC->SelectObject(&m_font);
    pDC->SetTextColor(m_clrText);
    pDC->SetBkMode(TRANSPARENT);
    return static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH));
}

void COXStatic::PaintBackground(HDC dc)
{
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    const int w = client.right, h = client.bottom;
    if (w <= 0 || h <= 0) return;
    const int saved = ::SaveDC(dc);
    ::IntersectClipRect(dc, 0, 0, w, h);
    switch (m_nBkFill) {
    case 0: Band(dc, 0, w, h, m_clrBack); break;
    case 1:
    case 3: {
        // Bands are one pixel wide below 256 pixels, otherwise w / 128. At w = 1000 the step is 7,
        // so 142 bands cover 994 pixels and the last 6 are filled with black below.
        const long long d = static_cast<long long>(w) * w;
        const int step = w < 256 ? 1 : w / 128;
        int laid = 0;
        for (long long m = 0; laid + step <= w; m += step, laid += step) {
            const int x = m_nBkFill == 1 ? w - laid - step : laid;
            Band(dc, x, step, h, Shade(m_clrBack, m, d));
        }
        // The part the bands did not reach, at the dark edge.
        if (laid < w) Band(dc, m_nBkFill == 1 ? 0 : laid, w - laid, h, RGB(0, 0, 0));
        break;
    }
    case 2: {
        const int half = w / 2;
        // This is the square of half the width, so both halves reach black at the middle. An odd
        // width such as 101 leaves one middle column for the black fill.
        const long long d = static_cast<long long>(w) * w / 4;
        const int step = std::max(1, half / 256);
        int laid = 0;
        for (long long m = 0; laid + step <= half; m += step, laid += step) {
            const COLORREF c = d > 0 ? Shade(m_clrBack, m, d) : RGB(0, 0, 0);
            Band(dc, w - laid - step, step, h, c); // the right half, from its outer edge in
            Band(dc, laid, step, h, c);            // the left half, from x = 0 in
        }
        // The middle that no band reached is black.
        if (w - 2 * laid > 0) Band(dc, laid, w - 2 * laid, h, RGB(0, 0, 0));
        break;
    }
    default: break;
    }
    ::RestoreDC(dc, saved);
}

LRESULT COXStatic::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_ERASEBKGND:
        if (m_clrBack != CLR_NONE) PaintBackground(reinterpret_cast<HDC>(wParam));
        // TRUE is returned even when nothing was painted, so that the default erase does not fill
        // the area.
        return TRUE;
    case WM_SETTEXT: {
        const LRESULT result = CStatic::WindowProc(message, wParam, lParam);
        UpdateToolTipText();
        if (m_bFitToText) FitToText();
        // The text is drawn transparently, so the background has to be erased as well or the old
        // text would show through the new.
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        return result;
    }
    case WM_SIZE: {
        const LRESULT result = CStatic::WindowProc(message, wParam, lParam);
        // A size the text set keeps the home rectangle; any other becomes it.
        if (m_bFitToText) {
            FitToText();
            return result;
        }
        m_rectHome = RectInParent();
        SetToolRect(LOWORD(lParam), HIWORD(lParam));
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        return result;
    }
    case WM_DESTROY:
        if (m_toolTip.m_hWnd) {
            // The tool is removed while this window's handle is still valid, since the handle is
            // part of the tool's identity.
            m_toolTip.DelTool(this, kToolId);
            m_toolTip.DestroyWindow();
        }
        break;
    default: break;
    }
    return CStatic::WindowProc(message, wParam, lParam);
}
