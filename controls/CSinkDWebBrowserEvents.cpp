#include "controls/CSinkDWebBrowserEvents.h"

#include "controls/ControlServices.h"

#include <utility>

IMPLEMENT_DYNCREATE(CSinkDWebBrowserEvents, CCmdTarget)

BEGIN_DISPATCH_MAP(CSinkDWebBrowserEvents, CCmdTarget)
END_DISPATCH_MAP()

CSinkDWebBrowserEvents::CSinkDWebBrowserEvents() { EnableAutomation(); }

std::recursive_mutex& CSinkDWebBrowserEvents::LinkLock()
{
    static std::recursive_mutex lock;
    return lock;
}

IUnknown* CSinkDWebBrowserEvents::GetInterfaceHook(const void* iid)
{
    if (iid && *static_cast<const IID*>(iid) == DIID_DWebBrowserEvents) return GetIDispatch(FALSE);
    return CCmdTarget::GetInterfaceHook(iid);
}

void CSinkDWebBrowserEvents::OnFinalRelease()
{
    // Held across the call: a wrapper going on another thread waits until
    // this one is done with it.
    std::lock_guard guard(LinkLock());
    if (IEWrapper* wrapper = std::exchange(m_pWrapper, nullptr)) {
        // The wrapper may be half gone already; nothing of that is ours.
        try {
            if (const auto release = TheControlServices().releaseBrowserWrapper) release(wrapper);
        } catch (...) {
        }
    }
    CCmdTarget::OnFinalRelease();
}
