// The event sink the script host connects to a web browser window it
// starts for a script. It answers the browser's event interface with no
// members, so every event is accepted and ignored; its one use is to learn
// when the browser lets go of it, and then to tell the browser's wrapper.
#pragma once

#include "platform/html/exdisp.h"
#include "platform/mfc/afxdisp.h"

class IEWrapper;

class CSinkDWebBrowserEvents : public CCmdTarget {
    DECLARE_DYNCREATE(CSinkDWebBrowserEvents)
public:
    CSinkDWebBrowserEvents();

    // The wrapper the sink belongs to; set once the advise has succeeded.
    IEWrapper* m_pWrapper = nullptr;

    IUnknown* GetInterfaceHook(const void* iid) override;
    // The browser let go: the wrapper forgets it, then the sink is deleted.
    void OnFinalRelease() override;

    DECLARE_DISPATCH_MAP()
};
