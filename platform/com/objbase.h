// Object runtime: per-thread initialisation, task memory, the in-process
// class table behind CoCreateInstance, and the active-object table.
//
// Everything runs in this process. A class is registered by the program with
// its CLSID, ProgID and a creation function (ComRegisterClass), or as a class
// object (CoRegisterClassObject); CoCreateInstance asking only for an
// out-of-process server fails with REGDB_E_CLASSNOTREG.
#pragma once

#include "platform/com/objidl.h"

#include <functional>

// ---------------------------------------------------------------------------
// Per-thread initialisation. The first call on a thread gives S_OK, each
// further one S_FALSE, and each successful call needs its CoUninitialize.
// Asking for another threading model than the thread has gives
// RPC_E_CHANGED_MODE. Creating objects needs an initialised thread
// (CO_E_NOTINITIALIZED otherwise).
enum COINIT : DWORD {
    COINIT_MULTITHREADED = 0x0,
    COINIT_APARTMENTTHREADED = 0x2,
    COINIT_DISABLE_OLE1DDE = 0x4,
    COINIT_SPEED_OVER_MEMORY = 0x8,
};
HRESULT CoInitialize(LPVOID reserved);
HRESULT CoInitializeEx(LPVOID reserved, DWORD coInit);
void CoUninitialize();
HRESULT OleInitialize(LPVOID reserved);
void OleUninitialize();

// ---------------------------------------------------------------------------
LPVOID CoTaskMemAlloc(SIZE_T cb);
LPVOID CoTaskMemRealloc(LPVOID pv, SIZE_T cb);
void CoTaskMemFree(LPVOID pv);

// ---------------------------------------------------------------------------
// Class table
enum CLSCTX : DWORD {
    CLSCTX_INPROC_SERVER = 0x1,
    CLSCTX_INPROC_HANDLER = 0x2,
    CLSCTX_LOCAL_SERVER = 0x4,
    CLSCTX_REMOTE_SERVER = 0x10,
    CLSCTX_INPROC = 0x3,
    CLSCTX_SERVER = 0x15,
    CLSCTX_ALL = 0x17,
};
enum REGCLS : DWORD {
    REGCLS_SINGLEUSE = 0,
    REGCLS_MULTIPLEUSE = 1,
    REGCLS_MULTI_SEPARATE = 2,
    REGCLS_SUSPENDED = 4,
};

// Creates an instance: outer is the aggregating object or null; the function
// answers CLASS_E_NOAGGREGATION when it does not aggregate.
using ComCreateFunction = std::function<HRESULT(IUnknown* outer, REFIID riid, void** ppv)>;

// Registers a creatable class. progId may be null; a ProgID "A.B.3" also
// answers to its version-independent "A.B". E_INVALIDARG when the CLSID or
// ProgID is taken. The cookie revokes it.
HRESULT ComRegisterClass(REFCLSID clsid, LPCOLESTR progId, ComCreateFunction create, DWORD* cookie);
HRESULT ComRevokeClass(DWORD cookie);
// Adds a further ProgID for a class registered without one or with another.
HRESULT ComRegisterProgID(LPCOLESTR progId, REFCLSID clsid);

HRESULT CoRegisterClassObject(REFCLSID clsid, IUnknown* classObject, DWORD context, DWORD flags, LPDWORD cookie);
HRESULT CoRevokeClassObject(DWORD cookie);
HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, LPVOID serverInfo, REFIID riid, LPVOID* ppv);
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID riid, LPVOID* ppv);
// ProgIDs match without regard to case; CO_E_CLASSSTRING when unknown.
HRESULT CLSIDFromProgID(LPCOLESTR progId, LPCLSID clsid);
// The registered ProgID in CoTaskMemAlloc memory; REGDB_E_CLASSNOTREG when none.
HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* progId);

// ---------------------------------------------------------------------------
// Active objects, in this process only.
constexpr DWORD ACTIVEOBJECT_STRONG = 0x0;
constexpr DWORD ACTIVEOBJECT_WEAK = 0x1;
HRESULT RegisterActiveObject(IUnknown* object, REFCLSID clsid, DWORD flags, DWORD* cookie);
HRESULT RevokeActiveObject(DWORD cookie, void* reserved);
// MK_E_UNAVAILABLE when no object of the class is registered.
HRESULT GetActiveObject(REFCLSID clsid, void* reserved, IUnknown** object);
