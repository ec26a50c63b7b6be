#include "app/shared/ArchiveStreamPersist.h"

#include "platform/com/oaidl.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CCmdTarget.h"
#include "platform/mfc/CException.h"
#include "platform/mfc/CMemFile.h"
#include "platform/mfc/COleStreamFile.h"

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
    // The archive reads the stream itself, a buffer at a time, so an object
    // takes no more memory than what it reads; closing it gives back what
    // it read ahead, which leaves the stream just after the object.
    ULARGE_INTEGER start{};
    LARGE_INTEGER none{};
    if (FAILED(stream->Seek(none, STREAM_SEEK_CUR, &start))) return E_FAIL;
    COleStreamFile file(stream);
    try {
        CArchive ar(&file, CArchive::load, 4096);
        m_owner.Serialize(ar);
        ar.Close();
    } catch (CException* e) {
        e->Delete();
        // A damaged object leaves the stream where it was.
        LARGE_INTEGER back{};
        back.QuadPart = static_cast<LONGLONG>(start.QuadPart);
        stream->Seek(back, STREAM_SEEK_SET, nullptr);
        return E_FAIL;
    }
    return S_OK;
}

HRESULT ArchiveStreamPersist::Save(IStream* stream, BOOL)
{
    if (!stream) return E_POINTER;
    // Stored in memory first: a stream that fills up must not be left with
    // half an object that looks whole.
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
