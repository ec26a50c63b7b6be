/*
 * Creates the root tag for Java or generic text; the Java one also switches the global current
 * keyword map.
 */
#include "languages/views/LanguageHeads.h"

#include "languages/tags/GenericTags.h"
#include "languages/views/JavaTags.h"
#include "languages/views/LanguageKeywords.h"

CLangTag* MakeJavaHeadTag()
{
    g_pCurrentKeywordMap = &g_javaKeywords;
    return new CJavaTag(nullptr, 0, TAG_JAVA);
}

CLangTag* MakeGenericHeadTag(const LanguageSettings& settings) { return new CGenericTag(settings); }
