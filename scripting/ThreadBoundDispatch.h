// A script's function handed to another thread. A script engine answers
// calls only on the thread it runs on, while the windows that call a
// script back (a popup editor's load and save callbacks) live on the main
// window's thread. Made on the script's thread, this dispatch carries every
// call from another thread to its own by a message sent to a hidden window
// of that thread; the call runs when that thread serves sent messages, which
// a script does whenever it waits for the main window (every request it
// makes of the user interface is such a wait). A script that has ended
// took the window with it: the call then fails without running.
#pragma once

#include "platform/com/oaidl.h"

#include <atomic>

class ThreadBoundDispatch final : public IDispatch {
public:
    // A copy of `value` for use on other threads: a dispatch (held directly
    // or by reference) comes back as a VT_DISPATCH bound to this thread;
    // anything else is copied as it is. The caller clears the result.
    static VARIANT BindToThisThread(const VARIANT& value);

    // The thread the calls run on.
    DWORD Thread() const { return m_thread; }

    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetTypeInfoCount(UINT* count) override;
    HRESULT GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) override;
    HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) override;
    HRESULT Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO* excep, UINT* argErr) override;

private:
    ThreadBoundDispatch(IDispatch* inner, HWND window);
    ~ThreadBoundDispatch() = default;
    // Runs `call` on the bound thread and answers its result; an error
    // without running it when that thread has no window for it any more.
    template <class Call> HRESULT OnOwnThread(Call&& call);

    std::atomic<ULONG> m_refs{1};
    IDispatch* m_inner; // one reference, let go on the bound thread
    HWND m_window;      // the bound thread's hidden window
    DWORD m_thread;
};
