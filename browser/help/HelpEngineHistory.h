// The typed-text histories the help views keep in HelpEngine.map: lists of
// strings, newest first.
#pragma once

#include <string>
#include <vector>

namespace help {

std::vector<std::u16string> LoadHistory(const char16_t* key);
void SaveHistory(const char16_t* key, const std::vector<std::u16string>& items);

} // namespace help
