/*
 * Draws and scrolls a list of keywords that it does not hold: the rows come from the collection of
 * the tab given to SetCollection. Positions count from 1 in the collection's subset order, and the
 * top row, the selection (-1 for none) and the scroll range are all kept as such positions. Reload
 * must follow a change of that order, since it resets the range the other methods check against.
 * Mouse and keys move the selection, and showing a keyword is handed back to the tab.
 */
#include "browser/help/CIndexList.h"

#include "browser/help/CInfoTab.h"
#include "browser/help/HelpIndexCollection.h"
#include "browser/help/InfoViewDrawing.h"
#include "editor/lines/SyntaxColors.h"
#include "mainframe/SchemeItemDrawing.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/drawing.h"
#include "platform/gdi/text.h"
#include "platform/gdi/wingdi.h"
#include "platform/mfc/CDC.h"

#include <algorithm>

BEGIN_MESSAGE_MAP(CIndexList, CWnd)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_SIZE()
    ON_WM_VSCROLL()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONDBLCLK()
END_MESSAGE_MAP()

CIndexList::CIndexList() = default;
CIndexList::~CIndexList() = default;

// The font is borrowed: it is stored for painting and not deleted here. The window starts out
// disabled.
BOOL CIndexList::CreateList(CWnd* parent, UINT id, HFONT font)
{
    static LPCTSTR windowClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW),
                                                     reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
    if (!CWnd::CreateEx(WS_EX_CLIENTEDGE, windowClass, u"IndexView",
                        WS_CHILD | WS_VISIBLE | WS_DISABLED | WS_VSCROLL | WS_TABSTOP, CRect(0, 0, 10, 10), parent, id))
        return FALSE;
    m_font = font;
    m_lineHeight = help::FontTextHeight(m_hWnd, m_font, 11) + 1;
    return TRUE;
}

int CIndexList::EntryCount() const { return m_collection ? m_collection->Collection().SubsetEntryCount() : 0; }

// Whole rows only: a height of 100 with lines of 12 gives 8. It is at least 1, so paging still
// moves in a window too low for one row.
int CIndexList::Rows() const { return std::max(1, m_textRect.Height() / std::max(1, m_lineHeight)); }

// Reload comes first because SetTopByKeyword caps its result at the new last position.
void CIndexList::SetCollection(CInfoTab* tab)
{
    m_collection = tab;
    Reload();
    SetTopByKeyword(u"");
}

void CIndexList::Reload()
{
    const int count = EntryCount();
    m_minIndex = 1;
    m_maxIndex = count;
    m_selIndex = -1;
    // The top row stays where it was if it still exists. With no entries the range is 1 to 0, so
    // the position checks in Select and the Show methods refuse every number.
    if (m_topIndex > m_maxIndex || m_topIndex < m_minIndex) m_topIndex = count > 0 ? 1 : 0;
    UpdateScrollBar();
    if (m_hWnd) Invalidate();
}

void CIndexList::UpdateScrollBar()
{
    if (!m_hWnd) return;
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMin = m_minIndex;
    info.nMax = std::max(m_minIndex, m_maxIndex);
    // Windows stops the thumb at the last full page: with 100 entries and 10 rows it reaches 91.
    info.nPage = static_cast<UINT>(Rows());
    info.nPos = m_topIndex;
    SetScrollInfo(SB_VERT, &info, TRUE);
}

void CIndexList::ScrollTo(int top)
{
    // An empty list has a maximum below its minimum, and std::clamp needs its bounds in order.
    const int last = std::max(m_minIndex, m_maxIndex);
    top = std::clamp(top, m_minIndex, last);
    if (top == m_topIndex) return;
    m_topIndex = top;
    if (m_hWnd) {
        SetScrollPos(SB_VERT, m_topIndex, TRUE);
        Invalidate();
    }
}

void CIndexList::SetTopByKeyword(const std::u16string& text)
{
    if (!m_collection || EntryCount() <= 0) return;
    // The cap keeps the top on an existing row if the search ends behind the last entry.
    const int position = std::min(m_collection->Collection().FirstPositionNotLess(text), m_maxIndex);
    if (position != m_topIndex) {
        m_topIndex = position;
        if (m_hWnd) {
            SetScrollPos(SB_VERT, m_topIndex, TRUE);
            Invalidate();
        }
    }
}

// Scrolls no further than needed to bring the row into view: with top 1 and 10 rows, position 11
// makes the top 2.
void CIndexList::Select(int position)
{
    if (position < m_minIndex || position > m_maxIndex) return;
    m_selIndex = position;
    const int rows = Rows();
    if (position < m_topIndex) ScrollTo(position);
    else if (position >= m_topIndex + rows) ScrollTo(position - rows + 1);
    if (m_hWnd) Invalidate();
}

// With nothing selected the position is -1 and fails the range check, so Enter or a double click
// then does nothing.
void CIndexList::ShowPosition(int position)
{
    if (!m_collection || position < m_minIndex || position > m_maxIndex) return;
    Select(position);
    m_collection->ShowEntry(m_collection->Collection().SubsetOrder()[position]);
}

void CIndexList::ShowKeywordAt(int position)
{
    if (!m_collection || position < m_minIndex || position > m_maxIndex) return;
    Select(position);
    std::u16string keyword;
    if (m_collection->Collection().GetEntryText(m_collection->Collection().SubsetOrder()[position], keyword))
        m_collection->ShowKeyword(keyword);
}

void CIndexList::OnPaint()
{
    CPaintDC dc(this);
    HDC hdc = dc.m_hDC;
    HGDIOBJ oldFont = m_font ? ::SelectObject(hdc, m_font) : nullptr;
    ::SetBkMode(hdc, TRANSPARENT);
    ::SetTextColor(hdc, SchemeColor(u"plain text", COLOR_WINDOWTEXT));
    const int count = EntryCount();
    if (!m_collection || count <= 0) {
        const std::u16string text = m_collection ? u"" : u"Preparing Index...";
        ::TextOut(hdc, m_textRect.left, m_textRect.top, text.c_str(), static_cast<int>(text.size()));
    } else {
        const HelpIndexCollection& collection = m_collection->Collection();
        const auto& order = collection.SubsetOrder();
        // Starts at the top row and ends at the lower edge, so the cost depends on the window's
        // height and not on the number of entries.
        int y = m_textRect.top;
        for (int p = std::max(1, m_topIndex); p <= count && y < m_textRect.bottom; ++p) {
            std::u16string keyword;
            if (!collection.GetEntryText(order[p], keyword)) continue;
            if (p == m_selIndex) {
                // The bar begins at 0, not at the text's left edge, so the selection colour also
                // fills the margin.
                CRect row(0, y, m_textRect.right, y + m_lineHeight);
                ::SetBkMode(hdc, OPAQUE);
                ::SetBkColor(hdc, g_selectionBackColor);
                ::SetTextColor(hdc, g_selectionTextColor);
                ::ExtTextOut(hdc, m_textRect.left, y, ETO_OPAQUE, &row, keyword.c_str(),
                             static_cast<UINT>(keyword.size()), nullptr);
                ::SetBkMode(hdc, TRANSPARENT);
                ::SetTextColor(hdc, SchemeColor(u"plain text", COLOR_WINDOWTEXT));
            } else {
                ::TextOut(hdc, m_textRect.left, y, keyword.c_str(), static_cast<int>(keyword.size()));
            }
            y += m_lineHeight;
        }
    }
    if (oldFont) ::SelectObject(hdc, oldFont);
}

BOOL CIndexList::OnEraseBkgnd(CDC* dc)
{
    CRect client;
    GetClientRect(&client);
    // Fills with the scheme's colour in place of the window class's brush; returning TRUE tells
    // Windows that the background is done.
    HBRUSH brush = ::CreateSolidBrush(SchemeColor(u"background window", COLOR_WINDOW));
    ::FillRect(dc->m_hDC, &client, brush);
    ::DeleteObject(brush);
    return TRUE;
}

void CIndexList::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    GetClientRect(&m_textRect);
    // The 3 pixel margin at the left and top is part of m_textRect, which painting, hit testing
    // and Rows all use. The scroll bar is updated last because its page size comes from this
    // height.
    m_textRect.left += 3;
    m_textRect.top += 3;
    UpdateScrollBar();
}

void CIndexList::OnVScroll(UINT code, UINT pos, CScrollBar*)
{
    // The cases may run past either end, as ScrollTo clamps the result.
    int top = m_topIndex;
    switch (code) {
    case SB_LINEUP: --top; break;
    case SB_LINEDOWN: ++top; break;
    case SB_PAGEUP: top -= Rows(); break;
    case SB_PAGEDOWN: top += Rows(); break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: top = static_cast<int>(pos); break;
    case SB_TOP: top = m_minIndex; break;
    case SB_BOTTOM: top = m_maxIndex; break;
    default: return;
    }
    ScrollTo(top);
}

void CIndexList::OnLButtonDown(UINT flags, CPoint point)
{
    CWnd::OnLButtonDown(flags, point);
    SetFocus();
    if (point.y < m_textRect.top || point.y >= m_textRect.bottom) return;
    // With top 5, lines of 12 and the text starting at 3, a click at y 30 gives 5 + 27 / 12 = 7.
    // The check below refuses clicks under the last entry.
    const int position = m_topIndex + (point.y - m_textRect.top) / std::max(1, m_lineHeight);
    if (position < m_minIndex || position > m_maxIndex) return;
    m_selIndex = position;
    Invalidate();
    // Alt with a click acts as a double click. The selection must be set by now, because that
    // handler shows m_selIndex and ignores the point.
    if (::GetKeyState(VK_MENU) < 0) SendMessage(WM_LBUTTONDBLCLK, flags, MAKELPARAM(point.x, point.y));
}

void CIndexList::OnLButtonDblClk(UINT, CPoint) { ShowPosition(m_selIndex); }

// Keys of the list count as handled even when nothing can move, so they go no further at either
// end.
bool CIndexList::OnKey(UINT key)
{
    const int rows = Rows();
    switch (key) {
    case VK_RETURN: ShowPosition(m_selIndex); return true;
    case VK_PRIOR:
        if (m_topIndex > m_minIndex) {
            ScrollTo(m_topIndex - rows);
            // Taken after scrolling, so the selection lands on the clamped top row.
            m_selIndex = m_topIndex;
            Invalidate();
        }
        return true;
    case VK_NEXT:
        if (m_selIndex < m_maxIndex) {
            // Without a selection, counting starts just above the top row: top 1 and 10 rows
            // select 10, the last visible row. From 3 it goes to 13, and the top becomes 4.
            m_selIndex = std::min(m_maxIndex, std::max(m_selIndex, m_topIndex - 1) + rows);
            ScrollTo(m_selIndex - rows + 1);
            Invalidate();
        }
        return true;
    case VK_END:
        if (m_selIndex < m_maxIndex) {
            m_selIndex = m_maxIndex;
            // A list shorter than the window gives a top below 1 here, which ScrollTo raises to
            // the first position.
            ScrollTo(m_maxIndex - rows + 1);
            Invalidate();
        }
        return true;
    case VK_HOME:
        if (m_selIndex != m_minIndex) {
            m_selIndex = m_minIndex;
            ScrollTo(m_minIndex);
            Invalidate();
        }
        return true;
    case VK_UP:
        if (m_selIndex > m_minIndex) Select(m_selIndex - 1);
        return true;
    case VK_DOWN:
        // Without a selection, Down starts at the top visible row instead of the first entry.
        if (m_selIndex < m_maxIndex) Select(m_selIndex < m_minIndex ? m_topIndex : m_selIndex + 1);
        return true;
    default: return false;
    }
}

BOOL CIndexList::PreTranslateMessage(MSG* msg)
{
    // Only keys meant for this very window are taken; returning TRUE keeps a handled key from
    // being translated and dispatched.
    if (msg->message == WM_KEYDOWN && msg->hwnd == m_hWnd && OnKey(static_cast<UINT>(msg->wParam))) return TRUE;
    return CWnd::PreTranslateMessage(msg);
}
