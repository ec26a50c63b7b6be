// BSTRs: a block holding the byte length, the text and a NUL character.
#include "platform/com/oleauto.h"

#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

// The length sits just before the text; the header keeps the text aligned.
constexpr std::size_t kHeader = 8;

BSTR AllocBytes(const void* bytes, UINT len)
{
    if (len > std::numeric_limits<UINT>::max() - kHeader - 4) return nullptr;
    // Room for an odd byte plus a whole NUL character.
    auto* block = static_cast<unsigned char*>(std::malloc(kHeader + len + 3));
    if (!block) return nullptr;
    std::memset(block, 0, kHeader);
    std::memcpy(block + kHeader - 4, &len, 4);
    if (bytes) std::memcpy(block + kHeader, bytes, len);
    else std::memset(block + kHeader, 0, len);
    std::memset(block + kHeader + len, 0, 3);
    return reinterpret_cast<BSTR>(block + kHeader);
}

unsigned char* BlockOf(BSTR b) { return reinterpret_cast<unsigned char*>(b) - kHeader; }

}  // namespace

BSTR SysAllocString(LPCOLESTR text)
{
    if (!text) return nullptr;
    UINT n = 0;
    while (text[n]) ++n;
    return SysAllocStringLen(text, n);
}

BSTR SysAllocStringLen(LPCOLESTR text, UINT len)
{
    if (len > std::numeric_limits<UINT>::max() / 2) return nullptr;
    return AllocBytes(text, len * 2);
}

BSTR SysAllocStringByteLen(LPCSTR bytes, UINT len) { return AllocBytes(bytes, len); }

INT SysReAllocStringLen(BSTR* bstr, LPCOLESTR text, UINT len)
{
    if (!bstr) return FALSE;
    // Allocate before freeing: the text may point into the old string.
    BSTR fresh = SysAllocStringLen(text, len);
    if (!fresh) return FALSE;
    SysFreeString(*bstr);
    *bstr = fresh;
    return TRUE;
}

INT SysReAllocString(BSTR* bstr, LPCOLESTR text)
{
    if (!bstr) return FALSE;
    if (!text) {
        SysFreeString(*bstr);
        *bstr = nullptr;
        return TRUE;
    }
    UINT n = 0;
    while (text[n]) ++n;
    return SysReAllocStringLen(bstr, text, n);
}

void SysFreeString(BSTR bstr)
{
    if (bstr) std::free(BlockOf(bstr));
}

UINT SysStringByteLen(BSTR bstr)
{
    if (!bstr) return 0;
    UINT len;
    std::memcpy(&len, BlockOf(bstr) + kHeader - 4, 4);
    return len;
}

UINT SysStringLen(BSTR bstr) { return SysStringByteLen(bstr) / 2; }

// The spare header word of a block records the room for text it was
// allocated with (0 for ordinary strings: exactly their length), so that
// repeated appends to one string grow it geometrically.
INT BstrAppend(BSTR* bstr, LPCOLESTR text, UINT len)
{
    if (!bstr || (len && !text)) return FALSE;
    const UINT old = SysStringLen(*bstr);
    if (len > std::numeric_limits<UINT>::max() / 4 - old) return FALSE;
    const UINT bytes = (old + len) * 2;
    UINT room = 0;
    if (*bstr) std::memcpy(&room, BlockOf(*bstr), 4);
    if (*bstr && room >= bytes) {
        std::memmove(reinterpret_cast<unsigned char*>(*bstr) + old * 2, text, len * 2);
        std::memcpy(BlockOf(*bstr) + kHeader - 4, &bytes, 4);
        std::memset(reinterpret_cast<unsigned char*>(*bstr) + bytes, 0, 3);
        return TRUE;
    }
    const UINT grown = bytes < 64 ? 64 : (bytes > std::numeric_limits<UINT>::max() / 4 ? bytes : bytes * 2);
    auto* block = static_cast<unsigned char*>(std::malloc(kHeader + grown + 3));
    if (!block) return FALSE;
    std::memcpy(block, &grown, 4);
    std::memcpy(block + kHeader - 4, &bytes, 4);
    if (old) std::memcpy(block + kHeader, *bstr, old * 2);
    if (len) std::memcpy(block + kHeader + old * 2, text, len * 2);
    std::memset(block + kHeader + bytes, 0, 3);
    SysFreeString(*bstr);
    *bstr = reinterpret_cast<BSTR>(block + kHeader);
    return TRUE;
}
