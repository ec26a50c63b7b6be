/*
 * Small text helpers that recognise Java statement words and step over a header at the scan
 * position. ScanHeader does the moving: it advances context.pPosition with SkipJavaWord and
 * colours what it passed through ColorWord, which looks each word up in the global
 * g_pCurrentKeywordMap. The remaining functions only read their arguments and keep no state
 * between calls.
 */
#include "languages/java/JavaTagText.h"

#include "editor/lines/CLineData.h"
#include "languages/tags/ScanText.h"
#include "languages/tags/LanguageKeywords.h"
#include "platform/base/wstring.h"

namespace javatags {

Kind StatementKind(LPCTSTR word, int length)
{
    // Only words of 2 to 12 lower-case letters starting with one of these can be statement words.
    if (length < 2 || length > 12) return kNone;
    switch (word[0]) {
    case 'c': case 'd': case 'e': case 'f': case 'i': case 's': case 't': case 'w': break;
    default: return kNone;
    }
    struct Entry {
        const char16_t* text;
        Kind kind;
    };
    // "default" shares kCase and "finally" shares kCatch, so a caller can't tell these pairs apart
    // by Kind.
    static const Entry kEntries[] = {{u"if", kIf}, {u"else", kElse}, {u"try", kTry}, {u"case", kCase}, {u"default", kCase}, {u"catch", kCatch}, {u"finally", kCatch}, {u"synchronized", kSynchronized}, {u"for", kFor}, {u"while", kWhile}, {u"do", kDo}, {u"switch", kSwitch}};
    for (const Entry& e : kEntries) {
        int i = 0;
        while (i < length && e.text[i] && e.text[i] == word[i]) ++i;
        // Both texts must end together: "double" against "do" stops at i = 2 with length 6, so it
        // ends as kNone.
        if (i == length && !e.text[i]) return e.kind;
    }
    return kNone;
}

bool IsJavaWordStart(TCHAR ch) { return ch == '$' || ch == '_' || scan::IsAlpha(ch) || scan::IsHigh(ch); }

LPCTSTR SkipJavaWord(LPCTSTR p, LPCTSTR end)
{
    while (p < end && (*p == '$' || scan::IsWordChar(*p))) ++p;
    return p;
}

// The character a tag stands at in its line.
TCHAR CharAt(const CLangTag* tag)
{
    // Column equal to the line length is already outside the text. The 0 result covers a null tag
    // or line too.
    if (!tag || !tag->m_pLine || tag->m_nColumn < 0 || tag->m_nColumn >= tag->m_pLine->m_nLength) return 0;
    return tag->m_pLine->m_pText[tag->m_nColumn];
}

void ColorWord(ScanContext& context, LPCTSTR start, LPCTSTR end)
{
    if (CSyntaxColorItem* e = scan::LookupKeyword(g_pCurrentKeywordMap, start, static_cast<int>(end - start))) scan::ColorTo(context, start, end, e);
}

bool IsGroup(const CLangTag* t) { return (t->GetType() & TAG_JAVAGROUP) != 0 && (t->GetType() & (TAG_JAVAIFELSE | TAG_JAVATRYCATCH | TAG_JAVACASE)) == 0; }

void ScanHeader(ScanContext& context, BOOL atOwnStart, int& followWord, LPCTSTR follow)
{
    if (atOwnStart) {
        // A re-scan of the header reads the following word again.
        followWord = 1;
        LPCTSTR start = context.pPosition;
        context.pPosition = SkipJavaWord(start, scan::End(context));
        ColorWord(context, start, context.pPosition);
        context.pPosition = scan::SkipBlanks(context.pPosition, scan::End(context));
        if (followWord) {
            LPCTSTR wordEnd = SkipJavaWord(context.pPosition, scan::End(context));
            // The length is compared as well, so "iffy" is not taken for "if". Without a match the
            // position stays at that word, after the blanks.
            if (wordEnd - context.pPosition == lstrlen(follow) && scan::Is(context.pPosition, wordEnd, follow)) {
                ColorWord(context, context.pPosition, wordEnd);
                context.pPosition = wordEnd;
            }
        }
    }
    followWord = 0;
}

} // namespace javatags
