// The Host's message boxes and prompt: a script on a worker thread asks the
// main window, whose handlers show the dialog on the user-interface thread
// while the worker waits, whatever the user-interface thread is doing.
#include "scripting/CXScript.h"
#include "scripting/objects/HostPromptHandlers.h"
#include "scripting/objects/HostPromptRequests.h"
#include "scripting/objects/ScriptGlobals.h"

#include "app/shared/MainWndMessaging.h"
#include "app/shared/OutputLines.h"
#include "app/shell/AppFolders.h"
#include "platform/base/utf.h"
#include "platform/com/objbase.h"
#include "platform/display/HeadlessTest.h"
#include "platform/mfc/CFrameWnd.h"
#include "platform/win/dialogs/dialogs.h"
#include "tests/controls/ModalStep.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

namespace fs = std::filesystem;
namespace dt = vesk::display::test;
using vesk::Utf16ToUtf8;
using vesk::Utf8ToUtf16;

namespace {

// A main window that serves the script host's prompts as the program's does.
class PromptFrame : public CFrameWnd {
public:
    afx_msg LRESULT OnAlert(WPARAM w, LPARAM l) { return ServeAlert(this, w, l); }
    afx_msg LRESULT OnConfirm(WPARAM w, LPARAM l) { return ServeConfirm(this, w, l); }
    afx_msg LRESULT OnInputBox(WPARAM w, LPARAM l) { return ServeInputBox(this, w, l); }
    // The program's private messages that reached this window.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message >= WM_APP) {
            std::lock_guard lock(seenLock);
            seen.push_back(message);
        }
        return CFrameWnd::WindowProc(message, wParam, lParam);
    }
    std::mutex seenLock;
    std::vector<UINT> seen;
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(PromptFrame, CFrameWnd)
    ON_MESSAGE(UM_ALERT, OnAlert)
    ON_MESSAGE(UM_CONFIRM, OnConfirm)
    ON_MESSAGE(UM_INPUT_BOX, OnInputBox)
END_MESSAGE_MAP()

std::string GlobalText(const char16_t* name)
{
    VARIANT v;
    VariantInit(&v);
    std::string text = "<none>";
    if (GetScriptGlobal(name, v) && SUCCEEDED(VariantChangeType(&v, &v, 0, VT_BSTR)))
        text = Utf16ToUtf8(v.bstrVal ? v.bstrVal : u"");
    VariantClear(&v);
    return text;
}

class HostPrompts : public ::testing::Test {
protected:
    void SetUp() override
    {
        CoInitialize(nullptr);
        dir = fs::temp_directory_path() / ("vesk_hostprompts_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
        g_toolsPath = CString(Utf8ToUtf16(dir.string()).c_str());
        SetOutputSink([this](const OutputRequest& r, WPARAM) {
            std::lock_guard lock(outLock);
            out += Utf16ToUtf8(static_cast<LPCTSTR>(r.text));
        });
    }
    void TearDown() override
    {
        vesk::dialogs::test::SetMessageBoxHook(nullptr);
        modal_step::Disarm();
        EXPECT_TRUE(WaitForScriptThreads(5000));
        CloseFrame();
        ReleaseScriptGlobals();
        SetOutputSink(nullptr);
        fs::remove_all(dir);
        CoUninitialize();
    }
    void OpenFrame()
    {
        frame = new PromptFrame;
        ASSERT_TRUE(frame->Create(nullptr, u"Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 500, 300)));
        g_pMainFrame = frame;
    }
    void CloseFrame()
    {
        if (!frame) return;
        g_pMainFrame = nullptr;
        frame->DestroyWindow();
        frame = nullptr;
    }
    std::u16string Write(const std::string& name, const std::string& text)
    {
        std::ofstream(dir / name, std::ios::binary) << text;
        return Utf8ToUtf16((dir / name).string());
    }
    bool StartWorker(const std::string& body)
    {
        auto script = NewScript();
        if (!script->Load(Write("worker.script", "!!script\nfunction DoCommand() {\n" + body + "\n}\n!!/script\n")))
            return false;
        return CXScript::RunAsync(std::move(script), u"", 0, nullptr);
    }
    std::string Output()
    {
        std::lock_guard lock(outLock);
        return out;
    }

    fs::path dir;
    PromptFrame* frame = nullptr;
    std::mutex outLock;
    std::string out;
};

std::string g_secondDefault;

HWND PromptShowing(const char16_t* text)
{
    HWND dialog = ::FindWindow(u"#32770", u"Prompt");
    if (!dialog || !text) return dialog;
    char16_t value[64] = {};
    ::GetDlgItemText(dialog, 1164, value, 64);
    return std::u16string(value) == text ? dialog : nullptr;
}

// The first prompt: the user adds to the default text and presses Enter; the
// second (no default given) is cancelled with Escape.
void AnswerPrompts(const char* snapshot)
{
    g_secondDefault.clear();
    modal_step::WhenUp([] { return PromptShowing(u"John"); }, [snapshot](HWND dialog) {
        dt::Press(VK_END);
        dt::Type(u" Smith");
        dt::PumpUntilIdle();
        if (snapshot) dt::SaveWindowPng(dialog, modal_step::SnapshotPath(snapshot));
        dt::Press(VK_RETURN);
        modal_step::WhenUp([] { return PromptShowing(u"<undefined>"); }, [](HWND second) {
            char16_t value[64] = {};
            ::GetDlgItemText(second, 1164, value, 64);
            g_secondDefault = Utf16ToUtf8(value);
            dt::Press(VK_ESCAPE);
        });
    });
}

// alert, confirm and prompt from a worker are served while the user-interface
// thread idles in its pump, and while it sits in a modal loop of its own.
TEST_F(HostPrompts, WorkerPromptsAreServedWhetherTheUiThreadIdlesOrIsModal)
{
    OpenFrame();
    enum State { kIdle, kModal };
    for (State state : {kIdle, kModal}) {
        SCOPED_TRACE(state == kIdle ? "idle" : "modal");
        ReleaseScriptGlobals();
        std::vector<std::string> boxes;
        vesk::dialogs::test::SetMessageBoxHook([&](HWND box, LPCWSTR text, LPCWSTR, UINT type) {
            boxes.push_back(Utf16ToUtf8(text));
            if (boxes.size() == 1 && state == kIdle) dt::SaveWindowPng(box, modal_step::SnapshotPath("host_alert.png"));
            return (type & 0xF) == MB_YESNO ? IDYES : IDOK;
        });
        AnswerPrompts(state == kIdle ? "host_prompt.png" : nullptr);
        ASSERT_TRUE(StartWorker("alert('Hello from a worker');\n"
                                "var sure = confirm('Go on?');\n"
                                "var name = prompt('Your name?', 'John');\n"
                                "var none = prompt('No default?');\n"
                                "setGlobal('answers', sure + '|' + name + '|' + none);"));
        if (state == kIdle) {
            EXPECT_TRUE(dt::PumpUntil([] { return GlobalText(u"answers") != "<none>"; }, 10000)) << Output();
        } else {
            // The loop ends with the answers, or after ten seconds without them.
            struct Poll {
                static std::chrono::steady_clock::time_point& Deadline()
                {
                    static std::chrono::steady_clock::time_point deadline;
                    return deadline;
                }
                static void CALLBACK Tick(HWND, UINT, UINT_PTR id, DWORD)
                {
                    if (GlobalText(u"answers") == "<none>" && std::chrono::steady_clock::now() < Deadline()) return;
                    ::KillTimer(nullptr, id);
                    dt::EndModalLoop(1);
                }
            };
            Poll::Deadline() = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            const UINT_PTR timer = ::SetTimer(nullptr, 0, 20, Poll::Tick);
            dt::RunModalLoop([] {});
            ::KillTimer(nullptr, timer);
        }
        ASSERT_TRUE(WaitForScriptThreads(5000));
        EXPECT_EQ(GlobalText(u"answers"), "true|John Smith|undefined");
        EXPECT_EQ(g_secondDefault, "<undefined>");
        EXPECT_EQ(boxes, (std::vector<std::string>{"Hello from a worker", "Go on?"}));
    }
    // Each request reached the main window as its message.
    std::lock_guard lock(frame->seenLock);
    for (UINT message : {UM_ALERT, UM_CONFIRM, UM_INPUT_BOX})
        EXPECT_EQ(std::count(frame->seen.begin(), frame->seen.end(), message), message == UM_INPUT_BOX ? 4 : 2);
}

// A Stop while a run waits for its alert ends the run within a second: the
// Stop serves the waiting request, which shows nothing for a stopped script.
TEST_F(HostPrompts, StopEndsARunWaitingForItsAlertWithinASecond)
{
    OpenFrame();
    std::vector<std::string> boxes;
    vesk::dialogs::test::SetMessageBoxHook([&](HWND, LPCWSTR text, LPCWSTR, UINT) {
        boxes.push_back(Utf16ToUtf8(text));
        return IDOK;
    });
    ASSERT_TRUE(StartWorker("alert('Asked before the Stop'); for (;;) {}"));
    // The worker waits in its send: nothing serves it until the Stop.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!(HIWORD(::GetQueueStatus(QS_SENDMESSAGE)) & QS_SENDMESSAGE) && std::chrono::steady_clock::now() < until)
        std::this_thread::yield();
    ASSERT_TRUE(HIWORD(::GetQueueStatus(QS_SENDMESSAGE)) & QS_SENDMESSAGE);
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_TRUE(StopScriptRun(Utf8ToUtf16((dir / "worker.script").string())));
    EXPECT_TRUE(WaitForScriptThreads(1000));
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(1500));
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

// A main window without the handler a member needs refuses it before any
// message goes out.
TEST_F(HostPrompts, AMainWindowWithoutTheHandlerRefusesTheMember)
{
    OpenFrame();
    ASSERT_TRUE(StartWorker("try { chooseDirectory('Where?'); } catch (e) { setGlobal('refused', e.description); }"));
    ASSERT_TRUE(dt::PumpUntil([] { return RunningScriptCount() == 0; }));
    EXPECT_EQ(GlobalText(u"refused"), "Host.chooseDirectory() is not available in this version");
    std::lock_guard lock(frame->seenLock);
    EXPECT_EQ(std::count(frame->seen.begin(), frame->seen.end(), UM_CHOOSE_DIRECTORY), 0);
}

// Without a main window the prompts show nothing and answer empty.
TEST_F(HostPrompts, WithoutAMainWindowNothingIsShown)
{
    int shown = 0;
    vesk::dialogs::test::SetMessageBoxHook([&](HWND, LPCWSTR, LPCWSTR, UINT) {
        ++shown;
        return IDOK;
    });
    ASSERT_TRUE(StartWorker("alert('x'); setGlobal('answers', confirm('y') + '|' + prompt('z', 'w'));"));
    ASSERT_TRUE(WaitForScriptThreads(5000));
    EXPECT_EQ(GlobalText(u"answers"), "false|undefined");
    EXPECT_EQ(shown, 0);
}

} // namespace
