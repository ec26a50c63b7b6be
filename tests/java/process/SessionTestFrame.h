// Sessions against a stand-in main window (the shared TestMainFrame, which
// keeps the output and the stop list as the program's does). SessionFrame
// also records the scripts the sessions ask to run (end and handler
// scripts), answers prompt-script questions through `askScript`, and keeps
// the replies handed to command callbacks, so that a test waits for a
// condition on them while the test thread serves the messages. Every
// SessionTest ends with what it started stopped and no more handles open
// than it began with.
#pragma once

#include "app/TestMainFrame.h"
#include "mainframe/MainFrameMessages.h"
#include "mainframe/ScriptRequestRecords.h"
#include "platform/base/handle.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace session_test {

struct Append {
    std::string text;
    int kind;
};

struct ScriptRun {
    std::string path;
    std::string text;
};

struct CallbackRun {
    IDispatch* callback;
    std::string reply;
    long data; // the command's data when it is a 32-bit integer, else -1
};

class SessionFrame {
public:
    SessionFrame()
    {
        main.handler = [this](UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
            result = 0;
            switch (msg) {
            case UM_RUN_EVENT_SCRIPT_TEXT: {
                std::lock_guard hold(lock);
                scriptRuns.push_back({Text(wParam), Text(lParam)});
                return true;
            }
            case UM_CALL_SCRIPT_INT:
                result = askScript ? askScript(Text(wParam), Text(lParam)) : 0;
                return true;
            case UM_INVOKE_CALLBACK: {
                const auto* record = reinterpret_cast<const ScriptCallbackRecord*>(wParam);
                std::lock_guard hold(lock);
                callbacks.push_back({record->callback, Text(lParam), record->data.vt == VT_I4 ? record->data.lVal : -1});
                result = 1;
                return true;
            }
            default:
                return false;
            }
        };
    }

    static std::string Text(WPARAM text) { return text ? vesk::Utf16ToUtf8(reinterpret_cast<LPCTSTR>(text)) : ""; }

    // Everything appended so far, as one text.
    std::string Output()
    {
        std::string all;
        for (const std::string& t : main.Texts()) all += t;
        return all;
    }
    std::vector<Append> Appends()
    {
        std::vector<Append> all;
        for (const OutputRequest& r : main.Requests()) all.push_back({vesk::Utf16ToUtf8(r.text.View()), r.kind});
        return all;
    }
    std::vector<ScriptRun> ScriptRuns()
    {
        std::lock_guard hold(lock);
        return scriptRuns;
    }
    std::vector<CallbackRun> Callbacks()
    {
        std::lock_guard hold(lock);
        return callbacks;
    }

    std::function<LRESULT(const std::string& path, const std::string& text)> askScript;
    TestMainFrame main;

private:
    std::mutex lock;
    std::vector<ScriptRun> scriptRuns;
    std::vector<CallbackRun> callbacks;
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

class SessionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        owned = std::make_unique<SessionFrame>();
        frame = owned.get();
        handlesBefore = vesk::OpenHandleCount(); // the main window's among them
    }
    void TearDown() override
    {
        // Whatever a test left running is stopped, and its threads end.
        StopAllCommands();
        WaitFor([this] { return vesk::OpenHandleCount() <= handlesBefore; }, std::chrono::seconds(10));
        EXPECT_EQ(vesk::OpenHandleCount(), handlesBefore) << "a handle was left open";
        frame = nullptr;
        owned.reset();
    }
    bool WaitForOutput(const std::string& text, std::chrono::milliseconds limit = std::chrono::seconds(20))
    {
        return WaitFor([&] { return frame->Output().find(text) != std::string::npos; }, limit);
    }

    SessionFrame* frame = nullptr;
    std::size_t handlesBefore = 0;

private:
    std::unique_ptr<SessionFrame> owned;
};

} // namespace session_test
