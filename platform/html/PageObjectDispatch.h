// A page object (a function or any other) the page handed to the program.
// Calling its default member calls the function; other members are read or
// called in the page. It stops answering once its page is gone.
#pragma once

#include "platform/com/oaidl.h"
#include "platform/base/windef.h"

#include <atomic>
#include <string>
#include <vector>

namespace vesk::html {

class PageObjectDispatch : public IDispatch {
public:
    // Asked of an object, answers the page object itself (one reference):
    // the node objects of a page answer it too.
    static constexpr IID kIID = {0x5D3B1C27, 0x0E84, 0x4F61, {0x9A, 0x3D, 0x7C, 0x21, 0xB4, 0x58, 0xE6, 0x0F}};
    // The control whose page handed over `object`, and that page's number
    // (PageBridge::Generation); false for an object no page handed over.
    static bool PageOf(IUnknown* object, HWND* control, unsigned* generation);

    // `handle` is the page's handle of the object; `generation` the page
    // the handle belongs to.
    PageObjectDispatch(HWND control, unsigned generation, int handle)
        : control_(control), generation_(generation), handle_(handle)
    {
    }
    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override
    {
        const ULONG n = --refs_;
        if (n == 0) delete this;
        return n;
    }
    HRESULT GetTypeInfoCount(UINT* count) override;
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override;
    HRESULT Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO* excep, UINT* argErr) override;

private:
    virtual ~PageObjectDispatch() = default;
    std::atomic<ULONG> refs_{1};
    HWND control_;
    unsigned generation_;
    int handle_;
    std::vector<std::u16string> names_;
};

} // namespace vesk::html
