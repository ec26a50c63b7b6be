// The bind context of CreateBindCtx: the objects bound during one binding
// (kept until ReleaseBoundObjects or the context's last release), the bind
// options and the named object parameters.
#pragma once

#include "platform/com/objidl.h"

#include <atomic>
#include <map>
#include <string>
#include <vector>

class BindContext final : public IBindCtx {
public:
    static HRESULT Create(IBindCtx** out);

    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT RegisterObjectBound(IUnknown* object) override;
    HRESULT RevokeObjectBound(IUnknown* object) override;
    HRESULT ReleaseBoundObjects() override;
    HRESULT SetBindOptions(BIND_OPTS* options) override;
    HRESULT GetBindOptions(BIND_OPTS* options) override;
    // No running object table here: E_NOTIMPL.
    HRESULT GetRunningObjectTable(IRunningObjectTable** table) override;
    HRESULT RegisterObjectParam(LPOLESTR key, IUnknown* object) override;
    HRESULT GetObjectParam(LPOLESTR key, IUnknown** object) override;
    HRESULT EnumObjectParam(IEnumString** keys) override;
    HRESULT RevokeObjectParam(LPOLESTR key) override;

private:
    BindContext() = default;
    ~BindContext();

    std::atomic<ULONG> refs_{1};
    std::vector<IUnknown*> bound_;
    std::map<std::u16string, IUnknown*> params_;
    BIND_OPTS options_{sizeof(BIND_OPTS), 0, STGM_READWRITE, 0};
};
