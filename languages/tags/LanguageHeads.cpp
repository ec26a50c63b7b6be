/*
 * Builds the root tag of a document's chain, with one factory per language. The JavaScript,
 * VBScript, TeX and VRML factories pass their tag a program-wide keyword map, while the Java one
 * sets a shared pointer instead. The script-file and VRML factories first fill their maps on
 * demand. The caller gets a bare pointer from new.
 */
#include "languages/tags/LanguageHeads.h"

#include "languages/tags/CGenericTag.h"
#include "languages/html/CHtmlPageTag.h"
#include "languages/javascript/CJavaScriptTag.h"
#include "languages/java/CJavaTag.h"
#include "languages/script/CScriptTag.h"
#include "languages/tex/CTexTag.h"
#include "languages/vbscript/CVBScriptTag.h"
#include "languages/vrml/CVRMLTag.h"
#include "languages/tags/LanguageKeywords.h"

CLangTag* MakeJavaHeadTag()
{
    // CJavaTag is given no map here, so the shared pointer is set on each call, in case another
    // map was current.
    g_pCurrentKeywordMap = &g_javaKeywords;
    return new CJavaTag(nullptr, 0, TAG_JAVA);
}

CLangTag* MakeGenericHeadTag(const LanguageSettings& settings) { return new CGenericTag(settings); }

CLangTag* MakeJavaScriptHeadTag() { return new CJavaScriptTag(0, u"", nullptr, 0, &g_javaScriptKeywords, 0, 0, TRUE, u""); }
CLangTag* MakeVBScriptHeadTag() { return new CVBScriptTag(nullptr, u"", 0, &g_vbScriptKeywords); }

CLangTag* MakeHtmlPageTag(bool singleQuoteStrings, bool doubleQuoteStrings, DWORD flags, LPCTSTR specialChars, int backgroundMode)
{
    return new CHtmlPageTag(singleQuoteStrings, doubleQuoteStrings, flags, specialChars, backgroundMode);
}

CLangTag* MakeTexHeadTag() { return new CTexTag(&g_texKeywords); }

CLangTag* MakeScriptFileHeadTag()
{
    InitScriptLanguageNames();
    return new CScriptTag();
}

CLangTag* MakeVrmlHeadTag()
{
    // The VRML maps are filled when the first VRML document is set up.
    LoadVrmlKeywordMaps();
    return new CVRMLTag(&g_vrmlKeywords);
}
