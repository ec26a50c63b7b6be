/*
 * Keeps a list of panes and mirrors it into a status bar control. SetIndicators builds the list,
 * UpdateAllPanes turns the widths into part edges, and SendPaneText sends one pane's text and
 * drawing type. Calls that name a pane by index have no effect until SetIndicators has made it. At
 * idle time OnUpdateCmdUI walks the list and lets handlers change panes through CStatusCmdUI,
 * whose changes come back through the bar's public setters. The control knows nothing of the
 * glyphs, so OnPaint draws them over its finished output.
 */
#include "platform/mfc/CStatusBar.h"

#include "platform/mfc/CCmdUI.h"
#include "platform/base/stringtable.h"
#include "platform/mfc/CFrameWnd.h"
#include "platform/mfc/afxres.h"
#include "platform/gdi/bitmaps.h"
#include "platform/gdi/wingdi.h"
#include "platform/win/commctrl/statusbar.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CStatusBar, CControlBar)

namespace {
constexpr int kPanePadding = 8;  // edges and margins around a pane's text
// The pane style bits that the control takes as drawing types in SB_SETTEXT. SBPS_DISABLED and
// SBPS_STRETCH mean something to this class only and are masked off before sending.
constexpr UINT kDrawTypes = SBPS_NOBORDERS | SBPS_POPOUT | SBPS_OWNERDRAW;

// A status-bar pane as an update handler sees it.
class CStatusCmdUI : public CCmdUI {
public:
    // Changes one bit of the style it reads back, so the pane's other bits survive. SetPaneStyle
    // ignores an unchanged style, which keeps repeated idle calls from sending anything.
    void Enable(BOOL bOn) override
    {
        m_bEnableChanged = TRUE;
        auto* bar = static_cast<CStatusBar*>(m_pOther);
        UINT style = bar->GetPaneStyle(static_cast<int>(m_nIndex)) & ~SBPS_DISABLED;
        if (!bOn) style |= SBPS_DISABLED;
        bar->SetPaneStyle(static_cast<int>(m_nIndex), style);
    }
    // Any nonzero check value pops the pane out, so the indeterminate state 2 looks the same as
    // checked.
    void SetCheck(int nCheck) override
    {
        auto* bar = static_cast<CStatusBar*>(m_pOther);
        UINT style = bar->GetPaneStyle(static_cast<int>(m_nIndex)) & ~SBPS_POPOUT;
        if (nCheck != 0) style |= SBPS_POPOUT;
        bar->SetPaneStyle(static_cast<int>(m_nIndex), style);
    }
    void SetRadio(BOOL bOn) override { SetCheck(bOn ? 1 : 0); }
    void SetText(LPCTSTR lpszText) override
    {
        static_cast<CStatusBar*>(m_pOther)->SetPaneText(static_cast<int>(m_nIndex), lpszText);
    }
};
// The framework's own strings for the message bar, for a program whose
// string table does not give them.
void RegisterDefaultStrings()
{
    // Static, because RegisterStringTable is given pointers to these entries and they must outlive
    // the call.
    static const vesk::StringTableEntry kDefaults[] = {
        {AFX_IDS_IDLEMESSAGE, u"Ready"}, {ID_INDICATOR_EXT, u"EXT"}, {ID_INDICATOR_CAPS, u"CAP"},
        {ID_INDICATOR_NUM, u"NUM"},      {ID_INDICATOR_SCRL, u"SCRL"}, {ID_INDICATOR_OVR, u"OVR"},
        {ID_INDICATOR_REC, u"REC"},
        {AFX_IDS_HELPMODEMESSAGE, u"Select an object on which to get Help"},
    };
    // Each string is looked up and registered alone: a program that defines only some of these ids
    // keeps its own and gets the rest from here.
    for (const auto& entry : kDefaults) {
        int length = 0;
        if (!vesk::FindStringResource(entry.id, &length)) vesk::RegisterStringTable(&entry, 1);
    }
}
} // namespace

BEGIN_MESSAGE_MAP(CStatusBar, CControlBar)
    ON_WM_SIZE()
    ON_WM_PAINT()
    ON_MESSAGE(WM_SETTEXT, OnSetText)
    ON_MESSAGE(WM_GETTEXT, OnGetText)
    ON_MESSAGE(WM_GETTEXTLENGTH, OnGetTextLength)
END_MESSAGE_MAP()

CStatusBar::CStatusBar()
{
    m_cxLeftBorder = m_cxRightBorder = 0;
    m_cyTopBorder = 1;
    m_cyBottomBorder = 0;
}

BOOL CStatusBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID) { return CreateEx(pParentWnd, 0, dwStyle, nID); }

BOOL CStatusBar::CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle, DWORD dwStyle, UINT nID)
{
    // The CBRS_ bits are kept for the bar's layout and taken out of the window style, where the
    // control could read them as styles of its own.
    m_dwStyle = dwStyle & CBRS_ALL;
    dwStyle &= ~CBRS_ALL;
    // These CCS_ styles stop the control from placing and sizing itself against its parent, which
    // would fight the frame's layout.
    dwStyle |= CCS_NOPARENTALIGN | CCS_NOMOVEY | CCS_NODIVIDER | CCS_NORESIZE | dwCtrlStyle;
    // A frame the user can size gets the grip in the corner.
    if (pParentWnd && (pParentWnd->GetStyle() & WS_THICKFRAME)) dwStyle |= SBARS_SIZEGRIP;
    ::InitCommonControls();
    // SetIndicators loads its strings from the table, so the bar should be created first;
    // otherwise the defaults may not be there yet.
    RegisterDefaultStrings();
    return CWnd::Create(STATUSCLASSNAME, nullptr, dwStyle, CRect(0, 0, 0, 0), pParentWnd, nID);
}

// Asks the control for its font so that text is measured as it will be drawn. Without a window, or
// when the control reports no font, the stock GUI font stands in.
HFONT CStatusBar::GetFont_() const
{
    auto font = m_hWnd ? reinterpret_cast<HFONT>(SendMessage(WM_GETFONT)) : nullptr;
    return font ? font : static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
}

// Replaces the whole list, so earlier texts, styles, tips and glyphs are dropped. Each width is
// measured on a screen DC, which works without a window. A missing string makes the result FALSE
// but does not stop the loop, so the indexes still match lpIDArray.
BOOL CStatusBar::SetIndicators(const UINT* lpIDArray, int nIDCount)
{
    if (nIDCount < 0 || (nIDCount > 0 && !lpIDArray)) return FALSE;
    m_panes.assign(static_cast<size_t>(nIDCount), Pane{});
    BOOL result = TRUE;
    HDC dc = ::GetDC(nullptr);
    HGDIOBJ old = ::SelectObject(dc, GetFont_());
    for (int i = 0; i < nIDCount; ++i) {
        Pane& p = m_panes[static_cast<size_t>(i)];
        p.nID = lpIDArray[i];
        if (p.nID != 0) {
            // On failure cxText stays 0, which leaves a part only kPanePadding wide.
            if (!p.strText.LoadString(p.nID)) {
                result = FALSE;  // the pane stays, without text
                continue;
            }
            SIZE sz{};
            ::GetTextExtentPoint32(dc, p.strText, p.strText.GetLength(), &sz);
            // The bare text width; the padding is added at layout, so a text 24 pixels wide gets a
            // part of 32.
            p.cxText = sz.cx;
        } else {
            // A pane for messages, reached by index; the first one stretches.
            p.cxText = ::GetSystemMetrics(SM_CXSCREEN) / 4;
            // Only an id 0 pane at index 0 stretches. One further along keeps a quarter of the
            // screen width, 480 pixels on a screen of 1920.
            if (i == 0) p.nStyle |= SBPS_STRETCH | SBPS_NOBORDERS;
        }
    }
    ::SelectObject(dc, old);
    ::ReleaseDC(nullptr, dc);
    UpdateAllPanes(TRUE, TRUE);
    return result;
}

void CStatusBar::UpdateAllPanes(BOOL bUpdateRects, BOOL bUpdateText)
{
    if (!m_hWnd) return;
    if (bUpdateRects) {
        CRect client;
        GetClientRect(&client);
        int spacing = 2;
        // Used when the control does not answer SB_GETBORDERS. The last value is the gap between
        // parts.
        int borders[3] = {0, 2, 2};
        if (SendMessage(SB_GETBORDERS, 0, reinterpret_cast<LPARAM>(borders))) spacing = borders[2];
        // The grip takes the corner: the stretching pane gives way to it.
        int grip = 0;
        // A maximized parent cannot be sized by its corner, so no room is kept then. Otherwise the
        // grip is taken as a square as high as the client area.
        if ((GetStyle() & SBARS_SIZEGRIP) && !(::GetParent(m_hWnd) && ::IsZoomed(::GetParent(m_hWnd))))
            grip = client.Height();
        int fixed = 0, stretching = 0;
        for (const Pane& p : m_panes) {
            if (p.nStyle & SBPS_STRETCH) ++stretching;
            else fixed += p.cxText + kPanePadding;
        }
        // There is one gap fewer than there are panes; the lower limit of 0 covers an empty list.
        fixed += spacing * std::max<int>(0, static_cast<int>(m_panes.size()) - 1);
        // Example: client width 800, grip 20, gap 2, one stretching pane and two with cxText 24.
        // Then fixed is 2 * 32 + 2 * 2 = 68 and spare is 712. The right edges come out as 712, 746
        // and 780, just short of the grip.
        const int spare = std::max(0, client.Width() - grip - fixed);
        std::vector<int> rights;
        int right = 0;
        for (size_t i = 0; i < m_panes.size(); ++i) {
            const Pane& p = m_panes[i];
            // Several stretching panes share the spare width evenly, and the remainder of the
            // division stays unused.
            int width = (p.nStyle & SBPS_STRETCH) ? spare / std::max(1, stretching) : p.cxText + kPanePadding;
            if ((p.nStyle & SBPS_STRETCH) && width < p.cxText && spare == 0) width = 0;
            right += width;
            rights.push_back(right);
            right += spacing;
        }
        // The control still gets one part when there are no panes; an edge of -1 runs to the right
        // end of the window.
        if (rights.empty()) rights.push_back(-1);
        SendMessage(SB_SETPARTS, rights.size(), reinterpret_cast<LPARAM>(rights.data()));
    }
    if (bUpdateText)
        for (int i = 0; i < GetCount(); ++i) SendPaneText(i);
}

// Needs a valid index and a window, which the callers check. The part index sits in the low byte
// of wParam and the drawing type above it, so the two can be combined. Disabling blanks only what
// is sent: strText is kept and shows again once the pane is enabled.
void CStatusBar::SendPaneText(int nIndex)
{
    const Pane& p = m_panes[static_cast<size_t>(nIndex)];
    // A disabled pane shows nothing.
    LPCTSTR text = (p.nStyle & SBPS_DISABLED) ? u"" : static_cast<LPCTSTR>(p.strText);
    SendMessage(SB_SETTEXT, static_cast<WPARAM>(nIndex) | (p.nStyle & kDrawTypes), reinterpret_cast<LPARAM>(text));
}

// Returns the first match. Separators all have id 0, so looking for 0 finds the leftmost of them.
int CStatusBar::CommandToIndex(UINT nIDFind) const
{
    for (size_t i = 0; i < m_panes.size(); ++i)
        if (m_panes[i].nID == nIDFind) return static_cast<int>(i);
    return -1;
}

// A bad index gives 0, which is also the id of a message pane, so the result alone does not tell
// them apart.
UINT CStatusBar::GetItemID(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetCount() ? m_panes[static_cast<size_t>(nIndex)].nID : 0;
}

// The rectangle is emptied on a bad index, a missing window or a refused message, so callers can
// test it without a return value.
void CStatusBar::GetItemRect(int nIndex, LPRECT lpRect) const
{
    if (nIndex < 0 || nIndex >= GetCount() || !m_hWnd ||
        !SendMessage(SB_GETRECT, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(lpRect)))
        ::SetRectEmpty(lpRect);
}

CString CStatusBar::GetPaneText(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetCount() ? m_panes[static_cast<size_t>(nIndex)].strText : CString();
}

// Null counts as empty text. With bUpdate FALSE only the stored copy changes, and the control gets
// it the next time the pane is sent. TRUE means the index was valid, not that anything was sent.
BOOL CStatusBar::SetPaneText(int nIndex, LPCTSTR lpszNewText, BOOL bUpdate)
{
    if (nIndex < 0 || nIndex >= GetCount()) return FALSE;
    Pane& p = m_panes[static_cast<size_t>(nIndex)];
    const CString text = lpszNewText ? lpszNewText : u"";
    // The same text again is not sent: it would repaint on every idle pass.
    if (p.strText == text) return TRUE;
    p.strText = text;
    if (bUpdate && m_hWnd) SendPaneText(nIndex);
    return TRUE;
}

void CStatusBar::GetPaneInfo(int nIndex, UINT& nID, UINT& nStyle, int& cxWidth) const
{
    if (nIndex < 0 || nIndex >= GetCount()) {
        nID = nStyle = 0;
        cxWidth = 0;
        return;
    }
    const Pane& p = m_panes[static_cast<size_t>(nIndex)];
    nID = p.nID;
    nStyle = p.nStyle;
    cxWidth = p.cxText;
}

void CStatusBar::SetPaneInfo(int nIndex, UINT nID, UINT nStyle, int cxWidth)
{
    if (nIndex < 0 || nIndex >= GetCount()) return;
    Pane& p = m_panes[static_cast<size_t>(nIndex)];
    // The XOR leaves the bits that differ, so the parts are laid out again only for a new width or
    // a changed stretch bit. cxWidth is without padding, as in GetPaneInfo.
    const bool rects = p.cxText != cxWidth || ((p.nStyle ^ nStyle) & SBPS_STRETCH);
    p.nID = nID;
    p.nStyle = nStyle;
    p.cxText = std::max(0, cxWidth);
    if (rects) UpdateAllPanes(TRUE, FALSE);
    if (m_hWnd) SendPaneText(nIndex);
}

UINT CStatusBar::GetPaneStyle(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetCount() ? m_panes[static_cast<size_t>(nIndex)].nStyle : 0;
}

void CStatusBar::SetPaneStyle(int nIndex, UINT nStyle)
{
    if (nIndex < 0 || nIndex >= GetCount()) return;
    Pane& p = m_panes[static_cast<size_t>(nIndex)];
    // Update handlers end up here on each idle pass, so an equal style must return before anything
    // is sent.
    if (p.nStyle == nStyle) return;
    const bool rects = (p.nStyle ^ nStyle) & SBPS_STRETCH;
    p.nStyle = nStyle;
    if (rects) UpdateAllPanes(TRUE, FALSE);
    if (m_hWnd) SendPaneText(nIndex);
}

// Works before the window exists, using the stock font and the default borders. A stretched bar
// asks for 32767 pixels and leaves it to the layout to cut that to the frame.
CSize CStatusBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz)
{
    HDC dc = ::GetDC(nullptr);
    HGDIOBJ old = ::SelectObject(dc, GetFont_());
    TEXTMETRIC tm{};
    ::GetTextMetrics(dc, &tm);
    ::SelectObject(dc, old);
    ::ReleaseDC(nullptr, dc);
    int borders[3] = {0, 2, 2};
    if (m_hWnd) SendMessage(SB_GETBORDERS, 0, reinterpret_cast<LPARAM>(borders));
    CRect inside;
    CalcInsideRect(inside, bHorz);
    // The control's own height for its font, plus the bar's borders.
    CSize size;
    size.cx = bStretch ? 32767 : 0;
    if (!bStretch) {
        for (const Pane& p : m_panes) size.cx += p.cxText + kPanePadding;
        size.cx += inside.left - inside.right;
    }
    // CalcInsideRect shrinks an empty rectangle, so top minus bottom is the sum of the bar's own
    // borders. With a font 13 high, a control border of 2 and the one-pixel top border, the height
    // is 13 + 4 + 4 + 1 = 22.
    size.cy = tm.tmHeight + 4 + 2 * borders[1] + inside.top - inside.bottom;
    return size;
}

void CStatusBar::OnSize(UINT nType, int cx, int cy)
{
    // The control would move itself to its parent's edge; the bar places it.
    CControlBar::OnSize(nType, cx, cy);
    // The stretching pane depends on the client width, so the edges are computed again. The
    // control keeps the texts, so they are not resent.
    UpdateAllPanes(TRUE, FALSE);
}

LRESULT CStatusBar::OnSetText(WPARAM, LPARAM lParam)
{
    // The bar's text is the text of its message pane (id 0).
    const int index = CommandToIndex(0);
    // Without an id 0 pane the text has nowhere to go and the message fails.
    if (index < 0) return FALSE;
    return SetPaneText(index, reinterpret_cast<LPCTSTR>(lParam));
}

LRESULT CStatusBar::OnGetText(WPARAM wParam, LPARAM lParam)
{
    const int index = CommandToIndex(0);
    const CString text = index >= 0 ? GetPaneText(index) : CString();
    auto* out = reinterpret_cast<LPTSTR>(lParam);
    const int cch = static_cast<int>(wParam);
    if (!out || cch <= 0) return 0;
    // wParam counts the terminator too: a buffer of 4 for "Ready" takes "Rea" and the zero, and 3
    // is returned.
    const int n = std::min(cch - 1, text.GetLength());
    std::copy_n(static_cast<LPCTSTR>(text), n, out);
    out[n] = 0;
    return n;
}

LRESULT CStatusBar::OnGetTextLength(WPARAM, LPARAM)
{
    // The length leaves out the terminator, so a caller sizes its buffer one larger.
    const int index = CommandToIndex(0);
    return index >= 0 ? GetPaneText(index).GetLength() : 0;
}

// The tip is stored even without a window; EnableToolTips sends the stored tips again.
BOOL CStatusBar::SetPaneTip(int nIndex, LPCTSTR lpszTip)
{
    if (nIndex < 0 || nIndex >= GetCount()) return FALSE;
    m_panes[static_cast<size_t>(nIndex)].strTip = lpszTip ? lpszTip : u"";
    if (m_hWnd) SendMessage(SB_SETTIPTEXT, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(lpszTip ? lpszTip : u""));
    return TRUE;
}

CString CStatusBar::GetPaneTip(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetCount() ? m_panes[static_cast<size_t>(nIndex)].strTip : CString();
}

// Without a window only the bar's own flag changes. With one, the control's style is switched
// first and then every stored tip is sent, including empty ones.
void CStatusBar::EnableToolTips(BOOL bEnable)
{
    if (bEnable) m_dwStyle |= CBRS_TOOLTIPS;
    else m_dwStyle &= ~CBRS_TOOLTIPS;
    if (!m_hWnd) return;
    ModifyStyle(bEnable ? 0 : SBARS_TOOLTIPS, bEnable ? SBARS_TOOLTIPS : 0);
    // The control makes its tools from the tips it is given.
    for (int i = 0; i < GetCount(); ++i) {
        const CString& tip = m_panes[static_cast<size_t>(i)].strTip;
        SendMessage(SB_SETTIPTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(static_cast<LPCTSTR>(tip)));
    }
}

BOOL CStatusBar::SetPaneBitmap(int nIndex, HBITMAP hBitmap)
{
    if (nIndex < 0 || nIndex >= GetCount()) return FALSE;
    Pane& p = m_panes[static_cast<size_t>(nIndex)];
    if (p.hBitmap == hBitmap) return TRUE;
    // Taken before the handle is replaced, because the rectangle is worked out from the current
    // bitmap's size. The previous bitmap must therefore still exist during this call. Old and new
    // areas are both repainted, so a smaller glyph leaves no remains of a larger one.
    CRect old = GetPaneBitmapRect(nIndex);
    p.hBitmap = hBitmap;
    if (m_hWnd) {
        if (!old.IsRectEmpty()) InvalidateRect(&old);
        CRect now = GetPaneBitmapRect(nIndex);
        if (!now.IsRectEmpty()) InvalidateRect(&now);
    }
    return TRUE;
}

HBITMAP CStatusBar::GetPaneBitmap(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetCount() ? m_panes[static_cast<size_t>(nIndex)].hBitmap : nullptr;
}

CRect CStatusBar::GetPaneBitmapRect(int nIndex) const
{
    HBITMAP bitmap = GetPaneBitmap(nIndex);
    BITMAP info{};
    if (!bitmap || !::GetObject(bitmap, sizeof info, &info)) return CRect(0, 0, 0, 0);
    CRect pane;
    GetItemRect(nIndex, &pane);
    if (pane.IsRectEmpty()) return CRect(0, 0, 0, 0);
    // Inside the pane's edge, at its right end, centred from top to bottom.
    pane.DeflateRect(1, 1);
    // Example: a pane from (0, 2) to (100, 22) shrinks to (1, 3) to (99, 21). A 10 by 10 glyph
    // then gets right 98, left 88, top 3 + (18 - 10) / 2 = 7 and bottom 17. A glyph larger than
    // the pane is cut to it rather than scaled.
    const int right = pane.right - 1;
    const int left = std::max<int>(pane.left, right - info.bmWidth);
    const int top = pane.top + std::max(0, (pane.Height() - info.bmHeight) / 2);
    return CRect(left, top, right, std::min<int>(pane.bottom, top + info.bmHeight));
}

void CStatusBar::OnPaint()
{
    // The control paints the panes; the glyphs go on top of them.
    Default();
    HDC dc = nullptr;
    HDC memory = nullptr;
    for (int i = 0; i < GetCount(); ++i) {
        const CRect where = GetPaneBitmapRect(i);
        if (where.IsRectEmpty()) continue;
        // The DCs are made at the first glyph, so a bar without any skips them. The control has
        // finished its own paint cycle by now, so a plain window DC is used instead of a paint DC.
        if (!dc) {
            dc = ::GetDC(m_hWnd);
            memory = ::CreateCompatibleDC(dc);
        }
        // Selected only for the copy; the old bitmap goes back before the next glyph and before
        // the memory DC is deleted.
        HGDIOBJ old = ::SelectObject(memory, m_panes[static_cast<size_t>(i)].hBitmap);
        ::TransparentBlt(dc, where.left, where.top, where.Width(), where.Height(), memory, 0, 0, where.Width(),
                         where.Height(), RGB(192, 192, 192));
        ::SelectObject(memory, old);
    }
    if (memory) ::DeleteDC(memory);
    if (dc) ::ReleaseDC(m_hWnd, dc);
}

void CStatusBar::DrawItem(LPDRAWITEMSTRUCT) {}

BOOL CStatusBar::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // WM_DRAWITEM ends here and counts as handled, even when DrawItem is not overridden.
    if (message != WM_DRAWITEM) return CControlBar::OnChildNotify(message, wParam, lParam, pResult);
    DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
    if (pResult) *pResult = TRUE;
    return TRUE;
}

void CStatusBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL)
{
    CStatusCmdUI state;
    state.m_pOther = this;
    state.m_nIndexMax = static_cast<UINT>(GetCount());
    // The count is taken once before the walk, so a handler must not shrink the pane list while it
    // runs.
    for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; ++state.m_nIndex) {
        state.m_nID = m_panes[state.m_nIndex].nID;
        // The bar's own handlers first, then its owner's; a pane nobody
        // serves keeps its state.
        if (CWnd::OnCmdMsg(state.m_nID, CN_UPDATE_COMMAND_UI, &state, nullptr)) continue;
        // FALSE keeps a pane without a handler from being disabled, which would blank its text.
        // The caller's own flag is ignored for the same effect.
        state.DoUpdate(pTarget, FALSE);
    }
    UpdateDialogControls(pTarget, FALSE);
}
