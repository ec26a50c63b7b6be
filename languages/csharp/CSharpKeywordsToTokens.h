// The C# keyword map: keyword text to token code, filled once during static
// initialisation and only read afterwards (scans on any thread).
#pragma once

#include "platform/base/windef.h"

#include <string>
#include <unordered_map>

class CSharpKeywordsToTokens : public std::unordered_map<std::u16string, int> {
public:
    // The program's one map.
    static const CSharpKeywordsToTokens& Map();
};

// Fills the program's map (done before main; calling it again is harmless).
void InitCSharpKeywordMap();
// True with the code when the identifier is a keyword: exact, case-sensitive,
// only for identifiers shorter than 32 characters.
bool LookupCSharpKeyword(LPCTSTR text, int length, int* code);
