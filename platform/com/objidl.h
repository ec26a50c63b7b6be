// Streams, persistence and class factories.
#pragma once

#include "platform/com/unknwn.h"

struct ISequentialStream;
struct IStream;

constexpr IID IID_IClassFactory = {0x00000001, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr IID IID_IStream = {0x0000000C, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr IID IID_IPersistStream = {0x00000109, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr IID IID_IPersistFile = {0x0000010B, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr IID IID_IPersist = {0x0000010C, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr IID IID_ISequentialStream = {0x0C733A30, 0x2A1C, 0x11CE, {0xAD, 0xE5, 0x00, 0xAA, 0x00, 0x44, 0x77, 0x3D}};
constexpr IID IID_IPersistStreamInit = {0x7FD52380, 0x4E07, 0x101B, {0xAE, 0x2D, 0x08, 0x00, 0x2B, 0x2E, 0xC7, 0x13}};

// ---------------------------------------------------------------------------
// Storage modes
constexpr DWORD STGM_READ = 0x00000000;
constexpr DWORD STGM_WRITE = 0x00000001;
constexpr DWORD STGM_READWRITE = 0x00000002;
constexpr DWORD STGM_SHARE_DENY_NONE = 0x00000040;
constexpr DWORD STGM_SHARE_DENY_READ = 0x00000030;
constexpr DWORD STGM_SHARE_DENY_WRITE = 0x00000020;
constexpr DWORD STGM_SHARE_EXCLUSIVE = 0x00000010;
constexpr DWORD STGM_CREATE = 0x00001000;
constexpr DWORD STGM_FAILIFTHERE = 0x00000000;
constexpr DWORD STGM_DELETEONRELEASE = 0x04000000;
constexpr DWORD STGM_TRANSACTED = 0x00010000;

enum STREAM_SEEK { STREAM_SEEK_SET = 0, STREAM_SEEK_CUR = 1, STREAM_SEEK_END = 2 };
enum STGTY { STGTY_STORAGE = 1, STGTY_STREAM = 2, STGTY_LOCKBYTES = 3, STGTY_PROPERTY = 4 };
enum STATFLAG { STATFLAG_DEFAULT = 0, STATFLAG_NONAME = 1, STATFLAG_NOOPEN = 2 };
enum STGC { STGC_DEFAULT = 0, STGC_OVERWRITE = 1, STGC_ONLYIFCURRENT = 2 };
enum LOCKTYPE { LOCK_WRITE = 1, LOCK_EXCLUSIVE = 2, LOCK_ONLYONCE = 4 };

struct STATSTG {
    LPOLESTR pwcsName;  // CoTaskMemAlloc'd, the caller frees it
    DWORD type;
    ULARGE_INTEGER cbSize;
    FILETIME mtime;
    FILETIME ctime;
    FILETIME atime;
    DWORD grfMode;
    DWORD grfLocksSupported;
    CLSID clsid;
    DWORD grfStateBits;
    DWORD reserved;
};

struct ISequentialStream : IUnknown {
    static constexpr const IID& kIID = IID_ISequentialStream;
    // Reading at the end gives S_OK with fewer (or no) bytes.
    virtual HRESULT Read(void* buffer, ULONG cb, ULONG* read) = 0;
    virtual HRESULT Write(const void* buffer, ULONG cb, ULONG* written) = 0;
};

struct IStream : ISequentialStream {
    static constexpr const IID& kIID = IID_IStream;
    // A position before the start fails with STG_E_INVALIDFUNCTION.
    virtual HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newPosition) = 0;
    virtual HRESULT SetSize(ULARGE_INTEGER newSize) = 0;
    virtual HRESULT CopyTo(IStream* target, ULARGE_INTEGER cb, ULARGE_INTEGER* read, ULARGE_INTEGER* written) = 0;
    virtual HRESULT Commit(DWORD flags) = 0;
    virtual HRESULT Revert() = 0;
    virtual HRESULT LockRegion(ULARGE_INTEGER offset, ULARGE_INTEGER cb, DWORD lockType) = 0;
    virtual HRESULT UnlockRegion(ULARGE_INTEGER offset, ULARGE_INTEGER cb, DWORD lockType) = 0;
    virtual HRESULT Stat(STATSTG* stat, DWORD flags) = 0;
    virtual HRESULT Clone(IStream** copy) = 0;
};
using LPSTREAM = IStream*;

struct IPersist : IUnknown {
    static constexpr const IID& kIID = IID_IPersist;
    virtual HRESULT GetClassID(CLSID* clsid) = 0;
};

struct IPersistStream : IPersist {
    static constexpr const IID& kIID = IID_IPersistStream;
    // S_OK when changed since the last save, S_FALSE otherwise.
    virtual HRESULT IsDirty() = 0;
    virtual HRESULT Load(IStream* stream) = 0;
    virtual HRESULT Save(IStream* stream, BOOL clearDirty) = 0;
    virtual HRESULT GetSizeMax(ULARGE_INTEGER* size) = 0;
};

struct IPersistStreamInit : IPersist {
    static constexpr const IID& kIID = IID_IPersistStreamInit;
    virtual HRESULT IsDirty() = 0;
    virtual HRESULT Load(IStream* stream) = 0;
    virtual HRESULT Save(IStream* stream, BOOL clearDirty) = 0;
    virtual HRESULT GetSizeMax(ULARGE_INTEGER* size) = 0;
    virtual HRESULT InitNew() = 0;
};

struct IPersistFile : IPersist {
    static constexpr const IID& kIID = IID_IPersistFile;
    virtual HRESULT IsDirty() = 0;
    virtual HRESULT Load(LPCOLESTR fileName, DWORD mode) = 0;
    virtual HRESULT Save(LPCOLESTR fileName, BOOL remember) = 0;
    virtual HRESULT SaveCompleted(LPCOLESTR fileName) = 0;
    virtual HRESULT GetCurFile(LPOLESTR* fileName) = 0;
};

struct IClassFactory : IUnknown {
    static constexpr const IID& kIID = IID_IClassFactory;
    virtual HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) = 0;
    virtual HRESULT LockServer(BOOL lock) = 0;
};

// ---------------------------------------------------------------------------
// Monikers and bind contexts
struct IMoniker;
struct IBindCtx;
struct IEnumMoniker;
struct IEnumString;
struct IRunningObjectTable;

constexpr IID IID_IMarshal = {0x00000003, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr IID IID_IBindCtx = {0x0000000E, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr IID IID_IMoniker = {0x0000000F, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr IID IID_IEnumMoniker = {0x00000102, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr IID IID_IParseDisplayName = {0x0000011A, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr IID IID_IROTData = {0xF29F6BC0, 0x5021, 0x11CE, {0xAA, 0x15, 0x00, 0x00, 0x69, 0x01, 0x29, 0x3F}};

constexpr HRESULT MK_S_REDUCED_TO_SELF = (HRESULT)0x000401E2L;
constexpr HRESULT MK_S_US = (HRESULT)0x000401E7L;
constexpr HRESULT MK_E_NEEDGENERIC = (HRESULT)0x800401E2L;
constexpr HRESULT MK_E_NOTBOUND = (HRESULT)0x800401E9L;
constexpr HRESULT MK_E_NOTBINDABLE = (HRESULT)0x800401E8L;
constexpr HRESULT MK_E_NOINVERSE = (HRESULT)0x800401ECL;
constexpr HRESULT MK_E_NOSTORAGE = (HRESULT)0x800401EDL;
constexpr HRESULT MK_E_NOPREFIX = (HRESULT)0x800401EEL;
constexpr HRESULT MK_S_HIM = (HRESULT)0x000401E5L;

enum MKSYS { MKSYS_NONE = 0, MKSYS_GENERICCOMPOSITE = 1, MKSYS_FILEMONIKER = 2, MKSYS_ANTIMONIKER = 3,
             MKSYS_ITEMMONIKER = 4, MKSYS_POINTERMONIKER = 5, MKSYS_CLASSMONIKER = 7 };

struct BIND_OPTS {
    DWORD cbStruct;
    DWORD grfFlags;
    DWORD grfMode;
    DWORD dwTickCountDeadline;
};

struct IBindCtx : IUnknown {
    static constexpr const IID& kIID = IID_IBindCtx;
    virtual HRESULT RegisterObjectBound(IUnknown* object) = 0;
    virtual HRESULT RevokeObjectBound(IUnknown* object) = 0;
    virtual HRESULT ReleaseBoundObjects() = 0;
    virtual HRESULT SetBindOptions(BIND_OPTS* options) = 0;
    virtual HRESULT GetBindOptions(BIND_OPTS* options) = 0;
    virtual HRESULT GetRunningObjectTable(IRunningObjectTable** table) = 0;
    virtual HRESULT RegisterObjectParam(LPOLESTR key, IUnknown* object) = 0;
    virtual HRESULT GetObjectParam(LPOLESTR key, IUnknown** object) = 0;
    virtual HRESULT EnumObjectParam(IEnumString** keys) = 0;
    virtual HRESULT RevokeObjectParam(LPOLESTR key) = 0;
};
using LPBC = IBindCtx*;

// A new bind context (reserved must be 0): it holds the objects registered
// as bound until ReleaseBoundObjects or its last release, and the named
// object parameters. There is no running object table here.
HRESULT CreateBindCtx(DWORD reserved, IBindCtx** context);

struct IMoniker : IPersistStream {
    static constexpr const IID& kIID = IID_IMoniker;
    virtual HRESULT BindToObject(IBindCtx* context, IMoniker* left, REFIID riid, void** result) = 0;
    virtual HRESULT BindToStorage(IBindCtx* context, IMoniker* left, REFIID riid, void** result) = 0;
    virtual HRESULT Reduce(IBindCtx* context, DWORD howFar, IMoniker** left, IMoniker** reduced) = 0;
    virtual HRESULT ComposeWith(IMoniker* right, BOOL onlyIfNotGeneric, IMoniker** composite) = 0;
    virtual HRESULT Enum(BOOL forward, IEnumMoniker** enumerator) = 0;
    virtual HRESULT IsEqual(IMoniker* other) = 0;
    virtual HRESULT Hash(DWORD* hash) = 0;
    virtual HRESULT IsRunning(IBindCtx* context, IMoniker* left, IMoniker* newlyRunning) = 0;
    virtual HRESULT GetTimeOfLastChange(IBindCtx* context, IMoniker* left, FILETIME* time) = 0;
    virtual HRESULT Inverse(IMoniker** inverse) = 0;
    virtual HRESULT CommonPrefixWith(IMoniker* other, IMoniker** prefix) = 0;
    virtual HRESULT RelativePathTo(IMoniker* other, IMoniker** relative) = 0;
    virtual HRESULT GetDisplayName(IBindCtx* context, IMoniker* left, LPOLESTR* name) = 0;
    virtual HRESULT ParseDisplayName(IBindCtx* context, IMoniker* left, LPOLESTR name, ULONG* eaten,
                                     IMoniker** result) = 0;
    virtual HRESULT IsSystemMoniker(DWORD* kind) = 0;
};
using LPMONIKER = IMoniker*;

struct IEnumMoniker : IUnknown {
    static constexpr const IID& kIID = IID_IEnumMoniker;
    virtual HRESULT Next(ULONG count, IMoniker** monikers, ULONG* fetched) = 0;
    virtual HRESULT Skip(ULONG count) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumMoniker** copy) = 0;
};

constexpr CLSID CLSID_AntiMoniker = {0x00000305, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr CLSID CLSID_CompositeMoniker = {0x00000309, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

// The anti-moniker: composed to the right of a moniker it takes that
// moniker's last piece away (what Inverse answers for a simple moniker).
HRESULT CreateAntiMoniker(IMoniker** result);
// The composite of two monikers: the pieces of both in order, where each
// anti-moniker at the start of `rest` takes away the last piece of `first`
// that composes with it to nothing. Either may be null (the other is the
// result); the result is null when nothing is left.
HRESULT CreateGenericComposite(IMoniker* first, IMoniker* rest, IMoniker** composite);
// The leading pieces two monikers share: MK_S_US when that is all of `a`
// (the result is `a`), MK_S_HIM when it is all of `b` (the result is `b`),
// S_OK with a new moniker for fewer, MK_E_NOPREFIX when they share none.
HRESULT MonikerCommonPrefixWith(IMoniker* a, IMoniker* b, IMoniker** prefix);
// The moniker that, composed to the right of `source`, names what `dest`
// names: anti-monikers for the pieces of `source` past their common prefix,
// then the rest of `dest`. MK_S_HIM with `dest` itself when the two share
// no prefix; S_OK with a null moniker when they are equal.
HRESULT MonikerRelativePathTo(IMoniker* source, IMoniker* dest, IMoniker** relative, BOOL calledFromMethod);

struct IParseDisplayName : IUnknown {
    static constexpr const IID& kIID = IID_IParseDisplayName;
    virtual HRESULT ParseDisplayName(IBindCtx* context, LPOLESTR name, ULONG* eaten, IMoniker** result) = 0;
};

struct IROTData : IUnknown {
    static constexpr const IID& kIID = IID_IROTData;
    virtual HRESULT GetComparisonData(BYTE* data, ULONG size, ULONG* length) = 0;
};

struct IMarshal : IUnknown {
    static constexpr const IID& kIID = IID_IMarshal;
    virtual HRESULT GetUnmarshalClass(REFIID riid, void* object, DWORD destContext, void* reserved, DWORD flags,
                                      CLSID* clsid) = 0;
    virtual HRESULT GetMarshalSizeMax(REFIID riid, void* object, DWORD destContext, void* reserved, DWORD flags,
                                      DWORD* size) = 0;
    virtual HRESULT MarshalInterface(IStream* stream, REFIID riid, void* object, DWORD destContext, void* reserved,
                                     DWORD flags) = 0;
    virtual HRESULT UnmarshalInterface(IStream* stream, REFIID riid, void** result) = 0;
    virtual HRESULT ReleaseMarshalData(IStream* stream) = 0;
    virtual HRESULT DisconnectObject(DWORD reserved) = 0;
};

// ---------------------------------------------------------------------------
// Streams over memory and files

// A stream over a global memory block: its size starts as the block's size
// and the block grows with writes. A null block starts an empty moveable one.
// With deleteOnRelease the block is freed when the last stream on it (clones
// included) is released.
HRESULT CreateStreamOnHGlobal(HGLOBAL global, BOOL deleteOnRelease, IStream** stream);
// The block under a stream made by CreateStreamOnHGlobal; E_INVALIDARG otherwise.
HRESULT GetHGlobalFromStream(IStream* stream, HGLOBAL* global);

// A stream on a file. STGM_CREATE replaces or creates the file; otherwise
// `create` makes a new file and fails if one exists, and without it the file
// must exist. Errors are HRESULT_FROM_WIN32 of the file call's error.
HRESULT SHCreateStreamOnFileEx(LPCWSTR file, DWORD mode, DWORD attributes, BOOL create, IStream* templ,
                               IStream** stream);
HRESULT SHCreateStreamOnFile(LPCWSTR file, DWORD mode, IStream** stream);
