/*
 * Ties a browser object to an event sink so that either side may end first. Wrap advises the sink
 * and links it and the wrapper both ways; BrowserGone and OnFinalRelease are the two ways the pair
 * comes apart. Both take m_pWebBrowserApp with std::exchange under the sink class's LinkLock, so
 * whichever runs second finds null and leaves the browser's reference alone.
 */
#include "html/IEWrapper.h"

#include "controls/CSinkDWebBrowserEvents.h"
#include "controls/ControlServices.h"
#include "platform/com/oaidl.h"
#include "platform/com/oleauto.h"

#include <utility>

IMPLEMENT_DYNAMIC(IEWrapper, CCmdTarget)

BEGIN_DISPATCH_MAP(IEWrapper, CCmdTarget)
    DISP_PROPERTY_EX(IEWrapper, "webBrowserApp", GetWebBrowserApp, SetNotSupported, VT_VARIANT)
END_DISPATCH_MAP()

IEWrapper::IEWrapper()
{
    EnableAutomation();
    // The sinks reach the wrapper that owns them through the controls' hook.
    TheControlServices().releaseBrowserWrapper = [](IEWrapper* wrapper) { wrapper->BrowserGone(); };
}

IEWrapper* IEWrapper::Wrap(IDispatch* browser)
{
    if (!browser) return nullptr;
    auto* wrapper = new IEWrapper;
    wrapper->m_pWebBrowserApp = browser;
    IConnectionPointContainer* container = nullptr;
    // A browser without connection points still gets a wrapper; it just has no sink to report the
    // browser's end.
    if (FAILED(browser->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container))) ||
        !container)
        return wrapper;
    IConnectionPoint* point = nullptr;
    if (SUCCEEDED(container->FindConnectionPoint(DIID_DWebBrowserEvents, &point)) && point) {
        auto* sink = new CSinkDWebBrowserEvents;
        DWORD cookie = 0;
        // GetIDispatch(FALSE) lends the sink's interface without counting it. The two are linked
        // only once Advise succeeds; if it fails, the ExternalRelease below drops the creator's
        // reference and the wrapper keeps no pointer to the sink.
        if (SUCCEEDED(point->Advise(sink->GetIDispatch(FALSE), &cookie))) {
            sink->m_pWrapper = wrapper;
            wrapper->m_pSink = sink;
            wrapper->m_dwAdviseCookie = cookie;
        }
        // From here on only the browser holds the sink.
        sink->ExternalRelease();
        point->Release();
    }
    container->Release();
    return wrapper;
}

void IEWrapper::BrowserGone()
{
    std::lock_guard guard(CSinkDWebBrowserEvents::LinkLock());
    m_pSink = nullptr;
    if (IDispatch* browser = std::exchange(m_pWebBrowserApp, nullptr)) browser->Release();
}

VARIANT IEWrapper::GetWebBrowserApp()
{
    VARIANT out;
    VariantInit(&out);
    // The lock spans the null test and the AddRef, so BrowserGone cannot release the browser
    // between them. Without a browser the result stays VT_EMPTY from VariantInit.
    std::lock_guard guard(CSinkDWebBrowserEvents::LinkLock());
    if (m_pWebBrowserApp) {
        m_pWebBrowserApp->AddRef();
        V_VT(&out) = VT_DISPATCH;
        V_DISPATCH(&out) = m_pWebBrowserApp;
    }
    return out;
}

IUnknown* IEWrapper::GetInterfaceHook(const void* iid)
{
    if (iid && *static_cast<const IID*>(iid) == IID_IEWrapper) return GetIDispatch(FALSE);
    return CCmdTarget::GetInterfaceHook(iid);
}

void IEWrapper::OnFinalRelease()
{
    // The browser is taken first: detaching the sink below may end it, and
    // the sink must not reach back into a wrapper that is going.
    IDispatch* browser = nullptr;
    {
        std::lock_guard guard(CSinkDWebBrowserEvents::LinkLock());
        browser = std::exchange(m_pWebBrowserApp, nullptr);
        if (CSinkDWebBrowserEvents* sink = std::exchange(m_pSink, nullptr)) sink->m_pWrapper = nullptr;
    }
    if (browser) {
        IConnectionPointContainer* container = nullptr;
        // Wrap keeps only the cookie and not the connection point, so the point is looked up again
        // here, after the lock is dropped.
        if (SUCCEEDED(browser->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container))) &&
            container) {
            IConnectionPoint* point = nullptr;
            if (SUCCEEDED(container->FindConnectionPoint(DIID_DWebBrowserEvents, &point)) && point) {
                point->Unadvise(m_dwAdviseCookie);
                point->Release();
            }
            container->Release();
        }
        browser->Release();
    }
    // The base class deletes the object, so this call must stay last.
    CCmdTarget::OnFinalRelease();
}
