/*
 * Parses prefixed display names for a moniker class: ParseDisplayName accepts a name that carries
 * either prefix, compared through PrefixLength, and hands the whole name to the class's own
 * CreateParsedMoniker.
 */
#include "browser/CComMonikerBase.h"

#include <string>

namespace {

// The length of "prefix:" when the name begins with it (case-insensitive
// ASCII, as display names are compared), else 0.
size_t PrefixLength(LPCOLESTR name, LPCOLESTR prefix)
{
    // With prefix "ab", the name "AB:x" gives 3. A name shorter than the prefix stops at its own
    // terminating zero, which differs from the prefix's letter.
    if (!prefix || !*prefix) return 0;
    size_t i = 0;
    for (; prefix[i]; ++i) {
        const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c; };
        if (lower(name[i]) != lower(prefix[i])) return 0;
    }
    return name[i] == u':' ? i + 1 : 0;
}

} // namespace

HRESULT CComMonikerBase::ParseDisplayName(IBindCtx*, IMoniker* left, LPOLESTR name, ULONG* eaten,
                                          IMoniker** result)
{
    if (!name || !eaten || !result) return E_POINTER;
    *eaten = 0;
    *result = nullptr;
    // These prefixed names stand alone, so one with a moniker to its left is refused.
    if (left) return E_UNEXPECTED;
    if (!PrefixLength(name, GetPrefix()) && !PrefixLength(name, GetAlternatePrefix())) return E_UNEXPECTED;
    IMoniker* parsed = CreateParsedMoniker(name);
    if (!parsed) return E_OUTOFMEMORY;
    *eaten = static_cast<ULONG>(std::char_traits<char16_t>::length(name));
    *result = parsed;
    return S_OK;
}
