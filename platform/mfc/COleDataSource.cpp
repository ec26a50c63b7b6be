/*
 * Offers a list of formats to drag targets and to the clipboard. Each entry holds either a ready
 * medium or TYMED_NULL, which marks data to be made on request. The nested XDataObject is the COM
 * face: it passes requests to Find and Render, and Render copies, lends or produces the data.
 * DoDragDrop gives that interface to the system, while SetClipboard calls Render directly for the
 * formats that allow global memory.
 */
#include "platform/mfc/COleDataSource.h"

#include "platform/mfc/AfxGlobal.h"
#include "platform/mfc/COleDropSource.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/oledrag.h"
#include "platform/com/EnumSnapshot.h"

IMPLEMENT_DYNAMIC(COleDataSource, CCmdTarget)

namespace {

FORMATETC FormatOf(CLIPFORMAT cf, LPFORMATETC given, DWORD tymed)
{
    if (given) return *given;
    return FORMATETC{cf, nullptr, DVASPECT_CONTENT, -1, tymed};
}

// What EnumFormatEtc hands out: a snapshot of the formats offered at the
// time, so the taker walks it at its own pace while the source may change.
struct FormatTraits {
    using Interface = IEnumFORMATETC;
    using Item = FORMATETC;
    static void Copy(FORMATETC& to, const FORMATETC& from) { to = from; }  // no target devices here
    static void Free(FORMATETC&) {}
};
using FormatEnumerator = vesk::com::EnumSnapshot<FormatTraits>;

} // namespace

// Holds a plain pointer to its owner and is itself owned by it, so the two live and die together.
class COleDataSource::XDataObject : public IDataObject {
public:
    explicit XDataObject(COleDataSource* owner) : owner_(owner) {}
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv) return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IDataObject) {
            *ppv = static_cast<IDataObject*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    // References are counted on the owner, since this object has no lifetime of its own to count.
    ULONG AddRef() override { return owner_->ExternalAddRef(); }
    ULONG Release() override { return owner_->ExternalRelease(); }
    HRESULT GetData(FORMATETC* f, STGMEDIUM* m) override
    {
        if (!f || !m) return E_POINTER;
        return owner_->Render(f, m);
    }
    HRESULT GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT QueryGetData(FORMATETC* f) override
    {
        if (!f) return E_POINTER;
        return owner_->Find(f) ? S_OK : DV_E_FORMATETC;
    }
    HRESULT GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override
    {
        // A null ptd with DATA_S_SAMEFORMATETC says the data does not depend on a target device,
        // so takers need not ask again for a variant.
        if (out) out->ptd = nullptr;
        return DATA_S_SAMEFORMATETC;
    }
    HRESULT SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT EnumFormatEtc(DWORD dwDirection, IEnumFORMATETC** e) override
    {
        if (!e) return E_POINTER;
        *e = nullptr;
        if (dwDirection != DATADIR_GET) return E_NOTIMPL;  // takers cannot set data
        auto formats = std::make_shared<FormatEnumerator::Items>();
        // Delayed formats are listed too, as their entries carry a full format before any data
        // exists.
        for (const Entry& entry : owner_->m_entries) formats->items.push_back(entry.format);
        *e = FormatEnumerator::Create(std::move(formats));
        return S_OK;
    }
    HRESULT DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

private:
    COleDataSource* owner_;
};

COleDataSource::COleDataSource() : m_xDataObject(std::make_unique<XDataObject>(this)) {}

COleDataSource::~COleDataSource() { Empty(); }

IDataObject* COleDataSource::GetInterface() { return m_xDataObject.get(); }

void COleDataSource::Empty()
{
    for (Entry& e : m_entries) ReleaseStgMedium(&e.medium);
    m_entries.clear();
}

// The tymed fields are bit masks, so one shared medium is enough: an entry offering TYMED_HGLOBAL
// matches a request for TYMED_HGLOBAL | TYMED_ISTREAM. A requested aspect of 0 accepts any aspect;
// lindex and ptd are not compared. The pointer goes into m_entries and holds until that vector
// changes.
COleDataSource::Entry* COleDataSource::Find(const FORMATETC* f)
{
    for (Entry& e : m_entries)
        if (e.format.cfFormat == f->cfFormat && (e.format.tymed & f->tymed) &&
            (e.format.dwAspect == f->dwAspect || f->dwAspect == 0))
            return &e;
    return nullptr;
}

// Ownership of hGlobal moves to the source, which frees it in Empty or when the format is
// replaced.
void COleDataSource::CacheGlobalData(CLIPFORMAT cfFormat, HGLOBAL hGlobal, LPFORMATETC lpFormatEtc)
{
    STGMEDIUM m{};
    m.tymed = TYMED_HGLOBAL;
    m.hGlobal = hGlobal;
    CacheData(cfFormat, &m, lpFormatEtc);
}

// The medium is taken over by a shallow copy of the struct, so the caller must not release it
// afterwards.
void COleDataSource::CacheData(CLIPFORMAT cfFormat, LPSTGMEDIUM lpStgMedium, LPFORMATETC lpFormatEtc)
{
    if (!lpStgMedium) return;
    FORMATETC f = FormatOf(cfFormat, lpFormatEtc, lpStgMedium->tymed);
    // A format cached again replaces the first.
    if (Entry* old = Find(&f)) {
        ReleaseStgMedium(&old->medium);
        old->format = f;
        old->medium = *lpStgMedium;
        return;
    }
    m_entries.push_back(Entry{f, *lpStgMedium});
}

// A format already present, cached or delayed, is left alone, so data that was cached is not lost
// to a later promise.
void COleDataSource::DelayRenderData(CLIPFORMAT cfFormat, LPFORMATETC lpFormatEtc)
{
    FORMATETC f = FormatOf(cfFormat, lpFormatEtc, TYMED_HGLOBAL);
    if (Find(&f)) return;
    STGMEDIUM none{};
    m_entries.push_back(Entry{f, none});
}

// Tries a cached global block first, then another cached medium, then the rendering hooks. What
// the hooks make is handed straight to the taker and not cached, so a second request calls them
// again.
HRESULT COleDataSource::Render(FORMATETC* f, STGMEDIUM* m)
{
    Entry* e = Find(f);
    if (!e) return DV_E_FORMATETC;
    *m = STGMEDIUM{};
    if (e->medium.tymed == TYMED_HGLOBAL && e->medium.hGlobal) {
        // Each taker owns its copy.
        m->tymed = TYMED_HGLOBAL;
        m->hGlobal = vesk::afx::CopyGlobal(e->medium.hGlobal);
        return m->hGlobal ? S_OK : E_OUTOFMEMORY;
    }
    if (e->medium.tymed != TYMED_NULL) {
        // Other media are lent: the source keeps them alive.
        *m = e->medium;
        // ReleaseStgMedium releases this interface instead of freeing the medium. The AddRef pairs
        // with that release and keeps the source alive meanwhile.
        m->pUnkForRelease = GetInterface();
        m->pUnkForRelease->AddRef();
        return S_OK;
    }
    // The hooks get a copy, so an override that edits the format does not alter the taker's
    // request.
    FORMATETC asked = *f;
    if (asked.tymed & TYMED_HGLOBAL) {
        HGLOBAL h = nullptr;
        if (OnRenderGlobalData(&asked, &h) && h) {
            m->tymed = TYMED_HGLOBAL;
            m->hGlobal = h;
            return S_OK;
        }
    }
    // Reached when global memory was not asked for or the first hook made none; the override then
    // fills the medium itself.
    return OnRenderData(&asked, m) ? S_OK : DV_E_FORMATETC;
}

BOOL COleDataSource::OnRenderGlobalData(LPFORMATETC, HGLOBAL*) { return FALSE; }
BOOL COleDataSource::OnRenderData(LPFORMATETC, LPSTGMEDIUM) { return FALSE; }

DROPEFFECT COleDataSource::DoDragDrop(DWORD dwEffects, LPCRECT lpRectStartDrag, COleDropSource* pDropSource)
{
    COleDropSource plain;
    COleDropSource* source = pDropSource ? pDropSource : &plain;
    // An empty CRect is a null rectangle, which makes OnBeginDrag start at once without waiting
    // for movement.
    source->m_rectStartDrag = lpRectStartDrag ? CRect(*lpRectStartDrag) : CRect();
    // The start rectangle is in screen coordinates; the window under the
    // pointer holds the capture while the source waits for the pointer to leave it.
    POINT pt{};
    ::GetCursorPos(&pt);
    HWND under = ::WindowFromPoint(pt);
    CWnd* pWnd = under ? CWnd::FromHandle(under) : nullptr;
    if (!source->OnBeginDrag(pWnd)) return DROPEFFECT_NONE;
    DWORD effect = DROPEFFECT_NONE;
    const HRESULT hr = ::DoDragDrop(GetInterface(), source->GetInterface(), dwEffects, &effect);
    // The effect counts only after a real drop; a cancelled drag may have left the last hover
    // effect in it.
    return hr == DRAGDROP_S_DROP ? effect : DROPEFFECT_NONE;
}

BOOL COleDataSource::SetClipboard()
{
    if (!::OpenClipboard(nullptr)) return FALSE;
    ::EmptyClipboard();
    BOOL any = FALSE;
    for (Entry& e : m_entries) {
        if (!(e.format.tymed & TYMED_HGLOBAL)) continue;
        FORMATETC f = e.format;
        // Asks for global memory alone, so an entry that also allows other media is not rendered
        // as one of those.
        f.tymed = TYMED_HGLOBAL;
        STGMEDIUM m{};
        if (Render(&f, &m) != S_OK) continue;
        // The clipboard takes ownership of the handle, so a lent medium cannot be given to it. If
        // SetClipboardData fails, the block is still ours and is released below.
        if (m.tymed == TYMED_HGLOBAL && m.hGlobal && !m.pUnkForRelease &&
            ::SetClipboardData(e.format.cfFormat, m.hGlobal)) {
            any = TRUE;  // the clipboard owns the copy now
        } else {
            ReleaseStgMedium(&m);
        }
    }
    ::CloseClipboard();
    return any;
}
