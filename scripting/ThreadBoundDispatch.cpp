#include "scripting/ThreadBoundDispatch.h"

#include "platform/base/thread.h"
#include "platform/com/oleauto.h"
#include "platform/win/winuser.h"

#include <functional>
#include <mutex>

namespace {

constexpr const char16_t* kWindowClass = u"VeskThreadBoundCall";
// Sent: lParam a std::function<void()> to run here. Answers 1.
constexpr UINT kRunHere = WM_APP + 1;
// Sent without waiting: lParam the inner dispatch to let go of; the window
// goes with it.
constexpr UINT kLetGo = WM_APP + 2;
// The object the caller holds is no longer reachable: its thread's script
// ended and took the window along.
constexpr HRESULT kDisconnected = static_cast<HRESULT>(0x80010108L);

LRESULT CALLBACK CallWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kRunHere) {
        if (auto* work = reinterpret_cast<std::function<void()>*>(lParam)) (*work)();
        return 1;
    }
    if (message == kLetGo) {
        if (auto* inner = reinterpret_cast<IDispatch*>(lParam)) inner->Release();
        ::DestroyWindow(hwnd);
        return 0;
    }
    return ::DefWindowProc(hwnd, message, wParam, lParam);
}

bool RegisterCallWindowClass()
{
    static std::once_flag once;
    static bool registered = false;
    std::call_once(once, [] {
        WNDCLASS wc{};
        wc.lpfnWndProc = CallWindowProc;
        wc.lpszClassName = kWindowClass;
        registered = ::RegisterClass(&wc) != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    });
    return registered;
}

IDispatch* DispatchIn(const VARIANT& value)
{
    if (V_VT(&value) == VT_DISPATCH) return V_DISPATCH(&value);
    if (V_VT(&value) == (VT_DISPATCH | VT_BYREF) && value.ppdispVal) return *value.ppdispVal;
    if (V_VT(&value) == (VT_VARIANT | VT_BYREF) && value.pvarVal) return DispatchIn(*value.pvarVal);
    return nullptr;
}

} // namespace

VARIANT ThreadBoundDispatch::BindToThisThread(const VARIANT& value)
{
    VARIANT copy;
    VariantInit(&copy);
    IDispatch* inner = DispatchIn(value);
    HWND window = nullptr;
    if (inner && RegisterCallWindowClass())
        // A hidden top-level window: the end of a script run destroys the
        // top-level windows of its thread, and a call from elsewhere then
        // fails at once instead of waiting for a thread that no longer serves.
        window = ::CreateWindowEx(0, kWindowClass, u"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    if (!window) {
        VariantCopyInd(&copy, const_cast<VARIANT*>(&value));
        return copy;
    }
    inner->AddRef();
    V_VT(&copy) = VT_DISPATCH;
    V_DISPATCH(&copy) = new ThreadBoundDispatch(inner, window);
    return copy;
}

ThreadBoundDispatch::ThreadBoundDispatch(IDispatch* inner, HWND window)
    : m_inner(inner), m_window(window), m_thread(::GetCurrentThreadId())
{
}

template <class Call> HRESULT ThreadBoundDispatch::OnOwnThread(Call&& call)
{
    if (::GetCurrentThreadId() == m_thread) return call();
    HRESULT hr = kDisconnected;
    std::function<void()> work = [&] { hr = call(); };
    // The bound thread serves this while it waits in a send of its own; a
    // window that is gone answers at once and the call never ran.
    if (!::IsWindow(m_window) || !::SendMessage(m_window, kRunHere, 0, reinterpret_cast<LPARAM>(&work)))
        return kDisconnected;
    return hr;
}

HRESULT ThreadBoundDispatch::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv) return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch)) {
        *ppv = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

ULONG ThreadBoundDispatch::AddRef() { return ++m_refs; }

ULONG ThreadBoundDispatch::Release()
{
    const ULONG left = --m_refs;
    if (left) return left;
    // The script's object goes on its own thread, and the window with it.
    if (::GetCurrentThreadId() == m_thread) {
        m_inner->Release();
        ::DestroyWindow(m_window);
    } else if (!::IsWindow(m_window) ||
               !::SendNotifyMessage(m_window, kLetGo, 0, reinterpret_cast<LPARAM>(m_inner))) {
        // Its thread took the window when the script ended: nothing runs
        // there any more that could still use the object.
        m_inner->Release();
    }
    delete this;
    return 0;
}

HRESULT ThreadBoundDispatch::GetTypeInfoCount(UINT* count)
{
    return OnOwnThread([&] { return m_inner->GetTypeInfoCount(count); });
}

HRESULT ThreadBoundDispatch::GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info)
{
    return OnOwnThread([&] { return m_inner->GetTypeInfo(index, lcid, info); });
}

HRESULT ThreadBoundDispatch::GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids)
{
    return OnOwnThread([&] { return m_inner->GetIDsOfNames(riid, names, count, lcid, ids); });
}

HRESULT ThreadBoundDispatch::Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params,
                                    VARIANT* result, EXCEPINFO* excep, UINT* argErr)
{
    return OnOwnThread([&] { return m_inner->Invoke(id, riid, lcid, flags, params, result, excep, argErr); });
}
