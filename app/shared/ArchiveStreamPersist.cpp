#include "app/shared/ArchiveStreamPersist.h"

#include "platform/com/oaidl.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CCmdTarget.h"
#include "platform/mfc/CException.h"
#include "platform/mfc/CMemFile.h"

#include <cstring>
#include <string>

IUnknown* ArchiveStreamPersist::Answer(const void* iid)
{
    const IID& wanted = *static_cast<const IID*>(iid);
    if (wanted == IID_IPersist || wanted == IID_IPersistStreamInit) return static_cast<IPersistStreamInit*>(this);
    return nullptr;
}

HRESULT ArchiveStreamPersist::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv) return E_POINTER;
    if (IUnknown* self = Answer(&riid)) {
        *ppv = self;
        AddRef();
        return S_OK;
    }
    IDispatch* dispatch = m_owner.GetIDispatch(FALSE);
    if (!dispatch) {
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    return dispatch->QueryInterface(riid, ppv);
}

ULONG ArchiveStreamPersist::AddRef() { return m_owner.ExternalAddRef(); }
ULONG ArchiveStreamPersist::Release() { return m_owner.ExternalRelease(); }

HRESULT ArchiveStreamPersist::GetClassID(CLSID* clsid)
{
    if (!clsid) return E_POINTER;
    *clsid = m_clsid;
    return S_OK;
}

HRESULT ArchiveStreamPersist::Load(IStream* stream)
{
    if (!stream) return E_POINTER;
    ULARGE_INTEGER start{};
    LARGE_INTEGER none{};
    if (FAILED(stream->Seek(none, STREAM_SEEK_CUR, &start))) return E_FAIL;
    // What the stream holds from here on; the archive then says how much of
    // it the object took, and the stream is left just after that.
    std::string data;
    char chunk[4096];
    for (;;) {
        ULONG read = 0;
        if (FAILED(stream->Read(chunk, sizeof chunk, &read))) return E_FAIL;
        data.append(chunk, read);
        if (read < sizeof chunk) break;
    }
    CMemFile file;
    file.Write(data.data(), static_cast<UINT>(data.size()));
    file.SeekToBegin();
    ULONGLONG used = 0;
    try {
        CArchive ar(&file, CArchive::load, 4096);
        m_owner.Serialize(ar);
        used = data.size() - ar.BytesLeft();
        ar.Close();
    } catch (CException* e) {
        e->Delete();
        return E_FAIL;
    }
    LARGE_INTEGER after{};
    after.QuadPart = static_cast<LONGLONG>(start.QuadPart + used);
    stream->Seek(after, STREAM_SEEK_SET, nullptr);
    return S_OK;
}

HRESULT ArchiveStreamPersist::Save(IStream* stream, BOOL)
{
    if (!stream) return E_POINTER;
    CMemFile file;
    try {
        CArchive ar(&file, CArchive::store, 4096);
        m_owner.Serialize(ar);
        ar.Close();
    } catch (CException* e) {
        e->Delete();
        return E_FAIL;
    }
    const auto length = static_cast<ULONG>(file.GetLength());
    std::string data(length, '\0');
    file.SeekToBegin();
    file.Read(data.data(), length);
    ULONG written = 0;
    if (FAILED(stream->Write(data.data(), length, &written)) || written != length) return STG_E_MEDIUMFULL;
    return S_OK;
}
