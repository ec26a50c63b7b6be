/*
 * Reads the header words through ScanHeader and leaves the rest to the base scan, which must not
 * skip a leading word again.
 */
#include "languages/java/CJavaElseStatementTag.h"

#include "languages/tags/ScanText.h"
#include "languages/java/JavaTagText.h"

void CJavaElseStatementTag::Scan(ScanContext& context, BOOL atOwnStart)
{
    javatags::ScanHeader(context, atOwnStart, m_bFollowWord, u"if");
    if (scan::AtEnd(context) || MatchEnd(context)) return;
    CJavaStatementTag::Scan(context, FALSE);
}
