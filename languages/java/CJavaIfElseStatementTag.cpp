/*
 * Wraps a plain statement tag made at the same position; that inner tag reads the keyword and what
 * follows, while the wrapper itself moves no cursor.
 */
#include "languages/java/CJavaIfElseStatementTag.h"

#include "languages/tags/ScanText.h"

CJavaIfElseStatementTag::CJavaIfElseStatementTag(CLineData* line, int column, DWORD type) : CJavaStatementTag(line, column, type)
{
    m_nExtent = -1;
}

void CJavaIfElseStatementTag::Scan(ScanContext& context, BOOL atOwnStart)
{
    // A continued scan must not make a second inner statement.
    if (!atOwnStart) return;
    scan::NestedScan nested;
    auto* inner = new CJavaStatementTag(context.pLine, scan::Col(context));
    LinkTag(inner, this, context);
    inner->Scan(context, TRUE);
}
