/*
 * Implements SimpleRegex on top of std::wregex. Compile turns a pattern into a matcher or null,
 * and MatchAt then tests that matcher at one given position of a text.
 */
#include "languages/tags/SimpleRegex.h"

#include <regex>
#include <string>

namespace {
class StdRegex : public SimpleRegex {
public:
    explicit StdRegex(std::wregex re) : m_re(std::move(re)) {}
    int MatchAt(LPCTSTR begin, LPCTSTR at, LPCTSTR end) const override
    {
        std::wstring text(begin, end);
        const auto offset = static_cast<size_t>(at - begin);
        std::wsmatch m;
        // match_continuous makes the search fail unless the match begins exactly here; without it
        // a later match would be reported as one at this position.
        auto flags = std::regex_constants::match_continuous;
        // The match's start of line is the match position.
        if (!std::regex_search(text.cbegin() + static_cast<std::ptrdiff_t>(offset), text.cend(), m, m_re, flags)) return -1;
        return static_cast<int>(m.length(0));
    }

private:
    std::wregex m_re;
};
} // namespace

std::unique_ptr<SimpleRegex> SimpleRegex::Compile(LPCTSTR pattern)
{
    // An empty pattern would compile and match zero characters everywhere, so it counts as no
    // pattern.
    if (!pattern || !*pattern) return nullptr;
    try {
        std::wstring w;
        for (LPCTSTR p = pattern; *p; ++p) w += static_cast<wchar_t>(*p);
        return std::make_unique<StdRegex>(std::wregex(w, std::regex_constants::ECMAScript));
    } catch (const std::regex_error&) {
        return nullptr;
    }
}
