// A stand-in main window for the tests of the shared routines: a plain
// window whose procedure does what the real main window does with the
// messages these routines send (appending output records to a list, linking
// stop commands, joining posted output texts), installed as g_pMainFrame.
#pragma once

#include "app/shared/MainWndMessaging.h"
#include "app/shared/OutputLines.h"
#include "app/shell/CStopCommand.h"
#include "platform/base/utf.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/winuser.h"

#include <functional>
#include <mutex>
#include <string>
#include <vector>

class TestMainFrame {
public:
    // Answers a message itself when it returns true.
    using Handler = std::function<bool(UINT, WPARAM, LPARAM, LRESULT&)>;

    TestMainFrame()
    {
        static bool registered = [] {
            WNDCLASS wc{};
            wc.lpfnWndProc = &TestMainFrame::Proc;
            wc.lpszClassName = u"VeskTestMainFrame";
            return ::RegisterClass(&wc) != 0;
        }();
        (void)registered;
        Current() = this;
        hwnd = ::CreateWindow(u"VeskTestMainFrame", u"main", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr,
                              nullptr, nullptr);
        wnd.Attach(hwnd);
        g_pMainFrame = &wnd;
    }
    ~TestMainFrame()
    {
        g_pMainFrame = nullptr;
        wnd.Detach();
        ::DestroyWindow(hwnd);
        DiscardPostedOutputText(hwnd);
        Current() = nullptr;
    }

    std::vector<std::string> Texts()
    {
        std::lock_guard g(lock);
        return texts;
    }
    std::vector<OutputRequest> Requests()
    {
        std::lock_guard g(lock);
        return requests;
    }
    void Clear()
    {
        std::lock_guard g(lock);
        texts.clear();
        requests.clear();
        forward.clear();
    }

    HWND hwnd = nullptr;
    CWnd wnd;
    Handler handler;
    std::mutex lock;
    std::vector<std::string> texts;
    std::vector<OutputRequest> requests;
    std::vector<WPARAM> forward;

private:
    static TestMainFrame*& Current()
    {
        static TestMainFrame* current = nullptr;
        return current;
    }
    static LRESULT Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
    {
        TestMainFrame* self = Current();
        if (!self) return ::DefWindowProc(hwnd, msg, wParam, lParam);
        LRESULT result = 0;
        if (self->handler && self->handler(msg, wParam, lParam, result)) return result;
        switch (msg) {
        case UM_APPEND_OUTPUT: {
            auto* r = reinterpret_cast<OutputRequest*>(lParam);
            std::lock_guard g(self->lock);
            self->texts.push_back(vesk::Utf16ToUtf8(r->text.View()));
            self->requests.push_back(*r);
            self->forward.push_back(wParam);
            return 0;
        }
        case UM_POST_OUTPUT_TEXT:
            ReceivePostedOutputText(hwnd, reinterpret_cast<OutputRequest*>(lParam));
            return 0;
        case UM_REGISTER_STOP_COMMAND:
            return LinkStopCommand(wParam, lParam);
        default:
            break;
        }
        if (msg >= WM_APP) {
            ReleasePostedPayload(msg, wParam, lParam); // handled: its payload is done with
            return 0;
        }
        return ::DefWindowProc(hwnd, msg, wParam, lParam);
    }
};
