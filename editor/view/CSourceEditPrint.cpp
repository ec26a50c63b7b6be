// Printing the document or its selection: a header on every page (the
// title, page, page count and date, or a script's text), a rule under it,
// and the lines wrapped at the page's width in the printer font, with line
// numbers and fold boxes in a left column when those are shown.
#include "editor/view/CSourceEdit.h"

#include "app/shared/EventScripts.h"
#include "app/shell/AppSettings.h"
#include "editor/document/CSourceDoc.h"
#include "editor/lines/CLineData.h"
#include "editor/lines/CSyntaxColorItem.h"
#include "editor/lines/MarginDrawing.h"
#include "editor/lines/MarginGlyphs.h"
#include "editor/lines/SyntaxColors.h"

#include "platform/base/globalmem.h"
#include "platform/base/wstring.h"
#include "platform/com/ComPtr.h"
#include "platform/gdi/printing.h"
#include "platform/mfc/CDC.h"
#include "platform/mfc/CGdiObject.h"
#include "platform/mfc/CPrintDialog.h"
#include "platform/mfc/CPrintInfo.h"

#include <algorithm>
#include <ctime>

namespace {

// The colour printed line numbers take on a colour printer, as on screen.
COLORREF LineNumberColor()
{
    // The syntax item's colour is used only while styling is on; with styling off, or with no such
    // item, the numbers fall back to a middle grey.
    CSyntaxColorItem* item = FindSyntaxColor(u"line numbers");
    return g_bStyleOn && item ? item->m_color : RGB(128, 128, 128);
}

// The printer mode's colour field and its "colour" value.
constexpr DWORD kDevModeColorField = 0x00000800;
constexpr short kDevModeColor = 2;

int DecimalDigits(int value)
{
    // Zero and negative values give 1, since the loop runs only from 10 up; 1200 is divided three
    // times and gives 4.
    int digits = 1;
    for (; value >= 10; value /= 10) ++digits;
    return digits;
}

TEXTMETRICW Metrics(CDC* dc)
{
    // Zeroed first, so that a failed call yields zero sizes instead of stack garbage; code that
    // divides by a size raises it to at least 1.
    TEXTMETRICW tm{};
    ::GetTextMetrics(dc->m_hDC, &tm);
    return tm;
}

int PrintLineHeight(CDC* dc)
{
    const TEXTMETRICW tm = Metrics(dc);
    // The floor of 1 matters because the result is a divisor when the lines per page are worked
    // out.
    return std::max<int>(1, tm.tmHeight + tm.tmExternalLeading);
}

// The text of a script's answer; false when it has none.
bool AnswerText(VARIANT& answer, CString& text)
{
    // The conversion works on a copy, so the caller's answer keeps its own type. A number such as
    // 12 is accepted and becomes "12", while an empty string counts as no answer.
    CComVariant value(answer);
    if (value.vt == VT_EMPTY || value.vt == VT_NULL || value.vt == VT_ERROR) return false;
    if (FAILED(value.ChangeType(VT_BSTR)) || !value.bstrVal) return false;
    text = value.bstrVal;
    return !text.IsEmpty();
}

// OnEvent of the document's print header script with the view's object and
// two numbers; false when there is no script or no usable answer.
bool RunPrintHeaderScript(CSourceEdit* view, int page, int pages, CString& text)
{
    if (g_bScriptingShutDown) return false;
    const CString script = GetPrintHeaderScript(view->GetDocument());
    if (script.IsEmpty() || ResolveEventScriptPath(script).IsEmpty()) return false;
    CComVariant editor;
    if (IDispatch* object = view->GetScriptEditor()) {
        editor.vt = VT_DISPATCH;
        editor.pdispVal = object; // the reference passes to the variant
    }
    // The page and the page count travel as 32-bit integers. GetPrintHeaderHeight passes 0 for
    // both, because the count is not known while the header is being measured.
    CComVariant a2(static_cast<LONG>(page));
    CComVariant a3(static_cast<LONG>(pages));
    CComVariant answer;
    if (!RunEventScriptArgs(script, &answer, &editor, &a2, &a3)) return false;
    return AnswerText(answer, text);
}

} // namespace

// --- Preparing ------------------------------------------------------------------------

BOOL CSourceEdit::OnPreparePrinting(CPrintInfo* pInfo)
{
    if (!pInfo || !pInfo->m_pPD) return FALSE;
    PRINTDLG& pd = pInfo->m_pPD->m_pd;
    if (HasSelection()) {
        pd.Flags &= ~PD_NOSELECTION;
        if (m_selEnd.line - m_selStart.line > 1) pd.Flags |= PD_SELECTION;
    }
    const BOOL ok = DoPreparePrinting(pInfo);
    // Read after DoPreparePrinting, because pd refers to the dialog's own structure and its flags
    // then hold what was finally chosen.
    m_bPrintSelection = ok && HasSelection() && (pd.Flags & PD_SELECTION) != 0;
    // This row is the cursor of the whole job: PrintPageBody moves it on with each line it prints,
    // and the next page starts from where it stands.
    m_nNextPrintRow = m_bPrintSelection ? m_selStart.line : 0;
    return ok;
}

void CSourceEdit::ComputePrintMargins(CDC* dc)
{
    // The offset is the unprintable strip at the left and top of the sheet. The strips at the
    // right and bottom are what remains: a sheet 4960 wide with an offset of 100 and a printable
    // width of 4760 leaves 100 at the right.
    POINT offset{}, physical{};
    ::Escape(dc->m_hDC, GETPRINTINGOFFSET, 0, nullptr, &offset);
    ::Escape(dc->m_hDC, GETPHYSPAGESIZE, 0, nullptr, &physical);
    const int width = dc->GetDeviceCaps(HORZRES);
    const int height = dc->GetDeviceCaps(VERTRES);
    const int unprintableRight = physical.x - offset.x - width;
    const int unprintableBottom = physical.y - offset.y - height;
    const int dpiX = dc->GetDeviceCaps(LOGPIXELSX);
    const int dpiY = dc->GetDeviceCaps(LOGPIXELSY);
    // The setup margins are in hundredths of a millimetre, 2540 to the inch, so 1000 at 600 dpi
    // becomes 236 device units.
    const int left = ::MulDiv(m_nPageSetupMargins[0], dpiX, 2540);
    const int top = ::MulDiv(m_nPageSetupMargins[1], dpiY, 2540);
    const int right = ::MulDiv(m_nPageSetupMargins[2], dpiX, 2540);
    const int bottom = ::MulDiv(m_nPageSetupMargins[3], dpiY, 2540);
    // Room for the header above the setup margin.
    const int textHeight = Metrics(dc).tmHeight;
    // The setup margins count from the paper's edge but drawing starts at the printable area, so
    // the unprintable strip is taken off. A margin narrower than the strip becomes 0, never
    // negative.
    POINT corners[2] = {{std::max(0, left - offset.x), std::max(0, top + 2 * textHeight - offset.y)},
                        {std::max(0, right - unprintableRight), std::max(0, bottom - unprintableBottom)}};
    dc->DPtoLP(corners, 2);
    // The four fields are insets from the four sides, not the corners of a rectangle; OnPrepareDC
    // adds the first two and subtracts the last two.
    m_rcDeviceMargins = CRect(corners[0].x, corners[0].y, corners[1].x, corners[1].y);
}

void CSourceEdit::OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo)
{
    if (!pDC || !pInfo) return;
    // The order matters here. OnPrepareDC needs the margins, and returns early unless m_bPrinting
    // is set; it then selects the font and sets the drawing rectangle and printable width, on
    // which the page count depends.
    ComputePrintMargins(pDC);
    m_bPrinting = true;
    OnPrepareDC(pDC, pInfo);
    UsePrinterMetrics(pDC, pInfo->m_rectDraw);
    m_nPrintPages = CountPrintPages(pDC, pInfo);
    pInfo->SetMinPage(1);
    pInfo->SetMaxPage(static_cast<UINT>(m_nPrintPages));
    // The column origin and tab width are shared with screen drawing, so the printer's values are
    // taken back as soon as counting is done. OnPrint sets them again for its page.
    UseScreenMetrics();
}

void CSourceEdit::SelectPrinterFont(CDC* dc)
{
    // The font is built once per job and kept until OnEndPrinting deletes it, since its height
    // depends on this printer's resolution.
    if (!m_pPrinterFont) {
        LOGFONTW lf = g_printerLogFont;
        // The character format's height is in twips: halved, tenths of a point.
        int tenths = g_printerCharFormat.yHeight / 2;
        // Without a character height the logical font's height is read as 96 dpi pixels: 13 gives
        // 97 tenths of a point. With neither, the size is 10 points.
        if (tenths <= 0) tenths = lf.lfHeight ? std::abs(lf.lfHeight) * 720 / 96 : 100;
        // There are 720 tenths of a point to the inch, so 10 points (100 tenths) at 600 dpi gives
        // -83. The minus sign asks GDI for a character height rather than a cell height.
        lf.lfHeight = -::MulDiv(tenths, dc->GetDeviceCaps(LOGPIXELSY), 720);
        if (!lf.lfFaceName[0]) ::lstrcpyn(lf.lfFaceName, u"Monospace", LF_FACESIZE);
        m_pPrinterFont = new CFont;
        m_pPrinterFont->CreateFontIndirect(&lf);
    }
    HGDIOBJ previous = ::SelectObject(dc->m_hDC, m_pPrinterFont->m_hObject);
    // The font is selected more than once per page, by OnPrepareDC and again by OnPrint. Keeping
    // the previous object only when it is not the printer font itself stops the second call from
    // losing the one to restore.
    if (previous && previous != m_pPrinterFont->m_hObject) m_hFontBeforePrint = previous;
}

void CSourceEdit::OnPrepareDC(CDC* pDC, CPrintInfo* pInfo)
{
    CEditorsView::OnPrepareDC(pDC, pInfo);
    if (!pDC || !pInfo || !m_bPrinting) return;
    // Set after the base class has run, so that this answer stands: a selection's job ends once
    // the next row lies past its end.
    if (m_bPrintSelection) pInfo->m_bContinuePrinting = RowInPrintedSelection(m_nNextPrintRow);
    SelectPrinterFont(pDC);
    CRect rect(0, 0, pDC->GetDeviceCaps(HORZRES), pDC->GetDeviceCaps(VERTRES));
    pDC->DPtoLP(&rect);
    ::IntersectClipRect(pDC->m_hDC, rect.left, rect.top, rect.right, rect.bottom);
    rect.left += m_rcDeviceMargins.left;
    rect.top += m_rcDeviceMargins.top;
    rect.right -= m_rcDeviceMargins.right;
    rect.bottom -= m_rcDeviceMargins.bottom;
    const int charWidth = std::max<int>(1, Metrics(pDC).tmAveCharWidth);
    // Two characters' width stays free for the fold box. Line numbers add the digits of the
    // highest number plus two: 1200 lines take 4 + 2 more, so the text starts 8 characters in from
    // the margin.
    rect.left += 2 * charWidth;
    CSourceDoc* doc = GetSourceDocument();
    if (g_bShowLineNumbers && doc) rect.left += (DecimalDigits(doc->m_lines.GetLastLineNumber() + 1) + 2) * charWidth;
    pInfo->m_rectDraw = rect;
    m_nPrintableWidth = std::max(1, rect.Width());
}

bool CSourceEdit::RowInPrintedSelection(int row) const
{
    return m_selEnd.character != 0 ? row <= m_selEnd.line : row < m_selEnd.line;
}

// --- Counting pages -------------------------------------------------------------------

int CSourceEdit::GetPrintHeaderHeight(CDC* dc)
{
    const int h = PrintLineHeight(dc);
    int lines = 1;
    CString text;
    // Remove returns how many line breaks it took out, so two breaks mean three lines. With a line
    // height of 40 the header then needs 120 + 40 + 20 + 40 = 220.
    if (RunPrintHeaderScript(this, 0, 0, text)) lines = 1 + text.Remove(u'\n');
    // As DrawPageHeader lays it out: the lines, a line and a half to the
    // rule, and a line below it.
    return lines * h + h + h / 2 + h;
}

int CSourceEdit::GetPrintLinesPerPage(CDC* dc)
{
    const int available = dc->GetDeviceCaps(VERTRES) - m_rcDeviceMargins.bottom - m_rcDeviceMargins.top -
                          GetPrintHeaderHeight(dc);
    // A part line is dropped: 5980 left over at a height of 40 gives 149 lines. The floor of 1
    // covers a page that the margins and header use up.
    return std::max(1, available / PrintLineHeight(dc));
}

int CSourceEdit::PrintedRowsOf(CDC* dc, CLineData* line)
{
    if (!line) return 1;
    // An estimate from the unwrapped width: an extent of 2500 on a width of 1000 counts as 3 rows,
    // and exactly 1000 counts as 2. DrawTextLine reports the rows really drawn.
    return TextExtent(dc, line, line->m_nLength) / std::max(1, m_nPrintableWidth) + 1;
}

int CSourceEdit::WalkPrintPages(CDC* dc, int page)
{
    // Page 0 asks for the number of pages, any other value for the row that page starts with. With
    // 3 rows to a page and lines of 1, 1, 2 and 1 rows, the third line would make 4, so page 2
    // starts at row 2 and the count is 2.
    const int perPage = GetPrintLinesPerPage(dc);
    int first = 0;
    int last = GetLastRow();
    if (m_bPrintSelection) {
        first = m_selStart.line;
        last = std::min(last, m_selEnd.character != 0 ? m_selEnd.line : m_selEnd.line - 1);
    }
    int pages = 1;
    int onPage = 0;
    for (int row = first; row <= last; ++row) {
        const int rows = PrintedRowsOf(dc, GetRowData(row));
        // A line taller than a page still gets a page of its own.
        if (onPage > 0 && onPage + rows > perPage) {
            ++pages;
            onPage = 0;
            if (pages == page) return row;
        }
        onPage += rows;
    }
    if (page == 0) return pages;
    return page <= 1 ? first : (page - 1) * perPage + 1;
}

int CSourceEdit::CountPrintPages(CDC* dc, CPrintInfo*) { return WalkPrintPages(dc, 0); }

int CSourceEdit::FindPageStartLine(CDC* dc, CPrintInfo* info)
{
    if (!info || info->m_nCurPage <= 1) return m_bPrintSelection ? m_selStart.line : 0;
    return WalkPrintPages(dc, static_cast<int>(info->m_nCurPage));
}

// --- Pages ----------------------------------------------------------------------------

void CSourceEdit::UsePrinterMetrics(CDC* dc, const CRect& rect)
{
    // These fields belong to the screen view as well, so each use must be followed by
    // UseScreenMetrics before the view draws itself again.
    m_nColumn0X = rect.left;
    m_nTabWidthPixels = m_nTabSize * std::max<int>(1, Metrics(dc).tmAveCharWidth);
}

void CSourceEdit::UseScreenMetrics()
{
    // Column 0 moves left of the window as the view scrolls: a margin of 20, characters 8 wide and
    // first column 5 put it at -20.
    m_nColumn0X = m_nLeftMargin - m_nCharWidth * m_nFirstColumn;
    m_nTabWidthPixels = m_nCharWidth * m_nTabSize;
}

CString CSourceEdit::GetPageHeaderText(CPrintInfo* info)
{
    CString title;
    std::time_t when = 0;
    if (CEditorsDoc* doc = dynamic_cast<CEditorsDoc*>(GetDocument())) {
        title = doc->GetTitle();
        // An asterisk in the title selects the current time; otherwise the header shows the
        // document's stored write time.
        if (title.Find(u'*') >= 0) {
            when = std::time(nullptr);
        } else {
            // The stored time counts 100 ns units from the epoch of time_t.
            when = static_cast<std::time_t>(doc->m_ftLastWrite / 10000000ULL);
        }
    }
    char16_t date[128] = {};
    std::tm local{};
    // The buffer's content is not defined when wcsftime returns 0, so the date is emptied
    // explicitly.
    if (!::localtime_r(&when, &local) || wcsftime(date, 128, u"%#c", &local) == 0) date[0] = 0;
    const UINT page = info ? info->m_nCurPage : 1;
    CString header;
    header.Format(u"%s - page %i of %i, %s", static_cast<LPCTSTR>(title), static_cast<int>(page), m_nPrintPages,
                  date);
    CString scripted;
    if (RunPrintHeaderScript(this, static_cast<int>(page), m_nPrintPages, scripted)) header = scripted;
    return header;
}

void CSourceEdit::OnPrint(CDC* pDC, CPrintInfo* pInfo)
{
    if (!pDC || !pInfo) return;
    SelectPrinterFont(pDC);
    pDC->SetBkMode(TRANSPARENT);
    UsePrinterMetrics(pDC, pInfo->m_rectDraw);

    bool monochrome = true;
    if (pInfo->m_pPD && pInfo->m_pPD->m_pd.hDevMode) {
        if (auto* mode = static_cast<DEVMODEW*>(::GlobalLock(pInfo->m_pPD->m_pd.hDevMode))) {
            if ((mode->dmFields & kDevModeColorField) && mode->dmColor == kDevModeColor) monochrome = false;
            ::GlobalUnlock(pInfo->m_pPD->m_pd.hDevMode);
        }
    }
    // The black and white setting overrides everything. Without it, either the printer mode or the
    // device's capabilities is enough for colour; NUMCOLORS is -1 on devices with more than 8 bits
    // per pixel, which is why the bits and planes are asked too.
    if (g_bPrintInBlackAndWhite) monochrome = true;
    else if (pDC->GetDeviceCaps(NUMCOLORS) > 2 || pDC->GetDeviceCaps(BITSPIXEL) > 1 || pDC->GetDeviceCaps(PLANES) > 1)
        monochrome = false;

    // Row 0 on a later page means that the job began past page 1, so the start row has to be found
    // by walking the pages. This needs the printer font and metrics set above, since the walk
    // measures text.
    if (pInfo->m_nCurPage > 1 && m_nNextPrintRow == 0) m_nNextPrintRow = FindPageStartLine(pDC, pInfo);
    const CString header = GetPageHeaderText(pInfo);
    if (monochrome) {
        pDC->SetTextColor(RGB(0, 0, 0));
        pDC->SetBkColor(RGB(255, 255, 255));
    } else {
        pDC->SetTextColor(::GetSysColor(COLOR_WINDOWTEXT));
        pDC->SetBkColor(::GetSysColor(COLOR_WINDOW));
    }
    CRect body = pInfo->m_rectDraw;
    // The body begins where the header ended, so a header with more lines leaves less room for
    // text.
    body.top = DrawPageHeader(header, pDC, pInfo);
    PrintPageBody(pDC, body, monochrome);

    UseScreenMetrics();
    if (m_hFontBeforePrint) ::SelectObject(pDC->m_hDC, m_hFontBeforePrint);
}

int CSourceEdit::DrawPageHeader(const CString& text, CDC* dc, CPrintInfo* info)
{
    const CRect& rect = info->m_rectDraw;
    dc->SetTextAlign(TA_LEFT);
    if (text.IsEmpty()) return rect.top;
    const int h = PrintLineHeight(dc);
    int y = rect.top;
    int start = 0;
    for (;;) {
        // A trailing line break yields one more, empty line, which agrees with the count of breaks
        // plus one in GetPrintHeaderHeight.
        const int end = text.Find(u'\n', start);
        DrawHeaderLine(dc, end < 0 ? text.Mid(start) : text.Mid(start, end - start), y, rect);
        y += h;
        if (end < 0) break;
        start = end + 1;
    }
    y += h + h / 2;
    dc->MoveTo(rect.left, y);
    dc->LineTo(rect.right, y);
    return y + h;
}

void CSourceEdit::DrawHeaderLine(CDC* dc, const CString& text, int y, const CRect& rect)
{
    // The first tab splits the line into a part at the left edge and a part flush with the right
    // edge. Further tabs stay in the right part.
    const int tab = text.Find(u'\t');
    const CString left = tab < 0 ? text : text.Left(tab);
    dc->TextOut(rect.left, y, left, left.GetLength());
    if (tab < 0) return;
    const CString right = text.Mid(tab + 1);
    const int width = dc->GetTextExtent(right, right.GetLength()).cx;
    dc->TextOut(rect.right - width, y, right, right.GetLength());
}

void CSourceEdit::PrintPageBody(CDC* dc, const CRect& rect, bool monochrome)
{
    const TEXTMETRICW tm = Metrics(dc);
    const int h = PrintLineHeight(dc);
    const int charWidth = std::max<int>(1, tm.tmAveCharWidth);
    // Printer size as a percentage of screen size, for scaling the fold boxes: a character of 50
    // units against 8 on screen gives 625.
    const int scaleX = charWidth * 100 / std::max(1, m_nCharWidth);
    const int scaleY = h * 100 / std::max(1, m_nLineHeight);
    CLineData* line = GetRowData(m_nNextPrintRow);
    if (!line) return;
    int y = rect.top;
    auto print = [&] {
        // The position moves on by the rows really drawn, while the test for whether a line fits
        // uses the estimate of PrintedRowsOf.
        y += DrawTextLine(dc, line, rect.left, y, scaleX, scaleY, charWidth, h, m_nPrintableWidth, monochrome);
        ++m_nNextPrintRow;
    };
    if (y + h * PrintedRowsOf(dc, line) > rect.bottom) {
        // Taller than the page: printed anyway, so that printing moves on.
        print();
        return;
    }
    while (line && y + h * PrintedRowsOf(dc, line) <= rect.bottom) {
        print();
        if (m_bPrintSelection && !RowInPrintedSelection(m_nNextPrintRow)) break;
        line = GetRowData(m_nNextPrintRow);
    }
}

int CSourceEdit::DrawTextLine(CDC* dc, CLineData* line, int x, int y, int scaleX, int scaleY, int charWidth,
                              int lineHeight, int printableWidth, bool monochrome)
{
    if (!dc || !line) return 0;
    CSourceDoc* doc = GetSourceDocument();
    const int digits = DecimalDigits((doc ? doc->m_lines.GetLastLineNumber() : 0) + 1);
    if (g_bShowLineNumbers) {
        CString number;
        number.Format(u"%d:", line->m_nLineNumber + 1);
        dc->SetTextColor(monochrome ? RGB(0, 0, 0) : LineNumberColor());
        // The offset uses this line's own digits, so numbers align at the right: 7 starts 3
        // characters before the text and 1200 starts 6 before it. The colon and one blank fill the
        // rest.
        dc->TextOut(x - charWidth * (DecimalDigits(line->m_nLineNumber + 1) + 2), y, number, number.GetLength());
        dc->SetTextColor(RGB(0, 0, 0));
    }
    if (g_bCodeFolding && line->HasChildren()) {
        // The box is 9 screen pixels high, scaled: at 500 percent it is 45, and in a line of 80 it
        // is drawn 18 below the top.
        const int glyphHeight = scaleY * 9 / 100;
        const int glyphY = glyphHeight < lineHeight ? y + (lineHeight - glyphHeight) / 2 + 1 : y;
        // With numbers shown, the widest number's digits are used here, so that all boxes stand in
        // one column at the left margin.
        const int glyphX = g_bShowLineNumbers ? x - charWidth * (digits + 4) : x - 2 * charWidth;
        HBITMAP glyph = MarginGlyph(line->m_nChildrenVisible ? kGlyphFoldExpanded : kGlyphFoldFolded);
        if (line->m_nChildrenVisible) DrawFoldMinusBox(scaleX, dc->m_hDC, glyphX, glyphY, scaleY, glyph);
        else DrawFoldPlusBox(scaleX, dc->m_hDC, glyphX, glyphY, scaleY, glyph);
    }
    const int rows = monochrome ? line->DrawMonochrome(dc->m_hDC, x, y, printableWidth, this)
                                : line->DrawWrapped(dc->m_hDC, x, y, printableWidth, this);
    return lineHeight * rows;
}

void CSourceEdit::OnEndPrinting(CDC* pDC, CPrintInfo*)
{
    if (m_pPrinterFont) {
        // The old font goes back into the device context before the printer font is deleted, as
        // GDI objects should not be deleted while selected.
        if (pDC && m_hFontBeforePrint) ::SelectObject(pDC->m_hDC, m_hFontBeforePrint);
        delete m_pPrinterFont;
        m_pPrinterFont = nullptr;
    }
    m_hFontBeforePrint = nullptr;
    m_bPrinting = false;
    UseScreenMetrics();
}

LRESULT CSourceEdit::OnEditorPrint(WPARAM, LPARAM)
{
    OnFilePrint();
    return 0;
}

void CSourceEdit::OnPrintUpdate(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(g_bStartupScriptDone != 0 || g_bNoStartupScript != 0);
}
