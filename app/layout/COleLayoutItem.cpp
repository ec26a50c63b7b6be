/*
 * Holds one embedded COM object with its place and activation state, and carries it through the
 * document's file. On saving, Serialize asks the object for its class and data through a memory
 * stream, and falls back on the stored copy when there is no object or it does not persist itself.
 * On loading it fills that stored copy first and then tries to make the object from it. Attach
 * clears the stored copy, so that a later save cannot write a former object's data.
 */
#include "app/layout/COleLayoutItem.h"

#include "app/layout/COleLayoutDoc.h"
#include "app/layout/COleLayoutEdit.h"

#include "platform/base/globalmem.h"
#include "platform/com/ComPtr.h"
#include "platform/com/objidl.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CArchiveException.h"
#include "platform/mfc/COleException.h"

#include <cstring>

IMPLEMENT_SERIAL(COleLayoutItem, CObject, 1)

namespace {

// The largest object data an item stores; an item is a control's
// settings, and a larger length in a file is a damaged file.
constexpr DWORD kMaxObjectData = 64u * 1024 * 1024;

// A template because the two persistence interfaces are unrelated types that share these calls.
// FALSE leaves the object's own changed mark alone, since this stream is only a memory copy on the
// way to the file.
template <class T>
HRESULT SaveThrough(T* persist, IStream* stream, CLSID& clsid)
{
    HRESULT hr = persist->GetClassID(&clsid);
    if (FAILED(hr)) return hr;
    return persist->Save(stream, FALSE);
}

} // namespace

COleLayoutItem::COleLayoutItem() = default;

COleLayoutItem::COleLayoutItem(COleLayoutDoc* pDocument) : m_pDocument(pDocument) {}

COleLayoutItem::~COleLayoutItem() { Release(); }

void COleLayoutItem::Release()
{
    // The member is cleared before the call, so code that runs while the object goes away finds
    // the item already without it.
    if (m_pObject) {
        IUnknown* object = m_pObject;
        m_pObject = nullptr;
        object->Release();
    }
    m_nItemState = emptyState;
}

BOOL COleLayoutItem::Attach(IUnknown* pObject, DWORD dwItemNumber)
{
    if (!pObject) return FALSE;
    // The new reference comes first: attaching the object already held could otherwise let Release
    // drop its last reference before it is stored again.
    pObject->AddRef();
    Release();
    m_pObject = pObject;
    m_dwItemNumber = dwItemNumber;
    m_nItemState = loadedState;
    m_storedClass = CLSID{};
    m_storedData.clear();
    return TRUE;
}

void COleLayoutItem::DoVerb(LONG nVerb, CView* pView)
{
    if (!m_pObject) return;
    m_nLastVerb = nVerb;
    switch (nVerb) {
    case kVerbHide:
        m_nItemState = loadedState;
        m_pActiveView = nullptr;
        break;
    case kVerbInPlaceActivate:
        // The comparison only raises the state: loadedState (1) becomes activeState (3), while
        // activeUIState (4), which OnChange sets just before this verb, is kept.
        if (m_nItemState < activeState) m_nItemState = activeState;
        m_pActiveView = pView;
        break;
    default:
        m_pActiveView = pView;
        break;
    }
}

// The item owns neither view, so both pointers must be cleared before the view goes.
void COleLayoutItem::ForgetView(COleLayoutEdit* pView)
{
    if (m_pView == pView) m_pView = nullptr;
    if (m_pActiveView == pView) m_pActiveView = nullptr;
}

void COleLayoutItem::OnChange(int nCode, DWORD dwParam)
{
    if ((nCode == changed || nCode == saved) && m_pDocument) m_pDocument->SetModifiedFlag(TRUE);
    if (nCode == changedState) {
        if (dwParam == activeState) {
            DoVerb(kVerbInPlaceActivate, m_pView);
        } else if (dwParam == activeUIState) {
            m_nItemState = activeUIState;
            DoVerb(kVerbInPlaceActivate, m_pView);
        }
    }
    if (m_pDocument) m_pDocument->UpdateAllViews(nullptr);
}

void COleLayoutItem::OnDeactivateUI(BOOL /*bUndoable*/)
{
    // With an object and the inside-out flag, activeUIState becomes activeState here and then
    // loadedState in DoVerb; without the flag it stops at activeState.
    if (m_nItemState == activeUIState) m_nItemState = activeState;
    if (m_dwMiscStatus & kMiscInsideOut) DoVerb(kVerbHide, nullptr);
}

BOOL COleLayoutItem::OnChangeItemPosition(const RECT& rectPos)
{
    m_rect = rectPos;
    return TRUE;
}

bool COleLayoutItem::SaveObjectData(CLSID& clsid, std::vector<BYTE>& data) const
{
    if (!m_pObject) return false;
    CComPtr<IPersistStreamInit> init;
    CComPtr<IPersistStream> plain;
    if (FAILED(m_pObject->QueryInterface(IID_IPersistStreamInit, reinterpret_cast<void**>(&init))) &&
        FAILED(m_pObject->QueryInterface(IID_IPersistStream, reinterpret_cast<void**>(&plain))))
        return false;
    // From here a failure fails the save: writing the old data instead would
    // report a save of what the object no longer holds.
    CComPtr<IStream> stream;
    // TRUE ties the memory block to the stream, which frees it on its last release; the block
    // fetched below is only borrowed.
    HRESULT hr = ::CreateStreamOnHGlobal(nullptr, TRUE, &stream);
    if (SUCCEEDED(hr)) hr = init ? SaveThrough(init.Get(), stream, clsid) : SaveThrough(plain.Get(), stream, clsid);
    STATSTG stat{};
    HGLOBAL block = nullptr;
    // The length comes from the stream because the size of a global block may be rounded up beyond
    // what was written.
    if (SUCCEEDED(hr)) hr = stream->Stat(&stat, STATFLAG_NONAME);
    if (SUCCEEDED(hr)) hr = ::GetHGlobalFromStream(stream, &block);
    // Serialize refuses a larger length when reading, so such data must not reach the file.
    if (SUCCEEDED(hr) && stat.cbSize.QuadPart > kMaxObjectData) hr = E_OUTOFMEMORY;
    if (FAILED(hr)) AfxThrowOleException(hr);
    data.resize(static_cast<size_t>(stat.cbSize.QuadPart));
    if (!data.empty()) {
        const void* bytes = ::GlobalLock(block);
        if (!bytes) AfxThrowOleException(E_OUTOFMEMORY);
        std::memcpy(data.data(), bytes, data.size());
        ::GlobalUnlock(block);
    }
    return true;
}

// Each early return leaves the item without an object but with its stored data, which the next
// save writes back.
void COleLayoutItem::RecreateObject()
{
    if (m_storedClass == CLSID{}) return;
    CComPtr<IUnknown> object;
    if (FAILED(object.CoCreateInstance(m_storedClass))) return;
    CComPtr<IStream> stream;
    if (FAILED(::CreateStreamOnHGlobal(nullptr, TRUE, &stream))) return;
    if (!m_storedData.empty()) {
        ULONG written = 0;
        if (FAILED(stream->Write(m_storedData.data(), static_cast<ULONG>(m_storedData.size()), &written)) ||
            written != m_storedData.size())
            return;
        // Writing left the position at the end, and Load reads from the current one.
        LARGE_INTEGER start{};
        stream->Seek(start, STREAM_SEEK_SET, nullptr);
    }
    HRESULT hr = E_NOINTERFACE;
    CComPtr<IPersistStreamInit> init;
    CComPtr<IPersistStream> plain;
    if (SUCCEEDED(object->QueryInterface(IID_IPersistStreamInit, reinterpret_cast<void**>(&init))))
        hr = init->Load(stream);
    else if (SUCCEEDED(object->QueryInterface(IID_IPersistStream, reinterpret_cast<void**>(&plain))))
        hr = plain->Load(stream);
    if (FAILED(hr)) return;
    // The stored data stays: an object that cannot write itself later
    // still saves what it was made from.
    m_pObject = object.Get();
    // The local pointer gives up its reference on return, so the item takes its own.
    m_pObject->AddRef();
    m_nItemState = loadedState;
}

void COleLayoutItem::Serialize(CArchive& ar)
{
    CObject::Serialize(ar);
    if (ar.IsStoring()) {
        CLSID clsid{};
        std::vector<BYTE> data;
        if (!SaveObjectData(clsid, data)) {
            // An object without persistence, or one that was never made
            // again: what was read is written back unchanged.
            clsid = m_storedClass;
            data = m_storedData;
        }
        ar << static_cast<DWORD>(m_dwItemNumber);
        ar << static_cast<int>(m_rect.left) << static_cast<int>(m_rect.top) << static_cast<int>(m_rect.right)
           << static_cast<int>(m_rect.bottom);
        ar.Write(&clsid, sizeof clsid);
        ar << static_cast<DWORD>(data.size());
        if (!data.empty()) ar.Write(data.data(), static_cast<UINT>(data.size()));
        return;
    }
    Release();
    // A document set earlier is kept; the cast gives null when the archive's document is of
    // another class.
    if (!m_pDocument) m_pDocument = dynamic_cast<COleLayoutDoc*>(ar.m_pDocument);
    DWORD number = 0;
    int left = 0, top = 0, right = 0, bottom = 0;
    ar >> number >> left >> top >> right >> bottom;
    ar.EnsureRead(&m_storedClass, sizeof m_storedClass);
    DWORD size = 0;
    ar >> size;
    // A length the file cannot hold is a damaged file: refused before
    // anything is allocated for it.
    if (size > kMaxObjectData || size > ar.BytesLeft()) AfxThrowArchiveException(CArchiveException::endOfFile);
    m_storedData.resize(size);
    if (size) ar.EnsureRead(m_storedData.data(), size);
    m_dwItemNumber = number;
    m_rect = RECT{left, top, right, bottom};
    RecreateObject();
}
