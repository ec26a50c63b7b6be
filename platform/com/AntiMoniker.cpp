/*
 * An anti-moniker's equality, hash, display name and stored form all derive from one count.
 * CreateAntiMoniker starts it at 1, and Load can replace it with a stored value from 1 to 0xFFFF.
 * Binding is not implemented, and Enum succeeds with a null enumerator.
 */
#include "platform/com/AntiMoniker.h"

#include "platform/com/objbase.h"

#include <new>

HRESULT CreateAntiMoniker(IMoniker** result)
{
    if (!result) return E_INVALIDARG;
    *result = AntiMoniker::Create();
    return *result ? S_OK : E_OUTOFMEMORY;
}

AntiMoniker* AntiMoniker::Create(DWORD count) { return new (std::nothrow) AntiMoniker(count); }

DWORD AntiMoniker::CountOf(IMoniker* moniker)
{
    const auto* anti = dynamic_cast<AntiMoniker*>(moniker);
    // A null pointer fails the cast as well and gives 0.
    return anti ? anti->count_ : 0;
}

HRESULT AntiMoniker::GetClassID(CLSID* clsid)
{
    if (!clsid) return E_POINTER;
    *clsid = CLSID_AntiMoniker;
    return S_OK;
}

HRESULT AntiMoniker::Load(IStream* stream)
{
    if (!stream) return E_INVALIDARG;
    DWORD count = 0;
    ULONG read = 0;
    const HRESULT hr = stream->Read(&count, sizeof count, &read);
    if (FAILED(hr)) return hr;
    // A stored count of none, or of more pieces than any name has, is no
    // anti-moniker.
    if (read != sizeof count || count == 0 || count > 0xFFFF) return E_UNEXPECTED;
    // Assigned only after every check, so a failed load keeps the old count.
    count_ = count;
    return S_OK;
}

HRESULT AntiMoniker::Save(IStream* stream, BOOL)
{
    if (!stream) return E_INVALIDARG;
    // The raw four bytes, in the layout Load reads back.
    return stream->Write(&count_, sizeof count_, nullptr);
}

HRESULT AntiMoniker::GetSizeMax(ULARGE_INTEGER* size)
{
    if (!size) return E_POINTER;
    // An upper bound; Save writes only four bytes.
    size->QuadPart = 16;
    return S_OK;
}

HRESULT AntiMoniker::BindToObject(IBindCtx*, IMoniker*, REFIID, void** result)
{
    if (result) *result = nullptr;
    return E_NOTIMPL;
}

HRESULT AntiMoniker::BindToStorage(IBindCtx*, IMoniker*, REFIID, void** result)
{
    if (result) *result = nullptr;
    return E_NOTIMPL;
}

HRESULT AntiMoniker::Enum(BOOL, IEnumMoniker** enumerator)
{
    if (!enumerator) return E_POINTER;
    *enumerator = nullptr;
    return S_OK;
}

HRESULT AntiMoniker::IsEqual(IMoniker* other)
{
    if (!other) return E_INVALIDARG;
    // Other monikers count as 0, which differs from any count that Load or the default Create
    // yields.
    return CountOf(other) == count_ ? S_OK : S_FALSE;
}

HRESULT AntiMoniker::Hash(DWORD* hash)
{
    if (!hash) return E_POINTER;
    *hash = 0x80000000u | count_;
    return S_OK;
}

HRESULT AntiMoniker::Inverse(IMoniker** inverse)
{
    if (!inverse) return E_POINTER;
    *inverse = nullptr;
    return MK_E_NOINVERSE;
}

HRESULT AntiMoniker::GetDisplayName(IBindCtx*, IMoniker*, LPOLESTR* name)
{
    if (!name) return E_POINTER;
    *name = nullptr;
    // Three units a piece: a count of 2 gives "\..\..", six units plus the terminator. The caller
    // frees the text with CoTaskMemFree.
    const size_t length = 3 * static_cast<size_t>(count_);
    auto* text = static_cast<LPOLESTR>(CoTaskMemAlloc((length + 1) * sizeof(OLECHAR)));
    if (!text) return E_OUTOFMEMORY;
    for (DWORD i = 0; i < count_; ++i) {
        text[3 * i] = u'\\';
        text[3 * i + 1] = u'.';
        text[3 * i + 2] = u'.';
    }
    text[length] = 0;
    *name = text;
    return S_OK;
}

HRESULT AntiMoniker::IsSystemMoniker(DWORD* kind)
{
    if (!kind) return E_POINTER;
    *kind = MKSYS_ANTIMONIKER;
    return S_OK;
}
