// The HTML elements that have no end tag ("<BR"), the end tags that close
// nothing ("</P"), and the start tags the nesting ignores: three lists read
// from the HTML keyword folder's "ExcludedTags" files.
#pragma once

#include "platform/base/CString.h"

#include <vector>

extern std::vector<CString> g_excludedOpenTags;
extern std::vector<CString> g_excludedCloseTags;
extern std::vector<CString> g_ignoredOpenTags;

// Reads "open.data", "close.data" and "ignoreOpen.data" of the tools
// folder's "Data/Keywords/html/ExcludedTags" while the first two lists are
// still empty: one entry a line (at most 260 characters, decoded with the
// default code page, cut at the first control character), empty lines
// skipped. A missing file leaves its list empty.
void LoadExcludedTagLists();
