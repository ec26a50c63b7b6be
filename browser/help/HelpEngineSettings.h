// What the help views keep in HelpEngine.map: the typed-text histories
// (lists of strings, newest first), the search method and the last search
// result. A value of the wrong kind (a damaged map) reads as none.
#pragma once

#include "browser/help/HelpIndexCollection.h"

#include <string>
#include <vector>

namespace help {

std::vector<std::u16string> LoadHistory(const char16_t* key);
void SaveHistory(const char16_t* key, const std::vector<std::u16string>& items);
// A whole number; `otherwise` (then stored) when absent or not a number.
int LoadNumber(const char16_t* key, int otherwise);
void SaveNumber(const char16_t* key, int value);
// A list of associations of label and location.
std::vector<HelpIndexCollection::Target> LoadTargets(const char16_t* key);
void SaveTargets(const char16_t* key, const std::vector<HelpIndexCollection::Target>& targets);

} // namespace help
