/*
 * Runs one search over a copied keyword order. The expression is prepared once, as a compiled
 * program or a Soundex key, and an unusable one returns before the scan starts. Each keyword is
 * then read from the collection and tested, and a hit appends its targets to the result.
 */
#include "browser/help/HelpSearch.h"

#include "browser/help/HelpKeywords.h"
#include "editor/search/SpencerRegexEngine.h"

#include <cstdlib>
#include <cwctype>

namespace help {

namespace {

std::u16string Lowered(std::u16string text)
{
    for (char16_t& c : text) c = static_cast<char16_t>(std::towlower(static_cast<wint_t>(c)));
    return text;
}

} // namespace

std::vector<HelpIndexCollection::Target> SearchKeywords(const HelpIndexCollection& collection,
                                                        const std::vector<uint32_t>& order,
                                                        std::u16string_view expression, int method,
                                                        const std::atomic<bool>* stop)
{
    std::vector<HelpIndexCollection::Target> found;
    if (expression.empty()) return found;
    const std::u16string pattern(expression);
    RegProgram* program = nullptr;
    std::u16string soundex;
    if (method == kRegularExpression || method == kRegularExpressionCase) {
        program = RegComp(pattern.c_str(), method == kRegularExpressionCase);
        if (!program) return found;
    } else if (method == kSoundex) {
        soundex = SoundexKey(pattern);
        if (soundex.empty()) return found;
    } else if (method != kWildCards) {
        return found;
    }
    // Position 0 is the header and the last one the closing word. Writing the test as p + 1 keeps
    // an empty order from wrapping the unsigned size.
    for (size_t p = 1; p + 1 < order.size(); ++p) {
        if (stop && stop->load(std::memory_order_relaxed)) break;
        std::u16string keyword;
        if (!collection.GetEntryText(order[p], keyword)) continue;
        bool hit = false;
        switch (method) {
        case kWildCards: hit = WildcardMatch(keyword, pattern); break;
        case kSoundex: hit = SoundexKey(keyword) == soundex; break;
        case kRegularExpression: hit = RegExec(Lowered(keyword).c_str(), program) != 0; break;
        default: hit = RegExec(keyword.c_str(), program) != 0; break;
        }
        if (!hit) continue;
        collection.AddEntryTargets(order[p], found);
        // Tested after a keyword's targets are appended, so exactly 500 targets still carry on and
        // the 501st brings the stop line.
        if (found.size() > kSearchLimit) {
            found.insert(found.begin(), HelpIndexCollection::Target{kSearchStopLine, u""});
            break;
        }
    }
    // Stopping early uses break rather than return so that this line is reached; for the other
    // methods the pointer is null, which free ignores.
    std::free(program);
    return found;
}

} // namespace help
