// The private messages that run script calls and event scripts, wait, signal
// and serve small requests (files to delete, keys, processes, the stop list).
#include "mainframe/CMainFrame.h"

#include "app/shared/MainWndMessaging.h"
#include "mainframe/MainFrameMessages.h"
#include "mainframe/MainFramePayloads.h"
#include "app/shell/CStopCommand.h"
#include "app/shell/CTheApp.h"
#include "app/shell/StartupResources.h"
#include "app/templates/CEditorMultiDocTemplate.h"
#include "app/shell/StartUpScripts.h"
#include "app/shell/GlobalObjects.h"
#include "platform/base/fileops.h"

LRESULT CMainFrame::Unserved(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (HasPostedPayload(message)) ReleasePostedPayload(message, wParam, lParam);
    return 0;
}

LRESULT CMainFrame::OnDeleteFileLater(WPARAM wParam, LPARAM lParam)
{
    if (auto* request = reinterpret_cast<DeleteFileLaterRequest*>(lParam)) ::DeleteFile(request->fileName);
    ReleasePostedPayload(UM_DELETE_FILE_LATER, wParam, lParam);
    return 0;
}


LRESULT CMainFrame::OnRunScriptEvent(WPARAM, LPARAM lParam)
{
    RunPostedScriptEvent(reinterpret_cast<PostedScriptEvent*>(lParam));
    return 0;
}

LRESULT CMainFrame::OnRegisterStopCommand(WPARAM wParam, LPARAM lParam) { return LinkStopCommand(wParam, lParam); }

LRESULT CMainFrame::OnReleaseMutex(WPARAM, LPARAM)
{
    if (CTheApp* app = TheApp()) app->ReleaseInstanceMutex();
    return 0;
}

LRESULT CMainFrame::OnSignalEvent(WPARAM, LPARAM)
{
    // The shared wait is an auto-reset event: set for nobody, it would
    // release the next wait too early.
    if (g_bStartupScriptDone && g_nSharedWaitWaiters > 0 && g_appEvents.waitEvent) ::SetEvent(g_appEvents.waitEvent);
    return 0;
}

LRESULT CMainFrame::OnPackMenuNotify(WPARAM wParam, LPARAM lParam) { return Unserved(UM_PACK_MENU_NOTIFY, wParam, lParam); }
LRESULT CMainFrame::OnTerminateProcess(WPARAM wParam, LPARAM lParam) { return Unserved(UM_TERMINATE_PROCESS, wParam, lParam); }
LRESULT CMainFrame::OnRunIdleUpdate(WPARAM wParam, LPARAM lParam) { return Unserved(UM_RUN_IDLE_UPDATE, wParam, lParam); }
LRESULT CMainFrame::OnPostScriptCall(WPARAM wParam, LPARAM lParam) { return Unserved(UM_POST_SCRIPT_CALL, wParam, lParam); }
LRESULT CMainFrame::OnDdeExecute(WPARAM wParam, LPARAM lParam) { return Unserved(UM_DDE_EXECUTE, wParam, lParam); }
LRESULT CMainFrame::OnSetWaitCursor(WPARAM wParam, LPARAM lParam) { return Unserved(UM_SET_WAIT_CURSOR, wParam, lParam); }
LRESULT CMainFrame::OnRunEventScriptText(WPARAM wParam, LPARAM lParam) { return Unserved(UM_RUN_EVENT_SCRIPT_TEXT, wParam, lParam); }
LRESULT CMainFrame::OnCallScriptInt(WPARAM wParam, LPARAM lParam) { return Unserved(UM_CALL_SCRIPT_INT, wParam, lParam); }
LRESULT CMainFrame::OnInvokeCallback(WPARAM wParam, LPARAM lParam) { return Unserved(UM_INVOKE_CALLBACK, wParam, lParam); }
LRESULT CMainFrame::OnPostInvokeCallback(WPARAM wParam, LPARAM lParam) { return Unserved(UM_POST_INVOKE_CALLBACK, wParam, lParam); }
LRESULT CMainFrame::OnPostRunScript(WPARAM wParam, LPARAM lParam) { return Unserved(UM_POST_RUN_SCRIPT, wParam, lParam); }
LRESULT CMainFrame::OnRunScriptForWindow(WPARAM wParam, LPARAM lParam) { return Unserved(UM_RUN_SCRIPT_FOR_WINDOW, wParam, lParam); }
LRESULT CMainFrame::OnWaitWithMessages(WPARAM wParam, LPARAM lParam) { return Unserved(UM_WAIT_WITH_MESSAGES, wParam, lParam); }
LRESULT CMainFrame::OnDeferredCall(WPARAM wParam, LPARAM lParam) { return Unserved(UM_DEFERRED_CALL, wParam, lParam); }
LRESULT CMainFrame::OnPostNamedObject(WPARAM wParam, LPARAM lParam) { return Unserved(UM_POST_NAMED_OBJECT, wParam, lParam); }
LRESULT CMainFrame::OnSendKey(WPARAM wParam, LPARAM lParam) { return Unserved(UM_SEND_KEY, wParam, lParam); }
LRESULT CMainFrame::OnPostRunEventScriptText(WPARAM wParam, LPARAM lParam) { return Unserved(UM_POST_RUN_EVENT_SCRIPT_TEXT, wParam, lParam); }
LRESULT CMainFrame::OnForwardToWindow(WPARAM wParam, LPARAM lParam) { return Unserved(UM_FORWARD_TO_WINDOW, wParam, lParam); }
LRESULT CMainFrame::OnPostEventScriptArgs(WPARAM wParam, LPARAM lParam) { return Unserved(UM_POST_EVENT_SCRIPT_ARGS, wParam, lParam); }
LRESULT CMainFrame::OnApplicationNotice(WPARAM wParam, LPARAM lParam) { return Unserved(UM_APPLICATION_NOTICE, wParam, lParam); }
LRESULT CMainFrame::OnReserved8a50(WPARAM wParam, LPARAM lParam) { return Unserved(UM_RESERVED_8A50, wParam, lParam); }
LRESULT CMainFrame::OnReserved8a51(WPARAM wParam, LPARAM lParam) { return Unserved(UM_RESERVED_8A51, wParam, lParam); }
LRESULT CMainFrame::OnReserved8a59(WPARAM wParam, LPARAM lParam) { return Unserved(UM_RESERVED_8A59, wParam, lParam); }
