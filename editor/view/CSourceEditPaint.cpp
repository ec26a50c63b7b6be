// The source editor view's painting: the margin with its line numbers and
// glyphs, the rows through the line-drawing routines with the current line
// and the selection, the outline of a selection the view shows without the
// focus, the drawing DC for work outside WM_PAINT, the margin width and the
// zoom commands; and the colouring of lines through the document's tags.
#include "editor/view/CSourceEdit.h"

#include "app/shell/AppSettings.h"
#include "app/templates/CColorExpressionList.h"
#include "editor/document/CSourceDoc.h"
#include "editor/lines/CBookmark.h"
#include "editor/lines/CLineData.h"
#include "editor/lines/CSyntaxColorItem.h"
#include "editor/lines/ColorRange.h"
#include "editor/lines/KeywordFiles.h"
#include "editor/lines/LineDrawing.h"
#include "editor/lines/LinePools.h"
#include "editor/lines/MarginDrawing.h"
#include "editor/lines/SyntaxColors.h"
#include "editor/view/ExpressionColoring.h"
#include "editor/view/LanguageEditViews.h"
#include "languages/tags/CTagHost.h"
#include "languages/tags/LanguageHeads.h"
#include "languages/tags/LanguageKeywords.h"

#include "platform/gdi/shapes.h"
#include "platform/mfc/CCmdUI.h"
#include "platform/mfc/CDC.h"
#include "platform/mfc/CGdiObject.h"
#include "platform/win/keyboard.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <utility>

namespace {

COLORREF ElementColor(LPCTSTR name, COLORREF fallback)
{
    CSyntaxColorItem* item = FindSyntaxColor(name);
    return g_bStyleOn && item ? item->m_color : fallback;
}

COLORREF WindowColor() { return ElementColor(u"background window", ::GetSysColor(COLOR_WINDOW)); }

// The language colouring of one document: one tag host over the document's
// lines, shared by every view of the document (the tags live in the lines,
// so two scanners over them would undo each other's work).
struct DocumentColoring {
    std::unique_ptr<CTagHost> host;
    int views = 0;
};

std::map<CSourceDoc*, DocumentColoring>& Colorings()
{
    static std::map<CSourceDoc*, DocumentColoring> colorings;
    return colorings;
}

// The head tag of the view's language, or null for a view without one.
CLangTag* MakeHeadTagFor(CSourceEdit* view)
{
    // Language views
    if (CLangTag* own = view->MakeLanguageHeadTag()) return own;
    // Language views end
    // Shipped data
    // The script languages, script files and HTML pages colour with the
    // shipped keyword lists, read once when the first such document shows.
    if (dynamic_cast<const CJScriptEdit*>(view)) {
        LoadHtmlKeywordSets();
        return MakeJavaScriptHeadTag();
    }
    if (dynamic_cast<const CVBScriptEdit*>(view)) {
        LoadHtmlKeywordSets();
        return MakeVBScriptHeadTag();
    }
    if (dynamic_cast<const CScriptEdit*>(view)) return MakeScriptFileHeadTag();
    if (dynamic_cast<const CTexEdit*>(view)) return MakeTexHeadTag();
    if (dynamic_cast<const CVrmlEdit*>(view)) {
        // Scripts inside VRML strings colour with the JavaScript lists.
        LoadHtmlKeywordSets();
        return MakeVrmlHeadTag();
    }
    // Shipped data end
    return nullptr;
}

// Every colour range of the line merged into one "plain text" range.
void ResetToPlainText(CLineData* line)
{
    // A line without range nodes is one plain-text range already: making
    // nodes for it would cost every line of a large file memory.
    ColorRange* first = line->ColorRangeList();
    if (!first) return;
    FreeColorRangeList(first->pNext);
    first->pNext = nullptr;
    first->pColor = SyntaxPlainText();
    first->nLength = line->m_nLength;
}

// Makes a colour range start at `position` without changing the colour of
// any character; answers that range (null at or past the line's end).
ColorRange* CutRangesAt(CLineData* line, int position)
{
    int start = 0;
    for (ColorRange* node = line->ColorRanges(); node; node = node->pNext) {
        const int length = std::max(node->nLength, 0);
        if (position == start && length > 0) return node;
        if (position > start && position < start + length) {
            ColorRange* next = node->pNext;
            ColorRange* rest = NewColorRange(node, start + length - position, node->pColor);
            rest->pNext = next;
            node->nLength = position - start;
            return rest;
        }
        start += length;
    }
    return nullptr;
}

} // namespace

// --- Colouring ------------------------------------------------------------------------

void CSourceEdit::AttachColoring()
{
    CSourceDoc* doc = GetSourceDocument();
    if (!doc || m_pColoring) return;
    DocumentColoring& coloring = Colorings()[doc];
    if (!coloring.host) {
        if (CLangTag* head = MakeHeadTagFor(this)) {
            coloring.host = std::make_unique<CTagHost>(doc->m_lines);
            coloring.host->m_nTabSize = m_nTabSize;
            coloring.host->m_nIndentSize = m_nIndentSize;
            coloring.host->SetHeadTag(head);
            // A head tag of its own colours every line again.
            doc->ClearPendingRecolor();
            doc->SetPendingFirst(0);
            doc->SetPendingLast(doc->GetHighestColoredLine());
        }
    }
    ++coloring.views;
    m_pColoring = coloring.host.get();
    // Go to and delimiters
    if (coloring.host) coloring.host->m_pSearches = GetTagSearches();
    // Go to and delimiters end
    if (!m_pColoring) m_pColoring = this; // attached, without a language
}

void CSourceEdit::ReleaseColoring()
{
    if (!m_pColoring) return;
    // Go to and delimiters
    if (m_pColoring != this && static_cast<CTagHost*>(m_pColoring)->m_pSearches == GetTagSearches())
        static_cast<CTagHost*>(m_pColoring)->m_pSearches = nullptr;
    // Go to and delimiters end
    if (m_pColoring != this && static_cast<CTagHost*>(m_pColoring)->m_pColoringFor == this)
        static_cast<CTagHost*>(m_pColoring)->m_pColoringFor = nullptr;
    m_pColoring = nullptr;
    auto& colorings = Colorings();
    auto it = colorings.find(GetSourceDocument());
    if (it == colorings.end()) return;
    if (--it->second.views <= 0) colorings.erase(it);
}

void CSourceEdit::ColorLine(CLineData* line, int column)
{
    CSourceDoc* doc = GetSourceDocument();
    if (!doc || !line) return;
    auto needs = [doc](const CLineData* l) {
        return l->m_nLineNumber > doc->GetHighestColoredLine() || doc->IsRecolorPending(l->m_nLineNumber);
    };
    // The lines this call colours: those before the line still uncoloured or
    // pending, in document order, then the line itself.
    const int highest = doc->GetHighestColoredLine();
    const int first = std::max(0, doc->GetPendingFirst() <= highest ? doc->GetPendingFirst() : highest + 1);
    auto forEachToColor = [&](auto&& color) {
        if (first < line->m_nLineNumber)
            for (CLineData* l = doc->m_lines.GetLine(first); l && l != line; l = l->NextInDocument())
                if (needs(l)) color(l);
        color(line);
    };
    auto* host = m_pColoring && m_pColoring != this ? static_cast<CTagHost*>(m_pColoring) : nullptr;
    int firstColored = line->m_nLineNumber;
    if (!host) {
        // Plain text: each line is made plain as it is reached, with no list
        // of them (a jump to the end of millions of lines).
        forEachToColor([&](CLineData* l) {
            firstColored = std::min(firstColored, l->m_nLineNumber);
            ResetToPlainText(l);
            doc->MarkLineColored(l->m_nLineNumber);
            ApplyExpressionColors(l);
        });
        InvalidateColoredRows(firstColored, line);
        return;
    }
    std::vector<CLineData*> scanned;
    forEachToColor([&](CLineData* l) { scanned.push_back(l); });
    {
        // The document keeps the colouring state; the host works on a copy of it.
        host->m_nHighestColored = doc->GetHighestColoredLine();
        host->m_nPendingFirst = doc->GetPendingFirst();
        host->m_nPendingLast = doc->GetPendingLast();
        // The scan colours for this view, which the colouring scripts work
        // on; a colouring that a script starts in another view names that
        // one while it runs.
        ILineView* const outer = std::exchange(host->m_pColoringFor, this);
        try {
            host->ColorLine(line, column);
        } catch (...) {
            // A failing scan counts its lines as coloured so that painting
            // does not try them again and again.
            for (CLineData* l : scanned) host->MarkLineColored(l->m_nLineNumber);
        }
        host->m_pColoringFor = outer;
        const int oldLast = doc->GetPendingLast();
        if (host->m_nHighestColored > doc->GetHighestColoredLine()) doc->MarkLineColored(host->m_nHighestColored);
        doc->ClearPendingRecolor();
        if (host->m_nPendingFirst <= host->m_nPendingLast) {
            doc->SetPendingFirst(host->m_nPendingFirst);
            doc->SetPendingLast(host->m_nPendingLast);
            // Lines whose constructs the scan changed are painted again; a
            // paint in progress reaches them itself, further down.
            if (!m_bInPaint && host->m_nPendingLast > oldLast)
                InvalidateRows(doc->m_lines.FindRowOrPrevious(host->m_nPendingFirst),
                               doc->m_lines.FindRowOrPrevious(host->m_nPendingLast));
        }
    }
    for (CLineData* l : scanned) ApplyExpressionColors(l);
    InvalidateColoredRows(scanned.front()->m_nLineNumber, line);
}

void CSourceEdit::InvalidateColoredRows(int firstLineNumber, const CLineData* line)
{
    // Lines coloured outside a paint (by the caret's matching, spelling, an
    // edit) may now differ from what their rows show: the text of those rows
    // is painted again. A paint in progress draws them itself.
    CSourceDoc* doc = GetSourceDocument();
    if (m_bInPaint || !m_hWnd || !doc) return;
    const int firstRow = std::max(doc->m_lines.FindRowOrPrevious(firstLineNumber), m_nTopRow);
    const int lastRow = std::min(doc->m_lines.FindRowOrPrevious(line->m_nLineNumber), m_nTopRow + m_nRowsPerPage + 1);
    if (firstRow > lastRow) return;
    CRect rows(m_rcText.left, m_nTopMargin + (firstRow - m_nTopRow) * m_nLineHeight, m_rcText.right,
               m_nTopMargin + (lastRow - m_nTopRow + 1) * m_nLineHeight);
    InvalidateRect(&rows, FALSE);
}

// The file type's colour expressions colour over what the tags coloured.
void CSourceEdit::ApplyExpressionColors(CLineData* line)
{
    CEditorMultiDocTemplate* tpl = GetEditorTemplate();
    // Every line coloured passes here (all of them on a jump to the end):
    // without expressions its text is not read, and a narrow line is read
    // through a copy for this call, never widened.
    if (!tpl || !line->m_pText.Wide() || line->m_nLength <= 0 || tpl->GetColorExpressions().GetCount() == 0) return;
    std::u16string narrowCopy;
    if (line->m_pText.IsNarrow()) {
        narrowCopy.resize(size_t(line->m_nLength));
        line->m_pText.CopyTo(narrowCopy.data(), 0, narrowCopy.size());
    }
    const TCHAR* text = line->m_pText.IsNarrow() ? narrowCopy.c_str() : line->m_pText.Wide();
    for (const ExpressionColorSpan& span : ColorByExpressions(tpl->GetColorExpressions(), text, line->m_nLength)) {
        if (!span.element || span.end <= span.start) continue;
        ColorRange* node = CutRangesAt(line, span.start);
        CutRangesAt(line, span.end);
        for (int at = span.start; node && at < span.end; node = node->pNext) {
            node->pColor = span.element;
            at += std::max(node->nLength, 0);
        }
    }
}

// --- Drawing DC ---------------------------------------------------------------------------

CDC* CSourceEdit::GetEditDC()
{
    auto* dc = new CClientDC(this);
    dc->SetBkColor(WindowColor());
    dc->SetBkMode(TRANSPARENT);
    if (!m_pScreenFont->m_hObject) ApplyFont();
    m_pPreviousFont = dc->SelectObject(m_pScreenFont);
    dc->IntersectClipRect(&m_rcText);
    return dc;
}

void CSourceEdit::ReleaseEditDC(CDC* dc)
{
    if (!dc) return;
    dc->SelectObject(m_pPreviousFont);
    m_pPreviousFont = nullptr;
    delete dc;
}

// --- Painting -----------------------------------------------------------------------------

BOOL CSourceEdit::OnEraseBkgnd(CDC* pDC)
{
    CRect client;
    GetClientRect(&client);
    pDC->FillSolidRect(&client, WindowColor());
    return TRUE;
}

int CSourceEdit::RowLineNumber(int row) const
{
    CSourceDoc* doc = GetSourceDocument();
    return doc ? doc->m_lines.GetLineNumber(row) : -1;
}

void CSourceEdit::PaintMargin(CDC* dc, const CRect& update, int lastPaintedRow)
{
    if (!m_bMarginShown) return;
    const int saved = dc->SaveDC();
    dc->IntersectClipRect(&update);
    dc->FillSolidRect(CRect(0, 0, m_nLeftMargin, m_rcText.bottom), ElementColor(u"background margin", RGB(240, 240, 240)));
    dc->SetBkColor(WindowColor());
    if (g_bShowLineNumbers) {
        // Rows past the end continue the numbering, as far as the page goes.
        dc->SetTextColor(ElementColor(u"line numbers", RGB(128, 128, 128)));
        for (int row = m_nTopRow, y = m_nTopMargin; row <= m_nTopRow + m_nRowsPerPage; ++row, y += m_nLineHeight)
            DrawMarginLineNumber(dc->m_hDC, RowLineNumber(row), y, m_nLeftMargin, m_nCharWidth);
        dc->SetTextColor(ElementColor(u"plain text", ::GetSysColor(COLOR_WINDOWTEXT)));
    }
    // The glyphs are 9 pixels high: centred in rows taller than that.
    int y = m_nLineHeight < 10 ? m_nTopMargin : m_nTopMargin + (m_nLineHeight - 9) / 2 + 1;
    for (int row = m_nTopRow; row <= lastPaintedRow; ++row, y += m_nLineHeight)
        if (CLineData* line = GetRowData(row)) DrawLineMargin(dc->m_hDC, line, y, m_nLineHeight);
    dc->RestoreDC(saved);
}

void CSourceEdit::PaintRowText(CDC* dc, int row, int y, bool highlight, CBookmark** carriedBlock)
{
    CLineData* line = GetRowData(row);
    if (!line) return;
    CRect client;
    GetClientRect(&client);
    // The band starts a character left of the text, under a caret at column 0.
    CRect band(m_nLeftMargin - m_nCharWidth, y, client.right, std::min<int>(y + m_nLineHeight, m_rcText.bottom));
    if (band.top < band.bottom && band.bottom < 0xFFFF && band.left < band.right)
        PaintLineBackground(band, line, dc->m_hDC, row == m_nCurrentLineRow, carriedBlock, this);
    const int x = m_nColumn0X;
    const int length = line->m_nLength;
    const bool focused = HasFocusOrDrawsFocused();
    if (!focused || !highlight || row < m_selStart.line || row > m_selEnd.line) {
        line->DrawLine(this, dc->m_hDC, x, y);
        return;
    }
    const bool isStart = row == m_selStart.line;
    const bool isEnd = row == m_selEnd.line;
    const int from = isStart ? std::min(m_selStart.character, length) : 0;
    if (isEnd) {
        const int to = std::min(m_selEnd.character, length);
        int at = line->DrawRange(this, dc->m_hDC, x, y, 0, from);
        at = DrawSelectedRange(this, dc->m_hDC, line, at, y, from, to, false);
        line->DrawRange(this, dc->m_hDC, at, y, to, length);
    } else {
        const int at = line->DrawRange(this, dc->m_hDC, x, y, 0, from);
        DrawSelectedRange(this, dc->m_hDC, line, at, y, from, length, true);
    }
}

void CSourceEdit::OnPaint()
{
    ClampCaretAndSelection();
    CPaintDC dc(this);
    const CRect update = dc.m_ps.rcPaint;
    m_bInPaint = true;
    // The caret is drawn over the text; it goes while the text is painted.
    const bool caretShown = m_nCaretShowCount >= 0;
    if (caretShown) ::HideCaret(m_hWnd);
    if (!m_pScreenFont->m_hObject) ApplyFont();
    dc.SetBkMode(TRANSPARENT);
    dc.SetBkColor(WindowColor());
    CFont* oldFont = dc.SelectObject(m_pScreenFont);
    const int lastPainted = std::min(m_nTopRow + m_nRowsPerPage, GetLastRow());

    if (update.left < m_rcText.left) PaintMargin(&dc, update, lastPainted);

    CRect clip;
    clip.IntersectRect(&m_rcText, &update);
    const int saved = dc.SaveDC();
    dc.IntersectClipRect(&clip);
    // Below the last row the window's colour shows.
    const int below = m_nTopMargin + (lastPainted - m_nTopRow + 1) * m_nLineHeight;
    if (below < clip.bottom) dc.FillSolidRect(CRect(clip.left, std::max<int>(below, clip.top), clip.right, clip.bottom), WindowColor());
    if (m_nTopMargin > clip.top) dc.FillSolidRect(CRect(clip.left, clip.top, clip.right, m_nTopMargin), WindowColor());
    dc.SetBkColor(WindowColor());
    const bool highlight = HasSelection() && !m_bSelectionHidden;
    // The marked block open at the top row's start goes from row to row.
    CSourceDoc* doc = GetSourceDocument();
    CBookmark* carried = doc ? doc->FindBlockAt(RowLineNumber(m_nTopRow), 0) : nullptr;
    for (int row = m_nTopRow, y = m_nTopMargin; row <= lastPainted; ++row, y += m_nLineHeight) {
        if (y + m_nLineHeight > update.top && y < update.bottom) {
            PaintRowText(&dc, row, y, highlight, &carried);
            continue;
        }
        // A row left alone still opens and closes blocks for the rows after it.
        CLineData* line = GetRowData(row);
        CPtrList* marks = line ? line->Bookmarks() : nullptr;
        for (POSITION pos = marks ? marks->GetHeadPosition() : nullptr; pos;) {
            auto* mark = static_cast<CBookmark*>(marks->GetNext(pos));
            if (mark->m_nKind == CBookmark::kBlockStart) carried = mark;
            else if (mark->m_nKind == CBookmark::kBlockEnd) carried = nullptr;
        }
    }
    if (!HasFocusOrDrawsFocused() && highlight) DrawSelectionOutline(&dc, std::max(0, m_nTopRow - 1), lastPainted);
    dc.RestoreDC(saved);
    dc.SelectObject(oldFont);
    m_bInPaint = false;
    if (caretShown) ::ShowCaret(m_hWnd);
}

void CSourceEdit::DrawSelectionOutline(CDC* dc, int a, int b)
{
    const int startRow = m_selStart.line;
    const int endRow = m_selEnd.line;
    if (b < 0 || b < a || b < startRow || a > endRow || !dc) return;
    HPEN pen = ::CreatePen(PS_SOLID, 1, g_selectionBackColor);
    HGDIOBJ oldPen = ::SelectObject(dc->m_hDC, pen);
    HDC h = dc->m_hDC;
    auto line = [h](int x1, int y1, int x2, int y2) {
        ::MoveToEx(h, x1, y1, nullptr);
        ::LineTo(h, x2, y2);
    };
    auto rowY = [this](int row) { return m_nTopMargin + (row - m_nTopRow) * m_nLineHeight; };
    auto xAt = [this, h](CLineData* l, int character) {
        return m_nColumn0X + MeasureTabbedText(0, character, this, h, l).cx;
    };
    if (startRow == endRow) {
        CLineData* l = GetRowData(startRow);
        if (l) {
            const int x = xAt(l, m_selStart.character);
            const SIZE extent = MeasureTabbedText(m_selStart.character, m_selEnd.character, this, h, l);
            const int y = rowY(startRow);
            const int right = x + extent.cx - 1, bottom = y + extent.cy - 1;
            line(x, y, right, y);
            line(right, y, right, bottom);
            line(right, bottom, x, bottom);
            line(x, bottom, x, y);
        }
    } else {
        // One box per row from its first selected character to its end plus a
        // space; the boxes are joined into one outline along their edges.
        const SIZE space = MeasureTabbedText(0, 0, this, h, GetRowData(startRow));
        const int first = std::max(a, startRow);
        const int last = std::min(b, endRow);
        int prevLeft = 0, prevRight = 0, prevBottom = 0;
        bool havePrev = false;
        for (int row = first; row <= last; ++row) {
            CLineData* l = GetRowData(row);
            if (!l) break;
            const int top = rowY(row), bottom = top + m_nLineHeight - 1;
            int left = row == startRow ? xAt(l, m_selStart.character) : m_nColumn0X;
            int right = row == endRow ? xAt(l, m_selEnd.character) : xAt(l, l->m_nLength) + space.cx;
            if (row == endRow && m_selEnd.character == 0) {
                // Nothing selected on the last row: the box above closes.
                if (havePrev) line(prevLeft, prevBottom, prevRight, prevBottom);
                havePrev = false;
                break;
            }
            if (!havePrev) {
                if (row == startRow) line(left, top, right, top);
            } else {
                // The step between the two boxes on the upper box's bottom.
                line(prevLeft, prevBottom, left, prevBottom);
                line(prevRight, prevBottom, right, prevBottom);
            }
            line(left, havePrev ? prevBottom : top, left, bottom);
            line(right, havePrev ? prevBottom : top, right, bottom);
            prevLeft = left;
            prevRight = right;
            prevBottom = bottom;
            havePrev = true;
            if (row == endRow) line(left, bottom, right, bottom);
        }
        // A selection ending below the painted rows stays open at the bottom.
        (void)prevBottom;
    }
    ::SelectObject(h, oldPen);
    ::DeleteObject(pen);
}

// --- Margin and refresh ---------------------------------------------------------------

bool CSourceEdit::UpdateMarginWidth()
{
    CSourceDoc* doc = GetSourceDocument();
    if (!doc) return false;
    if (g_bShowLineNumbers) {
        // A document made without being opened or started (a page's second
        // document) has no line yet; its rows are numbered all the same.
        const int digits = MarginNumberWidth(std::max(doc->m_lines.GetLastLineNumber(), 0));
        if (digits != m_nMarginDigits) {
            m_nMarginDigits = digits;
            if (m_hWnd) Invalidate(TRUE);
            // Rulers
            RefreshRulers();
            // Rulers end
        }
    }
    m_nTopMargin = 2;
    const int margin = !m_bMarginShown ? 0 : g_bShowLineNumbers ? m_nMarginDigits * m_nCharWidth + 22 : 22;
    const bool changed = margin != m_nLeftMargin;
    m_nLeftMargin = margin;
    m_nColumn0X = m_nLeftMargin - m_nCharWidth * m_nFirstColumn;
    m_nTabWidthPixels = m_nCharWidth * m_nTabSize;
    if (changed) {
        UpdateLayout();
        // Rulers
        UpdateRulers();
        // Rulers end
        if (m_hWnd) {
            Invalidate(TRUE);
            if (m_nCaretShowCount >= 0) PlaceSystemCaret();
        }
    }
    m_rcText.left = m_nLeftMargin;
    m_rcText.top = m_nTopMargin;
    return changed;
}

void CSourceEdit::RefreshAll()
{
    if (m_hWnd) Invalidate(TRUE);
    UpdateMarginWidth();
    RepositionCaret();
    UpdateOverlay();
    // Rulers
    UpdateRulers();
    // Rulers end
}

void CSourceEdit::SetShowWhiteSpace(bool on)
{
    if (m_bShowWhiteSpace == on) return;
    m_bShowWhiteSpace = on;
    if (m_hWnd) Invalidate();
}

// --- Zoom -------------------------------------------------------------------------------

int CSourceEdit::BaseFontHeight() const
{
    CSyntaxColorItem* plain = SyntaxPlainText();
    return plain && plain->m_logFont.lfFaceName[0] ? std::abs(plain->m_logFont.lfHeight) : 13;
}

void CSourceEdit::OnZoomIn()
{
    if (BaseFontHeight() + m_nZoomDelta + 2 >= 39) return;
    m_nZoomDelta += 2;
    ApplyFont();
}

void CSourceEdit::OnZoomOut()
{
    if (BaseFontHeight() + m_nZoomDelta - 2 > 3) m_nZoomDelta -= 2;
    ApplyFont();
}

void CSourceEdit::OnZoomNormal()
{
    m_nZoomDelta = 0;
    ApplyFont();
}

void CSourceEdit::OnZoomByShiftKey()
{
    if (::GetKeyState(VK_SHIFT) < 0) OnZoomOut();
    else OnZoomIn();
}

void CSourceEdit::OnUpdateZoomIn(CCmdUI* pCmdUI) { pCmdUI->Enable(BaseFontHeight() + m_nZoomDelta < 39); }

void CSourceEdit::OnUpdateZoomOut(CCmdUI* pCmdUI) { pCmdUI->Enable(BaseFontHeight() + m_nZoomDelta > 3); }

void CSourceEdit::OnUpdateZoomNormal(CCmdUI* pCmdUI) { pCmdUI->Enable(m_nZoomDelta != 0); }

void CSourceEdit::OnUpdateZoomByShiftKey(CCmdUI* pCmdUI)
{
    const int height = BaseFontHeight() + m_nZoomDelta;
    pCmdUI->Enable(height >= 4 && height <= 38);
}
