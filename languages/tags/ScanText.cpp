/*
 * Gives the scanners bounded text matching, keyword lookup and range colouring for the line in a
 * scan context. Matching works on a pointer and an end, since line text has no terminator. Color
 * splits the line's list of ranges and keeps its place in the context, so successive calls from
 * left to right need no walk. The colour elements are cached program-wide until RefreshTagColors
 * looks them up again.
 */
#include "languages/tags/ScanText.h"

#include "editor/lines/ColorRange.h"
#include "editor/lines/LinePools.h"
#include "editor/lines/SyntaxColors.h"
#include "platform/base/collections.h"
#include "platform/base/wstring.h"

#include <cwctype>

namespace scan {

thread_local int t_scanDepth = 0;

bool Is(LPCTSTR p, LPCTSTR end, LPCTSTR text)
{
    // The end is tested before the character is read, so a text cut off by the line's end does not
    // match. An empty text matches anywhere.
    for (; *text; ++p, ++text)
        if (p >= end || *p != *text) return false;
    return true;
}

static TCHAR Fold(TCHAR ch)
{
    // ASCII is folded by hand, and only other characters pay for the library call.
    if (ch < 0x80) return ch >= 'A' && ch <= 'Z' ? static_cast<TCHAR>(ch + 32) : ch;
    return static_cast<TCHAR>(std::towlower(ch));
}

bool IsNoCase(LPCTSTR p, LPCTSTR end, LPCTSTR text)
{
    for (; *text; ++p, ++text)
        if (p >= end || Fold(*p) != Fold(*text)) return false;
    return true;
}

LPCTSTR OneOf(LPCTSTR p, LPCTSTR end, std::initializer_list<const char16_t*> texts)
{
    // The first match in list order wins, not the longest: at "==", the list "=", "==" yields "=".
    // Longer texts must therefore come before their own prefixes. The result points to the listed
    // text, not into the line.
    for (const char16_t* text : texts)
        if (Is(p, end, text)) return text;
    return nullptr;
}

LPCTSTR Find(LPCTSTR p, LPCTSTR end, LPCTSTR text)
{
    if (!*text) return p;
    for (; p < end; ++p)
        if (*p == *text && Is(p, end, text)) return p;
    return nullptr;
}

LPCTSTR FindNoCase(LPCTSTR p, LPCTSTR end, LPCTSTR text)
{
    const TCHAR first = Fold(*text);
    for (; p < end; ++p)
        if (Fold(*p) == first && IsNoCase(p, end, text)) return p;
    return nullptr;
}

bool IsAlphaWide(TCHAR ch) { return IsCharAlpha(ch); }
bool IsAlnumWide(TCHAR ch) { return IsCharAlphaNumeric(ch); }
bool IsBlankWide(TCHAR ch) { return std::iswspace(ch); }

LPCTSTR SkipWord(LPCTSTR p, LPCTSTR end, LPCTSTR extra)
{
    while (p < end && (IsWordChar(*p) || (extra && *extra && wcschr(extra, *p)))) ++p;
    return p;
}

LPCTSTR SkipBlanks(LPCTSTR p, LPCTSTR end)
{
    while (p < end && (IsBlank(*p) || *p < 0x20)) ++p;
    return p;
}

LPCTSTR FirstNonBlank(const CLineData* line)
{
    LPCTSTR p = line->m_pText;
    LPCTSTR end = p + line->m_nLength;
    while (p < end && (*p == ' ' || *p == '\t')) ++p;
    return p;
}

namespace {
// Includes the terminator, so words of up to 127 characters can be found and longer ones count as
// absent.
constexpr int kWordRoom = 128;

// Copies the word to the stack because the map needs a terminated key. A positive fold makes it
// upper case, a negative one lower case, and 0 leaves it as written; the map's keys must be in the
// same case.
CSyntaxColorItem* LookupCopy(const CMapStringToPtr* map, LPCTSTR word, int length, int fold)
{
    if (!map || length <= 0 || length >= kWordRoom || map->IsEmpty()) return nullptr;
    TCHAR buffer[kWordRoom];
    for (int i = 0; i < length; ++i) {
        TCHAR ch = word[i];
        if (fold > 0) ch = ch < 0x80 ? (ch >= 'a' && ch <= 'z' ? ch - 32 : ch) : static_cast<TCHAR>(std::towupper(ch));
        else if (fold < 0) ch = Fold(ch);
        buffer[i] = ch;
    }
    buffer[length] = 0;
    void* value = nullptr;
    if (!map->Lookup(buffer, value)) return nullptr;
    return static_cast<CSyntaxColorItem*>(value);
}
} // namespace

CSyntaxColorItem* LookupKeyword(const CMapStringToPtr* map, LPCTSTR word, int length) { return LookupCopy(map, word, length, 0); }
CSyntaxColorItem* LookupKeywordUpper(const CMapStringToPtr* map, LPCTSTR word, int length) { return LookupCopy(map, word, length, 1); }
CSyntaxColorItem* LookupKeywordLower(const CMapStringToPtr* map, LPCTSTR word, int length) { return LookupCopy(map, word, length, -1); }

bool HasKeyword(const CMapStringToPtr* map, LPCTSTR word)
{
    void* value = nullptr;
    return map && !map->IsEmpty() && map->Lookup(word, value);
}

void Color(TagScanContext& c, int column, int length, CSyntaxColorItem* element)
{
    CLineData* line = c.pLine;
    const int lineLength = line->m_nLength;
    if (column < 0 || column >= lineLength || length <= 0) return;
    // Clipped to the line: column 18 with length 5 on a 20-character line colours 2 characters.
    if (length > lineLength - column) length = lineLength - column;
    CSyntaxColorItem* plain = Colors().plainText;
    // The context's range is the line's last node and covers [start, end of
    // line): colouring left to right appends in constant time.
    if (!c.pRange || column < c.nStartColumn) {
        // Colouring behind the current range: the range at the column is cut
        // there and everything after it becomes one plain range again.
        int s = 0;
        // Finds the range that holds the column. With lengths 4, 6 and 10 and column 7, the walk
        // stops at the second range, cuts it to 3 and appends a plain range of 13. Colours from
        // column 7 onward are lost, so callers must colour them again.
        ColorRange* node = line->ColorRanges();
        while (node->pNext && s + node->nLength <= column) {
            s += node->nLength;
            node = node->pNext;
        }
        ColorRange* rest = node->pNext;
        node->pNext = nullptr;
        FreeColorRangeList(rest);
        if (s < column) {
            node->nLength = column - s;
            // Created with length 0 because the lines below set the final length for both the new
            // and the reused node.
            node = NewColorRange(node, 0, plain);
        }
        node->pColor = plain;
        node->nLength = lineLength - column;
        c.pRange = node;
        c.nStartColumn = column;
    }
    ColorRange* current = c.pRange;
    const int end = c.nStartColumn + current->nLength;
    // No plain text lies before the column, so the current node takes the colour itself and no
    // empty range is left behind.
    if (column == c.nStartColumn) {
        current->pColor = element;
        current->nLength = length;
        c.nStartColumn += length;
        // When the colour reaches the line's end no plain node follows, and nStartColumn equals
        // the line length. A further call on this line then takes the rebuilding branch above.
        if (end > c.nStartColumn) c.pRange = NewColorRange(current, end - c.nStartColumn, plain);
        return;
    }
    // Splits the plain range in up to three: if it covers 5 to 20, colouring 4 characters at 8
    // leaves plain 5 to 8, coloured 8 to 12 and plain 12 to 20.
    current->nLength = column - c.nStartColumn;
    ColorRange* colored = NewColorRange(current, length, element);
    c.pRange = colored;
    c.nStartColumn = column + length;
    if (end > c.nStartColumn) c.pRange = NewColorRange(colored, end - c.nStartColumn, plain);
}

} // namespace scan

namespace {
TagColors g_colors{};
bool g_colorsReady = false;
} // namespace

void RefreshTagColors()
{
    g_colors.plainText = SyntaxPlainText();
    g_colors.comment = FindSyntaxColor(u"comment");
    g_colors.lineComment = FindSyntaxColor(u"line comment");
    g_colors.quotedString = FindSyntaxColor(u"quoted string");
    g_colors.error = FindSyntaxColor(u"error");
    g_colors.attribute = FindSyntaxColor(u"attribute");
    g_colors.xmlTag = FindSyntaxColor(u"XML tag");
    g_colors.backgroundWindow = SyntaxBackgroundWindow();
    g_colors.backgroundScriptBlock = FindSyntaxColor(u"background script block");
    g_colors.velocityKeywords = FindSyntaxColor(u"velocity keywords");
    g_colorsReady = true;
}

const TagColors& Colors()
{
    // Fills the cache on first use, so callers need no earlier refresh. The returned reference
    // shows the new elements after a later one.
    if (!g_colorsReady) RefreshTagColors();
    return g_colors;
}

#include "languages/tags/ITagView.h"

// The cast is unchecked: pView must be null or point to an ITagView.
ITagView* scan::View(const TagScanContext& c) { return static_cast<ITagView*>(c.pView); }
