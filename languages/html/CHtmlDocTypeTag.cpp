/*
 * Ends the declaration just after the first '>' or '['.
 */
#include "languages/html/CHtmlDocTypeTag.h"

#include "languages/tags/ScanText.h"

LPCTSTR CHtmlDocTypeTag::MatchEnd(ScanContext& context)
{
    const TCHAR ch = scan::Peek(context);
    return ch == '>' || ch == '[' ? context.pPosition + 1 : nullptr;
}
