/*
 * Lets the program read and call members of an object that lives in a page, known by control, page
 * generation and handle. GetIDsOfNames hands out ids from the object's own list of names, and
 * Invoke turns an id back into its name, so an id must come from the same object that is then
 * invoked. Invoke moves to the control's thread, checks that the page is still the same one,
 * offers the call to the element behaviours and then asks the page through PageBridge.
 */
#include "platform/html/PageObjectDispatch.h"

#include "platform/com/oleauto.h"
#include "platform/html/ElementBehaviors.h"
#include "platform/html/PageBridge.h"
#include "platform/html/WebBrowserControl.h"
#include "platform/base/thread.h"
#include "platform/win/winuser.h"

#include <functional>

namespace vesk::html {

HRESULT PageObjectDispatch::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IDispatch || riid == kIID) {
        *ppv = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

bool PageObjectDispatch::PageOf(IUnknown* object, HWND* control, unsigned* generation)
{
    void* found = nullptr;
    if (!object || FAILED(object->QueryInterface(kIID, &found)) || !found) return false;
    // Goes through IDispatch because that is the pointer QueryInterface stored under kIID; the
    // object must be a PageObjectDispatch.
    auto* page = static_cast<PageObjectDispatch*>(static_cast<IDispatch*>(found));
    if (control) *control = page->control_;
    if (generation) *generation = page->generation_;
    page->Release();
    return true;
}

HRESULT PageObjectDispatch::GetTypeInfoCount(UINT* count)
{
    if (count) *count = 0;
    return S_OK;
}

// An id is the name's position in names_ plus one, so the first new name gets 1 and the next 2,
// while a repeated name keeps its id. Names are compared exactly, case included. No name is
// refused here: whether the member exists shows only in Invoke.
HRESULT PageObjectDispatch::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids)
{
    for (UINT i = 0; i < count; ++i) {
        const std::u16string name = names[i] ? names[i] : u"";
        DISPID id = 0;
        for (size_t k = 0; k < names_.size() && !id; ++k)
            if (names_[k] == name) id = static_cast<DISPID>(k + 1);
        if (!id) {
            names_.push_back(name);
            id = static_cast<DISPID>(names_.size());
        }
        ids[i] = id;
    }
    return S_OK;
}

HRESULT PageObjectDispatch::Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
               EXCEPINFO* excep, UINT* argErr)
{
    // The page lives on its window's thread: a call from another thread
    // is carried there.
    if (::IsWindow(control_) && ::GetWindowThreadProcessId(control_, nullptr) != ::GetCurrentThreadId()) {
        // Stays the result if the window goes before it runs the call.
        HRESULT hr = E_UNEXPECTED;
        // Passing the address of a local is sound because SendMessage waits for the receiver; run
        // enters Invoke again, this time on the window's thread.
        std::function<void()> run = [&] { hr = Invoke(id, riid, lcid, flags, params, result, excep, argErr); };
        ::SendMessage(control_, PageBridge::kRunOnControlThread, 0, reinterpret_cast<LPARAM>(&run));
        return hr;
    }
    WebBrowserControl* control = WebBrowserControl::FromHandle(control_);
    PageBridge* bridge = control ? control->Bridge() : nullptr;
    // Handles belong to one page. After the control has moved to another, the same number could
    // mean a different object, so an older generation is refused.
    if (!bridge || bridge->generation_ != generation_) return E_UNEXPECTED;
    std::u16string name;
    if (id != DISPID_VALUE) {
        // DISPID_VALUE is 0 and skips this, leaving the name empty for the object itself.
        if (id < 1 || static_cast<size_t>(id) > names_.size()) return DISP_E_MEMBERNOTFOUND;
        name = names_[static_cast<size_t>(id - 1)];
    }
    if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) return DISP_E_MEMBERNOTFOUND;
    std::vector<VARIANT> args;
    const UINT n = params ? params->cArgs : 0;
    // COM passes arguments last first: for three, rgvarg[2], [1] and [0] are pushed in turn. The
    // copies are shallow, so strings and objects still belong to the caller.
    for (UINT i = 0; i < n; ++i) args.push_back(params->rgvarg[n - 1 - i]); // named arguments come first
    // Behaviours are added to elements and taken off by the program: their
    // members are methods, which a read does not give.
    if (ElementBehaviors::IsMember(name)) {
        if (!(flags & DISPATCH_METHOD)) return DISP_E_MEMBERNOTFOUND;
        // When the behaviours do not take the call, it goes on to the page's own member of that
        // name.
        if (bridge->Behaviors().Invoke(handle_, name, args, result)) return S_OK;
    }
    using Access = PageBridge::Access;
    // METHOD with PROPERTYGET, as callers send when they cannot tell a call from a read, gives
    // Either; METHOD by itself gives Call, and no METHOD gives Get. The default member is called
    // whatever the flags.
    const Access access = !(flags & DISPATCH_METHOD) ? Access::Get
                          : (flags & DISPATCH_PROPERTYGET) ? Access::Either
                                                           : Access::Call;
    std::u16string error;
    const auto r = bridge->CallPageObject(handle_, name, id == DISPID_VALUE ? Access::Call : access, args, result,
                                          5000, &error);
    if (r == PageBridge::CallResult::Answered) return S_OK;
    // Without an EXCEPINFO to fill, a script error ends as E_FAIL below.
    if (r == PageBridge::CallResult::Threw && excep) {
        *excep = EXCEPINFO{};
        excep->wCode = 1000;
        excep->bstrDescription = SysAllocString(error.c_str());
        return DISP_E_EXCEPTION;
    }
    return r == PageBridge::CallResult::Missing ? DISP_E_MEMBERNOTFOUND : E_FAIL;
}

} // namespace vesk::html
