// The object a script gets for a browser: it holds the browser's application
// object and hands it out as its one property, webBrowserApp. Its creator
// connects an event sink to the browser, through which the wrapper learns
// that the browser has let go; when the script lets go of the wrapper, the
// wrapper detaches that sink and releases the browser.
//
// References: the script's references keep the wrapper; the wrapper holds
// one reference of the browser; the browser holds the sink; the sink points
// back at the wrapper without holding it. So the browser is released exactly
// once, by whichever of the two ends first, and neither keeps the other.
#pragma once

#include "platform/mfc/afxdisp.h"

class CSinkDWebBrowserEvents;

// The wrapper's own dispatch interface.
constexpr IID IID_IEWrapper = {0x1B89F773, 0xBE1D, 0x11D0, {0xA7, 0x78, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};

class IEWrapper : public CCmdTarget {
    DECLARE_DYNAMIC(IEWrapper)
public:
    // One reference, the creator's (later the script's).
    IEWrapper();

    // A new wrapper that takes over the caller's reference of `browser`,
    // with a sink advised on the browser's DWebBrowserEvents point when it
    // has one (its cookie kept). Null browser: null.
    static IEWrapper* Wrap(IDispatch* browser);

    // The browser has let go of the sink: the wrapper releases the browser
    // and answers empty from then on.
    void BrowserGone();

    // Script member: the browser with a reference for the caller, or empty.
    VARIANT GetWebBrowserApp();

    IDispatch* m_pWebBrowserApp = nullptr;
    DWORD m_dwAdviseCookie = 0;
    // The sink that points back here; not counted (the browser holds it).
    CSinkDWebBrowserEvents* m_pSink = nullptr;

    IUnknown* GetInterfaceHook(const void* iid) override;
    void OnFinalRelease() override;

    DECLARE_DISPATCH_MAP()
};
