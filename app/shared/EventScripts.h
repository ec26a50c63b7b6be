// Event-handler scripts: the shared runners through which every subsystem
// raises an event that a script file may handle.
//
// A runner finds the script file (relative paths lie under the Tools folder;
// events of one document type look in that type's folder first, then in the
// common "EventHandlers/File" folder), has the script host call its OnEvent,
// OnNotify or a named function, and turns the handler's answer into the
// result that decides whether the program's own handling goes on. A missing
// file is never an error: nothing runs, nothing is shown, and the runner
// returns its value for an unhandled event. Once the clean-up script has run
// at shut-down (g_bScriptingShutDown) no handler runs any more.
//
// Runners run on the calling thread. Script errors are reported in the
// output by the script host; a handler that answers nothing where an answer
// is needed gets the "did not return a result" message box.
#pragma once

#include "platform/base/CString.h"
#include "platform/com/oaidl.h"

#include <functional>

class CCmdTarget;
class CDocument;

// Set once the clean-up script has run: no handler runs after it.
extern int g_bScriptingShutDown;
// The start-up script has run (or is missing) / is missing.
extern int g_bStartupScriptDone; // set with an atomic store
extern int g_bNoStartupScript;
// Handler calls under way, on any thread (interlocked only). Sweeps over
// all documents stand aside while more than one runs.
extern LONG volatile g_runningScriptCalls;

// The scripts the program raises, relative to the Tools folder.
namespace EventScript {
// Start-up and clean-up
inline constexpr LPCTSTR Init = u"/EventHandlers/Startup/onInit.script";
inline constexpr LPCTSTR Logon = u"/EventHandlers/Startup/onLogon.script";
inline constexpr LPCTSTR PreStartup = u"/EventHandlers/Startup/onPreStartup.script";
inline constexpr LPCTSTR Startup = u"/EventHandlers/Startup/onStartup.script";
inline constexpr LPCTSTR PostStartup = u"/EventHandlers/Startup/onPostStartup.script";
inline constexpr LPCTSTR Restore = u"/EventHandlers/Startup/onRestore.script";
inline constexpr LPCTSTR PreCleanup = u"/EventHandlers/Cleanup/onPreCleanup.script";
inline constexpr LPCTSTR Cleanup = u"/EventHandlers/Cleanup/onCleanup.script";
// Application
inline constexpr LPCTSTR GrantUrlSecurity = u"/EventHandlers/Application/onGrantUrlSecurityRequest.script";
inline constexpr LPCTSTR ApplicationNotice = u"/EventHandlers/Application/onProcessApplicationNotice.script";
// Files: the common folder; a document type's folder may hold its own version
inline constexpr LPCTSTR FileFolder = u"/EventHandlers/File/";
inline constexpr LPCTSTR ClickFile = u"onClickFile.script";
inline constexpr LPCTSTR CloseFile = u"onCloseFile.script";
inline constexpr LPCTSTR ConfigureEditor = u"onConfigureEditor.script";
inline constexpr LPCTSTR CreateDashTemplate = u"onCreateDashTemplate.script";
inline constexpr LPCTSTR FileOpened = u"onFileOpened.script";
inline constexpr LPCTSTR FileSaved = u"onFileSaved.script";
inline constexpr LPCTSTR InitDashDocument = u"onInitDashDocument.script";
inline constexpr LPCTSTR LoadContextMenu = u"onLoadContextMenu.script";
inline constexpr LPCTSTR LoadMenu = u"onLoadMenu.script";
inline constexpr LPCTSTR MouseDown = u"onMouseDown.script";
inline constexpr LPCTSTR PreOpenFile = u"onPreOpenFile.script";
inline constexpr LPCTSTR ReadOnlyStatusChanged = u"onReadOnlyStatusChanged.script";
inline constexpr LPCTSTR Replace = u"onReplace.script";
inline constexpr LPCTSTR SaveFile = u"onSaveFile.script";
inline constexpr LPCTSTR ShowBitmapFile = u"onShowBitmapFile.script";
inline constexpr LPCTSTR Warning = u"onWarning.script";
inline constexpr LPCTSTR GetPrintHeader = u"onGetPrintHeader.script";
inline constexpr LPCTSTR Create = u"onCreate.script"; // a document type's folder only
// Other folders
inline constexpr LPCTSTR ContextMenus = u"/EventHandlers/Context Menus/"; // + menu name + ".script"
inline constexpr LPCTSTR DefaultDirectory = u"/EventHandlers/Directory/onDefaultDirectory.script";
inline constexpr LPCTSTR ProcessTargetList = u"/EventHandlers/Help/onProcessTargetList.script";
inline constexpr LPCTSTR UpdateHelpOverview = u"/EventHandlers/Help/onUpdateHelpOverview.script";
inline constexpr LPCTSTR AssociateFileTypes = u"/EventHandlers/Preferences/onAssociateFileTypes.script";
inline constexpr LPCTSTR Preferences = u"/EventHandlers/Preferences/onPreferences.script";
inline constexpr LPCTSTR ShowToolBars = u"/EventHandlers/Preferences/onShowToolBars.script";
inline constexpr LPCTSTR SmartKeys = u"/EventHandlers/Preferences/onSmartKeys.script";
inline constexpr LPCTSTR EnableFileTypes = u"/EventHandlers/Preferences/onEnableFileTypes.script";
inline constexpr LPCTSTR NewProject = u"/EventHandlers/Project/onNewProject.script";
inline constexpr LPCTSTR OpenProject = u"/EventHandlers/Project/onOpenProject.script";
inline constexpr LPCTSTR SaveProject = u"/EventHandlers/Project/onSaveProject.script";
inline constexpr LPCTSTR CloseProject = u"/EventHandlers/Project/onCloseProject.script";
inline constexpr LPCTSTR ProjectClosed = u"/EventHandlers/Project/onProjectClosed.script";
inline constexpr LPCTSTR ProjectLoadWindows = u"/EventHandlers/Project/onLoadWindows.script";
inline constexpr LPCTSTR ProjectSaveWindows = u"/EventHandlers/Project/onSaveWindows.script";
inline constexpr LPCTSTR NewSolution = u"/EventHandlers/Solution/onNewSolution.script";
inline constexpr LPCTSTR OpenSolution = u"/EventHandlers/Solution/onOpenSolution.script";
inline constexpr LPCTSTR SaveSolution = u"/EventHandlers/Solution/onSaveSolution.script";
inline constexpr LPCTSTR CloseSolution = u"/EventHandlers/Solution/onCloseSolution.script";
inline constexpr LPCTSTR SolutionClosed = u"/EventHandlers/Solution/onSolutionClosed.script";
inline constexpr LPCTSTR SolutionLoadWindows = u"/EventHandlers/Solution/onLoadWindows.script";
inline constexpr LPCTSTR SolutionSaveWindows = u"/EventHandlers/Solution/onSaveWindows.script";
inline constexpr LPCTSTR ScriptSelected = u"/EventHandlers/Updates/onScriptSelected.script";
inline constexpr LPCTSTR UpdateFindFileTypes = u"/EventHandlers/Updates/onUpdateFindFileTypes.script";
inline constexpr LPCTSTR UpdateFindSearchPlaces = u"/EventHandlers/Updates/onUpdateFindSearchPlaces.script";
inline constexpr LPCTSTR UpdateFindWhat = u"/EventHandlers/Updates/onUpdateFindWhat.script";
inline constexpr LPCTSTR UpdateReplaceWith = u"/EventHandlers/Updates/onUpdateReplaceWith.script";
inline constexpr LPCTSTR ProcessDashTemplate = u"/EventHandlers/Dash/onProcessDashTemplate.script";
// The FTP folder is spelt both ways by its callers; lookups ignore case.
inline constexpr LPCTSTR FtpError = u"/Eventhandlers/FTP/OnError.script";
inline constexpr LPCTSTR FtpDownloadComplete = u"/Eventhandlers/FTP/OnDownloadComplete.script";
inline constexpr LPCTSTR FtpUploadComplete = u"/Eventhandlers/FTP/OnUploadComplete.script";
inline constexpr LPCTSTR SortMdiTabs = u"/Eventhandlers/MDITabs/onSortMDITabs.script";
// In the folder of a file, for RunConfigureFilesScript.
inline constexpr LPCTSTR ConfigureFiles = u"$OnConfigureFiles.script";
} // namespace EventScript

// The record of UM_POST_NAMED_OBJECT: a notification name and its object.
struct NamedScriptObject {
    NamedScriptObject();
    ~NamedScriptObject();
    NamedScriptObject(const NamedScriptObject&) = delete;
    NamedScriptObject& operator=(const NamedScriptObject&) = delete;
    CString name;
    VARIANT value; // VT_DISPATCH
};

// The Tools folder: the named folder "Tools", else g_toolsPath.
CString GetToolsFolder();
// A script path as the runners take it: an existing path unchanged, else the
// path under the Tools folder. Empty when no such file exists.
CString ResolveEventScriptPath(LPCTSTR path);

// --- Runners by path (complete, or relative to the Tools folder)
// OnEvent(argument). True when the call was made and succeeded; a result
// asked for that came back empty or VT_ERROR also shows the E1 message.
bool RunEventScript(LPCTSTR path, VARIANT* result, const VARIANT* argument);
// OnEvent with a1 / a1, a2 / a1, a2, a3 (a null a1 before a2 is passed empty).
bool RunEventScriptArgs(LPCTSTR path, VARIANT* result, const VARIANT* a1, const VARIANT* a2, const VARIANT* a3);
// OnEvent's answer as a boolean: false without a script or call; an empty
// or VT_ERROR answer shows E1 and gives false; 1 and other non-zero numbers
// give true.
bool RunEventScriptBool(LPCTSTR path, const VARIANT* a1, const VARIANT* a2, const VARIANT* a3);
// A named function with (a1, a2) when a2 is given, else (a1). Shows E2 when a
// result was asked for and it is VT_ERROR.
bool CallScriptFunctionChecked(LPCTSTR path, VARIANT* result, LPCTSTR function, const VARIANT* a1,
                               const VARIANT* a2);
bool RunNotifyScript(LPCTSTR path);
bool RunNotifyScriptArg(LPCTSTR path, const VARIANT* argument);
// OnNotify(a1, a2) or, with a3, OnNotify(a1, a2, a3).
bool RunNotifyScriptArgs(LPCTSTR path, const VARIANT* a1, const VARIANT* a2, const VARIANT* a3);
bool RunNotifyScriptString(LPCTSTR path, LPCTSTR text);

// --- Runners of one document type's events
// The folder of a document's type handlers; the document templates answer
// it. Until they do, a document's template answers the application folder +
// "/Tools/EventHandlers/" + its document name.
using DocumentEventFolderLookup = std::function<bool(CDocument* document, CString& folder)>;
void SetDocumentEventFolderLookup(DocumentEventFolderLookup lookup);
// The script of the document type's own handler folder when that file
// exists; empty otherwise, and without a document or template.
CString FindTypeEventScript(CDocument* document, LPCTSTR scriptName);
// The same, else the script of the common file handler folder when that
// exists.
CString FindDocumentEventScript(CDocument* document, LPCTSTR scriptName);

void RunFileOpenedScript(IDispatch* editor, CDocument* document);
void RunCloseFileScript(IDispatch* editor, CDocument* document);
void RunSaveFileScript(BOOL flag, IDispatch* object, CDocument* document);
void RunFileSavedScript(BOOL flag, IDispatch* object, CDocument* document);
bool RunReadOnlyChangedScript(CDocument* document, IDispatch* object);
// The type's onGetPrintHeader.script when it exists, else the common path.
CString GetPrintHeaderScript(CDocument* document);
// onConfigureEditor.script of the type, else the common one: OnNotify(editor
// object, the first characters of the text read). Nothing without a template.
void RunConfigureEditorScript(CDocument* document, IDispatch* editor, LPCTSTR text);
// onSetCodepage.script of the type only: OnEvent(the first bytes read, as
// text). True when it ran and answered; the answer as text in `answer`.
bool RunSetCodepageScript(CDocument* document, LPCTSTR head, CString& answer);

// --- Runners with a fixed script
void RunWarningScript(LPCTSTR text);
void RunConfigureFilesScript(LPCTSTR filePath, IDispatch* fileObject);
bool RunApplicationNoticeScript(LPCTSTR noticeName, LPCTSTR text);
bool RunGrantUrlSecurityScript(LPCTSTR url);
// Context menus. Scripts see a menu as a script menu object; until the
// script menu objects join the program the wrapping is a settable function
// (without one the script gets an empty value in its place). `removeScript
// Items` detaches the script commands bound to a wrapped menu.
struct ScriptMenuWrapper {
    std::function<IDispatch*(HMENU menu, LPCTSTR label, LPCTSTR menuSet)> wrap; // one reference for the caller
    std::function<void(IDispatch* menuObject)> removeScriptItems;
};
void SetScriptMenuWrapper(ScriptMenuWrapper wrapper);
// Sets the wrapper unless one is set already (one set before start-up stays).
void SetDefaultScriptMenuWrapper(ScriptMenuWrapper wrapper);
// The script menu object of a menu (one reference for the caller), or null
// while no wrapper is set.
IDispatch* WrapScriptMenu(HMENU menu, LPCTSTR label, LPCTSTR menuSet);
// Stores the menu's item count in `itemCount` (so that the caller can remove
// what the script adds) and runs "Context Menus/<name>.script" with
// OnEvent(menu object, data, name). True without a script.
bool RunContextMenuScript(HMENU menu, LPCTSTR menuName, const VARIANT* data, int* itemCount);
// Detaches the script commands of the menu, then deletes its items from the
// last one down to `firstPosition`.
void ResetContextMenu(HMENU menu, int firstPosition);
// The folder a file dialog starts in; whether it is non-empty.
bool QueryDefaultDirectoryScript(LPCTSTR dialogKind, CString& folder, LPCTSTR text);
void RunDefaultDirectoryScript(LPCTSTR path);
void ShowHelpTopic(LPCTSTR topic);
bool HasNewDialogHelpTopic();

// --- Notifications for scripts registered by name (run on the user-interface thread)
// The script-object side of a command target, as scripts see it.
IDispatch* GetScriptDispatchOf(CCmdTarget* object);
void PostNotification(CCmdTarget* object, LPCTSTR name);
void PostNotificationDispatch(IDispatch* object, LPCTSTR name);

// --- Start-up and clean-up (user-interface thread, in this order)
// onInit and onPreStartup: a missing file writes the "missing script files"
// error line. onStartup marks the start-up script done either way.
void RunInitScript();
void RunPreStartupScript();
void RunStartupScript();
void RunRestoreScript();
void RunPostStartupScript();
// Whether closing may go on. Only an explicit false answer keeps the program
// open; a handler that fails (a script error, a stop) is reported and
// closing goes on, so that a broken script can never keep the program open.
bool RunPreCleanupScript();
// onCleanup, then no handler runs any more.
void RunCleanupScript();
