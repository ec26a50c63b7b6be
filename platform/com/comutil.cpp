/*
 * Compares and folds names, measures and copies strings, caches locale texts and copies between
 * streams for the other sources of the layer. The functions stand alone, and the only state kept
 * between calls is the per-thread locale cache.
 */
#include "platform/com/comutil.h"

#include "platform/base/locale.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <map>
#include <utility>

namespace vesk::com {

std::u16string FoldName(std::u16string_view name)
{
    std::u16string out(name);
    for (auto& c : out) c = static_cast<char16_t>(u_foldCase(c, U_FOLD_CASE_DEFAULT));
    return out;
}

bool NamesEqualNoCase(std::u16string_view a, std::u16string_view b)
{
    // Folding maps each UTF-16 unit to one unit, so names of different length cannot match.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] == b[i]) continue;
        if (u_foldCase(a[i], U_FOLD_CASE_DEFAULT) != u_foldCase(b[i], U_FOLD_CASE_DEFAULT)) return false;
    }
    return true;
}

std::u16string_view StrView(LPCOLESTR s)
{
    if (!s) return {};
    std::size_t n = 0;
    while (s[n]) ++n;
    return {s, n};
}

BSTR AllocBstr(std::u16string_view text)
{
    // Results handed to scripts are never null: out of memory gives a
    // one-character empty string instead.
    BSTR b = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return b ? b : SysAllocStringLen(u"", 1);
}

const std::u16string& CachedLocaleInfo(LCID lcid, DWORD type)
{
    // Being per thread it needs no lock, and since map entries stay put and none is erased,
    // returned references last as long as the thread.
    thread_local std::map<std::pair<LCID, DWORD>, std::u16string> cache;
    auto [it, added] = cache.try_emplace({lcid, type});
    if (added) {
        WCHAR buf[128];
        const int n = GetLocaleInfo(lcid, type, buf, 128);
        // The count includes the terminator: "." gives 2 and one character is stored. A failed
        // query stays cached as an empty text.
        if (n > 1) it->second.assign(buf, static_cast<std::size_t>(n - 1));
    }
    return it->second;
}

HRESULT CopyStream(IStream* from, IStream* to, ULARGE_INTEGER cb, ULARGE_INTEGER* read, ULARGE_INTEGER* written)
{
    if (!to) return STG_E_INVALIDPOINTER;
    ULONGLONG totalRead = 0, totalWritten = 0;
    unsigned char chunk[8192];
    HRESULT hr = S_OK;
    // Copying 20000 bytes takes chunks of 8192, 8192 and 3616. A read of zero bytes means the
    // source has ended, which still counts as success.
    while (totalRead < cb.QuadPart) {
        ULONG got = 0;
        hr = from->Read(chunk, static_cast<ULONG>(std::min<ULONGLONG>(sizeof chunk, cb.QuadPart - totalRead)), &got);
        if (FAILED(hr) || got == 0) break;
        totalRead += got;
        ULONG put = 0;
        hr = to->Write(chunk, got, &put);
        totalWritten += put;
        if (FAILED(hr)) break;
    }
    if (read) read->QuadPart = totalRead;
    if (written) written->QuadPart = totalWritten;
    return FAILED(hr) ? hr : S_OK;
}

}  // namespace vesk::com
