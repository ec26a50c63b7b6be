/*
 * Extends the common status bar with text colours, fonts, bitmaps, cursors, tips and progress
 * controls for its panes, kept in arrays that share their index with m_panes. SetIndicators sizes
 * these arrays, so it must run before the calls that take a pane index, which otherwise throw.
 * UpdateAllPanes sends the control the panes' right edges, moves the progress controls after them
 * and sends text flagged in m_arrTextUpdate. Panes with their own colour or font are owner-drawn
 * through DrawItem, while OnPaint puts bitmaps over what the control has painted.
 */
#include "framework/statusbar/COXStatusBar.h"

#include "framework/statusbar/CBmpInfo.h"
#include "framework/statusbar/CEvolInfo.h"

#include "platform/gdi/bitmaps.h"
#include "platform/gdi/icon.h"
#include "platform/mfc/CException.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/commctrl/statusbar.h"
#include "platform/win/commctrl/tooltips.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

IMPLEMENT_DYNAMIC(COXStatusBar, CStatusBar)

namespace {

constexpr int kPaneBorder = 6;      // a pane's edges around its text width
constexpr UINT kNotButton = 0x10000000;  // the framework's flag for a tool that is no button

// The control's border widths in pixels; the initial values stand in while there is no window to
// ask.
struct Borders {
    int horizontal = 0;
    int vertical = 2;
    int between = 2;
};

Borders BordersOf(const CWnd& bar)
{
    Borders b;
    int values[3] = {b.horizontal, b.vertical, b.between};
    // The array starts with the defaults, and they stay in force when the bar has no window or the
    // message fails.
    if (bar.m_hWnd && bar.SendMessage(SB_GETBORDERS, 0, reinterpret_cast<LPARAM>(values))) {
        b.horizontal = values[0];
        b.vertical = values[1];
        b.between = values[2];
    }
    return b;
}

// The copy comes from malloc because MFC releases the text of a tool hit test with free. The size
// counts the terminating null, and a failed allocation gives null.
LPTSTR CopyForCaller(const CString& text)
{
    const size_t bytes = (static_cast<size_t>(text.GetLength()) + 1) * sizeof(TCHAR);
    auto* out = static_cast<LPTSTR>(std::malloc(bytes));
    if (out) std::memcpy(out, static_cast<LPCTSTR>(text), bytes);
    return out;
}

COLORREF ButtonTextColor() { return ::GetSysColor(COLOR_BTNTEXT); }

} // namespace

BEGIN_MESSAGE_MAP(COXStatusBar, CStatusBar)
    ON_WM_CREATE()
    ON_WM_PAINT()
    ON_WM_SIZE()
    ON_WM_SETCURSOR()
    ON_WM_LBUTTONDBLCLK()
    ON_MESSAGE(SB_SETMINHEIGHT, OnSetMinHeight)
END_MESSAGE_MAP()

COXStatusBar::COXStatusBar() = default;

COXStatusBar::~COXStatusBar()
{
    DeletePaneExtras();
    for (int i = 0; i < GetCount(); ++i) m_panes[static_cast<size_t>(i)].strText.Empty();
    m_dcMemory.DeleteDC();
}

// The bar owns the bitmap records, font copies and progress records, so they are deleted here;
// deleting a progress record also destroys its control window. Cursors are just dropped, because
// LoadCursor returns shared ones that must not be destroyed. Colours, tips and update flags are
// left for SetIndicators to reset.
void COXStatusBar::DeletePaneExtras()
{
    for (INT_PTR i = 0; i < m_arrBitmaps.GetSize(); ++i) delete static_cast<CBmpInfo*>(m_arrBitmaps[i]);
    for (INT_PTR i = 0; i < m_arrFonts.GetSize(); ++i) delete static_cast<CFont*>(m_arrFonts[i]);
    for (INT_PTR i = 0; i < m_arrProgress.GetSize(); ++i) delete static_cast<CEvolInfo*>(m_arrProgress[i]);
    m_arrBitmaps.RemoveAll();
    m_arrFonts.RemoveAll();
    m_arrProgress.RemoveAll();
    m_arrCursors.RemoveAll();
}

BOOL COXStatusBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID)
{
    return CStatusBar::Create(pParentWnd, dwStyle, nID);
}

int COXStatusBar::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CStatusBar::OnCreate(lpCreateStruct) == -1) return -1;
    // The memory DC lives as long as the bar, so DrawPaneBitmap just selects a bitmap into it.
    // Returning -1 makes the window's creation fail.
    if (!m_dcMemory.CreateCompatibleDC(nullptr)) return -1;
    return 0;
}

// Tests the colour table's size as well as the pane count, since the tables have no entries until
// SetIndicators has run. A bad index throws before any table is touched.
void COXStatusBar::CheckIndex(int nIndex) const
{
    if (nIndex < 0 || nIndex >= GetCount() || nIndex >= m_arrTextColors.GetSize()) AfxThrowInvalidArgException();
}

BOOL COXStatusBar::SetIndicators(const UINT* lpIDArray, int nIDCount)
{
    // What the old panes had goes: the tables start again for the new panes.
    DeletePaneExtras();
    const int count = std::max(0, nIDCount);
    const COLORREF text = ButtonTextColor();
    m_arrCursors.SetSize(count);
    m_arrBitmaps.SetSize(count);
    m_arrTextColors.SetSize(count);
    m_arrProgress.SetSize(count);
    m_arrFonts.SetSize(count);
    m_arrTips.SetSize(count);
    m_arrTextUpdate.SetSize(count);
    // SetSize keeps elements that are already there, and the colour, tip and flag arrays were not
    // emptied above. Without this loop a new pane could inherit the tip of an old one.
    for (int i = 0; i < count; ++i) {
        m_arrCursors[i] = nullptr;
        m_arrBitmaps[i] = nullptr;
        m_arrTextColors[i] = text;
        m_arrProgress[i] = nullptr;
        m_arrFonts[i] = nullptr;
        m_arrTips[i].Empty();
        m_arrTextUpdate[i] = 0;
    }
    const BOOL result = CStatusBar::SetIndicators(lpIDArray, nIDCount);
    // A pane that stretches takes the spare width: it needs none of its own,
    // so a narrow bar still shows the panes after it.
    for (Pane& p : m_panes)
        if (p.nStyle & SBPS_STRETCH) p.cxText = 0;
    // The widths set to zero above reach the control only when its parts are computed and sent
    // again.
    UpdateAllPanes(TRUE, FALSE);
    return result;
}

// Sets the text through the base class, then deals with the colour. The control has no text colour
// per pane, so any colour other than the system's button text makes the pane owner-drawn, and
// going back to that colour returns the drawing to the control.
BOOL COXStatusBar::SetPaneText(int nIndex, LPCTSTR lpszNewText, COLORREF clrTextColor)
{
    CheckIndex(nIndex);
    // A pane shows one line: the text ends at its first line end.
    CString text = lpszNewText ? lpszNewText : u"";
    // For "Ready\r\nDone" the result is 5 and "Ready" is kept; -1 means there is no line end to
    // cut at.
    const int end = text.FindOneOf(u"\r\n");
    if (end >= 0) text = text.Left(end);
    if (!CStatusBar::SetPaneText(nIndex, text, TRUE)) return FALSE;
    if (clrTextColor == m_arrTextColors[nIndex]) return TRUE;
    m_arrTextColors[nIndex] = clrTextColor;
    // The style must stay as it is even when the colour goes back to the system one, because the
    // pane's font still needs owner drawing.
    if (m_arrFonts[nIndex]) {
        // Drawn by the bar already: only the colour changes.
        CRect rect;
        GetItemRect(nIndex, &rect);
        if (m_hWnd && !rect.IsRectEmpty()) InvalidateRect(&rect, FALSE);
        return TRUE;
    }
    UINT id = 0, style = 0;
    int width = 0;
    CStatusBar::GetPaneInfo(nIndex, id, style, width);
    if (clrTextColor == ButtonTextColor()) style &= ~SBT_OWNERDRAW;
    else style |= SBT_OWNERDRAW;
    // This stores the style and sends the pane's text again, so the control learns who draws the
    // pane from now on.
    SetPaneInfo(nIndex, id, style, width);
    return TRUE;
}

CString COXStatusBar::GetPaneText(int nIndex) const
{
    CheckIndex(nIndex);
    return CStatusBar::GetPaneText(nIndex);
}

void COXStatusBar::SetPaneInfo(int nIndex, UINT nID, UINT nStyle, int cxWidth)
{
    CheckIndex(nIndex);
    Pane& p = m_panes[static_cast<size_t>(nIndex)];
    cxWidth = std::max(0, cxWidth);
    // The XOR leaves the bits in which the two styles differ, so the parts are laid out again only
    // for a new width or a changed stretch bit. For other style changes sending the text is
    // enough.
    const bool rects = p.cxText != cxWidth || ((p.nStyle ^ nStyle) & SBPS_STRETCH);
    p.nID = nID;
    p.nStyle = nStyle;
    p.cxText = cxWidth;
    if (rects) UpdateAllPanes(TRUE, FALSE);
    if (m_hWnd) SendPaneText(nIndex);
    m_arrTextUpdate[nIndex] = 0;
}

void COXStatusBar::GetPaneInfo(int nIndex, UINT& nID, UINT& nStyle, int& cxWidth) const
{
    CheckIndex(nIndex);
    CStatusBar::GetPaneInfo(nIndex, nID, nStyle, cxWidth);
}

void COXStatusBar::SetPaneStyle(int nIndex, UINT nStyle)
{
    CheckIndex(nIndex);
    Pane& p = m_panes[static_cast<size_t>(nIndex)];
    if (p.nStyle == nStyle) return;
    const bool stretchChanged = (p.nStyle ^ nStyle) & SBPS_STRETCH;
    p.nStyle = nStyle;
    // Flagged before the window test: without a window the flag stays set, and the text goes out
    // with a later size or paint. With one, either UpdateAllPanes or the direct send below clears
    // it.
    m_arrTextUpdate[nIndex] = 1;
    if (!m_hWnd) return;
    if (stretchChanged) {
        UpdateAllPanes(TRUE, TRUE);
    } else {
        SendPaneText(nIndex);
        m_arrTextUpdate[nIndex] = 0;
    }
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

UINT COXStatusBar::GetPaneStyle(int nIndex) const
{
    CheckIndex(nIndex);
    return CStatusBar::GetPaneStyle(nIndex);
}

COLORREF COXStatusBar::GetPaneTextColor(int nIndex) const
{
    CheckIndex(nIndex);
    return m_arrTextColors[nIndex];
}

// --- Layout ---------------------------------------------------------------------------

void COXStatusBar::UpdateAllPanes(BOOL bUpdateRects, BOOL bUpdateText)
{
    if (!m_hWnd) return;
    const Borders borders = BordersOf(*this);
    const int count = GetCount();
    // Layout comes before text and progress controls, since both depend on the parts the control
    // has at that time.
    if (bUpdateRects) {
        CRect inside;
        GetClientRect(&inside);
        CalcInsideRect(inside, TRUE);
        // The grip takes the corner of a bar whose frame is not maximised.
        if ((GetStyle() & SBARS_SIZEGRIP) && !(::GetParent(m_hWnd) && ::IsZoomed(::GetParent(m_hWnd))))
            inside.right -= inside.Height();
        // Each pane is charged one gap after it, but the last pane has none to its right; adding
        // one gap here evens that out.
        int spare = inside.Width() + borders.between;
        int stretchy = 0;
        for (const Pane& p : m_panes) {
            spare -= p.cxText + kPaneBorder + borders.between;
            if (p.nStyle & SBPS_STRETCH) ++stretchy;
        }
        // A bar without panes still gets one part, whose right edge of -1 means that it runs to
        // the end of the bar.
        std::vector<int> rights(static_cast<size_t>(std::max(1, count)), -1);
        int position = borders.horizontal;
        // With an inside width of 300, borders 0 and 2, and text widths 0 (stretching), 50 and 50,
        // spare is 302 - 8 - 58 - 58 = 178. The right edges become 0 + 6 + 178 = 184, then 186 +
        // 56 = 242 and 244 + 56 = 300, which fills the bar exactly.
        for (int i = 0; i < count; ++i) {
            const Pane& p = m_panes[static_cast<size_t>(i)];
            int right = position + p.cxText + kPaneBorder;
            if ((p.nStyle & SBPS_STRETCH) && spare > 0 && stretchy > 0) {
                // Dividing by the stretching panes still to come loses no pixel to rounding: 101
                // over two panes gives 50, then 51. When nothing is spare, a stretching pane keeps
                // its own width.
                const int share = spare / stretchy;
                right += share;
                spare -= share;
                --stretchy;
            }
            rights[static_cast<size_t>(i)] = right;
            position = right + borders.between;
        }
        SendMessage(SB_SETPARTS, static_cast<WPARAM>(rights.size()), reinterpret_cast<LPARAM>(rights.data()));

        // Progress controls follow their panes.
        for (int i = 0; i < count && i < m_arrProgress.GetSize(); ++i) {
            // This has to follow SB_SETPARTS, because ProgressRect starts from the rectangle the
            // control now gives the pane.
            auto* info = static_cast<CEvolInfo*>(m_arrProgress[i]);
            if (!info || !(m_panes[static_cast<size_t>(i)].nStyle & SBPS_PROGRESS)) continue;
            // A progress pane set up while the bar had no window gets its control here, at the
            // first layout that has one.
            if (!info->m_bCreated || !info->m_progress.m_hWnd) {
                if (!CreateProgressCtrl(i, info)) continue;
            }
            info->m_rect = ProgressRect(i, info->m_bShowPercent);
            info->m_progress.SetWindowPos(nullptr, info->m_rect.left, info->m_rect.top, info->m_rect.Width(),
                                          info->m_rect.Height(),
                                          SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
        }
    }
    if (bUpdateText) {
        for (int i = 0; i < count && i < m_arrTextUpdate.GetSize(); ++i) {
            // Panes whose text is up to date are skipped, so a paint with nothing waiting sends no
            // text.
            if (!m_arrTextUpdate[i]) continue;
            SendPaneText(i);
            m_arrTextUpdate[i] = 0;
        }
    }
}

void COXStatusBar::OnSize(UINT nType, int cx, int cy)
{
    CControlBar::OnSize(nType, cx, cy);
    if (GetCount() <= 0) return;
    UpdateAllPanes(TRUE, TRUE);
    // A bitmap's place depends on the pane's width and the bar draws it itself, so panes with a
    // bitmap are repainted whole after a resize.
    for (int i = 0; i < GetCount() && i < m_arrBitmaps.GetSize(); ++i) {
        if (!m_arrBitmaps[i]) continue;
        CRect rect;
        GetItemRect(i, &rect);
        InvalidateRect(&rect, FALSE);
    }
}

CSize COXStatusBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz)
{
    CSize size = CStatusBar::CalcFixedLayout(bStretch, bHorz);
    CRect inside;
    CalcInsideRect(inside, bHorz);
    // CalcInsideRect shrinks an empty rectangle, so top minus bottom is the height its insets
    // take. With a minimum of 20, a vertical border of 2 and insets of 2 and 1, the bar is at
    // least 20 + 4 + 3 = 27 high.
    const int least = m_nMinHeight + 2 * BordersOf(*this).vertical + inside.top - inside.bottom;
    if (size.cy < least) size.cy = least;
    return size;
}

LRESULT COXStatusBar::OnSetMinHeight(WPARAM wParam, LPARAM)
{
    // The control handles the message first; the height is then remembered because
    // CalcFixedLayout, which tells the frame how high the bar is, needs it too.
    const LRESULT result = Default();
    m_nMinHeight = static_cast<int>(wParam);
    return result;
}

// --- Drawing --------------------------------------------------------------------------

void COXStatusBar::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    if (!lpDrawItemStruct || !lpDrawItemStruct->hDC) return;
    const int index = static_cast<int>(lpDrawItemStruct->itemID);
    // itemID is the pane's index. It is tested rather than passed to CheckIndex, so a bad one
    // draws nothing instead of throwing during a paint.
    if (index < 0 || index >= GetCount() || index >= m_arrTextColors.GetSize()) return;
    HDC dc = lpDrawItemStruct->hDC;
    // The DC is the control's own, so the mode, font and colour changed here are put back before
    // returning.
    const int oldMode = ::SetBkMode(dc, TRANSPARENT);
    HGDIOBJ oldFont = nullptr;
    if (auto* font = static_cast<CFont*>(m_arrFonts[index])) oldFont = ::SelectObject(dc, font->m_hObject);
    const COLORREF oldColor = ::SetTextColor(dc, m_arrTextColors[index]);
    const CString text = CStatusBar::GetPaneText(index);
    SIZE size{};
    ::GetTextExtentPoint32(dc, text, text.GetLength(), &size);
    const RECT& item = lpDrawItemStruct->rcItem;
    // Centres the text vertically: in a pane 20 high, text 13 high starts (20 - 13) / 2 = 3 below
    // the top.
    const int y = item.top + (item.bottom - item.top - size.cy) / 2;
    ::TextOut(dc, item.left + 2, y, text, text.GetLength());
    ::SetTextColor(dc, oldColor);
    if (oldFont) ::SelectObject(dc, oldFont);
    ::SetBkMode(dc, oldMode);
}

void COXStatusBar::OnPaint()
{
    // Waiting text is sent before the control paints, so that this paint already shows it.
    UpdateAllPanes(FALSE, TRUE);
    // The control paints its panes (owner-drawn ones through DrawItem); the
    // bitmaps go on top.
    Default();
    HDC dc = nullptr;
    for (int i = 0; i < GetCount() && i < m_arrBitmaps.GetSize(); ++i) {
        if (!m_arrBitmaps[i]) continue;
        const Pane& p = m_panes[static_cast<size_t>(i)];
        // An empty text hides the bitmap too. As SetPaneBitmap clears the text, the bitmap appears
        // once the pane is given text again.
        if ((p.nStyle & (SBPS_DISABLED | SBPS_NOBITMAP)) || p.strText.IsEmpty()) continue;
        // The control has ended its own painting by now, so a separate DC is needed; it is fetched
        // at the first bitmap to draw and shared by the rest.
        if (!dc) dc = ::GetDC(m_hWnd);
        DrawPaneBitmap(dc, i);
    }
    if (dc) ::ReleaseDC(m_hWnd, dc);
}

void COXStatusBar::DrawPaneBitmap(HDC hDC, int nIndex)
{
    auto* info = static_cast<CBmpInfo*>(m_arrBitmaps[nIndex]);
    if (!info || !info->m_bitmap.m_hObject || !m_dcMemory.m_hDC) return;
    const Borders borders = BordersOf(*this);
    CRect area;
    GetItemRect(nIndex, &area);
    area.DeflateRect(borders.between, borders.horizontal + 1);
    if (area.Width() <= 0 || area.Height() <= 0) return;

    // A bitmap lower than the area is centred vertically; one as high or higher starts at the top
    // and takes the area's height.
    int height = info->m_nHeight, top = area.top + (area.Height() - info->m_nHeight) / 2;
    if (info->m_nHeight >= area.Height()) {
        height = area.Height();
        top = area.top;
    }
    const int width = info->m_nWidth < area.Width() ? info->m_nWidth : area.Width();
    // For a bitmap 16 wide in an area 40 wide, room is 24, so centring moves it by 12 and right
    // alignment by 24. A bitmap wider than the area leaves no room and starts at the left in every
    // mode.
    const int room = std::max(0, area.Width() - info->m_nWidth);
    int offset = 0;
    if (info->m_nMode == CBmpInfo::centre || info->m_nMode == CBmpInfo::centreClipped) offset = room / 2;
    else if (info->m_nMode == CBmpInfo::right || info->m_nMode == CBmpInfo::rightClipped) offset = room;

    CRect dest(area.left + offset, top, area.left + offset + width, top + height);
    int srcWidth = info->m_nWidth, srcHeight = info->m_nHeight;
    // The test for clipping relies on the clipped modes coming last in the enum. They cut the
    // source to the destination's size, so pixels are copied one to one, and since the source
    // starts at 0, 0 the right and bottom edges are lost. The other modes keep the whole source
    // and let TransparentBlt scale it.
    if (info->m_nMode == CBmpInfo::stretch) {
        dest = area;
    } else if (info->m_nMode >= CBmpInfo::leftClipped) {
        srcWidth = width;
        srcHeight = height;
    }
    // The previous bitmap must be selected back, because a bitmap cannot be deleted or selected
    // into another DC while this one holds it.
    HGDIOBJ old = ::SelectObject(m_dcMemory.m_hDC, info->m_bitmap.m_hObject);
    ::TransparentBlt(hDC, dest.left, dest.top, dest.Width(), dest.Height(), m_dcMemory.m_hDC, 0, 0, srcWidth,
                     srcHeight, info->m_clrTransparent);
    ::SelectObject(m_dcMemory.m_hDC, old);
}

// --- Bitmaps, fonts, cursors, tips --------------------------------------------------------

BOOL COXStatusBar::SetPaneBitmap(int nIndex, UINT nBitmapID)
{
    CheckIndex(nIndex);
    auto* info = static_cast<CBmpInfo*>(m_arrBitmaps[nIndex]);
    if (!info) {
        info = new CBmpInfo;
        // The record enters the table only after a successful load, so a failure leaves the pane
        // without a bitmap.
        if (!info->Load(nBitmapID)) {
            delete info;
            return FALSE;
        }
        m_arrBitmaps[nIndex] = info;
    } else if (info->m_nBitmapID != nBitmapID) {
        // A bitmap that cannot be loaded leaves the pane as it was.
        if (!info->Load(nBitmapID)) return FALSE;
    }
    // Text, placement and transparent colour are reset even when the same bitmap is set again, so
    // a caller who changes them has to do so after this call.
    CStatusBar::SetPaneText(nIndex, u"", TRUE);
    info->m_nMode = CBmpInfo::rightClipped;
    info->m_clrTransparent = RGB(255, 255, 255);
    UpdateAllPanes(TRUE, FALSE);
    CRect rect;
    GetItemRect(nIndex, &rect);
    if (m_hWnd && !rect.IsRectEmpty()) InvalidateRect(&rect, FALSE);
    return TRUE;
}

// The record stays the bar's property and is deleted by the next SetIndicators, so the pointer
// must not be kept beyond that. Null means the pane has no bitmap.
COXStatusBar::CBmpInfo* COXStatusBar::GetPaneBitmapInfo(int nIndex) const
{
    CheckIndex(nIndex);
    return static_cast<CBmpInfo*>(m_arrBitmaps[nIndex]);
}

// Gives the pane its own copy of the font, built from its LOGFONT, so the caller keeps ownership
// of pFont. The old copy goes first: a null or unusable font leaves the pane without one.
BOOL COXStatusBar::SetPaneFont(int nIndex, CFont* pFont)
{
    CheckIndex(nIndex);
    const bool hadFont = m_arrFonts[nIndex] != nullptr;
    delete static_cast<CFont*>(m_arrFonts[nIndex]);
    m_arrFonts[nIndex] = nullptr;
    UINT id = 0, style = 0;
    int width = 0;
    CStatusBar::GetPaneInfo(nIndex, id, style, width);
    // Owner drawing serves both colour and font, so it may be switched off only when the font was
    // there and the colour does not need it.
    const bool coloured = m_arrTextColors[nIndex] != ButtonTextColor();
    if (pFont) {
        LOGFONT lf{};
        auto* font = new CFont;
        if (!pFont->m_hObject || !pFont->GetLogFont(&lf) || !font->CreateFontIndirect(&lf)) {
            delete font;
            if (hadFont && !coloured) SetPaneInfo(nIndex, id, style & ~SBT_OWNERDRAW, width);
            return FALSE;
        }
        m_arrFonts[nIndex] = font;
        SetPaneInfo(nIndex, id, style | SBT_OWNERDRAW, width);
        return TRUE;
    }
    if (hadFont && !coloured) SetPaneInfo(nIndex, id, style & ~SBT_OWNERDRAW, width);
    return TRUE;
}

HFONT COXStatusBar::GetPaneFont(int nIndex) const
{
    CheckIndex(nIndex);
    auto* font = static_cast<CFont*>(m_arrFonts[nIndex]);
    return font ? static_cast<HFONT>(font->m_hObject) : nullptr;
}

BOOL COXStatusBar::SetPaneCursor(int nIndex, UINT nCursorID)
{
    CheckIndex(nIndex);
    if (nCursorID == 0) {
        m_arrCursors[nIndex] = nullptr;
        return TRUE;
    }
    HCURSOR cursor = ::LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE(nCursorID));
    // A cursor that cannot be loaded leaves the pane's earlier one in place.
    if (!cursor) return FALSE;
    m_arrCursors[nIndex] = cursor;
    return TRUE;
}

BOOL COXStatusBar::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    if (nHitTest == HTCLIENT) {
        // Where the pointer is now (the message being read may not be the move yet).
        CPoint point;
        ::GetCursorPos(&point);
        ScreenToClient(&point);
        for (int i = 0; i < GetCount() && i < m_arrCursors.GetSize(); ++i) {
            CRect rect;
            GetItemRect(i, &rect);
            // Panes without a cursor of their own fall through to the base class, which picks the
            // usual one.
            if (!rect.PtInRect(point) || !m_arrCursors[i]) continue;
            ::SetCursor(static_cast<HCURSOR>(m_arrCursors[i]));
            // TRUE ends the processing of the message, so nothing replaces the cursor just set.
            return TRUE;
        }
    }
    return CStatusBar::OnSetCursor(pWnd, nHitTest, message);
}

BOOL COXStatusBar::SetPaneTip(int nIndex, LPCTSTR lpszTip)
{
    CheckIndex(nIndex);
    m_arrTips[nIndex] = lpszTip ? lpszTip : u"";
    return TRUE;
}

BOOL COXStatusBar::ClearPaneTip(int nIndex)
{
    CheckIndex(nIndex);
    m_arrTips[nIndex].Empty();
    return TRUE;
}

CString COXStatusBar::GetPaneTip(int nIndex) const
{
    CheckIndex(nIndex);
    return m_arrTips[nIndex];
}

INT_PTR COXStatusBar::OnToolHitTest(CPoint point, TTTOOLINFOW* pTI) const
{
    // No tip while the left button is down (or was pressed meanwhile).
    if (::GetAsyncKeyState(VK_LBUTTON) & 0x8001) return -1;
    const int count = std::min<int>(GetCount(), static_cast<int>(m_arrTips.GetSize()));
    HWND child = ::ChildWindowFromPoint(m_hWnd, point);
    // ChildWindowFromPoint returns the bar itself where no child lies, hence the comparison with
    // m_hWnd.
    if (child && child != m_hWnd && (::GetWindowLong(child, GWL_STYLE) & WS_VISIBLE)) {
        // A progress control: its id is its pane's index.
        const int pane = ::GetDlgCtrlID(child);
        if (pane < 0 || pane >= count) return -1;
        if (pTI) {
            pTI->hwnd = m_hWnd;
            // With TTF_IDISHWND the tool is the whole child window, so no rectangle is filled in.
            pTI->uId = reinterpret_cast<UINT_PTR>(child);
            pTI->uFlags |= TTF_IDISHWND;
            pTI->uFlags &= ~(TTF_CENTERTIP | kNotButton);
            pTI->lpszText = CopyForCaller(m_arrTips[pane]);
        }
        // With three panes the control in pane 1 answers 4, while a plain pane answers with its
        // command id further down.
        return pane + count;
    }
    for (int i = 0; i < count; ++i) {
        CRect rect;
        GetItemRect(i, &rect);
        if (!rect.PtInRect(point)) continue;
        if (pTI) {
            pTI->hwnd = m_hWnd;
            pTI->uId = static_cast<UINT_PTR>(i);
            pTI->rect = rect;
            pTI->lpszText = CopyForCaller(m_arrTips[i]);
        }
        return static_cast<INT_PTR>(m_panes[static_cast<size_t>(i)].nID);
    }
    return -1;
}

void COXStatusBar::OnLButtonDblClk(UINT nFlags, CPoint point)
{
    for (int i = 0; i < GetCount(); ++i) {
        CRect rect;
        GetItemRect(i, &rect);
        if (!rect.PtInRect(point)) continue;
        // The parent receives the pane's command id, not its index. The base class handles the
        // double click afterwards whether or not a pane was hit.
        if (CWnd* parent = GetParent())
            parent->SendMessage(UM_OXSTATUSBAR_DBLCLK, static_cast<WPARAM>(m_panes[static_cast<size_t>(i)].nID));
        break;
    }
    CStatusBar::OnLButtonDblClk(nFlags, point);
}

// --- Progress panes -------------------------------------------------------------------

CRect COXStatusBar::ProgressRect(int nIndex, BOOL bShowPercent)
{
    // Takes the pane's rectangle, moves its edges inwards and, when the percentage is shown,
    // leaves room for it on the left.
    const Borders borders = BordersOf(*this);
    CRect rect;
    GetItemRect(nIndex, &rect);
    rect.left += borders.between;
    rect.right -= borders.between;
    rect.top += borders.horizontal + 1;
    rect.bottom -= borders.horizontal + 2;
    if (bShowPercent && m_hWnd) {
        HDC dc = ::GetDC(m_hWnd);
        // The text must be measured in the font it is drawn with: the pane's own, or else the
        // bar's.
        HGDIOBJ font = m_arrFonts[nIndex] ? static_cast<CFont*>(m_arrFonts[nIndex])->m_hObject
                                          : reinterpret_cast<HGDIOBJ>(SendMessage(WM_GETFONT));
        HGDIOBJ old = font ? ::SelectObject(dc, font) : nullptr;
        SIZE size{};
        ::GetTextExtentPoint32(dc, u"999%", 4, &size);
        if (old) ::SelectObject(dc, old);
        ::ReleaseDC(m_hWnd, dc);
        rect.left += size.cx;
    }
    // In a pane that is too narrow the left edge can pass the right one; left 30 and right 20
    // become a width of 0 instead of -10.
    if (rect.right < rect.left) rect.right = rect.left;
    if (rect.bottom < rect.top) rect.bottom = rect.top;
    return rect;
}

BOOL COXStatusBar::CreateProgressCtrl(int nIndex, CEvolInfo* pInfo)
{
    if (!m_hWnd) return FALSE;
    // The CProgressCtrl object is used again, so it has to let go of its old window before Create
    // can attach a new one.
    if (pInfo->m_progress.m_hWnd) pInfo->m_progress.DestroyWindow();
    pInfo->m_rect = ProgressRect(nIndex, pInfo->m_bShowPercent);
    // The pane's index becomes the control's id, which OnToolHitTest reads back to find the tip.
    pInfo->m_bCreated = pInfo->m_progress.Create(WS_CHILD | WS_VISIBLE, pInfo->m_rect, this, static_cast<UINT>(nIndex));
    return pInfo->m_bCreated;
}

BOOL COXStatusBar::SetUpProgressPane(int nIndex, BOOL bShowPercent)
{
    CheckIndex(nIndex);
    // Setting a pane up again starts afresh: deleting the old record destroys its control as well.
    delete static_cast<CEvolInfo*>(m_arrProgress[nIndex]);
    auto* info = new CEvolInfo;
    info->m_bShowPercent = bShowPercent;
    m_arrProgress[nIndex] = info;
    // The control moves with its pane when the bar is laid out again.
    m_panes[static_cast<size_t>(nIndex)].nStyle |= SBPS_PROGRESS;
    CStatusBar::SetPaneText(nIndex, u"", TRUE);
    // Without a window this returns FALSE, but the record and the style bit stay, so a later
    // layout can create the control.
    return CreateProgressCtrl(nIndex, info);
}

BOOL COXStatusBar::ResetProgress(int nIndex)
{
    CheckIndex(nIndex);
    auto* info = static_cast<CEvolInfo*>(m_arrProgress[nIndex]);
    if (!info) return FALSE;
    // FALSE above means the pane was never set up for progress; here a missing control is made
    // before its range and position are set.
    if ((!info->m_bCreated || !info->m_progress.m_hWnd) && !CreateProgressCtrl(nIndex, info)) return FALSE;
    info->m_progress.SetRange(0, 100);
    info->m_progress.SetPos(0);
    info->m_nPosition = 0;
    if (info->m_bShowPercent) {
        // Redrawing is off while the text changes, so the control does not repaint the pane under
        // the progress control.
        SetRedraw(FALSE);
        CStatusBar::SetPaneText(nIndex, u"0%", TRUE);
        SetRedraw(TRUE);
        CRect pane;
        GetItemRect(nIndex, &pane);
        // Only the strip left of the progress control holds the percentage: if the pane starts at
        // 0 and the control at 34, 0 to 34 is repainted.
        pane.right = info->m_rect.left;
        if (!pane.IsRectEmpty()) InvalidateRect(&pane, TRUE);
    }
    return TRUE;
}

CProgressCtrl* COXStatusBar::GetProgressCtrl(int nIndex) const
{
    CheckIndex(nIndex);
    auto* info = static_cast<CEvolInfo*>(m_arrProgress[nIndex]);
    // The control belongs to the pane's record, so the pointer is good only until the pane is set
    // up again or SetIndicators runs. Null also covers a record whose window does not exist yet.
    return info && info->m_progress.m_hWnd ? &info->m_progress : nullptr;
}
