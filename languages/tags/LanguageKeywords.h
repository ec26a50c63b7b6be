// The program-wide keyword-colour maps of the languages (keyword → colour
// element), filled from the keyword folders at start-up and extended by the
// views' AddKeyword.
#pragma once

#include "platform/base/windef.h"

class CMapStringToPtr;

extern CMapStringToPtr g_htmlKeywords;
extern CMapStringToPtr g_javaScriptKeywords;
extern CMapStringToPtr g_vbScriptKeywords;
extern CMapStringToPtr g_cssKeywords;
extern CMapStringToPtr g_phpKeywords;
extern CMapStringToPtr g_javaKeywords;
extern CMapStringToPtr g_texKeywords;
extern CMapStringToPtr g_vrmlKeywords;
extern CMapStringToPtr g_vrmlScriptKeywords;
extern CMapStringToPtr g_scriptFileKeywords;
extern CMapStringToPtr g_scriptFileJavaScriptKeywords;
extern CMapStringToPtr g_scriptFileVBScriptKeywords;

// The map the Java tags colour words from; the Java view points it at
// g_javaKeywords when it makes a document's head tag.
extern CMapStringToPtr* g_pCurrentKeywordMap;

// Fills the HTML family's maps once ("html", "javascript", "vbscript" as
// written; "css" and "php" lower-cased) and makes "velocity keywords".
void LoadHtmlKeywordSets();
// Fills the three script-file maps when the "script" map is still empty.
void InitScriptLanguageNames();
// Fills the two VRML maps when the VRML map is still empty.
void LoadVrmlKeywordMaps();
// Enters a keyword with the element of that name ("quoted string" when the
// scheme has none), replacing an earlier entry.
void AddKeywordTo(CMapStringToPtr* map, LPCTSTR keyword, LPCTSTR elementName);
