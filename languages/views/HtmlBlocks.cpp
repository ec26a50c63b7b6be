#include "languages/tags/CLangTag.h"
CLangTag* MakeHtmlAspMarker(CLangTag*, ScanContext&, LPCTSTR, int) { return nullptr; }
