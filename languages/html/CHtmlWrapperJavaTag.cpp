/*
 * Tells the kinds of JSP marker apart by the characters after "<%" and starts a comment or Java
 * code tag behind the opener. Each path colours the opener, creates the closer and only then links
 * the inner tag. The inner tag's scan takes over from there.
 */
#include "languages/html/CHtmlWrapperJavaTag.h"

#include "editor/lines/CLineData.h"
#include "languages/tags/ITagView.h"
#include "languages/tags/ScanText.h"
#include "languages/html/CHtmlJSPTag.h"
#include "languages/html/CHtmlJspCommentTag.h"
#include "languages/html/HtmlTagText.h"
#include "languages/tags/LanguageKeywords.h"

#include <algorithm>

using namespace htmltags;

CHtmlWrapperJavaTag::CHtmlWrapperJavaTag(int column, CLineData* line) : CHtmlTag(line, column, 2, &g_javaKeywords, 0, 0, u"")
{
    m_strText = u"%>";
}

void CHtmlWrapperJavaTag::Scan(ScanContext& context, BOOL atOwnStart)
{
    if (!atOwnStart) return;
    CSyntaxColorItem* c = KeywordColor(u"<%");
    if (!c) c = Colors().plainText;
    const int start = scan::Col(context);
    LPCTSTR end = scan::End(context);
    context.pPosition = std::min(end, context.pPosition + 2);
    // The "<%" is already passed, so "--" here means "<%--". CHtmlJspCommentTag later finds no
    // opener at its start and uses an opener length of 0.
    if (scan::Is(context, u"--")) {
        CSyntaxColorItem* color = KeywordColor(u"<%--");
        context.pPosition += 2;
        scan::Color(context, start, 4, color ? color : Colors().comment);
        CreateCloser(context, FALSE);
        auto* comment = new CHtmlJspCommentTag(context.pLine, scan::Col(context));
        StartServerBlock(comment, this, context);
        return;
    }
    const TCHAR ch = scan::Peek(context);
    if (ch == '!' || ch == '=' || ch == '@') {
        ++context.pPosition;
        // Builds the zero-terminated keyword, "<%=" for '='; if it has no colour of its own, the
        // one for "<%" is used.
        const TCHAR key[] = {'<', '%', ch, 0};
        CSyntaxColorItem* color = KeywordColor(key);
        scan::Color(context, start, 3, color ? color : c);
        CreateCloser(context, FALSE);
        auto* code = new CHtmlJSPTag(scan::Col(context), u"%>", context.pLine, 0, &g_javaKeywords, 0, 1, TRUE, u"");
        LinkAndScan(code, this, context);
        return;
    }
    scan::Color(context, start, 2, c);
    // Called with the position behind the opener, so the closer comes before the code tag linked
    // next.
    CreateCloser(context, FALSE);
    auto* code = new CHtmlJSPTag(scan::Col(context), u"%>", context.pLine, 0, &g_javaKeywords, 1, 1, TRUE, u"");
    StartServerBlock(code, this, context);
}

int CHtmlWrapperJavaTag::ComputeIndent(ITagView* view, TextPosition, CLineData* line, int, TCHAR) { return MarkerIndent(this, view, line); }
