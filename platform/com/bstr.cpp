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
