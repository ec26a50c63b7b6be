// Shared pieces of the window-layer tests: a window class whose procedure
// records the messages it gets, and small pumping helpers.
#pragma once

#include "platform/base/thread.h"
#include "platform/win/winuser.h"

#include <algorithm>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace wintest {

struct Logged {
    HWND hwnd;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};

// Every message of every recording window, in the order the procedures ran.
class MessageLog {
public:
    static MessageLog& Get()
    {
        static MessageLog log;
        return log;
    }
    void Add(Logged l)
    {
        std::lock_guard g(mu_);
        entries_.push_back(l);
    }
    void Clear()
    {
        std::lock_guard g(mu_);
        entries_.clear();
    }
    std::vector<Logged> Entries()
    {
        std::lock_guard g(mu_);
        return entries_;
    }
    // The messages among `interesting` (all when empty), as (window, message) pairs.
    std::vector<std::pair<HWND, UINT>> Sequence(const std::vector<UINT>& interesting = {})
    {
        std::vector<std::pair<HWND, UINT>> out;
        for (auto& e : Entries())
            if (interesting.empty() || std::find(interesting.begin(), interesting.end(), e.msg) != interesting.end())
                out.emplace_back(e.hwnd, e.msg);
        return out;
    }
    int Count(HWND hwnd, UINT msg)
    {
        int n = 0;
        for (auto& e : Entries())
            if (e.hwnd == hwnd && e.msg == msg) ++n;
        return n;
    }

private:
    std::mutex mu_;
    std::vector<Logged> entries_;
};

// A handler a test installs for one window (by handle) or for all of them;
// returning true means "handled, with *result".
using Handler = std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT* result)>;

inline std::mutex& HandlerMutex()
{
    static std::mutex m;
    return m;
}
inline std::vector<std::pair<HWND, Handler>>& Handlers()
{
    static std::vector<std::pair<HWND, Handler>> h;
    return h;
}
// Handlers for windows not created yet (their first messages), by creation parameter.
inline Handler& CreationHandler()
{
    static Handler h;
    return h;
}

inline void SetHandler(HWND hwnd, Handler h)
{
    std::lock_guard g(HandlerMutex());
    Handlers().emplace_back(hwnd, std::move(h));
}

inline void ClearHandlers()
{
    std::lock_guard g(HandlerMutex());
    Handlers().clear();
    CreationHandler() = nullptr;
}

inline LRESULT CALLBACK LogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    MessageLog::Get().Add(Logged{hwnd, msg, wParam, lParam});
    Handler found;
    {
        std::lock_guard g(HandlerMutex());
        for (auto& [h, fn] : Handlers())
            if (h == hwnd || h == nullptr) found = fn;
        if (!found) found = CreationHandler();
    }
    LRESULT r = 0;
    if (found && found(hwnd, msg, wParam, lParam, &r)) return r;
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// Registers the recording classes once: "LogWnd" and "LogDbl" (CS_DBLCLKS),
// white background.
inline void RegisterLogClasses()
{
    static bool done = [] {
        WNDCLASSEX wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = LogProc;
        wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
        wc.cbWndExtra = 16;
        wc.cbClsExtra = 8;
        wc.lpszClassName = u"LogWnd";
        RegisterClassEx(&wc);
        wc.style = CS_DBLCLKS;
        wc.lpszClassName = u"LogDbl";
        RegisterClassEx(&wc);
        return true;
    }();
    (void)done;
}

// Dispatches whatever is waiting in this thread's queue.
inline int Pump()
{
    MSG m;
    int n = 0;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
        if (m.message == WM_QUIT) break;
        TranslateMessage(&m);
        DispatchMessage(&m);
        ++n;
    }
    return n;
}

// A fixture that starts each test with an empty log and no handlers, and
// destroys the windows it made.
struct WinTest {
    WinTest()
    {
        RegisterLogClasses();
        MessageLog::Get().Clear();
        ClearHandlers();
    }
    ~WinTest()
    {
        for (auto it = made.rbegin(); it != made.rend(); ++it)
            if (IsWindow(*it)) DestroyWindow(*it);
        Pump();
        ClearHandlers();
    }
    HWND Make(DWORD style, HWND parent = nullptr, RECT r = {10, 10, 210, 160}, DWORD exStyle = 0,
              LPCWSTR cls = u"LogWnd", int id = 0, void* param = nullptr)
    {
        HWND h = CreateWindowEx(exStyle, cls, u"test", style, r.left, r.top, r.right - r.left, r.bottom - r.top, parent,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, param);
        if (h) made.push_back(h);
        return h;
    }
    std::vector<HWND> made;
};

} // namespace wintest
