/*
 * Tells a browser what a page may do, through a reference-counted object. The browser gets the
 * security manager from QueryService; ProcessUrlAction then puts the address to the view's rule
 * and, when it is covered, looks the action up in PolicyForAction and copies the policy out. A
 * refused address or an action outside the table goes back as INET_E_DEFAULT_ACTION.
 */
#include "browser/ControlSiteSecurity.h"

#include <cstring>

ControlSiteSecurity* ControlSiteSecurity::Create(Rule rule, HRESULT shortBufferAnswer)
{
    return new ControlSiteSecurity(std::move(rule), shortBufferAnswer);
}

HRESULT ControlSiteSecurity::PolicyForAction(DWORD action, DWORD* policy)
{
    if ((action >= URLACTION_ACTIVEX_MIN && action <= URLACTION_ACTIVEX_MAX) ||
        (action >= URLACTION_SCRIPT_MIN && action <= URLACTION_SCRIPT_MAX)) {
        *policy = URLPOLICY_ALLOW;
        return S_OK;
    }
    if (action == URLACTION_HTML_JAVA_RUN || (action >= URLACTION_JAVA_MIN && action <= URLACTION_JAVA_MAX)) {
        *policy = URLPOLICY_JAVA_LOW;
        return S_OK;
    }
    return INET_E_DEFAULT_ACTION;
}

HRESULT ControlSiteSecurity::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv) return E_POINTER;
    // Both bases derive from IUnknown, so a direct cast would be ambiguous; one fixed base also
    // gives the object a single COM identity.
    if (riid == IID_IUnknown || riid == IID_IServiceProvider) *ppv = static_cast<IServiceProvider*>(this);
    else if (riid == IID_IInternetSecurityManager) *ppv = static_cast<IInternetSecurityManager*>(this);
    else {
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

ULONG ControlSiteSecurity::Release()
{
    // The count is kept in a local because refs_ no longer exists after the delete.
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
}

HRESULT ControlSiteSecurity::QueryService(REFGUID service, REFIID riid, void** ppv)
{
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (service != SID_SInternetSecurityManager || riid != IID_IInternetSecurityManager) return E_NOINTERFACE;
    return QueryInterface(riid, ppv);
}

HRESULT ControlSiteSecurity::ProcessUrlAction(LPCWSTR url, DWORD action, BYTE* policy, DWORD size, BYTE*, DWORD,
                                              DWORD, DWORD)
{
    // After Detach the rule is empty, and calling an empty std::function throws, so it is tested
    // first.
    if (!url || !rule_ || !rule_(CString(url))) return INET_E_DEFAULT_ACTION;
    DWORD answer = 0;
    const HRESULT known = PolicyForAction(action, &answer);
    if (known != S_OK) return known;
    if (!policy || size < sizeof answer) return shortBufferAnswer_;
    std::memcpy(policy, &answer, sizeof answer);
    return S_OK;
}
