// The Search tab's search: every keyword of an order tested by one of four
// methods, the targets of those that match collected, at most 500 (then a
// stop line comes first). Runs on any thread over a copy of the order.
#pragma once

#include "browser/help/HelpIndexCollection.h"

#include <atomic>
#include <string>
#include <string_view>
#include <vector>

namespace help {

enum SearchMethod : int { kWildCards = 0, kSoundex = 1, kRegularExpression = 2, kRegularExpressionCase = 3 };
constexpr size_t kSearchLimit = 500;
constexpr const char16_t* kSearchStopLine = u"More than 500 items matched - stopping search";

// `order`: header word, entries, closing word. An expression that does not
// compile, or a Soundex query without a key, finds nothing. A set `stop`
// ends the search early (its result is then dropped by the caller).
std::vector<HelpIndexCollection::Target> SearchKeywords(const HelpIndexCollection& collection,
                                                        const std::vector<uint32_t>& order,
                                                        std::u16string_view expression, int method,
                                                        const std::atomic<bool>* stop = nullptr);

} // namespace help
