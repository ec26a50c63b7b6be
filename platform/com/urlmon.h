// Asynchronous monikers: what a document that loads itself from a moniker
// answers.
#pragma once

#include "platform/com/objidl.h"

constexpr IID IID_IPersistMoniker = {0x79EAC9C9, 0xBAF9, 0x11CE, {0x8C, 0x82, 0x00, 0xAA, 0x00, 0x4B, 0xA9, 0x0B}};

struct IPersistMoniker : IUnknown {
    static constexpr const IID& kIID = IID_IPersistMoniker;
    virtual HRESULT GetClassID(CLSID* clsid) = 0;
    virtual HRESULT IsDirty() = 0;
    // Binds the moniker and shows what it names: its display name is the
    // document's address, its storage the document's bytes.
    virtual HRESULT Load(BOOL fullyAvailable, IMoniker* moniker, IBindCtx* context, DWORD mode) = 0;
    virtual HRESULT Save(IMoniker* moniker, IBindCtx* context, BOOL remember) = 0;
    virtual HRESULT SaveCompleted(IMoniker* moniker, IBindCtx* context) = 0;
    virtual HRESULT GetCurMoniker(IMoniker** moniker) = 0;
};

// --- Internet security: what a page at an address may do, as the host decides.

// "The host has no rule for this; the browser's own applies."
constexpr HRESULT INET_E_DEFAULT_ACTION = (HRESULT)0x800C0011L;

// The actions a page asks for, by range.
constexpr DWORD URLACTION_ACTIVEX_MIN = 0x1200;
constexpr DWORD URLACTION_ACTIVEX_RUN = 0x1200;
constexpr DWORD URLACTION_ACTIVEX_MAX = 0x13FF;
constexpr DWORD URLACTION_SCRIPT_MIN = 0x1400;
constexpr DWORD URLACTION_SCRIPT_RUN = 0x1400;
constexpr DWORD URLACTION_SCRIPT_MAX = 0x15FF;
constexpr DWORD URLACTION_HTML_JAVA_RUN = 0x1605;
constexpr DWORD URLACTION_JAVA_MIN = 0x1C00;
constexpr DWORD URLACTION_JAVA_MAX = 0x1CFF;

// The policies answered for them.
constexpr DWORD URLPOLICY_ALLOW = 0x00;
constexpr DWORD URLPOLICY_QUERY = 0x01;
constexpr DWORD URLPOLICY_DISALLOW = 0x03;
constexpr DWORD URLPOLICY_JAVA_LOW = 0x00030000;

constexpr DWORD PUAF_DEFAULT = 0;

constexpr IID IID_IInternetSecurityManager = {0x79EAC9EE, 0xBAF9, 0x11CE, {0x8C, 0x82, 0x00, 0xAA, 0x00, 0x4B, 0xA9, 0x0B}};
// The service a browser asks its site's IServiceProvider for.
constexpr GUID SID_SInternetSecurityManager = IID_IInternetSecurityManager;

struct IInternetSecurityMgrSite;
struct IEnumString;

// A host's security manager. Every member may answer INET_E_DEFAULT_ACTION
// to leave the decision to the browser.
struct IInternetSecurityManager : IUnknown {
    static constexpr const IID& kIID = IID_IInternetSecurityManager;
    virtual HRESULT SetSecuritySite(IInternetSecurityMgrSite* site) = 0;
    virtual HRESULT GetSecuritySite(IInternetSecurityMgrSite** site) = 0;
    virtual HRESULT MapUrlToZone(LPCWSTR url, DWORD* zone, DWORD flags) = 0;
    virtual HRESULT GetSecurityId(LPCWSTR url, BYTE* securityId, DWORD* size, DWORD_PTR reserved) = 0;
    // The policy for `action` of the page at `url`: written as a 32-bit
    // value into `policy` (`size` bytes) with S_OK; S_FALSE or
    // INET_E_DEFAULT_ACTION when nothing was written.
    virtual HRESULT ProcessUrlAction(LPCWSTR url, DWORD action, BYTE* policy, DWORD size, BYTE* context,
                                     DWORD contextSize, DWORD flags, DWORD reserved) = 0;
    virtual HRESULT QueryCustomPolicy(LPCWSTR url, REFGUID key, BYTE** policy, DWORD* size, BYTE* context,
                                      DWORD contextSize, DWORD reserved) = 0;
    virtual HRESULT SetZoneMapping(DWORD zone, LPCWSTR pattern, DWORD flags) = 0;
    virtual HRESULT GetZoneMappings(DWORD zone, IEnumString** mappings, DWORD flags) = 0;
};
