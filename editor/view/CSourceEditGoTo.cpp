// Go To a line and the matching of group delimiters: the commands and the
// forward and backward scans that smart indentation, the double click and
// the tags' bracket searches share.
#include "editor/view/CSourceEdit.h"

#include "editor/dialogs/CGoToDialog.h"
#include "editor/document/CSourceDoc.h"
#include "editor/lines/CLineData.h"
#include "editor/lines/CSyntaxColorItem.h"
#include "editor/lines/ColorRange.h"
#include "editor/lines/SyntaxColors.h"
#include "editor/view/EditorMessages.h"
#include "framework/FrameworkMessageIds.h"
#include "languages/tags/CTagHost.h"

#include "app/shared/MainWndMessaging.h"
#include "platform/base/wstring.h"
#include "platform/mfc/CCmdUI.h"
#include "platform/mfc/CFrameWnd.h"
#include "platform/win/winuser.h"

#include <algorithm>
#include <cwctype>

namespace {

// Each set is built in a buffer of 20 characters with its terminator: a
// language's own delimiters count at most 15.
constexpr int kSetBuffer = 20;

// The built-in sets have 4 characters, which leaves 19 - 4 = 15 for the language's own. Openers
// and closers are paired by index, '<' with '>' at 0 up to '(' with ')' at 3, so both built-in
// strings must keep the same order and length.
CString DelimiterSet(LPCTSTR builtIn, const CString& own)
{
    CString set(builtIn);
    set += own.Left(kSetBuffer - 1 - set.GetLength());
    return set;
}

// A null text counts as length 0, which TextAt refuses to match.
int TextLength(LPCTSTR text) { return text ? lstrlen(text) : 0; }

// The test of ch comes first because wcschr also finds the terminator: character 0 would otherwise
// be in every set.
bool InSet(LPCTSTR set, TCHAR ch) { return ch && set && wcschr(set, ch); }

// Whether `text` stands in the line at `index`, whole.
bool TextAt(const CLineData* line, int index, LPCTSTR text, int length, bool ignoreCase)
{
    // An empty text matches nowhere. The scans rely on this when a language has no line comment or
    // block comment marker, since a match of length 0 would not move them on.
    if (length <= 0 || index < 0 || index + length > line->m_nLength) return false;
    for (int k = 0; k < length; ++k) {
        TCHAR a = line->m_pText.At(size_t(index + k)), b = text[k];
        if (ignoreCase) {
            a = static_cast<TCHAR>(std::towlower(a));
            b = static_cast<TCHAR>(std::towlower(b));
        }
        if (a != b) return false;
    }
    return true;
}

// Tabs and the other control characters below the space count as blank too.
bool IsBlankOrControl(TCHAR ch) { return ch <= u' '; }

// Gives the line's length for a blank or empty line, so a loop that starts there and runs to the
// length does nothing.
int LineFirstNonBlank(const CLineData* line)
{
    int i = 0;
    while (i < line->m_nLength && IsBlankOrControl(line->m_pText.At(size_t(i)))) ++i;
    return i;
}

// The last occurrence of `text` that lies wholly inside [from, to) of the line.
int FindLastOccurrence(const CLineData* line, LPCTSTR text, int from, int to)
{
    const int length = TextLength(text);
    if (length == 0) return -1;
    to = std::min(to, line->m_nLength);
    // With a text of 2 characters and the range [0, 10), the first index tried is 8, as a match at
    // 9 would reach past the range.
    for (int i = to - length; i >= std::max(from, 0); --i)
        if (TextAt(line, i, text, length, false)) return i;
    return -1;
}

// The colour elements that tell strings and comments apart while scanning
// backward; looked up once per search.
struct ScanElements {
    // The scans compare these pointers with the colour of a range by identity, not by name.
    CSyntaxColorItem* comment = FindSyntaxColor(u"comment");
    CSyntaxColorItem* lineComment = FindSyntaxColor(u"line comment");
    CSyntaxColorItem* quoted = FindSyntaxColor(u"quoted string");
    CSyntaxColorItem* plain = FindSyntaxColor(u"plain text");
};

// Null for an index outside the line and for a character that no colour range covers.
CSyntaxColorItem* ElementAt(const CLineData* line, int index)
{
    if (index < 0 || index >= line->m_nLength) return nullptr;
    const ColorRange* range = line->FindColorRangeCovering(index, nullptr);
    return range ? range->pColor : nullptr;
}

// Only FindMatchForward tells the three quoted states apart. The other scans use Double for any
// quoted text and keep the closing character in a variable of their own.
enum class ScanState { Plain, Single, Double, Literal, Comment };

// The character that closes the quoted text a state stands in.
TCHAR ClosingQuoteOf(ScanState state)
{
    // Plain and Comment also get the slash, but StepInsideCommentOrQuote does not look at the
    // quote in those two states.
    return state == ScanState::Single ? u'\'' : state == ScanState::Double ? u'"' : u'/';
}

// One step of a scan inside a block comment or a quoted text: past the
// comment's end or the closing quote (back to plain), past an escaped
// character, or one character on. False in the plain state, where the
// caller looks at the character itself.
bool StepInsideCommentOrQuote(const CLineData* line, int& i, ScanState& state, TCHAR quote,
                              const CString& commentClose, TCHAR escape, bool ignoreCase)
{
    if (state == ScanState::Plain) return false;
    if (state == ScanState::Comment) {
        const int cc = commentClose.GetLength();
        // The index moves past the whole marker, so its last character is not read again as plain
        // text.
        if (TextAt(line, i, commentClose, cc, ignoreCase)) {
            state = ScanState::Plain;
            i += cc;
        } else {
            ++i;
        }
        return true;
    }
    const TCHAR ch = line->m_pText.At(size_t(i));
    if (escape && ch == escape && i + 1 < line->m_nLength &&
        (line->m_pText.At(size_t(i + 1)) == quote || line->m_pText.At(size_t(i + 1)) == escape)) {
        i += 2;
        return true;
    }
    if (ch == quote) state = ScanState::Plain;
    ++i;
    return true;
}

} // namespace

// --- Supporting operations -------------------------------------------------------------

bool CSourceEdit::IsRegexLiteralStart(const CLineData* line, int index)
{
    // Tells a literal from a division by what stands before the slash, blanks and tabs aside: an
    // opening parenthesis or an equals sign. So the first slash in x = /ab/ qualifies and the one
    // in a / b does not. A slash at index 0 has nothing before it and is refused.
    if (!line || index <= 0 || index > line->m_nLength) return false;
    int i = index - 1;
    while (i >= 0 && (line->m_pText.At(size_t(i)) == u' ' || line->m_pText.At(size_t(i)) == u'\t')) --i;
    return i >= 0 && (line->m_pText.At(size_t(i)) == u'(' || line->m_pText.At(size_t(i)) == u'=');
}

// Finds the first line comment marker outside quotes and block comments, or the line's length if
// there is none. For s = "//"; // x the result is 10, not 5. The line is read on its own, so a
// block comment still open from an earlier line is not known here.
int CSourceEdit::LineCommentStart(const CLineData* line) const
{
    const int lc = m_strLineComment.GetLength();
    if (!line || lc == 0) return line ? line->m_nLength : 0;
    const int co = m_strCommentOpen.GetLength();
    ScanState state = ScanState::Plain;
    TCHAR quote = 0;
    for (int i = 0; i < line->m_nLength;) {
        const TCHAR ch = line->m_pText.At(size_t(i));
        if (StepInsideCommentOrQuote(line, i, state, quote, m_strCommentClose, m_chEscape, false)) continue;
        if (TextAt(line, i, m_strLineComment, lc, false)) return i;
        if (TextAt(line, i, m_strCommentOpen, co, false)) {
            state = ScanState::Comment;
            i += co;
            continue;
        }
        // Outside quotes an escape hides the next character, whatever it is, so an escaped quote
        // does not open a text.
        if (m_chEscape && ch == m_chEscape) {
            i += 2;
            continue;
        }
        if (ch == u'\'' || ch == u'"') {
            state = ScanState::Double;
            quote = ch;
        }
        ++i;
    }
    return line->m_nLength;
}

// Tries the closers in the order given and takes the first that has a match, which need not be the
// nearest one. Each try works on a copy, so *result changes only on success.
bool CSourceEdit::FindAnyMatchingOpen(LPCTSTR closes, TextPosition* result, TextPosition start)
{
    for (LPCTSTR c = closes; c && *c; ++c) {
        TextPosition found = *result;
        if (FindMatchingOpenDelimiter(*c, &found, start)) {
            *result = found;
            return true;
        }
    }
    return false;
}

// --- The fourteen operations ------------------------------------------------------------

bool CSourceEdit::FindMatchForward(LPCTSTR open, LPCTSTR close, TextPosition start, TextPosition* out, int depth)
{
    // The character at start is not examined: depth already counts it. From the first parenthesis
    // of (a(b)c) with depth 1, the one at 2 raises the depth to 2, the one at 4 brings it back to
    // 1 and the one at 6 matches. The result is 7, just past the closer.
    CSourceDoc* doc = GetSourceDocument();
    CLineData* line = doc ? doc->GetLine(start.line) : nullptr;
    if (!line || !out) return false;
    const int lo = TextLength(open), lcl = TextLength(close);
    const int lc = m_strLineComment.GetLength();
    const int co = m_strCommentOpen.GetLength();
    int column = start.character;
    // A start past the end is pulled back to the last character. On an empty line this gives -1,
    // and the scan starts at 0.
    if (column >= line->m_nLength) column = line->m_nLength - 1;
    int i = column + 1;
    while (i < line->m_nLength && IsBlankOrControl(line->m_pText.At(size_t(i)))) ++i;
    // Declared outside the line loop, so a block comment or a quoted text that is still open
    // continues on the next line.
    ScanState state = ScanState::Plain;
    for (;;) {
        while (i < line->m_nLength) {
            const TCHAR ch = line->m_pText.At(size_t(i));
            if (StepInsideCommentOrQuote(line, i, state, ClosingQuoteOf(state), m_strCommentClose, m_chEscape, false))
                continue;
            // The rest of the line is a comment, so the scan leaves it and goes on with the next
            // line.
            if (TextAt(line, i, m_strLineComment, lc, false)) break;
            if (TextAt(line, i, m_strCommentOpen, co, false)) {
                state = ScanState::Comment;
                i += co;
                continue;
            }
            if (ch == u'\'' || ch == u'"') {
                state = ch == u'\'' ? ScanState::Single : ScanState::Double;
                ++i;
                continue;
            }
            if (ch == u'/' && IsRegexLiteralStart(line, i)) {
                state = ScanState::Literal;
                ++i;
                continue;
            }
            if (TextAt(line, i, open, lo, true)) {
                ++depth;
                i += lo;
                continue;
            }
            if (TextAt(line, i, close, lcl, true)) {
                if (depth == 1) {
                    *out = TextPosition{line->m_nLineNumber, i + lcl};
                    return true;
                }
                --depth;
                i += lcl;
                continue;
            }
            ++i;
        }
        line = line->NextInDocument();
        // When the document ends without a match, *out is left as it was.
        if (!line) return false;
        i = LineFirstNonBlank(line);
    }
}

bool CSourceEdit::FindMatchForwardInText(LPCTSTR open, LPCTSTR close, TextPosition start, TextPosition* out,
                                         int depth)
{
    CSourceDoc* doc = GetSourceDocument();
    CLineData* line = doc ? doc->GetLine(start.line) : nullptr;
    if (!line || !out) return false;
    const int lo = TextLength(open), lcl = TextLength(close);
    const ScanElements elements;
    ColorLine(line, 0);
    for (; line; line = line->NextInDocument()) {
        // The ranges below are only as good as the line's colouring, so each line is coloured
        // before its ranges are read.
        ColorLine(line, 0);
        int s = 0;
        for (const ColorRange* r = line->ColorRanges(); r; s += r->nLength, r = r->pNext) {
            // Skipping a range still runs the loop's step, so s stays the start column of the next
            // range.
            if (r->pColor != elements.plain) continue;
            const int end = std::min(s + r->nLength, line->m_nLength);
            for (int i = s; i < end; ++i) {
                // The delimiter must lie wholly inside the plain range. The index then moves by lo
                // - 1, because the loop adds the last 1 itself.
                if (TextAt(line, i, open, lo, true) && i + lo <= end) {
                    ++depth;
                    i += lo - 1;
                } else if (TextAt(line, i, close, lcl, true) && i + lcl <= end) {
                    if (depth == 1) {
                        *out = TextPosition{line->m_nLineNumber, i + lcl};
                        return true;
                    }
                    --depth;
                    i += lcl - 1;
                }
            }
        }
    }
    // Reached only when no plain range up to the document's end held the match. The scan by text
    // then decides.
    return FindMatchForward(open, close, start, out, depth);
}

// Walks back from the character before start. With nearest it stops at the first character of
// either set. Otherwise every closer adds 1 to the counter and every opener takes 1 off, until an
// opener is met at 1: from index 6 of (a(b)c), the closer at 4 gives 2, the opener at 2 gives 1,
// and the one at 0 is the match. With useColors, comments and quotes are recognised by colour as
// well as by text.
bool CSourceEdit::ScanBackward(LPCTSTR opens, LPCTSTR closes, TextPosition* result, TextPosition start, int* depth,
                               bool useColors, bool nearest, TCHAR* found)
{
    CSourceDoc* doc = GetSourceDocument();
    CLineData* line = doc ? doc->GetLine(start.line) : nullptr;
    if (!line) return false;
    // The colours are the ones the lines have: the tags call this while they
    // scan, so colouring here could run into the scan that asked.
    const ScanElements elements;
    const int lc = m_strLineComment.GetLength();
    const int cc = m_strCommentClose.GetLength();
    int counter = depth ? *depth : 1;
    int i;
    // Nothing stands before character 0, so the scan begins at the end of the nearest earlier line
    // that has text.
    if (start.character <= 0) {
        line = line->PrevInDocument();
        while (line && line->m_nLength == 0) line = line->PrevInDocument();
        if (!line) return false;
        i = line->m_nLength - 1;
    } else {
        int column = start.character;
        if (column >= line->m_nLength && line->m_nLength > 0) column = line->m_nLength - 1;
        i = column - 1;
    }
    // Where the text that counts ends on a line: before its end-of-line comment.
    auto limitOf = [&](const CLineData* l) {
        if (lc == 0) return l->m_nLength;
        for (int k = 0; k + lc <= l->m_nLength; ++k) {
            if (!TextAt(l, k, m_strLineComment, lc, false)) continue;
            // With colours, a marker counts only where the line is coloured as a line comment, so
            // slashes inside a string do not cut the line short. LineCommentStart then gives the
            // exact start.
            if (!useColors || ElementAt(l, k) == elements.lineComment) return LineCommentStart(l);
        }
        return l->m_nLength;
    };
    // Puts the scan before an end-of-line comment, and gives -1 for an empty line, which skips the
    // loop below.
    i = std::min(i, limitOf(line) - 1);
    ScanState state = ScanState::Plain;
    TCHAR quote = 0;
    for (;;) {
        while (i >= 0) {
            const TCHAR ch = line->m_pText.At(size_t(i));
            if (state == ScanState::Comment) {
                // A block comment that reached over earlier lines ends at the
                // last comment start of the line that has one.
                const int at = FindLastOccurrence(line, m_strCommentOpen, 0, i + 1);
                // The comment began on an earlier line, so nothing on this one counts. The state
                // stays Comment for the line before.
                if (at < 0) {
                    i = -1;
                    break;
                }
                state = ScanState::Plain;
                i = at - 1;
                continue;
            }
            if (state != ScanState::Plain) {
                // Going backward, the quote met next is the opening one, unless an escape
                // character stands right before it.
                if (ch == quote && !(i > 0 && m_chEscape && line->m_pText.At(size_t(i - 1)) == m_chEscape)) state = ScanState::Plain;
                --i;
                continue;
            }
            // The marker is recognised by its last character: with a marker of 2 characters and i
            // at 9, the text is compared at 8. The opening marker is then searched for in front of
            // it.
            if (cc && i - cc + 1 >= 0 && TextAt(line, i - cc + 1, m_strCommentClose, cc, false) &&
                (!useColors || ElementAt(line, i) == elements.comment)) {
                const int at = FindLastOccurrence(line, m_strCommentOpen, 0, i - cc + 1);
                if (at >= 0) {
                    i = at - 1;
                } else {
                    state = ScanState::Comment;
                    i = -1;
                }
                continue;
            }
            // A character in the line comment colour sends the scan to just before the last marker
            // at or before it, so delimiters inside the comment are not counted.
            if (useColors && lc && ElementAt(line, i) == elements.lineComment) {
                const int at = FindLastOccurrence(line, m_strLineComment, 0, i + 1);
                if (at >= 0) {
                    i = at - 1;
                    continue;
                }
            }
            // A slash is taken as a quote only with colours. From the text alone a backward scan
            // cannot tell a literal from a division.
            const bool quoteChar = ch == u'\'' || ch == u'"' || (useColors && ch == u'/');
            if (quoteChar && (!useColors || ElementAt(line, i) == elements.quoted)) {
                state = ScanState::Double;
                quote = ch;
                --i;
                continue;
            }
            if (nearest) {
                if (InSet(opens, ch) || InSet(closes, ch)) {
                    if (result) *result = TextPosition{line->m_nLineNumber, i};
                    if (found) *found = ch;
                    return true;
                }
            } else if (InSet(closes, ch)) {
                ++counter;
            } else if (InSet(opens, ch)) {
                if (counter == 1) {
                    if (result) *result = TextPosition{line->m_nLineNumber, i};
                    // On success the caller's depth becomes 0. On failure, below, it receives the
                    // count that was still open at the start of the document.
                    if (depth) *depth = 0;
                    return true;
                }
                --counter;
            }
            --i;
        }
        line = line->PrevInDocument();
        if (!line) break;
        i = std::min(line->m_nLength, limitOf(line)) - 1;
    }
    if (depth) *depth = counter;
    return false;
}

// The counting form of the scan, with colours. It colours nothing itself, so callers colour the
// line they start from first.
bool CSourceEdit::FindMatchBackward(LPCTSTR opens, LPCTSTR closes, TextPosition* result, TextPosition start,
                                    int* depth)
{
    return ScanBackward(opens, closes, result, start, depth, true, false, nullptr);
}

// The backward matches of this file come through here, apart from the plain and the nearest
// searches, so a language view can change them in one place. This version ignores the last
// argument.
bool CSourceEdit::MatchBackward(LPCTSTR opens, LPCTSTR closes, TextPosition* result, TextPosition start, int* depth,
                                BOOL)
{
    return FindMatchBackward(opens, closes, result, start, depth);
}

// Compares text only: quotes, comments and colours play no part, and case matters. The delimiters
// may have more than one character, and each is found by the index where it begins, which must lie
// before out's starting position. The depth is passed in and out as in ScanBackward.
bool CSourceEdit::FindMatchBackwardPlain(LPCTSTR open, LPCTSTR close, TextPosition* out, TextPosition start,
                                         int* depth)
{
    CSourceDoc* doc = GetSourceDocument();
    CLineData* line = doc ? doc->GetLine(start.line) : nullptr;
    if (!line || !out) return false;
    const int lo = TextLength(open), lcl = TextLength(close);
    int counter = depth ? *depth : 1;
    int i = std::min(start.character, line->m_nLength) - 1;
    for (;;) {
        for (; i >= 0; --i) {
            if (TextAt(line, i, close, lcl, false)) {
                ++counter;
            } else if (TextAt(line, i, open, lo, false)) {
                if (counter == 1) {
                    *out = TextPosition{line->m_nLineNumber, i};
                    if (depth) *depth = 0;
                    return true;
                }
                --counter;
            }
        }
        line = line->PrevInDocument();
        if (!line) break;
        i = line->m_nLength - 1;
    }
    if (depth) *depth = counter;
    return false;
}

// Returns the delimiter itself, or 0 if there is none before start. No colours are used, so it
// also works on lines that have not been coloured yet.
TCHAR CSourceEdit::FindNearestDelimiterBackward(LPCTSTR opens, LPCTSTR closes, TextPosition* out, TextPosition start)
{
    TCHAR found = 0;
    return ScanBackward(opens, closes, out, start, nullptr, false, true, &found) ? found : 0;
}

bool CSourceEdit::FindMatchingOpenDelimiter(TCHAR ch, TextPosition* first, TextPosition start)
{
    // Both block sets must be filled, even for the built-in brackets: a language without them gets
    // no match here.
    if (m_strBlockOpen.IsEmpty() || m_strBlockClose.IsEmpty() || !first) return false;
    const CString opens = DelimiterSet(u"<[{(", m_strBlockOpen);
    const CString closes = DelimiterSet(u">]})", m_strBlockClose);
    const int index = ch ? closes.Find(ch) : -1;
    // The language's own sets may differ in length, so a closer can lack an opener at its index.
    if (index < 0 || index >= opens.GetLength()) return false;
    const TCHAR open[2] = {opens[index], 0};
    const TCHAR close[2] = {ch, 0};
    int depth = 1;
    // Only the one pair is counted. Brackets of other kinds between the two have no influence on
    // the match.
    return MatchBackward(open, close, first, start, &depth, FALSE);
}

// The row form of the search above. Rows leave out folded lines, so the position is turned into a
// document line for the search and the result back into a row.
bool CSourceEdit::FindMatchingOpenDelimiterInRows(TCHAR ch, TextPosition* firstRow, TextPosition rowPos)
{
    CLineData* line = GetRowData(rowPos.line);
    if (!line || !firstRow) return false;
    // The backward match reads the colours of the lines up to this one.
    ColorLine(line, 0);
    TextPosition first{line->m_nLineNumber, rowPos.character};
    if (!FindMatchingOpenDelimiter(ch, &first, TextPosition{line->m_nLineNumber, rowPos.character})) return false;
    // The opener may lie inside a fold. Its line has to get a row before the position can be given
    // in rows, and *firstRow is not written if that fails.
    const int row = RowUnfolding(first.line);
    if (row < 0) return false;
    *firstRow = TextPosition{row, first.character};
    return true;
}

bool CSourceEdit::MatchBackwardFrom(LPCTSTR open, LPCTSTR close, TextPosition* result, TextPosition start)
{
    // Callers of this form do not need the remaining count, so it is dropped.
    int depth = 1;
    return MatchBackward(open, close, result, start, &depth, FALSE);
}

// An opener is matched forward from *first and the result goes to *second; any other character is
// matched backward from *second and the result goes to *first. Callers tell the direction by which
// of the two changed. The results differ in kind: *second lies just past the closer, *first on the
// opener.
bool CSourceEdit::FindMatchingDelimiter(TCHAR ch, TextPosition* first, TextPosition* second, int depth)
{
    if (!ch || m_strBlockOpen.IsEmpty() || m_strBlockClose.IsEmpty() || !first || !second) return false;
    const CString opens = DelimiterSet(u"<[{(", m_strBlockOpen);
    const CString closes = DelimiterSet(u">]})", m_strBlockClose);
    // Openers are looked up first, so a character that is in both sets is treated as an opener.
    const int index = opens.Find(ch);
    if (index >= 0 && index < closes.GetLength()) {
        const TCHAR open[2] = {ch, 0};
        const TCHAR close[2] = {closes[index], 0};
        return FindMatchForward(open, close, *first, second, depth);
    }
    return FindMatchingOpenDelimiter(ch, first, *second);
}

bool CSourceEdit::FindMatchingDelimiterInRows(TCHAR ch, TextPosition* firstRow, TextPosition* secondRow, int depth)
{
    if (!firstRow || !secondRow) return false;
    CLineData* a = GetRowData(firstRow->line);
    CLineData* b = GetRowData(secondRow->line);
    if (!a || !b) return false;
    // Only the second position's line is coloured, because that is where the backward match
    // starts.
    ColorLine(b, 0);
    TextPosition first{a->m_nLineNumber, firstRow->character};
    TextPosition second{b->m_nLineNumber, secondRow->character};
    const TextPosition firstBefore = first, secondBefore = second;
    if (!FindMatchingDelimiter(ch, &first, &second, depth)) return false;
    // Only the position the match changed is converted back, unfolding
    // the line it landed on.
    if (TextPosIsNotEqual(first, firstBefore)) {
        const int row = RowUnfolding(first.line);
        if (row < 0) return false;
        *firstRow = TextPosition{row, first.character};
    }
    if (TextPosIsNotEqual(second, secondBefore)) {
        const int row = RowUnfolding(second.line);
        if (row < 0) return false;
        *secondRow = TextPosition{row, second.character};
    }
    return true;
}

// Looks only at the language's own block delimiters. A built-in bracket counts here only if the
// language lists it too.
bool CSourceEdit::IsDelimiter(TCHAR ch)
{
    return ch && (m_strBlockOpen.Find(ch) >= 0 || m_strBlockClose.Find(ch) >= 0);
}

// Adds 1 for each opener and takes 1 off for each closer in the lines [firstLine, endLine),
// starting from count. With braces as the sets, the single line if (a) { turns 0 into 1.
// Delimiters in comments and quotes are left out, and a negative result means more closers than
// openers.
int CSourceEdit::CountDelimiterBalance(LPCTSTR opens, LPCTSTR closes, int firstLine, int endLine, int count)
{
    CSourceDoc* doc = GetSourceDocument();
    if (!doc) return count;
    const int lc = m_strLineComment.GetLength();
    const int co = m_strCommentOpen.GetLength();
    // Kept across the lines, so a block comment that opens on one line hides the delimiters on the
    // next.
    ScanState state = ScanState::Plain;
    TCHAR quote = 0;
    for (int n = std::max(firstLine, 0); n < endLine; ++n) {
        const CLineData* line = doc->GetLine(n);
        // The document may end before endLine; the count so far is then the result.
        if (!line) break;
        for (int i = LineFirstNonBlank(line); i < line->m_nLength;) {
            const TCHAR ch = line->m_pText.At(size_t(i));
            if (StepInsideCommentOrQuote(line, i, state, quote, m_strCommentClose, m_chEscape, true)) continue;
            if (TextAt(line, i, m_strLineComment, lc, true)) break;
            if (TextAt(line, i, m_strCommentOpen, co, true)) {
                state = ScanState::Comment;
                i += co;
                continue;
            }
            if (ch == u'\'' || ch == u'"') {
                state = ScanState::Double;
                quote = ch;
            } else if (InSet(opens, ch)) {
                ++count;
            } else if (InSet(closes, ch)) {
                --count;
            }
            ++i;
        }
    }
    return count;
}

bool CSourceEdit::SkipExpression(TextPosition* position, TextPosition* out, LPCTSTR extra)
{
    CSourceDoc* doc = GetSourceDocument();
    CLineData* line = doc && position ? doc->GetLine(position->line) : nullptr;
    if (!line || !out) return false;
    const int length = line->m_nLength;
    // The clamped value is written back to *position, so the caller sees the change.
    if (position->character >= length) position->character = std::max(length - 1, 0);
    if (position->character < 0) position->character = 0;
    const int from = position->character;
    int i = from;
    // Nothing outside [0, length) is ever read: an empty line stops at once.
    while (i < length) {
        const TCHAR ch = line->m_pText.At(size_t(i));
        if (ch == u'(' || ch == u'{' || ch == u'[') {
            TextPosition first{line->m_nLineNumber, i}, second = first;
            if (!FindMatchingDelimiter(ch, &first, &second, 1)) {
                // A subscript without its end just ends the expression in front of the bracket,
                // while an open parenthesis or brace without one makes the whole call fail.
                if (ch == u'[') break;
                return false;
            }
            if (ch == u'[') {
                // A second subscript right behind the first ends the walk.
                const CLineData* at = doc->GetLine(second.line);
                const int k = second.character + 1;
                if (at && k >= 0 && k < at->m_nLength && at->m_pText.At(size_t(k)) == u'[') break;
            }
            *out = second;
            return true;
        }
        // Names, digits, dots, underscores and the caller's extra characters continue the walk. In
        // foo.bar + 1 from 0 it stops at the blank at 7, and the result is 6, the last character
        // taken.
        if (ch == u'.' || ch == u'_' || std::iswalnum(ch) || InSet(extra, ch)) {
            ++i;
            continue;
        }
        break;
    }
    *out = TextPosition{line->m_nLineNumber, std::max(i - 1, 0)};
    return true;
}

// --- Commands -----------------------------------------------------------------------------

void CSourceEdit::GoToLineText(LPCTSTR text)
{
    // Leading digits as the run-time library reads them; 0 without any.
    SelectLine(text ? static_cast<int>(wcstol(text, nullptr, 10)) : 0);
}

void CSourceEdit::OnGoTo()
{
    CGoToDialog dialog(this);
    // A cancelled dialog leaves the caret and the selection alone.
    if (dialog.DoModal() != IDOK) return;
    GoToLineText(dialog.m_strLine);
}

void CSourceEdit::GoToDelimiter(bool span)
{
    // The selection is used as an index into the row's text below, so it is brought into range
    // first.
    ClampCaretAndSelection();
    CLineData* line = GetRowData(m_selStart.line);
    if (!line || m_selStart.character >= line->m_nLength) return;
    const TCHAR ch = line->m_pText.At(size_t(m_selStart.character));
    TextPosition first = m_selStart, second = m_selStart;
    if (!FindMatchingDelimiterInRows(ch, &first, &second, 1)) {
        // Only Go To reports a failed search. Select To Delimiter ends without a message.
        if (!span && g_pMainFrame && ::IsWindow(g_pMainFrame->m_hWnd))
            g_pMainFrame->SendMessage(UM_SET_STATUS_TEXT, 0, reinterpret_cast<LPARAM>(u"Delimiter not found"));
        return;
    }
    // An unchanged first means that the search ran forward, so the caret stands on an opener.
    const bool opening = !TextPosIsNotEqual(first, m_selStart);
    TextPosition from, to;
    if (span) {
        from = first;
        to = second;
    } else if (opening) {
        // The match lies just past the closer. For a closer at column 6, second is 7 and the
        // selection runs from 6 to 7. At character 0 there would be no column before it.
        if (second.character == 0) return;
        from = TextPosition{second.line, second.character - 1};
        to = second;
    } else {
        // The opener's own column must lie inside the row, since the selection ends one character
        // further on.
        if (first.character >= RowLength(first.line)) return;
        from = first;
        to = TextPosition{first.line, first.character + 1};
    }
    SetSelectionRows(from, to);
    EnsureLineVisible(m_selStart);
    UpdateCaretStatus(true);
}

void CSourceEdit::OnGoToDelimiter() { GoToDelimiter(false); }

void CSourceEdit::OnSelectToDelimiter() { GoToDelimiter(true); }

void CSourceEdit::OnUpdateGoToDelimiter(CCmdUI* pCmdUI)
{
    // The commands are offered only for a selection within one row that starts on one of the
    // language's own delimiters. GoToDelimiter itself does not need a selection.
    bool enable = HasSelection() && m_selStart.line == m_selEnd.line;
    if (enable) {
        CLineData* line = GetRowData(m_selStart.line);
        enable = line && m_selStart.character < line->m_nLength && IsDelimiter(line->m_pText.At(size_t(m_selStart.character)));
    }
    pCmdUI->Enable(enable);
}

// --- The tags' searches --------------------------------------------------------------------

BOOL CSourceEdit::TagSearches::FindMatchingBracket(TCHAR bracket, TextPosition from, TextPosition* to, BOOL)
{
    // The character decides the direction: an opening one forward, a
    // closing one through the backward match that language views replace.
    const CString opens = DelimiterSet(u"<[{(", m_pView->m_strBlockOpen);
    const CString closes = DelimiterSet(u">]})", m_pView->m_strBlockClose);
    if (!bracket || !to) return FALSE;
    int index = opens.Find(bracket);
    if (index >= 0 && index < closes.GetLength()) {
        const TCHAR open[2] = {bracket, 0};
        const TCHAR close[2] = {closes[index], 0};
        // The position returned is just past the closer, whereas the backward match below returns
        // the opener's own position. Unlike FindMatchingDelimiter, this works for the built-in
        // brackets even when the language has no block delimiters.
        return m_pView->FindMatchForward(open, close, from, to, 1);
    }
    index = closes.Find(bracket);
    if (index < 0 || index >= opens.GetLength()) return FALSE;
    const TCHAR open[2] = {opens[index], 0};
    const TCHAR close[2] = {bracket, 0};
    int depth = 1;
    return m_pView->MatchBackward(open, close, to, from, &depth, FALSE);
}

BOOL CSourceEdit::TagSearches::FindReferenceEnd(TextPosition from, TextPosition* to, LPCTSTR specialChars)
{
    // from is this method's own copy, so the clamping in SkipExpression does not reach the caller.
    return m_pView->SkipExpression(&from, to, specialChars);
}

BOOL CSourceEdit::TagSearches::FindOpenBracket(LPCTSTR openers, LPCTSTR closers, TextPosition* found,
                                               TextPosition start, int* counter)
{
    int depth = 1;
    // With a counter, the caller chooses the starting depth and gets the remaining one back.
    // Without it the search starts at 1 and the rest is dropped.
    return m_pView->MatchBackward(openers, closers, found, start, counter ? counter : &depth, FALSE);
}

BOOL CSourceEdit::TagSearches::FindMatchingOpener(LPCTSTR opener, LPCTSTR closer, TextPosition* found,
                                                  TextPosition closerPos)
{
    int depth = 1;
    return m_pView->FindMatchBackwardPlain(opener, closer, found, closerPos, &depth);
}

ITagView* CSourceEdit::GetColoringTagView() const
{
    // Null when there is no colouring object or when it is this view itself, so callers get a tag
    // view only if a separate object does the colouring.
    return m_pColoring && m_pColoring != this ? static_cast<CTagHost*>(m_pColoring) : nullptr;
}

// --- The scripts' request -------------------------------------------------------------------

LRESULT CSourceEdit::OnMsgFindMatchingDelimiter(WPARAM, LPARAM lParam)
{
    // The request is both input and output: on success its fields are overwritten and 1 is
    // returned, and on every return of 0 they are as the caller set them.
    auto* request = reinterpret_cast<DelimiterMatchRequest*>(lParam);
    CSourceDoc* doc = GetSourceDocument();
    if (!request || !doc) return 0;
    const CLineData* line = doc->GetLine(request->line);
    // Decides between the two forms of the request. A position inside the text takes the character
    // found there; any other position needs a delimiter text, whose first character is matched
    // from the start of the selection.
    const bool atRequest = line && request->character >= 0 && request->character < line->m_nLength;
    TCHAR ch = 0;
    TextPosition start;
    if (atRequest) {
        // A position in the text and a delimiter text together are refused.
        if (!request->delimiter.IsEmpty()) return 0;
        ch = line->m_pText.At(size_t(request->character));
        start = TextPosition{request->line, request->character};
    } else {
        if (request->delimiter.IsEmpty()) return 0;
        ch = request->delimiter[0];
        start = GetSelectionStartLine();
    }
    // A closer is matched backward by colour, so the starting line is coloured before the search.
    if (CLineData* from = doc->GetLine(start.line)) ColorLine(from, 0);
    TextPosition first = start, second = start;
    if (!FindMatchingDelimiter(ch, &first, &second, 1)) return 0;
    // Unchanged means that an opener was matched forward. For a position in the text and a match
    // ending at 7, the closer is reported as character 6 with endChar 7.
    if (!TextPosIsNotEqual(first, start)) {
        request->line = second.line;
        request->character = atRequest ? std::max(second.character - 1, 0) : second.character;
        request->endChar = atRequest ? second.character : second.character + 1;
    } else {
        // The backward match gives the opener's own column, so endChar is one further on.
        request->line = first.line;
        request->character = first.character;
        request->endChar = first.character + 1;
    }
    return 1;
}
