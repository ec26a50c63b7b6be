/*
 * Ends a marked section just behind the "]>" at the scan position.
 */
#include "languages/html/CXMLMetaTag.h"

#include "languages/tags/ScanText.h"

LPCTSTR CXMLMetaTag::MatchEnd(ScanContext& context)
{
    return scan::IsNoCase(context, u"]>") ? context.pPosition + 2 : nullptr;
}
