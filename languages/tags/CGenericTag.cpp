/*
 * Scans text by rules taken from settings. The constructor turns the settings into an ordered list
 * of recognisers, and Scan offers each non-blank position to them in that order until one accepts.
 * A recogniser either colours text and moves pPosition itself, or links a new tag for a comment,
 * string or script rule and lets that tag scan on. Expression matches go first to the global
 * colour hook and then to the keyword table. The order of the list therefore decides which rule
 * wins where several fit.
 */
#include "languages/tags/CGenericTag.h"
#include "languages/tags/ICustomMetaTag.h" // Script tags

#include "editor/lines/CLineData.h"
#include "languages/tags/CCustomScriptTag.h"
#include "languages/tags/CEOLCommentTag.h"
#include "languages/tags/CMultilineCommentTag.h"
#include "languages/tags/CStringTag.h"
#include "languages/tags/ITagView.h"
#include "languages/tags/ScanText.h"
#include "languages/tags/SyntaxColorExpression.h"
#include "languages/tags/SyntaxHookResult.h"
#include "platform/base/collections.h"

#include <algorithm>
#include <cctype>

CGenericTag::CGenericTag(const LanguageSettings& settings)
    : CLangTag(nullptr, 0, TAG_GENERIC, 0), m_settings(settings)
{
    m_strWordChars = settings.extraKeywordChars;
    // A space among the extra characters is a switch for two-word keywords. It is taken out of the
    // set, as otherwise a word would run on across blanks.
    if (m_strWordChars.Find(u' ') >= 0) {
        m_bTwoWordKeywords = true;
        m_strWordChars.Remove(u' ');
    }
    if (!settings.expression1.IsEmpty()) m_pExpr1 = SimpleRegex::Compile(settings.expression1);
    if (!settings.expression2.IsEmpty()) m_pExpr2 = SimpleRegex::Compile(settings.expression2);
    m_bAnchored1 = settings.anchored1;
    m_bAnchored2 = settings.anchored2;
    // Escape characters count only when they are punctuation.
    if (m_settings.escapeChar && !(m_settings.escapeChar < 0x80 && std::ispunct(m_settings.escapeChar))) m_settings.escapeChar = 0;
    // Expressions and the doubled escape come before comments, keywords and quotes, so they can
    // claim text that those would also accept.
    if (!settings.colorExpressions.empty()) m_recognisers.push_back(Expressions);
    if (m_settings.escapeChar) m_recognisers.push_back(DoubledEscape);
    if (m_pExpr1) m_recognisers.push_back(Expression1);
    if (m_pExpr2) m_recognisers.push_back(Expression2);
    if (!settings.lineComment.IsEmpty()) m_recognisers.push_back(LineComment);
    if (!settings.blockCommentOpen.IsEmpty()) m_recognisers.push_back(BlockComment);
    if (settings.keywords && !settings.keywords->IsEmpty()) m_recognisers.push_back(Keywords);
    if (settings.singleQuotes) m_recognisers.push_back(SingleQuote);
    if (settings.doubleQuotes) m_recognisers.push_back(DoubleQuote);
    m_recognisers.push_back(Directive);
    // OneChar accepts whatever is left, so it has to stay last; a recogniser listed after it would
    // not be reached.
    m_recognisers.push_back(OneChar);
}

void CGenericTag::Scan(ScanContext& context, BOOL)
{
    for (;;) {
        context.pPosition = scan::SkipBlanks(context.pPosition, scan::End(context));
        if (scan::AtEnd(context)) return;
        LPCTSTR before = context.pPosition;
        for (Recogniser r : m_recognisers)
            if (Recognise(r, context)) break;
        // A recogniser may accept without moving, for example when the hook returns a span of
        // length 0. Stepping one character keeps the loop from running forever.
        if (context.pPosition <= before) context.pPosition = before + 1;
    }
}

// Turns the hook's answer into colour or a tag. True means the match is dealt with; false lets
// SpecialExpression try the keyword table.
bool CGenericTag::ApplyHook(ScanContext& context, const SyntaxHookResult& result, LPCTSTR matchStart)
{
    LPCTSTR end = scan::End(context);
    switch (result.kind) {
    case SyntaxHookResult::CustomTag: {
        auto* tag = new CCustomScriptTag(context.pLine, result.customTag, scan::Col(context, matchStart));
        result.customTag->Release(); // Script tags: the tag holds its own reference now
        LinkTag(tag, this, context);
        // An anchored expression matches from the line's start, which can lie before pPosition, so
        // the position is set to the match before the new tag scans.
        context.pPosition = matchStart;
        tag->Scan(context, TRUE);
        return true;
    }
    case SyntaxHookResult::Association: {
        CSyntaxColorItem* e = result.spans.empty() ? nullptr : SpanElement(result.spans[0].first);
        if (!e) return false;
        // A negative length counts as 0 and a long one is cut at the line's end. With a match at
        // column 4 and length 10 on a line of 9 characters, columns 4 to 8 are coloured.
        LPCTSTR stop = std::min(end, matchStart + std::max(0, result.spans[0].second));
        scan::ColorTo(context, matchStart, stop, e);
        context.pPosition = stop;
        return true;
    }
    case SyntaxHookResult::Array: {
        bool any = false;
        context.pPosition = matchStart;
        // Spans lie end to end from the start of the match: lengths 3 and 5 from column 2 colour
        // columns 2 to 4 and 5 to 9. A span without a known element is skipped without moving the
        // position.
        for (const auto& span : result.spans) {
            if (context.pPosition >= end) break;
            CSyntaxColorItem* e = SpanElement(span.first);
            if (!e) continue;
            LPCTSTR stop = std::min(end, context.pPosition + std::max(0, span.second));
            scan::ColorTo(context, context.pPosition, stop, e);
            context.pPosition = stop;
            any = true;
        }
        return any;
    }
    default:
        return false;
    }
}

// Tries one expression, then asks the hook about the matched text, then looks that text up as a
// keyword. False gives the later recognisers their turn.
bool CGenericTag::SpecialExpression(ScanContext& context, const SimpleRegex* expression, bool anchored)
{
    LPCTSTR begin = scan::Begin(context);
    LPCTSTR end = scan::End(context);
    LPCTSTR at = context.pPosition;
    if (anchored) {
        // An anchored expression is tried from the line's start while the scan is still no further
        // than the first non-blank. nScratch is set before the match, so a failed try is not
        // repeated at later positions.
        if (context.nScratch != 0) return false;
        if (context.pPosition > scan::FirstNonBlank(context.pLine)) return false;
        context.nScratch = 1;
        at = begin;
    }
    const int length = expression->MatchAt(begin, at, end);
    // An empty match counts as no match, since it would colour nothing and not move the scan.
    if (length <= 0) return false;
    CString matched;
    for (int i = 0; i < length; ++i) matched += at[i];
    if (g_pfnSyntaxColorHook) {
        CString lineText;
        for (LPCTSTR p = begin; p < end; ++p) lineText += *p;
        // Script tags: the script works on the editor view being coloured.
        SyntaxHookResult r = AskSyntaxHookFor(scan::View(context)->GetScannedView(), [&] {
            return g_pfnSyntaxColorHook(m_settings.eventFolder, context.pLine->m_nLineNumber, scan::Col(context, at), matched, lineText);
        });
        if (ApplyHook(context, r, at)) return true;
    }
    void* value = nullptr;
    // The keyword table maps text to colour elements, so the whole matched text must be an entry
    // for its colour to apply.
    if (m_settings.keywords && m_settings.keywords->Lookup(matched, value)) {
        scan::ColorTo(context, at, at + length, static_cast<CSyntaxColorItem*>(value));
        context.pPosition = at + length;
        return true;
    }
    return false;
}

bool CGenericTag::Recognise(Recogniser which, ScanContext& context)
{
    LPCTSTR end = scan::End(context);
    LPCTSTR p = context.pPosition;
    switch (which) {
    case Expressions: {
        for (const auto& record : m_settings.colorExpressions) {
            if (!record || !record->m_pExpression) continue;
            // Scan has already skipped leading blanks, so an anchored expression here needs a line
            // whose first character is not blank.
            if (record->m_nAnchored && p != scan::Begin(context)) continue;
            const int length = record->m_pExpression->MatchAt(scan::Begin(context), p, end);
            if (length <= 0) continue;
            CSyntaxColorItem* e = SpanElement(record->m_strElement);
            // An unknown element name does not end the search; the next expression gets its chance
            // at the same position.
            if (!e) continue;
            LPCTSTR stop = std::min(end, p + length);
            scan::ColorTo(context, p, stop, e);
            context.pPosition = stop;
            return true;
        }
        return false;
    }
    case DoubledEscape:
        // The pair is stepped over uncoloured, so neither half can open anything. With the single
        // quote as escape character, two of them in a row start no string.
        if (*p == m_settings.escapeChar && p + 1 < end && p[1] == m_settings.escapeChar) {
            context.pPosition += 2;
            return true;
        }
        return false;
    case Expression1: return SpecialExpression(context, m_pExpr1.get(), m_bAnchored1);
    case Expression2: return SpecialExpression(context, m_pExpr2.get(), m_bAnchored2);
    case LineComment: {
        const CString& opener = m_settings.lineComment;
        if (!scan::Is(p, end, opener)) return false;
        auto* tag = new CEOLCommentTag(scan::Col(context), context.pLine, opener.GetLength(), opener);
        LinkTag(tag, this, context);
        // The new tag scans at once and moves the shared pPosition, so this scan goes on behind
        // the comment.
        tag->Scan(context, TRUE);
        return true;
    }
    case BlockComment: {
        const CString& opener = m_settings.blockCommentOpen;
        if (!scan::Is(p, end, opener)) return false;
        auto* tag = new CMultilineCommentTag(scan::Col(context), context.pLine, opener.GetLength(), opener, m_settings.blockCommentClose, u"", m_settings.nestedComments);
        LinkTag(tag, this, context);
        tag->Scan(context, TRUE);
        return true;
    }
    case Keywords: {
        LPCTSTR wordEnd = scan::SkipWord(p, end, m_strWordChars);
        if (wordEnd == p) return false;
        // Two words count as one keyword only with exactly one space between them. For "end if"
        // the lookup takes all 6 characters; if that is no keyword, "end" is looked up alone
        // below.
        if (m_bTwoWordKeywords && wordEnd < end && *wordEnd == ' ' && wordEnd + 1 < end && *(wordEnd + 1) != ' ') {
            LPCTSTR secondEnd = scan::SkipWord(wordEnd + 1, end, m_strWordChars);
            if (secondEnd > wordEnd + 1) {
                if (CSyntaxColorItem* e = scan::LookupKeyword(m_settings.keywords, p, static_cast<int>(secondEnd - p))) {
                    scan::ColorTo(context, p, secondEnd, e);
                    context.pPosition = secondEnd;
                    return true;
                }
            }
        }
        if (CSyntaxColorItem* e = scan::LookupKeyword(m_settings.keywords, p, static_cast<int>(wordEnd - p))) scan::ColorTo(context, p, wordEnd, e);
        // The whole word is consumed even if it is no keyword, so its tail is not tested as a new
        // word: "xfor" does not colour "for".
        context.pPosition = wordEnd;
        return true;
    }
    case SingleQuote:
    case DoubleQuote: {
        const TCHAR quote = which == SingleQuote ? '\'' : '"';
        if (*p != quote) return false;
        auto* tag = new CStringTag(scan::Col(context), context.pLine, quote, m_settings.multiLineStrings, nullptr, '\\');
        LinkTag(tag, this, context);
        tag->Scan(context, TRUE);
        return true;
    }
    case Directive:
        if (IsDashScan(context) && scan::Is(p, end, u"<#")) return ScanTemplateDirective(context);
        return false;
    case OneChar:
        ++context.pPosition;
        return true;
    }
    return false;
}

BOOL CGenericTag::IsIndentKey(LPCTSTR, LPCTSTR, TCHAR key)
{
    // The test for a zero key comes first, so that no search for a null character is made in the
    // delimiter strings.
    return key && (m_settings.startDelimiters.Find(key) >= 0 || m_settings.endDelimiters.Find(key) >= 0);
}

int CGenericTag::ComputeIndent(ITagView* view, TextPosition, CLineData* line, int, TCHAR)
{
    CLineData* previous = line ? line->PrevInDocument() : nullptr;
    if (previous && view) {
        CLangTag* context = AsLangTag(previous->GetContextTag(0, view));
        if (context && context != this && context->m_pLine && context->GetLineNumber() < previous->m_nLineNumber)
            return context->m_pLine->GetIndentLevelOfText(nullptr, view->IndentsWithSpaces(), view->GetTabSize());
    }
    return view ? view->ComputeLineIndent(line) : 0;
}
