// The markup of HTML pages outside any one tag: the dispatcher at a '<' of
// page text, the element nesting, and the makers of the server-script
// markers that pages, elements, strings and script code open.
#pragma once

#include "languages/tags/CLangTag.h"

class CHtmlPageTag;

// The markup dispatcher at a '<' of page text.
void ScanHtmlMarkup(CHtmlPageTag* page, ScanContext& context);
// The element nesting in effect at a tag.
int GetNestingLevel(CLangTag* tag);

// "<%" … "%>" (or "<#" … "#>" of Dash types) holding ASP script code.
CLangTag* MakeHtmlAspMarker(CLangTag* owner, ScanContext& context, LPCTSTR endText, int language);
// "<%" … "%>" of a JSP page: Java code, a JSP comment or a directive.
CLangTag* MakeHtmlJavaMarker(CLangTag* owner, ScanContext& context);
// "<?" … "?>" holding PHP code.
CLangTag* MakeHtmlPhpMarker(CLangTag* owner, ScanContext& context);
