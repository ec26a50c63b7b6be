// A main window for session tests: it keeps the stop list as the program's
// does, and records what the sessions send it (output appends with their
// kinds, end and handler scripts run, callbacks invoked) so that a test can
// wait for a condition on them while the test thread serves the messages.
#pragma once

#include "app/shared/MainWndMessaging.h"
#include "app/shared/OutputLines.h"
#include "app/shell/CStopCommand.h"
#include "mainframe/MainFrameMessages.h"
#include "mainframe/ScriptRequestRecords.h"
#include "platform/base/utf.h"
#include "platform/mfc/CFrameWnd.h"
#include "platform/win/winuser.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace session_test {

struct Append {
    std::string text;
    int kind;
    std::chrono::steady_clock::time_point at;
};

struct ScriptRun {
    std::string path;
    std::string text;
};

class SessionFrame : public CFrameWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message) {
        case UM_APPEND_OUTPUT: {
            const auto* request = reinterpret_cast<const OutputRequest*>(lParam);
            std::lock_guard hold(lock);
            appends.push_back({vesk::Utf16ToUtf8(request->text.View()), request->kind, std::chrono::steady_clock::now()});
            return 0;
        }
        case UM_REGISTER_STOP_COMMAND:
            return LinkStopCommand(wParam, lParam);
        case UM_RUN_EVENT_SCRIPT_TEXT: {
            std::lock_guard hold(lock);
            scriptRuns.push_back({Text(wParam), Text(lParam)});
            return 0;
        }
        case UM_CALL_SCRIPT_INT:
            return askScript ? askScript(Text(wParam), Text(lParam)) : 0;
        case UM_INVOKE_CALLBACK: {
            const auto* record = reinterpret_cast<const ScriptCallbackRecord*>(wParam);
            std::lock_guard hold(lock);
            callbacks.push_back({record->callback, Text(lParam), record->data.vt == VT_I4 ? record->data.lVal : -1});
            return 1;
        }
        case UM_ACQUIRE_FILE_LOCKS:
        case UM_RELEASE_FILE_LOCKS:
        case UM_UPDATE_MAIN_TOOLBAR:
        case UM_RUN_IDLE_UPDATE:
            return 0;
        default:
            return CFrameWnd::WindowProc(message, wParam, lParam);
        }
    }

    static std::string Text(WPARAM text) { return text ? vesk::Utf16ToUtf8(reinterpret_cast<LPCTSTR>(text)) : ""; }

    // Everything appended so far, as one text.
    std::string Output()
    {
        std::lock_guard hold(lock);
        std::string all;
        for (const Append& a : appends) all += a.text;
        return all;
    }
    std::vector<Append> Appends()
    {
        std::lock_guard hold(lock);
        return appends;
    }
    std::vector<ScriptRun> ScriptRuns()
    {
        std::lock_guard hold(lock);
        return scriptRuns;
    }
    struct Callback {
        IDispatch* callback;
        std::string reply;
        long data;
    };
    std::vector<Callback> Callbacks()
    {
        std::lock_guard hold(lock);
        return callbacks;
    }

    std::function<LRESULT(const std::string& path, const std::string& text)> askScript;

private:
    std::mutex lock;
    std::vector<Append> appends;
    std::vector<ScriptRun> scriptRuns;
    std::vector<Callback> callbacks;
};

// Serves this thread's messages until the condition holds or the time is up.
inline bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(20))
{
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        MSG msg;
        while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessage(&msg);
        }
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
}

// A test with the frame as the program's main window.
class SessionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame = new SessionFrame;
        ASSERT_TRUE(frame->Create(nullptr, u"Main", WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 200)));
        g_pMainFrame = frame;
    }
    void TearDown() override
    {
        // Whatever a test left running is stopped, and its threads are let end.
        StopAllCommands();
        WaitFor([] { return GetStopCommandAt(0) == nullptr; }, std::chrono::seconds(10));
        g_pMainFrame = nullptr;
        frame->DestroyWindow();
        frame = nullptr;
    }
    bool WaitForOutput(const std::string& text, std::chrono::milliseconds limit = std::chrono::seconds(20))
    {
        return WaitFor([&] { return frame->Output().find(text) != std::string::npos; }, limit);
    }
    SessionFrame* frame = nullptr;
};

} // namespace session_test
