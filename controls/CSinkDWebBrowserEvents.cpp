#include "controls/CSinkDWebBrowserEvents.h"

#include "controls/ControlServices.h"

#include <utility>

IMPLEMENT_DYNCREATE(CSinkDWebBrowserEvents, CCmdTarget)

BEGIN_DISPATCH_MAP(CSinkDWebBrowserEvents, CCmdTarget)
END_DISPATCH_MAP()

CSinkDWebBrowserEvents::CSinkDWebBrowserEvents() { EnableAutomation(); }

IUnknown* CSinkDWebBrowserEvents::GetInterfaceHook(const void* iid)
{
    if (iid && *static_cast<const IID*>(iid) == DIID_DWebBrowserEvents) return GetIDispatch(FALSE);
    return CCmdTarget::GetInterfaceHook(iid);
}

void CSinkDWebBrowserEvents::OnFinalRelease()
{
    if (IEWrapper* wrapper = std::exchange(m_pWrapper, nullptr)) {
        // The wrapper may be half gone already; nothing of that is ours.
        try {
            if (const auto release = TheControlServices().releaseBrowserWrapper) release(wrapper);
        } catch (...) {
        }
    }
    CCmdTarget::OnFinalRelease();
}
