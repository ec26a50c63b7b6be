// The "Edit" class (and "RICHEDIT", the program's plain-text rich edit):
// single- and multi-line text fields with selection, one level of undo that
// redoes when repeated, the clipboard, and the EM_ messages.
#include "platform/win/controls/ControlSupport.h"

#include "platform/base/wstring.h"
#include "platform/gdi/wingdi.h"
#include "platform/win/dialogs/dialogs.h"
#include "platform/win/menus/menus.h"

#include <algorithm>
#include <vector>

namespace vesk::ctl {
namespace {

// Holds for single-line fields until EM_LIMITTEXT; WM_NCCREATE raises multi-line ones to
// kMaxLimit.
constexpr int kDefaultLimit = 30000;
// Text positions are ints, so the largest limit must stay inside the int range.
constexpr int kMaxLimit = 0x7FFFFFFE;

// Offsets into EditState::text, rebuilt by Relayout. On a soft-wrapped line next equals start +
// length; after a hard break it lies one or two further on. The text "ab\r\ncd" gives {0, 2, 4}
// and {4, 2, 6}.
struct Line {
    int start = 0;
    int length = 0; // without the line break
    int next = 0;   // start of the following line
};

// One per window, created in WM_NCCREATE and deleted in WM_NCDESTROY. The lines describe the text,
// font, margins and width of the last Relayout, so a change to one of these must be followed by
// another. After a Relayout there is at least one line, even for empty text, and the code indexes
// lines relying on that.
struct EditState {
    std::u16string text;
    // The anchor is the fixed end of the selection and the caret the moving one. Either may be the
    // smaller, and equal values mean no selection.
    int anchor = 0;
    int caret = 0;
    int limit = kDefaultLimit;
    bool modified = false;
    char16_t passwordChar = 0;
    HFONT font = nullptr;
    int lineHeight = 13;
    int avgChar = 6;
    int leftMargin = 1;
    int rightMargin = 1;
    bool hasFormatRect = false;
    RECT formatRect{};
    // Counted in lines, while xOffset below is in pixels.
    int firstLine = 0; // multi-line: first visible line
    int xOffset = 0;   // pixels scrolled horizontally
    // With a single entry GDI repeats that distance across the whole line.
    std::vector<int> tabStops; // pixels
    std::vector<Line> lines;
    // One level of undo: the text and selection before the last change.
    bool canUndo = false;
    std::u16string undoText;
    int undoAnchor = 0, undoCaret = 0;
    // Set by Char after a successful insertion and cleared by caret moves, deletions, pastes and
    // undo, so that the next typed character saves a new undo state.
    bool typingRun = false; // consecutive typing shares one undo step
    bool focus = false;
    bool selecting = false; // mouse held down
    // Set once WM_GETDLGCODE arrives with a message attached, which is how a dialog's message loop
    // asks. From then on Tab in a multi-line field moves to the next control.
    bool dialogMode = false;
    // Set when a Tab key press was spent on moving the focus, so that the WM_CHAR following it
    // does not insert a tab.
    bool swallowChar = false;
    bool vscroll = false; // WS_VSCROLL at creation
};

DWORD StyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)); }
bool Multi(HWND hwnd) { return (StyleOf(hwnd) & ES_MULTILINE) != 0; }
bool ReadOnly(HWND hwnd) { return (StyleOf(hwnd) & ES_READONLY) != 0; }

int SelMin(const EditState* s) { return std::min(s->anchor, s->caret); }
int SelMax(const EditState* s) { return std::max(s->anchor, s->caret); }

// The rectangle text is laid out and drawn in, in client coordinates. One set by EM_SETRECT is
// used as it is; otherwise it is the client area less the margins, worked out anew on each call so
// that it follows the window's size.
RECT FormatRect(HWND hwnd, EditState* s)
{
    if (s->hasFormatRect) return s->formatRect;
    RECT rc;
    GetClientRect(hwnd, &rc);
    rc.left += s->leftMargin;
    rc.right -= s->rightMargin;
    if (!Multi(hwnd)) {
        // One line, centred when the control is taller.
        int extra = (rc.bottom - rc.top) - s->lineHeight;
        // A client height of 21 with a line height of 13 leaves 8, so the text starts 4 pixels
        // down.
        if (extra > 0) rc.top += extra / 2;
    } else {
        rc.top += 1;
    }
    // Keeps the width and height from going negative in a window smaller than its margins.
    rc.bottom = std::max(rc.top, rc.bottom);
    rc.right = std::max(rc.left, rc.right);
    return rc;
}

// A DC with the control's font, released on scope exit.
struct FontDC {
    explicit FontDC(HWND h, EditState* s) : hwnd(h), dc(GetDC(h)) { old = SelectObject(dc, PaintFont(s->font)); }
    ~FontDC()
    {
        // The old font goes back before the release, so the control's font is not left selected in
        // a DC.
        SelectObject(dc, old);
        ReleaseDC(hwnd, dc);
    }
    HWND hwnd;
    HDC dc;
    HGDIOBJ old;
};

// Gives the characters as they appear on screen. Masked text has one mask character per character
// of the text, so indexes and columns stay the same in both.
std::u16string Shown(HWND hwnd, const EditState* s, int start, int len)
{
    if (s->passwordChar && (StyleOf(hwnd) & ES_PASSWORD)) return std::u16string(static_cast<size_t>(len), s->passwordChar);
    return s->text.substr(static_cast<size_t>(start), static_cast<size_t>(len));
}

// Pixel width of a run as displayed. Tab stops count from the start of the measured string, so in
// multi-line fields the run must begin at a line start for tabs to come out right.
int TextWidth(HWND hwnd, EditState* s, HDC dc, int start, int len)
{
    if (len <= 0) return 0;
    std::u16string t = Shown(hwnd, s, start, len);
    if (Multi(hwnd)) {
        DWORD ext = GetTabbedTextExtent(dc, t.c_str(), static_cast<int>(t.size()), static_cast<int>(s->tabStops.size()),
                                        s->tabStops.empty() ? nullptr : s->tabStops.data());
        // The extent packs the width into the low word and the height into the high word.
        return LOWORD(ext);
    }
    SIZE sz{};
    GetTextExtentPoint32(dc, t.c_str(), static_cast<int>(t.size()), &sz);
    return sz.cx;
}

void UpdateMetrics(HWND hwnd, EditState* s)
{
    // Line height and average width change together with the font. Default tab stops and font
    // margins are derived from avgChar, so this has to run before they are set.
    s->lineHeight = FontHeight(s->font, &s->avgChar);
    if (s->tabStops.empty() || s->tabStops.size() == 1) {
        int every = s->tabStops.empty() ? 8 * s->avgChar : s->tabStops[0];
        (void)every;
    }
    (void)hwnd;
}

// Splits the text into hard lines at CR, LF or CR LF and, when wrapping, cuts each into soft lines
// that fit the format rectangle. LineOf, PosOf and IndexAt read the result, so it has to run
// before them after a change.
void Relayout(HWND hwnd, EditState* s)
{
    s->lines.clear();
    const std::u16string& t = s->text;
    int n = static_cast<int>(t.size());
    if (!Multi(hwnd)) {
        // A single-line field is one Line over the whole text, which lets the shared position code
        // work for both kinds.
        s->lines.push_back(Line{0, n, n});
        return;
    }
    DWORD style = StyleOf(hwnd);
    // A field that can scroll sideways keeps its long lines; the others wrap.
    bool wrap = !(style & (WS_HSCROLL | ES_AUTOHSCROLL));
    RECT fr = FormatRect(hwnd, s);
    int width = fr.right - fr.left;
    FontDC fdc(hwnd, s);
    int i = 0;
    for (;;) {
        int end = i;
        while (end < n && t[static_cast<size_t>(end)] != u'\r' && t[static_cast<size_t>(end)] != u'\n') ++end;
        // [i, end) is one hard line; wrap it into soft lines.
        int pos = i;
        // With no width to fill, as in a window not yet sized, wrapping is skipped and hard lines
        // stay whole.
        if (wrap && width > 0) {
            while (pos < end && TextWidth(hwnd, s, fdc.dc, pos, end - pos) > width) {
                // The longest prefix that fits, broken after a space when there is one.
                int lo = pos + 1, hi = end;
                // Binary search for the longest prefix that fits. It starts at one character, so
                // even a glyph wider than the field is taken and the outer loop advances. The
                // middle is rounded up because with lo = 4 and hi = 5 a middle of 4 would set lo
                // to 4 again and never finish.
                while (lo < hi) {
                    int mid = (lo + hi + 1) / 2;
                    if (TextWidth(hwnd, s, fdc.dc, pos, mid - pos) <= width) lo = mid;
                    else hi = mid - 1;
                }
                // Falls back to a cut inside the word when no blank is found. For "hello world"
                // with 8 characters fitting, the backward scan meets the space at index 5, so brk
                // is 6 and the next line starts with "world".
                int brk = lo;
                for (int k = lo; k > pos; --k) {
                    if (t[static_cast<size_t>(k - 1)] == u' ' || t[static_cast<size_t>(k - 1)] == u'\t') {
                        brk = k;
                        break;
                    }
                }
                int len = brk - pos;
                // Spaces at the break stay on the line they end.
                s->lines.push_back(Line{pos, len, brk});
                pos = brk;
            }
        }
        // A lone CR, a lone LF and a CR LF pair each count as one break.
        int next = end;
        if (next < n && t[static_cast<size_t>(next)] == u'\r') ++next;
        if (next < n && t[static_cast<size_t>(next)] == u'\n') ++next;
        s->lines.push_back(Line{pos, end - pos, next});
        if (end >= n) break;
        i = next;
        // Text that ends in a break gets an empty last line for the caret to stand on: "ab\r\n"
        // gives {0, 2, 4} and {4, 0, 4}.
        if (i >= n) {
            s->lines.push_back(Line{n, 0, n});
            break;
        }
    }
}

int LineOf(const EditState* s, int index)
{
    int line = 0;
    for (size_t k = 0; k < s->lines.size(); ++k) {
        if (s->lines[k].start <= index) line = static_cast<int>(k);
        else break;
    }
    // An index at a soft break belongs to the next line, except at a hard end.
    return line;
}

// Client coordinates of the top-left corner of the character at an index, with scrolling and
// alignment applied. Lines above the first visible one get a y above the format rectangle, which
// ScrollToCaret and IndexAt do not mind.
POINT PosOf(HWND hwnd, EditState* s, int index)
{
    RECT fr = FormatRect(hwnd, s);
    int line = LineOf(s, index);
    const Line& l = s->lines[static_cast<size_t>(line)];
    FontDC fdc(hwnd, s);
    // An index inside the line break is placed at the end of the visible text.
    int col = std::min(index, l.start + l.length) - l.start;
    int x = fr.left + TextWidth(hwnd, s, fdc.dc, l.start, col) - s->xOffset;
    DWORD style = StyleOf(hwnd);
    if (!Multi(hwnd) && (style & (ES_CENTER | ES_RIGHT))) {
        int w = TextWidth(hwnd, s, fdc.dc, 0, static_cast<int>(s->text.size()));
        int room = fr.right - fr.left - w;
        // Alignment applies only while the text is narrower than the field. With 40 pixels to
        // spare, right-aligned text moves by 40 and centred text by 20; ES_CENTER wins when both
        // bits are set.
        if (room > 0) x += (style & ES_RIGHT) && !(style & ES_CENTER) ? room : (style & ES_CENTER) ? room / 2 : 0;
    }
    int y = fr.top + (line - s->firstLine) * s->lineHeight;
    return POINT{x, y};
}

// The reverse of PosOf: the character boundary nearest to a point. Points outside the text are
// brought to the nearest existing line, so the result is a valid index, which lets a mouse drag
// leave the window.
int IndexAt(HWND hwnd, EditState* s, POINT pt, int* lineOut = nullptr)
{
    RECT fr = FormatRect(hwnd, s);
    int line = Multi(hwnd) ? s->firstLine + (pt.y - fr.top) / std::max(1, s->lineHeight) : 0;
    // Integer division rounds toward zero, so a point 5 pixels above the rectangle would still
    // count as the first visible line. Choosing the line before it lets a drag upward scroll the
    // text.
    if (pt.y < fr.top && Multi(hwnd)) line = s->firstLine - 1;
    line = std::clamp(line, 0, static_cast<int>(s->lines.size()) - 1);
    if (lineOut) *lineOut = line;
    const Line& l = s->lines[static_cast<size_t>(line)];
    FontDC fdc(hwnd, s);
    // PosOf already includes the scroll offset and the alignment, so the widths below are simply
    // added to it.
    int x0 = PosOf(hwnd, s, l.start).x;
    int best = l.start;
    int prev = x0;
    for (int k = 1; k <= l.length; ++k) {
        int x = x0 + TextWidth(hwnd, s, fdc.dc, l.start, k);
        // The boundary is the middle of the character: for one reaching from 10 to 16, x = 12
        // stays before it and x = 13 goes after it.
        if (pt.x < (prev + x) / 2) break;
        best = l.start + k;
        prev = x;
    }
    return best;
}

void UpdateScrollBars(HWND hwnd, EditState* s)
{
    if (!Multi(hwnd) || !s->vscroll) return;
    // The bar of an edit stays, disabled, when there is nothing to scroll.
    RECT fr = FormatRect(hwnd, s);
    // The range is the last line index and the page is the number of whole lines visible. With 40
    // lines and 10 visible the thumb runs from 0 to 30, the same end that EM_LINESCROLL uses.
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL, 0, static_cast<int>(s->lines.size()) - 1,
                  static_cast<UINT>(std::max<LONG>(1, (fr.bottom - fr.top) / std::max(1, s->lineHeight))), s->firstLine, 0};
    SetScrollInfo(hwnd, SB_VERT, &si, TRUE);
}

// At least 1, so that paging moves the caret even in a field lower than one line.
int VisibleLines(HWND hwnd, EditState* s)
{
    RECT fr = FormatRect(hwnd, s);
    return std::max(1, static_cast<int>((fr.bottom - fr.top) / std::max(1, s->lineHeight)));
}

// Scrolls just far enough to show the caret's line, then sideways if needed. The lines must be up
// to date. Parent notifications and repainting happen only when a scroll position really changed.
void ScrollToCaret(HWND hwnd, EditState* s)
{
    RECT fr = FormatRect(hwnd, s);
    int oldFirst = s->firstLine, oldX = s->xOffset;
    if (Multi(hwnd)) {
        int line = LineOf(s, s->caret);
        int vis = VisibleLines(hwnd, s);
        if (line < s->firstLine) s->firstLine = line;
        else if (line >= s->firstLine + vis) s->firstLine = line - vis + 1;
    }
    // Taken after firstLine is settled, since PosOf depends on it.
    POINT p = PosOf(hwnd, s, s->caret);
    int width = fr.right - fr.left;
    // A quarter of the width is added to the overshoot so that typing at the edge does not scroll
    // on each character. With a width of 200 and a caret 5 pixels past the right edge, the offset
    // grows by 5 + 50 + 1 = 56.
    if (p.x < fr.left) s->xOffset -= (fr.left - p.x) + width / 4;
    else if (p.x >= fr.right) s->xOffset += (p.x - fr.right) + width / 4 + 1;
    s->xOffset = std::max(0, s->xOffset);
    if (s->firstLine != oldFirst) {
        UpdateScrollBars(hwnd, s);
        NotifyParent(hwnd, EN_VSCROLL);
    }
    if (s->xOffset != oldX) NotifyParent(hwnd, EN_HSCROLL);
    if (s->firstLine != oldFirst || s->xOffset != oldX) InvalidateRect(hwnd, nullptr, TRUE);
}

void PlaceCaret(HWND hwnd, EditState* s)
{
    // The system caret is shared by the windows of a thread, so a field without the focus must not
    // move it.
    if (!s->focus) return;
    POINT p = PosOf(hwnd, s, s->caret);
    SetCaretPos(p.x, p.y);
}

// Brings everything derived from the text up to date after an edit. Relayout comes first because
// scrolling, scroll bars and caret placement all read the lines.
void Changed(HWND hwnd, EditState* s, bool notify)
{
    Relayout(hwnd, s);
    ScrollToCaret(hwnd, s);
    UpdateScrollBars(hwnd, s);
    InvalidateRect(hwnd, nullptr, TRUE);
    PlaceCaret(hwnd, s);
    if (notify) {
        // The parent hears of the change last, when text, lines and caret agree, so it can query
        // the field from its handler.
        NotifyParent(hwnd, EN_UPDATE);
        NotifyParent(hwnd, EN_CHANGE);
    }
}

// The common way to move the selection for keys, mouse and EM_SETSEL. Positions outside the text
// are clamped rather than refused, and the caret end is scrolled into view.
void SetSel(HWND hwnd, EditState* s, int anchor, int caret)
{
    int n = static_cast<int>(s->text.size());
    anchor = std::clamp(anchor, 0, n);
    caret = std::clamp(caret, 0, n);
    // Never between the CR and LF of a line break.
    auto fix = [&](int i) { return (i > 0 && i < n && s->text[static_cast<size_t>(i - 1)] == u'\r' && s->text[static_cast<size_t>(i)] == u'\n') ? i - 1 : i; };
    // In "a\r\nb" position 2 lies between CR and LF and becomes 1.
    anchor = fix(anchor);
    caret = fix(caret);
    // An unchanged selection returns here, so it causes neither a scroll nor a repaint.
    if (anchor == s->anchor && caret == s->caret) return;
    s->anchor = anchor;
    s->caret = caret;
    ScrollToCaret(hwnd, s);
    InvalidateRect(hwnd, nullptr, FALSE);
    PlaceCaret(hwnd, s);
}

// Must run before the text is touched. It overwrites the one saved state, so an earlier undo step
// is lost.
void SaveUndo(EditState* s)
{
    s->undoText = s->text;
    s->undoAnchor = s->anchor;
    s->undoCaret = s->caret;
    s->canUndo = true;
}

// Makes text fit the field's style, both for insertions and for text set as a whole. ES_NUMBER is
// not handled here: Char and WM_PASTE check for digits themselves.
std::u16string Filter(HWND hwnd, std::u16string in)
{
    DWORD style = StyleOf(hwnd);
    if (!Multi(hwnd)) {
        // A single line keeps the text up to the first line break.
        size_t nl = in.find_first_of(u"\r\n");
        if (nl != std::u16string::npos) in.resize(nl);
    }
    // Case is changed in place and the length stays the same; ES_UPPERCASE wins when both bits are
    // set.
    if (style & ES_UPPERCASE) CharUpperBuff(in.data(), static_cast<DWORD>(in.size()));
    else if (style & ES_LOWERCASE) CharLowerBuff(in.data(), static_cast<DWORD>(in.size()));
    return in;
}

// Replaces the selection with `in`; false when nothing could be inserted.
bool Replace(HWND hwnd, EditState* s, std::u16string in, bool undoable, bool user)
{
    in = Filter(hwnd, std::move(in));
    int a = SelMin(s), b = SelMax(s);
    // The selection is about to go, so its length counts as free: a limit of 10, a text of 8 and a
    // selection of 3 leave room for 5.
    int room = s->limit - (static_cast<int>(s->text.size()) - (b - a));
    bool truncated = false;
    if (room < static_cast<int>(in.size())) {
        // WM_SETTEXT does not apply the limit, so the text may already exceed it and room may be
        // negative.
        in.resize(static_cast<size_t>(std::max(0, room)));
        truncated = true;
    }
    // With a selection the edit goes on even if nothing can be inserted, because the selected text
    // is still removed.
    if (truncated && in.empty() && a == b) {
        NotifyParent(hwnd, EN_MAXTEXT);
        return false;
    }
    // Callers pass false to extend the previous undo step, as Char does within a typing run, or to
    // leave the saved state alone, as EM_REPLACESEL may.
    if (undoable) SaveUndo(s);
    std::u16string before = s->text;
    int oldA = s->anchor, oldC = s->caret;
    s->text.replace(static_cast<size_t>(a), static_cast<size_t>(b - a), in);
    // The selection collapses to a caret behind the inserted text.
    s->anchor = s->caret = a + static_cast<int>(in.size());
    // A single line without ES_AUTOHSCROLL holds only what fits.
    if (user && !Multi(hwnd) && !(StyleOf(hwnd) & ES_AUTOHSCROLL)) {
        FontDC fdc(hwnd, s);
        RECT fr = FormatRect(hwnd, s);
        // An empty insertion passes whatever the width, so deleting works even in a field whose
        // text is already too wide.
        if (TextWidth(hwnd, s, fdc.dc, 0, static_cast<int>(s->text.size())) > fr.right - fr.left && !in.empty()) {
            // Relayout has not run yet, so putting back the text and both selection ends is enough
            // for the lines to match again.
            s->text = before;
            s->anchor = oldA;
            s->caret = oldC;
            return false;
        }
    }
    s->modified = true;
    Changed(hwnd, s, true);
    if (truncated) NotifyParent(hwnd, EN_MAXTEXT);
    return true;
}

bool IsWordChar(char16_t c) { return IsCharAlphaNumeric(c) || c == u'_'; }

// Skips separators to the left, then the word before them. From the end of "foo bar" it goes to 4,
// then to 0. A line break directly to the left is a stop of its own.
int WordLeft(const EditState* s, int i)
{
    const auto& t = s->text;
    while (i > 0 && !IsWordChar(t[static_cast<size_t>(i - 1)]) && t[static_cast<size_t>(i - 1)] != u'\n') --i;
    if (i > 0 && t[static_cast<size_t>(i - 1)] == u'\n') {
        // A CR LF pair is crossed as one, so the result never falls between its halves.
        if (i - 1 > 0 && t[static_cast<size_t>(i - 2)] == u'\r') return i - 2;
        return i - 1;
    }
    while (i > 0 && IsWordChar(t[static_cast<size_t>(i - 1)])) --i;
    return i;
}

// Passes a word, or a single other character, and then the blanks after it, so the caret lands
// where the next item begins.
int WordRight(const EditState* s, int i)
{
    const auto& t = s->text;
    int n = static_cast<int>(t.size());
    if (i < n && (t[static_cast<size_t>(i)] == u'\r' || t[static_cast<size_t>(i)] == u'\n')) {
        if (t[static_cast<size_t>(i)] == u'\r' && i + 1 < n && t[static_cast<size_t>(i + 1)] == u'\n') return i + 2;
        return i + 1;
    }
    // In "foo, bar" the steps from 0 are 3, at the comma, and then 5, at the "b".
    if (i < n && IsWordChar(t[static_cast<size_t>(i)]))
        while (i < n && IsWordChar(t[static_cast<size_t>(i)])) ++i;
    else if (i < n)
        ++i;
    while (i < n && (t[static_cast<size_t>(i)] == u' ' || t[static_cast<size_t>(i)] == u'\t')) ++i;
    return i;
}

// Selects the word around the index or, if the index is just behind a word, that word. Between
// other characters it takes the one to the right, and at a line break or the end of the text it
// leaves a plain caret.
void SelectWordAt(HWND hwnd, EditState* s, int i)
{
    const auto& t = s->text;
    int n = static_cast<int>(t.size());
    int a = i, b = i;
    if (i < n && IsWordChar(t[static_cast<size_t>(i)])) {
        while (a > 0 && IsWordChar(t[static_cast<size_t>(a - 1)])) --a;
        while (b < n && IsWordChar(t[static_cast<size_t>(b)])) ++b;
    } else if (i > 0 && IsWordChar(t[static_cast<size_t>(i - 1)])) {
        while (a > 0 && IsWordChar(t[static_cast<size_t>(a - 1)])) --a;
    } else if (i < n && t[static_cast<size_t>(i)] != u'\r' && t[static_cast<size_t>(i)] != u'\n') {
        b = i + 1;
    }
    SetSel(hwnd, s, a, b);
}

void Copy(HWND hwnd, EditState* s)
{
    // Returning on an empty selection keeps the clipboard's contents. Masked text is never copied
    // out.
    if (SelMin(s) == SelMax(s) || (StyleOf(hwnd) & ES_PASSWORD)) return;
    PutClipboardText(hwnd, s->text.substr(static_cast<size_t>(SelMin(s)), static_cast<size_t>(SelMax(s) - SelMin(s))));
}

void Undo(HWND hwnd, EditState* s)
{
    if (!s->canUndo) return;
    // Undoing again restores what was undone, as the classic edit does.
    std::swap(s->text, s->undoText);
    // The selection is swapped along with the text, so undo and redo each restore their own.
    // canUndo stays set, which is what makes the second call a redo.
    std::swap(s->anchor, s->undoAnchor);
    std::swap(s->caret, s->undoCaret);
    // Typing after an undo must save a fresh state, or the next undo would go back too far.
    s->typingRun = false;
    s->modified = true;
    int n = static_cast<int>(s->text.size());
    s->anchor = std::min(s->anchor, n);
    s->caret = std::min(s->caret, n);
    Changed(hwnd, s, true);
}

// One stop every 8 average characters: 48 pixels when avgChar is 6. It needs avgChar from
// UpdateMetrics.
void DefaultTabStops(EditState* s)
{
    s->tabStops.clear();
    s->tabStops.push_back(8 * s->avgChar);
}

// Draws into the DC it is given, for both WM_PAINT and WM_PRINTCLIENT. It fills the client area,
// then draws each visible line in the normal colour and the selected part again on top of it.
void Paint(HWND hwnd, EditState* s, HDC dc)
{
    RECT rc;
    GetClientRect(hwnd, &rc);
    bool enabled = IsWindowEnabled(hwnd);
    HBRUSH bg = ControlColor(hwnd, dc, (ReadOnly(hwnd) || !enabled) ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT);
    // Read only after ControlColor, because the parent sets the text colour in the DC while
    // answering that message.
    COLORREF textColor = GetTextColor(dc);
    FillRect(dc, &rc, bg);
    HGDIOBJ oldFont = SelectObject(dc, PaintFont(s->font));
    RECT fr = FormatRect(hwnd, s);
    HRGN clip = CreateRectRgn(fr.left, fr.top, fr.right, fr.bottom);
    if (Multi(hwnd)) {
        DeleteObject(clip);
        // Multi-line text may run on to the bottom of the client area, so a partly visible last
        // line is still drawn.
        clip = CreateRectRgn(fr.left, fr.top, fr.right, std::max(fr.bottom, static_cast<LONG>(rc.bottom)));
    }
    SelectClipRgn(dc, clip);
    SetBkMode(dc, TRANSPARENT);
    // The grey replaces even a colour the parent has chosen.
    if (!enabled) textColor = GetSysColor(COLOR_GRAYTEXT);
    // Without the focus the selection is hidden unless ES_NOHIDESEL asks for it. This is why both
    // focus messages repaint the field.
    bool showSel = (s->focus || (StyleOf(hwnd) & ES_NOHIDESEL)) && SelMin(s) != SelMax(s);
    // One more line for the one cut off at the bottom.
    int vis = VisibleLines(hwnd, s) + 1;
    for (int li = s->firstLine; li < static_cast<int>(s->lines.size()) && li < s->firstLine + vis; ++li) {
        const Line& l = s->lines[static_cast<size_t>(li)];
        POINT p = PosOf(hwnd, s, l.start);
        std::u16string t = Shown(hwnd, s, l.start, l.length);
        SetTextColor(dc, textColor);
        int tabs = static_cast<int>(s->tabStops.size());
        TabbedTextOut(dc, p.x, p.y, t.c_str(), static_cast<int>(t.size()), tabs, tabs ? s->tabStops.data() : nullptr, p.x);
        if (showSel) {
            int a = std::max(SelMin(s), l.start), b = std::min(SelMax(s), l.start + l.length);
            // True when the selection runs over this line's hard break, which is then shown as a
            // strip half a character wide. It makes selected empty lines visible. Soft-wrapped
            // lines have no break characters, so they get no strip.
            bool breakSelected = SelMax(s) > l.start + l.length && SelMin(s) <= l.start + l.length && l.next > l.start + l.length;
            if (a < b || breakSelected) {
                int xa = PosOf(hwnd, s, std::max(a, l.start)).x;
                int xb = a < b ? PosOf(hwnd, s, b).x : xa;
                if (breakSelected) xb += s->avgChar / 2;
                RECT hr{xa, p.y, xb, p.y + s->lineHeight};
                FillRect(dc, &hr, GetSysColorBrush(COLOR_HIGHLIGHT));
                if (a < b) {
                    std::u16string st = Shown(hwnd, s, a, b - a);
                    SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
                    // Tabs are measured from the line's left edge and not from xa, so the selected
                    // text lies exactly over the same characters drawn before.
                    TabbedTextOut(dc, xa, p.y, st.c_str(), static_cast<int>(st.size()), tabs, tabs ? s->tabStops.data() : nullptr,
                                  p.x);
                }
            }
        }
    }
    // Removes the clipping before the DC goes back to the caller, which may draw on with it.
    SelectClipRgn(dc, nullptr);
    DeleteObject(clip);
    SelectObject(dc, oldFont);
}

// For moves made by the user: they end the typing run, and extend keeps the anchor in place so
// that the selection grows or shrinks.
void MoveCaret(HWND hwnd, EditState* s, int to, bool extend)
{
    s->typingRun = false;
    SetSel(hwnd, s, extend ? s->anchor : to, to);
}

// The index delta lines away at about the same x. That x comes from the present caret each time,
// so no column is remembered while passing shorter lines.
int LineStep(HWND hwnd, EditState* s, int index, int delta)
{
    int line = LineOf(s, index);
    int target = std::clamp(line + delta, 0, static_cast<int>(s->lines.size()) - 1);
    // With no line left in that direction the caret goes to the very start or end of the text.
    if (target == line) return delta < 0 ? 0 : (delta > 0 ? static_cast<int>(s->text.size()) : index);
    POINT p = PosOf(hwnd, s, index);
    RECT fr = FormatRect(hwnd, s);
    p.y = fr.top + (target - s->firstLine) * s->lineHeight;
    // Look up the column in the target line without scrolling first.
    int save = s->firstLine;
    int idx = IndexAt(hwnd, s, POINT{p.x, p.y + s->lineHeight / 2});
    s->firstLine = save;
    const Line& tl = s->lines[static_cast<size_t>(target)];
    // Keeps the caret within the target line's text and out of its break.
    return std::clamp(idx, tl.start, tl.start + tl.length);
}

// Returns true when the key was used up, also where it had no effect; false hands it to
// DefWindowProc. Keys that type characters are not handled here but arrive through Char.
bool KeyDown(HWND hwnd, EditState* s, WPARAM vk)
{
    bool shift = KeyIsDown(VK_SHIFT), ctrl = KeyIsDown(VK_CONTROL);
    int n = static_cast<int>(s->text.size());
    bool multi = Multi(hwnd);
    switch (vk) {
    case VK_LEFT:
        // Without Shift or Ctrl a selection just collapses to its left edge, and the caret goes no
        // further.
        if (!shift && SelMin(s) != SelMax(s) && !ctrl) MoveCaret(hwnd, s, SelMin(s), false);
        else {
            int to = ctrl ? WordLeft(s, s->caret) : std::max(0, s->caret - 1);
            // Steps over CR LF as one: in "a\r\nb" the caret goes from 3 to 1.
            if (!ctrl && to > 0 && s->text[static_cast<size_t>(to)] == u'\n' && s->text[static_cast<size_t>(to - 1)] == u'\r') --to;
            MoveCaret(hwnd, s, to, shift);
        }
        return true;
    case VK_RIGHT:
        if (!shift && SelMin(s) != SelMax(s) && !ctrl) MoveCaret(hwnd, s, SelMax(s), false);
        else {
            int to = ctrl ? WordRight(s, s->caret) : std::min(n, s->caret + 1);
            // The same pair crossed to the right: from 1 to 3 in "a\r\nb".
            if (!ctrl && s->caret < n && s->text[static_cast<size_t>(s->caret)] == u'\r' && to < n && s->text[static_cast<size_t>(to)] == u'\n') ++to;
            MoveCaret(hwnd, s, to, shift);
        }
        return true;
    case VK_UP:
    case VK_DOWN:
        if (!multi) {
            // Up and Down move like Left and Right on a single line.
            return KeyDown(hwnd, s, vk == VK_UP ? VK_LEFT : VK_RIGHT);
        }
        MoveCaret(hwnd, s, LineStep(hwnd, s, s->caret, vk == VK_UP ? -1 : 1), shift);
        return true;
    case VK_PRIOR:
    case VK_NEXT:
        // Taken but ignored, since a single line has no pages.
        if (!multi) return true;
        MoveCaret(hwnd, s, LineStep(hwnd, s, s->caret, (vk == VK_PRIOR ? -1 : 1) * VisibleLines(hwnd, s)), shift);
        return true;
    case VK_HOME: {
        int to = ctrl || !multi ? 0 : s->lines[static_cast<size_t>(LineOf(s, s->caret))].start;
        MoveCaret(hwnd, s, to, shift);
        return true;
    }
    case VK_END: {
        const Line& l = s->lines[static_cast<size_t>(LineOf(s, s->caret))];
        MoveCaret(hwnd, s, ctrl || !multi ? n : l.start + l.length, shift);
        return true;
    }
    case VK_DELETE:
        if (ReadOnly(hwnd)) return true;
        if (shift) {
            // Sent as a message so that the key and WM_CUT share one path with its checks.
            SendMessage(hwnd, WM_CUT, 0, 0);
            return true;
        }
        s->typingRun = false;
        if (SelMin(s) == SelMax(s)) {
            if (s->caret >= n) return true;
            int end = ctrl ? WordRight(s, s->caret) : s->caret + 1;
            if (!ctrl && s->text[static_cast<size_t>(s->caret)] == u'\r' && end < n && s->text[static_cast<size_t>(end)] == u'\n') ++end;
            // The characters to delete are first made the selection, which Replace then erases.
            // The undo state saved there holds this range, so an undo shows it selected again.
            s->anchor = end;
        }
        Replace(hwnd, s, u"", true, true);
        return true;
    case VK_INSERT:
        if (ctrl) SendMessage(hwnd, WM_COPY, 0, 0);
        else if (shift) SendMessage(hwnd, WM_PASTE, 0, 0);
        return true;
    // Not an editing key of this field, so the caller passes it on.
    default: return false;
    }
}

// Handles what WM_CHAR delivers. Ctrl with a letter arrives as a control code and is turned into
// the matching edit message, so keyboard, menu and program code take the same path.
void Char(HWND hwnd, EditState* s, char16_t c)
{
    bool ctrl = KeyIsDown(VK_CONTROL);
    switch (c) {
    case 1: SetSel(hwnd, s, 0, static_cast<int>(s->text.size())); return;  // Ctrl+A
    case 3: SendMessage(hwnd, WM_COPY, 0, 0); return;                        // Ctrl+C
    case 0x16: SendMessage(hwnd, WM_PASTE, 0, 0); return;                    // Ctrl+V
    case 0x18: SendMessage(hwnd, WM_CUT, 0, 0); return;                      // Ctrl+X
    case 0x1A: SendMessage(hwnd, WM_UNDO, 0, 0); return;                     // Ctrl+Z
    default: break;
    }
    // Comes after the shortcuts, so selecting all and copying still work in a read-only field.
    if (ReadOnly(hwnd)) return;
    if (c == 8) {
        s->typingRun = false;
        // With a selection Backspace removes just that; otherwise the characters before the caret
        // are selected first, a CR LF pair as one.
        if (SelMin(s) == SelMax(s)) {
            if (s->caret == 0) return;
            int from = ctrl ? WordLeft(s, s->caret) : s->caret - 1;
            if (!ctrl && from > 0 && s->text[static_cast<size_t>(from)] == u'\n' && s->text[static_cast<size_t>(from - 1)] == u'\r') --from;
            s->anchor = from;
        }
        Replace(hwnd, s, u"", true, true);
        return;
    }
    std::u16string in;
    if (c == u'\r' || c == u'\n') {
        // Single-line fields ignore Enter; in multi-line ones it is stored as CR LF.
        if (!Multi(hwnd)) return;
        in = u"\r\n";
    } else if (c == u'\t') {
        if (!Multi(hwnd)) return;
        in = u"\t";
    } else if (c < 0x20 || c == 0x7F) {
        return;
    } else {
        // Only typed characters are held to digits here, and a refused one beeps without touching
        // the text or selection.
        if ((StyleOf(hwnd) & ES_NUMBER) && !(c >= u'0' && c <= u'9')) {
            MessageBeep(0);
            return;
        }
        in.assign(1, c);
    }
    // Later characters of a run do not save again, so typing "abc" is undone in one step. Typing
    // over a selection starts a new step, as the replaced text has to be recoverable.
    bool group = s->typingRun && SelMin(s) == SelMax(s);
    // The run starts only after a successful insertion, so a refused character does not join later
    // ones to an old undo state.
    if (Replace(hwnd, s, in, !group, true)) s->typingRun = true;
}

} // namespace

// The standard menu of a text field: the message each item sends is its command id.
void ShowContextMenu(HWND hwnd, EditState* s, LPARAM lParam)
{
    // The field takes the focus first, so its selection is visible while the menu is open.
    if (GetFocus() != hwnd) SetFocus(hwnd);
    POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    if (lParam == -1) {
        // From the keyboard: at the control's top-left corner.
        RECT r;
        GetWindowRect(hwnd, &r);
        p = POINT{r.left + 4, r.top + 4};
    }
    bool readOnly = ReadOnly(hwnd);
    bool password = (StyleOf(hwnd) & ES_PASSWORD) != 0;
    bool selection = SelMin(s) != SelMax(s);
    // Select All is greyed out when the whole text is already selected.
    bool all = SelMin(s) == 0 && SelMax(s) == static_cast<int>(s->text.size());
    auto on = [](bool b) { return b ? MF_ENABLED : MF_GRAYED; };
    HMENU m = CreatePopupMenu();
    AppendMenu(m, MF_STRING | on(s->canUndo && !readOnly), WM_UNDO, u"&Undo");
    AppendMenu(m, MF_SEPARATOR, 0, nullptr);
    AppendMenu(m, MF_STRING | on(selection && !readOnly && !password), WM_CUT, u"Cu&t");
    AppendMenu(m, MF_STRING | on(selection && !password), WM_COPY, u"&Copy");
    AppendMenu(m, MF_STRING | on(!readOnly && IsClipboardFormatAvailable(CF_UNICODETEXT)), WM_PASTE, u"&Paste");
    AppendMenu(m, MF_STRING | on(selection && !readOnly), WM_CLEAR, u"&Delete");
    AppendMenu(m, MF_SEPARATOR, 0, nullptr);
    AppendMenu(m, MF_STRING | on(!s->text.empty() && !all), EM_SETSEL, u"Select &All");
    // TPM_RETURNCMD makes the call return the chosen id instead of sending WM_COMMAND; 0 means
    // that the menu was dismissed.
    UINT cmd = static_cast<UINT>(TrackPopupMenu(m, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, p.x, p.y, 0, hwnd, nullptr));
    DestroyMenu(m);
    // Messages are handled while the menu is open, so the window and its state may be gone by now.
    // Nothing below touches the state directly.
    if (!IsWindow(hwnd)) return;
    // EM_SETSEL serves as the id of Select All and needs its own arguments, 0 and -1 for the whole
    // text.
    if (cmd == EM_SETSEL)
        SendMessage(hwnd, EM_SETSEL, 0, -1);
    else if (cmd == WM_UNDO)
        SendMessage(hwnd, EM_UNDO, 0, 0);
    else if (cmd)
        SendMessage(hwnd, cmd, 0, 0);
}

// Routes messages to the helpers above, with the window's EditState as the only state. Messages
// that come before WM_NCCREATE or after WM_NCDESTROY find no state and get the default handling.
LRESULT CALLBACK EditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* s = StateOf<EditState>(hwnd);
    if (!s && msg != WM_NCCREATE) return DefWindowProc(hwnd, msg, wParam, lParam);
    switch (msg) {
    case WM_NCCREATE: {
        s = new EditState;
        SetStateOf(hwnd, s);
        auto* cs = reinterpret_cast<CREATESTRUCT*>(lParam);
        DWORD style = static_cast<DWORD>(cs->style);
        s->vscroll = (style & WS_VSCROLL) != 0;
        // A multi-line edit without a horizontal scroll bar or auto-scroll wraps.
        if (style & ES_PASSWORD) s->passwordChar = u'*';
        // Multi-line fields are never masked. Shown also tests the style bit, so clearing that is
        // enough although passwordChar is set.
        if ((style & ES_MULTILINE) && (style & ES_PASSWORD)) SetWindowLong(hwnd, GWL_STYLE, static_cast<LONG>(style & ~ES_PASSWORD));
        if (style & ES_MULTILINE) s->limit = kMaxLimit;
        // The order matters: tab stops need the average width, and Relayout needs both stops and
        // text.
        UpdateMetrics(hwnd, s);
        DefaultTabStops(s);
        // The name may be a resource ordinal in place of a string pointer, and must not be read as
        // text then.
        if (cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) s->text = Filter(hwnd, cs->lpszName);
        Relayout(hwnd, s);
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
    case WM_NCDESTROY:
        // The slot is cleared before the delete, so a later message cannot reach the freed state.
        SetStateOf(hwnd, nullptr);
        delete s;
        return DefWindowProc(hwnd, msg, wParam, lParam);
    // The client area has its real size only now, so lines wrapped during WM_NCCREATE are laid out
    // again.
    case WM_CREATE: Relayout(hwnd, s); UpdateScrollBars(hwnd, s); return 0;
    // A new width moves the soft breaks and a new height changes the scroll page.
    case WM_SIZE: Relayout(hwnd, s); UpdateScrollBars(hwnd, s); InvalidateRect(hwnd, nullptr, TRUE); return 0;
    case WM_GETDLGCODE: {
        LRESULT r = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
        // Lets a multi-line field receive Enter and Tab, which the dialog would otherwise use
        // itself.
        if (Multi(hwnd)) r |= DLGC_WANTALLKEYS;
        if (lParam) {
            s->dialogMode = true;
            auto* m = reinterpret_cast<const MSG*>(lParam);
            if (m->message == WM_KEYDOWN && Multi(hwnd)) {
                // Escape always, and Enter without ES_WANTRETURN, belong to the dialog.
                if (m->wParam == VK_ESCAPE || (m->wParam == VK_RETURN && !(StyleOf(hwnd) & ES_WANTRETURN)))
                    r &= ~DLGC_WANTALLKEYS;
            }
        }
        return r;
    }
    // Paint fills the whole client area, so erasing first would only add flicker.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        // The caret is drawn by inverting pixels, so painting beneath a visible one would leave
        // traces.
        HideCaret(hwnd);
        Paint(hwnd, s, dc);
        ShowCaret(hwnd);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_PRINTCLIENT: Paint(hwnd, s, reinterpret_cast<HDC>(wParam)); return 0;
    case WM_SETFONT:
        // Only the handle is kept; the sender still owns the font, and WM_NCDESTROY does not
        // delete it.
        s->font = reinterpret_cast<HFONT>(wParam);
        UpdateMetrics(hwnd, s);
        DefaultTabStops(s);
        // A third of the average width but at least 1, so avgChar 7 gives 2. This replaces margins
        // set earlier by EM_SETMARGINS.
        s->leftMargin = s->rightMargin = std::max(1, s->avgChar / 3);
        Relayout(hwnd, s);
        if (s->focus) {
            // The caret's height is fixed when it is created, so a new line height needs a new
            // caret.
            CreateCaret(hwnd, nullptr, 1, s->lineHeight);
            PlaceCaret(hwnd, s);
            ShowCaret(hwnd);
        }
        if (LOWORD(lParam)) InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(s->font);
    case WM_SETTEXT: {
        auto* t = reinterpret_cast<LPCWSTR>(lParam);
        // The whole field starts over: selection, scrolling, undo and the modified flag are reset
        // along with the text. The length limit is not applied, and a null pointer clears the
        // text.
        s->text = Filter(hwnd, t ? std::u16string(t) : std::u16string());
        s->anchor = s->caret = 0;
        s->firstLine = 0;
        s->xOffset = 0;
        s->canUndo = false;
        s->typingRun = false;
        s->modified = false;
        // Only single-line fields report EN_UPDATE and EN_CHANGE for text set this way.
        Changed(hwnd, s, !Multi(hwnd));
        return TRUE;
    }
    case WM_GETTEXT: {
        if (!lParam || wParam == 0) return 0;
        auto* buf = reinterpret_cast<LPWSTR>(lParam);
        // wParam counts the terminating zero, so a buffer of 5 receives at most 4 characters.
        size_t n = std::min(s->text.size(), static_cast<size_t>(wParam) - 1);
        std::copy_n(s->text.data(), n, buf);
        buf[n] = 0;
        return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(s->text.size());
    case WM_ENABLE: InvalidateRect(hwnd, nullptr, TRUE); return 0;
    case WM_SETFOCUS:
        s->focus = true;
        // The caret belongs to whichever window has the focus, so it is created here and destroyed
        // in WM_KILLFOCUS.
        CreateCaret(hwnd, nullptr, 1, s->lineHeight);
        PlaceCaret(hwnd, s);
        ShowCaret(hwnd);
        InvalidateRect(hwnd, nullptr, FALSE);
        NotifyParent(hwnd, EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        s->focus = false;
        // A drag does not outlive the loss of focus.
        s->selecting = false;
        DestroyCaret();
        InvalidateRect(hwnd, nullptr, FALSE);
        NotifyParent(hwnd, EN_KILLFOCUS);
        return 0;
    case WM_KEYDOWN:
        // Drops a mark left by a Tab whose WM_CHAR never came, which would otherwise swallow this
        // key's character.
        s->swallowChar = false;
        if (s->dialogMode && Multi(hwnd)) {
            HWND parent = GetParent(hwnd);
            if (wParam == VK_TAB && !KeyIsDown(VK_CONTROL) && parent) {
                // A nonzero wParam, here Shift held down, moves to the previous control and zero
                // to the next.
                SendMessage(parent, WM_NEXTDLGCTL, KeyIsDown(VK_SHIFT), 0);
                s->swallowChar = true;
                return 0;
            }
        }
        if (KeyDown(hwnd, s, wParam)) return 0;
        return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_CHAR:
        if (s->swallowChar) {
            s->swallowChar = false;
            return 0;
        }
        Char(hwnd, s, static_cast<char16_t>(wParam));
        return 0;
    case WM_LBUTTONDOWN: {
        if (GetFocus() != hwnd) SetFocus(hwnd);
        int i = IndexAt(hwnd, s, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        MoveCaret(hwnd, s, i, (wParam & MK_SHIFT) != 0);
        s->selecting = true;
        // With the capture, mouse moves outside the window still reach the field and extend the
        // selection.
        SetCapture(hwnd);
        return 0;
    }
    case WM_LBUTTONDBLCLK: {
        int i = IndexAt(hwnd, s, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        SelectWordAt(hwnd, s, i);
        return 0;
    }
    case WM_MOUSEMOVE:
        if (s->selecting && GetCapture() == hwnd) {
            int i = IndexAt(hwnd, s, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
            SetSel(hwnd, s, s->anchor, i);
        }
        return 0;
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED:
        if (s->selecting) {
            // Cleared before ReleaseCapture, because that call sends WM_CAPTURECHANGED back to
            // this case.
            s->selecting = false;
            if (msg == WM_LBUTTONUP && GetCapture() == hwnd) ReleaseCapture();
        }
        return 0;
    case WM_CONTEXTMENU: ShowContextMenu(hwnd, s, lParam); return 0;
    case WM_SETCURSOR:
        if (LOWORD(lParam) == HTCLIENT) {
            SetCursor(LoadCursor(nullptr, IDC_IBEAM));
            return TRUE;
        }
        return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_VSCROLL:
    case WM_HSCROLL:
    case WM_MOUSEWHEEL:
        if (Multi(hwnd)) {
            int delta = 0;
            // One notch away from the user is 120 and gives -3, three lines up. The division comes
            // first, so less than a full notch gives 0.
            if (msg == WM_MOUSEWHEEL) delta = -GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA * 3;
            else if (msg == WM_VSCROLL) {
                switch (LOWORD(wParam)) {
                case SB_LINEUP: delta = -1; break;
                case SB_LINEDOWN: delta = 1; break;
                case SB_PAGEUP: delta = -VisibleLines(hwnd, s); break;
                case SB_PAGEDOWN: delta = VisibleLines(hwnd, s); break;
                case SB_THUMBTRACK:
                // The thumb reports an absolute line, which is turned into a distance from the
                // present one.
                case SB_THUMBPOSITION: delta = static_cast<int>(HIWORD(wParam)) - s->firstLine; break;
                case SB_TOP: delta = -s->firstLine; break;
                // Deliberately too far; EM_LINESCROLL cuts it back to the last page.
                case SB_BOTTOM: delta = static_cast<int>(s->lines.size()); break;
                default: break;
                }
            }
            // Clamping, the notification and the scroll bar update are left to that one message.
            if (delta) SendMessage(hwnd, EM_LINESCROLL, 0, delta);
        }
        return 0;
    case WM_CUT:
        if (ReadOnly(hwnd) || (StyleOf(hwnd) & ES_PASSWORD)) return 0;
        Copy(hwnd, s);
        if (SelMin(s) != SelMax(s)) {
            s->typingRun = false;
            // The last argument is false for edits made by message, which exempts them from the
            // check that a single line fits its width.
            Replace(hwnd, s, u"", true, false);
        }
        return 0;
    case WM_COPY: Copy(hwnd, s); return 0;
    case WM_PASTE: {
        if (ReadOnly(hwnd)) return 0;
        std::u16string t;
        if (!GetClipboardText(hwnd, &t)) return 0;
        // Other characters are dropped and the digits kept: "1a2" is pasted as "12".
        if (StyleOf(hwnd) & ES_NUMBER)
            t.erase(std::remove_if(t.begin(), t.end(), [](char16_t c) { return c < u'0' || c > u'9'; }), t.end());
        s->typingRun = false;
        Replace(hwnd, s, t, true, false);
        return 0;
    }
    case WM_CLEAR:
        if (ReadOnly(hwnd) || SelMin(s) == SelMax(s)) return 0;
        s->typingRun = false;
        Replace(hwnd, s, u"", true, false);
        return 0;
    case WM_UNDO:
    case EM_UNDO:
        if (!s->canUndo) return FALSE;
        Undo(hwnd, s);
        return TRUE;
    case EM_CANUNDO: return s->canUndo ? TRUE : FALSE;
    case EM_EMPTYUNDOBUFFER:
        s->canUndo = false;
        s->typingRun = false;
        s->undoText.clear();
        return 0;
    case EM_GETSEL: {
        DWORD a = static_cast<DWORD>(SelMin(s)), b = static_cast<DWORD>(SelMax(s));
        if (wParam) *reinterpret_cast<DWORD*>(wParam) = a;
        if (lParam) *reinterpret_cast<DWORD*>(lParam) = b;
        // Positions above 65535 do not fit the packed result, so it is -1, while the pointers have
        // already received the full values.
        if (a > 0xFFFF || b > 0xFFFF) return -1;
        return MAKELONG(a, b);
    }
    case EM_SETSEL: {
        int a = static_cast<int>(wParam), b = static_cast<int>(lParam);
        int n = static_cast<int>(s->text.size());
        s->typingRun = false;
        // A start of -1 removes the selection and leaves the caret where it is.
        if (a == -1) {
            SetSel(hwnd, s, s->caret, s->caret);
            return 0;
        }
        // Other negative values mean the end of the text, so 0 and -1 select everything.
        if (a < 0) a = n;
        if (b < 0) b = n;
        SetSel(hwnd, s, a, b);
        return 0;
    }
    case EM_REPLACESEL: {
        auto* t = reinterpret_cast<LPCWSTR>(lParam);
        s->typingRun = false;
        // wParam decides whether the change can be undone. ES_READONLY is not tested, so a program
        // can still write into a read-only field.
        Replace(hwnd, s, t ? std::u16string(t) : std::u16string(), wParam != 0, false);
        return 0;
    }
    case EM_LIMITTEXT:
        // Zero asks for the largest limit. Text already longer is not cut; the limit counts at the
        // next insertion.
        s->limit = wParam == 0 ? kMaxLimit : static_cast<int>(std::min<WPARAM>(wParam, kMaxLimit));
        return 0;
    case EM_GETLIMITTEXT: return s->limit;
    case EM_GETLINECOUNT: return Multi(hwnd) ? static_cast<LRESULT>(s->lines.size()) : 1;
    case EM_LINEINDEX: {
        if (!Multi(hwnd)) return static_cast<int>(wParam) <= 0 ? 0 : -1;
        int line = static_cast<int>(wParam);
        // -1 stands for the line holding the caret.
        if (line == -1) line = LineOf(s, s->caret);
        if (line < 0 || line >= static_cast<int>(s->lines.size())) return -1;
        return s->lines[static_cast<size_t>(line)].start;
    }
    case EM_LINELENGTH: {
        int i = static_cast<int>(wParam);
        if (i == -1) {
            // The unselected part of the lines the selection touches.
            const Line& la = s->lines[static_cast<size_t>(LineOf(s, SelMin(s)))];
            const Line& lb = s->lines[static_cast<size_t>(LineOf(s, SelMax(s)))];
            // For "hello world" on one line with 2 to 5 selected, it is 2 before the selection
            // plus 11 - 5 = 6 after it, 8 in all.
            return (SelMin(s) - la.start) + (lb.start + lb.length - SelMax(s));
        }
        if (i < 0 || i > static_cast<int>(s->text.size())) return 0;
        return s->lines[static_cast<size_t>(LineOf(s, i))].length;
    }
    case EM_LINEFROMCHAR: {
        if (!Multi(hwnd)) return 0;
        int i = static_cast<int>(wParam);
        if (i == -1) i = s->caret;
        i = std::clamp(i, 0, static_cast<int>(s->text.size()));
        return LineOf(s, i);
    }
    case EM_GETLINE: {
        auto* buf = reinterpret_cast<LPWSTR>(lParam);
        if (!buf) return 0;
        int line = Multi(hwnd) ? static_cast<int>(wParam) : 0;
        if (line < 0 || line >= static_cast<int>(s->lines.size())) return 0;
        // The caller puts the buffer's size into its first word, which must be read before the
        // copy overwrites it.
        int room = *reinterpret_cast<const WORD*>(buf);
        const Line& l = s->lines[static_cast<size_t>(line)];
        int n = std::min(room, l.length);
        std::copy_n(s->text.data() + l.start, n, buf);
        // The terminating zero is written only if there is room, so callers have to go by the
        // returned count.
        if (n < room) buf[n] = 0;
        return n;
    }
    case EM_GETFIRSTVISIBLELINE:
        // A single line has no line number to give, so it answers the index of the character at
        // its left edge.
        if (Multi(hwnd)) return s->firstLine;
        return IndexAt(hwnd, s, POINT{FormatRect(hwnd, s).left, FormatRect(hwnd, s).top});
    case EM_LINESCROLL: {
        if (!Multi(hwnd)) return FALSE;
        int old = s->firstLine;
        // Stops with the last page full: 40 lines with 10 visible allow 30 as the first line.
        int maxFirst = std::max(0, static_cast<int>(s->lines.size()) - VisibleLines(hwnd, s));
        // If the first line is already beyond that, its present value is allowed too, so scrolling
        // down does not jump back.
        s->firstLine = std::clamp(s->firstLine + static_cast<int>(lParam), 0, std::max(maxFirst, old));
        // wParam counts characters, converted to pixels by the average width.
        s->xOffset = std::max(0, s->xOffset + static_cast<int>(wParam) * s->avgChar);
        if (s->firstLine != old) NotifyParent(hwnd, EN_VSCROLL);
        UpdateScrollBars(hwnd, s);
        InvalidateRect(hwnd, nullptr, TRUE);
        PlaceCaret(hwnd, s);
        return TRUE;
    }
    case EM_SCROLL: {
        if (!Multi(hwnd)) return FALSE;
        int delta = 0;
        switch (wParam) {
        case SB_LINEUP: delta = -1; break;
        case SB_LINEDOWN: delta = 1; break;
        case SB_PAGEUP: delta = -VisibleLines(hwnd, s); break;
        case SB_PAGEDOWN: delta = VisibleLines(hwnd, s); break;
        default: return FALSE;
        }
        int old = s->firstLine;
        SendMessage(hwnd, EM_LINESCROLL, 0, delta);
        // Reports the lines really scrolled, which near either end may be fewer than asked for.
        return MAKELRESULT(static_cast<WORD>(s->firstLine - old), TRUE);
    }
    case EM_SCROLLCARET: ScrollToCaret(hwnd, s); PlaceCaret(hwnd, s); return TRUE;
    case EM_GETMODIFY: return s->modified ? TRUE : FALSE;
    case EM_SETMODIFY: s->modified = wParam != 0; return 0;
    case EM_SETREADONLY: {
        DWORD style = StyleOf(hwnd);
        // The style bit is the only record of this state, and ReadOnly reads it afresh on each
        // call.
        SetWindowLong(hwnd, GWL_STYLE, static_cast<LONG>(wParam ? (style | ES_READONLY) : (style & ~ES_READONLY)));
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    }
    case EM_SETPASSWORDCHAR: {
        if (Multi(hwnd)) return 0;
        DWORD style = StyleOf(hwnd);
        s->passwordChar = static_cast<char16_t>(wParam);
        // Mask and style bit change together, as Shown masks only when both are set; 0 shows the
        // plain text again.
        SetWindowLong(hwnd, GWL_STYLE, static_cast<LONG>(wParam ? (style | ES_PASSWORD) : (style & ~ES_PASSWORD)));
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    }
    case EM_GETPASSWORDCHAR: return (StyleOf(hwnd) & ES_PASSWORD) ? s->passwordChar : 0;
    case EM_SETMARGINS: {
        int fontMargin = std::max(1, s->avgChar / 3);
        // EC_USEFONTINFO selects the same margin that WM_SETFONT computes. Only the sides named in
        // wParam change.
        if (wParam & EC_LEFTMARGIN) s->leftMargin = LOWORD(lParam) == EC_USEFONTINFO ? fontMargin : LOWORD(lParam);
        if (wParam & EC_RIGHTMARGIN) s->rightMargin = HIWORD(lParam) == EC_USEFONTINFO ? fontMargin : HIWORD(lParam);
        Relayout(hwnd, s);
        InvalidateRect(hwnd, nullptr, TRUE);
        PlaceCaret(hwnd, s);
        return 0;
    }
    case EM_GETMARGINS: return MAKELONG(s->leftMargin, s->rightMargin);
    case EM_GETRECT:
        if (lParam) *reinterpret_cast<RECT*>(lParam) = FormatRect(hwnd, s);
        return 0;
    case EM_SETRECT:
    case EM_SETRECTNP:
        if (!Multi(hwnd) && msg == EM_SETRECTNP) return 0;
        if (lParam) {
            s->formatRect = *reinterpret_cast<const RECT*>(lParam);
            s->hasFormatRect = true;
        } else {
            // A null rectangle returns to the one computed from client area and margins.
            s->hasFormatRect = false;
        }
        Relayout(hwnd, s);
        if (msg == EM_SETRECT) InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case EM_POSFROMCHAR: {
        int i = static_cast<int>(wParam);
        if (i < 0 || i >= static_cast<int>(s->text.size())) return -1;
        POINT p = PosOf(hwnd, s, i);
        // Each coordinate is cut to 16 bits, so a caller must read them as signed for positions
        // scrolled out to the left or top.
        return MAKELONG(static_cast<WORD>(p.x), static_cast<WORD>(p.y));
    }
    case EM_CHARFROMPOS: {
        int line = 0;
        int i = IndexAt(hwnd, s, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, &line);
        // Index and line share one 32-bit result, so each keeps just its low 16 bits.
        return MAKELONG(static_cast<WORD>(i), static_cast<WORD>(line));
    }
    case EM_SETTABSTOPS: {
        if (!Multi(hwnd)) return FALSE;
        auto* stops = reinterpret_cast<const INT*>(lParam);
        LONG units = GetDialogBaseUnits();
        // Stops come in dialog units, four to an average character: 32 units with avgChar 6 are 32
        // * 6 / 4 = 48 pixels.
        int bx = LOWORD(units) > 0 ? s->avgChar : 6;
        s->tabStops.clear();
        if (wParam == 0 || !stops) DefaultTabStops(s);
        else
            for (WPARAM k = 0; k < wParam; ++k) s->tabStops.push_back(stops[k] * bx / 4);
        // Tab widths affect where lines wrap, so new stops need a new layout.
        Relayout(hwnd, s);
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    }
    case EM_GETHANDLE:
    case EM_SETHANDLE:
    case EM_FMTLINES: return 0;
    case EM_GETTHUMB: return s->firstLine;
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

} // namespace vesk::ctl
