/*
 * Lets ScanHeader take the leading words, then runs the base scan with atOwnStart FALSE so that it
 * skips no further word.
 */
#include "languages/java/CJavaCatchStatementTag.h"

#include "languages/tags/ScanText.h"
#include "languages/java/JavaTagText.h"

void CJavaCatchStatementTag::Scan(ScanContext& context, BOOL atOwnStart)
{
    javatags::ScanHeader(context, atOwnStart, m_bFollowWord, u"try");
    if (scan::AtEnd(context) || MatchEnd(context)) return;
    CJavaStatementTag::Scan(context, FALSE);
}
