/*
 * Turns Java-like code into linked opening and closing tags and derives indentation from them.
 * Scanning moves one shared position forward: ScanCommon handles blanks, words, strings, comments
 * and directives, and the calling tag handles the punctuation left over. Words open statement
 * tags, brackets open groups, and a finished statement reports to its parent through
 * OnChildStatement, which may close that parent in turn. Tags are linked before they are scanned,
 * since scans look up parents and neighbouring tags. Indentation then comes either from nesting
 * levels cached on the tags or from the real indent of an earlier line, depending on the view's
 * option.
 */
#include "languages/views/JavaTags.h"

#include "editor/lines/CLineData.h"
#include "languages/tags/GenericTags.h"
#include "languages/tags/ITagView.h"
#include "languages/tags/ScanText.h"
#include "languages/views/LanguageKeywords.h"
#include "platform/base/collections.h"
#include "platform/base/wstring.h"

#include <algorithm>

namespace {

// Words that behave alike share a kind: "default" is a kCase and "finally" a kCatch, so ScanWord
// needs no branches of their own for them.
enum Kind { kNone = 0, kIf = 1, kElse = 2, kTry = 3, kCase = 4, kCatch = 5, kSynchronized = 6, kFor = 7, kWhile = 8, kDo = 9, kSwitch = 10 };

// The word is a pointer and a length, not a terminated string, so the length must be respected
// throughout. The upper limit of 12 is the length of "synchronized".
Kind StatementKind(LPCTSTR word, int length)
{
    // Only words of 2 to 12 lower-case letters starting with one of these can be statement words.
    if (length < 2 || length > 12) return kNone;
    // A quick rejection by first letter. A new statement word with another initial must be added
    // here as well as to the table, or the table is not reached.
    switch (word[0]) {
    case 'c': case 'd': case 'e': case 'f': case 'i': case 's': case 't': case 'w': break;
    default: return kNone;
    }
    struct Entry {
        const char16_t* text;
        Kind kind;
    };
    static const Entry kEntries[] = {{u"if", kIf}, {u"else", kElse}, {u"try", kTry}, {u"case", kCase}, {u"default", kCase}, {u"catch", kCatch}, {u"finally", kCatch}, {u"synchronized", kSynchronized}, {u"for", kFor}, {u"while", kWhile}, {u"do", kDo}, {u"switch", kSwitch}};
    if (length < 2 || length > 12) return kNone;
    for (const Entry& e : kEntries) {
        int i = 0;
        while (i < length && e.text[i] && e.text[i] == word[i]) ++i;
        // Both the word and the entry must be used up together. "double" stops matching "do" after
        // 2 of its 6 letters, and "fo" leaves the r of "for" over, so neither counts.
        if (i == length && !e.text[i]) return e.kind;
    }
    return kNone;
}

bool IsJavaWordStart(TCHAR ch) { return ch == '$' || ch == '_' || scan::IsAlpha(ch) || scan::IsHigh(ch); }

// Returns the start pointer unchanged when no word character stands there. The case label scan
// relies on this to notice that it has made no progress.
LPCTSTR SkipJavaWord(LPCTSTR p, LPCTSTR end)
{
    while (p < end && (*p == '$' || scan::IsWordChar(*p))) ++p;
    return p;
}

// The character a tag stands at in its line.
TCHAR CharAt(const CLangTag* tag)
{
    // Tags without a line or with a column outside the text yield 0, so callers can compare the
    // result with a bracket without checking first.
    if (!tag || !tag->m_pLine || tag->m_nColumn < 0 || tag->m_nColumn >= tag->m_pLine->m_nLength) return 0;
    return tag->m_pLine->m_pText[tag->m_nColumn];
}

void ColorWord(ScanContext& context, LPCTSTR start, LPCTSTR end)
{
    // Colours come from the global keyword map in force during the scan; a word missing from it
    // keeps its present colour.
    if (CSyntaxColorItem* e = scan::LookupKeyword(g_pCurrentKeywordMap, start, static_cast<int>(end - start))) scan::ColorTo(context, start, end, e);
}

// Also requires the if/else, try/catch and case bits to be clear, because a test of TAG_JAVAGROUP
// alone could accept those tags. Closers inherit their opener's type, so this is true for a
// closing bracket as well as an opening one.
bool IsGroup(const CLangTag* t) { return (t->GetType() & TAG_JAVAGROUP) != 0 && (t->GetType() & (TAG_JAVAIFELSE | TAG_JAVATRYCATCH | TAG_JAVACASE)) == 0; }

} // namespace

// --- CJavaTag -------------------------------------------------------------------------

CJavaTag::CJavaTag(CLineData* line, int column, DWORD type) : CLangTag(line, column, type, 0) {}

LPCTSTR CJavaTag::MatchEnd(ScanContext& context)
{
    // With no end text the tag runs until the text is used up. Otherwise case is ignored, and the
    // position is returned without moving past the match.
    if (m_strText.IsEmpty()) return nullptr;
    return scan::IsNoCase(context, m_strText) ? context.pPosition : nullptr;
}

CLangTag* CJavaTag::CreateCloser(ScanContext& context, BOOL atPrecedingCloser)
{
    int column = scan::Col(context);
    // Moves the closer back onto the last closer of the same line, so an outer statement can end
    // where its inner one did. A tag from another line or an opener leaves the column alone.
    if (atPrecedingCloser) {
        CLangTag* last = AsLangTag(context.pLine->FindTagAtOrBefore(column));
        if (last && !last->IsOpener() && last->m_pLine == context.pLine) column = last->m_nColumn;
    }
    auto* closer = new CJavaEndTag(context.pLine, column, m_dwType);
    LinkTag(closer, this, context);
    return closer;
}

// Handles one item and tells the caller what to do next. 2 means the end was reached and not
// consumed, 1 means the position has advanced, and 0 means the character is untouched. On 0 the
// caller must step past it or stop, or its loop would never finish.
int CJavaTag::ScanCommon(ScanContext& context, BOOL startsStatement)
{
    if (scan::AtEnd(context) || (!m_strText.IsEmpty() && MatchEnd(context))) return 2;
    const TCHAR ch = *context.pPosition;
    if (ch == ' ' || ch == '\t') {
        ++context.pPosition;
        return 1;
    }
    const int column = scan::Col(context);
    CLangTag* made = nullptr;
    if (IsJavaWordStart(ch)) {
        ScanWord(context, startsStatement);
        return 1;
    }
    if (ch == '"' || ch == '\'') {
        made = new CStringTag(column, context.pLine, ch, FALSE, nullptr, '\\');
    } else if (ch == '/' && scan::Peek(context, 1) == '/') {
        made = new CEOLCommentTag(column, context.pLine, 2, u"//");
    } else if (ch == '/' && scan::Peek(context, 1) == '*') {
        made = new CMultilineCommentTag(column, context.pLine, 2, u"/*", u"*/", m_strText, FALSE);
    } else if (ch == '<' && scan::Peek(context, 1) == '#' && IsDashScan(context)) {
        ScanTemplateDirective(context);
        return 1;
    } else if (ch == '#' && context.pPosition == scan::FirstNonBlank(context.pLine)) {
        // A hash sign opens a directive just as the first non-blank character of its line;
        // elsewhere it goes back to the caller as an ordinary character.
        made = new CJavaPreprocessorTag(context.pLine, column);
    }
    if (!made) return 0;
    LinkTag(made, this, context);
    made->Scan(context, TRUE);
    return 1;
}

// Chooses between a bare block and a group by looking back along the tags. The nearest group,
// opening or closing, makes the brace bare, and so does a closed Java tag. An open Java tag, or no
// such tag at all, makes it a group. In "class A { { } }" the inner brace follows a group opener
// and becomes a CJavaEmptyStatementTag.
void CJavaTag::ScanOpenBrace(ScanContext& context)
{
    // At the depth limit the brace is still stepped over, so the scan keeps advancing without
    // recursing further.
    if (scan::TooDeep()) {
        ++context.pPosition;
        return;
    }
    scan::NestedScan nested;
    bool bare = false;
    for (CLangTag* t = AsLangTag(context.pLine->FindTagAtOrBefore(scan::Col(context))); t; t = t->Prev()) {
        if (IsGroup(t)) {
            bare = true;
            break;
        }
        if (t->GetType() & TAG_JAVA) {
            bare = !t->IsOpener();
            break;
        }
    }
    CLangTag* tag = bare ? static_cast<CLangTag*>(new CJavaEmptyStatementTag(context.pLine, scan::Col(context)))
                         : static_cast<CLangTag*>(new CJavaGroupTag(context.pLine, scan::Col(context), FALSE));
    LinkTag(tag, this, context);
    tag->Scan(context, TRUE);
}

void CJavaTag::Scan(ScanContext& context, BOOL)
{
    for (;;) {
        const int r = ScanCommon(context, TRUE);
        if (r == 2) break;
        if (r == 1) continue;
        if (*context.pPosition == '{') ScanOpenBrace(context);
        else ++context.pPosition;
    }
    if (!scan::AtEnd(context) && MatchEnd(context)) {
        CLangTag* closer = CreateCloser(context, FALSE);
        if (!IsDashScan(context)) {
            // The colour is taken from the view's root tag, so embedded code follows the page
            // around it. The window background stands in when there is no view or root.
            CLangTag* head = scan::View(context) ? scan::View(context)->GetRootTag() : nullptr;
            FillBlockBackground(context, head ? head->GetBackgroundColor(nullptr) : Colors().backgroundWindow, closer, this);
        }
    } else if (!IsDashScan(context) && m_pLine) {
        // The text ran out before the end text, so no closer exists and the fill gets null in its
        // place.
        CLangTag* head = scan::View(context) ? scan::View(context)->GetRootTag() : nullptr;
        FillBlockBackground(context, head ? head->GetBackgroundColor(nullptr) : Colors().backgroundWindow, nullptr, this);
    }
}

// Statement words open a tag even in the middle of a statement; an ordinary word does so just
// where a statement may start. The position stays on the word while the tag is chosen, because the
// new tag's own Scan reads it again.
void CJavaTag::ScanWord(ScanContext& context, BOOL startsStatement)
{
    LPCTSTR start = context.pPosition;
    LPCTSTR end = SkipJavaWord(start, scan::End(context));
    const Kind kind = StatementKind(start, static_cast<int>(end - start));
    CLineData* line = context.pLine;
    const int column = scan::Col(context);
    CLangTag* tag = nullptr;
    switch (kind) {
    case kNone:
        if (startsStatement) tag = new CJavaStatementTag(line, column);
        break;
    case kIf: tag = new CJavaIfElseStatementTag(line, column); break;
    case kTry: tag = new CJavaTryCatchStatementTag(line, column); break;
    case kCase: tag = new CJavaCaseStatementTag(line, column); break;
    case kSwitch: tag = new CJavaSwitchStatementTag(line, column); break;
    case kFor:
    case kWhile:
    case kDo: tag = new CJavaStatementTag(line, column); break;
    case kElse: tag = new CJavaElseStatementTag(line, column); break;
    case kCatch: tag = new CJavaCatchStatementTag(line, column); break;
    case kSynchronized: {
        // Tells the block form from the modifier. In "public synchronized void f()" the next
        // character is v, so the word is merely coloured; "synchronized (lock)" opens a statement.
        LPCTSTR next = scan::SkipBlanks(end, scan::End(context));
        if (startsStatement || (next < scan::End(context) && *next == '(')) tag = new CJavaStatementTag(line, column);
        break;
    }
    }
    // The tag has not been linked yet, so it can be deleted directly, and deleting null does
    // nothing. The word is still consumed and coloured.
    if (!tag || scan::TooDeep()) {
        delete tag;
        context.pPosition = end;
        ColorWord(context, start, end);
        return;
    }
    scan::NestedScan nested;
    LinkTag(tag, this, context);
    tag->Scan(context, TRUE);
}

// Looks at the start of the line's text, not at the typed key, and compares prefixes: "elsewhere"
// qualifies just as "else" does. A null text gives FALSE.
BOOL CJavaTag::IsIndentKey(LPCTSTR, LPCTSTR firstNonBlank, TCHAR)
{
    if (!firstNonBlank) return FALSE;
    static const char16_t* const kKeys[] = {u"{", u"}", u"else", u"catch", u"finally", u"case", u"default"};
    for (const char16_t* k : kKeys) {
        int i = 0;
        while (k[i] && firstNonBlank[i] == k[i]) ++i;
        if (!k[i]) return TRUE;
    }
    return FALSE;
}

// --- Statements ------------------------------------------------------------------------

CJavaStatementTag::CJavaStatementTag(CLineData* line, int column, DWORD type) : CJavaTag(line, column, type) {}

void CJavaStatementTag::Scan(ScanContext& context, BOOL atOwnStart)
{
    // When continuing past its own start, the leading word has already been read and scanning
    // resumes in the body.
    if (atOwnStart) {
        LPCTSTR start = context.pPosition;
        context.pPosition = SkipJavaWord(start, scan::End(context));
        ColorWord(context, start, context.pPosition);
    }
    ScanBody(context);
}

// Reads up to the semicolon, the comma or a bracket that belongs to an enclosing group. Ordinary
// words open no nested statements here, since FALSE is passed to ScanCommon.
void CJavaStatementTag::ScanBody(ScanContext& context)
{
    for (;;) {
        const int r = ScanCommon(context, FALSE);
        if (r == 2) return;
        if (r == 1) continue;
        const TCHAR ch = *context.pPosition;
        const int column = scan::Col(context);
        if ((ch == '{' || ch == '(') && scan::TooDeep()) {
            ++context.pPosition;
        } else if (ch == '{' || ch == '(') {
            scan::NestedScan nested;
            auto* group = new CJavaGroupTag(context.pLine, column, ch == '(');
            // The body brace of a switch carries the extra level for case labels when the view
            // asks for it. The parenthesis after "switch" is excluded. The group later hands this
            // weight to its closer, which takes the level back.
            if (ch == '{' && (m_dwType & TAG_SWITCH) && scan::View(context) && scan::View(context)->IndentCaseLabel()) group->m_nIndentWeight = 1;
            LinkTag(group, this, context);
            group->Scan(context, TRUE);
        } else if (ch == ')' || ch == '}') {
            // The bracket is left unread, because the enclosing group must see it to close itself.
            return;
        } else if (ch == ';') {
            OnSemicolon(context, 0);
            return;
        } else if (ch == ',') {
            OnComma(context, 0);
            return;
        } else {
            ++context.pPosition;
        }
    }
}

void CJavaStatementTag::CloseStatement(ScanContext& context)
{
    // The parent is looked up before the closer joins the tags and told afterwards, so it is
    // notified of a statement that is already closed.
    CLangTag* parent = GetParent(FALSE);
    CreateCloser(context, FALSE);
    if (parent) parent->OnChildStatement(this, context, FALSE);
}

// Closes the statement unless a block has just ended. For "foo(a);" the last tag is the closing
// parenthesis; stepping over its pair reaches the statement tag at f, so the statement closes. If
// the tag found stands at a closing brace, that brace has already reported to its parent and no
// second closer is made.
void CJavaStatementTag::OnSemicolon(ScanContext& context, int)
{
    CLangTag* last = AsLangTag(context.pLine->FindTagAtOrBefore(scan::Col(context)));
    if (!last) last = this;
    if (CharAt(last) == ')') {
        CLangTag* opener = last->FindMatch();
        last = opener ? opener->Prev() : nullptr;
    }
    if (last && CharAt(last) != '}') CloseStatement(context);
    // The minimum keeps the position from passing the end of the line.
    context.pPosition = scan::SkipBlanks(std::min(context.pPosition + 1, scan::End(context)), scan::End(context));
}

// Stricter than the semicolon: the last tag must be an opener or a closing parenthesis. In "int a,
// b;" the last tag is the opening statement tag at "int", so the comma ends that statement.
void CJavaStatementTag::OnComma(ScanContext& context, int)
{
    CLangTag* last = AsLangTag(context.pLine->FindTagAtOrBefore(scan::Col(context)));
    if (!last) last = this;
    if (CharAt(last) != '}' && (last->IsOpener() || CharAt(last) == ')')) CloseStatement(context);
    context.pPosition = scan::SkipBlanks(std::min(context.pPosition + 1, scan::End(context)), scan::End(context));
}

// A finished inner statement finishes this one too, and the news travels upward. In "if (a) while
// (b) c();" the semicolon closes the while, which then closes the statement around it. The flag
// decides this closer's placement and is passed on as FALSE.
void CJavaStatementTag::OnChildStatement(CLangTag*, ScanContext& context, BOOL flag)
{
    CLangTag* parent = GetParent(FALSE);
    CreateCloser(context, flag);
    if (parent) parent->OnChildStatement(this, context, FALSE);
}

int CJavaStatementTag::ComputeIndent(ITagView* view, TextPosition, CLineData* line, int, TCHAR)
{
    return ComputeJavaIndent(this, view, line);
}

// else / catch: the header, then the statement.
static void ScanHeader(ScanContext& context, BOOL atOwnStart, int& followWord, LPCTSTR follow)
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
            // The length test keeps "iffy" from passing as "if". Reading "else if" as one header
            // means the second word does not reach ScanWord, which would open a separate if/else
            // tag for it.
            if (wordEnd - context.pPosition == lstrlen(follow) && scan::Is(context.pPosition, wordEnd, follow)) {
                ColorWord(context, context.pPosition, wordEnd);
                context.pPosition = wordEnd;
            }
        }
    }
    followWord = 0;
}

void CJavaElseStatementTag::Scan(ScanContext& context, BOOL atOwnStart)
{
    ScanHeader(context, atOwnStart, m_bFollowWord, u"if");
    if (scan::AtEnd(context) || MatchEnd(context)) return;
    // FALSE, because the header has been consumed. With TRUE, the while in "else while (x)" would
    // be swallowed as a leading word and get no statement of its own.
    CJavaStatementTag::Scan(context, FALSE);
}

void CJavaCatchStatementTag::Scan(ScanContext& context, BOOL atOwnStart)
{
    ScanHeader(context, atOwnStart, m_bFollowWord, u"try");
    if (scan::AtEnd(context) || MatchEnd(context)) return;
    CJavaStatementTag::Scan(context, FALSE);
}

CJavaIfElseStatementTag::CJavaIfElseStatementTag(CLineData* line, int column, DWORD type) : CJavaStatementTag(line, column, type)
{
    m_nExtent = -1;
}

// Reads nothing itself. It places an ordinary statement at the same column, which consumes the
// "if" and its body, and stays around it as the outer tag. Continuing past its start has nothing
// to do.
void CJavaIfElseStatementTag::Scan(ScanContext& context, BOOL atOwnStart)
{
    if (!atOwnStart) return;
    scan::NestedScan nested;
    auto* inner = new CJavaStatementTag(context.pLine, scan::Col(context));
    LinkTag(inner, this, context);
    inner->Scan(context, TRUE);
}

CJavaCaseStatementTag::CJavaCaseStatementTag(CLineData* line, int column) : CJavaStatementTag(line, column, TAG_JAVACASE)
{
    m_nExtent = -1;
}

// Reads the label up to its colon. Strings and comments become tags of their own, so the colon in
// case ':' does not end the label. m_bLabelEnded keeps a later continuation from reading on into
// the statements that follow.
void CJavaCaseStatementTag::Scan(ScanContext& context, BOOL atOwnStart)
{
    if (atOwnStart) m_bLabelEnded = 0;
    LPCTSTR end = scan::End(context);
    while (!m_bLabelEnded && !scan::AtEnd(context) && !MatchEnd(context)) {
        const TCHAR ch = *context.pPosition;
        const int column = scan::Col(context);
        CLangTag* made = nullptr;
        if (ch == ':') {
            // The closer takes its column from the position, so it must be made before stepping
            // past the colon.
            CreateCloser(context, FALSE);
            ++context.pPosition;
            m_bLabelEnded = 1;
            return;
        }
        if (IsJavaWordStart(ch)) {
            // Words are coloured directly instead of through ScanWord, so nothing inside a label
            // can open a statement.
            LPCTSTR start = context.pPosition;
            context.pPosition = SkipJavaWord(start, end);
            ColorWord(context, start, context.pPosition);
            continue;
        }
        if (ch == '"' || ch == '\'') made = new CStringTag(column, context.pLine, ch, FALSE, nullptr, '\\');
        else if (ch == '/' && scan::Peek(context, 1) == '/') made = new CEOLCommentTag(column, context.pLine, 2, u"//");
        else if (ch == '/' && scan::Peek(context, 1) == '*') made = new CMultilineCommentTag(column, context.pLine, 2, u"/*", u"*/", m_strText, FALSE);
        else if (ch == '<' && scan::Peek(context, 1) == '#' && IsDashScan(context)) {
            ScanTemplateDirective(context);
            continue;
        }
        if (made) {
            LinkTag(made, this, context);
            made->Scan(context, TRUE);
            continue;
        }
        LPCTSTR wordEnd = SkipJavaWord(context.pPosition, end);
        // Advances at least one character even when no word stands here; otherwise the loop would
        // stay in place.
        context.pPosition = wordEnd > context.pPosition ? wordEnd : context.pPosition + 1;
    }
}

int CJavaCaseStatementTag::ComputeIndent(ITagView* view, TextPosition, CLineData* line, int, TCHAR)
{
    // Puts the label one level left of the ordinary result: a computed 3 becomes 2.
    return ComputeJavaIndent(this, view, line) - 1;
}

// --- Groups ---------------------------------------------------------------------------------

CJavaGroupTag::CJavaGroupTag(CLineData* line, int column, BOOL parenthesis) : CJavaTag(line, column, TAG_JAVAGROUP), m_bParenthesis(parenthesis) {}

void CJavaGroupTag::Scan(ScanContext& context, BOOL atOwnStart)
{
    if (atOwnStart && !scan::AtEnd(context)) ++context.pPosition;
    const TCHAR closing = m_bParenthesis ? ')' : '}';
    for (;;) {
        // Words may start statements between braces but not between parentheses, so the parts of a
        // for header stay inside the group.
        const int r = ScanCommon(context, !m_bParenthesis);
        if (r == 2) return;
        if (r == 1) continue;
        const TCHAR ch = *context.pPosition;
        if (ch == '{') {
            ScanOpenBrace(context);
        } else if (ch == '(') {
            // An empty pair gets no tags. For "foo();" the semicolon handler therefore finds the
            // statement tag itself and closes it directly.
            if (scan::Peek(context, 1) == ')') {
                context.pPosition += 2;
            } else if (scan::TooDeep()) {
                ++context.pPosition;
            } else {
                scan::NestedScan nested;
                auto* group = new CJavaGroupTag(context.pLine, scan::Col(context), TRUE);
                LinkTag(group, this, context);
                group->Scan(context, TRUE);
            }
        } else if (ch == closing) {
            CLangTag* inner = FindOpenTagBefore(context.pLine, scan::Col(context), this);
            // An inner statement may still be open at the bracket, as in "{ return x }". It is
            // told to close first, so that its closer comes before the group's.
            if (inner && inner != this && inner->IsOpener() && inner->GetLineNumber() >= 0) inner->OnChildStatement(this, context, FALSE);
            CLangTag* parent = GetParent(FALSE);
            // The cast holds because CJavaTag::CreateCloser builds a CJavaEndTag. An override for
            // groups would have to return that type too.
            auto* closer = static_cast<CJavaEndTag*>(CreateCloser(context, FALSE));
            if (closing == '}') {
                closer->m_nIndentDrop = m_nIndentWeight;
                // A closing brace completes the statement around it, as after "while (x) { }",
                // without a semicolon. A closing parenthesis does not report, since the
                // statement's body is still to come.
                if (parent) parent->OnChildStatement(this, context, FALSE);
            }
            ++context.pPosition;
            return;
        } else {
            ++context.pPosition;
        }
    }
}

BOOL CJavaGroupTag::IsIndentKey(LPCTSTR, LPCTSTR firstNonBlank, TCHAR)
{
    return firstNonBlank && (*firstNonBlank == '(' || *firstNonBlank == ')' || *firstNonBlank == '{' || *firstNonBlank == '}');
}

int CJavaGroupTag::ComputeIndent(ITagView* view, TextPosition, CLineData* line, int, TCHAR)
{
    return ComputeJavaIndent(this, view, line);
}

// --- End tags and directives -----------------------------------------------------------------

CJavaEndTag::CJavaEndTag(CLineData* line, int column, DWORD type) : CLangTag(line, column, type, -1)
{
    m_bStart = FALSE;
}

int CJavaEndTag::GetIndentWeight()
{
    // A drop recorded by the group comes first: a switch body of weight 1 gives -1 here,
    // cancelling its opener. A drop of 0 falls through to the type test below.
    if (m_nIndentDrop != 0) return -m_nIndentDrop;
    return (m_dwType & TAG_JAVA) ? -1 : 0;
}

int CJavaEndTag::ComputeIndent(ITagView* view, TextPosition, CLineData* line, int, TCHAR)
{
    CLangTag* parent = GetParent(FALSE);
    // A closer is indented in the context of its parent; without one it goes to level 0.
    return parent ? ComputeJavaIndent(parent, view, line) : 0;
}

void CJavaPreprocessorTag::Scan(ScanContext& context, BOOL)
{
    LPCTSTR start = context.pPosition;
    context.pPosition = scan::End(context);
    // The position is already at the line's end, so the directive covers the rest of its line
    // before it is closed.
    CLangTag::CreateCloser(context, FALSE);
    scan::ColorTo(context, start, context.pPosition, Colors().attribute);
}

int CJavaPreprocessorTag::ComputeIndent(ITagView* view, TextPosition, CLineData* line, int, TCHAR)
{
    CLineData* source = m_pLine;
    // Asked about its own line, a directive copies the level of the line above. For other lines it
    // offers its own line's level, and without a line above the result is 0.
    if (line == m_pLine && line) source = line->PrevInDocument();
    if (!source || !view) return 0;
    return source->GetIndentLevelOfText(nullptr, view->IndentsWithSpaces(), view->GetIndentSize());
}

CSyntaxColorItem* CJavaPreprocessorTag::GetBackgroundColor(LPCTSTR) { return Colors().backgroundScriptBlock; }

// --- Indentation ---------------------------------------------------------------------------------

int GetJavaNestingLevel(CLangTag* tag)
{
    // Tags of weight 0 add no level, so the nearest weighted ancestor stands in for them.
    CLangTag* t = tag;
    while (t && t->GetIndentWeight() == 0) t = t->GetParent(FALSE);
    if (!t) return 0;
    // -1 means not yet computed. A stored level depends on the ancestors and weights at that time,
    // so changing them requires resetting the cache.
    if (t->GetCache() != -1) return t->GetCache();
    CLangTag* p = t->GetParent(FALSE);
    // Climbs past the wrappers and groups so that one construct is not counted at several of its
    // tags. A group that directly follows a closer stops the climb and counts as the parent.
    while (p && (p->GetType() & (TAG_JAVATRYCATCH | TAG_JAVAIFELSE | TAG_JAVAGROUP | TAG_JAVACASE))) {
        if (IsGroup(p) && p->Prev() && !p->Prev()->IsOpener()) break;
        p = p->GetParent(FALSE);
    }
    // The outermost tag is level 0 and its own weight is not added. A tag of weight 1 directly
    // inside it gets 0 + 1 = 1, and one inside that gets 2.
    if (!p) return 0;
    const int level = GetJavaNestingLevel(p) + t->GetIndentWeight();
    t->SetCache(level);
    return level;
}

// Corrects a level for what the line begins with. A closer there applies its own weight, so level
// 2 with a weight of -1 becomes 1. The brace settings can then take off one more, and skipOpen
// suppresses just the opening brace's share. A blank line has no first character and gets no brace
// correction.
static int BraceAdjustments(ITagView* view, CLineData* line, int level, bool skipOpen)
{
    LPCTSTR first = scan::FirstNonBlank(line);
    const int column = static_cast<int>(first - line->m_pText);
    if (CLangTag* closer = AsLangTag(line->FindTagAtColumn(column))) {
        if (!closer->IsOpener()) level += closer->GetIndentWeight();
    }
    const TCHAR ch = column < line->m_nLength ? *first : 0;
    if (ch == '{' && !skipOpen && !view->IndentOpenBrace()) --level;
    if (ch == '}' && !view->IndentCloseBrace()) --level;
    return level;
}

static int RelativeLevel(CLangTag* context, ITagView* view, CLineData* line)
{
    const bool bare = context->AcceptsMask(0x4000000);
    // Column 0 is used so that the walk starts from what precedes the line's text, not from tags
    // further along it.
    CLangTag* s = AsLangTag(line->FindTagAtOrBefore(0));
    if (!s) s = context;
    CLangTag* r = s;
    // Walks back to an anchor on another line: the first tag of that line, not a case label, and
    // either a group's closer or an opener that is no group. Other closers jump to their openers,
    // which skips finished constructs whole.
    while (r) {
        const bool otherLine = r->m_pLine && r->m_pLine != line;
        const bool firstOfLine = r->m_pLine && r->m_pLine->GetFirstTag() == r;
        const bool isCase = (r->GetType() & TAG_JAVACASE) && (r->GetType() & TAG_JAVAGROUP) == 0;
        const bool group = IsGroup(r);
        if (otherLine && firstOfLine && !isCase && ((group && !r->IsOpener()) || (!group && r->IsOpener()))) break;
        if (r->IsOpener()) {
            r = r->Prev();
        } else {
            CLangTag* m = r->FindMatch();
            r = m && m != r ? m : r->Prev();
        }
    }
    int level = 0;
    if (r) {
        // Starts from the anchor line's real indent, so hand-placed code keeps its offset. With
        // that line at level 3 and an anchor of weight 1 as the last tag, the result is 4 before
        // the brace corrections.
        level = r->m_pLine->GetIndentLevelOfText(nullptr, view->IndentsWithSpaces(), view->GetIndentSize());
        for (CLangTag* t = r; t; t = t->Next()) {
            // Tags on the line being indented are left out of the sum; BraceAdjustments accounts
            // for a closer at its start.
            if (t->m_pLine == line) break;
            level += t->GetIndentWeight();
            if (t == s) break;
        }
    }
    return BraceAdjustments(view, line, level, bare);
}

int ComputeJavaIndent(CLangTag* context, ITagView* view, CLineData* line)
{
    // Missing arguments give level 0. Option 2 measures from an earlier line, and other settings
    // count nesting from the outermost tag.
    if (!context || !view || !line) return 0;
    if (view->GetAutoIndentOption() == 2) return RelativeLevel(context, view, line);
    return BraceAdjustments(view, line, GetJavaNestingLevel(context), false);
}
