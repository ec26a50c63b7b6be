/*
 * Maps Java keyword text to token codes through a table that threads can share. A table is built
 * whole and then published under a lock, by LoadKeywords or by the first call to Current. Readers
 * hold a shared pointer, so they can go on using their table after a newer one replaces it. The
 * enum option is read only while a table is built, so a later change has no effect until
 * LoadKeywords runs.
 */
#include "languages/java/JavaKeywordsToTokens.h"

#include "languages/java/JavaLexer.h"

#include <mutex>

bool g_bJavaEnumKeyword = false;

namespace {

// The order sets the codes: each word gets T_ABSTRACT plus its index, so "else" at index 14 is 257
// + 14 = 271, T_ELSE. Adding or moving a word shifts the codes after it, and the constants in
// JavaLexer.h must follow.
constexpr const char16_t* kKeywords[] = {
    u"abstract", u"boolean", u"break", u"byte", u"byvalue", u"case", u"catch", u"char", u"class", u"const", u"continue", u"default",
    u"do", u"double", u"else", u"extends", u"final", u"finally", u"float", u"for", u"goto", u"if", u"implements", u"import",
    u"instanceof", u"int", u"interface", u"long", u"native", u"new", u"package", u"private", u"protected", u"public", u"return",
    u"short", u"static", u"switch", u"synchronized", u"threadsafe", u"throw", u"throws", u"transient", u"try", u"volatile", u"while",
};
static_assert(sizeof(kKeywords) / sizeof(kKeywords[0]) == 46);

std::mutex g_tableLock;
std::shared_ptr<const JavaKeywordTable> g_table;

std::shared_ptr<const JavaKeywordTable> BuildTable()
{
    auto table = std::make_shared<JavaKeywordTable>();
    int code = T_ABSTRACT;
    for (const char16_t* k : kKeywords) (*table)[k] = code++;
    (*table)[u"true"] = T_BOOLEAN_LITERAL;
    (*table)[u"false"] = T_BOOLEAN_LITERAL;
    (*table)[u"null"] = T_NULL_LITERAL;
    (*table)[u"void"] = T_VOID;
    (*table)[u"super"] = T_SUPER;
    (*table)[u"this"] = T_THIS;
    (*table)[u"assert"] = T_ASSERT;
    (*table)[u"strictfp"] = T_STRICTFP;
    if (g_bJavaEnumKeyword) (*table)[u"enum"] = T_ENUM;
    return table;
}

} // namespace

void JavaKeywordsToTokens::LoadKeywords()
{
    auto table = BuildTable();
    std::lock_guard<std::mutex> lock(g_tableLock);
    g_table = std::move(table);
}

std::shared_ptr<const JavaKeywordTable> JavaKeywordsToTokens::Current()
{
    std::lock_guard<std::mutex> lock(g_tableLock);
    if (!g_table) g_table = BuildTable();
    return g_table;
}

bool LookupJavaKeyword(int length, LPCTSTR text, int* code)
{
    if (length <= 0 || length >= 32 || !text) return false;
    auto table = JavaKeywordsToTokens::Current();
    // The text may run on past length, so the key is a copy of exactly that many characters.
    auto it = table->find(std::u16string(text, static_cast<size_t>(length)));
    if (it == table->end()) return false;
    if (code) *code = it->second;
    return true;
}

const char16_t* JavaKeywordsToTokens::KeywordText(int code)
{
    // Words outside the array, such as true or enum, have codes above T_WHILE and get null here.
    if (code < T_ABSTRACT || code > T_WHILE) return nullptr;
    return kKeywords[code - T_ABSTRACT];
}
