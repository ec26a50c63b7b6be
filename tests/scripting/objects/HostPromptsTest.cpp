// The Host's message boxes and prompt: a script on a worker thread asks the
// main window, whose handlers show the dialog on the user-interface thread
// while the worker waits, whatever the user-interface thread is doing.
#include "scripting/CXScript.h"
#include "scripting/objects/HostPromptHandlers.h"
#include "scripting/objects/HostPromptRequests.h"
#include "scripting/objects/ScriptGlobals.h"

#include "app/shared/MainWndMessaging.h"
#include "app/shared/OutputLines.h"
#include "app/shell/GlobalObjects.h"
#include "app/shell/AppFolders.h"
#include "platform/base/utf.h"
#include "platform/com/objbase.h"
#include "platform/display/HeadlessTest.h"
#include "platform/mfc/CFrameWnd.h"
#include "platform/win/dialogs/dialogs.h"
#include "platform/win/commdlg/commdlg.h"
#include "tests/controls/ModalStep.h"

#include "tests/scripting/objects/ScriptGlobalText.h"
#include "tests/platform/win/commdlg/ExplorerFileList.h"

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
    afx_msg LRESULT OnChooseDirectory(WPARAM w, LPARAM l) { return ServeChooseDirectory(this, w, l); }
    afx_msg LRESULT OnFileDialog(WPARAM w, LPARAM l) { return ServeFileDialog(this, w, l); }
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
    ON_MESSAGE(UM_CHOOSE_DIRECTORY, OnChooseDirectory)
    ON_MESSAGE(UM_FILE_DIALOG, OnFileDialog)
END_MESSAGE_MAP()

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
            EXPECT_TRUE(dt::PumpUntil([] { return ScriptGlobalText(u"answers") != "<none>"; }, 10000)) << Output();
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
                    if (ScriptGlobalText(u"answers") == "<none>" && std::chrono::steady_clock::now() < Deadline()) return;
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
        EXPECT_EQ(ScriptGlobalText(u"answers"), "true|John Smith|undefined");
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
    ASSERT_TRUE(StartWorker("try { showWaitCursor(); } catch (e) { setGlobal('refused', e.description); }"));
    ASSERT_TRUE(dt::PumpUntil([] { return RunningScriptCount() == 0; }));
    EXPECT_EQ(ScriptGlobalText(u"refused"), "Host.showWaitCursor() is not available in this version");
    std::lock_guard lock(frame->seenLock);
    EXPECT_EQ(std::count(frame->seen.begin(), frame->seen.end(), UM_SET_WAIT_CURSOR), 0);
}

// chooseDirectory: the folder picker starts in the folder given and answers
// the folder the user picked there.
TEST_F(HostPrompts, ChooseDirectoryAnswersThePickedFolder)
{
    OpenFrame();
    g_bWindows4OrLater = 1;
    fs::create_directories(dir / "Proj" / "Src");
    fs::create_directories(dir / "Proj" / "Lib");
    modal_step::WhenUp([] { return ::FindWindow(u"#32770", u"Where?"); }, [](HWND dialog) {
        const int row = explorer_list::Find(dialog, u"Src/");
        if (row >= 0) {
            dt::Click(explorer_list::Of(dialog), explorer_list::RowPoint(dialog, row));
            dt::PumpUntilIdle();
            dt::SaveWindowPng(dialog, modal_step::SnapshotPath("host_choose_directory.png"));
        }
        dt::Press(VK_RETURN);
    });
    ASSERT_TRUE(StartWorker("setGlobal('chosen', chooseDirectory('Where?', '" + (dir / "Proj").string() + "/'));"));
    ASSERT_TRUE(dt::PumpUntil([] { return RunningScriptCount() == 0; }, 10000)) << Output();
    EXPECT_EQ(ScriptGlobalText(u"chosen"), (dir / "Proj" / "Src").string());
}

// The file choosers hand over paths and selections far longer than the
// 260 characters of an old-style name buffer, whole.
TEST_F(HostPrompts, FileChoosersHandOverLongPathsAndSelectionsWhole)
{
    OpenFrame();
    // A file deep enough that its path passes 300 characters.
    fs::path deep = dir;
    for (int i = 0; i < 6; ++i) deep /= std::string(50, static_cast<char>('a' + i));
    fs::create_directories(deep);
    const fs::path longFile = deep / "target.txt";
    std::ofstream(longFile) << "x";
    ASSERT_GT(longFile.string().size(), 300u);
    // Twelve files whose names together come to over 2000 characters.
    fs::create_directories(dir / "many");
    std::vector<std::string> names;
    for (int i = 0; i < 12; ++i) {
        names.push_back(std::string(170, static_cast<char>('k' + i)) + ".txt");
        std::ofstream(dir / "many" / names.back()) << "x";
    }

    // chooseFile: the start file's name is in the name box (the folder
    // follows the start-folder rule); the user enters the whole long path.
    std::string prefilled;
    modal_step::WhenUp([] { return ::FindWindow(u"#32770", u"Pick one"); }, [&prefilled, longFile](HWND dialog) {
        char16_t value[64] = {};
        ::GetDlgItemText(dialog, cmb13, value, 64);
        prefilled = Utf16ToUtf8(value);
        dt::PumpUntilIdle();
        dt::SaveWindowPng(dialog, modal_step::SnapshotPath("host_choose_file.png"));
        ::SetDlgItemText(dialog, cmb13, Utf8ToUtf16(longFile.string()).c_str());
        ::SetFocus(::GetDlgItem(dialog, cmb13));
        dt::Press(VK_RETURN);
    });
    ASSERT_TRUE(StartWorker("var f = chooseFile('Pick one', 'Text', '*.txt', '" + longFile.string() +
                            "', 'open file');\nsetGlobal('one', f ? f.path : 'none');"));
    ASSERT_TRUE(dt::PumpUntil([] { return RunningScriptCount() == 0; }, 10000)) << Output();
    EXPECT_EQ(prefilled, "target.txt");
    EXPECT_EQ(ScriptGlobalText(u"one"), longFile.string());

    // chooseFiles: every file of the folder selected, OK.
    modal_step::WhenUp([] { return ::FindWindow(u"#32770", u"Pick many"); }, [](HWND dialog) {
        explorer_list::SelectRows(dialog, {-1});
        ::SetFocus(::GetDlgItem(dialog, cmb13));
        dt::Press(VK_RETURN);
    });
    ASSERT_TRUE(StartWorker("var l = chooseFiles('Pick many', 'Text', '*.txt', '" + (dir / "many").string() +
                            "/');\nvar r = [];\n"
                            "if (l) for (var p = l.getHeadPosition(); p.valid;) r.push(l.getNext(p).path);\n"
                            "setGlobal('many', l ? l.count + '|' + r.join('|') : 'none');"));
    ASSERT_TRUE(dt::PumpUntil([] { return RunningScriptCount() == 0; }, 10000)) << Output();
    std::string expected = "12";
    for (const std::string& name : names) expected += "|" + (dir / "many" / name).string();
    EXPECT_EQ(ScriptGlobalText(u"many"), expected);

    // Cancel answers empty.
    modal_step::WhenUp([] { return ::FindWindow(u"#32770", u"Pick none"); }, [](HWND) { dt::Press(VK_ESCAPE); });
    ASSERT_TRUE(StartWorker("var l = chooseFiles('Pick none', 'Text', '*.txt');\nsetGlobal('none', typeof l);"));
    ASSERT_TRUE(dt::PumpUntil([] { return RunningScriptCount() == 0; }, 10000)) << Output();
    EXPECT_EQ(ScriptGlobalText(u"none"), "undefined");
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
    EXPECT_EQ(ScriptGlobalText(u"answers"), "false|undefined");
    EXPECT_EQ(shown, 0);
}

} // namespace
