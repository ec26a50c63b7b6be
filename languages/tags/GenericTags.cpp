/*
 * Scans line text for strings, comments, unformatted text and script-defined constructs, and
 * colours what it recognises. For a language described only by settings, CGenericTag lists its
 * recognisers once in the constructor; its Scan then tries them in that order at each position
 * where a token may start. A recogniser that meets a string or comment creates a tag, links it and
 * lets it scan with the same ScanContext, whose pPosition carries the progress from one scan to
 * the next. A construct that ends on the line gets a closer tag; one left without a closer stays
 * open for the following line. In template views "<#" directives interrupt strings and comments,
 * so colouring is done in pieces around them.
 */
#include "languages/tags/GenericTags.h"

#include "editor/lines/CLineData.h"
#include "editor/lines/CSyntaxColorItem.h"
#include "editor/lines/SyntaxColors.h"
#include "editor/seams/CTagHandle.h"
#include "languages/tags/ITagView.h"
#include "languages/tags/ScanText.h"
#include "platform/base/collections.h"
#include "platform/base/wstring.h"

#include <cstdio>
#include <regex>
#include <string>

// Null until a hook is installed. SpecialExpression tests it before calling and otherwise goes
// straight to the keyword table, so expressions work without scripts.
SyntaxHookResult (*g_pfnSyntaxColorHook)(const CString&, int, int, const CString&, const CString&) = nullptr;

// --- Expressions ---------------------------------------------------------------------

namespace {
class StdRegex : public SimpleRegex {
public:
    explicit StdRegex(std::wregex re) : m_re(std::move(re)) {}
    // Copies the text from begin to end into a wide string, as the regex works on wchar_t, and
    // searches from the offset of `at` within it; `at` must therefore lie between begin and end.
    // An empty match gives 0, not -1, and the callers here treat both as no match.
    int MatchAt(LPCTSTR begin, LPCTSTR at, LPCTSTR end) const override
    {
        std::wstring text(begin, end);
        const auto offset = static_cast<size_t>(at - begin);
        std::wsmatch m;
        // Ties the match to the given position. Without this flag the search could find a match
        // further on, and its length would be applied to the wrong characters.
        auto flags = std::regex_constants::match_continuous;
        // The match's start of line is the match position.
        if (!std::regex_search(text.cbegin() + static_cast<std::ptrdiff_t>(offset), text.cend(), m, m_re, flags)) return -1;
        return static_cast<int>(m.length(0));
    }

private:
    std::wregex m_re;
};
} // namespace

std::unique_ptr<SimpleRegex> SimpleRegex::Compile(LPCTSTR pattern)
{
    // An empty pattern would compile and match zero characters everywhere, so it is answered like
    // a missing one.
    if (!pattern || !*pattern) return nullptr;
    try {
        std::wstring w;
        for (LPCTSTR p = pattern; *p; ++p) w += static_cast<wchar_t>(*p);
        return std::make_unique<StdRegex>(std::wregex(w, std::regex_constants::ECMAScript));
    } catch (const std::regex_error&) {
        // A pattern that the regex library rejects becomes null instead of an exception.
        // CGenericTag then leaves out the recogniser for it, or skips the record in its list of
        // colour expressions.
        return nullptr;
    }
}

SyntaxColorExpression::SyntaxColorExpression(LPCTSTR element, LPCTSTR pattern, int anchored, LPCTSTR secondElement)
    : m_strElement(element), m_pExpression(SimpleRegex::Compile(pattern)), m_nAnchored(anchored), m_strSecondElement(secondElement ? secondElement : u"")
{
}

// Tells whether "<#" directives are to be looked for. The settings decide first; without their
// flag the view is asked. pTemplate may be null, but if set it must point to a LanguageSettings,
// because the cast is unchecked.
bool IsDashScan(const ScanContext& context)
{
    const auto* settings = static_cast<const LanguageSettings*>(context.pTemplate);
    if (settings && settings->dash) return true;
    ITagView* view = scan::View(context);
    return view && view->IsTemplateView();
}

// --- Strings ---------------------------------------------------------------------------

CStringTag::CStringTag(int column, CLineData* line, TCHAR quote, BOOL multiLine, CLangTag* owner, TCHAR escape)
    : CLangTag(line, column, TAG_STRING, 1), m_chQuote(quote), m_chEscape(escape)
{
    m_bMultiLine = multiLine;
    // The owner is kept through its handle and not as a plain pointer, because it may be destroyed
    // before the string. The destructor releases the handle.
    if (owner) m_pOwnerHandle = owner->GetHandle();
}

CStringTag::~CStringTag()
{
    ReleaseTagHandle(m_pOwnerHandle);
}

CLangTag* CStringTag::GetOwner() const
{
    return m_pOwnerHandle ? AsLangTag(m_pOwnerHandle->GetTag()) : nullptr;
}

// With atOwnStart the position is on the opening quote, which is stepped over so that it is not
// taken for the closing one; on a continued line there is none to skip. `start` is saved before
// that step so that the opening quote is coloured too. The owner is told last, when the extent of
// the value on this line is known.
void CStringTag::Scan(ScanContext& context, BOOL atOwnStart)
{
    LPCTSTR start = context.pPosition;
    if (atOwnStart && !scan::AtEnd(context)) ++context.pPosition;
    if (IsDashScan(context)) ScanWithDirectives(context, start);
    else ScanPlain(context, start);
    if (CLangTag* owner = GetOwner()) owner->OnAttributeValue(scan::View(context), this);
}

// Finds the closing quote, then colours from start to behind it. For the text "a\"b" with
// backslash as escape, the quotes stand at columns 0, 3 and 5: the pair at 2 and 3 is skipped as
// one, the closer is made with the position at 5, and the scan ends at 6.
void CStringTag::ScanPlain(ScanContext& context, LPCTSTR start)
{
    LPCTSTR end = scan::End(context);
    LPCTSTR p = context.pPosition;
    while (p < end && *p != m_chQuote) {
        // An escape counts only before the quote or another escape. Taking a doubled escape as a
        // pair lets the quote behind it end the string. An m_chEscape of 0 turns this off, and an
        // escape that is the last character of the line is ordinary text.
        if (m_chEscape && *p == m_chEscape && p + 1 < end && (p[1] == m_chQuote || p[1] == m_chEscape)) p += 2;
        else ++p;
    }
    context.pPosition = p;
    if (p < end) {
        CreateSymmetricCloser(context);
        ++context.pPosition;
    } else if (!m_bMultiLine) {
        // A single-line string without a closing quote is closed at the end of the line, so it
        // cannot run into the next one. A multi-line string gets no closer here and stays open.
        CreateSymmetricCloser(context);
    }
    scan::ColorTo(context, start, context.pPosition, Colors().quotedString);
}

// Colours the string in pieces: `start` marks the first character not yet coloured and moves
// behind each directive, so the directive keeps the colours of its own scan.
void CStringTag::ScanWithDirectives(ScanContext& context, LPCTSTR start)
{
    LPCTSTR end = scan::End(context);
    while (context.pPosition < end) {
        LPCTSTR p = context.pPosition;
        if (*p == m_chQuote) {
            scan::ColorTo(context, start, p + 1, Colors().quotedString);
            // The closer is made while the position is still on the quote, as in ScanPlain; only
            // then is the quote passed.
            CreateSymmetricCloser(context);
            ++context.pPosition;
            return;
        }
        if (scan::Is(p, end, u"<#")) {
            scan::ColorTo(context, start, p, Colors().quotedString);
            ScanTemplateDirective(context);
            // Guarantees progress when the directive scan consumed nothing; otherwise the loop
            // would meet the same "<#" again without end.
            if (context.pPosition <= p) context.pPosition = p + 2;
            start = context.pPosition;
            continue;
        }
        if (m_chEscape && *p == m_chEscape && p + 1 < end && (p[1] == m_chQuote || p[1] == m_chEscape)) context.pPosition += 2;
        else ++context.pPosition;
    }
    scan::ColorTo(context, start, context.pPosition, Colors().quotedString);
}

// Looks only at the current character and answers the position behind it. It does not consider an
// escape before the quote.
LPCTSTR CStringTag::MatchEnd(ScanContext& context)
{
    return scan::Peek(context) == m_chQuote ? context.pPosition + 1 : nullptr;
}

// --- Line comments -------------------------------------------------------------------------

CEOLCommentTag::CEOLCommentTag(int column, CLineData* line, int openerLength, LPCTSTR opener)
    : CLangTag(line, column, TAG_EOLCOMMENT, openerLength), m_strOpener(opener)
{
}

// A directive splits the comment. In "// a <# x #> b" this tag is closed at column 5, the
// directive is scanned, and the text left on the line gets a comment tag of its own, which handles
// further directives in the same way.
void CEOLCommentTag::Scan(ScanContext& context, BOOL atOwnStart)
{
    LPCTSTR end = scan::End(context);
    LPCTSTR start = context.pPosition;
    if (atOwnStart) context.pPosition = std::min(end, context.pPosition + m_strOpener.GetLength());
    if (IsDashScan(context)) {
        LPCTSTR directive = scan::Find(context.pPosition, end, u"<#");
        if (directive) {
            // The position must be at the directive before the closer is made, so that the comment
            // ends there and does not cover the directive.
            context.pPosition = directive;
            CreateCloser(context, FALSE);
            scan::ColorTo(context, start, directive, Colors().lineComment);
            ScanTemplateDirective(context);
            if (context.pPosition <= directive) context.pPosition = directive + 2;
            if (context.pPosition < end) {
                // The empty opener makes the Scan below skip no characters, although it is called
                // as if at its own start.
                auto* rest = new CEOLCommentTag(scan::Col(context), context.pLine, 0, u"");
                LinkTag(rest, this, context);
                rest->Scan(context, TRUE);
            }
            return;
        }
    }
    context.pPosition = end;
    scan::ColorTo(context, start, end, Colors().lineComment);
    // Closed at the line's end in each case, so a line comment does not continue on the next line.
    CreateCloser(context, FALSE);
}

// --- Block comments --------------------------------------------------------------------------

CMultilineCommentTag::CMultilineCommentTag(int column, CLineData* line, int openerLength, LPCTSTR opener, LPCTSTR closer, LPCTSTR stopText, BOOL nested)
    : CLangTag(line, column, TAG_MULTILINECOMMENT, openerLength), m_strOpener(opener), m_strCloser(closer), m_bNested(nested)
{
    m_bMultiLine = TRUE;
    m_strText = stopText ? stopText : u"";
}

// `found` is where the closer or stop text begins, `after` where the comment ends. Without stop
// text and directives a plain search for the closer is enough; otherwise the line is walked
// character by character. When neither is found, the rest of the line is coloured and no closer is
// made, which leaves the comment open.
void CMultilineCommentTag::Scan(ScanContext& context, BOOL atOwnStart)
{
    LPCTSTR end = scan::End(context);
    LPCTSTR start = context.pPosition;
    if (atOwnStart) context.pPosition = std::min(end, context.pPosition + m_strOpener.GetLength());
    // Directives inside a block comment matter only in template views and only for comments opened
    // by "<##"; other block comments hide them.
    const bool directives = IsDashScan(context) && m_strOpener == u"<##";
    LPCTSTR found = nullptr; // start of the closer or stop text
    LPCTSTR after = nullptr;
    ITagView* view = scan::View(context);
    if (m_strText.IsEmpty() && !directives) {
        LPCTSTR from = context.pPosition;
        while (!m_strCloser.IsEmpty() && (found = scan::Find(from, end, m_strCloser))) {
            after = found + m_strCloser.GetLength();
            if (m_bNested && view) {
                TextPosition opener;
                if (view->FindMatchingOpener(m_strOpener, m_strCloser, &opener, TextPosition{context.pLine->m_nLineNumber, scan::Col(context, found)})
                    && IsBeforePos(opener.line, opener.character)) {
                    from = after;
                    found = nullptr;
                    continue;
                }
            }
            break;
        }
    } else {
        for (LPCTSTR p = context.pPosition; p < end; ++p) {
            if (!m_strCloser.IsEmpty() && scan::IsNoCase(p, end, m_strCloser)) {
                found = p;
                after = p + m_strCloser.GetLength();
                break;
            }
            if (!m_strText.IsEmpty() && scan::IsNoCase(p, end, m_strText)) {
                // The stop text is not part of the comment, so `after` stays in front of it and
                // the next scan sees it. The closer text above is included in the comment.
                found = after = p;
                break;
            }
            if (directives && scan::Is(p, end, u"<#")) {
                scan::ColorTo(context, start, p, Colors().comment);
                context.pPosition = p;
                ScanTemplateDirective(context);
                if (context.pPosition <= p) context.pPosition = p + 2;
                start = context.pPosition;
                // One less than the position, because the loop's ++p follows.
                p = context.pPosition - 1;
            }
        }
    }
    if (found) {
        scan::ColorTo(context, start, after, Colors().comment);
        // The closer is made behind the closer text, not in front of it; FindNextCloser relies on
        // that.
        context.pPosition = after;
        CLangTag* closer = CreateCloser(context, FALSE);
        closer->m_bMultiLine = TRUE;
        return;
    }
    scan::ColorTo(context, start, end, Colors().comment);
    context.pPosition = end;
}

// Answers where the comment would end if it ended here: the position itself for the stop text,
// which is left over, or the position behind the closer text.
LPCTSTR CMultilineCommentTag::MatchEnd(ScanContext& context)
{
    LPCTSTR end = scan::End(context);
    if (!m_strText.IsEmpty() && scan::IsNoCase(context.pPosition, end, m_strText)) return context.pPosition;
    if (!m_strCloser.IsEmpty() && scan::Is(context.pPosition, end, m_strCloser)) return context.pPosition + m_strCloser.GetLength();
    return nullptr;
}

// Takes the base class's candidate but accepts it only if this comment's closer text stands
// directly before it, so the closer of another construct is refused.
CLangTag* CMultilineCommentTag::FindNextCloser() const
{
    CLangTag* closer = CLangTag::FindNextCloser();
    if (!closer || !closer->m_pLine || m_strCloser.IsEmpty()) return nullptr;
    // A block-comment closer stands right after its closer text.
    CLineData* line = closer->m_pLine;
    const int n = m_strCloser.GetLength();
    const int at = closer->m_nColumn - n;
    // Keeps the comparison inside the line's text when the stored column does not fit it.
    if (at < 0 || closer->m_nColumn > line->m_nLength) return nullptr;
    return scan::Is(line->m_pText + at, line->m_pText + closer->m_nColumn, m_strCloser) ? closer : nullptr;
}

// Remembers by how many levels the line was moved, for example 2 for a change from 1 to 3, so that
// ComputeIndent can shift later lines alike. Answers true only for a real change.
BOOL CMultilineCommentTag::AcceptIndentChange(int newLevel, int oldLevel, ITagView*)
{
    m_nIndentDelta = newLevel - oldLevel;
    return newLevel != oldLevel;
}

// Answers a level, or -1 when it has none to propose. The order of the tests decides: key 10 first
// takes over the previous line's level if that is above 0, then the remembered shift is applied.
// With a shift of 2, a non-empty line at level 1 gets 3.
int CMultilineCommentTag::ComputeIndent(ITagView* view, TextPosition, CLineData* line, int, TCHAR key)
{
    const bool spaces = view && view->IndentsWithSpaces();
    const int width = view ? view->GetTabSize() : 4;
    CLineData* previous = line ? line->PrevInDocument() : nullptr;
    const int previousLevel = previous ? previous->GetIndentLevelOfText(nullptr, spaces, width) : 0;
    // A line containing the closer text ends the shifting, so the lines after the comment are not
    // moved by it.
    if (line && !m_strCloser.IsEmpty() && scan::Find(line->m_pText, line->m_pText + line->m_nLength, m_strCloser)) m_nIndentDelta = 0;
    if (key == 10 && previousLevel > 0) return previousLevel;
    if (m_nIndentDelta == 0) return -1;
    const int level = line ? line->GetIndentLevelOfText(nullptr, spaces, width) + m_nIndentDelta : 0;
    if (level > 0 && line && line->m_nLength > 0) return level;
    if (previousLevel > 0) return previousLevel;
    return LineIndentLevel(view);
}

// --- Unformatted text ---------------------------------------------------------------------------

CUnformattedTextTag::CUnformattedTextTag(CLineData* line, int column, LPCTSTR endText)
    : CLangTag(line, column, TAG_UNFORMATTED, 0), m_strEndText(endText)
{
}

// Advances the context's own position, because MatchEnd reads it from there. The scan stops in
// front of the end text, leaving it to the next scan, and colours nothing. Without the end text
// the position reaches the line's end and the tag stays open.
void CUnformattedTextTag::Scan(ScanContext& context, BOOL)
{
    LPCTSTR end = scan::End(context);
    for (; context.pPosition < end; ++context.pPosition) {
        if (MatchEnd(context)) {
            CreateCloser(context, FALSE);
            return;
        }
    }
}

LPCTSTR CUnformattedTextTag::MatchEnd(ScanContext& context)
{
    return scan::IsNoCase(context, m_strEndText) ? context.pPosition : nullptr;
}

// --- Custom script tags ----------------------------------------------------------------------------

CCustomScriptTag::CCustomScriptTag(CLineData* line, ICustomMetaTag* rule, int column)
    : CLangTag(line, column, TAG_CUSTOMSCRIPT, 0), m_pRule(rule), m_bSymmetric(rule && rule->IsSymmetric())
{
    m_bMultiLine = TRUE;
    // The reference taken here is given back in the destructor. A null rule is allowed: Scan then
    // does nothing and ComputeIndent answers -1.
    if (m_pRule) m_pRule->AddRef();
}

CCustomScriptTag::~CCustomScriptTag()
{
    if (m_pRule) m_pRule->Release();
}

static CSyntaxColorItem* KnownElement(const CString& name) { return name.IsEmpty() ? nullptr : FindSyntaxColor(name); }

// Lets the rule's colouring function split up the rest of the line. An Association colours its
// first span without moving the position or closing the tag. An Array is laid out span after span,
// and a length below 1 closes the tag there: lengths 3 and 0 colour three characters and close
// behind them. If no span closes it, the tag stays open.
void CCustomScriptTag::Scan(ScanContext& context, BOOL)
{
    if (!m_pRule || !m_pRule->HasColorFunction()) return;
    SyntaxHookResult r = m_pRule->Color(context.pLine->m_nLineNumber, scan::Col(context), context.pLine->m_pText, context.pLine->m_nLength);
    auto close = [&]() {
        if (m_bSymmetric) CreateSymmetricCloser(context);
        else CreateCloser(context, FALSE);
    };
    if (r.kind == SyntaxHookResult::Association && !r.spans.empty()) {
        if (CSyntaxColorItem* e = KnownElement(r.spans[0].first)) {
            const int n = std::min(r.spans[0].second, scan::Left(context));
            scan::Color(context, scan::Col(context), n, e);
        }
        return;
    }
    if (r.kind != SyntaxHookResult::Array) return;
    for (size_t i = 0; i < r.spans.size() && !scan::AtEnd(context); ++i) {
        const int length = r.spans[i].second;
        if (length < 1) {
            close();
            return;
        }
        const int n = std::min(length, scan::Left(context));
        if (CSyntaxColorItem* e = KnownElement(r.spans[i].first)) scan::Color(context, scan::Col(context), n, e);
        // Moves on even if the element name is unknown, so later spans keep their places.
        context.pPosition += n;
    }
    // Reached when the line or the list ran out before a closing length was read. With lengths 20
    // and -1 and five characters left, five are coloured, the loop stops at the line's end, and
    // the negative last length closes the tag there.
    if (!r.spans.empty() && r.spans.back().second < 0) close();
}

int CCustomScriptTag::ComputeIndent(ITagView*, TextPosition, CLineData*, int, TCHAR)
{
    int level = -1;
    if (m_pRule && m_pRule->Indent(&level)) return level;
    return -1;
}

// --- Generic head tag ----------------------------------------------------------------------------------

CGenericTag::CGenericTag(const LanguageSettings& settings)
    : CLangTag(nullptr, 0, TAG_GENERIC, 0), m_settings(settings)
{
    m_strWordChars = settings.extraKeywordChars;
    // A blank among the extra characters is a switch for two-word keywords, not a word character.
    // It is removed so that SkipWord still stops at blanks: "_ " leaves "_" and sets the flag.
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
    // The order of these additions is the priority, since Scan stops at the first recogniser that
    // accepts. OneChar has to be last because it accepts any character and would hide whatever
    // followed it.
    if (!settings.colorExpressions.empty()) m_recognisers.push_back(Expressions);
    if (m_settings.escapeChar) m_recognisers.push_back(DoubledEscape);
    if (m_pExpr1) m_recognisers.push_back(Expression1);
    if (m_pExpr2) m_recognisers.push_back(Expression2);
    if (!settings.lineComment.IsEmpty()) m_recognisers.push_back(LineComment);
    if (!settings.blockCommentOpen.IsEmpty()) m_recognisers.push_back(BlockComment);
    // The copied settings hold only a pointer to this map, so it must outlive the tag. Whether it
    // is empty is tested once, here.
    if (settings.keywords && !settings.keywords->IsEmpty()) m_recognisers.push_back(Keywords);
    if (settings.singleQuotes) m_recognisers.push_back(SingleQuote);
    if (settings.doubleQuotes) m_recognisers.push_back(DoubleQuote);
    m_recognisers.push_back(Directive);
    m_recognisers.push_back(OneChar);
}

// Handles one token per round until the line is used up. Blanks are skipped first, so the
// recognisers start at a non-blank character.
void CGenericTag::Scan(ScanContext& context, BOOL)
{
    for (;;) {
        context.pPosition = scan::SkipBlanks(context.pPosition, scan::End(context));
        if (scan::AtEnd(context)) return;
        LPCTSTR before = context.pPosition;
        for (Recogniser r : m_recognisers)
            if (Recognise(r, context)) break;
        // A recogniser may accept without moving, for example when a custom tag's rule has no
        // colouring function. Stepping one character keeps the loop from hanging.
        if (context.pPosition <= before) context.pPosition = before + 1;
    }
}

// Turns the hook's answer into colours or a tag. True means the match is dealt with; false lets
// SpecialExpression try the keyword table.
bool CGenericTag::ApplyHook(ScanContext& context, const SyntaxHookResult& result, LPCTSTR matchStart)
{
    LPCTSTR end = scan::End(context);
    switch (result.kind) {
    case SyntaxHookResult::CustomTag: {
        auto* tag = new CCustomScriptTag(context.pLine, result.customTag, scan::Col(context, matchStart));
        LinkTag(tag, this, context);
        // The new tag scans from the context's position, so this is set to the match start, which
        // for an anchored expression is the start of the line.
        context.pPosition = matchStart;
        tag->Scan(context, TRUE);
        return true;
    }
    case SyntaxHookResult::Association: {
        CSyntaxColorItem* e = result.spans.empty() ? nullptr : KnownElement(result.spans[0].first);
        if (!e) return false;
        LPCTSTR stop = std::min(end, matchStart + std::max(0, result.spans[0].second));
        scan::ColorTo(context, matchStart, stop, e);
        context.pPosition = stop;
        return true;
    }
    case SyntaxHookResult::Array: {
        bool any = false;
        context.pPosition = matchStart;
        for (const auto& span : result.spans) {
            if (context.pPosition >= end) break;
            CSyntaxColorItem* e = KnownElement(span.first);
            if (!e) continue;
            // A negative length counts as 0, and a length beyond the line is cut at its end.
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

// Matches the expression, offers the text to the hook and, if that did nothing with it, looks the
// whole matched text up in the keyword table. On false the next recogniser gets its turn.
bool CGenericTag::SpecialExpression(ScanContext& context, const SimpleRegex* expression, bool anchored)
{
    LPCTSTR begin = scan::Begin(context);
    LPCTSTR end = scan::End(context);
    LPCTSTR at = context.pPosition;
    if (anchored) {
        // An anchored expression is refused once nScratch is set or when the position is past the
        // first non-blank character. It matches from the start of the line, so its pattern sees
        // the indentation that Scan has skipped.
        if (context.nScratch != 0) return false;
        if (context.pPosition > scan::FirstNonBlank(context.pLine)) return false;
        context.nScratch = 1;
        at = begin;
    }
    const int length = expression->MatchAt(begin, at, end);
    if (length <= 0) return false;
    CString matched;
    for (int i = 0; i < length; ++i) matched += at[i];
    if (g_pfnSyntaxColorHook) {
        CString lineText;
        for (LPCTSTR p = begin; p < end; ++p) lineText += *p;
        SyntaxHookResult r = g_pfnSyntaxColorHook(m_settings.eventFolder, context.pLine->m_nLineNumber, scan::Col(context, at), matched, lineText);
        if (ApplyHook(context, r, at)) return true;
    }
    void* value = nullptr;
    if (m_settings.keywords && m_settings.keywords->Lookup(matched, value)) {
        scan::ColorTo(context, at, at + length, static_cast<CSyntaxColorItem*>(value));
        context.pPosition = at + length;
        return true;
    }
    return false;
}

// Tries one recogniser at the current position. True means the position has been dealt with; false
// passes it to the next in the list.
bool CGenericTag::Recognise(Recogniser which, ScanContext& context)
{
    LPCTSTR end = scan::End(context);
    LPCTSTR p = context.pPosition;
    switch (which) {
    case Expressions: {
        for (const auto& record : m_settings.colorExpressions) {
            if (!record || !record->m_pExpression) continue;
            // As Scan skips blanks first, an anchored record cannot match on an indented line.
            if (record->m_nAnchored && p != scan::Begin(context)) continue;
            const int length = record->m_pExpression->MatchAt(scan::Begin(context), p, end);
            if (length <= 0) continue;
            CSyntaxColorItem* e = KnownElement(record->m_strElement);
            // A record naming an unknown element does not use up the match; the following records
            // are still tried.
            if (!e) continue;
            LPCTSTR stop = std::min(end, p + length);
            scan::ColorTo(context, p, stop, e);
            context.pPosition = stop;
            return true;
        }
        return false;
    }
    case DoubledEscape:
        if (*p == m_settings.escapeChar && p + 1 < end && p[1] == m_settings.escapeChar) {
            // Both characters are passed together and uncoloured, so the second cannot open a
            // string or comment.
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
        // Two-word keywords need exactly one blank between the words. For "end if x" the first
        // word ends at 3 and the second at 6; if "end if" is unknown, "end" is looked up alone and
        // "if" is left for the next round.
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
        // An unknown word is consumed whole as well; otherwise a keyword could be recognised in
        // the middle of it, such as "for" in "before".
        context.pPosition = wordEnd;
        return true;
    }
    case SingleQuote:
    case DoubleQuote: {
        const TCHAR quote = which == SingleQuote ? '\'' : '"';
        if (*p != quote) return false;
        // Backslash is the escape inside these strings whatever the settings say; their escapeChar
        // serves the DoubledEscape recogniser. There is no owner to notify.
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
    // A zero key is refused before the delimiter sets are searched.
    return key && (m_settings.startDelimiters.Find(key) >= 0 || m_settings.endDelimiters.Find(key) >= 0);
}

int CGenericTag::ComputeIndent(ITagView* view, TextPosition, CLineData* line, int, TCHAR)
{
    CLineData* previous = line ? line->PrevInDocument() : nullptr;
    if (previous && view) {
        CLangTag* context = AsLangTag(previous->GetContextTag(0, view));
        // The head tag is excluded because it encloses everything and is built without a line; a
        // construct that began on the previous line itself gives no earlier line to go back to.
        if (context && context != this && context->m_pLine && context->GetLineNumber() < previous->m_nLineNumber)
            return context->m_pLine->GetIndentLevelOfText(nullptr, view->IndentsWithSpaces(), view->GetTabSize());
    }
    return view ? view->ComputeLineIndent(line) : 0;
}
