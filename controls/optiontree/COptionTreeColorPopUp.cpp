/*
 * Runs a pop-up colour picker: a grid of fixed swatches with an optional default entry above it
 * and an optional custom entry below it that opens the system colour dialog. Mouse moves and arrow
 * keys both end in ChangeHotEntry, which redraws the two entries concerned and sends the opener a
 * preview. EndSelection and Cancel finish the picker by sending the accepted or the initial colour
 * and then destroying the window. The object deletes itself along with its window. Layout sets the
 * rectangles that drawing, hit testing and tooltips share, so it runs before them.
 */
#include "controls/optiontree/COptionTreeColorPopUp.h"

#include "platform/mfc/CGdiObject.h"
#include "platform/mfc/afxmsg.h"
#include "platform/win/commdlg/commdlg.h"
#include "platform/win/sysparams.h"
#include "platform/win/winuser.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(COptionTreeColorPopUp, CWnd)

BEGIN_MESSAGE_MAP(COptionTreeColorPopUp, CWnd)
    ON_WM_PAINT()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
    ON_WM_KEYDOWN()
    ON_WM_KILLFOCUS()
    ON_WM_ACTIVATEAPP()
    ON_MESSAGE(WM_QUERYNEWPALETTE, OnPaletteMessage)
    ON_MESSAGE(WM_PALETTECHANGED, OnPaletteMessage)
END_MESSAGE_MAP()

namespace {

struct PaletteEntry {
    // A COLORREF holds blue, green and red from high byte to low, so 0x0000FF is red and 0xFF0000
    // is blue.
    COLORREF color;
    const char16_t* name;
};

// Row by row, 8 to a row; the names are the swatches' tooltips.
constexpr PaletteEntry kPalette[COptionTreeColorPopUp::kColorCount] = {
    {0x000000, u"Black"},          {0x002AA5, u"Brown"},        {0x404000, u"Dark Olive Green"},
    {0x005500, u"Dark Green"},     {0x5E0000, u"Dark Teal"},    {0x8B0000, u"Dark Blue"},
    {0x82004B, u"Indigo"},         {0x282828, u"Gray-80%"},     {0x00008B, u"Dark Red"},
    {0x2068FF, u"Orange"},         {0x008B8B, u"Dark Yellow"},  {0x009300, u"Green"},
    {0x8E8E38, u"Teal"},           {0xFF0000, u"Blue"},         {0xC07B7B, u"Blue-Gray"},
    {0x666666, u"Gray-50%"},       {0x0000FF, u"Red"},          {0x5BADFF, u"Light Orange"},
    {0x32CD32, u"Lime"},           {0x71B33C, u"Sea Green"},    {0xD4FF7F, u"Aqua"},
    {0xC09E7D, u"Light Blue"},     {0x800080, u"Violet"},       {0x7F7F7F, u"Gray-40%"},
    {0xCBC0FF, u"Pink"},           {0x00D7FF, u"Gold"},         {0x00FFFF, u"Yellow"},
    {0x00FF00, u"Bright Green"},   {0xD0E040, u"Turquoise"},    {0xFFFFC0, u"Skyblue"},
    {0x480048, u"Plum"},           {0xC0C0C0, u"Gray-25%"},     {0xE1E4FF, u"Rose"},
    {0x8CB4D2, u"Tan"},            {0xE0FFFF, u"Light Yellow"}, {0x98FB98, u"Pale Green "},
    {0xEEEEAF, u"Pale Turquoise"}, {0x8B8368, u"Pale Blue"},    {0xFAE6E6, u"Lavender"},
    {0xFFFFFF, u"White"},
};

constexpr int kLast = COptionTreeColorPopUp::kColorCount - 1;

} // namespace

COLORREF COptionTreeColorPopUp::GetPaletteColor(int index)
{
    return index >= 0 && index < kColorCount ? kPalette[index].color : CLR_INVALID;
}

const char16_t* COptionTreeColorPopUp::GetPaletteColorName(int index)
{
    return index >= 0 && index < kColorCount ? kPalette[index].name : u"";
}

COptionTreeColorPopUp::COptionTreeColorPopUp() : m_defaultColor(::GetSysColor(COLOR_APPWORKSPACE))
{
    // Rounds up so that a partly filled last row counts: 40 colours in 8 columns give 47 / 8 = 5
    // rows, and 41 would give 6.
    m_rows = (kColorCount + kColumns - 1) / kColumns;
    NONCLIENTMETRICS metrics{};
    metrics.cbSize = 500;
    ::SystemParametersInfo(SPI_GETNONCLIENTMETRICS, metrics.cbSize, &metrics, 0);
    m_font.CreateFontIndirect(&metrics.lfMessageFont);
}

COptionTreeColorPopUp::COptionTreeColorPopUp(COLORREF initial, CWnd* notify, const CString& defaultText,
                                             const CString& customText, int x, int y, COLORREF defaultColor)
    : COptionTreeColorPopUp()
{
    // The default colour has to be in place before Create, which compares the initial colour with
    // it to find the chosen entry.
    m_defaultColor = defaultColor;
    Create(initial, notify, x, y, defaultText, customText);
}

COptionTreeColorPopUp::~COptionTreeColorPopUp() = default;

// The last call a window gets, and the point where the object frees itself. It must therefore come
// from new, and nobody may touch it after its window is destroyed.
void COptionTreeColorPopUp::PostNcDestroy()
{
    delete this;
}

BOOL COptionTreeColorPopUp::Create(COLORREF initial, CWnd* notify, int x, int y, const CString& defaultText,
                                   const CString& customText)
{
    m_notify = notify;
    // The handle is kept beside the pointer because Notify can still test it with IsWindow when
    // the opener no longer exists.
    m_notifyHwnd = notify ? notify->GetSafeHwnd() : nullptr;
    m_initial = m_current = initial;
    LPCTSTR windowClass = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW, nullptr,
                                              reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1)));
    // The size of 100 by 100 is provisional; Layout needs an existing window to measure the texts
    // and then sets the real size.
    if (!CWnd::CreateEx(0, windowClass, u"", WS_POPUP, x, y, 100, 100, m_notifyHwnd, nullptr)) return FALSE;
    ShowWindow(SW_SHOWNA);
    m_defaultText = defaultText;
    m_customText = customText;
    Layout();
    CreateToolTips();
    m_chosen = EntryOfColor(initial);
    m_hot = m_chosen;
    // With the capture, a button release outside the client area also reaches OnLButtonUp, which
    // cancels there.
    SetCapture();
    // The keys of the picker come to it while it is open.
    SetFocus();
    return TRUE;
}

// The default entry wins over a swatch of the same colour. Red, for example, gives kDefault if it
// is the default colour and the default text is set, and otherwise its palette index 16. A colour
// found nowhere counts as custom when that entry exists.
int COptionTreeColorPopUp::EntryOfColor(COLORREF color) const
{
    if (color == m_defaultColor && !m_defaultText.IsEmpty()) return kDefault;
    for (int i = 0; i < kColorCount; ++i) {
        if (kPalette[i].color == color) return i;
    }
    return m_customText.IsEmpty() ? kNone : kCustom;
}

void COptionTreeColorPopUp::Layout()
{
    CSize text(0, 0);
    if (!m_defaultText.IsEmpty() || !m_customText.IsEmpty()) {
        CClientDC dc(this);
        CFont* old = dc.SelectObject(&m_font);
        const CSize a = dc.GetTextExtent(m_defaultText);
        const CSize b = dc.GetTextExtent(m_customText);
        dc.SelectObject(old);
        // Both optional entries use the larger extent of the two texts. Widening the window in
        // either block below thus gives the same width, and m_defaultRect stays right when the
        // custom block runs after it.
        text.cx = std::max(a.cx, b.cx) + 2 * kMargin;
        text.cy = std::max(a.cy, b.cy) + 4 * kMargin + 2;
    }
    CRect window;
    GetWindowRect(&window);
    m_windowRect = CRect(window.TopLeft(), CSize(2 * kMargin + kColumns * kCell, m_rows * kCell + 2 * kMargin));
    m_swatchTop = kMargin;
    m_defaultRect.SetRectEmpty();
    m_customRect.SetRectEmpty();
    if (!m_defaultText.IsEmpty()) {
        if (m_windowRect.Width() < text.cx) m_windowRect.right = m_windowRect.left + text.cx;
        m_defaultRect = CRect(kMargin, kMargin, m_windowRect.Width() - kMargin, text.cy + 2 * kMargin);
        m_windowRect.bottom += m_defaultRect.Height() + 2 * kMargin;
        // The swatches move down by text.cy + 2 * kMargin while the window grew by one kMargin
        // more, which leaves 2 * kMargin free below the grid.
        m_swatchTop += m_defaultRect.Height() + kMargin;
    }
    if (!m_customText.IsEmpty()) {
        if (m_windowRect.Width() < text.cx) m_windowRect.right = m_windowRect.left + text.cx;
        // The custom entry starts at the height reached so far, so this block has to follow the
        // one for the default entry.
        const int height = m_windowRect.Height();
        m_customRect = CRect(kMargin, height, m_windowRect.Width() - kMargin, height + kMargin + text.cy);
        m_windowRect.bottom += m_customRect.Height() + 2 * kMargin;
    }
    // Stay on the screen; near the bottom open above the opener.
    const int screenWidth = ::GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = ::GetSystemMetrics(SM_CYSCREEN);
    if (m_windowRect.right > screenWidth) m_windowRect.OffsetRect(screenWidth - m_windowRect.right, 0);
    // Corrected after the right edge, so a window wider than the screen keeps its left side
    // visible.
    if (m_windowRect.left < 0) m_windowRect.OffsetRect(-m_windowRect.left, 0);
    if (m_windowRect.bottom > screenHeight) {
        CRect opener;
        if (m_notifyHwnd) ::GetWindowRect(m_notifyHwnd, &opener);
        // Example: an opener from y 700 to 722 with a pop-up 120 high at 722 on a screen of 768.
        // The bottom would be 842, so the pop-up moves up by 120 + 22 and covers 580 to 700, just
        // above the opener.
        m_windowRect.OffsetRect(0, -(m_windowRect.Height() + opener.Height()));
    }
    MoveWindow(&m_windowRect, TRUE);
}

void COptionTreeColorPopUp::CreateToolTips()
{
    // The picker works without tooltips: PreTranslateMessage relays to them only if their window
    // exists.
    if (!m_tips.Create(this)) return;
    for (int i = 0; i < kColorCount; ++i) {
        CRect cell = GetEntryRect(i);
        m_tips.AddTool(this, kPalette[i].name, &cell, 1);
    }
    m_tips.Activate(TRUE);
}

// Gives client coordinates, and an empty rectangle for an entry that is not there, which DrawEntry
// takes as nothing to draw. In 8 columns index 17 lies in column 1 of row 2, so its left is kCell
// + kMargin and its top 2 * kCell + m_swatchTop.
CRect COptionTreeColorPopUp::GetEntryRect(int entry) const
{
    if (entry == kDefault) return m_defaultRect;
    if (entry == kCustom) return m_customRect;
    if (entry < 0 || entry >= kColorCount) return CRect(0, 0, 0, 0);
    const int left = (entry % kColumns) * kCell + kMargin;
    const int top = (entry / kColumns) * kCell + m_swatchTop;
    return CRect(left, top, left + kCell, top + kCell);
}

int COptionTreeColorPopUp::EntryAt(POINT point) const
{
    if (!m_customRect.IsRectEmpty() && m_customRect.PtInRect(point)) return kCustom;
    if (!m_defaultRect.IsRectEmpty() && m_defaultRect.PtInRect(point)) return kDefault;
    // Tested before dividing, because integer division rounds towards zero and would put a point
    // just outside the grid into column or row 0.
    if (point.x < kMargin || point.y < m_swatchTop) return kNone;
    const int column = (point.x - kMargin) / kCell;
    const int row = (point.y - m_swatchTop) / kCell;
    // A long text can make the window wider than the grid; without the column test a point right
    // of the swatches would hit one in the next row.
    if (column >= kColumns || row >= m_rows) return kNone;
    const int index = row * kColumns + column;
    return index < kColorCount ? index : kNone;
}

BOOL COptionTreeColorPopUp::PreTranslateMessage(MSG* msg)
{
    if (m_tips.m_hWnd) m_tips.RelayEvent(msg);
    // Takes the capture back when something else has released it, except while the colour dialog
    // is open, which needs the mouse itself.
    if (::GetCapture() != m_hWnd && !m_colorDialogOpen) SetCapture();
    return CWnd::PreTranslateMessage(msg);
}

// The message is sent, not posted, so the opener's handler runs to its end before this returns and
// may even destroy the pop-up. The colour travels in wParam.
void COptionTreeColorPopUp::Notify(UINT message, COLORREF color)
{
    // The opener may be gone (its window destroyed with the pop-up open).
    if (m_notifyHwnd && ::IsWindow(m_notifyHwnd)) ::SendMessage(m_notifyHwnd, message, color, 0);
}

void COptionTreeColorPopUp::ChangeHotEntry(int entry)
{
    if (entry >= kColorCount) entry = kCustom;
    const int old = m_hot;
    // Set before drawing, because DrawEntry compares with m_hot: the old entry then loses its
    // raised edge and the new one gains it.
    m_hot = entry;
    if (m_hWnd) {
        CClientDC dc(this);
        DrawEntry(&dc, old);
        DrawEntry(&dc, entry);
    }
    COLORREF preview = m_initial;
    if (entry >= 0) preview = kPalette[entry].color;
    else if (entry == kDefault) preview = m_defaultColor;
    // On the custom entry the opener previews the initial colour while m_current keeps its value;
    // EndSelection replaces it with the dialog's result or the initial colour.
    if (entry != kCustom) m_current = preview;
    Notify(OTREECP_PREVIEW, preview);
}

// Treats the entries as a ring of default, swatches and custom, skipping an optional entry without
// text. With 40 colours in 8 columns, Down from 30 gives 38, while Down from 35 would be 43 and
// goes to custom, else default, else 0. With no entry hot, the first swatch comes next.
int COptionTreeColorPopUp::NextEntry(UINT key, int from) const
{
    const bool hasDefault = !m_defaultText.IsEmpty();
    const bool hasCustom = !m_customText.IsEmpty();
    if (from == kNone) return 0;
    switch (key) {
    case VK_LEFT:
        if (from > 0) return from - 1;
        if (from == 0) return hasDefault ? kDefault : hasCustom ? kCustom : kLast;
        if (from == kDefault) return hasCustom ? kCustom : kLast;
        return kLast;
    case VK_UP:
        if (from >= kColumns) return from - kColumns;
        if (from >= 0) return hasDefault ? kDefault : hasCustom ? kCustom : kLast;
        if (from == kDefault) return hasCustom ? kCustom : kLast;
        return kLast;
    case VK_RIGHT:
        if (from >= 0 && from < kLast) return from + 1;
        if (from == kLast) return hasCustom ? kCustom : hasDefault ? kDefault : 0;
        if (from == kDefault) return 0;
        return hasDefault ? kDefault : 0;
    case VK_DOWN:
        if (from >= 0 && from + kColumns < kColorCount) return from + kColumns;
        if (from >= 0) return hasCustom ? kCustom : hasDefault ? kDefault : 0;
        if (from == kCustom) return hasDefault ? kDefault : 0;
        return 0;
    default: return from;
    }
}

void COptionTreeColorPopUp::OnKeyDown(UINT key, UINT, UINT)
{
    switch (key) {
    case VK_RETURN:
    // The object may be deleted when EndSelection or Cancel returns, so these cases leave at once
    // without calling Default.
    case VK_SPACE: EndSelection(true); return;
    case VK_ESCAPE: Cancel(); return;
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN: ChangeHotEntry(NextEntry(key, m_hot)); return;
    default: Default();
    }
}

void COptionTreeColorPopUp::OnMouseMove(UINT, CPoint point)
{
    const int entry = EntryAt(point);
    // Gaps between entries are ignored, so the last entry stays hot there and a click in a gap
    // accepts it.
    if (entry != kNone && entry != m_hot) ChangeHotEntry(entry);
    Default();
}

void COptionTreeColorPopUp::OnLButtonUp(UINT, CPoint point)
{
    CRect client;
    GetClientRect(&client);
    if (client.PtInRect(point)) EndSelection(true);
    else Cancel();
}

// While the colour dialog is open the window is left standing, since EndSelection is still at work
// on it and destroys it at its end.
void COptionTreeColorPopUp::Cancel()
{
    ReleaseCapture();
    m_current = m_initial;
    const HWND self = m_hWnd;
    Notify(OTREECP_CANCEL, m_current);
    if (!m_colorDialogOpen && ::IsWindow(self)) DestroyWindow();
}

void COptionTreeColorPopUp::EndSelection(bool accept)
{
    ReleaseCapture();
    if (accept && m_hot == kCustom) {
        // Set before the dialog opens, so that OnActivateApp does not cancel the picker and
        // PreTranslateMessage does not take the mouse from the dialog.
        m_colorDialogOpen = TRUE;
        // The dialog's custom colours live only for this call, so they start out black each time.
        COLORREF custom[16] = {};
        CHOOSECOLOR cc{};
        cc.lStructSize = sizeof cc;
        cc.hwndOwner = m_hWnd;
        cc.rgbResult = m_initial;
        cc.lpCustColors = custom;
        cc.Flags = CC_FULLOPEN | CC_ANYCOLOR | CC_RGBINIT;
        if (::ChooseColor(&cc)) m_current = cc.rgbResult;
        else accept = false;
        m_colorDialogOpen = FALSE;
        // The opener (and with it this pop-up) may have gone meanwhile.
        if (!m_hWnd) return;
    }
    // A refusal reports the initial colour, which lets the opener undo the previews it has shown.
    if (!accept) m_current = m_initial;
    // The opener's handler may destroy the pop-up and so delete this object. The copied handle can
    // still be tested afterwards, where a member could not.
    const HWND self = m_hWnd;
    Notify(accept ? OTREECP_ACCEPT : OTREECP_CANCEL, m_current);
    if (::IsWindow(self)) DestroyWindow();
}

void COptionTreeColorPopUp::OnKillFocus(CWnd*)
{
    // Losing the focus frees the mouse but does not close the picker; closing is left to
    // OnActivateApp, when another application comes to the front.
    ReleaseCapture();
    Default();
}

void COptionTreeColorPopUp::OnActivateApp(BOOL active, DWORD)
{
    if (!active && !m_colorDialogOpen) Cancel();
    else Default();
}

LRESULT COptionTreeColorPopUp::OnPaletteMessage(WPARAM wParam, LPARAM)
{
    // A true-colour display needs no palette; repaint all the same when
    // another window changed it.
    if (reinterpret_cast<HWND>(wParam) != m_hWnd) Invalidate();
    return 0;
}

void COptionTreeColorPopUp::DrawHalftone(CDC* dc, const CRect& rect)
{
    static const WORD pattern[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
    CBitmap bitmap;
    bitmap.CreateBitmap(8, 8, 1, 1, pattern);
    CBrush brush;
    brush.CreatePatternBrush(&bitmap);
    // A monochrome pattern brush takes its two colours from the text and background colours of the
    // DC, so both are set for the fill and then put back.
    const COLORREF oldText = dc->SetTextColor(::GetSysColor(COLOR_BTNHIGHLIGHT));
    const COLORREF oldBack = dc->SetBkColor(::GetSysColor(COLOR_BTNFACE));
    dc->FillRect(&rect, &brush);
    dc->SetBkColor(oldBack);
    dc->SetTextColor(oldText);
}

// Paints an entry with its own background, so it serves a full paint and the redraw of a single
// entry alike. The hot look outranks the chosen one: a hot entry is raised, and the marking of the
// chosen entry shows only when it is not hot.
void COptionTreeColorPopUp::DrawEntry(CDC* dc, int entry)
{
    if (entry == kNone) return;
    CRect rect = GetEntryRect(entry);
    if (rect.IsRectEmpty()) return;
    const bool hot = entry == m_hot;
    const bool chosen = entry == m_chosen;
    const COLORREF shadow = ::GetSysColor(COLOR_BTNSHADOW);

    // Swatches are the entries from 0 up; kDefault and kCustom must stay negative to reach their
    // own branches below.
    if (entry >= 0) {
        if (chosen && !hot) DrawHalftone(dc, rect);
        else dc->FillSolidRect(&rect, ::GetSysColor(COLOR_BTNFACE));
        if (hot) dc->DrawEdge(&rect, BDR_RAISEDINNER, BF_RECT);
        else if (chosen) dc->DrawEdge(&rect, BDR_SUNKENOUTER, BF_RECT);
        CRect swatch = rect;
        swatch.DeflateRect(kMargin + 1, kMargin + 1);
        dc->FillSolidRect(&swatch, shadow);
        // Filling again one pixel further in leaves the shadow colour as a thin frame round the
        // swatch.
        swatch.DeflateRect(1, 1);
        dc->FillSolidRect(&swatch, kPalette[entry].color);
        return;
    }

    CFont* oldFont = dc->SelectObject(&m_font);
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    const COLORREF oldText = dc->SetTextColor(::GetSysColor(COLOR_BTNTEXT));
    if (entry == kDefault) {
        dc->FillSolidRect(&rect, ::GetSysColor(COLOR_BTNFACE));
        CRect inner = rect;
        inner.DeflateRect(1, 1);
        if (chosen && !hot) DrawHalftone(dc, inner);
        CPen pen(PS_SOLID, 1, shadow);
        CPen* oldPen = dc->SelectObject(&pen);
        // The hollow brush keeps the frame from painting over the halftone. Both old objects go
        // back before the local pen is deleted.
        HGDIOBJ oldBrush = dc->SelectObject(::GetStockObject(HOLLOW_BRUSH));
        dc->Rectangle(rect.left + 3, rect.top + 2, rect.right - 3, rect.bottom - 3);
        dc->SelectObject(oldBrush);
        dc->SelectObject(oldPen);
        if (hot) dc->DrawEdge(&rect, BDR_RAISEDINNER, BF_RECT);
        else if (chosen) dc->DrawEdge(&rect, BDR_SUNKENOUTER, BF_RECT);
        CRect text = rect;
        dc->DrawText(m_defaultText, &text, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
        // A cell at the left end, shrunk in the same way as in the grid, so the default colour
        // shows at the size of the other swatches.
        CRect swatch(rect.left + 3, rect.top + 2, rect.left + 3 + kCell, rect.top + 2 + kCell);
        swatch.DeflateRect(kMargin + 1, kMargin + 1);
        dc->FillSolidRect(&swatch, shadow);
        swatch.DeflateRect(1, 1);
        dc->FillSolidRect(&swatch, m_defaultColor);
    } else {
        CRect face = rect;
        // The strip above the face holds the two separator lines, so the raised edge and the text
        // are placed in the face only.
        face.top += 2 * kMargin;
        dc->FillSolidRect(&face, ::GetSysColor(COLOR_BTNFACE));
        dc->FillSolidRect(rect.left + 2 * kMargin, rect.top, rect.Width() - 4 * kMargin, 1, shadow);
        dc->FillSolidRect(rect.left + 2 * kMargin, rect.top + 1, rect.Width() - 4 * kMargin, 1,
                          ::GetSysColor(COLOR_BTNHIGHLIGHT));
        CRect inner = face;
        inner.DeflateRect(1, 1);
        dc->FillSolidRect(&inner, ::GetSysColor(chosen && !hot ? COLOR_3DLIGHT : COLOR_BTNFACE));
        if (hot) dc->DrawEdge(&face, BDR_RAISEDINNER, BF_RECT);
        dc->DrawText(m_customText, &face, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
    }
    dc->SetTextColor(oldText);
    dc->SetBkMode(oldMode);
    dc->SelectObject(oldFont);
}

void COptionTreeColorPopUp::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, ::GetSysColor(COLOR_BTNFACE));
    if (!m_defaultText.IsEmpty()) DrawEntry(&dc, kDefault);
    for (int i = 0; i < kColorCount; ++i) DrawEntry(&dc, i);
    if (!m_customText.IsEmpty()) DrawEntry(&dc, kCustom);
    // Drawn last so that no entry paints over the border.
    dc.DrawEdge(&client, EDGE_RAISED, BF_RECT);
}
