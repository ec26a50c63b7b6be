// The application's file and window commands: Save All, Close All, the
// editor's Print Setup, and opening, making and saving a project.
#include "app/shell/CTheApp.h"

#include "app/shared/EventScripts.h"
#include "app/shared/FolderPrompts.h"
#include "app/shared/NamedFolders.h"
#include "app/shared/OutputLines.h"
#include "app/shared/PathRoutines.h"
#include "app/shell/AppSettings.h"
#include "app/workspace/CWorkspaceDoc.h"
#include "app/workspace/CWorkspaceTemplate.h"
#include "app/workspace/ProjectHost.h"
#include "platform/base/file.h"
#include "platform/base/fileops.h"
#include "platform/base/handle.h"
#include "projects/CNewProjectDialog.h"

#include "app/documents/CEditorPrintDialog.h"
#include "app/documents/CExpressDocManager.h"
#include "platform/mfc/CCmdUI.h"
#include "platform/mfc/CMDIFrameWnd.h"

namespace {

// The cast gives null when the application has no document manager or one of another class, so
// callers test the result before using it.
CExpressDocManager* Manager(CWinApp* app) { return dynamic_cast<CExpressDocManager*>(app->m_pDocManager); }

constexpr const char16_t* kNoProjectSupport =
    u"This command requires that project support be installed.\nTo install project support go to the Preference "
    u"dialog under the View menu,\nturn on \"install project support\" and then restart the IDE.";

// The preference "Install project support"; on unless the program says otherwise.
bool ProjectSupportInstalled()
{
    const ProjectHost& host = GetProjectHost();
    // A host that has not set the callback counts as having project support; only a callback that
    // returns false turns the project commands off.
    return !host.projectSupportInstalled || host.projectSupportInstalled();
}

} // namespace

void CTheApp::OnTraceScripts() { g_bTraceScripts = g_bTraceScripts ? 0 : 1; }

void CTheApp::OnUpdateTraceScripts(CCmdUI* pCmdUI) { pCmdUI->SetCheck(g_bTraceScripts ? 1 : 0); }

void CTheApp::OnShowCommandInfo() { g_bShowCommandInfo = !g_bShowCommandInfo; }

void CTheApp::OnUpdateShowCommandInfo(CCmdUI* pCmdUI) { pCmdUI->SetCheck(g_bShowCommandInfo ? 1 : 0); }

void CTheApp::OnFileSaveAll()
{
    // Without the program's own document manager the command does nothing.
    if (CExpressDocManager* manager = Manager(this)) manager->SaveAllDocuments(false, true);
}

void CTheApp::OnUpdateFileSaveAll(CCmdUI* pCmdUI)
{
    // The item is enabled only while the main window is an MDI frame with an active child whose
    // window still exists; a null at either step disables it.
    auto* frame = dynamic_cast<CMDIFrameWnd*>(m_pMainWnd);
    CMDIChildWnd* child = frame ? frame->MDIGetActive() : nullptr;
    pCmdUI->Enable(child && ::IsWindow(child->GetSafeHwnd()));
}

void CTheApp::OnWindowCloseAll()
{
    CExpressDocManager* manager = Manager(this);
    if (!manager) return;
    // The questions appear only when something is unsaved. Yes to the first saves and closes; any
    // other answer leads to the second, where anything but Yes leaves every document open.
    if (!manager->AreEditorDocumentsSaved()) {
        if (AfxMessageBox(u"Save all files?", MB_YESNO | MB_ICONQUESTION) == IDYES) {
            manager->SaveAllDocuments(false, true);
            // A document whose save failed or was cancelled stays open with
            // its changes: the user asked for them to be kept.
            manager->CloseEditorDocuments(false);
            return;
        }
        if (AfxMessageBox(u"Warning: If you continue you will loose your\nchanges. Do you want to continue?",
                          MB_YESNO) != IDYES)
            return;
    }
    // Reached when nothing was unsaved or when the user agreed to lose the changes, unlike the
    // call with false above.
    manager->CloseEditorDocuments(true);
}

void CTheApp::OnFilePrintSetupEditor()
{
    CEditorPrintDialog setup(TRUE, CEditorPrintDialog::kSetupFlags);
    DoPrintDialog(&setup);
}

// --- Projects -------------------------------------------------------------------------------

void CTheApp::OnOpenProject()
{
    if (!ProjectSupportInstalled()) {
        AfxMessageBox(kNoProjectSupport, MB_OK);
        return;
    }
    CString path;
    // A false result ends the command before any project is touched.
    if (!PromptForFiles(u"Open Project", u"Project files (*.pxv)|*.pxv|", path, u".pxv", u"open project",
                        m_pMainWnd ? m_pMainWnd->GetSafeHwnd() : nullptr))
        return;
    if (m_pWorkspaceTemplate) m_pWorkspaceTemplate->OpenDocumentFile(path, TRUE);
}

void CTheApp::OnUpdateOpenProject(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(g_bStartupScriptDone && ProjectSupportInstalled() && m_pWorkspaceTemplate);
}

void CTheApp::OnNewProject()
{
    // Tested here as well as in the update handler, because File/New also calls this method
    // directly.
    if (!ProjectSupportInstalled()) {
        AfxMessageBox(kNoProjectSupport, MB_OK);
        return;
    }
    CNewProjectDialog dialog(m_pMainWnd);
    if (dialog.DoModal() != IDOK || !m_pWorkspaceTemplate) return;
    CString folder = dialog.m_directory;
    // A folder starting with "@" is a named path and must be expanded before the file system calls
    // below see it.
    if (!folder.IsEmpty() && folder[0] == u'@') folder = ExpandNamedPath(folder, 1);
    const DWORD attributes = ::GetFileAttributes(folder);
    // INVALID_FILE_ATTRIBUTES has all bits set, so the directory bit alone would make a missing
    // path look like a folder.
    const bool isFolder = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
    // An existing folder is used as it is. An empty name is refused before any attempt to create
    // it.
    if (!isFolder && (folder.IsEmpty() || !CreateDirectoryPath(folder))) {
        AfxMessageBox(u"The folder \"" + folder + u"\" cannot be created.", MB_OK | MB_ICONSTOP);
        return;
    }
    CString path = folder;
    // Adds a separator only if none is there: "C:/Work" with name "Demo" and extension ".pxv"
    // gives "C:/Work/Demo.pxv", and "C:/Work/" gives the same.
    if (path.Right(1) != u"/" && path.Right(1) != u"\\") path += u"/";
    path += dialog.m_name + dialog.m_extension;
    // An empty file is an empty project; an existing one is opened as it is.
    const HANDLE file = ::CreateFile(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);
    // CREATE_NEW fails on an existing file, so its contents are never truncated. The handle shares
    // reading only, so it is closed before the template opens the path.
    if (file != INVALID_HANDLE_VALUE) ::CloseHandle(file);
    if (!m_pWorkspaceTemplate->OpenDocumentFile(path, TRUE) || !g_currentProject) return;
    g_currentProject->SetModifiedFlag(TRUE);
    // Runs last, so the script is notified only once a current project exists and is marked
    // modified.
    RunNotifyScript(EventScript::NewProject);
}

void CTheApp::OnUpdateNewProject(CCmdUI* pCmdUI) { pCmdUI->Enable(ProjectSupportInstalled()); }

void CTheApp::OnSaveProject()
{
    if (g_currentProject) g_currentProject->SaveModified();
}

void CTheApp::OnUpdateSaveProject(CCmdUI* pCmdUI)
{
    // The null test comes first, so with no project open the item is disabled without calling into
    // one.
    pCmdUI->Enable(g_currentProject && !g_currentProject->IsReadOnlyFile());
}
