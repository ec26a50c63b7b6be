// What the script-code tags (JavaScript, PHP) share while they scan.
#pragma once

#include "languages/tags/CLangTag.h"

#include <initializer_list>

class CSyntaxColorItem;

namespace scripttags {

// The background the document's head tag gives embedded blocks.
CSyntaxColorItem* HeadBackground(ScanContext& context);
// The server language of the document's head tag when it is a page tag.
int HeadServerLanguage(ScanContext& context);
bool StartsWithAny(LPCTSTR p, std::initializer_list<const char16_t*> words);

} // namespace scripttags
