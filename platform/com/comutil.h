// Small helpers shared by the object layer's sources (not for program code).
#pragma once

#include "platform/com/objidl.h"
#include "platform/com/oleauto.h"

#include <string>
#include <string_view>

namespace vesk::com {

// Automation member names compare without regard to case, whatever the locale.
bool NamesEqualNoCase(std::u16string_view a, std::u16string_view b);
std::u16string FoldName(std::u16string_view name);

// The text of a BSTR (embedded NULs included) or of a NUL-terminated string.
inline std::u16string_view BstrView(BSTR b) { return b ? std::u16string_view(b, SysStringLen(b)) : std::u16string_view(); }
std::u16string_view StrView(LPCOLESTR s);

// A BSTR copy of the text; never null (out of memory gives a one-character
// empty string).
BSTR AllocBstr(std::u16string_view text);

// GetLocaleInfo text, remembered per thread: coercions ask for separators
// and names on every call.
const std::u16string& CachedLocaleInfo(LCID lcid, DWORD type);

// IStream::CopyTo in terms of Read and Write.
HRESULT CopyStream(IStream* from, IStream* to, ULARGE_INTEGER cb, ULARGE_INTEGER* read, ULARGE_INTEGER* written);

// The common shape of IUnknown for single-interface objects.
template <class Self>
inline ULONG ReleaseAndDelete(Self* self, ULONG refs)
{
    if (refs == 0) delete self;
    return refs;
}

}  // namespace vesk::com
