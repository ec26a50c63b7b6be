/*
 * Holds the program-wide keyword maps and fills them from keyword files. The loaders may be called
 * for each new document, because a guard in each makes repeated calls cheap. AddKeywordTo then
 * adds or replaces single entries in whichever map it is given.
 */
#include "languages/tags/LanguageKeywords.h"

#include "editor/lines/KeywordFiles.h"
#include "editor/lines/SyntaxColors.h"
#include "languages/html/ExcludedTagLists.h"
#include "platform/base/collections.h"

CMapStringToPtr g_htmlKeywords;
CMapStringToPtr g_javaScriptKeywords;
CMapStringToPtr g_vbScriptKeywords;
CMapStringToPtr g_cssKeywords(500);
CMapStringToPtr g_phpKeywords(500);
CMapStringToPtr g_javaKeywords;
CMapStringToPtr g_texKeywords;
CMapStringToPtr g_vrmlKeywords;
CMapStringToPtr g_vrmlScriptKeywords;
CMapStringToPtr g_scriptFileKeywords;
CMapStringToPtr g_scriptFileJavaScriptKeywords;
CMapStringToPtr g_scriptFileVBScriptKeywords;
CMapStringToPtr* g_pCurrentKeywordMap = &g_javaKeywords;

void LoadHtmlKeywordSets()
{
    static bool loaded = false;
    if (loaded) return;
    // A flag, not an emptiness test, guards this set: it loads once even if a map stays empty or
    // already holds added words.
    loaded = true;
    LoadKeywordFiles(&g_htmlKeywords, u"html", true);
    LoadKeywordFiles(&g_javaScriptKeywords, u"javascript", true);
    LoadKeywordFiles(&g_vbScriptKeywords, u"vbscript", true);
    LoadKeywordFiles(&g_cssKeywords, u"css", false);
    LoadKeywordFiles(&g_phpKeywords, u"php", false);
    LoadExcludedTagLists();
    GetSyntaxColor(0x20, u"velocity keywords", u"Velocity\\keywords");
}

void InitScriptLanguageNames()
{
    // Only this first map is tested. While it stays empty, each call loads all three again.
    if (!g_scriptFileKeywords.IsEmpty()) return;
    LoadKeywordFiles(&g_scriptFileKeywords, u"script", true);
    LoadKeywordFiles(&g_scriptFileJavaScriptKeywords, u"javascript", true);
    LoadKeywordFiles(&g_scriptFileVBScriptKeywords, u"vbscript", true);
}

void LoadVrmlKeywordMaps()
{
    if (!g_vrmlKeywords.IsEmpty()) return;
    LoadKeywordFiles(&g_vrmlKeywords, u"vrml", true);
    LoadKeywordFiles(&g_vrmlScriptKeywords, u"javascript", true);
}

void AddKeywordTo(CMapStringToPtr* map, LPCTSTR keyword, LPCTSTR elementName)
{
    if (!map || !keyword || !*keyword) return;
    CSyntaxColorItem* element = FindSyntaxColor(elementName);
    // If this lookup fails too, null is stored: HasKeyword still finds the word, but LookupKeyword
    // returns null as for an absent one.
    if (!element) element = FindSyntaxColor(u"quoted string");
    map->SetAt(keyword, element);
}
