// The main window as start-up builds it, in this process: its class, menu,
// output area and status bar, the splash window's life and the tip after it,
// closing from the menu, and a picture of it for a look by eye.
#include "app/shell/AppFolders.h"
#include "app/shared/AppServices.h"
#include "app/shell/GlobalObjects.h"
#include "app/shared/MainWndMessaging.h"
#include "app/shell/StartupResources.h"
#include "app/shell/CStopCommand.h"
#include "app/workspace/CWorkspaceDoc.h"
#include "app/shared/OutputLines.h"
#include "app/shell/StartUpScripts.h"
#include "app/shell/CSplashWnd.h"
#include "app/shell/CTheApp.h"
#include "mainframe/CMainFrame.h"
#include "mainframe/MainFrameMessages.h"
#include "platform/base/profile.h"
#include "platform/base/registry.h"
#include "platform/base/wintime.h"
#include "tests/app/AppInstallFixture.h"
#include "tests/platform/base/TempTree.h"
#include "platform/display/GtkDisplay.h"
#include "platform/display/HeadlessTest.h"
#include "platform/mfc/afxres.h"
#include "platform/win/menus/menus.h"
#include "scripting/HostScriptData.h"

#include <atomic>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string U8(const CString& s) { return vesk::Utf16ToUtf8(s.View()); }

std::vector<std::string> MenuTexts(HMENU menu)
{
    std::vector<std::string> out;
    const int n = ::GetMenuItemCount(menu);
    for (int i = 0; i < n; ++i) {
        WCHAR text[128] = {};
        ::GetMenuString(menu, static_cast<UINT>(i), text, 128, MF_BYPOSITION);
        out.push_back(vesk::Utf16ToUtf8(text));
    }
    return out;
}

class MainWindowTest : public AppInstallFixture {
protected:
    CMainFrame* Frame() { return dynamic_cast<CMainFrame*>(app_->m_pMainWnd); }
};

} // namespace

TEST_F(MainWindowTest, StartUpShowsTheMainWindowWithMenuOutputAndStatusBar)
{
    ASSERT_TRUE(app_->InitInstance());
    CMainFrame* frame = Frame();
    ASSERT_NE(frame, nullptr);
    HWND hwnd = frame->m_hWnd;
    EXPECT_EQ(::FindWindow(u"VeskProWindow", nullptr), hwnd);
    EXPECT_TRUE(::IsWindowVisible(hwnd));
    WCHAR title[64] = {};
    ::GetWindowText(hwnd, title, 64);
    EXPECT_EQ(vesk::Utf16ToUtf8(title), "Vesk Pro");
    // The menu is on the menu bar: the frame's GetMenu answers it.
    HMENU menu = frame->GetMenu()->GetSafeHmenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(MenuTexts(menu),
              (std::vector<std::string>{"&File", "&Edit", "&View", "&Tools", "&Window", "&Help"}));
    const std::vector<std::string> file = MenuTexts(::GetSubMenu(menu, 0));
    EXPECT_EQ(file.back(), "E&xit");
    EXPECT_EQ(MenuTexts(::GetSubMenu(menu, 4)),
              (std::vector<std::string>{"More Windows...", "", "&New Window", "&Cascade", "Tile &Horizontally",
                                        "Tile &Vertically", "&Arrange Icons", "C&lose All"}));
    EXPECT_EQ(MenuTexts(::GetSubMenu(menu, 5)).back(), "&About...");
    ASSERT_NE(frame->StatusWindow(), nullptr);
    ASSERT_NE(frame->OutputPanelWindow(), nullptr);

    // The panes share the client area: documents above the output, the
    // status bar at the bottom. The window tabs lie around the documents
    // and take their room.
    RECT client{}, output{}, status{}, mdi{};
    ::GetClientRect(hwnd, &client);
    ::GetWindowRect(frame->OutputPanelWindow(), &output);
    ::GetWindowRect(frame->StatusWindow(), &status);
    ASSERT_TRUE(frame->m_wndTabClient.IsAttached());
    ::GetWindowRect(frame->m_wndTabClient.m_workspace.m_hWnd, &mdi);
    // The output panel's row splitter (8 pixels) lies between.
    EXPECT_EQ(mdi.bottom + 8, output.top);
    EXPECT_EQ(output.bottom, status.top);
    EXPECT_GT(output.bottom - output.top, 40);

    // Output lines arrive from this thread at once, from workers in order.
    // A worker's line is sent to the window, so the worker waits until this
    // thread has appended it: the test pumps until every worker is done.
    WriteOutput(u"first line", -2);
    std::vector<std::thread> workers;
    std::atomic<int> finished{0};
    for (int t = 0; t < 4; ++t)
        workers.emplace_back([t, &finished] {
            for (int i = 0; i < 5; ++i) {
                CString line;
                line.Format(u"worker %d line %d", t, i);
                WriteOutput(line, -2);
            }
            ++finished;
        });
    EXPECT_TRUE(vesk::display::test::PumpUntil([&] { return finished == 4; }, 10000));
    for (auto& w : workers) w.join();
    vesk::display::test::PumpUntilIdle();
    const std::string text = U8(frame->OutputText());
    EXPECT_NE(text.find("first line\r\n"), std::string::npos) << text;
    for (int t = 0; t < 4; ++t) {
        size_t at = 0;
        for (int i = 0; i < 5; ++i) {
            const std::string line = "worker " + std::to_string(t) + " line " + std::to_string(i) + "\r\n";
            const size_t found = text.find(line, at);
            ASSERT_NE(found, std::string::npos) << line << text;
            at = found;
        }
    }

    // A picture of the window for a look by eye (a test artifact).
    const char* dir = std::getenv("VESK_ARTIFACTS");
    const std::string png =
        (dir && *dir ? std::string(dir) : std::filesystem::temp_directory_path().string()) + "/veskpro-main-window.png";
    vesk::display::test::PumpUntilIdle();
    EXPECT_TRUE(vesk::display::test::SaveWindowPng(hwnd, png));

    // File/Exit closes the program and exit saves the settings.
    app_->DestroySplash();
    ::SendMessage(hwnd, WM_COMMAND, ID_APP_EXIT, 0);
    EXPECT_FALSE(::IsWindow(hwnd));
    app_->m_pMainWnd = nullptr;
    app_->ExitInstance();
    EXPECT_EQ(::GetPrivateProfileInt(u"Conversions", u"Count", -1, P("inst/Ide/Data/Vesk Pro.ini").c_str()), 1u);
}

TEST_F(MainWindowTest, TheSplashStaysAboutThreeSecondsAndTheTipFollowsIt)
{
    ASSERT_TRUE(app_->InitInstance());
    ASSERT_TRUE(app_->IsSplashShown());
    const std::u16string ini = P("inst/Ide/Data/Vesk Pro.ini");
    // While the splash is up idle time ends as usual (the program sleeps),
    // and no tip is offered.
    EXPECT_FALSE(app_->OnIdle(2));
    EXPECT_TRUE(app_->IsSplashShown());
    EXPECT_EQ(::GetPrivateProfileInt(u"Tip", u"StartUp", -1, ini.c_str()), static_cast<UINT>(-1));
    // The splash's own timer tick before 3001 ms leaves it up.
    MSG tick{app_->m_pSplashWnd->m_hWnd, WM_TIMER, 1, 0, 0, {}};
    app_->PreTranslateMessage(&tick);
    EXPECT_TRUE(app_->IsSplashShown());
    // The first tick after 3001 ms removes it; the next idle pass offers the tip.
    app_->m_dwSplashShown = ::GetTickCount() - 3001;
    app_->PreTranslateMessage(&tick);
    EXPECT_FALSE(app_->IsSplashShown());
    app_->OnIdle(0);
    EXPECT_EQ(::GetPrivateProfileInt(u"Tip", u"StartUp", -1, ini.c_str()), 1u);
    EXPECT_EQ(app_->m_bTipPending, 0);
}

TEST_F(MainWindowTest, AKeyOrAClickRemovesTheSplashAtOnce)
{
    ASSERT_TRUE(app_->InitInstance());
    ASSERT_TRUE(app_->IsSplashShown());
    MSG msg{Frame()->m_hWnd, WM_LBUTTONDOWN, 0, 0, 0, {}};
    app_->PreTranslateMessage(&msg);
    EXPECT_FALSE(app_->IsSplashShown());
}

TEST_F(MainWindowTest, APreCleanupScriptAnsweringFalseKeepsTheProgramOpen)
{
    MakeFile("inst/Tools/EventHandlers/Cleanup/onPreCleanup.script",
             "!!script\nfunction OnEvent() { return false; }\n!!/script\n");
    ASSERT_TRUE(app_->InitInstance());
    HWND hwnd = Frame()->m_hWnd;
    ::SendMessage(hwnd, WM_CLOSE, 0, 0);
    EXPECT_TRUE(::IsWindow(hwnd));
    EXPECT_EQ(g_bShuttingDown, 0);

    // A handler that fails with an error does not keep it open for ever.
    MakeFile("inst/Tools/EventHandlers/Cleanup/onPreCleanup.script",
             "!!script\nfunction OnEvent() { throw new Error('broken'); }\n!!/script\n");
    ReleaseCachedScript(P("inst/Tools/EventHandlers/Cleanup/onPreCleanup.script"));
    ::SendMessage(hwnd, WM_CLOSE, 0, 0);
    EXPECT_FALSE(::IsWindow(hwnd));
    app_->m_pMainWnd = nullptr;
    app_->ExitInstance();
}

TEST(MainFrameMessages, EveryPrivateMessageHasItsOwnNumber)
{
    const std::vector<UINT> ids = {
        UM_RUN_IDLE_UPDATE, UM_RELOAD_DOCUMENT, UM_GET_FIND_TARGET, UM_ACTIVATE_EDITOR, UM_SET_PROJECT_PROPERTY,
        UM_GET_PROJECT_PROPERTY, UM_REMOVE_PROJECT_PROPERTY, UM_APPEND_OUTPUT, UM_CLEAR_OUTPUT,
        UM_DEFINE_DOCUMENT_TYPE, UM_GET_DOCUMENT_TEMPLATE, UM_POST_SCRIPT_CALL, UM_ADD_CUSTOM_FILE_TYPE,
        UM_SIGNAL_EVENT, UM_MATCH_DOCUMENT_TEMPLATES, UM_GET_LINE_COUNT, UM_POST_INVOKE_CALLBACK, UM_POST_OUTPUT_TEXT,
        UM_DELETE_FILE_LATER, UM_UPDATE_MAIN_TOOLBAR, UM_GET_ACTIVE_DOCUMENT, UM_NEW_DOCUMENT, UM_POST_NAMED_OBJECT,
        UM_FORWARD_KEYDOWN, UM_POST_RUN_EVENT_SCRIPT_TEXT, UM_CHOOSE_DIRECTORY, UM_INPUT_BOX, UM_RUN_SCRIPT_EVENT,
        UM_REGISTER_STOP_COMMAND, UM_POST_LOAD_PROJECT, UM_RELEASE_MUTEX, UM_EDITOR_END_GROUP};
    const std::set<UINT> unique(ids.begin(), ids.end());
    EXPECT_EQ(unique.size(), ids.size());
    for (UINT id : ids) EXPECT_GE(id, static_cast<UINT>(WM_APP));
}

TEST_F(MainWindowTest, MessageBoxesCarryTheProgramsCaptionAndAWarningIcon)
{
    struct Seen {
        std::string caption;
        UINT type = 0;
    } seen;
    AfxMessageBoxHandler old = AfxSetMessageBoxHandler([&](HWND, LPCTSTR, LPCTSTR caption, UINT type) {
        seen = {vesk::Utf16ToUtf8(caption), type};
        return IDOK;
    });
    const struct {
        UINT type, shown;
    } cases[] = {
        {MB_OK, MB_OK | MB_ICONEXCLAMATION},       {MB_YESNO, MB_YESNO | MB_ICONEXCLAMATION},
        {MB_OKCANCEL, MB_OKCANCEL | MB_ICONEXCLAMATION}, {MB_YESNOCANCEL, MB_YESNOCANCEL | MB_ICONEXCLAMATION},
        {MB_RETRYCANCEL, MB_RETRYCANCEL},          {MB_ABORTRETRYIGNORE, MB_ABORTRETRYIGNORE},
        {MB_YESNO | MB_ICONQUESTION, MB_YESNO | MB_ICONQUESTION},
    };
    for (const auto& c : cases) {
        AfxMessageBox(u"text", c.type);
        EXPECT_EQ(seen.caption, "Vesk Pro");
        EXPECT_EQ(seen.type, c.shown) << c.type;
    }
    AfxSetMessageBoxHandler(old);
}

TEST_F(MainWindowTest, AProjectOnTheCommandLineWaitsForTheEndOfStartUp)
{
    MakeFile("work/App.PXV", "");
    app_->m_arguments = {CString(P("work/App.PXV").c_str())};
    ASSERT_TRUE(app_->InitInstance());
    EXPECT_EQ(app_->m_bFileOnCommandLine, 1);
    // Start-up posted the load and emptied its member.
    EXPECT_TRUE(app_->m_strStartupProject.IsEmpty());
    MSG msg;
    ASSERT_TRUE(::PeekMessage(&msg, Frame()->m_hWnd, UM_POST_LOAD_PROJECT, UM_POST_LOAD_PROJECT, PM_NOREMOVE));
    EXPECT_EQ(vesk::Utf16ToUtf8(reinterpret_cast<LPCTSTR>(msg.lParam)), N("work/App.PXV"));
    vesk::display::test::PumpUntilIdle();  // the window frees the path
}

TEST_F(MainWindowTest, ResetAllDataKeepsTheOldDataFolderAsABackup)
{
    ASSERT_TRUE(app_->InitInstance());
    app_->DestroySplash();
    app_->m_pMainWnd->DestroyWindow();
    app_->m_pMainWnd = nullptr;
    g_bResetAllData = 1;
    app_->ExitInstance();
    g_bResetAllData = 0;
    EXPECT_TRUE(Exists("inst/Ide/Data_Backup/Vesk Pro.ini"));
    EXPECT_TRUE(Exists("inst/Ide/Data"));
    EXPECT_FALSE(Exists("inst/Ide/Data/Vesk Pro.ini"));
}

TEST_F(MainWindowTest, ResetPanelsAndSolutionsDeleteTheirFilesAfterTheSave)
{
    MakeFile("inst/Ide/Data/WindowList.map", "x");
    MakeFile("inst/Ide/Data/workspace.map", "x");
    MakeFile("inst/Ide/Data/Solution/a.solution", "x");
    MakeDir("inst/Ide/Data/Solution/keep");
    ASSERT_TRUE(app_->InitInstance());
    app_->DestroySplash();
    app_->m_pMainWnd->DestroyWindow();
    app_->m_pMainWnd = nullptr;
    g_bResetPanels = 1;
    g_bResetSolutions = 1;
    app_->ExitInstance();
    g_bResetPanels = 0;
    g_bResetSolutions = 0;
    for (const char* gone : {"inst/Ide/Data/Vesk Pro.ini", "inst/Ide/Data/WindowList.map", "inst/Ide/Data/workspace.map",
                             "inst/Ide/Data/Solution/a.solution"})
        EXPECT_FALSE(Exists(gone)) << gone;
    EXPECT_TRUE(Exists("inst/Ide/Data/Solution/keep"));
    EXPECT_TRUE(Exists("inst/Ide/Data/SyntaxColors.bin"));
}

TEST_F(MainWindowTest, StartUpRunsItsEventScriptsInOrder)
{
    // Each handler fails with its own name, which the script host reports
    // in the output, so the output shows the order in which they ran.
    for (const char* name : {"Startup/onInit", "Startup/onPreStartup", "Startup/onStartup", "Startup/onRestore",
                             "Startup/onPostStartup"}) {
        const std::string leaf = std::string(name).substr(8);
        MakeFile(std::string("inst/Tools/EventHandlers/") + name + ".script",
                 "!!script\nfunction OnEvent() { throw new Error('ran " + leaf + "'); }\nfunction OnNotify() { throw new "
                 "Error('ran " + leaf + "'); }\n!!/script\n");
    }
    ASSERT_TRUE(app_->InitInstance());
    vesk::display::test::PumpUntilIdle();
    const std::string text = U8(Frame()->OutputText());
    size_t at = 0;
    for (const char* leaf : {"onInit", "onPreStartup", "onStartup", "onRestore", "onPostStartup"}) {
        const size_t found = text.find(std::string("ran ") + leaf, at);
        ASSERT_NE(found, std::string::npos) << leaf << " after offset " << at << ":\n" << text;
        at = found;
    }
    HWND hwnd = Frame()->m_hWnd;
    ::SendMessage(hwnd, WM_CLOSE, 0, 0);
    EXPECT_FALSE(::IsWindow(hwnd));
    app_->m_pMainWnd = nullptr;
    app_->ExitInstance();
}

namespace {

// A long operation that records its stop.
class RecordingStop : public CStopCommand {
public:
    explicit RecordingStop(std::vector<std::string>& log) : CStopCommand(u"op", u"op", DeferRegistration{}), log_(log)
    {
        Register();
    }
    void Stop() override
    {
        log_.push_back("stopped");
        CStopCommand::Stop();
    }
    std::vector<std::string>& log_;
};

} // namespace

TEST_F(MainWindowTest, TheMainWindowIsKnownWhileItLivesAndClosingStopsLongOperations)
{
    ASSERT_TRUE(app_->InitInstance());
    CMainFrame* frame = Frame();
    HWND hwnd = frame->m_hWnd;
    EXPECT_EQ(g_pMainFrame, frame);
    EXPECT_EQ(GetMainFrameWindow(), hwnd);

    // A stop command registers through the main window's message.
    std::vector<std::string> log;
    auto* op = new RecordingStop(log);
    EXPECT_TRUE(CStopCommand::IsRegistered(op));
    EXPECT_EQ(FindStopCommand(u"op"), op);

    // The shared wait is signalled only while somebody waits on it.
    ASSERT_NE(g_appEvents.waitEvent, nullptr);
    ::ResetEvent(g_appEvents.waitEvent);
    g_bStartupScriptDone = 1;
    ::SendMessage(hwnd, UM_SIGNAL_EVENT, 0, 0);
    EXPECT_EQ(::WaitForSingleObject(g_appEvents.waitEvent, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    ::InterlockedIncrement(&g_nSharedWaitWaiters);
    ::SendMessage(hwnd, UM_SIGNAL_EVENT, 0, 0);
    EXPECT_EQ(::WaitForSingleObject(g_appEvents.waitEvent, 0), static_cast<DWORD>(WAIT_OBJECT_0));
    ::InterlockedDecrement(&g_nSharedWaitWaiters);

    // Output posted but not yet taken when the window goes is freed (the
    // sanitizer run would report it otherwise), and later output reaches the log.
    EXPECT_TRUE(PostOutputText(u"never shown"));
    app_->DestroySplash();
    // The close asks before it stops the running operation; the user agrees.
    std::vector<std::string> questions;
    auto old = AfxSetMessageBoxHandler([&](HWND, LPCTSTR text, LPCTSTR, UINT) {
        questions.push_back(U8(text));
        return IDYES;
    });
    ::SendMessage(hwnd, WM_CLOSE, 0, 0);
    AfxSetMessageBoxHandler(old);
    EXPECT_FALSE(::IsWindow(hwnd));
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_NE(questions[0].find("is busy either executing a script"), std::string::npos) << questions[0];
    EXPECT_EQ(log, std::vector<std::string>{"stopped"});
    EXPECT_EQ(g_stopCommands, nullptr);
    EXPECT_EQ(g_pMainFrame, nullptr);
    WriteOutput(u"after the window\r\n");
    app_->m_pMainWnd = nullptr;
    app_->ExitInstance();
    EXPECT_NE(Read("inst/Ide/Data/Tarvex.log").find("after the window"), std::string::npos);
}

TEST_F(MainWindowTest, AProjectThatCannotBeSavedKeepsTheProgramOpen)
{
    MakeFile("work/App.pxv", std::string(4, '\0'));
    ASSERT_TRUE(app_->InitInstance());
    HWND hwnd = Frame()->m_hWnd;
    app_->LoadProject(P("work/App.pxv").c_str());
    ASSERT_NE(g_currentProject, nullptr);
    EXPECT_EQ(app_->FindOpenDocument(P("work/./App.pxv").c_str()), nullptr)
        << "the project is not an editor document";
    EXPECT_EQ(app_->OpenDocumentFileEx(P("work/../work/App.pxv").c_str(), TRUE, TRUE, 0), g_currentProject);

    // The project file's place is taken by a folder: its save fails.
    g_currentProject->SetModifiedFlag(TRUE);
    std::filesystem::remove(P("work/App.pxv"));
    MakeDir("work/App.pxv");
    std::vector<std::string> boxes;
    auto old = AfxSetMessageBoxHandler([&](HWND, LPCTSTR text, LPCTSTR, UINT type) {
        boxes.push_back(vesk::Utf16ToUtf8(text));
        return AppServices::DefaultButton(type);
    });
    app_->DestroySplash();
    ::SendMessage(hwnd, WM_CLOSE, 0, 0);
    EXPECT_TRUE(::IsWindow(hwnd));
    EXPECT_NE(g_currentProject, nullptr);
    EXPECT_EQ(g_bShuttingDown, 0);
    EXPECT_FALSE(boxes.empty());

    // Once it can be saved again the program closes with it.
    std::filesystem::remove(P("work/App.pxv"));
    ::SendMessage(hwnd, WM_CLOSE, 0, 0);
    AfxSetMessageBoxHandler(old);
    EXPECT_FALSE(::IsWindow(hwnd));
    EXPECT_EQ(g_currentProject, nullptr);
    EXPECT_TRUE(Exists("work/App.pxv"));
    app_->m_pMainWnd = nullptr;
    app_->ExitInstance();
}

TEST_F(MainWindowTest, TheServerSwitchesWriteAndRemoveTheRegistrationAndEndTheStart)
{
    const auto appIdValue = [] {
        HKEY key = nullptr;
        if (::RegOpenKeyEx(HKEY_CLASSES_ROOT, u"AppID\\{6DE33CC2-3691-49AD-A2E8-125C983B6386}", 0, KEY_READ, &key) !=
            ERROR_SUCCESS)
            return std::string("<no key>");
        WCHAR buffer[128] = {};
        DWORD size = sizeof(buffer);
        DWORD type = 0;
        ::RegQueryValueEx(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
        ::RegCloseKey(key);
        return vesk::Utf16ToUtf8(buffer);
    };
    for (const auto& [word, expected] : std::vector<std::pair<const char16_t*, std::string>>{
             {u"-Regserver", "Editors"}, {u"-Unregserver", "<no key>"}, {u"/Register", "Editors"},
             {u"-unregister", "<no key>"}}) {
        app_->m_arguments = {CString(word)};
        EXPECT_FALSE(app_->InitInstance()) << vesk::Utf16ToUtf8(word);
        EXPECT_EQ(app_->m_pMainWnd, nullptr);
        EXPECT_EQ(appIdValue(), expected) << vesk::Utf16ToUtf8(word);
        app_->ExitInstance();
    }
}
