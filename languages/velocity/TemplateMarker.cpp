/*
 * Turns the marker at the cursor into a tag, links it and lets it scan on. The name of the calling
 * tag supplies the markers: its first character starts comments and directives, its optional
 * second one starts references. Without a recognised construct no tag is made, and the marker is
 * passed as text. On all paths the cursor moves at least one character, so a caller's loop cannot
 * stall here.
 */
#include "languages/velocity/TemplateMarker.h"

#include "editor/lines/CLineData.h"
#include "languages/tags/CEOLCommentTag.h"
#include "languages/tags/CMultilineCommentTag.h"
#include "languages/tags/ITagView.h"
#include "languages/tags/ScanText.h"
#include "languages/velocity/CSimpleDataTag.h"
#include "languages/velocity/CVelocityBeginBlockStatementTag.h"
#include "languages/velocity/CVelocityElseIfStatementTag.h"
#include "languages/velocity/CVelocityElseStatementTag.h"
#include "languages/velocity/CVelocityEndStatementTag.h"
#include "languages/velocity/CVelocitySimpleStatementTag.h"
#include "platform/base/wstring.h"

namespace {

struct Directive {
    const char16_t* word;
    bool parenFollows; // "space, tab, '(' or end" rather than "white space or end"
    int kind;          // 0 plain, 1 block, 2 begin, 3 end, 4 elseif, 5 else, 6 simple
    int extent;
};

// Words may share a prefix: on "#parser(" the entry "parse" fails because an 'r' follows, and the
// walk goes on to "parser".
constexpr Directive kDirectives[] = {
    {u"begin", false, 2, 6}, {u"end", false, 3, 4}, {u"macro", true, 1, 6}, {u"function", true, 1, 6}, {u"if", true, 1, 3},
    {u"elseif", true, 4, 7}, {u"else", false, 5, 5}, {u"foreach", true, 1, 8}, {u"parse", true, 0, 6}, {u"parser", true, 0, 7},
    {u"set", true, 0, 4}, {u"include", true, 0, 8}, {u"stop", false, 6, 5},
};

// Kind 0 takes the default branch, a plain statement whose arguments end at the balancing
// parenthesis.
CLangTag* MakeDirective(const Directive& d, int column, CLineData* line, LPCTSTR text)
{
    switch (d.kind) {
    case 1: return new CVelocityBlockStatementTag(column, line, d.extent, text);
    case 2: return new CVelocityBeginBlockStatementTag(column, line, d.extent, text);
    case 3: return new CVelocityEndStatementTag(column, line, d.extent, text);
    case 4: return new CVelocityElseIfStatementTag(column, line, d.extent, text);
    case 5: return new CVelocityElseStatementTag(column, line, d.extent, text);
    case 6: return new CVelocitySimpleStatementTag(column, line, d.extent, text);
    default: return new CVelocityStatementTag(column, line, d.extent, text);
    }
}

} // namespace

void ScanTemplateMarker(CLangTag* tag, ScanContext& context)
{
    const CString special = tag->GetName();
    if (special.IsEmpty()) {
        ++context.pPosition;
        return;
    }
    // For the name "#$", d is '#' and r is '$'; with a single character r is 0 and references are
    // off.
    const TCHAR d = special[0];
    const TCHAR r = special.GetLength() > 1 ? special[1] : 0;
    LPCTSTR entry = context.pPosition;
    LPCTSTR end = scan::End(context);
    // A backslash escapes the marker: in "\#if" the cursor moves on to the 'i', which is no
    // marker, so no tag is made.
    if (entry > scan::Begin(context) && entry[-1] == '\\') {
        ++context.pPosition;
        if (scan::AtEnd(context)) return;
    }
    LPCTSTR p = context.pPosition;
    const int column = scan::Col(context);
    CLineData* line = context.pLine;
    ITagView* view = scan::View(context);
    CLangTag* made = nullptr;
    const TCHAR next = p + 1 < end ? p[1] : 0;
    if (*p == d) {
        if (next == d) {
            // Comment delimiters are built from the marker: with '#' they are "##" for a line
            // comment, and "#*" and "*#" for a block.
            const TCHAR opener[] = {d, d, 0};
            made = new CEOLCommentTag(column, line, 2, opener);
        } else if (next == '*') {
            const TCHAR opener[] = {d, '*', 0};
            const TCHAR closer[] = {'*', d, 0};
            made = new CMultilineCommentTag(column, line, 2, opener, closer, u"", FALSE);
        } else {
            for (const Directive& dir : kDirectives) {
                if (!scan::IsNoCase(p + 1, end, dir.word)) continue;
                LPCTSTR after = p + 1 + lstrlen(dir.word);
                // The word must end here. "#else(" is refused, since "else" allows no parenthesis,
                // and becomes a plain statement in the branch for other names below.
                const bool ok = after >= end || *after == ' ' || *after == '\t' || (dir.parenFollows ? *after == '(' : scan::IsBlank(*after));
                if (!ok) continue;
                CString text;
                // The text takes the table's spelling, so "#IF" is stored as "#if".
                text += d;
                text += dir.word;
                made = MakeDirective(dir, column, line, text);
                break;
            }
            if (!made && next == '{' && view) {
                TextPosition to;
                // The search starts behind the brace, two columns after the marker; without a
                // matching brace no tag is made.
                if (view->FindMatchingBracket('{', TextPosition{line->m_nLineNumber, column + 2}, &to, TRUE)) made = new CSimpleDataTag(column, line, to);
            } else if (!made && scan::IsAlpha(next)) {
                // Any other name is taken as a call and runs up to white space or '(': "#box(1)"
                // gives the text "#box" and extent 4.
                LPCTSTR q = p + 1;
                while (q < end && !scan::IsBlank(*q) && *q != '(') ++q;
                CString text;
                for (LPCTSTR c = p; c < q; ++c) text += *c;
                made = new CVelocityStatementTag(column, line, static_cast<int>(q - p), text);
            }
        }
    } else if (r && *p == r && view) {
        TextPosition to;
        bool found = false;
        // A bracketed reference ends at its matching bracket, searched from behind the bracket;
        // with "${x}" at column 4 that is column 6. Otherwise the view looks for the end from just
        // behind the marker.
        if (next == '{' || next == '(') found = view->FindMatchingBracket(next, TextPosition{line->m_nLineNumber, column + 2}, &to, TRUE);
        else found = view->FindReferenceEnd(TextPosition{line->m_nLineNumber, column + 1}, &to, special);
        if (found) made = new CSimpleDataTag(column, line, to);
    }
    if (made) {
        LinkTag(made, tag, context);
        made->Scan(context, TRUE);
    }
    // Compares with entry and not p, since an escape may already have moved the cursor; it steps
    // on only if nothing else did.
    if (context.pPosition <= entry) context.pPosition = entry + 1;
}
