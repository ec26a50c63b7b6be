/*
 * Lets a script's rule object colour a stretch of text and choose its indentation. The tag holds a
 * counted reference to the rule from constructor to destructor. Scan asks the rule for spans,
 * paints them from the scan position onwards and creates the closer when a span's length says that
 * the tag ends. ComputeIndent passes the question of the level to the same rule.
 */
#include "languages/tags/CCustomScriptTag.h"

#include "editor/lines/CLineData.h"
#include "languages/tags/ICustomMetaTag.h"
#include "languages/tags/ITagView.h"
#include "languages/tags/ScanText.h"

#include <algorithm>

CCustomScriptTag::CCustomScriptTag(CLineData* line, ICustomMetaTag* rule, int column)
    : CLangTag(line, column, TAG_CUSTOMSCRIPT, 0), m_pRule(rule), m_bSymmetric(rule && rule->IsSymmetric())
{
    m_bMultiLine = TRUE;
    if (m_pRule) m_pRule->AddRef();
}

CCustomScriptTag::~CCustomScriptTag()
{
    if (m_pRule) m_pRule->Release();
}

void CCustomScriptTag::Scan(ScanContext& context, BOOL)
{
    if (!m_pRule || !m_pRule->HasColorFunction()) return;
    // Script tags: the rule's function works on the editor view being coloured.
    SyntaxHookResult r = AskSyntaxHookFor(scan::View(context)->GetScannedView(), [&] {
        // The rule gets the line number, the column and the whole line, so it can look at text on
        // both sides of the position.
        return m_pRule->Color(context.pLine->m_nLineNumber, scan::Col(context), context.pLine->m_pText, context.pLine->m_nLength);
    });
    auto close = [&]() {
        if (m_bSymmetric) CreateSymmetricCloser(context);
        else CreateCloser(context, FALSE);
    };
    // An association colours one stretch and creates no closer; this branch does not move
    // pPosition itself.
    if (r.kind == SyntaxHookResult::Association && !r.spans.empty()) {
        if (CSyntaxColorItem* e = SpanElement(r.spans[0].first)) {
            const int n = std::min(r.spans[0].second, scan::Left(context));
            scan::Color(context, scan::Col(context), n, e);
        }
        return;
    }
    if (r.kind != SyntaxHookResult::Array) return;
    for (size_t i = 0; i < r.spans.size() && !scan::AtEnd(context); ++i) {
        const int length = r.spans[i].second;
        // A length below 1 marks the end of the tag: the closer goes at the position reached by
        // the spans before it.
        if (length < 1) {
            close();
            return;
        }
        const int n = std::min(length, scan::Left(context));
        if (CSyntaxColorItem* e = SpanElement(r.spans[i].first)) scan::Color(context, scan::Col(context), n, e);
        context.pPosition += n;
    }
    // Handles an end mark that the loop did not reach because the line was used up. With 5
    // characters left and lengths 5 and -1, the loop stops after the first span and the closer is
    // made here.
    if (!r.spans.empty() && r.spans.back().second < 0) close();
}

int CCustomScriptTag::ComputeIndent(ITagView*, TextPosition, CLineData*, int, TCHAR)
{
    int level = -1;
    if (m_pRule && m_pRule->Indent(&level)) return level;
    return -1;
}
