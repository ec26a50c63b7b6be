// What every reader of the help keyword order shares: the keyword
// comparison, the entry words of the order, the wild-card and Soundex
// matchers of the search, and the typed-text histories of the help views.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace help {

// Keywords and titles compare over UTF-16 code units as unsigned numbers,
// with only 'A'-'Z' folded to lower case; a prefix sorts first. Negative,
// zero or positive like strcmp.
int CompareKeywords(std::u16string_view a, std::u16string_view b);

// An entry word names one keyword of one index file: the file's number
// (1-255) in the top byte, the keyword's index in its sorted keyword array
// in the low 24 bits. An order is a header word, the entries, a closing 0.
constexpr uint32_t kOrderHeader = 0xFFFF0001u;
constexpr unsigned kMaxIndexFiles = 255;
constexpr uint32_t kMaxKeywordsPerFile = 1u << 24;
inline uint32_t MakeEntry(unsigned fileNumber, uint32_t index) { return (fileNumber << 24) | index; }
inline unsigned EntryFile(uint32_t entry) { return entry >> 24; }
inline uint32_t EntryIndex(uint32_t entry) { return entry & 0xFFFFFFu; }
// The word's form alone (its keyword may still be missing): not a header or
// closing word and its file number among the loaded files.
inline bool EntryWordIsPlausible(uint32_t entry, unsigned fileCount)
{
    return entry != 0 && entry < 0xFFFF0000u && EntryFile(entry) >= 1 && EntryFile(entry) <= fileCount;
}

// '*' stands for any run of characters (none included), '?' for exactly
// one; letters compare without case.
bool WildcardMatch(std::u16string_view keyword, std::u16string_view pattern);

// The Soundex key: the first letter and up to three code digits; empty
// when the text has no letter.
std::u16string SoundexKey(std::u16string_view text);

// Moves the text to the front of a history (an equal item, in any letter
// case, leaves its old place) and keeps at most `limit` items.
void MoveToHistoryFront(std::vector<std::u16string>& history, const std::u16string& text, size_t limit);

// Equal in the sense of the history and the favourites: any letter case.
bool SameTextNoCase(std::u16string_view a, std::u16string_view b);

} // namespace help
