// The security answers of a view's browser control site. The browser asks
// the site (through IServiceProvider, for IInternetSecurityManager) what a
// page may do; the views answer with one table of actions for the
// addresses their rule covers, and leave every other address, and every
// other question, to the browser (INET_E_DEFAULT_ACTION).
//
// Which addresses a view's rule covers is PageTrust's question (the pages
// the program put in the view and the addresses the user trusts): the
// browser lets a page reach `window.external` only where these answers
// allow it, so the rule is asked in one place.
#pragma once

#include "platform/base/CString.h"
#include "platform/com/oaidl.h"
#include "platform/com/urlmon.h"

#include <functional>

class ControlSiteSecurity final : public IServiceProvider, public IInternetSecurityManager {
public:
    // Whether the view's rule covers a page address.
    using Rule = std::function<bool(const CString& url)>;

    // A site's answers (one reference for the caller). `shortBufferAnswer`
    // is what ProcessUrlAction answers, writing nothing, when the policy
    // buffer holds fewer than 4 bytes.
    static ControlSiteSecurity* Create(Rule rule, HRESULT shortBufferAnswer);
    // The view is going: from now on every address is the browser's.
    void Detach() { rule_ = nullptr; }

    // The policy of an action at an address a rule covers: scripting and
    // running objects allowed, Java at low safety; INET_E_DEFAULT_ACTION
    // (nothing written) for any other action.
    static HRESULT PolicyForAction(DWORD action, DWORD* policy);

    // IUnknown
    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override;
    // IServiceProvider: the security manager, asked for by its service and
    // interface; null and E_NOINTERFACE for anything else.
    HRESULT QueryService(REFGUID service, REFIID riid, void** ppv) override;
    // IInternetSecurityManager
    HRESULT SetSecuritySite(IInternetSecurityMgrSite*) override { return INET_E_DEFAULT_ACTION; }
    HRESULT GetSecuritySite(IInternetSecurityMgrSite**) override { return INET_E_DEFAULT_ACTION; }
    HRESULT MapUrlToZone(LPCWSTR, DWORD*, DWORD) override { return INET_E_DEFAULT_ACTION; }
    HRESULT GetSecurityId(LPCWSTR, BYTE*, DWORD*, DWORD_PTR) override { return INET_E_DEFAULT_ACTION; }
    HRESULT ProcessUrlAction(LPCWSTR url, DWORD action, BYTE* policy, DWORD size, BYTE* context, DWORD contextSize,
                             DWORD flags, DWORD reserved) override;
    HRESULT QueryCustomPolicy(LPCWSTR, REFGUID, BYTE**, DWORD*, BYTE*, DWORD, DWORD) override
    {
        return INET_E_DEFAULT_ACTION;
    }
    HRESULT SetZoneMapping(DWORD, LPCWSTR, DWORD) override { return INET_E_DEFAULT_ACTION; }
    HRESULT GetZoneMappings(DWORD, IEnumString**, DWORD) override { return INET_E_DEFAULT_ACTION; }

private:
    ControlSiteSecurity(Rule rule, HRESULT shortBufferAnswer)
        : rule_(std::move(rule)), shortBufferAnswer_(shortBufferAnswer)
    {
    }
    ~ControlSiteSecurity() = default;

    Rule rule_;
    HRESULT shortBufferAnswer_;
    ULONG refs_ = 1;
};
