// Keyword lists of the languages: ".data" files in one folder per language
// under the tools folder's "Data/Keywords", each file the keywords of one
// colour element; the known HTML tag names; and the keyword context scripts
// offered from the editor's context menu.
#pragma once

#include "platform/base/CString.h"

class CMapStringToPtr;
class CSyntaxColorItem;

// Fills a keyword map (keyword → element) from the language's folder and
// registers the map with the colour scheme, which keeps its values pointing
// at live elements; the map's owner unregisters it before it goes.
void LoadKeywordFiles(CMapStringToPtr* keywords, LPCTSTR language, bool caseSensitive);
// Enters the names of "html/html tags.data" in the tag-name map, each with
// the given handler as its value.
void LoadHtmlTagNames(CMapStringToPtr* tagNames, void* defaultHandler);
// Runs the keyword's context script (or the folder's onKeywordContext.script);
// 1 when a script ran, 0 when neither exists.
int RunKeywordContextScript(LPCTSTR keyword, const CSyntaxColorItem* element);
// Opens the element's keyword file in an editor window when it exists.
void OpenKeywordFile(const CSyntaxColorItem* element);
