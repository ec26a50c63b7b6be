#include "languages/html/HtmlRules.h"

#include "editor/lines/CLineData.h"
#include "editor/lines/CSyntaxColorItem.h"
#include "editor/lines/ColorRange.h"
#include "languages/html/CHtmlWrapperScriptTag.h"
#include "languages/html/CPHPScriptTag.h"
#include "languages/javascript/CJavaScriptTag.h"
#include "languages/tags/CLangTag.h"
#include "languages/vbscript/CVBScriptTag.h"
#include "platform/base/wstring.h"

#include <algorithm>

namespace {

TCHAR LowerAscii(TCHAR ch) { return ch >= u'A' && ch <= u'Z' ? static_cast<TCHAR>(ch + (u'a' - u'A')) : ch; }
bool IsAsciiLetter(TCHAR ch) { return (ch >= u'a' && ch <= u'z') || (ch >= u'A' && ch <= u'Z'); }

// Whether `text` (length characters) begins with `prefix`, case-blind.
bool BeginsWith(const TCHAR* text, int length, const TCHAR* prefix, int prefixLength)
{
    if (prefixLength <= 0 || prefixLength > length) return false;
    for (int k = 0; k < prefixLength; ++k)
        if (LowerAscii(text[k]) != LowerAscii(prefix[k])) return false;
    return true;
}

bool BeginsWith(const TCHAR* text, int length, LPCTSTR prefix) { return BeginsWith(text, length, prefix, lstrlen(prefix)); }

bool IsBlank(TCHAR ch) { return ch <= u' '; }

int FirstNonBlank(const CLineData* line)
{
    int i = 0;
    while (i < line->m_nLength && IsBlank(line->m_pText[i])) ++i;
    return i;
}

int TextLength(LPCTSTR text) { return text ? lstrlen(text) : 0; }

// Whether the text begins with an entry of the list, case-blind, and the
// entry ends there as a word: "<BR" is not "<BRX>", nor "</P" "</PRE>".
bool BeginsWithEntry(const TCHAR* text, int length, const std::vector<CString>& list)
{
    for (const CString& entry : list) {
        const int n = entry.GetLength();
        if (!BeginsWith(text, length, entry, n)) continue;
        // A non-ASCII character, a blank or any other non-letter ends a word.
        if (!IsAsciiLetter(entry[n - 1]) || n == length || !IsAsciiLetter(text[n])) return true;
    }
    return false;
}

// Whether the texts match tags rather than bracket characters: a '<' pairs
// with its '>' whether or not its element has an end tag, so the unpaired
// tests apply only when either text is longer than one character.
bool IsTagMatch(int openLength, int closeLength) { return openLength > 1 || closeLength > 1; }

} // namespace

bool HtmlUnpairedRules::IsUnpairedOpen(const TCHAR* text, int length) const
{
    if (!text || length <= 0) return false;
    if (BeginsWith(text, length, u"<#")) return true;
    if (flags & kHtmlXmlRules)
        return BeginsWith(text, length, u"<!") || BeginsWith(text, length, u"<?") || BeginsWith(text, length, u"<%");
    return openList && BeginsWithEntry(text, length, *openList);
}

bool HtmlUnpairedRules::IsUnpairedEnd(const TCHAR* text, int length) const
{
    if (!text || length <= 0) return false;
    if (BeginsWith(text, length, u"<#")) return true;
    if ((flags & kHtmlXmlRules) || !closeList) return false;
    return BeginsWithEntry(text, length, *closeList);
}

int ServerLanguageOfFilter(const CString& filterExt)
{
    CString filter = filterExt;
    filter.MakeLower();
    int language = 0;
    if (filter.Find(u"jsp") >= 0) language = 3;
    if (filter.Find(u"asp") >= 0) language = 1;
    return language;
}

bool HtmlMatchForward(CLineData* line, LPCTSTR open, LPCTSTR close, int from, TextPosition* to, int depth,
                      const HtmlUnpairedRules& rules)
{
    const int lo = TextLength(open), lc = TextLength(close);
    if (!line || !to || (lo == 0 && lc == 0)) return false;
    const bool tags = IsTagMatch(lo, lc);
    int i = std::min(from, line->m_nLength - 1) + 1;
    for (;;) {
        const TCHAR* text = line->m_pText;
        const int length = line->m_nLength;
        for (; i < length; ++i) {
            const TCHAR* at = text + i;
            const int rest = length - i;
            if (BeginsWith(at, rest, close, lc)) {
                // An end tag that closes nothing counts neither way.
                if (tags && rules.IsUnpairedEnd(at, rest)) continue;
                if (depth == 1) {
                    *to = TextPosition{line->m_nLineNumber, i + lc};
                    return true;
                }
                --depth;
            } else if (BeginsWith(at, rest, open, lo) && !(tags && rules.IsUnpairedOpen(at, rest))) {
                ++depth;
            }
        }
        line = line->NextInDocument();
        if (!line) return false;
        i = FirstNonBlank(line);
    }
}

bool HtmlMatchBackward(CLineData* line, LPCTSTR open, LPCTSTR close, TextPosition limit, int from,
                       TextPosition* found, int* depth, const HtmlUnpairedRules& rules)
{
    const int lo = TextLength(open), lc = TextLength(close);
    if (!line || !found || (lo == 0 && lc == 0)) return false;
    const bool tags = IsTagMatch(lo, lc);
    const TextPosition start{line->m_nLineNumber, from};
    if (limit.line < 0 || !TextPosIsBefore(limit, start)) limit = TextPosition{0, 0};
    int counter = depth ? *depth : 1;
    int i = std::min(from, line->m_nLength) - 1;
    if (from <= 0) {
        // From column 0: the last character of the previous line with text.
        do line = line->PrevInDocument();
        while (line && line->m_nLength == 0);
        if (!line) {
            if (depth) *depth = counter;
            return false;
        }
        i = line->m_nLength - 1;
    }
    for (;;) {
        const int n = line->m_nLineNumber;
        if (n < limit.line) break;
        const TCHAR* text = line->m_pText;
        const int length = line->m_nLength;
        const int lowest = n == limit.line ? limit.character : 0;
        for (; i >= lowest; --i) {
            if (IsBlank(text[i])) continue;
            const TCHAR* at = text + i;
            const int rest = length - i;
            if (BeginsWith(at, rest, close, lc)) {
                if (!(tags && rules.IsUnpairedEnd(at, rest))) ++counter;
            } else if (BeginsWith(at, rest, open, lo) && !(tags && rules.IsUnpairedOpen(at, rest))) {
                if (counter == 1) {
                    *found = TextPosition{n, i};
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

namespace {

// The head of a block of script code.
bool IsScriptCodeTag(CLangTag* tag)
{
    return tag && (dynamic_cast<CJavaScriptTag*>(tag) || dynamic_cast<CVBScriptTag*>(tag)
                   || dynamic_cast<CPHPScriptTag*>(tag));
}

// A script element (<SCRIPT ...>) or the code it holds.
bool IsScriptTag(CLangTag* tag) { return dynamic_cast<CHtmlWrapperScriptTag*>(tag) || IsScriptCodeTag(tag); }

TextPosition PositionOf(const CTag* tag) { return TextPosition{tag->GetLineNumber(), tag->m_nColumn}; }

enum class PageContext { Text, Markup, Script };

} // namespace

bool HtmlIsSpellCheckedAt(CLineData* line, int position, const HtmlSpellingSwitches& switches)
{
    if (!line) return true;
    const TextPosition here{line->m_nLineNumber, position};
    PageContext context = PageContext::Text;
    bool inComment = false;

    // The construct the position lies in: closers stand for their openers,
    // strings for what holds them.
    auto* tag = static_cast<CLangTag*>(line->FindTagAtOrBefore(position));
    for (int steps = 0; tag && steps < 10000; ++steps) {
        if (!tag->IsOpener()) {
            CLangTag* match = tag->FindMatch();
            if (!match || match == tag) {
                tag = nullptr;
                break;
            }
            tag = match;
        } else if (tag->GetType() & TAG_STRING) {
            tag = tag->Prev();
        } else {
            break;
        }
    }
    if (tag && (tag->GetType() & (TAG_MULTILINECOMMENT | TAG_EOLCOMMENT))) {
        // A comment holds the position only up to its end: a line comment
        // to the end of its own line, a block comment to its closer.
        bool inside;
        if (tag->GetType() & TAG_EOLCOMMENT) {
            inside = tag->m_pLine == line;
        } else {
            CLangTag* end = tag->FindMatch();
            inside = !end || end == tag || TextPosIsAtOrBefore(here, PositionOf(end));
        }
        if (inside) {
            inComment = true;
            context = IsScriptTag(tag->GetParent(FALSE)) ? PageContext::Script : PageContext::Markup;
        }
    } else if (tag) {
        CLangTag* match = tag->FindMatch();
        CLangTag* nextCloser = tag->FindNextCloser();
        if (match && nextCloser) {
            // A block of code reaches to its end: that is code, not the
            // text of a tag.
            if (IsScriptCodeTag(tag) && TextPosIsAtOrBefore(here, PositionOf(match)))
                context = PageContext::Script;
            else if (TextPosIsAtOrAfter(here, PositionOf(tag)) && TextPosIsAtOrBefore(here, PositionOf(nextCloser)))
                context = PageContext::Markup;
            else if (TextPosIsAtOrBefore(here, PositionOf(match)) && IsScriptTag(tag))
                context = PageContext::Script;
        }
    }

    const ColorRange* range = line->FindColorRangeCovering(position, nullptr);
    if (!range || !range->pColor || context == PageContext::Text) return true;
    const bool on = context == PageContext::Markup ? switches.checkTags : switches.checkCode;
    const DWORD bits = range->pColor->m_dwTypeBits;
    if (bits < 32 || bits == 128) return on;
    if (bits >= 0x20000 && bits <= 0x400000) return inComment && on && switches.checkComments;
    if (bits & 0x8000) return on;
    return true;
}
