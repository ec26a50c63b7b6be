// The start-up and clean-up event scripts, run by the application object and
// the main window on the user-interface thread.
#include "app/shared/EventScripts.h"
#include "app/shared/EventScriptsCall.h"
#include "app/shared/MainWndMessaging.h"
#include "app/shared/OutputLines.h"
#include "platform/base/synch.h"
#include "platform/com/oleauto.h"
#include "scripting/HostScriptData.h"
#include "scripting/objects/ScriptingLifecycle.h"

#include <atomic>

using namespace eventscripts;

namespace {

void ReportMissingScripts()
{
    WriteOutput(u"Error: You are missing one or more script files. You will need to reinstall Vesk Pro to fix this "
                u"problem\r\n",
                -4, nullptr, 1, 1);
}

// OnNotify("") of a life-cycle script; false when the file is missing. The
// handler runs as a stop command, so that a script that never ends can be
// interrupted.
bool NotifyLifecycle(LPCTSTR relative)
{
    const CString script = ResolveEventScriptPath(relative);
    if (script.IsEmpty()) return false;
    Arg empty(u"");
    const VARIANT* args[1] = {&empty.v};
    Invoke(script, u"OnNotify", args, 1, nullptr, true);
    return true;
}

} // namespace

void RunInitScript()
{
    if (!NotifyLifecycle(EventScript::Init)) ReportMissingScripts();
}

void RunPreStartupScript()
{
    if (!NotifyLifecycle(EventScript::PreStartup)) ReportMissingScripts();
}

void RunStartupScript()
{
    if (!NotifyLifecycle(EventScript::Startup)) {
        std::atomic_ref<int>(g_bStartupScriptDone).store(1);
        g_bNoStartupScript = 1;
        return;
    }
    std::atomic_ref<int>(g_bStartupScriptDone).store(1);
    PostToMainFrame(UM_SIGNAL_EVENT, 0, 0);
}

void RunRestoreScript() { NotifyLifecycle(EventScript::Restore); }

void RunPostStartupScript() { NotifyLifecycle(EventScript::PostStartup); }

bool RunPreCleanupScript()
{
    const CString script = ResolveEventScriptPath(EventScript::PreCleanup);
    if (script.IsEmpty() || g_bScriptingShutDown) return true;
    Arg answer;
    if (!Invoke(script, u"OnEvent", nullptr, 0, &answer.v, true)) {
        // The script host has reported the error. A broken handler must not
        // keep the program from ever closing.
        WriteLocatedMessage(0, u"the clean-up handler failed; closing goes on", script, -2, nullptr, 1);
        return true;
    }
    const VARTYPE vt = V_VT(&answer.v);
    if (vt == VT_EMPTY || vt == VT_NULL || vt == VT_ERROR) return true; // no answer: nothing to keep open for
    VARIANT b;
    VariantInit(&b);
    if (FAILED(VariantChangeType(&b, &answer.v, 0, VT_BOOL))) return true;
    return b.boolVal != VARIANT_FALSE;
}

void RunCleanupScript()
{
    NotifyLifecycle(EventScript::Cleanup);
    g_bScriptingShutDown = 1;
    // Scripts, map files (saved), globals and breakpoints go, in that order.
    ReleaseScriptingResources();
}
