/*
 * Ends a CDATA section just behind its "]]>", which is matched whole.
 */
#include "languages/html/CXMLCdataTag.h"

#include "languages/tags/ScanText.h"

LPCTSTR CXMLCdataTag::MatchEnd(ScanContext& context)
{
    return scan::IsNoCase(context, u"]]>") ? context.pPosition + 3 : nullptr;
}
