// Reading a line during a scan: the cursor is a pointer into the line's
// characters, which are not 0-terminated, so every look stays inside the
// line's length. Also the colour elements the scanners use, looked up once per
// colouring pass rather than once per range.
#pragma once

#include "editor/lines/CLineData.h"
#include "editor/lines/TagScanContext.h"
#include "platform/base/CString.h"

#include <initializer_list>

class CMapStringToPtr;
class CSyntaxColorItem;
class ITagView;

namespace scan {

inline LPCTSTR Begin(const TagScanContext& c) { return c.pLine->m_pText; }
inline LPCTSTR End(const TagScanContext& c) { return c.pLine->m_pText + c.pLine->m_nLength; }
inline int Col(const TagScanContext& c) { return static_cast<int>(c.pPosition - c.pLine->m_pText); }
inline int Col(const TagScanContext& c, LPCTSTR p) { return static_cast<int>(p - c.pLine->m_pText); }
inline bool AtEnd(const TagScanContext& c) { return c.pPosition >= End(c); }
inline int Left(const TagScanContext& c) { return static_cast<int>(End(c) - c.pPosition); }
// The character i places after the cursor, 0 past the line's end.
inline TCHAR Peek(const TagScanContext& c, int i = 0)
{
    LPCTSTR p = c.pPosition + i;
    return p >= Begin(c) && p < End(c) ? *p : 0;
}
ITagView* View(const TagScanContext& c);

bool Is(LPCTSTR p, LPCTSTR end, LPCTSTR text);
bool IsNoCase(LPCTSTR p, LPCTSTR end, LPCTSTR text);
inline bool Is(const TagScanContext& c, LPCTSTR text) { return Is(c.pPosition, End(c), text); }
inline bool IsNoCase(const TagScanContext& c, LPCTSTR text) { return IsNoCase(c.pPosition, End(c), text); }
// The first of the texts that stands at p, null when none does.
LPCTSTR OneOf(LPCTSTR p, LPCTSTR end, std::initializer_list<const char16_t*> texts);
// First occurrence of text in [p, end), null when none.
LPCTSTR Find(LPCTSTR p, LPCTSTR end, LPCTSTR text);
LPCTSTR FindNoCase(LPCTSTR p, LPCTSTR end, LPCTSTR text);

bool IsAlphaWide(TCHAR ch);
bool IsAlnumWide(TCHAR ch);
bool IsBlankWide(TCHAR ch);
inline bool IsAlpha(TCHAR ch)
{
    if (ch < 0x80) return static_cast<unsigned>((ch | 0x20) - 'a') < 26u;
    return IsAlphaWide(ch);
}
inline bool IsAlnum(TCHAR ch)
{
    if (ch < 0x80) return static_cast<unsigned>((ch | 0x20) - 'a') < 26u || static_cast<unsigned>(ch - '0') < 10u;
    return IsAlnumWide(ch);
}
// Space, tab and other white space.
inline bool IsBlank(TCHAR ch)
{
    if (ch < 0x80) return ch == ' ' || (ch >= '\t' && ch <= '\r');
    return IsBlankWide(ch);
}
inline bool IsHigh(TCHAR ch) { return (ch & 0x80) != 0 && ch >= 0x80; }
// Word characters: letters, digits, '_' and characters with the 0x80 bit.
inline bool IsWordChar(TCHAR ch) { return ch == '_' || IsHigh(ch) || IsAlnum(ch); }
// Passes word characters (and the extra ones) from p.
LPCTSTR SkipWord(LPCTSTR p, LPCTSTR end, LPCTSTR extra = nullptr);
LPCTSTR SkipBlanks(LPCTSTR p, LPCTSTR end);
// First non-blank character of a line, or its end.
LPCTSTR FirstNonBlank(const CLineData* line);

// The element of a keyword, looked up without allocating; null when absent.
CSyntaxColorItem* LookupKeyword(const CMapStringToPtr* map, LPCTSTR word, int length);
CSyntaxColorItem* LookupKeywordUpper(const CMapStringToPtr* map, LPCTSTR word, int length);
CSyntaxColorItem* LookupKeywordLower(const CMapStringToPtr* map, LPCTSTR word, int length);
bool HasKeyword(const CMapStringToPtr* map, LPCTSTR word);

// Nested constructs are scanned by nested calls; past this depth a scanner
// makes no further nested tag (the text is passed over), so that text nested
// thousands deep cannot exhaust the stack.
constexpr int kMaxScanDepth = 200;
extern thread_local int t_scanDepth;
struct NestedScan {
    NestedScan() { ++t_scanDepth; }
    ~NestedScan() { --t_scanDepth; }
    NestedScan(const NestedScan&) = delete;
    NestedScan& operator=(const NestedScan&) = delete;
};
inline bool TooDeep() { return t_scanDepth >= kMaxScanDepth; }

// Colours [column, column+length) without moving the cursor.
void Color(TagScanContext& c, int column, int length, CSyntaxColorItem* element);
inline void ColorTo(TagScanContext& c, LPCTSTR from, LPCTSTR to, CSyntaxColorItem* element)
{
    if (to > from) Color(c, Col(c, from), static_cast<int>(to - from), element);
}

} // namespace scan

// The colour elements of the scheme that tags use by name.
struct TagColors {
    CSyntaxColorItem* plainText;
    CSyntaxColorItem* comment;
    CSyntaxColorItem* lineComment;
    CSyntaxColorItem* quotedString;
    CSyntaxColorItem* error;
    CSyntaxColorItem* attribute;
    CSyntaxColorItem* xmlTag;
    CSyntaxColorItem* backgroundWindow;
    CSyntaxColorItem* backgroundScriptBlock;
    CSyntaxColorItem* velocityKeywords;
};
// Looks the elements up again (a colouring pass starts; the scheme may have changed).
void RefreshTagColors();
const TagColors& Colors();
