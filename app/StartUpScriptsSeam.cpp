// Least bodies of the start-up and clean-up script runners until the script
// host brings its own: they call OnEvent of the handler file through the
// script cache. Weak, so that the script host's definitions replace them.
#include "app/StartUpScripts.h"

#include "app/AppFolders.h"
#include "app/GlobalObjects.h"
#include "app/OutputLines.h"
#include "mainframe/MainFrameMessages.h"
#include "platform/base/file.h"
#include "platform/base/fileops.h"
#include "platform/com/comutil.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/CWnd.h"
#include "scripting/HostScriptData.h"

#define VESK_SEAM __attribute__((weak))

VESK_SEAM int g_bStartupScriptDone = 0;
VESK_SEAM int g_bNoStartupScript = 0;
VESK_SEAM int g_bScriptingShutDown = 0;

namespace {

CString HandlerPath(LPCTSTR relative) { return g_toolsPath + u"/EventHandlers/" + relative; }

bool Present(const CString& path) { return ::GetFileAttributes(path) != INVALID_FILE_ATTRIBUTES; }

bool RunHandler(const CString& path, VARIANT* result)
{
    // Once RunCleanupScript has set the flag, handlers are refused here, which callers see as a
    // failed run.
    if (g_bScriptingShutDown) return false;
    return RunOnEventScript(std::u16string(LPCTSTR(path)), nullptr, result);
}

void ReportMissing()
{
    CString text;
    text.Format(u"Error: You are missing one or more script files. You will need to reinstall %s to fix this "
                u"problem\r\n",
                kAppName);
    WriteOutput(text, -4);
}

// A missing file is reported, but a handler that is present and fails goes unreported here, as its
// result is dropped.
void RunRequired(LPCTSTR relative)
{
    const CString path = HandlerPath(relative);
    if (!Present(path)) ReportMissing();
    else RunHandler(path, nullptr);
}

void RunOptional(LPCTSTR relative)
{
    const CString path = HandlerPath(relative);
    if (Present(path)) RunHandler(path, nullptr);
}

void SignalMainWindow()
{
    CWinApp* app = AfxGetApp();
    // Start-up may get here before a main window exists or after it is gone, so each link is
    // checked before posting.
    if (app && app->m_pMainWnd && ::IsWindow(app->m_pMainWnd->m_hWnd))
        ::PostMessage(app->m_pMainWnd->m_hWnd, UM_SIGNAL_EVENT, 0, 0);
}

} // namespace

VESK_SEAM void RunInitScript() { RunRequired(u"Startup/onInit.script"); }
VESK_SEAM void RunPreStartupScript() { RunRequired(u"Startup/onPreStartup.script"); }

VESK_SEAM void RunStartupScript()
{
    const CString path = HandlerPath(u"Startup/onStartup.script");
    if (!Present(path)) {
        // An absent script counts as done, and g_bNoStartupScript tells the two cases apart. The
        // main window is not signalled on this path.
        g_bStartupScriptDone = 1;
        g_bNoStartupScript = 1;
        return;
    }
    RunHandler(path, nullptr);
    // The flag is set before the signal is posted, so the main window finds it set when the
    // message arrives. It is set even when the handler failed, or whoever waits for it would wait
    // for ever.
    __atomic_store_n(&g_bStartupScriptDone, 1, __ATOMIC_SEQ_CST);
    SignalMainWindow();
}

VESK_SEAM void RunRestoreScript() { RunOptional(u"Startup/onRestore.script"); }
VESK_SEAM void RunPostStartupScript() { RunOptional(u"Startup/onPostStartup.script"); }

VESK_SEAM bool RunPreCleanupScript()
{
    const CString path = HandlerPath(u"Cleanup/onPreCleanup.script");
    // Without the script there is nobody to object, so closing goes on.
    if (!Present(path)) return true;
    VARIANT result;
    ::VariantInit(&result);
    if (!RunHandler(path, &result)) {
        // A handler that fails must not keep the program from ever closing.
        WriteOutput(u"Error: onPreCleanup.script failed; closing anyway.\r\n", -3);
        return true;
    }
    bool keepOpen = false;
    // Just a clear "false" keeps the program open. An empty, null or error result lets it close,
    // as does a value that cannot be made a boolean. For example, the integer 0 converts to
    // VARIANT_FALSE and keeps it open, while 5 converts to true and closes.
    if (result.vt == VT_BOOL) keepOpen = result.boolVal == VARIANT_FALSE;
    else if (result.vt != VT_EMPTY && result.vt != VT_NULL && result.vt != VT_ERROR) {
        VARIANT b;
        ::VariantInit(&b);
        if (SUCCEEDED(::VariantChangeType(&b, &result, 0, VT_BOOL))) keepOpen = b.boolVal == VARIANT_FALSE;
        ::VariantClear(&b);
    }
    ::VariantClear(&result);
    return !keepOpen;
}

VESK_SEAM void RunCleanupScript()
{
    RunOptional(u"Cleanup/onCleanup.script");
    // Set after the clean-up script has run; set earlier, RunHandler would refuse that very
    // script.
    g_bScriptingShutDown = 1;
}
