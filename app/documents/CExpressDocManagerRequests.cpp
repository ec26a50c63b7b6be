// The open and exec requests of the shell and of a second start.
#include "app/shell/AppFolders.h"
#include "app/shell/CEditorsCommandLineInfo.h"
#include "app/shared/EventScripts.h"
#include "app/documents/CExpressDocManager.h"
#include "app/documents/FileChecks.h"
#include "app/shared/MainWndMessaging.h"
#include "app/shared/PathRoutines.h"
#include "app/shared/SharedUtilities.h"
#include "app/shell/ShellRequest.h"
#include "app/shell/SingleInstance.h"

#include "platform/base/file.h"
#include "platform/base/fileops.h"
#include "platform/com/oleauto.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/winuser.h"

namespace {

// The main window comes up with the application's show state; the default
// states restore a minimised window and show any other.
void ShowMainWindow()
{
    // Without a main window there is nothing to show, and the request is still carried out.
    const HWND frame = GetMainFrameWindow();
    if (!frame) return;
    CWinApp* app = AfxGetApp();
    // ProcessDDECommand sets the show state to -1 after an open request, so the start-up state
    // applies once and later requests go by the state of the window.
    int show = app ? app->m_nCmdShow : SW_SHOWNORMAL;
    if (show == -1 || show == SW_SHOWNORMAL) show = ::IsIconic(frame) ? SW_RESTORE : SW_SHOW;
    ::ShowWindow(frame, show);
    // A window meant to stay minimised does not take the foreground.
    if (show != SW_MINIMIZE) ::SetForegroundWindow(frame);
}

void LogNotProcessed(LPCTSTR request)
{
    CString entry(u"CExpressDocManager::ProcessDDECommand - Command not processed\n\t");
    entry += request ? request : u"";
    entry += u"\n";
    AppendToLogFile(entry);
}

} // namespace

// The first parse only decides who is responsible, and its result is dropped. Requests of another
// form go to the base class; ours are parsed again by ProcessDDECommand.
BOOL CExpressDocManager::OnDDECommand(LPTSTR lpszCommand)
{
    CEditorsCommandLineInfo probe;
    if (ParseShellRequest(lpszCommand, probe) == ShellRequestKind::notOurs) return CDocManager::OnDDECommand(lpszCommand);
    return ProcessDDECommand(lpszCommand) ? TRUE : FALSE;
}

// Returns 1 for an open or exec request even if the file or script is not found, and 0, with a log
// entry, for any other kind.
int CExpressDocManager::ProcessDDECommand(LPCTSTR request)
{
    CEditorsCommandLineInfo info;
    const ShellRequestKind kind = ParseShellRequest(request, info);
    if (kind != ShellRequestKind::open && kind != ShellRequestKind::exec) {
        LogNotProcessed(request);
        return 0;
    }
    const Host& host = GetHost();
    CWinApp* app = AfxGetApp();

    if (kind == ShellRequestKind::open) {
        ShowMainWindow();
        CString path;
        if (GetOnDiskPath(info.m_strFileName, path) && IsExistingFile(path)) {
            // Goes through the application when this is its own document manager, and otherwise
            // opens the file here directly.
            CDocument* document = app && app->m_pDocManager == this ? app->OpenDocumentFile(path) : OpenFile(path);
            // A negative row means that no position was asked for; a row without a column puts the
            // caret at column 0.
            if (document && info.m_nRow >= 0 && host.placeCaret)
                host.placeCaret(*document, info.m_nRow, info.m_nColumn < 0 ? 0 : info.m_nColumn);
        }
        if (app) app->m_nCmdShow = -1;
        return 1;
    }

    if (info.m_bActivate) ShowMainWindow();
    const CString script = FindExecScript(info.m_strFileName, g_toolsPath);
    if (script.IsEmpty()) return 1;
    if (host.callScriptFunction) {
        host.callScriptFunction(script, info.m_strMethod, info.m_strParameter);
    } else {
        VARIANT argument;
        VariantInit(&argument);
        V_VT(&argument) = VT_BSTR;
        // The variant owns this string, and VariantClear frees it after the call.
        argument.bstrVal = SysAllocString(info.m_strParameter);
        CallScriptFunctionChecked(script, nullptr, info.m_strMethod, &argument, nullptr);
        VariantClear(&argument);
    }
    return 1;
}
