/*
 * Drives the scan of Java text and picks the tag for what stands at the cursor. ScanCommon handles
 * blanks, words, strings, comments and directives for region, group and statement scans alike;
 * what it declines, mainly brackets and punctuation, its caller must consume. ScanWord turns words
 * into statement tags and ScanOpenBrace decides what a brace belongs to. A new tag is linked first
 * and then scans itself, moving the shared cursor in the context, so nesting in the text becomes
 * recursion, which scan::TooDeep limits.
 */
#include "languages/java/CJavaTag.h"

#include "editor/lines/CLineData.h"
#include "languages/tags/CEOLCommentTag.h"
#include "languages/tags/CMultilineCommentTag.h"
#include "languages/tags/CStringTag.h"
#include "languages/tags/ITagView.h"
#include "languages/tags/LanguageSettings.h"
#include "languages/tags/ScanText.h"
#include "languages/java/CJavaCaseStatementTag.h"
#include "languages/java/CJavaCatchStatementTag.h"
#include "languages/java/CJavaElseStatementTag.h"
#include "languages/java/CJavaEmptyStatementTag.h"
#include "languages/java/CJavaEndTag.h"
#include "languages/java/CJavaGroupTag.h"
#include "languages/java/CJavaIfElseStatementTag.h"
#include "languages/java/CJavaPreprocessorTag.h"
#include "languages/java/CJavaSwitchStatementTag.h"
#include "languages/java/CJavaTryCatchStatementTag.h"
#include "languages/java/JavaTagText.h"

using namespace javatags;

CJavaTag::CJavaTag(CLineData* line, int column, DWORD type) : CLangTag(line, column, type, 0) {}

// Java code carries no end text of its own: only its braces end a block.
LPCTSTR CJavaTag::MatchEnd(ScanContext&)
{
    return nullptr;
}

// Makes the closer at the cursor or, if asked, at the column of the last closer on the same line.
// If the last tag is an opener or stands on another line, the cursor's column is kept. The closer
// copies this tag's type, from which CJavaEndTag derives its weight.
CLangTag* CJavaTag::CreateCloser(ScanContext& context, BOOL atPrecedingCloser)
{
    int column = scan::Col(context);
    if (atPrecedingCloser) {
        CLangTag* last = AsLangTag(context.pLine->FindTagAtOrBefore(column));
        if (last && !last->IsOpener() && last->m_pLine == context.pLine) column = last->m_nColumn;
    }
    auto* closer = new CJavaEndTag(context.pLine, column, m_dwType);
    LinkTag(closer, this, context);
    return closer;
}

// On 0 the cursor has not moved, so a caller that loops must step over the character itself or it
// would never end. On 1 something was read and the caller looks again, as the end may now be
// reached.
int CJavaTag::ScanCommon(ScanContext& context, BOOL startsStatement)
{
    if (scan::AtEnd(context)) return 2;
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
        made = new CMultilineCommentTag(column, context.pLine, 2, u"/*", u"*/", nullptr, FALSE);
    } else if (ch == '<' && scan::Peek(context, 1) == '#' && IsDashScan(context)) {
        ScanTemplateDirective(context);
        return 1;
    } else if (ch == '#' && context.pPosition == scan::FirstNonBlank(context.pLine)) {
        made = new CJavaPreprocessorTag(context.pLine, column);
    }
    if (!made) return 0;
    LinkTag(made, this, context);
    made->Scan(context, TRUE);
    return 1;
}

// Looks back for the nearest group or TAG_JAVA tag, passing over others such as comments. After
// "a;" that is a closer, so the brace is a bare block; directly inside another group it is bare
// too. If the nearest is a statement still open, the brace becomes a plain group. With none found
// it is also a plain group.
void CJavaTag::ScanOpenBrace(ScanContext& context)
{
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
    // The cursor is still on the brace. A group steps over it, while a bare block's statement scan
    // meets it again and makes the group inside itself.
    LinkTag(tag, this, context);
    tag->Scan(context, TRUE);
}

// Unlike a statement scan, this one does not stop at closing brackets or semicolons: it steps over
// them and runs to the end of the text.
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
            CLangTag* head = scan::View(context) ? scan::View(context)->GetRootTag() : nullptr;
            FillBlockBackground(context, head ? head->GetBackgroundColor(nullptr) : Colors().backgroundWindow, closer, this);
        }
    } else if (!IsDashScan(context) && m_pLine) {
        // The background comes from the root tag; without a view or root tag the window colour is
        // used.
        CLangTag* head = scan::View(context) ? scan::View(context)->GetRootTag() : nullptr;
        FillBlockBackground(context, head ? head->GetBackgroundColor(nullptr) : Colors().backgroundWindow, nullptr, this);
    }
}

// Makes a statement tag for the word at the cursor or just colours it. In "x = y;" the x starts a
// statement, while y is read with startsStatement FALSE and is only coloured. Keywords such as
// "if" or "while" get a tag in either case, which lets them nest as the body of another statement.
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
        // In "synchronized (lock)" the parenthesis marks a statement. Within "public synchronized
        // void f()" the next character is "v", so the word is only coloured.
        LPCTSTR next = scan::SkipBlanks(end, scan::End(context));
        if (startsStatement || (next < scan::End(context) && *next == '(')) tag = new CJavaStatementTag(line, column);
        break;
    }
    }
    if (!tag || scan::TooDeep()) {
        // The tag is not linked yet, so it can simply be deleted; it may also be null, which
        // delete allows.
        delete tag;
        context.pPosition = end;
        ColorWord(context, start, end);
        return;
    }
    scan::NestedScan nested;
    LinkTag(tag, this, context);
    // The cursor still stands at the start of the word: the new tag's own scan reads and colours
    // it.
    tag->Scan(context, TRUE);
}

// Tests whether the line begins with one of the keys. It is a prefix match, so "case 1:" matches
// after four characters and "} else" at its brace. A shorter text fails at its terminating zero,
// so the text must be terminated.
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
