// What the project document asks of the program around it: event scripts,
// notifications, the project panel, the main window and the editor windows
// of the window list. Each member, when set, answers instead of the
// program's own part. Left empty: the scripts, the "project.changed"
// notification, the shut-down flag, the reload settings and the message pump
// are the program's own; there is no project panel and no active view, and
// no other document is asked about saving.
#pragma once

#include "platform/base/CString.h"

#include <functional>
#include <optional>

class CArchive;
class CProjectPackage;
class CSolutionDoc;
class CWorkspaceDoc;

struct ProjectHost {
    // A project event script ("/EventHandlers/Project/..." under the Tools
    // folder) run for its notification (OnNotify, no arguments); a missing
    // script is no error.
    std::function<void(const CString& scriptPath)> runNotifyScript;
    // The same, run for a boolean answer (OnEvent, no arguments).
    std::function<bool(const CString& scriptPath)> runEventScriptBool;
    // Posts a notification (no value) to the scripts registered for it.
    std::function<void(const CString& name)> postNotification;

    std::function<bool()> isShuttingDown;
    // The preference "Install project support" (on while this is empty).
    std::function<bool()> projectSupportInstalled;
    // Asks every open document to save its changes; false when one refuses.
    std::function<bool()> saveModifiedDocuments;
    // Dispatches pending window messages and runs the idle work.
    std::function<void()> pumpPendingMessages;
    // The preference "Reload last project at startup" and the path it reopens.
    std::function<bool()> reloadWorkspace;
    std::function<void(const CString& path)> setReloadWorkspacePath;
    // The second piece of the main window's title (" - " and the project title).
    std::function<void(const CString& text)> setTitlePart;

    // The project panel; the others are called only while this answers true.
    std::function<bool()> hasProjectPanel;
    std::function<bool(CWorkspaceDoc& project)> attachProject;
    std::function<void(CWorkspaceDoc& project)> detachProject;
    std::function<bool(CSolutionDoc& solution)> attachSolution;
    std::function<void(CSolutionDoc& solution)> detachSolution;
    std::function<void(CProjectPackage& package)> addPackageItem;
    std::function<void(CProjectPackage& package)> removePackageItem;

    // Window list of the project file. restoreWindow opens an existing file
    // and, when its first view is a source editor view, lets that view read
    // its 64-byte state from the archive (true); false leaves the state
    // unread (it is skipped).
    std::function<bool(const CString& path, CArchive& ar)> restoreWindow;
    // Whether the frame of the main window's active view is maximised (a
    // view without a frame counts as maximised); empty when there is no main
    // window, no active frame or no active view.
    std::function<std::optional<bool>()> activeViewMaximized;
    // Writes path and 64-byte state of every visible source editor window
    // whose document has a path, oldest first.
    std::function<void(CArchive& ar)> writeOpenEditorWindows;
};

// Replaces the whole host (members left empty take the defaults above).
void SetProjectHost(ProjectHost host);
const ProjectHost& GetProjectHost();

// The steps both workspace documents (project and solution) take, each
// through the installed host member or, without one, the program's own part.
namespace project_host {
void RunNotify(const ProjectHost& host, LPCTSTR script);
bool RunEventBool(LPCTSTR script);
void PostProjectChanged(const ProjectHost& host);
bool ShuttingDown();
bool OpenDocumentsAgreeToClose();
bool HasPanel();
bool ReloadWorkspace(const ProjectHost& host);
void SetReloadPath(const CString& path);
void PumpMessages();
} // namespace project_host
