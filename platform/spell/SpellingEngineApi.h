// The call table of the spelling engine library (Ide/Lib/SSCE5332.DLL): the
// program binds these by name at run time. Words cross it as 8-bit text in
// the ANSI code page; numbers of sessions and dictionaries are 16-bit.
#pragma once

#include <cstdint>

namespace spell_api {

// CheckWord result bits.
constexpr int kUnknownWord = 1;   // not in any dictionary
constexpr int kChangeEntry = 2;   // a change entry gives a replacement
constexpr int kMixedCaseLower = 16; // mixed case, starting lower case
constexpr int kMixedCaseUpper = 32; // mixed case, starting upper case

// AddToLex actions.
constexpr int kActionIgnore = 105;
constexpr int kActionChange = 97;

// Option numbers.
constexpr unsigned kOptionIgnoreCapitalized = 1;
constexpr unsigned kOptionIgnoreMixedCase = 2;
constexpr unsigned kOptionIgnoreWithNumbers = 4;
constexpr unsigned kOptionIgnoreAllCaps = 8;
constexpr unsigned kOptionCaseSensitive = 512;

using SetPathFn = void (*)(const char*);
using SetAutoCorrectFn = void (*)(int);
using GetAutoCorrectFn = int (*)();
using GetSidFn = int16_t (*)();
using CreateLexFn = int16_t (*)(int16_t sid, const char* path, int32_t language);
using OpenLexFn = int16_t (*)(int16_t sid, const char* path, int32_t memoryBudget);
using CloseLexFn = int16_t (*)(int16_t sid, int16_t lex);
using AddToLexFn = int16_t (*)(int16_t sid, int16_t lex, const char* word, int16_t action, const char* other);
using CheckWordFn = int16_t (*)(int16_t sid, const char* word, char* replacement, int16_t replacementSize);
using SuggestFn = int16_t (*)(int16_t sid, const char* word, int16_t depth, char* suggestions, int32_t size,
                              int16_t* scores, int16_t scoreCount);
using SetOptionFn = int32_t (*)(int16_t sid, uint32_t option, uint32_t value);
using GetOptionFn = int32_t (*)(int16_t sid, uint32_t option);

} // namespace spell_api
