/*
 * Keeps the one installed ProjectHost in g_host and makes each project_host step a choice: the
 * host's member when it is set, else the program's own function or global, or a fixed answer.
 * Members are tested on each call, so a newly installed host takes effect at the next step.
 */
#include "app/workspace/ProjectHost.h"

#include "app/shared/EventScripts.h"
#include "app/shared/MainWndMessaging.h"
#include "app/shell/AppSettings.h"

namespace {
ProjectHost g_host;
}

// Assigns into the same object, so a reference taken earlier from GetProjectHost stays valid and
// sees the new members.
void SetProjectHost(ProjectHost host) { g_host = std::move(host); }

const ProjectHost& GetProjectHost() { return g_host; }

namespace project_host {

namespace {
constexpr const char16_t* kProjectChanged = u"project.changed";
const ProjectHost& Host() { return GetProjectHost(); }
} // namespace

void RunNotify(const ProjectHost& host, LPCTSTR script)
{
    if (host.runNotifyScript)
        host.runNotifyScript(script);
    else
        RunNotifyScript(script);
}

bool RunEventBool(LPCTSTR script)
{
    if (Host().runEventScriptBool) return Host().runEventScriptBool(script);
    return RunEventScriptBool(script, nullptr, nullptr, nullptr);
}

void PostProjectChanged(const ProjectHost& host)
{
    if (host.postNotification)
        host.postNotification(kProjectChanged);
    else
        PostNotificationDispatch(nullptr, kProjectChanged);
}

bool ShuttingDown() { return Host().isShuttingDown ? Host().isShuttingDown() : g_bShuttingDown != 0; }

// An empty member counts as agreement, so closing goes on.
bool OpenDocumentsAgreeToClose() { return !Host().saveModifiedDocuments || Host().saveModifiedDocuments(); }

// An empty member means false, which keeps callers from the panel members.
bool HasPanel() { return Host().hasProjectPanel && Host().hasProjectPanel(); }

bool ReloadWorkspace(const ProjectHost& host)
{
    return host.reloadWorkspace ? host.reloadWorkspace() : g_bReloadWorkspace != 0;
}

void SetReloadPath(const CString& path)
{
    if (Host().setReloadWorkspacePath)
        Host().setReloadWorkspacePath(path);
    else
        g_reloadWorkspacePath = path;
}

void PumpMessages()
{
    if (Host().pumpPendingMessages)
        Host().pumpPendingMessages();
    else
        PumpPendingMessages(FALSE);
}

} // namespace project_host
