// Data objects and drag and drop: the records (FORMATETC, STGMEDIUM) and
// the interfaces (IDataObject, IEnumFORMATETC, IDropSource, IDropTarget)
// with their documented ids and result codes. Declarations only; the
// in-process DoDragDrop and the drop-target registry are in
// platform/win/oledrag.h.
#pragma once

#include "platform/base/globalmem.h"
#include "platform/com/unknwn.h"

// Declares the data-transfer side of OLE. A FORMATETC says which format, aspect and medium are
// wanted, and a STGMEDIUM carries the data that answers it through IDataObject. ReleaseStgMedium
// is the one function with a body here: whoever ends up owning a filled medium calls it when
// finished. In a drag, IDropSource decides whether the drag goes on, while IDropTarget receives
// the IDataObject on entry and on drop and reports the effect through pdwEffect.
struct POINTL {
    LONG x;
    LONG y;
};

using CLIPFORMAT = WORD;
using DROPEFFECT = DWORD;

constexpr DWORD DVASPECT_CONTENT = 1;
constexpr DWORD DVASPECT_THUMBNAIL = 2;
constexpr DWORD DVASPECT_ICON = 4;
constexpr DWORD DVASPECT_DOCPRINT = 8;

// Each medium is a separate bit, so a FORMATETC can offer several at once, for example
// TYMED_HGLOBAL | TYMED_ISTREAM = 5. A filled STGMEDIUM names just one, because it selects the
// union member.
constexpr DWORD TYMED_NULL = 0;
constexpr DWORD TYMED_HGLOBAL = 1;
constexpr DWORD TYMED_FILE = 2;
constexpr DWORD TYMED_ISTREAM = 4;
constexpr DWORD TYMED_ISTORAGE = 8;
constexpr DWORD TYMED_GDI = 16;

// Left incomplete because only a pointer to it is held here.
struct DVTARGETDEVICE;
struct FORMATETC {
    CLIPFORMAT cfFormat;
    DVTARGETDEVICE* ptd;
    DWORD dwAspect;
    LONG lindex;
    DWORD tymed;
};
using LPFORMATETC = FORMATETC*;

struct IStream;
// tymed is the tag of the union, so it must be set together with the matching member. A non-null
// pUnkForRelease hands the release of the contents to that object.
struct STGMEDIUM {
    DWORD tymed;
    union {
        HGLOBAL hGlobal;
        LPWSTR lpszFileName;
        IStream* pstm;
        HBITMAP hBitmap;
    };
    IUnknown* pUnkForRelease;
};
using LPSTGMEDIUM = STGMEDIUM*;

// Frees what the medium holds (or lets its owner do it through
// pUnkForRelease) and leaves it empty.
inline void ReleaseStgMedium(STGMEDIUM* medium)
{
    if (!medium) return;
    // The owner comes first: when it is set, the handle or stream must not be freed here as well,
    // or it would be released twice.
    if (medium->pUnkForRelease) {
        medium->pUnkForRelease->Release();
    } else if (medium->tymed == TYMED_HGLOBAL && medium->hGlobal) {
        ::GlobalFree(medium->hGlobal);
    } else if (medium->tymed == TYMED_ISTREAM && medium->pstm) {
        // IStream is only forward declared here, so the compiler cannot convert it to its base.
        // The cast relies on the COM layout, where the IUnknown methods open every interface's
        // table.
        reinterpret_cast<IUnknown*>(medium->pstm)->Release();
    }
    // Resetting all three fields makes a second call on the same medium do nothing.
    medium->tymed = TYMED_NULL;
    medium->hGlobal = nullptr;
    medium->pUnkForRelease = nullptr;
}

constexpr DWORD DATADIR_GET = 1;
constexpr DWORD DATADIR_SET = 2;

// The cast is needed because these values do not fit a positive 32-bit signed number; the set top
// bit is what FAILED tests. DATA_S_SAMEFORMATETC has that bit clear and so counts as success.
constexpr HRESULT DV_E_FORMATETC = (HRESULT)0x80040064L;
constexpr HRESULT DV_E_TYMED = (HRESULT)0x80040069L;
constexpr HRESULT DV_E_LINDEX = (HRESULT)0x80040068L;
constexpr HRESULT DV_E_DVASPECT = (HRESULT)0x8004006BL;
constexpr HRESULT OLE_E_ADVISENOTSUPPORTED = (HRESULT)0x80040003L;
constexpr HRESULT DATA_S_SAMEFORMATETC = (HRESULT)0x00040130L;

constexpr IID IID_IEnumFORMATETC = {0x00000103, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr IID IID_IDataObject = {0x0000010E, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr IID IID_IDropSource = {0x00000121, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr IID IID_IDropTarget = {0x00000122, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

// The order of the virtual methods is the binary contract in this and the other interfaces, so
// methods must not be reordered or inserted.
struct IEnumFORMATETC : IUnknown {
    static constexpr const IID& kIID = IID_IEnumFORMATETC;
    virtual HRESULT Next(ULONG celt, FORMATETC* rgelt, ULONG* pceltFetched) = 0;
    virtual HRESULT Skip(ULONG celt) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumFORMATETC** ppenum) = 0;
};

struct IAdviseSink;
struct IEnumSTATDATA;
struct IDataObject : IUnknown {
    static constexpr const IID& kIID = IID_IDataObject;
    virtual HRESULT GetData(FORMATETC* pformatetcIn, STGMEDIUM* pmedium) = 0;
    virtual HRESULT GetDataHere(FORMATETC* pformatetc, STGMEDIUM* pmedium) = 0;
    virtual HRESULT QueryGetData(FORMATETC* pformatetc) = 0;
    virtual HRESULT GetCanonicalFormatEtc(FORMATETC* pformatectIn, FORMATETC* pformatetcOut) = 0;
    // With fRelease true, a successful call passes ownership of the medium to the data object, and
    // the caller must not release it afterwards.
    virtual HRESULT SetData(FORMATETC* pformatetc, STGMEDIUM* pmedium, BOOL fRelease) = 0;
    virtual HRESULT EnumFormatEtc(DWORD dwDirection, IEnumFORMATETC** ppenumFormatEtc) = 0;
    virtual HRESULT DAdvise(FORMATETC* pformatetc, DWORD advf, IAdviseSink* pAdvSink, DWORD* pdwConnection) = 0;
    virtual HRESULT DUnadvise(DWORD dwConnection) = 0;
    virtual HRESULT EnumDAdvise(IEnumSTATDATA** ppenumAdvise) = 0;
};
using LPDATAOBJECT = IDataObject*;

// --- Drag and drop
// The Alt key in a drag's key state (the others are the MK_ flags of mouse messages).
constexpr DWORD MK_ALT = 0x0020;

// Effects are bits: a source's allowed set is a combination, and DROPEFFECT_SCROLL in the top bit
// is added to another effect.
constexpr DROPEFFECT DROPEFFECT_NONE = 0;
constexpr DROPEFFECT DROPEFFECT_COPY = 1;
constexpr DROPEFFECT DROPEFFECT_MOVE = 2;
constexpr DROPEFFECT DROPEFFECT_LINK = 4;
constexpr DROPEFFECT DROPEFFECT_SCROLL = 0x80000000;

// The three S codes are successes, so SUCCEEDED cannot tell them from S_OK; compare with the exact
// value.
constexpr HRESULT DRAGDROP_S_DROP = (HRESULT)0x00040100L;
constexpr HRESULT DRAGDROP_S_CANCEL = (HRESULT)0x00040101L;
constexpr HRESULT DRAGDROP_S_USEDEFAULTCURSORS = (HRESULT)0x00040102L;
constexpr HRESULT DRAGDROP_E_NOTREGISTERED = (HRESULT)0x80040100L;
constexpr HRESULT DRAGDROP_E_ALREADYREGISTERED = (HRESULT)0x80040101L;
constexpr HRESULT DRAGDROP_E_INVALIDHWND = (HRESULT)0x80040102L;

struct IDropSource : IUnknown {
    static constexpr const IID& kIID = IID_IDropSource;
    // S_OK to go on, DRAGDROP_S_DROP to drop, DRAGDROP_S_CANCEL to stop.
    virtual HRESULT QueryContinueDrag(BOOL fEscapePressed, DWORD grfKeyState) = 0;
    // DRAGDROP_S_USEDEFAULTCURSORS, or S_OK after setting a cursor itself.
    virtual HRESULT GiveFeedback(DWORD dwEffect) = 0;
};
using LPDROPSOURCE = IDropSource*;

// Points are screen coordinates.
struct IDropTarget : IUnknown {
    static constexpr const IID& kIID = IID_IDropTarget;
    virtual HRESULT DragEnter(IDataObject* pDataObj, DWORD grfKeyState, POINTL pt, DWORD* pdwEffect) = 0;
    virtual HRESULT DragOver(DWORD grfKeyState, POINTL pt, DWORD* pdwEffect) = 0;
    virtual HRESULT DragLeave() = 0;
    virtual HRESULT Drop(IDataObject* pDataObj, DWORD grfKeyState, POINTL pt, DWORD* pdwEffect) = 0;
};
using LPDROPTARGET = IDropTarget*;
