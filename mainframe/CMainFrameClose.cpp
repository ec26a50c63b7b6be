// Closing the main window and ending the program.
//
// A close asks what it must (a macro recording, busy loaders, stop
// commands, running scripts), lets the clean-up script and the projects
// refuse, saves the documents, drops the requests still queued, saves the
// window's state and then takes the window down. Every refusal leaves the
// program as it was, apart from the close-refused flag that the questions
// set.
#include "scripting/ScheduledCall.h" // Application object
#include "mainframe/CMainFrame.h"
// Spelling
#include "editor/view/SpellingEngineBinding.h"
// Spelling end

#include "scriptobjects/ui/CInfoPanel.h"

#include "app/documents/CExpressDocManager.h"
#include "app/shared/MainWndMessaging.h"
#include "app/shared/WindowTabHold.h"
#include "app/shared/OutputLines.h"
#include "app/shared/CXMapFile.h"
#include "app/shared/WakeUpEvent.h"
#include "app/shell/AppSettings.h"
#include "app/shell/CStopCommand.h"
#include "app/shell/GlobalObjects.h"
#include "app/shell/StartUpScripts.h"
#include "app/shell/StartupResources.h"
#include "browser/HelpIndexLoader.h"
#include "editor/document/CEditorsDoc.h"
#include "editor/document/DocumentHooks.h"
#include "mainframe/MainFrameMessages.h"
#include "mainframe/MainFramePayloads.h"
#include "mainframe/dialogs/CFullScreenHandler.h"
#include "mainframe/frames/CPadFrame.h"
#include "projects/ftp/FtpUploadThread.h"
#include "projects/views/ProjectThreadData.h"
#include "platform/base/stringtable.h"
#include "platform/base/synch.h"
#include "platform/base/wintime.h"
#include "platform/mfc/CControlBar.h"
#include "platform/win/sysparams.h"
#include "platform/win/winuser.h"
#include "scripting/CRecordMacro.h"
#include "scripting/CXApplication.h"
#include "scripting/CXScript.h"

#include <atomic>
#include <cstdio>
#include <iterator>

namespace {

// The questions of a close; each follows the product name.
constexpr LPCTSTR kAskRecording = u" is recording a macro.\nDo you want to end macro recording and exit now?";
constexpr LPCTSTR kAskHelpLoaderBusy =
    u" is busy. If you exit now you will \ninterrupt current processing and will likely cause a crash.\nDo you "
    u"want to exit now?";
constexpr LPCTSTR kAskStopCommands =
    u" is busy either executing a script or has one or \nmore child processes. If you exit now you will "
    u"\ninterrupt current processing. \n\nDo you want to exit now?";
constexpr LPCTSTR kAskRunningScript =
    u" is busy executing a script. If you exit now you will \ninterrupt current processing and will likely cause "
    u"a crash.\nUnless the script has stopped responding, we recommend that\nyou let it finish. Do you want to "
    u"exit now?";
constexpr LPCTSTR kAskUploading =
    u" is uploading documents. If you exit now your site will not be updated. \n\nDo you want to exit now?";

// The address that the shut-down error message names.
constexpr UINT kSupportAddressString = 61600;
const vesk::StringTableEntry kCloseStrings[] = {{kSupportAddressString, u"support@veskpro.example"}};
const bool kCloseStringsRegistered = (vesk::RegisterStringTable(kCloseStrings, std::size(kCloseStrings)), true);

CString SupportAddress()
{
    CString text;
    text.LoadString(kSupportAddressString);
    return text;
}

// How long a close waits for the script runs it interrupted.
constexpr DWORD kScriptJoinMs = 5000;
// How long running uploads of saved files may hold up the exit.
constexpr DWORD kUploadWaitMs = 3000;

bool AskToGoOn(LPCTSTR question)
{
    return AfxMessageBox(CString(kAppName) + question, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

bool StartupDone() { return std::atomic_ref<int>(g_bStartupScriptDone).load() != 0; }

CExpressDocManager* DocManager()
{
    CWinApp* app = AfxGetApp();
    return app ? dynamic_cast<CExpressDocManager*>(app->m_pDocManager) : nullptr;
}

// Threads that wait for the program's wake-up event or for the shared wait
// of scripts are let go.
void ReleaseWaitingThreads()
{
    SignalWakeUpEvent();
    if (g_appEvents.waitEvent) ::SetEvent(g_appEvents.waitEvent);
}

// The script runs that a close interrupted end, or the time is up. Their
// threads may send to this window while they wind down: the wait serves
// those sends.
void JoinInterruptedScriptRuns()
{
    const DWORD until = ::GetTickCount() + kScriptJoinMs;
    while (!WaitForScriptThreads(0)) {
        const LONG left = static_cast<LONG>(until - ::GetTickCount());
        if (left <= 0) break;
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, left < 20 ? left : 20, QS_ALLINPUT);
        MSG msg;
        ::PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
}

// Serves what is queued for this thread, also what threads that are ending
// send meanwhile, until nothing is left (bounded, so that a thread that
// keeps posting cannot hold the close).
void DrainQueue()
{
    MSG msg;
    for (int round = 0; round < 100; ++round) {
        if (!::PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE)) return;
        if (msg.message == WM_QUIT) return;
        PumpPendingMessages(TRUE);
    }
}

// The window's placement as the next start restores it: a maximised window
// comes back maximised, over a normal rectangle of the size it had, at (0, 0).
void StorePlacement(CWnd& frame)
{
    WINDOWPLACEMENT wp{};
    wp.length = sizeof wp;
    if (!frame.GetWindowPlacement(&wp)) return;
    if (frame.IsZoomed()) {
        CRect window;
        frame.GetWindowRect(&window);
        wp.flags |= WPF_RESTORETOMAXIMIZED;
        wp.ptMaxPosition = {0, 0};
        wp.rcNormalPosition = {0, 0, window.Width() - 2 * ::GetSystemMetrics(SM_CXFRAME),
                               window.Height() - 2 * ::GetSystemMetrics(SM_CYFRAME)};
    }
    CMainFrame::SaveMainPlacement(wp);
}

void StorePanelSize(HWND panel, LPCTSTR width, LPCTSTR height)
{
    if (!panel || !::IsWindow(panel)) return;
    CRect r;
    ::GetWindowRect(panel, &r);
    AfxGetApp()->WriteProfileInt(u"Settings", width, r.Width());
    AfxGetApp()->WriteProfileInt(u"Settings", height, r.Height());
}

} // namespace

void CMainFrame::OnClose()
{
    if (!StartupDone() || g_bShuttingDown) return;
    if (CRecordMacro::Active() && !AskToGoOn(kAskRecording)) return;
    // The window's place as it is kept is the one before full screen.
    if (g_fullScreenHandler.IsFullScreen()) g_fullScreenHandler.Leave(this);
    // Application object: the close ends the recording.
    if (CRecordMacro::Active()) {
        CRecordMacro::EndAll();
        EnableRecordPane(FALSE);
    }
    g_bCloseRefused = 0;
    if (g_bHelpLoaderBusy && !AskToGoOn(kAskHelpLoaderBusy)) {
        g_bCloseRefused = 1;
        return;
    }
    if (!RunPreCleanupScript()) return;
    if (g_stopCommands) {
        if (!AskToGoOn(kAskStopCommands)) {
            g_bCloseRefused = 1;
            return;
        }
        StopAllCommands();
    }
    // Runs left alone would go on under a program that tears down its
    // documents and windows: they are interrupted, and waited for below.
    bool interrupted = false;
    if (RunningScriptCount() > 0) {
        if (!AskToGoOn(kAskRunningScript)) {
            g_bCloseRefused = 1;
            return;
        }
        InterruptAllScriptRuns();
        interrupted = true;
    }
    // No automation client outside this process can hold objects of the
    // program here, so nothing needs asking before the teardown.

    g_bDocumentsSaved = 0;
    g_bShuttingDown = 1;
    // Application object: calls scheduled by scripts end without running.
    KillScheduledCalls();
    const auto refuse = [] {
        g_bShuttingDown = 0;
        g_bCloseRefused = 1;
        // Later waits wait again.
        ResetWakeUpEvent();
    };
    CWinApp* app = AfxGetApp();
    const bool mainWindow = app && app->m_pMainWnd == this;
    CExpressDocManager* manager = DocManager();
    if (mainWindow && manager && !manager->CanCloseProjects()) return refuse();
    // Work that the projects started as they closed (uploads).
    if (g_stopCommands) {
        if (!AskToGoOn(kAskUploading)) return refuse();
        while (StopNewestCommand()) {
        }
    }
    ReleaseWaitingThreads();
    if (interrupted) JoinInterruptedScriptRuns();

    g_bOutputPanelShownAtClose = IsOutputPanelVisible();
    g_bProjectPanelShownAtClose = IsProjectPanelVisible();
    g_bWindowTabsOnAtClose = m_wndTabClient.IsAttached() ? 1 : 0;
    // The application's exit writes these preferences: they start the next
    // run as this one ends, however the panels were shown or hidden.
    g_bShowOutputPanel = g_bOutputPanelShownAtClose;
    g_bShowProjectPanel = g_bProjectPanelShownAtClose;
    g_bMDITabsAttached = g_bWindowTabsOnAtClose;
    if (mainWindow && !g_bDocumentsSaved && !app->SaveAllModified()) return refuse();

    // Requests still queued are not served any more: their records are freed.
    PurgePostedPayloads(m_hWnd);
    m_customizeManager.SaveAllPages();
    // Tab view container: the width of the output panel's tab row.
    m_wndOutputPanel.Container().SaveState(u"OutputWindow");
    if (manager) manager->SaveTemplateSettings();
    RunCleanupScript();
    StorePlacement(*this);
    StorePanelSize(OutputPanelWindow(), u"OutputWindowWidth", u"OutputWindowHeight");
    StorePanelSize(m_wndProjectPanel.m_hWnd, u"ProjectWindowWidth", u"ProjectWindowHeight");
    // The trees' workers stop (their expanded folders written) and are given
    // time to end: they may still send to the trees while they wind down.
    if (m_wndProjectPanel.m_hWnd) {
        m_wndProjectPanel.SaveTabVisibility(nullptr);
        WaitForProjectWorkers(kScriptJoinMs);
    }
    // Uploads of saved files are no stop commands: they get a short time to
    // finish; the site keeps its old file for any abandoned after it.
    WaitForFtpUploads(kUploadWaitMs);
    // Bar state
    SaveBarStates();
    // Spelling
    SaveSpellingOptions();
    // Spelling end
    g_bStartupComplete = 0;
    // Shut-down error
    // The map files the scripts and the state above changed are written now,
    // so that a failed save is reported while there is a window to say it.
    FlushMapFiles();
    // Shut-down error end
    OnFinishShutdown(0, 0);
}

LRESULT CMainFrame::OnFinishShutdown(WPARAM, LPARAM)
{
    // Only the close's own last step: sent at any other time it would take
    // the window down without any question or save.
    if (!g_bShuttingDown) return 0;
    if (g_bShutdownError) {
        AfxMessageBox(CString(u"One or more errors has occurred during shut down. Please\nsend the Tarvex.log file to ") +
                          SupportAddress() + u".",
                      MB_OK);
        g_bShutdownError = 0;
    }
    CloseOutputTabs();
    CloseInfoPanels();
    // Hot keys
    SaveHotkeys();
    const HWND self = m_hWnd;
    CWinApp* app = AfxGetApp();
    if (app && app->m_pMainWnd == this) {
        app->HideApplication();
        HoldWindowTabs();
        app->CloseAllDocuments(FALSE);
        ReleaseWindowTabs();
        // Closing the documents may have taken the window with it.
        if (!::IsWindow(self)) return 0;
    }
    DrainQueue();
    if (!::IsWindow(self)) return 0;
    // The script toolbars whose destruction was asked for while closing:
    // bars, windows of this thread.
    while (!m_toolbarsToDelete.IsEmpty()) {
        auto* bar = static_cast<CControlBar*>(m_toolbarsToDelete.RemoveHead());
        if (bar->m_hWnd && ::IsWindow(bar->m_hWnd)) bar->DestroyWindow();
        delete bar;
    }
    if (m_wndProjectPanel.m_hWnd) DrainQueue();
    if (::IsWindow(self)) DestroyWindow();
    return 0;
}

void CMainFrame::CloseOutputTabs()
{
    // The tab files are written as the tabs close.
    if (m_wndOutputPanel.m_hWnd) m_wndOutputPanel.CloseAllTabs();
}

void CMainFrame::CloseInfoPanels()
{
    CWinApp* app = AfxGetApp();
    while (!m_infoPanels.IsEmpty()) {
        auto* panel = static_cast<CInfoPanel*>(m_infoPanels.RemoveHead());
        // Its key names its profile section.
        if (app) app->WriteProfileInt(panel->GetName(), u"TabButtonsAreaWidth", panel->GetTabButtonsAreaWidth());
        if (g_pShowingInfoPanel == panel) g_pShowingInfoPanel = nullptr;
        panel->CloseAllPanes();
        // Deleted here, not by its window's end as well.
        panel->m_bAutoDelete = FALSE;
        if (panel->m_hWnd) panel->DestroyWindow();
        delete panel;
    }
}

void CMainFrame::OnEndSession(BOOL bEnding)
{
    if (bEnding) {
        g_bShuttingDown = 1;
        // Application object: calls scheduled by scripts end without running.
        KillScheduledCalls();
        ReleaseWaitingThreads();
        if (CExpressDocManager* manager = DocManager()) {
            manager->SaveTemplateSettings();
            // The project or solution is written and closed before the
            // clean-up lets go of the build types its builds refer to, as
            // the close does.
            manager->CloseWorkspace();
        }
        RunCleanupScript();
        // Hot keys
        SaveHotkeys();
        // The same short wait for uploads as at the close, while the "FTP"
        // tab they write to is still there.
        WaitForFtpUploads(kUploadWaitMs);
        // The tabs write their files now, while the output document type
        // they point at still exists: the framework's handling below ends
        // the application and its document types.
        CloseOutputTabs();
        std::fflush(nullptr);
    }
    CMDIFrameWnd::OnEndSession(bEnding);
}

void CMainFrame::OnDestroy()
{
    if (g_pMainFrame == this) {
        g_pMainFrame = nullptr;
        g_pfnIsActiveEditorDocument = nullptr;
        g_pfnPostReloadDocument = nullptr;
        g_pfnAskReloadChoice = nullptr;
        g_pfnDeleteFileLater = nullptr;
    }
    g_fullScreenHandler.DestroyCloseWindow();
    // Child frames: the show state the documents' windows had last.
    CPadFrame::SaveShowCmd();
    // Application object: the private clipboard does not outlive the window.
    ClearPrivateClipboard();
    // Output after this window is gone still reaches the log.
    SetOutputSink(LogFileOutputSink());
    // Posts still queued for this window die with it: their records are
    // freed as their receivers would have.
    PurgePostedPayloads(m_hWnd);
    CMDIFrameWnd::OnDestroy();
}

void CMainFrame::OnNcDestroy()
{
    // What the child windows posted while they were torn down.
    PurgePostedPayloads(m_hWnd);
    CMDIFrameWnd::OnNcDestroy();
}
