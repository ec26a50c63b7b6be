// The head tag each language's view makes for a document that has none
// (the views' InitLanguage): the root of the document's tag chain.
#pragma once

#include "platform/base/CString.h"

class CLangTag;
struct LanguageSettings;

CLangTag* MakeJavaHeadTag();
CLangTag* MakeJavaScriptHeadTag();
CLangTag* MakeVBScriptHeadTag();
// The HTML page tag with the document type's settings; flags 0x1 = XML rules.
CLangTag* MakeHtmlPageTag(bool singleQuoteStrings, bool doubleQuoteStrings, DWORD flags, LPCTSTR specialChars, int backgroundMode);
CLangTag* MakeTexHeadTag();
CLangTag* MakeScriptFileHeadTag();
CLangTag* MakeVrmlHeadTag();
CLangTag* MakeGenericHeadTag(const LanguageSettings& settings);
