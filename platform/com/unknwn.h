// IUnknown, GUIDs and the HRESULT codes of the object layer.
//
// Interfaces are abstract C++ classes; each one names its interface id as
// `kIID`, so `uuidof<IDispatch>()` and IID_PPV_ARGS work as program code
// expects. Interface ids are the documented values, so GUIDs written in files
// or compared by program code keep their meaning.
#pragma once

#include "platform/base/windef.h"

#include <type_traits>

using SCODE = LONG;
using OLECHAR = WCHAR;
using LPOLESTR = OLECHAR*;
using LPCOLESTR = const OLECHAR*;
using LPGUID = GUID*;
using LPIID = IID*;
using LPCLSID = CLSID*;

#define STDMETHOD(name) virtual HRESULT name
#define STDMETHOD_(type, name) virtual type name
#define STDMETHODIMP HRESULT
#define STDMETHODIMP_(type) type

// ---------------------------------------------------------------------------
// HRESULT construction and the codes beyond windef.h
constexpr int SEVERITY_SUCCESS = 0;
constexpr int SEVERITY_ERROR = 1;
constexpr int FACILITY_NULL = 0;
constexpr int FACILITY_RPC = 1;
constexpr int FACILITY_DISPATCH = 2;
constexpr int FACILITY_STORAGE = 3;
constexpr int FACILITY_ITF = 4;
constexpr int FACILITY_WIN32 = 7;
constexpr int FACILITY_CONTROL = 10;
#define MAKE_HRESULT(sev, fac, code) \
    ((HRESULT)(((unsigned long)(sev) << 31) | ((unsigned long)(fac) << 16) | ((unsigned long)(code))))
#define MAKE_SCODE(sev, fac, code) MAKE_HRESULT(sev, fac, code)
#define HRESULT_CODE(hr) ((hr) & 0xFFFF)
#define HRESULT_FACILITY(hr) (((hr) >> 16) & 0x1FFF)
#define HRESULT_SEVERITY(hr) (((hr) >> 31) & 0x1)
#define SCODE_CODE(sc) HRESULT_CODE(sc)

constexpr HRESULT E_PENDING = (HRESULT)0x8000000AL;
constexpr HRESULT E_BOUNDS = (HRESULT)0x8000000BL;

constexpr HRESULT DISP_E_UNKNOWNINTERFACE = (HRESULT)0x80020001L;
constexpr HRESULT DISP_E_MEMBERNOTFOUND = (HRESULT)0x80020003L;
constexpr HRESULT DISP_E_PARAMNOTFOUND = (HRESULT)0x80020004L;
constexpr HRESULT DISP_E_TYPEMISMATCH = (HRESULT)0x80020005L;
constexpr HRESULT DISP_E_UNKNOWNNAME = (HRESULT)0x80020006L;
constexpr HRESULT DISP_E_NONAMEDARGS = (HRESULT)0x80020007L;
constexpr HRESULT DISP_E_BADVARTYPE = (HRESULT)0x80020008L;
constexpr HRESULT DISP_E_EXCEPTION = (HRESULT)0x80020009L;
constexpr HRESULT DISP_E_OVERFLOW = (HRESULT)0x8002000AL;
constexpr HRESULT DISP_E_BADINDEX = (HRESULT)0x8002000BL;
constexpr HRESULT DISP_E_UNKNOWNLCID = (HRESULT)0x8002000CL;
constexpr HRESULT DISP_E_ARRAYISLOCKED = (HRESULT)0x8002000DL;
constexpr HRESULT DISP_E_BADPARAMCOUNT = (HRESULT)0x8002000EL;
constexpr HRESULT DISP_E_PARAMNOTOPTIONAL = (HRESULT)0x8002000FL;
constexpr HRESULT DISP_E_BADCALLEE = (HRESULT)0x80020010L;
constexpr HRESULT DISP_E_NOTACOLLECTION = (HRESULT)0x80020011L;
constexpr HRESULT DISP_E_DIVBYZERO = (HRESULT)0x80020012L;

constexpr HRESULT TYPE_E_ELEMENTNOTFOUND = (HRESULT)0x8002802BL;
constexpr HRESULT TYPE_E_LIBNOTREGISTERED = (HRESULT)0x8002801DL;

constexpr HRESULT CLASS_E_NOAGGREGATION = (HRESULT)0x80040110L;
constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = (HRESULT)0x80040111L;
constexpr HRESULT REGDB_E_CLASSNOTREG = (HRESULT)0x80040154L;
constexpr HRESULT CONNECT_E_NOCONNECTION = (HRESULT)0x80040200L;
constexpr HRESULT CONNECT_E_ADVISELIMIT = (HRESULT)0x80040201L;
constexpr HRESULT CONNECT_E_CANNOTCONNECT = (HRESULT)0x80040202L;
constexpr HRESULT OLE_E_BLANK = (HRESULT)0x80040007L;
constexpr HRESULT CO_E_NOTINITIALIZED = (HRESULT)0x800401F0L;
constexpr HRESULT CO_E_CLASSSTRING = (HRESULT)0x800401F3L;
constexpr HRESULT CO_E_SERVER_EXEC_FAILURE = (HRESULT)0x80080005L;
constexpr HRESULT MK_E_UNAVAILABLE = (HRESULT)0x800401E3L;
constexpr HRESULT RPC_E_CHANGED_MODE = (HRESULT)0x80010106L;

constexpr HRESULT STG_E_INVALIDFUNCTION = (HRESULT)0x80030001L;
constexpr HRESULT STG_E_FILENOTFOUND = (HRESULT)0x80030002L;
constexpr HRESULT STG_E_ACCESSDENIED = (HRESULT)0x80030005L;
constexpr HRESULT STG_E_INSUFFICIENTMEMORY = (HRESULT)0x80030008L;
constexpr HRESULT STG_E_INVALIDPOINTER = (HRESULT)0x80030009L;
constexpr HRESULT STG_E_WRITEFAULT = (HRESULT)0x8003001DL;
constexpr HRESULT STG_E_READFAULT = (HRESULT)0x8003001EL;
constexpr HRESULT STG_E_MEDIUMFULL = (HRESULT)0x80030070L;
constexpr HRESULT STG_E_INVALIDPARAMETER = (HRESULT)0x80030057L;
constexpr HRESULT STG_E_INVALIDFLAG = (HRESULT)0x800300FFL;

// ---------------------------------------------------------------------------
// GUIDs
inline bool IsEqualGUID(REFGUID a, REFGUID b) { return a == b; }
inline bool IsEqualIID(REFIID a, REFIID b) { return a == b; }
inline bool IsEqualCLSID(REFCLSID a, REFCLSID b) { return a == b; }
constexpr GUID GUID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
constexpr IID IID_NULL = GUID_NULL;
constexpr CLSID CLSID_NULL = GUID_NULL;

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in capitals. Returns the characters
// written including the terminator (39), or 0 when the buffer is too small.
int StringFromGUID2(REFGUID guid, LPOLESTR buffer, int cchMax);
// The same text in a CoTaskMemAlloc block the caller frees.
HRESULT StringFromCLSID(REFCLSID clsid, LPOLESTR* text);
HRESULT StringFromIID(REFIID iid, LPOLESTR* text);
// Braced form only: E_INVALIDARG for anything else.
HRESULT IIDFromString(LPCOLESTR text, LPIID iid);
// Braced form, or a registered ProgID; CO_E_CLASSSTRING otherwise.
HRESULT CLSIDFromString(LPCOLESTR text, LPCLSID clsid);
// A random (version 4) GUID.
HRESULT CoCreateGuid(GUID* guid);

// ---------------------------------------------------------------------------
// IUnknown
constexpr IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

struct IUnknown {
    static constexpr const IID& kIID = IID_IUnknown;
    virtual HRESULT QueryInterface(REFIID riid, void** ppv) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    // Objects die through Release, never through a pointer to an interface.
    virtual ~IUnknown() = default;
};
using LPUNKNOWN = IUnknown*;

template <class I>
constexpr const IID& uuidof()
{
    return I::kIID;
}
#define IID_PPV_ARGS(pp) uuidof<std::remove_reference_t<decltype(**(pp))>>(), reinterpret_cast<void**>(pp)
