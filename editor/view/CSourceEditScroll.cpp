// The source editor view's scrolling: its pixel scroll bars, scrolling by
// rows and columns, bringing positions into view, the wheel, middle-button
// panning, the automatic scroll of a selecting drag outside the text, the
// view's timers and the notice of a search that found nothing.
#include "editor/view/CSourceEdit.h"

#include "app/shared/AppServices.h"
#include "app/shared/EventScripts.h"
#include "app/shared/MainWndMessaging.h"
#include "app/shell/AppSettings.h"
#include "controls/CAlert.h"
#include "editor/document/CSourceDoc.h"
#include "editor/lines/CLineData.h"
#include "editor/lines/MarginGlyphs.h"
#include "editor/seams/EditorAppHooks.h"

#include "platform/gdi/icon.h"
#include "platform/mfc/CFrameWnd.h"
#include "platform/mfc/CScrollBar.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/sysparams.h"
#include "platform/win/winuser.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

CWnd* (*g_pfnEditorCreatePanMarker)(CWnd* editor) = nullptr;
CWnd* (*g_pfnEditorCreateOverlay)(CWnd* editor) = nullptr;
bool g_bShowOverlay = false;

namespace {

// Five empty rows can be scrolled into view below the last line.
constexpr int kRowsBelowText = 5;
// The pointer moves this far up and left when panning starts, and back after.
constexpr int kPanPointerShift = 15;
// Twice kPanPointerShift, so a marker placed at the shifted origin has the clicked point at its
// centre: a click at x 100 puts it from 85 to 115.
constexpr int kPanMarkerSize = 30;
// A release further than this from the origin ends panning.
constexpr int kPanReleaseSlack = 5;
constexpr UINT kWheelPageScroll = UINT_MAX;

// Milliseconds between the automatic scroll steps of drags and panning.
UINT AutoScrollSpeed()
{
    CWinApp* app = AfxGetApp();
    const int speed = app ? app->GetProfileInt(u"Workspace", u"AutoExtendedScrollSpeed", 50) : 50;
    // Zero or a negative setting falls back to 50. Cast to UINT as it stands, -1 would become an
    // interval of 4294967295 milliseconds.
    return speed < 1 ? 50u : static_cast<UINT>(speed);
}

// Lines per wheel notch; 3 when the setting cannot be read.
UINT WheelScrollLines()
{
    UINT lines = 3;
    if (!::SystemParametersInfo(SPI_GETWHEELSCROLLLINES, 0, &lines, 0)) lines = 3;
    return lines;
}

} // namespace

// --- Layout and scroll bars -----------------------------------------------------------

void CSourceEdit::UpdateLayout()
{
    if (!m_hWnd) return;
    CRect client;
    GetClientRect(&client);
    m_rcText = CRect(m_nLeftMargin, m_nTopMargin, client.right, client.bottom);
    // Only whole rows count: a height of 405 with rows of 20 gives 20. This must be set before
    // SetBarsFromModel, which takes the page size from it.
    m_nRowsPerPage = std::max(0, m_rcText.Height() / std::max(1, m_nLineHeight));
    SetBarsFromModel();
    // The margin or the font may have moved the marker's column.
    if (WantsOverlay()) UpdateOverlay();
}

void CSourceEdit::UpdateScrollBars() { SetBarsFromModel(); }

void CSourceEdit::SetBarsFromModel()
{
    if (!m_hWnd) return;
    // Both bars count pixels: the vertical one from the top margin, the
    // horizontal one from the left margin.
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.nMin = m_nTopMargin;
    // With a top margin of 0, rows of 20 pixels and last row 99, the maximum is 20 * (99 + 5) =
    // 2080. A page of 20 rows is set as 19 rows, 380 pixels, so the bar stops at 2080 - 379 =
    // 1701, which is row 85: rows 85 to 104 show, the last five empty.
    si.nMax = std::max(si.nMin, m_nTopMargin + m_nLineHeight * (std::max(0, GetLastRow()) + kRowsBelowText));
    si.nPage = static_cast<UINT>(std::max(0, m_nLineHeight * (m_nRowsPerPage - 1)));
    si.nPos = std::clamp(m_nTopMargin + m_nLineHeight * m_nTopRow, si.nMin, si.nMax);
    SetViewScrollInfo(SB_VERT, &si, TRUE);
    CSourceDoc* doc = GetSourceDocument();
    const int widest = doc ? doc->m_lines.m_nWidestLine : 0;
    const int columns = m_rcText.Width() / std::max(1, m_nCharWidth);
    si.nMin = m_nLeftMargin;
    si.nMax = std::max(si.nMin, m_nLeftMargin + m_nCharWidth * widest);
    si.nPage = static_cast<UINT>(std::max(0, m_nCharWidth * (columns - 1)));
    si.nPos = std::clamp(m_nLeftMargin + m_nCharWidth * m_nFirstColumn, si.nMin, si.nMax);
    SetViewScrollInfo(SB_HORZ, &si, TRUE);
}

void CSourceEdit::OnSize(UINT nType, int cx, int cy)
{
    CEditorsView::OnSize(nType, cx, cy);
    UpdateLayout();
}

// --- Scrolling by rows and columns ----------------------------------------------------

void CSourceEdit::ScrollByLines(int rows, int columns)
{
    CSourceDoc* doc = GetSourceDocument();
    const int widest = doc ? doc->m_lines.m_nWidestLine : 0;
    // The request is cut to what can be scrolled, and from here on rows and columns are the true
    // changes: at top row 3 a request of -10 becomes -3. The last row itself may become the top
    // row, which can be further than the scroll bar goes.
    rows = std::clamp(m_nTopRow + rows, 0, std::max(0, GetLastRow())) - m_nTopRow;
    columns = std::clamp(m_nFirstColumn + columns, 0, std::max(0, widest)) - m_nFirstColumn;
    if (rows == 0 && columns == 0) return;
    if (rows != 0) {
        m_nTopRow += rows;
        if (m_hWnd) SetViewScrollPos(SB_VERT, m_nTopRow * m_nLineHeight + m_nTopMargin, TRUE);
        AnchorTopLine();
    }
    if (!m_hWnd) {
        m_nFirstColumn += columns;
        m_nColumn0X = m_nLeftMargin - m_nCharWidth * m_nFirstColumn;
        return;
    }
    if (columns != 0) {
        m_nFirstColumn += columns;
        SetViewScrollPos(SB_HORZ, m_nLeftMargin + m_nCharWidth * m_nFirstColumn, TRUE);
        // The x of column 0 must change along with the first column. It lies left of the window
        // once the text has scrolled far enough: margin 30, width 8 and first column 5 give -10.
        m_nColumn0X = m_nLeftMargin - m_nCharWidth * m_nFirstColumn;
        ScrollWindow(-columns * m_nCharWidth, 0, &m_rcText, &m_rcText);
        if (!HasSelection()) PlaceSystemCaret();
    }
    if (rows != 0) {
        // The margin moves with its rows.
        const CRect area(0, m_rcText.top, m_rcText.right, m_rcText.bottom);
        // While some rows stay on screen their pixels are moved and only the uncovered strip needs
        // painting. After a jump of a page or more no full row is left to reuse, so the whole area
        // is redrawn.
        if (std::abs(rows) < m_nRowsPerPage) {
            ScrollWindow(0, -rows * m_nLineHeight, &area, &area);
            if (!HasSelection()) PlaceSystemCaret();
        } else {
            InvalidateRect(&area, FALSE);
        }
    }
    UpdateWindow();
    if (columns != 0) UpdateOverlay();
}

void CSourceEdit::ScrollTo(int topRow, int firstColumn)
{
    ScrollByLines(topRow - m_nTopRow, std::max(0, firstColumn) - m_nFirstColumn);
}

void CSourceEdit::ScrollKeepingCaret(int rows)
{
    HideSystemCaret();
    ScrollByLines(rows, 0);
    const int lastVisible = m_nTopRow + m_nRowsPerPage - 1;
    if (m_selStart.line <= m_nTopRow) SetCaretLineChar(m_nTopRow, m_selStart.character, false);
    else if (m_selStart.line >= lastVisible) SetCaretLineChar(lastVisible, m_selStart.character, false);
    PlaceSystemCaret();
    if (!HasSelection()) ShowSystemCaret();
}

// --- Bringing positions into view -----------------------------------------------------

void CSourceEdit::EnsureLineVisible(TextPosition p)
{
    if (!m_hWnd || !::IsWindowVisible(m_hWnd)) return;
    const int r = p.line;
    const int lastFull = m_nTopRow + m_nRowsPerPage - 1;
    // One row is left beyond the target. With top row 10 and 20 rows per page, the last full row
    // is 29; row 35 scrolls by 7, so rows 17 to 36 show. Going up, row 8 scrolls by -3 and ends
    // just under the new top row 7.
    if (r > m_nTopRow && r >= lastFull) ScrollByLines(r - lastFull + 1, 0);
    else if (r <= m_nTopRow) ScrollByLines(r - 1 - m_nTopRow, 0);
    // The point is taken after the vertical scroll, since for a row above the top PositionToPoint
    // would not give the x of the character.
    const CPoint pt = PositionToPoint(p);
    if (pt.x < m_rcText.left) {
        // The extra 15 columns show some text before the position. A position 24 pixels out at
        // width 8 asks for 3 + 15 = 18 columns, cut to the number scrolled so far.
        ScrollByLines(0, -std::min(m_nFirstColumn, (m_rcText.left - pt.x) / m_nCharWidth + 15));
    } else if (pt.x >= m_rcText.right) {
        ScrollByLines(0, (pt.x - m_rcText.right) / m_nCharWidth + 15);
    }
}

void CSourceEdit::RevealRow(TextPosition p)
{
    if (!m_hWnd || !::IsWindowVisible(m_hWnd)) return;
    const CPoint pt = PositionToPoint(p);
    const CRect inside(m_rcText.left, m_rcText.top, m_rcText.right - m_nCharWidth, m_rcText.bottom - m_nLineHeight);
    // PositionToPoint answers the text's corner for rows above the top.
    if (p.line >= m_nTopRow && inside.PtInRect(pt)) return;
    // The row ends up five below the top: row 100 with top row 10 scrolls by 85 to top row 95.
    // Near the start ScrollByLines stops at row 0.
    ScrollByLines(p.line - m_nTopRow - 5, 0);
    const int x = PositionToPoint(p).x;
    if (x < m_rcText.left) {
        if (x >= m_rcText.right - m_rcText.left - 15) ScrollByLines(0, -((m_rcText.left - x) / m_nCharWidth + 15));
        else ScrollByLines(0, -m_nFirstColumn);
    } else {
        // This amount can be negative, and it brings the position to about 15 columns short of the
        // right edge. With x 100, a right edge of 800 and width 8 it is -87 + 15 = -72 columns; if
        // fewer are scrolled out, the view stops at column 0.
        ScrollByLines(0, (x - m_rcText.right) / m_nCharWidth + 15);
    }
}

void CSourceEdit::RevealPosition(TextPosition linePos)
{
    if (!m_hWnd || !::IsWindowVisible(m_hWnd)) return;
    CSourceDoc* doc = GetSourceDocument();
    if (!doc || doc->m_lines.GetLineCount() == 0) return;
    linePos.line = std::clamp(linePos.line, 0, doc->m_lines.GetLastLineNumber());
    if (!doc->GetLine(linePos.line)) return;
    const int row = RowUnfolding(linePos.line);
    if (row >= 0) RevealRow({row, linePos.character});
}

void CSourceEdit::ScrollToPosition(TextPosition p)
{
    if (!m_hWnd || !::IsWindowVisible(m_hWnd)) return;
    CSourceDoc* doc = GetSourceDocument();
    if (doc) ScrollLineIntoView(doc->m_lines.GetLineNumber(p.line));
}

// --- Scroll-bar messages ----------------------------------------------------------------

bool CSourceEdit::ScrollVertical(UINT code, UINT position, bool doScroll)
{
    // True means that the view moved, or would move when doScroll is false; OnScroll uses that as
    // a test. Codes above SB_BOTTOM, such as SB_ENDSCROLL, change nothing.
    if (!m_hWnd || code > SB_BOTTOM) return false;
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_ALL;
    GetViewScrollInfo(SB_VERT, &si, SIF_ALL);
    const int lh = std::max(1, m_nLineHeight);
    const int cur = lh * m_nTopRow + m_nTopMargin;
    const int page = static_cast<int>(si.nPage);
    int change = 0;
    switch (code) {
    case SB_LINEUP: change = -lh; break;
    case SB_LINEDOWN: change = lh; break;
    case SB_PAGEUP: change = -page; break;
    case SB_PAGEDOWN: change = page; break;
    case SB_THUMBPOSITION: change = static_cast<int>(position) - cur; break;
    case SB_THUMBTRACK: change = lh * (si.nTrackPos / lh) - cur; break;
    case SB_TOP: change = si.nMin - si.nPos; break;
    case SB_BOTTOM: change = si.nMax - si.nPos; break;
    default: return false;
    }
    if (change == 0) return false;
    // The last position the bar reaches shows the last row over five empty ones.
    const int limit = std::max(si.nMin, si.nMax - std::max(0, page - 1));
    change = std::clamp(cur + change, si.nMin, limit) - cur;
    // Only whole rows scroll. The division drops the rest toward zero, so with rows of 20 pixels a
    // change of 15 becomes 0 and one of 50 becomes 40.
    change = change / lh * lh;
    // In a window under six rows high the bar's limit lies past the last row, so the new top row
    // is held to the last row as well.
    const int top = std::min((cur + change - m_nTopMargin) / lh, std::max(0, GetLastRow()));
    change = (top - m_nTopRow) * lh;
    if (change == 0) return false;
    if (!doScroll) return true;
    const CRect area(0, m_rcText.top, m_rcText.right, m_rcText.bottom);
    ScrollWindow(0, -change, &area, &area);
    m_nTopRow = top;
    SetViewScrollPos(SB_VERT, m_nTopMargin + lh * m_nTopRow, TRUE);
    AnchorTopLine();
    UpdateWindow();
    PlaceSystemCaret();
    return true;
}

bool CSourceEdit::ScrollHorizontal(UINT code, UINT position, bool doScroll)
{
    if (!m_hWnd || code > SB_RIGHT) return false;
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_ALL;
    GetViewScrollInfo(SB_HORZ, &si, SIF_ALL);
    const int cw = std::max(1, m_nCharWidth);
    const int cur = cw * m_nFirstColumn + m_nLeftMargin;
    const int page = static_cast<int>(si.nPage);
    int change = 0;
    switch (code) {
    case SB_LINELEFT: change = -cw; break;
    case SB_LINERIGHT: change = cw; break;
    case SB_PAGELEFT: change = -page; break;
    case SB_PAGERIGHT: change = page; break;
    case SB_THUMBPOSITION: change = static_cast<int>(position) - cur; break;
    case SB_THUMBTRACK: change = cw * (si.nTrackPos / cw) - cur; break;
    case SB_LEFT: change = si.nMin - si.nPos; break;
    case SB_RIGHT: change = si.nMax - si.nPos; break;
    default: return false;
    }
    if (change == 0) return false;
    const int limit = std::max(si.nMin, si.nMax - std::max(0, page - 1));
    // With margin 30, width 8, 100 columns of text and 50 in view, the range ends at 830 and the
    // page is 392, so the limit is 830 - 391 = 439. SB_RIGHT from column 0 is thus cut to 409
    // pixels, then rounded to 408, and column 51 comes first.
    change = std::clamp(cur + change, si.nMin, limit) - cur;
    change = change / cw * cw;
    if (change == 0) return false;
    if (!doScroll) return true;
    ScrollWindow(-change, 0, &m_rcText, &m_rcText);
    m_nFirstColumn = (cur + change - m_nLeftMargin) / cw;
    m_nColumn0X = m_nLeftMargin - m_nCharWidth * m_nFirstColumn;
    SetViewScrollPos(SB_HORZ, m_nLeftMargin + cw * m_nFirstColumn, TRUE);
    UpdateOverlay();
    UpdateWindow();
    PlaceSystemCaret();
    return true;
}

void CSourceEdit::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar*) { ScrollVertical(nSBCode, nPos, true); }

void CSourceEdit::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar*) { ScrollHorizontal(nSBCode, nPos, true); }

BOOL CSourceEdit::OnScroll(UINT nScrollCode, UINT nPos, BOOL bDoScroll)
{
    const UINT vertical = HIBYTE(nScrollCode);
    const UINT horizontal = LOBYTE(nScrollCode);
    // The high byte holds the vertical code and the low byte the horizontal one, 0xFF standing for
    // none. Each is tried out first with doScroll false; if the vertical one can move, the
    // horizontal one is not used in this call.
    if (vertical != 0xFF && ScrollVertical(vertical, nPos, false)) return ScrollVertical(vertical, nPos, bDoScroll) || !bDoScroll;
    if (horizontal != 0xFF && ScrollHorizontal(horizontal, nPos, false))
        return ScrollHorizontal(horizontal, nPos, bDoScroll) || !bDoScroll;
    return FALSE;
}

// --- The wheel ---------------------------------------------------------------------------

BOOL CSourceEdit::OnMouseWheel(UINT nFlags, short zDelta, CPoint)
{
    if (nFlags & (MK_SHIFT | MK_CONTROL)) return TRUE;
    const UINT lines = WheelScrollLines();
    const int page = m_nRowsPerPage;
    // A positive zDelta means a turn toward the start of the text, hence the minus sign. One notch
    // of 120 at 3 lines gives MulDiv(-120, 3, 120) = -3 rows.
    int rows = lines == kWheelPageScroll ? (zDelta > 0 ? -page : page)
                                         : ::MulDiv(-zDelta, static_cast<int>(lines), WHEEL_DELTA);
    rows = std::clamp(rows, -page, page);
    // A small step of a fine-grained wheel still scrolls, in the direction
    // the wheel turned.
    if (rows == 0 && zDelta != 0) {
        const int step = page < 3 ? 3 : page / 2;
        rows = zDelta > 0 ? -step : step;
    }
    ScrollByLines(rows, 0);
    if (!HasSelection()) PlaceSystemCaret();
    return TRUE;
}

// --- Middle-button panning ---------------------------------------------------------------

void CSourceEdit::OnMButtonDown(UINT nFlags, CPoint point)
{
    // A pan still running is ended first, so its marker, timer and capture are given up before new
    // ones are taken.
    EndPan();
    if ((nFlags & ~static_cast<UINT>(MK_MBUTTON)) != 0 || WheelScrollLines() == 0) {
        Default();
        return;
    }
    CPoint screen = point;
    ClientToScreen(&screen);
    ::SetCursorPos(screen.x - kPanPointerShift, screen.y - kPanPointerShift);
    // The origin is kept in client coordinates at the place the pointer was just moved to, so
    // PanStep starts from a distance of zero. Without the shift here the pan would begin with a
    // distance of 15.
    m_ptPanOrigin = CPoint(point.x - kPanPointerShift, point.y - kPanPointerShift);
    m_bPanning = true;
    SetCapture();
    m_nPanTimer = SetTimer(kPanTimer, AutoScrollSpeed(), nullptr);
    HideSystemCaret();
    if (g_pfnEditorCreatePanMarker && (m_pPanMarker = g_pfnEditorCreatePanMarker(this)) != nullptr)
        m_pPanMarker->SetWindowPos(nullptr, m_ptPanOrigin.x, m_ptPanOrigin.y, kPanMarkerSize, kPanMarkerSize,
                                   SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

void CSourceEdit::OnMButtonUp(UINT, CPoint point)
{
    // A click without moving leaves panning on until the next click.
    if (m_bPanning && (std::abs(point.x - m_ptPanOrigin.x) > kPanReleaseSlack ||
                       std::abs(point.y - m_ptPanOrigin.y) > kPanReleaseSlack))
        EndPan();
    Default();
}

void CSourceEdit::PanStep()
{
    CPoint pt;
    ::GetCursorPos(&pt);
    ScreenToClient(&pt);
    const int dx = pt.x - m_ptPanOrigin.x;
    const int dy = pt.y - m_ptPanOrigin.y;
    PanDirection direction;
    int distance;
    // The longer axis wins and a tie goes to vertical: dx 40 and dy -10 pan right by 40.
    if (std::abs(dy) < std::abs(dx)) {
        direction = dx <= 0 ? PanLeft : PanRight;
        distance = std::abs(dx);
    } else {
        direction = dy <= 0 ? PanUp : PanDown;
        distance = std::abs(dy);
    }
    int cursor = IDC_PAN_ORIGIN;
    if (distance > 0) {
        switch (direction) {
        case PanUp: cursor = IDC_PAN_UP; break;
        case PanDown: cursor = IDC_PAN_DOWN; break;
        case PanLeft: cursor = IDC_PAN_LEFT; break;
        case PanRight: cursor = IDC_PAN_RIGHT; break;
        }
    }
    if (HCURSOR shown = LoadEditorCursor(cursor)) ::SetCursor(shown);
    if (distance > 0) PanScroll(direction, distance);
}

void CSourceEdit::PanScroll(PanDirection direction, int distance)
{
    const bool vertical = direction == PanUp || direction == PanDown;
    // Only a bar that is there pans: a pane's shared bar when it is enabled,
    // else the view's own.
    if (CScrollBar* bar = GetScrollBarCtrl(vertical ? SB_VERT : SB_HORZ)) {
        if (!bar->IsWindowEnabled()) distance = 0;
    } else if (!(GetStyle() & (vertical ? WS_VSCROLL : WS_HSCROLL))) {
        distance = 0;
    }
    const int hpos = GetViewScrollPos(SB_HORZ);
    const int vpos = GetViewScrollPos(SB_VERT);
    int newH = hpos, newV = vpos;
    switch (direction) {
    case PanLeft: newH = hpos - distance; break;
    case PanRight: newH = hpos + distance; break;
    case PanUp: newV = vpos - distance; break;
    case PanDown: newV = vpos + distance; break;
    }
    // The distance is the step in pixels for one tick, so a pointer further out pans faster. With
    // rows of 20, a distance of 50 scrolls 2 rows a tick; one under 20 scrolls none.
    newH = std::clamp(newH, 0, std::max(0, GetViewScrollLimit(SB_HORZ)));
    newV = std::clamp(newV, 0, std::max(0, GetViewScrollLimit(SB_VERT)));
    const int rows = (newV - vpos) / std::max(1, m_nLineHeight);
    const int columns = (newH - hpos) / std::max(1, m_nCharWidth);
    if (rows != 0 || columns != 0) ScrollByLines(rows, columns);
}

bool CSourceEdit::EndPan()
{
    if (!m_bPanning) return false;
    if (m_pPanMarker) {
        if (m_pPanMarker->m_hWnd) m_pPanMarker->DestroyWindow();
        delete m_pPanMarker;
        m_pPanMarker = nullptr;
    }
    // Cleared before the capture is released, because Windows then sends WM_CAPTURECHANGED at
    // once; a handler that called EndPan again would return at the first test.
    m_bPanning = false;
    if (m_hWnd && ::GetCapture() == m_hWnd) ::ReleaseCapture();
    if (m_nPanTimer && m_hWnd) KillTimer(kPanTimer);
    m_nPanTimer = 0;
    ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
    if (m_hWnd && !HasSelection()) {
        PlaceSystemCaret();
        ShowSystemCaret();
    }
    CPoint pt;
    if (::GetCursorPos(&pt)) ::SetCursorPos(pt.x + kPanPointerShift, pt.y + kPanPointerShift);
    return true;
}

// --- Selecting drags -------------------------------------------------------------------------

void CSourceEdit::ExtendSelectionToPoint(CPoint point)
{
    TextPosition p = PointToPosition(point);
    if (m_bWordSelecting) {
        const TextPosition wordEnd = WordEndOrNextStart(p, 0);
        const TextPosition wordStart = PrevWordStart(p);
        // The fixed end decides which side of the word is taken, so the word under the pointer is
        // selected whole. With the start fixed at character 10, a word from 14 to 18 moves the end
        // to 18; a word from 2 to 6 ends before 10, so its start, 2, is used.
        if (m_bEndActive) p = TextPosIsBefore(m_selStart, wordEnd) ? wordEnd : wordStart;
        else p = TextPosIsBefore(wordStart, m_selEnd) ? wordStart : wordEnd;
    }
    MoveActiveEnd(p);
}

void CSourceEdit::TrackDragOutside(CPoint point)
{
    // The timer wakes the loop with the last pointer position, so the view goes on scrolling while
    // the mouse is held still outside the text.
    SetTimer(kDragScrollTimer, AutoScrollSpeed(), nullptr);
    CPoint pt = point;
    const int lh = std::max(1, m_nLineHeight);
    const int cw = std::max(1, m_nCharWidth);
    for (;;) {
        // Losing the capture ends the drag. It is tested on each pass, since a message dispatched
        // below can take it away.
        if (::GetCapture() != m_hWnd) break;
        MSG msg{};
        const BOOL got = ::GetMessage(&msg, m_hWnd, 0, 0);
        if (got == 0) {
            // The quit goes on to the loop that waits for it.
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (got < 0) break;
        // The release is dispatched before leaving, so that it still reaches the window's own
        // handling.
        if (msg.message == WM_LBUTTONUP) {
            ::DispatchMessage(&msg);
            break;
        }
        // A movement updates the point and a tick reuses it; both go on to the scroll step. Other
        // messages are dispatched as in a normal loop and skip that step.
        if (msg.message == WM_MOUSEMOVE) {
            pt = msg.pt;
            ScreenToClient(&pt);
        } else if (msg.message != WM_TIMER || msg.wParam != kDragScrollTimer) {
            ::TranslateMessage(&msg);
            ::DispatchMessage(&msg);
            continue;
        }
        // One row per three line heights beyond the text, one column per four characters.
        int rows = 0, columns = 0;
        // 130 pixels below the text with rows of 20 gives 130 / 60 + 1 = 3 rows; the added 1 makes
        // even the first pixel outside scroll.
        if (pt.y >= m_rcText.bottom) rows = (pt.y - m_rcText.bottom) / (3 * lh) + 1;
        else if (pt.y < m_rcText.top) rows = -((m_rcText.top - pt.y) / (3 * lh)) - 1;
        if (pt.x >= m_rcText.right) columns = (pt.x - m_rcText.right) / (4 * cw) + 1;
        else if (pt.x < m_rcText.left) columns = -((m_rcText.left - pt.x) / (4 * cw)) - 1;
        const int dy = pt.y - m_nTopMargin;
        const int rowUnder = m_nTopRow + (dy >= 0 ? dy / lh : -1);
        CSourceDoc* doc = GetSourceDocument();
        const CLineData* line = GetRowData(rowUnder);
        const int widest = doc ? doc->m_lines.m_nWidestLine : 0;
        // The furthest first column to scroll to for the line under the pointer: 60 characters
        // plus 10 spare, less 50 in view, gives 20. A negative limit means that the line fits, and
        // the view goes back to column 0. With no line there, the widest line counts instead.
        const int limit = (line ? line->m_nLength + 10 : widest) - m_rcText.Width() / cw;
        if (limit < 0) columns = -m_nFirstColumn;
        else if (columns > 0 && m_nFirstColumn + columns > limit) columns = 0;
        if (rows > 0 && m_nTopRow + rows > GetLastRow()) rows = 0;
        if (rows != 0 && m_nTopRow + rows >= 0) ScrollByLines(rows, columns);
        else if (columns != 0) ScrollByLines(0, columns);
        // Done after the scroll, so the point is matched to the rows now on screen.
        ExtendSelectionToPoint(pt);
    }
    // A dispatched message may have destroyed the window, and its timers with it.
    if (m_hWnd) KillTimer(kDragScrollTimer);
}

// --- Timers --------------------------------------------------------------------------------

void CSourceEdit::OnTimer(UINT_PTR nIDEvent)
{
    switch (nIDEvent) {
    case kShowSelectionTimer:
        KillTimer(kShowSelectionTimer);
        if (m_bSelectionHidden) {
            m_bSelectionHidden = false;
            if (HasSelection()) ShowSelection();
        }
        return;
    case kPanTimer:
        if (m_bPanning) PanStep();
        return;
    // TrackDragOutside takes these ticks in its own loop; one that arrives here needs no work.
    case kDragScrollTimer: return;
    default: CEditorsView::OnTimer(nIDEvent);
    }
}

// --- Failed searches -------------------------------------------------------------------------

void CSourceEdit::ShowNotFound(LPCTSTR text)
{
    CString message;
    message.Format(u"Item '%s' not found", text ? text : u"");
    CAlert alert(u"NotifyNotFound", message);
    if (alert.ShouldShow()) alert.DoModal();
    if (auto* frame = dynamic_cast<CFrameWnd*>(g_pMainFrame); frame && ::IsWindow(frame->m_hWnd))
        frame->SetMessageText(message);
    if (!RunApplicationNoticeScript(u"NoMatchFound", message)) ::MessageBeep(MB_ICONEXCLAMATION);
    if (HasSelection() && m_hWnd) {
        // The selection is hidden for 150 milliseconds and OnTimer then shows it again, a brief
        // blink. The flag is set before the rows are invalidated, so it already holds when they
        // are painted.
        m_bSelectionHidden = true;
        InvalidateRows(m_selStart.line, m_selEnd.line);
        SetTimer(kShowSelectionTimer, 150, nullptr);
    }
}

// --- The cursor ------------------------------------------------------------------------------

BOOL CSourceEdit::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    if (nHitTest != HTCLIENT) return FALSE;
    CPoint pt;
    ::GetCursorPos(&pt);
    ScreenToClient(&pt);
    if (pt.x <= m_nLeftMargin) {
        HCURSOR margin = LoadEditorCursor(IDC_MARGIN);
        ::SetCursor(margin ? margin : ::LoadCursor(nullptr, IDC_ARROW));
        return TRUE;
    }
    if (g_bEnableDragAndDrop && HasSelection()) {
        const TextPosition p = PointToPosition(pt);
        if (TextPosIsAtOrAfter(p, m_selStart) && TextPosIsAtOrBefore(p, m_selEnd)) {
            ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
            return TRUE;
        }
    }
    if (m_rcText.PtInRect(pt)) {
        ::SetCursor(::LoadCursor(nullptr, IDC_IBEAM));
        return TRUE;
    }
    return CEditorsView::OnSetCursor(pWnd, nHitTest, message);
}

// --- The column marker ------------------------------------------------------------------

void CSourceEdit::UpdateOverlay()
{
    if (!g_bShowOverlay) {
        DestroyOverlay();
        return;
    }
    if (!m_hWnd) return;
    // Marker column 80 with first column 10 and width 8 gives 560, and 590 with a left margin of
    // 30. A negative x means that the column is scrolled out to the left; the marker is then
    // hidden but kept for later.
    const int x = (g_overlayCharOffset - m_nFirstColumn) * m_nCharWidth;
    if (x < 0) {
        if (m_pOverlay && m_pOverlay->m_hWnd) m_pOverlay->ShowWindow(SW_HIDE);
        return;
    }
    m_nOverlayX = x + m_nLeftMargin;
    if (!m_pOverlay) {
        m_pOverlay = g_pfnEditorCreateOverlay ? g_pfnEditorCreateOverlay(this) : nullptr;
        if (!m_pOverlay) return;
    }
    m_pOverlay->SetWindowPos(nullptr, m_nOverlayX, m_nOverlayY, 0, 0,
                             SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

void CSourceEdit::DestroyOverlay()
{
    if (!m_pOverlay) return;
    if (m_pOverlay->m_hWnd) m_pOverlay->DestroyWindow();
    delete m_pOverlay;
    // Cleared so that a later UpdateOverlay makes a new marker instead of using a deleted one.
    m_pOverlay = nullptr;
}
