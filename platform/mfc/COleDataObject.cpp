/*
 * Reads offered data from one of two places: an attached IDataObject, or the system clipboard when
 * m_bClipboard is set. The query methods test that flag first and otherwise go to m_lpDataObject.
 * Attach and AttachClipboard both begin with Release, so the two sources are not mixed and a
 * half-finished enumeration is dropped.
 */
#include "platform/mfc/COleDataObject.h"

#include "platform/mfc/AfxGlobal.h"
#include "platform/win/winuser.h"

namespace {
// A caller's FORMATETC wins outright, and cf is then ignored. Otherwise the request is for the
// whole content (lindex -1) in global memory.
FORMATETC FormatOf(CLIPFORMAT cf, LPFORMATETC given)
{
    return given ? *given : FORMATETC{cf, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
}
} // namespace

COleDataObject::~COleDataObject() { Release(); }

// With bAutoRelease set, the reference passed in is released later by Release; without it, the
// caller keeps that duty.
void COleDataObject::Attach(LPDATAOBJECT lpDataObject, BOOL bAutoRelease)
{
    Release();
    m_lpDataObject = lpDataObject;
    m_bAutoRelease = bAutoRelease;
}

// Hands the pointer back without releasing it, so any reference held here passes to the caller.
LPDATAOBJECT COleDataObject::Detach()
{
    EndEnumFormats();
    LPDATAOBJECT p = m_lpDataObject;
    m_lpDataObject = nullptr;
    m_bClipboard = FALSE;
    return p;
}

void COleDataObject::Release()
{
    EndEnumFormats();
    if (m_lpDataObject && m_bAutoRelease) m_lpDataObject->Release();
    m_lpDataObject = nullptr;
    m_bClipboard = FALSE;
}

BOOL COleDataObject::AttachClipboard()
{
    Release();
    m_bClipboard = TRUE;
    return TRUE;
}

void COleDataObject::EndEnumFormats()
{
    if (m_lpEnumerator) m_lpEnumerator->Release();
    m_lpEnumerator = nullptr;
    m_nClipboardFormat = 0;
}

// The clipboard needs no enumerator: the zero that EndEnumFormats leaves in m_nClipboardFormat
// makes GetNextFormat start at the first format.
void COleDataObject::BeginEnumFormats()
{
    EndEnumFormats();
    if (m_bClipboard || !m_lpDataObject) return;
    if (m_lpDataObject->EnumFormatEtc(DATADIR_GET, &m_lpEnumerator) != S_OK) m_lpEnumerator = nullptr;
}

BOOL COleDataObject::GetNextFormat(LPFORMATETC lpFormatEtc)
{
    if (!lpFormatEtc) return FALSE;
    if (m_bClipboard) {
        if (!::OpenClipboard(nullptr)) return FALSE;
        // Windows returns the format after the one passed in, and 0 after the last. That 0 is
        // stored, so a further call starts over from the first format.
        m_nClipboardFormat = ::EnumClipboardFormats(m_nClipboardFormat);
        ::CloseClipboard();
        if (!m_nClipboardFormat) return FALSE;
        *lpFormatEtc = FORMATETC{static_cast<CLIPFORMAT>(m_nClipboardFormat), nullptr, DVASPECT_CONTENT, -1,
                                 TYMED_HGLOBAL};
        return TRUE;
    }
    if (!m_lpEnumerator) return FALSE;
    ULONG fetched = 0;
    return m_lpEnumerator->Next(1, lpFormatEtc, &fetched) == S_OK && fetched == 1;
}

BOOL COleDataObject::IsDataAvailable(CLIPFORMAT cfFormat, LPFORMATETC lpFormatEtc)
{
    if (m_bClipboard) return ::IsClipboardFormatAvailable(cfFormat);
    if (!m_lpDataObject) return FALSE;
    FORMATETC f = FormatOf(cfFormat, lpFormatEtc);
    return m_lpDataObject->QueryGetData(&f) == S_OK;
}

BOOL COleDataObject::GetData(CLIPFORMAT cfFormat, LPSTGMEDIUM lpStgMedium, LPFORMATETC lpFormatEtc)
{
    if (!lpStgMedium) return FALSE;
    *lpStgMedium = STGMEDIUM{};
    if (m_bClipboard) {
        // Passes on the copy made by GetGlobalData, so the caller frees it through
        // ReleaseStgMedium.
        HGLOBAL h = GetGlobalData(cfFormat, lpFormatEtc);
        if (!h) return FALSE;
        lpStgMedium->tymed = TYMED_HGLOBAL;
        lpStgMedium->hGlobal = h;
        return TRUE;
    }
    if (!m_lpDataObject) return FALSE;
    FORMATETC f = FormatOf(cfFormat, lpFormatEtc);
    return m_lpDataObject->GetData(&f, lpStgMedium) == S_OK;
}

HGLOBAL COleDataObject::GetGlobalData(CLIPFORMAT cfFormat, LPFORMATETC lpFormatEtc)
{
    if (m_bClipboard) {
        // A copy: the clipboard keeps its own block.
        if (!::OpenClipboard(nullptr)) return nullptr;
        HGLOBAL copy = vesk::afx::CopyGlobal(static_cast<HGLOBAL>(::GetClipboardData(cfFormat)));
        ::CloseClipboard();
        return copy;
    }
    STGMEDIUM m{};
    FORMATETC f = FormatOf(cfFormat, lpFormatEtc);
    // Narrowed even when the caller's format allows other media, since the result can only be
    // returned as an HGLOBAL.
    f.tymed = TYMED_HGLOBAL;
    if (!m_lpDataObject || m_lpDataObject->GetData(&f, &m) != S_OK) return nullptr;
    if (m.tymed != TYMED_HGLOBAL || !m.hGlobal) {
        ReleaseStgMedium(&m);
        return nullptr;
    }
    // With no pUnkForRelease the receiver owns the block, so it can go to the caller as it is.
    if (!m.pUnkForRelease) return m.hGlobal;
    // Lent by the source: the caller gets a copy it can free.
    HGLOBAL copy = vesk::afx::CopyGlobal(m.hGlobal);
    ReleaseStgMedium(&m);
    return copy;
}
