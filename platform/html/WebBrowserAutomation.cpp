/*
 * Exposes a browser control to scripts as a dispatch object. The constructor fills the member
 * table, and each entry that needs the control goes through WithControl, which runs it on the
 * window's thread and brings errors back to the caller. Visible is only a flag kept here. After
 * ControlGone the object may live on in its holders' hands, but members that need the control
 * throw.
 */
#include "platform/html/WebBrowserAutomation.h"

#include "platform/base/thread.h"
#include "platform/html/PageBridge.h"
#include "platform/html/WebBrowserControl.h"
#include "platform/html/exdisp.h"

#include <exception>

namespace vesk::html {

namespace {

// The standard DISPIDs of a control's members.
constexpr DISPID kDispidReadyState = -525;
constexpr DISPID kDispidRefresh = -550;

WebBrowserAutomation* Of(const DispCall& call) { return DispatchObject::Self<WebBrowserAutomation>(call); }

// An optional text argument; anything but a string reads as none.
std::u16string TextArg(const DispCall& call, UINT i)
{
    if (i >= call.ArgCount()) return {};
    const VARIANT* v = &call.Arg(i);
    // Scripts may pass a variable by reference, which arrives as a VARIANT pointing to another;
    // one such level is followed.
    if (V_VT(v) == (VT_VARIANT | VT_BYREF) && v->pvarVal) v = v->pvarVal;
    return V_VT(v) == VT_BSTR && V_BSTR(v) ? std::u16string(V_BSTR(v)) : std::u16string();
}

// The navigation flags are the second argument. A missing one, or one that does not convert to a
// 32-bit integer, reads as 0, while a text such as "2" converts to 2.
long FlagsArg(const DispCall& call)
{
    if (call.ArgCount() < 2) return 0;
    VARIANT flags;
    VariantInit(&flags);
    long out = 0;
    if (SUCCEEDED(VariantChangeType(&flags, &call.Arg(1), 0, VT_I4))) out = V_I4(&flags);
    VariantClear(&flags);
    return out;
}

[[noreturn]] void Fail(HRESULT hr, std::u16string text)
{
    throw DispatchException::FromSCode(hr, std::move(text), u"WebBrowser");
}

} // namespace

// hwnd_ is kept apart from control_ because WithControl needs it to choose the thread before it
// may look at the control.
WebBrowserAutomation::WebBrowserAutomation(WebBrowserControl* control)
    : control_(control), hwnd_(control ? control->GetHwnd() : nullptr), points_(GetUnknown())
{
    points_.Add(DIID_DWebBrowserEvents);
    Table().SetSource(u"WebBrowser");
    // Serves Navigate and Navigate2 alike. Arguments 0, 1, 2 and 4 are address, flags, target and
    // headers; argument 3 is not read. They are taken on the caller's thread, before the work
    // moves to the window's.
    auto navigate = [](DispCall& call) {
        const std::u16string url = call.ArgStr(0);
        const unsigned flags = static_cast<unsigned>(FlagsArg(call));
        const std::u16string target = TextArg(call, 2), headers = TextArg(call, 4);
        Of(call)->WithControl([&](WebBrowserControl& control) {
            if (control.Navigate2(url, flags, target, headers) < 0) Fail(E_INVALIDARG, u"No address to show was given");
        });
    };
    // Makes the handler for GoBack or GoForward from the member function to call; a false result
    // becomes a script error.
    auto step = [](bool (WebBrowserControl::*move)()) {
        return [move](DispCall& call) {
            Of(call)->WithControl([&](WebBrowserControl& control) {
                if (!(control.*move)()) Fail(E_FAIL, u"There is no page to go to");
            });
        };
    };
    Table()
        .Method(u"GoBack", 0x64, VT_EMPTY, {}, step(&WebBrowserControl::GoBack))
        .Method(u"GoForward", 0x65, VT_EMPTY, {}, step(&WebBrowserControl::GoForward))
        .Method(u"Navigate", 0x68, VT_EMPTY, BrowserNavigateParams(), navigate)
        .Method(u"Navigate2", 0x1f4, VT_EMPTY, BrowserNavigateParams(), navigate)
        .Method(u"Refresh", kDispidRefresh, VT_EMPTY, {},
                [](DispCall& call) { Of(call)->WithControl([](WebBrowserControl& c) { c.Refresh(); }); })
        .Method(u"Stop", 0x6a, VT_EMPTY, {},
                [](DispCall& call) { Of(call)->WithControl([](WebBrowserControl& c) { c.Stop(); }); })
        .Property(u"Document", 0xcb, VT_DISPATCH,
                  [](DispCall& call) {
                      IDispatch* document = nullptr;
                      Of(call)->WithControl([&](WebBrowserControl& c) { document = c.Document(); });
                      call.Return(document);
                      // The reference got from Document is dropped only after the result has been
                      // set from it.
                      if (document) document->Release();
                  })
        .Property(u"LocationName", 0xd2, VT_BSTR,
                  [](DispCall& call) {
                      std::u16string title;
                      Of(call)->WithControl([&](WebBrowserControl& c) { title = c.Title(); });
                      call.Return(title);
                  })
        .Property(u"LocationURL", 0xd3, VT_BSTR,
                  [](DispCall& call) {
                      std::u16string url;
                      Of(call)->WithControl([&](WebBrowserControl& c) { url = c.LocationURL(); });
                      call.Return(url);
                  })
        .Property(u"Busy", 0xd4, VT_BOOL,
                  [](DispCall& call) {
                      ReadyState state = ReadyState::Uninitialized;
                      Of(call)->WithControl([&](WebBrowserControl& c) { state = c.GetReadyState(); });
                      // Busy covers just the states between the two ends: a control that has
                      // loaded nothing and one that has finished both read as false.
                      call.Return(state != ReadyState::Uninitialized && state != ReadyState::Complete);
                  })
        .Property(u"ReadyState", kDispidReadyState, VT_I4,
                  [](DispCall& call) {
                      ReadyState state = ReadyState::Uninitialized;
                      Of(call)->WithControl([&](WebBrowserControl& c) { state = c.GetReadyState(); });
                      call.Return(static_cast<LONG>(state));
                  })
        .Property(
            u"Visible", 0x192, VT_BOOL, [](DispCall& call) { call.Return(Of(call)->visible_); },
            [](DispCall& call) { Of(call)->visible_ = call.ArgBool(call.ArgCount() - 1); });
}

WebBrowserAutomation::~WebBrowserAutomation() = default;

void WebBrowserAutomation::ControlGone()
{
    // Cleared before the sinks are let go, so that a sink calling back during its release already
    // finds the control gone.
    control_ = nullptr;
    // The sinks may hold the last references of their owners, which may
    // release this object in turn: it stays until the call is over.
    AddRef();
    if (ConnectionPoint* events = points_.Find(DIID_DWebBrowserEvents)) events->UnadviseAll();
    Release();
}

// Runs the work directly on the window's thread, or sends it there and waits, so the references it
// captures stay valid throughout. Errors thrown by the work reach the caller on its own thread.
void WebBrowserAutomation::WithControl(const std::function<void(WebBrowserControl&)>& work)
{
    // Tells work that was run from a message that was never handled, as when the window is
    // destroyed before it arrives.
    bool ran = false;
    std::exception_ptr failure;
    std::function<void()> run = [&] {
        ran = true;
        // Tested on the window's thread, where ControlGone clears the pointer, so the control
        // cannot go between this test and the start of the work.
        if (!control_) return;
        try {
            work(*control_);
        } catch (...) {
            // An exception must not unwind through SendMessage and the window procedure, so it is
            // kept and thrown again after the call.
            failure = std::current_exception();
        }
    };
    // The control lives on its window's thread: a call from another thread
    // is carried there, and whatever it throws comes back here.
    if (::IsWindow(hwnd_) && ::GetWindowThreadProcessId(hwnd_, nullptr) != ::GetCurrentThreadId())
        ::SendMessage(hwnd_, PageBridge::kRunOnControlThread, 0, reinterpret_cast<LPARAM>(&run));
    else
        run();
    // The work's own error comes first, even if the control went away meanwhile.
    if (failure) std::rethrow_exception(failure);
    // Also reached when the work itself made the control go: the member then fails although its
    // work was done.
    if (!ran || !control_) Fail(E_FAIL, u"The browser window has been closed");
}

HRESULT WebBrowserAutomation::QueryExtraInterface(REFIID riid, void** ppv)
{
    if (riid == IID_IConnectionPointContainer) {
        *ppv = static_cast<IConnectionPointContainer*>(&points_);
        // The container is a member of this object, so the reference is counted here and keeps
        // both alive.
        AddRef();
        return S_OK;
    }
    return DispatchObject::QueryExtraInterface(riid, ppv);
}

} // namespace vesk::html
