#include "mainframe/ProjectPanelHosts.h"

#include "app/workspace/CWorkspaceDoc.h"
#include "app/workspace/ProjectHost.h"
#include "editor/view/CSourceEdit.h"
#include "platform/mfc/CMDIChildWnd.h"
#include "platform/mfc/CMDIFrameWnd.h"
#include "platform/mfc/CWinApp.h"
#include "projects/CProjectPanel.h"
#include "projects/CXBrowser.h"
#include "projects/IPackage.h"
#include "projects/views/ProjectViewHost.h"
#include "scripting/CXScript.h"
#include "scripting/HostScriptData.h"
#include "scripting/objects/ApplicationMemberTable.h"
#include "scripting/objects/HostPreferences.h"

namespace {

// The packages of a project as the trees take them: those that are file
// sets (every package of a project is).
PackageList PackagesOf(CWorkspaceDoc& project)
{
    PackageList packages;
    for (int i = 0; i < project.GetPackageCount(); ++i)
        if (auto* package = dynamic_cast<IPackage*>(project.GetPackage(i))) packages.push_back(package);
    return packages;
}

} // namespace

void InstallProjectPanelHosts(CProjectPanel&)
{
    ProjectViewHost views;
    views.preference = [](LPCTSTR name, bool fallback) {
        bool value = fallback;
        return PreferenceValue(name, value) ? value : fallback;
    };
    views.updateLockEvent = []() -> HANDLE { return WorkspacePanelUpdateLocked() ? WorkspacePanelUpdateEvent() : nullptr; };
    views.runDoCommand = [](const CString& path) { RunDoCommand(std::u16string(path.View()), 0, nullptr); };
    views.insertIntoActiveEditor = [](const CString& path) {
        auto* main = dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd());
        CMDIChildWnd* child = main && ::IsWindow(main->m_hWnd) ? main->MDIGetActive() : nullptr;
        auto* editor = child ? dynamic_cast<CSourceEdit*>(child->GetActiveView()) : nullptr;
        if (!editor) return false;
        editor->InsertFile(path);
        editor->SetFocus();
        return true;
    };
    SetProjectViewHost(std::move(views));

    ProjectHost host = GetProjectHost();
    host.hasProjectPanel = [] { return g_pProjectPanel != nullptr; };
    host.attachProject = [](CWorkspaceDoc& project) {
        if (g_pProjectPanel) g_pProjectPanel->AddProjectPackages(PackagesOf(project));
        return true;
    };
    host.detachProject = [](CWorkspaceDoc& project) {
        if (g_pProjectPanel) g_pProjectPanel->RemoveProjectPackages(PackagesOf(project));
    };
    host.addPackageItem = [](CProjectPackage& package) {
        if (auto* files = dynamic_cast<IPackage*>(&package); files && g_pProjectPanel) g_pProjectPanel->AddPackage(files);
    };
    host.removePackageItem = [](CProjectPackage& package) {
        if (auto* files = dynamic_cast<IPackage*>(&package); files && g_pProjectPanel) g_pProjectPanel->RemovePackage(files);
    };
    SetProjectHost(std::move(host));
    SetBrowserObjectMaker(&CXBrowser::Make);
}
