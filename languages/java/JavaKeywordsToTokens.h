// The keyword table of the Java lexer: keyword text to token code.
#pragma once

#include "platform/base/windef.h"

#include <memory>
#include <string>
#include <unordered_map>

using JavaKeywordTable = std::unordered_map<std::u16string, int>;

// The keyword map: filled at start-up and refilled (on the user-interface
// thread) when the enum option changes, while class-outline workers scan.
// Refilling publishes a new table; a scan keeps the table it started with.
class JavaKeywordsToTokens {
public:
    static void LoadKeywords();
    static std::shared_ptr<const JavaKeywordTable> Current();
    // The text of a keyword code (T_ABSTRACT … T_WHILE); null for other codes.
    static const char16_t* KeywordText(int code);
};

// "Include 'enum' as a Java keyword" (Preferences).
extern bool g_bJavaEnumKeyword;

bool LookupJavaKeyword(int length, LPCTSTR text, int* code);
