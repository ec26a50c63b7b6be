// The browser document's IPersistMoniker: Load binds the moniker and shows
// what it names in the control, the moniker's display name as the page's
// address and the bytes of its stream (text in the ANSI code page) as the
// page's HTML. It fails its calls once the control has gone.
#pragma once

#include "platform/com/urlmon.h"

#include <atomic>
#include <string>

namespace vesk::html {

class WebBrowserControl;

class DocumentPersistMoniker final : public IPersistMoniker {
public:
    explicit DocumentPersistMoniker(WebBrowserControl* control) : control_(control) {}
    void ControlGone() { control_ = nullptr; }

    // The display name and every byte of the moniker's stream.
    static HRESULT ReadMoniker(IMoniker* moniker, IBindCtx* context, std::u16string* url, std::string* bytes);

    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT GetClassID(CLSID* clsid) override;
    HRESULT IsDirty() override { return S_FALSE; }
    HRESULT Load(BOOL fullyAvailable, IMoniker* moniker, IBindCtx* context, DWORD mode) override;
    HRESULT Save(IMoniker*, IBindCtx*, BOOL) override { return E_NOTIMPL; }
    HRESULT SaveCompleted(IMoniker*, IBindCtx*) override { return E_NOTIMPL; }
    // The moniker last loaded is not kept: E_NOTIMPL.
    HRESULT GetCurMoniker(IMoniker** moniker) override;

private:
    ~DocumentPersistMoniker() = default;
    std::atomic<ULONG> refs_{1};
    WebBrowserControl* control_;
};

} // namespace vesk::html
