// GUID text forms and random GUIDs.
#include "platform/com/objbase.h"

#include <random>

namespace {

int HexValue(char16_t c)
{
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

// Advances p only when all digits are valid. A terminator is not a hex digit, so short text fails
// there and nothing past its end is read. "1F" gives 1 * 16 + 15 = 31.
bool ReadHex(LPCOLESTR& p, int digits, unsigned long long& out)
{
    out = 0;
    for (int i = 0; i < digits; ++i) {
        const int v = HexValue(p[i]);
        if (v < 0) return false;
        out = out * 16 + static_cast<unsigned>(v);
    }
    p += digits;
    return true;
}

bool Expect(LPCOLESTR& p, char16_t c)
{
    if (*p != c) return false;
    ++p;
    return true;
}

// "{8-4-4-4-12}" exactly, nothing after.
bool ParseBraced(LPCOLESTR text, GUID* guid)
{
    if (!text) return false;
    LPCOLESTR p = text;
    unsigned long long v;
    // Fields collect in a local copy, so a failed parse leaves *guid untouched.
    GUID g{};
    if (!Expect(p, u'{') || !ReadHex(p, 8, v)) return false;
    g.Data1 = static_cast<DWORD>(v);
    if (!Expect(p, u'-') || !ReadHex(p, 4, v)) return false;
    g.Data2 = static_cast<WORD>(v);
    if (!Expect(p, u'-') || !ReadHex(p, 4, v)) return false;
    g.Data3 = static_cast<WORD>(v);
    if (!Expect(p, u'-')) return false;
    for (int i = 0; i < 8; ++i) {
        // The fourth group is the first two bytes of Data4, so the last dash falls before byte 2.
        if (i == 2 && !Expect(p, u'-')) return false;
        if (!ReadHex(p, 2, v)) return false;
        g.Data4[i] = static_cast<BYTE>(v);
    }
    if (!Expect(p, u'}') || *p) return false;
    *guid = g;
    return true;
}

// 39 characters are 32 digits, 4 dashes, 2 braces and the terminator. On S_OK the caller owns the
// text and frees it with CoTaskMemFree.
HRESULT AllocGuidString(REFGUID guid, LPOLESTR* text)
{
    if (!text) return E_INVALIDARG;
    *text = static_cast<LPOLESTR>(CoTaskMemAlloc(39 * sizeof(OLECHAR)));
    if (!*text) return E_OUTOFMEMORY;
    StringFromGUID2(guid, *text, 39);
    return S_OK;
}

}  // namespace

// Returns 39, terminator included, or 0 with nothing written when the buffer is null or too small.
int StringFromGUID2(REFGUID guid, LPOLESTR buffer, int cchMax)
{
    if (!buffer || cchMax < 39) return 0;
    static const char16_t digits[] = u"0123456789ABCDEF";
    int n = 0;
    auto put = [&](unsigned long long v, int count) {
        // Highest digit first: 0x2F with count 2 shifts by 4, then 0, giving "2F".
        for (int i = count - 1; i >= 0; --i) buffer[n++] = digits[(v >> (4 * i)) & 0xF];
    };
    buffer[n++] = u'{';
    put(guid.Data1, 8);
    buffer[n++] = u'-';
    put(guid.Data2, 4);
    buffer[n++] = u'-';
    put(guid.Data3, 4);
    buffer[n++] = u'-';
    for (int i = 0; i < 8; ++i) {
        if (i == 2) buffer[n++] = u'-';
        put(guid.Data4[i], 2);
    }
    buffer[n++] = u'}';
    buffer[n++] = 0;
    return n;
}

HRESULT StringFromCLSID(REFCLSID clsid, LPOLESTR* text) { return AllocGuidString(clsid, text); }
HRESULT StringFromIID(REFIID iid, LPOLESTR* text) { return AllocGuidString(iid, text); }

HRESULT IIDFromString(LPCOLESTR text, LPIID iid)
{
    if (!iid) return E_INVALIDARG;
    // Only null means IID_NULL; an empty string goes to the parser and fails, unlike in
    // CLSIDFromString.
    if (!text) {
        *iid = IID_NULL;
        return S_OK;
    }
    return ParseBraced(text, iid) ? S_OK : E_INVALIDARG;
}

HRESULT CLSIDFromString(LPCOLESTR text, LPCLSID clsid)
{
    if (!clsid) return E_INVALIDARG;
    if (!text || !*text) {
        *clsid = CLSID_NULL;
        return S_OK;
    }
    // A leading brace commits to the GUID form: malformed text is not retried as a ProgID, and the
    // output is nulled.
    if (text[0] == u'{') {
        if (ParseBraced(text, clsid)) return S_OK;
        *clsid = CLSID_NULL;
        return CO_E_CLASSSTRING;
    }
    // Any lookup failure is reported as CO_E_CLASSSTRING.
    const HRESULT hr = CLSIDFromProgID(text, clsid);
    return SUCCEEDED(hr) ? hr : CO_E_CLASSSTRING;
}

HRESULT CoCreateGuid(GUID* guid)
{
    if (!guid) return E_INVALIDARG;
    // One engine per thread, seeded on its first call, so no lock is needed.
    static thread_local std::mt19937_64 engine{std::random_device{}()};
    const unsigned long long a = engine(), b = engine();
    guid->Data1 = static_cast<DWORD>(a >> 32);
    guid->Data2 = static_cast<WORD>(a >> 16);
    // Keeps 12 random bits under the version digit: 0xABC becomes 0x4ABC.
    guid->Data3 = static_cast<WORD>((a & 0x0FFF) | 0x4000);  // version 4
    for (int i = 0; i < 8; ++i) guid->Data4[i] = static_cast<BYTE>(b >> (8 * i));
    // The top two bits become 10, so 0xFF turns into 0xBF.
    guid->Data4[0] = static_cast<BYTE>((guid->Data4[0] & 0x3F) | 0x80);  // RFC 4122 variant
    return S_OK;
}
