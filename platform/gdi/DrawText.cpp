// DrawText and the tabbed text calls, laid out line by line with the same
// measurements as GetTextExtentPoint32 so that callers' hit tests agree with
// what is painted.
#include "platform/gdi/Brush.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Font.h"
#include "platform/gdi/GdiInternal.h"
#include "platform/gdi/TextOutput.h"
#include "platform/gdi/drawing.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

using namespace vesk::gdi;

namespace {

// Lays out text line by line on a device context and either measures or paints it, with optional
// tab expansion, '&' prefixes, word wrapping and ellipses. TabbedLine is the shared core: it walks
// one line segment by segment, asks Tabs for the next stop, and returns the width whether or not
// it paints. DoDrawText turns the string into Line records, shortens them if asked, then either
// writes the calculated rectangle or paints them under a temporary alignment and clip. The tabbed
// text calls skip those steps and run a single TabbedLine through Tabbed. GrayString stands apart
// and only swaps the text colour around a caller's procedure or one PaintText call.
struct Tabs {
    int count = 0;
    const INT* stops = nullptr;
    int origin = 0;
    int defaultWidth = 0;

    // The next tab stop right of position x (both relative to the DC's x).
    int Next(int x) const
    {
        int rel = x - origin;
        // Two or more stops are positions measured from origin, and the first one in array order
        // beyond rel wins, so they need to be in ascending order. Past the last stop the code
        // falls through to multiples of defaultWidth: with stops 50 and 100 and a default of 64,
        // position 110 goes to 128.
        if (count >= 2 && stops) {
            for (int i = 0; i < count; ++i) {
                int s = std::abs(stops[i]);
                if (s > rel) return origin + s;
            }
        }
        // A single stop is a repeating interval rather than one position. With a stop of 40 and
        // origin 0, position 85 goes to 120, and position 80, already on a stop, also goes to 120.
        int step = count == 1 && stops && stops[0] ? std::abs(stops[0]) : defaultWidth;
        // A font or stop that yields zero would otherwise divide by zero in the next statement.
        if (step <= 0) step = 1;
        return origin + (rel / step + 1) * step;
    }
};

int Width(DeviceContext& dc, const char16_t* s, int n)
{
    return n > 0 ? MeasureText(dc, s, n, false).width : 0;
}

// Width of a line with tabs expanded, or painted when `paint` is set; x is
// where the line starts.
int TabbedLine(DeviceContext& dc, int x, int y, const char16_t* s, int n, const Tabs* tabs, bool paint, int height)
{
    int pos = x;
    int start = 0;
    // The loop runs one past the last character so that the text after the final tab is flushed
    // when i equals n. Without a Tabs pointer no character counts as a tab, and the whole line is
    // one segment.
    for (int i = 0; i <= n; ++i) {
        bool tab = i < n && s[i] == u'\t' && tabs;
        if (i < n && !tab) continue;
        int len = i - start;
        if (len > 0) {
            if (paint) PaintText(dc, pos, y, 0, nullptr, s + start, len, nullptr);
            // The position advances by the measured width in both modes, so a painted line and a
            // measured one that start at the same x return the same width.
            pos += Width(dc, s + start, len);
        }
        if (tab) {
            int next = tabs->Next(pos);
            // Text segments do not cover the gap a tab leaves, so in opaque mode it is filled here
            // with the background colour. In transparent mode the gap keeps what was there.
            if (paint && dc.st.bkMode == OPAQUE && next > pos) {
                Brush bk;
                bk.color = dc.MapColor(dc.st.bkColor);
                dc.PatRect(dc.LpToSp(RECT {pos, y, next, y + height}), PATCOPY, &bk);
            }
            pos = next;
        }
        start = i + 1;
    }
    return pos - x;
}

// Shared body of TabbedTextOut and GetTabbedTextExtent. The result packs the width into the low
// word and the font height into the high word; zero means a bad DC or bad arguments.
LONG Tabbed(HDC hdc, int x, int y, LPCWSTR text, int count, int tabCount, const INT* tabStops, int origin, bool paint)
{
    auto dc = LookupDC(hdc);
    if (!dc) return 0;
    if (count < 0 || (count > 0 && !text)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    x = ClampCoord(x);
    y = ClampCoord(y);
    origin = ClampCoord(origin);
    const FontMetrics& fm = dc->st.font->Metrics();
    Tabs tabs;
    tabs.count = tabCount;
    tabs.stops = tabStops;
    tabs.origin = origin;
    tabs.defaultWidth = 8 * fm.aveCharWidth;
    UINT align = dc->st.textAlign;
    bool updateCp = (align & TA_UPDATECP) != 0;
    // With TA_UPDATECP the current position replaces the caller's x and y, but only when painting;
    // a measurement leaves it unread and unchanged.
    if (updateCp && paint) {
        x = dc->st.current.x;
        y = dc->st.current.y;
    }
    int width;
    if (paint) {
        // TabbedLine gives each segment an explicit position, so the update flag is taken out
        // while it runs and the current position is moved once afterwards by the full width. The
        // caller's alignment is put back right after the call.
        dc->st.textAlign = align & ~TA_UPDATECP;
        // Vertical alignment applies to every segment; horizontal alignment
        // other than left is not for tabbed text.
        dc->st.textAlign &= ~TA_CENTER;
        width = TabbedLine(*dc, x, y, text, count, &tabs, true, fm.height);
        dc->st.textAlign = align;
        if (updateCp) dc->st.current.x = x + width;
    } else {
        width = TabbedLine(*dc, x, y, text, count, &tabs, false, fm.height);
    }
    // The width has only 16 bits in the result, so it is capped at 65535 instead of wrapping round
    // to a small number.
    return MAKELONG(std::min(width, 0xFFFF), fm.height);
}

// Strips '&' prefixes; answers the index of the underlined character (-1 if
// none) in the stripped text.
std::u16string StripPrefix(const std::u16string& s, int& underline)
{
    std::u16string out;
    underline = -1;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == u'&') {
            // A doubled '&' yields one literal '&' and no underline. For "a&&b&c" the result is
            // "a&bc" with underline 3, the index of 'c' in the stripped text.
            if (i + 1 < s.size() && s[i + 1] == u'&') {
                out.push_back(u'&');
                ++i;
                continue;
            }
            // A later prefix overwrites an earlier one, so the last one wins. A lone '&' at the
            // end has no character to mark and is just dropped.
            if (i + 1 < s.size()) underline = static_cast<int>(out.size());
            continue;
        }
        out.push_back(s[i]);
    }
    return out;
}

// One laid-out line: the text after prefix removal, the index of its underlined character within
// that text (-1 for none), and its width. Whoever changes the text must refresh the other two, as
// the ellipsis functions do.
struct Line {
    std::u16string text;
    int underline = -1;
    int width = 0;
};

const std::u16string kEllipsis = u"...";

// Shortens a line to fit `max` pixels with "..." at the end (or at the last
// word end with wordEllipsis).
void EndEllipsis(DeviceContext& dc, Line& line, int max, const Tabs* tabs, bool wordEllipsis)
{
    auto measure = [&](const std::u16string& s) { return TabbedLine(dc, 0, 0, s.data(), static_cast<int>(s.size()), tabs, false, 0); };
    if (line.width <= max) return;
    std::u16string base = line.text;
    if (!tabs && !wordEllipsis && !base.empty()) {
        // The longest prefix that leaves room for the ellipsis, from one
        // measurement of the line.
        MeasuredText mt = MeasureText(dc, base.data(), static_cast<int>(base.size()));
        // The ellipsis is paid for first. With 10-pixel characters, a 30-pixel "..." and max 100,
        // room is 70 and seven characters stay. A negative room keeps none, which leaves the bare
        // "...".
        long long room = static_cast<long long>(max) - measure(kEllipsis), used = 0;
        size_t n = 0;
        while (n < base.size() && used + mt.advances[n] <= room) used += mt.advances[n++];
        if (n > 0 && n < base.size() && base[n - 1] >= 0xD800 && base[n - 1] < 0xDC00) --n; // keep pairs whole
        base.resize(n);
    } else {
        // With tabs, a character's width depends on where it stands, so the candidate is measured
        // again after each cut. In word mode each pass drops a whole word and the spaces before
        // it, so "one two three" is tried as "one two..." and then "one...".
        while (!base.empty()) {
            base.pop_back();
            if (wordEllipsis) {
                while (!base.empty() && base.back() != u' ') base.pop_back();
            }
            while (!base.empty() && base.back() == u' ') base.pop_back();
            if (measure(base + kEllipsis) <= max) break;
        }
    }
    // A prefix character that was cut away must not leave its underline beneath the dots.
    if (line.underline >= static_cast<int>(base.size())) line.underline = -1;
    line.text = base + kEllipsis;
    line.width = measure(line.text);
}

// Keeps everything from the last slash or backslash and shortens what precedes it, as in
// "C:\d...\file.txt". A line without a separator gets an end ellipsis instead. If the tail alone
// is too wide, the head runs empty and the line stays wider than max.
void PathEllipsis(DeviceContext& dc, Line& line, int max, const Tabs* tabs)
{
    auto measure = [&](const std::u16string& s) { return TabbedLine(dc, 0, 0, s.data(), static_cast<int>(s.size()), tabs, false, 0); };
    if (line.width <= max) return;
    size_t sep = line.text.find_last_of(u"\\/");
    if (sep == std::u16string::npos) {
        EndEllipsis(dc, line, max, tabs, false);
        return;
    }
    std::u16string head = line.text.substr(0, sep), tail = line.text.substr(sep);
    while (!head.empty() && measure(head + kEllipsis + tail) > max) head.pop_back();
    line.text = head + kEllipsis + tail;
    // The cut in the middle shifts the indices of the tail, so the underline is dropped rather
    // than moved.
    line.underline = -1;
    line.width = measure(line.text);
}

// Splits a paragraph into lines no wider than max, at spaces; a word wider
// than a line on its own is broken between characters, or kept whole (to be
// cut at the edge) when `keepLongWords`.
void WrapParagraph(DeviceContext& dc, const std::u16string& para, int underline, int max, const Tabs* tabs,
                   bool keepLongWords, std::vector<Line>& out)
{
    // Without tabs a piece's width is a difference of prefix sums (character
    // advances add up), so the paragraph is laid out once.
    std::vector<long long> prefix;
    if (!tabs && !para.empty()) {
        MeasuredText mt = MeasureText(dc, para.data(), static_cast<int>(para.size()));
        // Entry i holds the width of the first i characters, so the array has one entry more than
        // the text and a piece costs a single subtraction.
        prefix.assign(para.size() + 1, 0);
        for (size_t i = 0; i < para.size(); ++i) prefix[i + 1] = prefix[i] + mt.advances[i];
    }
    auto measure = [&](size_t from, size_t to) -> int {
        if (!prefix.empty()) return static_cast<int>(prefix[to] - prefix[from]);
        return TabbedLine(dc, 0, 0, para.data() + from, static_cast<int>(to - from), tabs, false, 0);
    };
    size_t start = 0;
    // An empty paragraph still takes up a line; the loop below would produce none for it.
    if (para.empty()) {
        out.push_back(Line {});
        return;
    }
    while (start < para.size()) {
        // Grow word by word.
        size_t end = start, lastFit = start;
        bool any = false;
        while (end < para.size()) {
            size_t wordEnd = end;
            while (wordEnd < para.size() && para[wordEnd] == u' ') ++wordEnd;
            while (wordEnd < para.size() && para[wordEnd] != u' ') ++wordEnd;
            // The first word is let in even when it is too wide, so each line consumes something.
            // With 10-pixel characters and max 50, "aa bbb cc" wraps to "aa", "bbb" and "cc",
            // because "aa bbb" and "bbb cc" both measure 60.
            if (measure(start, wordEnd) <= max || !any) {
                if (measure(start, wordEnd) > max && !any && !keepLongWords) {
                    // The first word alone is too wide: break inside it.
                    size_t k = start + 1;
                    while (k < wordEnd && measure(start, k + 1) <= max) ++k;
                    lastFit = k;
                    any = true;
                    break;
                }
                lastFit = wordEnd;
                any = true;
                end = wordEnd;
                if (end >= para.size()) break;
                continue;
            }
            break;
        }
        // The break position and the visible end differ: trailing spaces are trimmed from the text
        // and width, and the spaces at the break are skipped before the next line starts, so they
        // neither disturb alignment nor indent that line.
        size_t lineEnd = lastFit;
        size_t trimmed = lineEnd;
        while (trimmed > start && para[trimmed - 1] == u' ') --trimmed;
        Line l;
        l.text = para.substr(start, trimmed - start);
        // The underline index refers to the whole paragraph, so it is rebased to the line that
        // contains it; the other lines keep -1.
        if (underline >= static_cast<int>(start) && underline < static_cast<int>(trimmed)) l.underline = underline - static_cast<int>(start);
        l.width = measure(start, trimmed);
        out.push_back(std::move(l));
        start = lineEnd;
        while (start < para.size() && para[start] == u' ') ++start;
    }
}

// Common body of DrawText and DrawTextEx, in a fixed order: decode the flags, split into lines,
// apply ellipses, then measure or paint. textIn is written only under DT_MODIFYSTRING, which
// DrawText masks out because its text is const.
int DoDrawText(HDC hdc, LPWSTR textIn, int count, RECT* rect, UINT format, DRAWTEXTPARAMS* params)
{
    auto dc = LookupDC(hdc);
    if (!dc) return 0;
    // Null text is accepted only with a count of zero, so the search for the terminator below
    // never starts from a null pointer.
    if (!rect || (!textIn && count != 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (count < 0) {
        count = 0;
        while (textIn[count]) ++count;
    }
    RECT box = ClampRect(*rect);
    if (params) params->uiLengthDrawn = 0;
    const FontMetrics& fm = dc->st.font->Metrics();
    int lineHeight = fm.height + ((format & DT_EXTERNALLEADING) ? fm.externalLeading : 0);
    int leftMargin = params ? params->iLeftMargin : 0;
    int rightMargin = params ? params->iRightMargin : 0;
    Tabs tabs;
    int tabChars = (format & DT_TABSTOP) ? ((format >> 8) & 0xFF) : 8;
    if (params && params->iTabLength > 0) tabChars = params->iTabLength;
    if (tabChars == 0) tabChars = 8;
    tabs.defaultWidth = tabChars * fm.aveCharWidth;
    tabs.count = 0;
    const Tabs* useTabs = (format & DT_EXPANDTABS) ? &tabs : nullptr;
    // The tab size shares its bits with other flags that are tested below. A tab size of 4, for
    // instance, sets the same bit as DT_CALCRECT and would turn painting into measuring.
    if (format & DT_TABSTOP) format &= ~0xFF00u; // those bits were the tab size

    std::u16string text(textIn, static_cast<size_t>(count));
    bool prefix = !(format & DT_NOPREFIX);
    int boxWidth = box.right - box.left - leftMargin - rightMargin;

    std::vector<Line> lines;
    if (format & DT_SINGLELINE) {
        Line l;
        l.text = text;
        for (char16_t& c : l.text)
            if (c == u'\r' || c == u'\n') c = u' ';
        if (prefix) l.text = StripPrefix(l.text, l.underline);
        l.width = TabbedLine(*dc, 0, 0, l.text.data(), static_cast<int>(l.text.size()), useTabs, false, 0);
        lines.push_back(std::move(l));
    } else {
        size_t i = 0;
        // The bound is inclusive so that empty text passes through once. "\r\n" counts as one
        // break, and two breaks in a row give an empty line between them.
        while (i <= text.size()) {
            size_t j = i;
            while (j < text.size() && text[j] != u'\r' && text[j] != u'\n') ++j;
            std::u16string para = text.substr(i, j - i);
            int ul = -1;
            if (prefix) para = StripPrefix(para, ul);
            // With no width at all every word is a line of its own.
            if (format & DT_WORDBREAK)
                WrapParagraph(*dc, para, ul, std::max(boxWidth, 0), useTabs,
                              boxWidth <= 0 || (format & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS)) != 0, lines);
            else {
                Line l;
                l.text = para;
                l.underline = ul;
                l.width = TabbedLine(*dc, 0, 0, para.data(), static_cast<int>(para.size()), useTabs, false, 0);
                lines.push_back(std::move(l));
            }
            if (j >= text.size()) break;
            if (text[j] == u'\r' && j + 1 < text.size() && text[j + 1] == u'\n') ++j;
            i = j + 1;
            if (i == text.size()) break; // a final line break adds no empty line
        }
    }
    if (count == 0) lines.clear();

    if (format & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS)) {
        bool wrapped = (format & DT_WORDBREAK) && !(format & DT_SINGLELINE);
        if (wrapped && !(format & DT_CALCRECT) && !lines.empty()) {
            // Wrapped text that runs past the bottom ends with "..." on the
            // last line that fits.
            int height = box.bottom - box.top;
            // At least one line is kept, however low the box is. A height of 50 with 16-pixel
            // lines keeps three.
            size_t fit = static_cast<size_t>(std::max(1, height / std::max(1, lineHeight)));
            if (lines.size() > fit) {
                lines.resize(fit);
                lines.back().text += u" ";
                lines.back().width = boxWidth + 1; // force the ellipsis
            }
        }
        for (size_t i = 0; i < lines.size(); ++i) {
            Line& l = lines[i];
            // Within wrapped text only the end of the string gets an ellipsis;
            // a long word elsewhere is cut at the edge.
            if (wrapped && i + 1 < lines.size() && !(format & DT_WORD_ELLIPSIS)) continue;
            if (format & DT_PATH_ELLIPSIS) PathEllipsis(*dc, l, boxWidth, useTabs);
            else EndEllipsis(*dc, l, boxWidth, useTabs, (format & DT_WORD_ELLIPSIS) && !(format & DT_END_ELLIPSIS));
        }
        if ((format & DT_MODIFYSTRING) && lines.size() == 1 && !(format & DT_CALCRECT)) {
            // The program's buffer holds count + 4 characters.
            const std::u16string& t = lines[0].text;
            if (t != text) {
                // One place is held back for the terminator: with a count of 10, n is at most 13
                // and the zero lands at index 13, the fourteenth character.
                size_t n = std::min<size_t>(t.size(), static_cast<size_t>(count) + 4 - 1);
                std::memcpy(textIn, t.data(), n * sizeof(char16_t));
                textIn[n] = 0;
            }
        }
    }

    int maxWidth = 0;
    for (const Line& l : lines) maxWidth = std::max(maxWidth, l.width);
    int total = static_cast<int>(lines.size()) * lineHeight;

    // Measuring ends here, before any DC state is touched. Only right and bottom are written, so
    // the caller's left and top stay as they were.
    if (format & DT_CALCRECT) {
        // With word breaks the rectangle also narrows to the widest line.
        rect->right = lines.empty() ? box.left : ClampCoord(static_cast<long long>(box.left) + leftMargin + maxWidth + rightMargin);
        rect->bottom = ClampCoord(static_cast<long long>(box.top) + total);
        if (params) params->uiLengthDrawn = static_cast<UINT>(count);
        return total;
    }

    int y = box.top;
    if (format & DT_SINGLELINE) {
        // A line taller than the box gives a negative offset and starts above the top edge, so
        // that it overhangs on both sides.
        if (format & DT_VCENTER) y = box.top + (box.bottom - box.top - lineHeight) / 2;
        else if (format & DT_BOTTOM) y = box.bottom - lineHeight;
    }
    UINT savedAlign = dc->st.textAlign;
    // The positions computed below are top-left corners, so the caller's alignment must not be
    // applied on top of them. It is restored after the loop.
    dc->st.textAlign = TA_LEFT | TA_TOP;
    std::optional<BandRegion> savedClip = dc->st.clip;
    if (!(format & DT_NOCLIP)) {
        RECT d = dc->LpToDp(box);
        BandRegion r(d);
        // The box narrows the clip already selected and never widens it; without one, the box
        // alone is the clip. ClipChanged follows both this assignment and the restoring one.
        dc->st.clip = dc->st.clip ? BandRegion::Combine(*dc->st.clip, r, RGN_AND) : r;
        dc->ClipChanged();
    }
    int bottomOfText = y;
    for (const Line& l : lines) {
        // An edit control shows no partly visible last line, except when it is the first. In a box
        // 40 high with 16-pixel lines, the third would end at 48 and is left out.
        if ((format & DT_EDITCONTROL) && y + lineHeight > box.bottom && y > box.top) break;
        int x = box.left + leftMargin;
        if (format & DT_CENTER) x = box.left + leftMargin + (boxWidth - l.width) / 2;
        else if (format & DT_RIGHT) x = box.right - rightMargin - l.width;
        if (!(format & DT_PREFIXONLY))
            TabbedLine(*dc, x, y, l.text.data(), static_cast<int>(l.text.size()), useTabs, true, lineHeight);
        if (l.underline >= 0 && !(format & DT_HIDEPREFIX) && l.underline < static_cast<int>(l.text.size())) {
            int ux = x + TabbedLine(*dc, 0, 0, l.text.data(), l.underline, useTabs, false, 0);
            int uw = Width(*dc, l.text.data() + l.underline, 1);
            Brush ink;
            ink.color = dc->MapColor(dc->st.textColor);
            // The underline sits at least one pixel below the baseline, and the next check pulls
            // it up to the last row of the line if the font places it lower.
            int uy = y + fm.ascent + std::max(1, fm.underlinePos);
            if (uy >= y + fm.height) uy = y + fm.height - 1;
            dc->PatRect(dc->LpToSp(RECT {ux, uy, ux + uw, uy + fm.underlineThickness}), PATCOPY, &ink);
        }
        y += lineHeight;
        bottomOfText = y;
    }
    dc->st.textAlign = savedAlign;
    if (!(format & DT_NOCLIP)) {
        dc->st.clip = savedClip;
        dc->ClipChanged();
    }
    if (params) params->uiLengthDrawn = static_cast<UINT>(count);
    // Vertically placed single lines report the distance from the top of the box to the bottom of
    // the text. A 16-pixel line centred in a box 20 high returns 18, not 16.
    if (format & (DT_VCENTER | DT_BOTTOM) && (format & DT_SINGLELINE)) return bottomOfText - box.top;
    return total;
}

} // namespace

int DrawText(HDC hdc, LPCWSTR text, int count, RECT* rect, UINT format)
{
    // Without DT_MODIFYSTRING the text is only read.
    return DoDrawText(hdc, const_cast<LPWSTR>(text), count, rect, format & ~DT_MODIFYSTRING, nullptr);
}

int DrawTextEx(HDC hdc, LPWSTR text, int count, RECT* rect, UINT format, DRAWTEXTPARAMS* params)
{
    // The size is checked before any other field is used. Null params are allowed and mean no
    // margins and the default tab size.
    if (params && params->cbSize != sizeof(DRAWTEXTPARAMS)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return DoDrawText(hdc, text, count, rect, format, params);
}

LONG TabbedTextOut(HDC hdc, int x, int y, LPCWSTR text, int count, int tabCount, const INT* tabStops, int origin)
{
    return Tabbed(hdc, x, y, text, count, tabCount, tabStops, origin, true);
}

DWORD GetTabbedTextExtent(HDC hdc, LPCWSTR text, int count, int tabCount, const INT* tabStops)
{
    return static_cast<DWORD>(Tabbed(hdc, 0, 0, text, count, tabCount, tabStops, 0, false));
}

BOOL GrayString(HDC hdc, HBRUSH brush, BOOL (*proc)(HDC, LPARAM, int), LPARAM data, int count, int x, int y, int cx,
                int cy)
{
    auto dc = LookupDC(hdc);
    if (!dc) return FALSE;
    // Drawn in grey directly: the caller's output procedure (if any) paints
    // with a grey text colour.
    COLORREF old = dc->st.textColor;
    auto b = brush ? ResolveBrush(brush) : nullptr;
    // Without a usable brush the text is drawn in mid grey. The colour is swapped in the DC state
    // itself, so a caller's procedure drawing on the same hdc picks it up, and it is put back
    // before returning.
    dc->st.textColor = b ? dc->BrushColor(*b) : RGB(128, 128, 128);
    BOOL ok = TRUE;
    if (proc) ok = proc(hdc, data, count);
    else if (data) {
        const auto* s = reinterpret_cast<const char16_t*>(data);
        // Only text drawn here is searched for its terminator; a caller's procedure receives count
        // unchanged, even when it is zero.
        if (count <= 0) {
            count = 0;
            while (s[count]) ++count;
        }
        int oldMode = dc->st.bkMode;
        dc->st.bkMode = TRANSPARENT;
        ok = PaintText(*dc, x, y, 0, nullptr, s, count, nullptr);
        dc->st.bkMode = oldMode;
    }
    (void)cx;
    (void)cy;
    dc->st.textColor = old;
    return ok;
}
