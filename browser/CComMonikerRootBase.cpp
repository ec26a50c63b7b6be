/*
 * Implements the parts of a moniker that follow from its display name alone. CacheDisplayName asks
 * the derived class for the name once and keeps it; saving, hashing and comparison data then read
 * that cached copy. Load goes the other way: it fills an empty cache from a stream and checks the
 * name by parsing it. Marshalling reuses the same pair, MarshalInterface calling Save and
 * UnmarshalInterface calling Load. IsEqual compares class ids first and comparison data second.
 */
#include "browser/CComMonikerRootBase.h"

#include "platform/com/objbase.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

size_t NameLength(LPCOLESTR name) { return name ? std::char_traits<char16_t>::length(name) : 0; }

// Reads exactly `size` bytes; a stream that ends before gives STG_E_READFAULT.
HRESULT ReadExactly(IStream* stream, void* buffer, ULONG size)
{
    // A Read that meets the end of the stream can succeed with fewer bytes than asked for, so the
    // count is checked as well as the result.
    ULONG read = 0;
    const HRESULT hr = stream->Read(buffer, size, &read);
    if (FAILED(hr)) return hr;
    return read == size ? S_OK : STG_E_READFAULT;
}

} // namespace

CComMonikerRootBase::~CComMonikerRootBase()
{
    if (m_pszDisplayName) CoTaskMemFree(m_pszDisplayName);
}

// Succeeds only with a non-null name in the cache, so callers may use m_pszDisplayName without
// testing it. The string returned by GetDisplayName is kept, not copied; the destructor frees it.
HRESULT CComMonikerRootBase::CacheDisplayName()
{
    if (m_pszDisplayName) return S_OK;
    IBindCtx* context = nullptr;
    HRESULT hr = CreateBindCtx(0, &context);
    if (FAILED(hr)) return hr;
    LPOLESTR name = nullptr;
    hr = GetDisplayName(context, nullptr, &name);
    context->Release();
    if (FAILED(hr)) return hr;
    m_pszDisplayName = name;
    return m_pszDisplayName ? S_OK : E_UNEXPECTED;
}

HRESULT CComMonikerRootBase::GetClassID(CLSID* clsid)
{
    if (!clsid) return E_POINTER;
    *clsid = GetMonikerClassID();
    return S_OK;
}

HRESULT CComMonikerRootBase::IsDirty() { return S_FALSE; }

HRESULT CComMonikerRootBase::Load(IStream* stream)
{
    if (!stream) return E_INVALIDARG;
    // A loaded name would replace the cached one without freeing it, so only a moniker that has no
    // name yet can be loaded.
    if (m_pszDisplayName) return E_UNEXPECTED;
    DWORD tag = 0, length = 0;
    HRESULT hr = ReadExactly(stream, &tag, sizeof tag);
    if (FAILED(hr)) return hr;
    if (tag != kPersistTag) return E_UNEXPECTED;
    hr = ReadExactly(stream, &length, sizeof length);
    if (FAILED(hr)) return hr;
    // The name is read in pieces, so that a length the stream does not hold
    // costs no more memory than the stream has.
    std::vector<BYTE> bytes;
    // A length of 100000 is read as one piece of 65536 bytes and one of 34464. A short stream
    // fails in ReadExactly before the buffer grows any further.
    for (ULONG left = length; left > 0;) {
        const ULONG piece = std::min<ULONG>(left, 64 * 1024);
        const size_t at = bytes.size();
        bytes.resize(at + piece);
        hr = ReadExactly(stream, bytes.data() + at, piece);
        if (FAILED(hr)) return hr;
        left -= piece;
    }
    // Room for a terminating zero whatever the stream held.
    auto* name = static_cast<LPOLESTR>(CoTaskMemAlloc(length + sizeof(OLECHAR) * 2));
    if (!name) return E_OUTOFMEMORY;
    std::memset(name, 0, length + sizeof(OLECHAR) * 2);
    if (length) std::memcpy(name, bytes.data(), length);
    // The cache owns the memory from here on, so the early returns below have nothing to free.
    m_pszDisplayName = name;
    IBindCtx* context = nullptr;
    hr = CreateBindCtx(0, &context);
    if (FAILED(hr)) return hr;
    ULONG eaten = 0;
    IMoniker* parsed = nullptr;
    // Parsing serves only as a check that the class accepts the name: the resulting moniker is
    // released at once, and the result code becomes that of Load.
    hr = ParseDisplayName(context, nullptr, m_pszDisplayName, &eaten, &parsed);
    if (parsed) parsed->Release();
    context->Release();
    return hr;
}

HRESULT CComMonikerRootBase::Save(IStream* stream, BOOL)
{
    if (!stream) return E_INVALIDARG;
    HRESULT hr = CacheDisplayName();
    if (FAILED(hr)) return hr;
    const DWORD tag = kPersistTag;
    // The length counts bytes and includes the terminating zero: the name "ab" gives 2 * 2 + 2 =
    // 6.
    const DWORD length = static_cast<DWORD>(NameLength(m_pszDisplayName) * sizeof(OLECHAR) + sizeof(OLECHAR));
    if (FAILED(hr = stream->Write(&tag, sizeof tag, nullptr))) return hr;
    if (FAILED(hr = stream->Write(&length, sizeof length, nullptr))) return hr;
    return stream->Write(m_pszDisplayName, length, nullptr);
}

HRESULT CComMonikerRootBase::GetSizeMax(ULARGE_INTEGER* size)
{
    // Uses the cached name if there is one, else asks for the name and frees it again without
    // filling the cache.
    if (!size) return E_POINTER;
    LPOLESTR name = nullptr;
    IBindCtx* context = nullptr;
    size_t characters = NameLength(m_pszDisplayName);
    if (!m_pszDisplayName && SUCCEEDED(CreateBindCtx(0, &context))) {
        if (SUCCEEDED(GetDisplayName(context, nullptr, &name))) characters = NameLength(name);
        CoTaskMemFree(name);
        context->Release();
    }
    // The 10 bytes are the tag (4), the length (4) and the terminating zero (2). A name of 5
    // characters needs 5 * 2 + 10 = 20 bytes, which is what Save writes for it.
    size->QuadPart = characters * sizeof(OLECHAR) + 10;
    return S_OK;
}

HRESULT CComMonikerRootBase::Reduce(IBindCtx*, DWORD, IMoniker** left, IMoniker** reduced)
{
    if (!left || !reduced) return E_POINTER;
    *left = nullptr;
    *reduced = static_cast<IMoniker*>(this);
    // The caller receives a reference of its own to this same moniker and must release it.
    AddRef();
    return MK_S_REDUCED_TO_SELF;
}

HRESULT CComMonikerRootBase::ComposeWith(IMoniker* right, BOOL onlyIfNotGeneric, IMoniker** composite)
{
    if (!composite) return E_INVALIDARG;
    *composite = nullptr;
    if (!right) return E_INVALIDARG;
    DWORD kind = MKSYS_NONE;
    // An anti-moniker takes this moniker away: nothing is left.
    if (right->IsSystemMoniker(&kind) == S_OK && kind == MKSYS_ANTIMONIKER) return S_OK;
    // This class knows no way to join itself to another moniker except the generic composite, so a
    // caller that rules that out is told one is needed.
    if (onlyIfNotGeneric) return MK_E_NEEDGENERIC;
    return CreateGenericComposite(this, right, composite);
}

HRESULT CComMonikerRootBase::Enum(BOOL, IEnumMoniker** enumerator)
{
    // Success with a null enumerator is how a moniker says that it has no parts to enumerate.
    if (enumerator) *enumerator = nullptr;
    return S_OK;
}

HRESULT CComMonikerRootBase::IsEqual(IMoniker* other)
{
    if (!other) return E_INVALIDARG;
    CLSID mine, theirs;
    HRESULT hr = GetClassID(&mine);
    if (FAILED(hr)) return hr;
    if (FAILED(hr = other->GetClassID(&theirs))) return hr;
    // Monikers of different classes are unequal whatever their names are, so their comparison data
    // is never asked for.
    if (mine != theirs) return S_FALSE;
    IROTData* data = nullptr;
    if (FAILED(other->QueryInterface(IID_IROTData, reinterpret_cast<void**>(&data))) || !data) {
        // A moniker of this program whose interfaces leave its comparison
        // data out still has it: two of them naming different addresses are
        // not equal.
        auto* mine = dynamic_cast<CComMonikerRootBase*>(other);
        if (!mine) return S_OK;
        data = mine;
        // The reference taken here matches the one QueryInterface gives on the other path, so the
        // single Release below fits both.
        data->AddRef();
    }
    // Each buffer holds 2048 bytes, which is 1024 UTF-16 units of a name.
    std::vector<BYTE> a(kMaxComparisonData), b(kMaxComparisonData);
    ULONG lengthA = 0, lengthB = 0;
    hr = GetComparisonData(a.data(), kMaxComparisonData, &lengthA);
    if (SUCCEEDED(hr)) hr = data->GetComparisonData(b.data(), kMaxComparisonData, &lengthB);
    data->Release();
    if (FAILED(hr)) return hr;
    return lengthA == lengthB && std::memcmp(a.data(), b.data(), lengthA) == 0 ? S_OK : S_FALSE;
}

HRESULT CComMonikerRootBase::Hash(DWORD* hash)
{
    if (!hash) return E_POINTER;
    if (FAILED(CacheDisplayName())) return E_UNEXPECTED;
    DWORD sum = 0;
    // Adds up the UTF-16 units: "ab" gives 97 + 98 = 195. Equal names give equal hashes, but so do
    // names with the same letters in another order, so a matching hash does not prove equality.
    for (LPCOLESTR c = m_pszDisplayName; *c; ++c) sum += *c;
    *hash = sum;
    return S_OK;
}

HRESULT CComMonikerRootBase::IsRunning(IBindCtx*, IMoniker*, IMoniker*) { return S_FALSE; }

HRESULT CComMonikerRootBase::GetTimeOfLastChange(IBindCtx*, IMoniker*, FILETIME*) { return MK_E_UNAVAILABLE; }

HRESULT CComMonikerRootBase::Inverse(IMoniker** inverse)
{
    if (!inverse) return E_POINTER;
    return CreateAntiMoniker(inverse);
}

HRESULT CComMonikerRootBase::CommonPrefixWith(IMoniker* other, IMoniker** prefix)
{
    if (!other || !prefix) return E_INVALIDARG;
    *prefix = nullptr;
    // An equal moniker is the whole common prefix, so this one is returned with a new reference;
    // other pairs go to the system's general routine.
    if (IsEqual(other) == S_OK) {
        *prefix = static_cast<IMoniker*>(this);
        AddRef();
        return MK_S_US;
    }
    return MonikerCommonPrefixWith(this, other, prefix);
}

HRESULT CComMonikerRootBase::RelativePathTo(IMoniker* other, IMoniker** relative)
{
    if (!relative) return E_INVALIDARG;
    return MonikerRelativePathTo(this, other, relative, TRUE);
}

HRESULT CComMonikerRootBase::IsSystemMoniker(DWORD* kind)
{
    if (kind) *kind = MKSYS_NONE;
    return S_FALSE;
}

HRESULT CComMonikerRootBase::ParseDisplayName(IBindCtx* context, LPOLESTR name, ULONG* eaten, IMoniker** result)
{
    // The null argument selects the overload that takes a moniker to the left, which the derived
    // class implements.
    return ParseDisplayName(context, nullptr, name, eaten, result);
}

HRESULT CComMonikerRootBase::GetComparisonData(BYTE* data, ULONG size, ULONG* length)
{
    if (!data || !length) return E_POINTER;
    if (FAILED(CacheDisplayName())) return E_UNEXPECTED;
    // The whole name's bytes: as many bytes as it has characters would
    // leave the second half of the name out, and monikers whose names share
    // their first half would be equal.
    const ULONG n = static_cast<ULONG>(std::min<size_t>(NameLength(m_pszDisplayName) * sizeof(OLECHAR), size));
    std::memcpy(data, m_pszDisplayName, n);
    *length = n;
    return S_OK;
}

// The receiving side creates an object of this same class and has it read the stream, which is
// what makes the marshalling by value.
HRESULT CComMonikerRootBase::GetUnmarshalClass(REFIID, void*, DWORD, void*, DWORD, CLSID* clsid)
{
    return GetClassID(clsid);
}

HRESULT CComMonikerRootBase::GetMarshalSizeMax(REFIID, void*, DWORD, void*, DWORD, DWORD* size)
{
    if (!size) return E_POINTER;
    ULARGE_INTEGER max;
    const HRESULT hr = GetSizeMax(&max);
    *size = SUCCEEDED(hr) ? static_cast<DWORD>(max.QuadPart) : 0;
    return hr;
}

HRESULT CComMonikerRootBase::MarshalInterface(IStream* stream, REFIID, void*, DWORD, void*, DWORD)
{
    return Save(stream, FALSE);
}

HRESULT CComMonikerRootBase::UnmarshalInterface(IStream* stream, REFIID riid, void** result)
{
    if (!result) return E_POINTER;
    *result = nullptr;
    // Load refuses a moniker that already has a name, so this must be called on a newly created
    // one.
    const HRESULT hr = Load(stream);
    if (FAILED(hr)) return hr;
    return QueryInterface(riid, result);
}

// The stream holds plain bytes and no reference to this object, so nothing needs releasing or
// disconnecting.
HRESULT CComMonikerRootBase::ReleaseMarshalData(IStream*) { return S_OK; }

HRESULT CComMonikerRootBase::DisconnectObject(DWORD) { return S_OK; }
