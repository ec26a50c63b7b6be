/*
 * Compares, pattern-matches and sound-keys help keywords, and keeps the typed-text histories. The
 * functions hold no state between calls and work one UTF-16 code unit at a time. Two foldings live
 * side by side: the keyword order folds only 'A'-'Z', while wild cards and histories use the
 * system's lower-case mapping, so two texts equal under one can differ under the other.
 */
#include "browser/help/HelpKeywords.h"

#include <algorithm>
#include <cwctype>

namespace help {

namespace {

char16_t FoldAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

// The lower-case mapping of the system, for the wild cards.
char32_t Lower(char16_t c) { return static_cast<char32_t>(std::towlower(static_cast<wint_t>(c))); }

char SoundexCode(char16_t upper)
{
    static const char kCodes[] = "01230120022455012623010202";
    return upper >= u'A' && upper <= u'Z' ? kCodes[upper - u'A'] : 0;
}

bool IsLetter(char16_t c) { return std::iswalpha(static_cast<wint_t>(c)) != 0; }

} // namespace

int CompareKeywords(std::u16string_view a, std::u16string_view b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        // Folding decides the order, not only equality: '_' (0x5F) lies between 'Z' (0x5A) and 'z'
        // (0x7A), so "Zoo" sorts after "_x" here but would sort before it unfolded.
        const char16_t x = FoldAscii(a[i]), y = FoldAscii(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool WildcardMatch(std::u16string_view k, std::u16string_view p)
{
    // The classic walk: on a mismatch go back to just after the last '*'
    // and let it swallow one more character of the keyword.
    size_t ki = 0, pi = 0;
    size_t starP = std::u16string_view::npos, starK = 0;
    while (ki < k.size()) {
        if (pi < p.size() && p[pi] == u'*') {
            starP = ++pi;
            starK = ki;
        } else if (pi < p.size() && (p[pi] == u'?' || Lower(p[pi]) == Lower(k[ki]))) {
            ++pi;
            ++ki;
        } else if (starP != std::u16string_view::npos) {
            // For "abcbd" against "a*bd" the star first takes nothing and 'c' fails on 'd'; it
            // then takes "b", then "bc", and "bd" matches the rest.
            pi = starP;
            ki = ++starK;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == u'*') ++pi;
    return pi == p.size();
}

std::u16string SoundexKey(std::u16string_view text)
{
    size_t i = 0;
    while (i < text.size() && !IsLetter(text[i])) ++i;
    if (i == text.size()) return {};
    const char16_t first = text[i] >= u'a' && text[i] <= u'z' ? static_cast<char16_t>(text[i] - 32) : text[i];
    std::u16string key(1, first);
    char last = 0;
    for (++i; i < text.size() && key.size() < 4; ++i) {
        char16_t c = text[i];
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
        const char code = SoundexCode(c);
        // Skipped letters leave `last` alone, so equal codes merge even across a vowel. Keys are
        // not padded: "Window" gives W53.
        if (code == 0 || code == '0' || code == last) continue;
        key += static_cast<char16_t>(code);
        last = code;
    }
    return key;
}

bool SameTextNoCase(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

void MoveToHistoryFront(std::vector<std::u16string>& history, const std::u16string& text, size_t limit)
{
    const auto same = std::find_if(history.begin(), history.end(),
                                   [&](const std::u16string& item) { return SameTextNoCase(item, text); });
    // The erase shifts the items, so `text` must not refer to an item of `history` itself.
    if (same != history.end()) history.erase(same);
    history.insert(history.begin(), text);
    if (history.size() > limit) history.resize(limit);
}

} // namespace help
