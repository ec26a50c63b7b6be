// Closing the main window and ending the program.
#include "mainframe/CMainFrame.h"

#include "app/shared/MainWndMessaging.h"
#include "mainframe/MainFrameMessages.h"
#include "mainframe/MainFramePayloads.h"
#include "app/documents/CExpressDocManager.h"
#include "app/shared/OutputLines.h"
#include "app/shell/CStopCommand.h"
#include "app/shell/CTheApp.h"
#include "app/shell/GlobalObjects.h"
#include "app/shell/StartUpScripts.h"
#include "editor/document/DocumentHooks.h"
#include "mainframe/dialogs/CFullScreenHandler.h"

void CMainFrame::OnClose()
{
    if (g_bShuttingDown) return;
    g_bShuttingDown = 1;
    if (!RunPreCleanupScript()) {
        g_bShuttingDown = 0;
        return;
    }
    CWinApp* app = AfxGetApp();
    if (app && app->m_pMainWnd == this) {
        // The open project is saved and closed first; a failed save or a
        // refused close keeps the program open with the project.
        auto* manager = dynamic_cast<CExpressDocManager*>(app->m_pDocManager);
        if ((manager && !manager->CanCloseProjects()) || !app->SaveAllModified()) {
            g_bShuttingDown = 0;
            return;
        }
    }
    // The window's place as it is kept is the one before full screen.
    if (g_fullScreenHandler.IsFullScreen()) g_fullScreenHandler.Leave(this);
    StopAllCommands();
    RunCleanupScript();
    g_bStartupComplete = 0;
    // Requests still queued are not served any more: their records are freed.
    PurgePostedPayloads(m_hWnd);
    const HWND self = m_hWnd;
    CMDIFrameWnd::OnClose();  // the frame is deleted with its window
    if (::IsWindow(self)) g_bShuttingDown = 0;  // something kept the window
}

void CMainFrame::OnDestroy()
{
    if (g_pMainFrame == this) {
        g_pMainFrame = nullptr;
        g_pfnIsActiveEditorDocument = nullptr;
    }
    g_fullScreenHandler.DestroyCloseWindow();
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

LRESULT CMainFrame::OnFinishShutdown(WPARAM wParam, LPARAM lParam) { return Unserved(UM_FINISH_SHUTDOWN, wParam, lParam); }
