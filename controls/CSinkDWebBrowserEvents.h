// The event sink the script host connects to a web browser window it
// starts for a script. It answers the browser's event interface with no
// members, so every event is accepted and ignored; its one use is to learn
// when the browser lets go of it, and then to tell the browser's wrapper.
#pragma once

#include "platform/html/exdisp.h"
#include "platform/mfc/afxdisp.h"

#include <mutex>

class IEWrapper;

class CSinkDWebBrowserEvents : public CCmdTarget {
    DECLARE_DYNCREATE(CSinkDWebBrowserEvents)
public:
    CSinkDWebBrowserEvents();

    // The wrapper the sink belongs to; set once the advise has succeeded.
    // Read and written under LinkLock(): the script's thread may let go of
    // the wrapper while the browser's thread lets go of the sink.
    IEWrapper* m_pWrapper = nullptr;

    // Guards the links between sinks and wrappers and the wrappers' browser
    // pointers. Recursive: a wrapper releasing its browser under it may end
    // other sinks of that browser on the same thread.
    static std::recursive_mutex& LinkLock();

    IUnknown* GetInterfaceHook(const void* iid) override;
    // The browser let go: the wrapper forgets it, then the sink is deleted.
    void OnFinalRelease() override;

    DECLARE_DISPATCH_MAP()
};
