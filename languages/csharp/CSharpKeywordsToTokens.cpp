/*
 * Pours a fixed table of keyword texts and token codes into one hash map and answers lookups from
 * it. The lexer asks LookupCSharpKeyword about each identifier it has read, and a miss means an
 * ordinary name. Filling and reading go through TheMap, so both reach the same object.
 */
#include "languages/csharp/CSharpKeywordsToTokens.h"

#include "languages/csharp/CSharpLexer.h"

namespace {

struct Keyword {
    const char16_t* text;
    int code;
};

constexpr Keyword kKeywords[] = {
    {u"abstract", t_abstract}, {u"as", t_as}, {u"__arglist", t_arglist}, {u"base", t_base}, {u"break", t_break}, {u"case", t_case},
    {u"catch", t_catch}, {u"checked", t_checked}, {u"class", t_class}, {u"const", t_const}, {u"continue", t_continue},
    {u"default", t_default}, {u"delegate", t_delegate}, {u"do", t_do}, {u"enum", t_enum}, {u"else", t_else}, {u"event", t_event},
    {u"explicit", t_explicit}, {u"extern", t_extern}, {u"false", t_false}, {u"finally", t_finally}, {u"fixed", t_fixed},
    {u"for", t_for}, {u"foreach", t_foreach}, {u"goto", t_goto}, {u"if", t_if}, {u"in", t_in}, {u"interface", t_interface},
    {u"internal", t_internal}, {u"implicit", t_implicit}, {u"is", t_is}, {u"lock", t_lock}, {u"operator", t_operator},
    {u"out", t_out}, {u"override", t_override}, {u"namespace", t_namespace}, {u"new", t_new}, {u"null", t_null},
    {u"params", t_params}, {u"private", t_private}, {u"protected", t_protected}, {u"public", t_public}, {u"readonly", t_readonly},
    {u"ref", t_ref}, {u"return", t_return}, {u"sealed", t_sealed}, {u"sizeof", t_sizeof}, {u"stackalloc", t_stackalloc},
    {u"static", t_static}, {u"struct", t_struct}, {u"switch", t_switch}, {u"this", t_this}, {u"true", t_true}, {u"throw", t_throw},
    {u"try", t_try}, {u"typeof", t_typeof}, {u"unchecked", t_unchecked}, {u"unsafe", t_unsafe}, {u"using", t_using},
    {u"virtual", t_virtual}, {u"while", t_while},
};
// A row added to or removed from the table must change this count as well, or the build fails.
static_assert(sizeof(kKeywords) / sizeof(kKeywords[0]) == 61);

CSharpKeywordsToTokens& TheMap()
{
    // Being local to the function, the map is constructed on the first call, so the filling during
    // static initialisation cannot meet an unconstructed map.
    static CSharpKeywordsToTokens map;
    return map;
}

// The map is complete before main runs, so scans never see it change.
const bool g_filled = (InitCSharpKeywordMap(), true);

} // namespace

const CSharpKeywordsToTokens& CSharpKeywordsToTokens::Map()
{
    (void)g_filled;
    return TheMap();
}

void InitCSharpKeywordMap()
{
    CSharpKeywordsToTokens& map = TheMap();
    // A map that has entries is left untouched, so repeated calls do no work and readers keep
    // valid iterators.
    if (!map.empty()) return;
    for (const Keyword& k : kKeywords) map.emplace(k.text, k.code);
}

bool LookupCSharpKeyword(LPCTSTR text, int length, int* code)
{
    // Rejects null, empty and overlong text before a string is built for the search; 31 characters
    // is the longest that is looked up.
    if (!text || length <= 0 || length >= 32) return false;
    const CSharpKeywordsToTokens& map = CSharpKeywordsToTokens::Map();
    const auto it = map.find(std::u16string(text, static_cast<size_t>(length)));
    if (it == map.end()) return false;
    // The code is optional: with a null pointer the call only tells whether the text is a keyword.
    if (code) *code = it->second;
    return true;
}
