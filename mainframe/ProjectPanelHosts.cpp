/*
 * Wires the project panel and the workspace to each other through two tables of callbacks.
 * InstallProjectPanelHosts builds a ProjectViewHost, by which the project views reach preferences,
 * scripts, the active source editor and hot keys. It then puts the panel's entries into the
 * ProjectHost, by which projects and solutions announce that packages come and go. The latter look
 * at g_pProjectPanel at the moment of the call, so without a panel they pass nothing on.
 */
#include "mainframe/ProjectPanelHosts.h"

#include "app/workspace/CWorkspaceDoc.h"
#include "app/workspace/ProjectHost.h"
#include "editor/view/CSourceEdit.h"
#include "mainframe/MainFrameMessages.h"
#include "mainframe/SchemeItemDrawing.h"
#include "mainframe/dialogs/CHotkey.h"
#include "platform/mfc/CMDIChildWnd.h"
#include "platform/mfc/CMDIFrameWnd.h"
#include "platform/mfc/CWinApp.h"
#include "projects/CProjectPanel.h"
#include "projects/CSolutionDoc.h"
#include "projects/CXBuild.h"
#include "projects/CXBrowser.h"
#include "projects/IPackage.h"
#include "projects/views/ProjectViewHost.h"
#include "scripting/CXScript.h"
#include "scripting/HostScriptData.h"
#include "scripting/objects/ApplicationMemberTable.h"
#include "scripting/objects/HostPreferences.h"
#include "scriptobjects/data/CXCommand.h"

namespace {

// The packages of a project as the trees take them: those that are file
// sets (every package of a project is).
PackageList PackagesOf(CWorkspaceDoc& project)
{
    PackageList packages;
    // A package that is no IPackage gives null in the cast and is left out; the others keep the
    // project's order.
    for (int i = 0; i < project.GetPackageCount(); ++i)
        if (auto* package = dynamic_cast<IPackage*>(project.GetPackage(i))) packages.push_back(package);
    return packages;
}

// Hands the builds of a solution, each a file set of its own, to a panel
// call; the solution's list comes with a reference on every build, which is
// given back once the panel has taken what it keeps.
template <typename Call> void WithBuildsOf(CSolutionDoc& solution, Call call)
{
    // Two lists are kept: `builds`, without nulls, is what the panel sees, while `held` remembers
    // the references to give back. Releasing comes after the call, since ours may be the last
    // reference to a build.
    const std::vector<CXBuild*> held = solution.GetBuilds();
    PackageList builds(held.begin(), held.end());
    std::erase(builds, nullptr);
    call(builds);
    for (CXBuild* build : held)
        if (build) build->Release();
}

// Gives null at whichever step fails: no MDI main window, its handle already gone, no active
// child, or an active view of another kind.
CSourceEdit* ActiveSourceEditor()
{
    auto* main = dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd());
    CMDIChildWnd* child = main && ::IsWindow(main->m_hWnd) ? main->MDIGetActive() : nullptr;
    return child ? dynamic_cast<CSourceEdit*>(child->GetActiveView()) : nullptr;
}

// The hot key of a tool: its command of the main table, named after the
// file, is made, changed or cleared as the user chooses in the hot-key
// dialog; a marked command is kept among the saved hot keys.
bool EditToolHotkey(const CString& path, const CString& label, bool isScript)
{
    CWnd* main = AfxGetMainWnd();
    if (!main || !::IsWindow(main->m_hWnd)) return false;
    // Both strings travel as bare pointers inside the messages, so they must live until the last
    // SendMessage has returned. A path "a.script" gives the command name "a.script:hotkey".
    const CString set(u".main");
    const CString name = path + u":hotkey";
    // The result is read back as CTemplateCommand*, the same type under which a command is
    // registered below, and only then cast down. Going straight to CXCommand* could give a wrong
    // address if the base does not lie at the start of the object.
    auto* command = dynamic_cast<CXCommand*>(reinterpret_cast<CTemplateCommand*>(
        main->SendMessage(UM_FIND_COMMAND, reinterpret_cast<WPARAM>(set.GetString()), reinterpret_cast<LPARAM>(name.GetString()))));
    CHotkey dialog(main);
    dialog.m_strLabel = label;
    dialog.m_bRunAsyncEnabled = isScript;
    if (command) {
        dialog.m_strKeyText = command->m_strKeyText;
        dialog.m_wVirtualKey = static_cast<WORD>(command->m_nVirtualKey);
        dialog.m_wModifiers = static_cast<WORD>(command->m_nModifiers);
        dialog.m_bRunAsync = command->m_bRunAsync;
    }
    // Cancel leaves before anything is touched, so an existing command keeps its key.
    if (dialog.DoModal() != IDOK) return false;
    // An empty key text is the wish to clear the hot key; with no command yet there is nothing to
    // clear and none is made.
    if (!dialog.m_strKeyText.IsEmpty()) {
        if (!command) {
            command = new CXCommand(0, path, name, u"", false);
            // The main table takes the reference over.
            if (!main->SendMessage(UM_REGISTER_COMMAND, reinterpret_cast<WPARAM>(set.GetString()),
                                   reinterpret_cast<LPARAM>(static_cast<CTemplateCommand*>(command)))) {
                // A zero answer means the table did not take the command, so the reference is
                // still ours to give back.
                command->Release();
                return false;
            }
        }
        command->SetAcceleratorText(dialog.m_strKeyText);
        command->SetRunAsync(dialog.m_bRunAsync != FALSE);
        command->m_bHotkey = true;
    } else if (command) {
        // The command itself stays in the table without a key, and is found again by name the next
        // time the dialog opens for this file.
        command->SetAcceleratorText(u"");
        command->SetRunAsync(false);
        command->m_bHotkey = false;
    }
    // Sent after the command has its new text, so that the rebuilt accelerators can follow it.
    main->SendMessage(UM_REBUILD_ACCELERATORS, reinterpret_cast<WPARAM>(set.GetString()), 0);
    return true;
}

} // namespace

void InstallProjectPanelHosts(CProjectPanel&)
{
    ProjectViewHost views;
    views.preference = [](LPCTSTR name, bool fallback) {
        bool value = fallback;
        // When the lookup fails the fallback is returned, whatever may have been written to
        // `value`.
        return PreferenceValue(name, value) ? value : fallback;
    };
    // The event is handed out only while the lock is on; null means there is nothing to wait for.
    views.updateLockEvent = []() -> HANDLE { return WorkspacePanelUpdateLocked() ? WorkspacePanelUpdateEvent() : nullptr; };
    views.runDoCommand = [](const CString& path) { RunDoCommand(std::u16string(path.View()), 0, nullptr); };
    views.insertIntoActiveEditor = [](const CString& path) {
        CSourceEdit* editor = ActiveSourceEditor();
        if (!editor) return false;
        editor->InsertFile(path);
        editor->SetFocus();
        return true;
    };
    // The script is loaded first, so a file that cannot be loaded gives false at once and nothing
    // is started; after that RunAsync takes over the pointer.
    views.runAsync = [](const CString& path) {
        CXScriptPtr script(new CXScript);
        if (!script->Load(std::u16string(path.View()))) return false;
        return CXScript::RunAsync(std::move(script), u"", -1, nullptr);
    };
    views.activeEditorPath = [] {
        CSourceEdit* editor = ActiveSourceEditor();
        CDocument* document = editor ? editor->GetDocument() : nullptr;
        return document ? document->GetPathName() : CString();
    };
    views.editHotkey = &EditToolHotkey;
    views.createSchemeFont = &CreateSchemeFont;
    views.schemeColor = &SchemeColor;
    SetProjectViewHost(std::move(views));

    // Starts from the host already installed and replaces the panel's entries alone, so callbacks
    // set elsewhere survive. The view host above is built from scratch instead.
    ProjectHost host = GetProjectHost();
    host.hasProjectPanel = [] { return g_pProjectPanel != nullptr; };
    host.attachProject = [](CWorkspaceDoc& project) {
        if (g_pProjectPanel) g_pProjectPanel->AddProjectPackages(PackagesOf(project));
        return true;
    };
    // The list is gathered anew from the project, so this has to run while the project still holds
    // its packages; those gone earlier would not be removed from the panel.
    host.detachProject = [](CWorkspaceDoc& project) {
        if (g_pProjectPanel) g_pProjectPanel->RemoveProjectPackages(PackagesOf(project));
    };
    host.attachSolution = [](CSolutionDoc& solution) {
        if (g_pProjectPanel)
            WithBuildsOf(solution, [](const PackageList& builds) { g_pProjectPanel->AddSolutionPackages(builds); });
        return true;
    };
    host.detachSolution = [](CSolutionDoc& solution) {
        if (g_pProjectPanel)
            WithBuildsOf(solution, [](const PackageList& builds) { g_pProjectPanel->RemoveSolutionPackages(builds); });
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
