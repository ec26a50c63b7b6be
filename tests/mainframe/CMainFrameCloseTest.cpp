// Closing the main window: every refusal keeps the program as it was (with
// the close-refused flag as the refusal sets it), a close before start-up is
// over does nothing, an agreed close interrupts the scripts still running
// and waits for them before the documents go, the placement is kept for the
// next start, and the end of the session saves the modified documents.
#include "app/shared/AppServices.h"
#include "app/shared/CXMapFile.h"
#include "app/shared/EventScripts.h"
#include "app/shared/MainWndMessaging.h"
#include "app/shared/WakeUpEvent.h"
#include "app/shell/AppSettings.h"
#include "app/shell/CStopCommand.h"
#include "app/shell/GlobalObjects.h"
#include "app/workspace/CWorkspaceDoc.h"
#include "app/workspace/ProjectHost.h"
#include "browser/HelpIndexLoader.h"
#include "mainframe/MainFrameMessages.h"
#include "platform/base/wstring.h"
#include "platform/com/DispatchObject.h"
#include "platform/com/DispatchTable.h"
#include "platform/display/HeadlessTest.h"
#include "platform/mfc/CDocument.h"
#include "platform/win/SessionEnd.h"
#include "platform/win/sysparams.h"
#include "scripting/CRecordMacro.h"
#include "scripting/CXScript.h"
#include "scripting/HostScriptData.h"
#include "scriptobjects/ui/CInfoPanel.h"
#include "tests/mainframe/StartedMainFrameFixture.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace dt = vesk::display::test;

namespace {

std::string U8(const CString& s) { return vesk::Utf16ToUtf8(s.View()); }

// The named item "Prog" of the test's scripts: Started() tells that the run
// has reached its code.
class StartSignal : public DispatchObject {
public:
    StartSignal()
    {
        Table().Method(u"Started", 1, VT_EMPTY, {}, [this](DispCall&) { started = true; });
    }
    std::atomic<bool> started{false};
};

// A close with the message boxes answered by the test: every question is
// recorded, and `answer` decides (the default button when it is empty).
class CloseTest : public StartedMainFrameFixture {
protected:
    void SetUp() override
    {
        StartedMainFrameFixture::SetUp();
        // Map files that earlier tests of this process left in the shared
        // cache name folders that have gone: written (and failed) now, they
        // do not count as this close's errors.
        FlushMapFiles();
        g_bShutdownError = 0;
        hwnd_ = Frame()->m_hWnd;
        ResetWakeUpEvent();  // as an earlier close in this process left it
        oldHandler_ = AfxSetMessageBoxHandler([this](HWND, LPCTSTR text, LPCTSTR, UINT type) {
            asked_.push_back(vesk::Utf16ToUtf8(text));
            return answer_ ? answer_ : AppServices::DefaultButton(type);
        });
        // The shared routines' questions (the save prompts) are the application's, as in the program.
        AppServices::SetMessageBoxHandler([](const CString& text, UINT type) { return AfxMessageBox(text, type); });
    }
    void TearDown() override
    {
        AfxSetMessageBoxHandler(oldHandler_);
        AppServices::SetMessageBoxHandler({});
        if (signal_) {
            StopScriptRun(loopPath_.c_str());
            WaitForScriptThreads(5000);
            signal_->Release();
        }
        CRecordMacro::EndAll();
        g_bHelpLoaderBusy = 0;
        StartedMainFrameFixture::TearDown();
    }

    // Closes as the close box does; whether the window is still there.
    bool CloseKeepsWindow()
    {
        asked_.clear();
        ::SendMessage(hwnd_, WM_CLOSE, 0, 0);
        return ::IsWindow(hwnd_);
    }
    // After the window has gone the application ends as its run loop would.
    void EndApplication()
    {
        app_->m_pMainWnd = nullptr;
        app_->ExitInstance();
    }

    // A script command that loops until it is interrupted, running.
    void StartEndlessScript()
    {
        loopPath_ = P("work/loop.script");
        MakeFile("work/loop.script", "!!script\nfunction DoCommand() { Prog.Started(); for (;;) {} }\n!!/script\n");
        signal_ = new StartSignal;
        auto script = NewScript();
        ASSERT_TRUE(script->Load(loopPath_.c_str()));
        script->AddNamedObject(u"Prog", signal_);
        ASSERT_TRUE(CXScript::RunAsync(std::move(script), u"", 0, nullptr));
        ASSERT_TRUE(dt::PumpUntil([&] { return signal_->started.load(); }, 10000));
    }
    void EndEndlessScript()
    {
        StopScriptRun(loopPath_.c_str());
        EXPECT_TRUE(WaitForScriptThreads(5000));
    }

    CDocument* OpenModified(const std::string& name, const std::string& text)
    {
        MakeFile("work/" + name, text);
        CDocument* doc = app_->OpenDocumentFileEx(P("work/" + name).c_str(), TRUE, TRUE, 0);
        if (doc) doc->SetModifiedFlag(TRUE);
        return doc;
    }

    HWND hwnd_ = nullptr;
    int answer_ = 0;
    std::vector<std::string> asked_;
    AfxMessageBoxHandler oldHandler_;
    std::u16string loopPath_;
    StartSignal* signal_ = nullptr;
};

const std::string kProduct = "Vesk Pro";

} // namespace

TEST_F(CloseTest, EachRefusalKeepsTheProgramAndSetsTheCloseRefusedFlagAsStated)
{
    constexpr int kUntouched = 7;  // the flag as the close found it
    struct Refusal {
        const char* name;
        std::function<void()> arrange;
        std::string question;  // the last question asked ("" none; "*" any)
        int answer;
        int refusedFlag;
        std::function<void()> kept;   // checks what the refusal kept
        std::function<void()> undo;
    };
    CDocument* modified = nullptr;
    ProjectHost savedHost;
    const Refusal refusals[] = {
        {"macro recording, No", [] { CRecordMacro::Push(); },
         kProduct + " is recording a macro.\nDo you want to end macro recording and exit now?", IDNO, kUntouched,
         [] { EXPECT_TRUE(CRecordMacro::Active()) << "the recording goes on"; },
         [] { CRecordMacro::EndAll(); }},
        {"help loader busy, No", [] { g_bHelpLoaderBusy = 1; },
         kProduct + " is busy. If you exit now you will \ninterrupt current processing and will likely cause a "
                    "crash.\nDo you want to exit now?",
         IDNO, 1, [] {}, [] { g_bHelpLoaderBusy = 0; }},
        {"onPreCleanup answers false",
         [&] {
             MakeFile("inst/Tools/EventHandlers/Cleanup/onPreCleanup.script",
                      "!!script\nfunction OnEvent() { return false; }\n!!/script\n");
         },
         "", IDNO, 0, [] {},
         [&] {
             std::filesystem::remove(P("inst/Tools/EventHandlers/Cleanup/onPreCleanup.script"));
             ReleaseCachedScript(P("inst/Tools/EventHandlers/Cleanup/onPreCleanup.script").c_str());
         }},
        {"stop commands, No", [] { new CStopCommand(u"transfer", u"transfer"); },
         kProduct + " is busy either executing a script or has one or \nmore child processes. If you exit now you "
                    "will \ninterrupt current processing. \n\nDo you want to exit now?",
         IDNO, 1, [] { EXPECT_NE(FindStopCommand(u"transfer"), nullptr) << "the command runs on"; },
         [] { StopRegisteredCommand(FindStopCommand(u"transfer")); }},
        // A running script is a stop entry like any other long operation.
        {"running script, No", [&] { StartEndlessScript(); },
         kProduct + " is busy either executing a script or has one or \nmore child processes. If you exit now you "
                    "will \ninterrupt current processing. \n\nDo you want to exit now?",
         IDNO, 1, [] { EXPECT_EQ(RunningScriptCount(), 1) << "the script runs on"; },
         [&] { EndEndlessScript(); }},
        {"a project refusing",
         [&] {
             // The project's file has a folder in its place: its save fails.
             MakeFile("work/App.pxv", std::string(4, '\0'));
             app_->LoadProject(P("work/App.pxv").c_str());
             ASSERT_NE(g_currentProject, nullptr);
             g_currentProject->SetModifiedFlag(TRUE);
             std::filesystem::remove(P("work/App.pxv"));
             MakeDir("work/App.pxv");
         },
         "*", 0, 1, [] { EXPECT_NE(g_currentProject, nullptr) << "the project stays open"; },
         [&] {
             std::filesystem::remove(P("work/App.pxv"));
             g_currentProject->SetModifiedFlag(FALSE);
         }},
        // Closing the project starts an upload (a stop command of its own).
        {"uploading after the projects agreed, No",
         [&] {
             MakeFile("work/Site.pxv", std::string(4, '\0'));
             app_->LoadProject(P("work/Site.pxv").c_str());
             ASSERT_NE(g_currentProject, nullptr);
             savedHost = GetProjectHost();
             ProjectHost host = savedHost;
             host.runNotifyScript = [](const CString& script) {
                 if (script.CompareNoCase(EventScript::ProjectClosed) == 0 && !FindStopCommand(u"upload"))
                     new CStopCommand(u"upload", u"upload");
             };
             SetProjectHost(host);
         },
         kProduct + " is uploading documents. If you exit now your site will not be updated. \n\nDo you want to "
                    "exit now?",
         IDNO, 1, [] { EXPECT_NE(FindStopCommand(u"upload"), nullptr) << "the upload goes on"; },
         [&] {
             StopRegisteredCommand(FindStopCommand(u"upload"));
             SetProjectHost(savedHost);
         }},
        {"the save prompt cancelled", [&] { modified = OpenModified("kept.txt", "kept\n"); }, "*", IDCANCEL, 1,
         [&] {
             ASSERT_NE(app_->FindOpenDocument(P("work/kept.txt").c_str()), nullptr) << "the document stays open";
             EXPECT_TRUE(modified->IsModified());
         },
         [&] { modified->SetModifiedFlag(FALSE); }},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.name);
        r.arrange();
        g_bCloseRefused = kUntouched;
        answer_ = r.answer;
        EXPECT_TRUE(CloseKeepsWindow());
        if (r.question.empty()) EXPECT_TRUE(asked_.empty()) << asked_.front();
        else if (r.question == "*") EXPECT_FALSE(asked_.empty());
        else {
            ASSERT_FALSE(asked_.empty());
            EXPECT_EQ(asked_.back(), r.question);
        }
        EXPECT_EQ(g_bCloseRefused, r.refusedFlag);
        EXPECT_EQ(g_bShuttingDown, 0);
        EXPECT_EQ(g_pMainFrame, Frame());
        EXPECT_EQ(::WaitForSingleObject(GetWakeUpEvent(), 0), static_cast<DWORD>(WAIT_TIMEOUT))
            << "a refused close let the scripts' waits go";
        r.kept();
        r.undo();
    }

    // With nothing left to refuse, the same program closes without a question.
    answer_ = 0;
    EXPECT_FALSE(CloseKeepsWindow());
    EXPECT_TRUE(asked_.empty()) << asked_.front();
    EXPECT_EQ(g_bCloseRefused, 0);
    EXPECT_EQ(g_currentProject, nullptr);
    EXPECT_EQ(::WaitForSingleObject(GetWakeUpEvent(), 0), static_cast<DWORD>(WAIT_OBJECT_0))
        << "the scripts' waits were not ended";
    EndApplication();
}

TEST_F(CloseTest, ACloseBeforeStartUpIsDoneDoesNothing)
{
    std::atomic_ref<int>(g_bStartupScriptDone).store(0);
    CRecordMacro::Push();
    g_bCloseRefused = 5;
    EXPECT_TRUE(CloseKeepsWindow());
    EXPECT_TRUE(asked_.empty()) << asked_.front();
    EXPECT_EQ(g_bCloseRefused, 5);
    EXPECT_EQ(g_bShuttingDown, 0);
    std::atomic_ref<int>(g_bStartupScriptDone).store(1);
}

TEST_F(CloseTest, YesToARunningScriptInterruptsItAndWaitsForItsThread)
{
    StartEndlessScript();
    answer_ = IDYES;
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_FALSE(CloseKeepsWindow());
    // The run has ended, not just been told to, by the time the close is over.
    EXPECT_EQ(RunningScriptCount(), 0);
    EXPECT_TRUE(WaitForScriptThreads(0));
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(5));
    ASSERT_EQ(asked_.size(), 1u) << asked_.back();
    EXPECT_NE(asked_[0].find("is busy either executing a script"), std::string::npos);
    EndApplication();
}

TEST_F(CloseTest, ThePlacementIsKeptAndAMaximisedWindowComesBackMaximisedAtTheOrigin)
{
    // flags, show command, minimised x, y, maximised x, y, normal left, top, right, bottom
    const auto placement = [&] {
        std::vector<long> n;
        std::stringstream in(U8(app_->GetProfileString(u"Settings", u"Main")));
        for (std::string part; std::getline(in, part, ',');) n.push_back(std::stol(part));
        return n;
    };
    CRect window;
    ::GetWindowRect(hwnd_, &window);
    ASSERT_FALSE(::IsZoomed(hwnd_));
    ::ShowWindow(hwnd_, SW_MAXIMIZE);
    ASSERT_TRUE(::IsZoomed(hwnd_));
    CRect maximised;
    ::GetWindowRect(hwnd_, &maximised);
    EXPECT_FALSE(CloseKeepsWindow());
    const std::vector<long> n = placement();
    ASSERT_EQ(n.size(), 10u) << U8(app_->GetProfileString(u"Settings", u"Main"));
    EXPECT_EQ(n[0], WPF_RESTORETOMAXIMIZED);
    EXPECT_EQ(n[1], SW_SHOWMAXIMIZED);
    EXPECT_EQ(n[4], 0);
    EXPECT_EQ(n[5], 0);
    EXPECT_EQ(n[6], 0);
    EXPECT_EQ(n[7], 0);
    EXPECT_EQ(n[8], maximised.Width() - 2 * ::GetSystemMetrics(SM_CXFRAME));
    EXPECT_EQ(n[9], maximised.Height() - 2 * ::GetSystemMetrics(SM_CYFRAME));
    EndApplication();
}

TEST_F(CloseTest, ANormalWindowKeepsItsOwnRectangle)
{
    ::ShowWindow(hwnd_, SW_RESTORE);
    ::MoveWindow(hwnd_, 30, 40, 700, 500, TRUE);
    EXPECT_FALSE(CloseKeepsWindow());
    EXPECT_EQ(U8(app_->GetProfileString(u"Settings", u"Main")).substr(0, 2), "0,");
    EXPECT_NE(U8(app_->GetProfileString(u"Settings", u"Main")).find(",30,40,730,540"), std::string::npos)
        << U8(app_->GetProfileString(u"Settings", u"Main"));
    EndApplication();
}

// A panel hidden by its own close box (not by the View command) is hidden
// at the next start: the exit writes the panels as the close found them.
TEST_F(CloseTest, TheExitWritesThePanelsAsTheCloseFoundThem)
{
    ASSERT_TRUE(Frame()->IsOutputPanelVisible());
    Frame()->ShowControlBar(&Frame()->m_wndOutputPanel, FALSE, FALSE);
    ASSERT_FALSE(Frame()->IsOutputPanelVisible());
    g_bShowOutputPanel = 1;
    const int projectShown = Frame()->IsProjectPanelVisible() ? 1 : 0;
    g_bShowProjectPanel = 1 - projectShown;
    EXPECT_FALSE(CloseKeepsWindow());
    EndApplication();
    EXPECT_EQ(app_->GetProfileInt(u"Preferences", u"ShowOutputPanel", -1), 0);
    EXPECT_EQ(app_->GetProfileInt(u"Preferences", u"ShowProjectPanel", -1), projectShown);
    EXPECT_EQ(app_->GetProfileInt(u"Preferences", u"MDITabsAttached", -1), g_bWindowTabsOnAtClose);
}

// An information panel with a tree form as its page goes with the window,
// once: its tab-button width is written and nothing is deleted twice.
TEST_F(CloseTest, AnInformationPanelWithATreeFormGoesOnceWithTheWindow)
{
    auto* panel =
        reinterpret_cast<CInfoPanel*>(::SendMessage(hwnd_, UM_NEW_INFO_PANEL, reinterpret_cast<WPARAM>(u"Tables"), 0));
    ASSERT_NE(panel, nullptr);
    panel->SetTabButtonsAreaWidth(77);
    FormRequest request;
    request.name = u"Fruit";
    request.kind = u"TreeForm";
    auto* form = reinterpret_cast<CCmdTarget*>(panel->SendMessage(UM_INFOPANEL_NEW_FORM, 0, reinterpret_cast<LPARAM>(&request)));
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(panel->SendMessage(UM_INFOPANEL_ADD_FORM, 0, reinterpret_cast<LPARAM>(form)), reinterpret_cast<LRESULT>(form));
    form->ExternalRelease(); // the maker's reference; the panel holds its own
    EXPECT_FALSE(CloseKeepsWindow());
    EndApplication();
    EXPECT_EQ(app_->GetProfileInt(u"InfoPanel:Tables", u"TabButtonsAreaWidth", -1), 77);
}

// A map file that cannot be written while the program closes is reported
// once, before the window goes; a close whose maps save says nothing.
TEST_F(CloseTest, AMapFileThatCannotBeSavedIsReportedOnceByTheClose)
{
    MakeDir("work/gone");
    CXMapFile* map = OpenMapFile(P("work/gone/Lost.map").c_str());
    ASSERT_NE(map, nullptr);
    VARIANT one;
    VariantInit(&one);
    V_VT(&one) = VT_I4;
    V_I4(&one) = 1;
    map->Add(u"k", &one);
    map->Release();
    // Its folder goes before the close writes it.
    std::filesystem::remove_all(P("work/gone"));
    answer_ = IDOK;
    EXPECT_FALSE(CloseKeepsWindow());
    const std::string report = "One or more errors has occurred during shut down. Please\nsend the Tarvex.log file to ";
    ASSERT_EQ(asked_.size(), 1u);
    EXPECT_EQ(asked_[0].substr(0, report.size()), report);
    EXPECT_EQ(g_bShutdownError, 0) << "reported once";
    EndApplication();
}

TEST_F(CloseTest, TheLastStepOfClosingSentOutsideACloseDoesNothing)
{
    EXPECT_EQ(::SendMessage(hwnd_, UM_FINISH_SHUTDOWN, 0, 0), 0);
    EXPECT_TRUE(::IsWindow(hwnd_));
}

TEST_F(CloseTest, TheEndOfTheSessionSavesModifiedDocumentsUnlessTheUserCancels)
{
    const struct {
        const char* name;
        int answer;  // 0: the default button, as without a display
        bool ends;
    } cases[] = {
        {"Cancel keeps the session", IDCANCEL, false},
        {"the default answer saves", 0, true},
    };
    namespace fs = std::filesystem;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The file's time lies in the past: only a save brings it to now.
        MakeFile("work/session.txt", "as typed\n");
        const fs::path file = N("work/session.txt");
        const auto past = fs::last_write_time(file) - std::chrono::hours(24 * 365);
        fs::last_write_time(file, past);
        CDocument* doc = app_->OpenDocumentFileEx(P("work/session.txt").c_str(), TRUE, TRUE, 0);
        ASSERT_NE(doc, nullptr);
        doc->SetModifiedFlag(TRUE);
        answer_ = c.answer;
        asked_.clear();
        std::atomic<int> ended{-1};
        // The signal bridge asks from a thread of its own.
        std::thread bridge([&] { ended = vesk::EndSessionOfWindows(0); });
        EXPECT_TRUE(dt::PumpUntil([&] { return ended.load() != -1; }, 10000));
        bridge.join();
        EXPECT_EQ(ended.load(), c.ends ? TRUE : FALSE);
        EXPECT_EQ(fs::last_write_time(file) != past, c.ends) << "saved or not";
        EXPECT_EQ(Read("work/session.txt"), "as typed\n");
        ASSERT_EQ(asked_.size(), 1u);
        EXPECT_EQ(asked_[0].rfind("Save changes to", 0), 0u) << asked_[0];
        EXPECT_TRUE(::IsWindow(hwnd_)) << "the process ends, not the window";
        if (!c.ends) {
            EXPECT_EQ(g_bShuttingDown, 0);
            EXPECT_EQ(app_->FindOpenDocument(P("work/session.txt").c_str()), doc);
            doc->SetModifiedFlag(FALSE);
            doc->OnCloseDocument();
        } else {
            EXPECT_EQ(app_->m_pDocManager, nullptr) << "the application has ended";
        }
    }
    EXPECT_EQ(g_bShuttingDown, 1) << "nothing starts once the session ends";
}
