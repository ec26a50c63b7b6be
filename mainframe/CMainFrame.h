// The main window, as far as the shell needs it so far: a frame of the class
// "VeskProWindow" with the menu, an output area that the output routines
// fill, the editor status bar and the MDI client for documents. It receives
// the requests of other instances and the private messages of
// MainFrameMessages.h.
#pragma once

#include "editor/view/CEditorStatusBar.h"
#include "framework/customize/COXCustomizeManager.h"
// Window tabs
#include "framework/tabs/COXTabClientWnd.h"
#include "platform/base/collections.h"
#include "mainframe/output/COutputTabPanel.h"
#include "projects/CProjectPanel.h"
#include "platform/mfc/CMDIFrameWnd.h"
#include "platform/mfc/CToolBar.h"
// Docking
#include "framework/docking/COXMDIFrameWndSizeDock.h"
// Cool toolbar
#include "framework/toolbar/COXCoolToolBar.h"
// Script commands
#include "platform/win/menus/menus.h"
// Menu bar
#include "framework/docking/COXSizeDockBar.h"
#include "framework/menus/COXMenuBarFrame.h"
// Bar state
#include "mainframe/BarStateStore.h"
#include "mainframe/CDockStateEx.h"

// Main menu
#include <functional>
// Main menu end
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

struct OutputRequest;
class COutputEdit;

// Set while the main window closes (from the start of its closing sequence
// until it ends the program or the closing is cancelled).
extern int g_bShuttingDown;

class CSourceEdit;
// Script commands
class CXCommand;
class CCmdUI;

// System messages
// Asks the active view whether it takes a drop itself (lParam the drop);
// non-zero when it did.
constexpr UINT UM_WEBEDIT_DROP_FILES = WM_APP + 2577;
// Asks the workspace panel to read every list it shows again (lParam -1).
constexpr UINT UM_LIST_RELOAD = WM_APP + 2518;

class CMainFrame : public COXMenuBarFrame<COXMDIFrameWndSizeDock, COXSizeDockBar> {
    DECLARE_DYNCREATE(CMainFrame)
public:
    static constexpr UINT kMenuResource = 14;
    static constexpr UINT kOutputId = 0xE900 + 80; // below the pane, above the bars
    // The status bar's panes, in their order on the bar.
    enum StatusPane {
        kPaneMessage,
        kPaneEncoding,
        kPaneCaret,
        kPaneLineEnd,
        kPaneCaps,
        kPaneNum,
        kPaneScroll,
        kPaneOverwrite,
        kPaneReadOnly,
        kPaneRecord,
        kPaneCount
    };
    // The read-only indicator's id (its pane shows "READ").
    static constexpr UINT kReadOnlyIndicator = 32771;
    // View/Manage Places...
    static constexpr UINT kCmdManagePlaces = 40415;
    // The width at the right end of the line-end and encoding panes that
    // opens their menu on a click.
    static constexpr int kPaneButtonWidth = 13;
    // View/Full Screen and Window/More Windows...
    static constexpr UINT kCmdFullScreen = 40392;
    static constexpr UINT kCmdMoreWindows = 40222;

    CMainFrame();
    ~CMainFrame() override;

    // Registers the menu of resource 14 (once per process).
    static void RegisterResources();

    // Shows the window for the first time, once, after its creation: lets
    // the onLoadMenu script add to the main menu, then shows the window at
    // its saved placement (a requested minimised or maximised start wins
    // over the saved show command).
    virtual void ShowWithPlacement(int nCmdShow);
    // Accelerators: the second try of a key nobody took (the script
    // accelerators again, and Shift+F10 as a context-menu request).
    BOOL TranslateFrameAccelerators(MSG* pMsg);

    // The output panel's window (the bar), for its saved size.
    HWND OutputPanelWindow() const;
    // Whether the output panel or the workspace panel has the visible style.
    BOOL IsOutputPanelVisible() const;
    BOOL IsProjectPanelVisible() const;
    HWND StatusWindow() const { return m_wndStatusBar.m_hWnd; }
    CEditorStatusBar& StatusBar() { return m_wndStatusBar; }
    // The message pane shows the text up to its first line end.
    void SetStatusPaneText(LPCTSTR text);
    // The overwrite pane is enabled exactly while the editors' overwrite
    // mode is on.
    void UpdateOverwritePane();
    // Enables or disables the macro recording pane.
    void EnableRecordPane(BOOL on);
    // The editor view of the active child frame, if it has one.
    CSourceEdit* GetActiveSourceEdit() const;
    // The whole text of the "Results" tab.
    CString OutputText() const;
    // Appends a request's text to its editors and echoes it in the status
    // bar as the output panel's state asks.
    void AppendOutput(const OutputRequest& request, WPARAM bringForward = 0);

    // Error navigation over the output panel's active tab: the commands and
    // their keys (F4 and Shift+F4).
    static constexpr UINT kCmdNextError = 40950;
    static constexpr UINT kCmdPrevError = 40951;
    // Opens the place the next (or previous) line of the active tab names,
    // from its selection on; past the end it starts over at the other end
    // after a beep and a note in the status bar. Whether a place opened.
    bool GoToOutputError(bool next);

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    void RecalcLayout(BOOL bNotify = TRUE) override;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpcs);
    afx_msg void OnClose();
    afx_msg void OnDestroy();
    afx_msg void OnNcDestroy();
    afx_msg void OnManagePlaces();
    afx_msg BOOL OnCopyData(CWnd* pWnd, COPYDATASTRUCT* pCopyData);
    afx_msg void OnUpdateReadOnlyIndicator(CCmdUI* pCmdUI);
    afx_msg void OnUpdateOverwriteIndicator(CCmdUI* pCmdUI);
    afx_msg void OnNextError();
    afx_msg void OnPrevError();
    afx_msg void OnGetMinMaxInfo(MINMAXINFO* info);
    afx_msg void OnFullScreen();
    afx_msg void OnUpdateFullScreen(CCmdUI* pCmdUI);
    afx_msg void OnMoreWindows();
    // Find in files
public:
    // Edit/Find in Files...
    static constexpr UINT kCmdFindInFiles = 40062;
    // Tools/Stop: stops the newest running operation (a search in files among them).
    static constexpr UINT kCmdToolsStop = 40166;

protected:
    afx_msg void OnEditFindInFiles();
    afx_msg void OnUpdateEditFindInFiles(CCmdUI* pCmdUI);
    afx_msg void OnToolsStop();
    afx_msg void OnUpdateToolsStop(CCmdUI* pCmdUI);
    // Find in files end
    // creation, title and layout: members
public:
    // The toolbar resource of the main toolbar.
    static constexpr UINT kToolbarResource = 281;
    static constexpr int kTitleParts = 4;
    // The program-wide index of a kind of status pane: -1 until a main
    // window has made its status bar.
    static int PaneIndex(StatusPane kind);
    // Sets one part of the title (0 the program name, 2 the project; 1 and
    // 3 come from UM_SET_TITLE_PART); an index outside 0 to 3 writes
    // nothing. Part 1 keeps its text without the first two characters.
    void SetTitlePart(int index, LPCTSTR text);
    CString GetTitlePart(int index) const;
    // The window text shows the joined title parts; it is set only when it
    // changed.
    void OnUpdateFrameTitle(BOOL bAddToTitle) override;
    COXCoolToolBar& MainToolBar() { return m_wndToolBar; }
    // The saved window placement in "Settings"/"Main": exactly ten numbers
    // (flags, show command, minimised and maximised positions, normal
    // rectangle); anything else counts as no saved placement.
    static BOOL LoadMainPlacement(WINDOWPLACEMENT& placement);
    static void SaveMainPlacement(const WINDOWPLACEMENT& placement);
    static BOOL ParsePlacement(LPCTSTR text, WINDOWPLACEMENT& placement);
    static CString FormatPlacement(const WINDOWPLACEMENT& placement);
    // Bar state
    // The control-bar id kept for a bar's name in RestoreState.map: a new
    // name gets the next id from kFirstBarId on, for good. Without that file
    // the ids are kept for the run alone.
    static constexpr UINT kFirstBarId = 59425;
    UINT GetBarId(LPCTSTR name);
    // Hot keys: registers the hot keys of Hotkeys.bin, read before the
    // frame is built.
    BOOL LoadHotkeys();
    // Bar state
    // The bar and dock layout of the last run, applied once the bars exist;
    // SaveBarStates keeps the layout of this run when the window closes.
    void LoadBarStates();
    void SaveBarStates();
    // Every bar's record, in the frame's bar order: panels follow the screen
    // size, toolbars keep their coordinates.
    void GetDockStateEx(CDockStateEx& state);
    // Floating frames first, then every bar to its place and visibility,
    // then the floating frames at their saved sizes.
    void SetDockStateEx(CDockStateEx& state);
    CControlBar* FindControlBarById(UINT id);
    // The layout loaded at start-up, kept for the run.
    CDockStateEx& DockStateEx() { return m_dockStateEx; }

protected:
    BOOL CreateMainToolBar();
    BOOL CreateWorkspacePanel();
    // Applies the saved size of a panel when both numbers are non-zero; the
    // size applied, or (0, 0).
    static CSize ApplySavedPanelSize(HWND panel, LPCTSTR widthKey, LPCTSTR heightKey, bool frameChanged);

    COXCoolToolBar m_wndToolBar;
    CString m_titleParts[kTitleParts];
    // Bar state
    CMapStringToPtr m_barIds;
    UINT m_nextBarId = kFirstBarId;
    CDockStateEx m_dockStateEx;
    BarStateStore m_barStateStore;
    // The window text as this window last set it.
    CString m_shownTitle;

    // --- Private messages: creation, title and layout
    afx_msg LRESULT OnSetTitlePart(WPARAM wParam, LPARAM lParam); // UM_SET_TITLE_PART

    // documents: members
public:
    // The application operations the document requests open and prompt
    // through; null brings back the application object's own.
    void SetDocumentOperations(class IAppDocumentOperations* operations) { m_pDocumentOperations = operations; }
    IAppDocumentOperations& DocumentOperations() const;
    // The find dialog's request, passed on to the editor find acts on.
    static UINT s_findReplaceMessage;

protected:
    afx_msg LRESULT OnFindReplace(WPARAM wParam, LPARAM lParam); // the find dialog's registered message
    // The open family: which pair of application operations serves it.
    enum class OpenRoad { document, editor, webView };
    LRESULT OpenForRequest(OpenRoad road, WPARAM wParam, LPARAM lParam);
    IAppDocumentOperations* m_pDocumentOperations = nullptr;
    // The view UM_ACTIVATE_EDITOR last brought up.
    HWND m_hLastActivatedEditor = nullptr;
    // Set while UM_AUTO_SAVE, UM_BACKUP_ALL and UM_UPDATE_ALL_VIEWS run, each
    // of which a script or a save may request again from inside.
    bool m_bAutoSaving = false;
    bool m_bBackingUpAll = false;
    bool m_bUpdatingAllViews = false;

    // --- Private messages: documents, views and editors (CMainFrameDocuments.cpp)
    afx_msg LRESULT OnReloadDocument(WPARAM wParam, LPARAM lParam); // UM_RELOAD_DOCUMENT
    afx_msg LRESULT OnOpenDocument(WPARAM wParam, LPARAM lParam); // UM_OPEN_DOCUMENT
    afx_msg LRESULT OnCloseView(WPARAM wParam, LPARAM lParam); // UM_CLOSE_VIEW
    afx_msg LRESULT OnGetFindTarget(WPARAM wParam, LPARAM lParam); // UM_GET_FIND_TARGET
    afx_msg LRESULT OnGetEditor(WPARAM wParam, LPARAM lParam); // UM_GET_EDITOR
    afx_msg LRESULT OnGetFocusWindow(WPARAM wParam, LPARAM lParam); // UM_GET_FOCUS_WINDOW
    afx_msg LRESULT OnActivateEditor(WPARAM wParam, LPARAM lParam); // UM_ACTIVATE_EDITOR
    afx_msg LRESULT OnAutoSave(WPARAM wParam, LPARAM lParam); // UM_AUTO_SAVE
    afx_msg LRESULT OnGetDocumentPathAt(WPARAM wParam, LPARAM lParam); // UM_GET_DOCUMENT_PATH_AT
    afx_msg LRESULT OnSaveDocument(WPARAM wParam, LPARAM lParam); // UM_SAVE_DOCUMENT
    afx_msg LRESULT OnGetFirstView(WPARAM wParam, LPARAM lParam); // UM_GET_FIRST_VIEW
    afx_msg LRESULT OnUpdateAllViews(WPARAM wParam, LPARAM lParam); // UM_UPDATE_ALL_VIEWS
    afx_msg LRESULT OnBackupAll(WPARAM wParam, LPARAM lParam); // UM_BACKUP_ALL
    afx_msg LRESULT OnBackupEditor(WPARAM wParam, LPARAM lParam); // UM_BACKUP_EDITOR
    afx_msg LRESULT OnGetActiveViewOfKind(WPARAM wParam, LPARAM lParam); // UM_GET_ACTIVE_VIEW_OF_KIND
    afx_msg LRESULT OnRenameDocument(WPARAM wParam, LPARAM lParam); // UM_RENAME_DOCUMENT
    afx_msg LRESULT OnOpenFileIn(WPARAM wParam, LPARAM lParam); // UM_OPEN_FILE_IN
    afx_msg LRESULT OnFindOpenDocument(WPARAM wParam, LPARAM lParam); // UM_FIND_OPEN_DOCUMENT
    afx_msg LRESULT OnOpenDocumentAtLine(WPARAM wParam, LPARAM lParam); // UM_OPEN_DOCUMENT_AT_LINE
    afx_msg LRESULT OnOpenUrl(WPARAM wParam, LPARAM lParam); // UM_OPEN_URL
    afx_msg LRESULT OnGetActiveDocument(WPARAM wParam, LPARAM lParam); // UM_GET_ACTIVE_DOCUMENT
    afx_msg LRESULT OnShowHtmlHelp(WPARAM wParam, LPARAM lParam); // UM_SHOW_HTML_HELP
    afx_msg LRESULT OnOpenEditor(WPARAM wParam, LPARAM lParam); // UM_OPEN_EDITOR
    afx_msg LRESULT OnOpenDocumentAlt(WPARAM wParam, LPARAM lParam); // UM_OPEN_DOCUMENT_ALT
    afx_msg LRESULT OnGetSourceView(WPARAM wParam, LPARAM lParam); // UM_GET_SOURCE_VIEW
    afx_msg LRESULT OnGetWebView(WPARAM wParam, LPARAM lParam); // UM_GET_WEB_VIEW
    afx_msg LRESULT OnRefreshView(WPARAM wParam, LPARAM lParam); // UM_REFRESH_VIEW
    afx_msg LRESULT OnNewDocument(WPARAM wParam, LPARAM lParam); // UM_NEW_DOCUMENT
    afx_msg LRESULT OnGetOpenDocument(WPARAM wParam, LPARAM lParam); // UM_GET_OPEN_DOCUMENT
    afx_msg LRESULT OnListOpenDocuments(WPARAM wParam, LPARAM lParam); // UM_LIST_OPEN_DOCUMENTS
    afx_msg LRESULT OnSetDocumentTitle(WPARAM wParam, LPARAM lParam); // UM_SET_DOCUMENT_TITLE
    afx_msg LRESULT OnReleaseFileLocks(WPARAM wParam, LPARAM lParam); // UM_RELEASE_FILE_LOCKS
    afx_msg LRESULT OnAcquireFileLocks(WPARAM wParam, LPARAM lParam); // UM_ACQUIRE_FILE_LOCKS

    // --- Private messages: bookmarks, blocks, properties, projects and debugging (CMainFrameProjects.cpp)
    afx_msg LRESULT OnSetBookmark(WPARAM wParam, LPARAM lParam); // UM_SET_BOOKMARK
    afx_msg LRESULT OnRemoveBookmark(WPARAM wParam, LPARAM lParam); // UM_REMOVE_BOOKMARK
    afx_msg LRESULT OnAddBookmark(WPARAM wParam, LPARAM lParam); // UM_ADD_BOOKMARK
    afx_msg LRESULT OnDeleteBookmark(WPARAM wParam, LPARAM lParam); // UM_DELETE_BOOKMARK
    afx_msg LRESULT OnGetBookmark(WPARAM wParam, LPARAM lParam); // UM_GET_BOOKMARK
    afx_msg LRESULT OnGoToBookmark(WPARAM wParam, LPARAM lParam); // UM_GO_TO_BOOKMARK
    afx_msg LRESULT OnMsjDebugNotify(WPARAM wParam, LPARAM lParam); // UM_MSJDEBUG_NOTIFY
    afx_msg LRESULT OnCreateMsjDebugPanel(WPARAM wParam, LPARAM lParam); // UM_CREATE_MSJDEBUG_PANEL
    afx_msg LRESULT OnOpenProject(WPARAM wParam, LPARAM lParam); // UM_OPEN_PROJECT
    afx_msg LRESULT OnNewProject(WPARAM wParam, LPARAM lParam); // UM_NEW_PROJECT
    afx_msg LRESULT OnCloseProject(WPARAM wParam, LPARAM lParam); // UM_CLOSE_PROJECT
    afx_msg LRESULT OnSetProjectProperty(WPARAM wParam, LPARAM lParam); // UM_SET_PROJECT_PROPERTY
    afx_msg LRESULT OnGetProjectProperty(WPARAM wParam, LPARAM lParam); // UM_GET_PROJECT_PROPERTY
    afx_msg LRESULT OnRemoveProjectProperty(WPARAM wParam, LPARAM lParam); // UM_REMOVE_PROJECT_PROPERTY
    afx_msg LRESULT OnShowProgramCounter(WPARAM wParam, LPARAM lParam); // UM_SHOW_PROGRAM_COUNTER
    afx_msg LRESULT OnShowBreakpointProperties(WPARAM wParam, LPARAM lParam); // UM_SHOW_BREAKPOINT_PROPERTIES
    afx_msg LRESULT OnSaveWorkspace(WPARAM wParam, LPARAM lParam); // UM_SAVE_WORKSPACE
    afx_msg LRESULT OnGetBookmarkCount(WPARAM wParam, LPARAM lParam); // UM_GET_BOOKMARK_COUNT
    afx_msg LRESULT OnGetBookmarkList(WPARAM wParam, LPARAM lParam); // UM_GET_BOOKMARK_LIST
    afx_msg LRESULT OnPostLoadProject(WPARAM wParam, LPARAM lParam); // UM_POST_LOAD_PROJECT
    afx_msg LRESULT OnGetBlockCount(WPARAM wParam, LPARAM lParam); // UM_GET_BLOCK_COUNT
    afx_msg LRESULT OnGetBlockList(WPARAM wParam, LPARAM lParam); // UM_GET_BLOCK_LIST
    afx_msg LRESULT OnAddBlock(WPARAM wParam, LPARAM lParam); // UM_ADD_BLOCK
    afx_msg LRESULT OnRemoveAllBlocks(WPARAM wParam, LPARAM lParam); // UM_REMOVE_ALL_BLOCKS
    afx_msg LRESULT OnOpenSolution(WPARAM wParam, LPARAM lParam); // UM_OPEN_SOLUTION
    afx_msg LRESULT OnNewSolution(WPARAM wParam, LPARAM lParam); // UM_NEW_SOLUTION
    afx_msg LRESULT OnCloseProject2(WPARAM wParam, LPARAM lParam); // UM_CLOSE_PROJECT_2
    afx_msg LRESULT OnSaveWorkspace2(WPARAM wParam, LPARAM lParam); // UM_SAVE_WORKSPACE_2

    // output and status bar: members
public:
    COutputTabPanel m_wndOutputPanel;
    // Toolbar command "Clear output" and View/Status Bar.
    static constexpr UINT kCmdClearOutput = 40221;
    static constexpr UINT kCmdViewStatusBar = 59393;

protected:
    afx_msg void OnClearOutputCommand();
    afx_msg void OnUpdateViewStatusBar(CCmdUI* pCmdUI);
    // Empties an editor (an undoable deletion) and places its caret as the
    // panel's state asks.
    void ClearOutputEditor(COutputEdit* editor, WPARAM showFlag, bool moveCaret);

    // --- Private messages: output and status bar (CMainFrameOutput.cpp)
    afx_msg LRESULT OnSetCaretPositionText(WPARAM wParam, LPARAM lParam); // UM_SET_CARET_POSITION_TEXT
    afx_msg LRESULT OnShowOutputPanel(WPARAM wParam, LPARAM lParam); // UM_SHOW_OUTPUT_PANEL
    afx_msg LRESULT OnAppendOutput(WPARAM wParam, LPARAM lParam); // UM_APPEND_OUTPUT
    afx_msg LRESULT OnClearOutput(WPARAM wParam, LPARAM lParam); // UM_CLEAR_OUTPUT
    afx_msg LRESULT OnGetLineCount(WPARAM wParam, LPARAM lParam); // UM_GET_LINE_COUNT
    afx_msg LRESULT OnOutputGoToError(WPARAM wParam, LPARAM lParam); // UM_OUTPUT_GO_TO_ERROR
    afx_msg LRESULT OnActivateOutput(WPARAM wParam, LPARAM lParam); // UM_ACTIVATE_OUTPUT
    afx_msg LRESULT OnSetOutputClickHandler(WPARAM wParam, LPARAM lParam); // UM_SET_OUTPUT_CLICK_HANDLER
    afx_msg LRESULT OnPostOutputText(WPARAM wParam, LPARAM lParam); // UM_POST_OUTPUT_TEXT
    afx_msg LRESULT OnSetDocumentStatusText(WPARAM wParam, LPARAM lParam); // UM_SET_DOCUMENT_STATUS_TEXT
    afx_msg LRESULT OnSetReadOnlyState(WPARAM wParam, LPARAM lParam); // UM_SET_READONLY_STATE
    afx_msg LRESULT OnSetStatusText(WPARAM wParam, LPARAM lParam); // UM_SET_STATUS_TEXT
    afx_msg LRESULT OnPostStatusText(WPARAM wParam, LPARAM lParam); // UM_POST_STATUS_TEXT
    afx_msg LRESULT OnSetMacroRecordState(WPARAM wParam, LPARAM lParam); // UM_SET_MACRO_RECORD_STATE
    afx_msg LRESULT OnStatusPaneDoubleClick(WPARAM wParam, LPARAM lParam); // UM_OXSTATUSBAR_DBLCLK
    afx_msg LRESULT OnSetEncodingPane(WPARAM wParam, LPARAM lParam); // UM_SET_ENCODING_PANE
    afx_msg LRESULT OnLineEndMenu(WPARAM wParam, LPARAM lParam); // UM_LINE_END_MENU

    // panels: members
public:
    // Window tabs
    // The tabs over the MDI client; attached while window tabs are on.
    COXTabClientWnd m_wndTabClient;
    // Moves the window tab at `from` to `to` (-1 or past the end: the last
    // place) and moves its document in the application's open-document list
    // so that the list keeps the order of the tabs.
    void MoveWindowTab(int from, int to);
    // Shows or hides the workspace panel and remembers its visibility.
    void ShowWorkspacePanel(BOOL show);

protected:
    // The window tabs' context menu: Move First, Move Last, Move Next, Move
    // Previous (40342-40345) and Sort tabs (40346).
    afx_msg void OnWindowTabMove(UINT nID);
    afx_msg void OnWindowTabSort();

    // --- Private messages: panels, workspace tabs and window tabs (CMainFramePanels.cpp)
    afx_msg LRESULT OnShowWorkspacePanel(WPARAM wParam, LPARAM lParam); // UM_SHOW_WORKSPACE_PANEL
    afx_msg LRESULT OnActivateWorkspaceTab(WPARAM wParam, LPARAM lParam); // UM_ACTIVATE_WORKSPACE_TAB
    afx_msg LRESULT OnAddWorkspaceTab(WPARAM wParam, LPARAM lParam); // UM_ADD_WORKSPACE_TAB
    afx_msg LRESULT OnUpdateWorkspaceTab(WPARAM wParam, LPARAM lParam); // UM_UPDATE_WORKSPACE_TAB
    afx_msg LRESULT OnGetWorkspaceTab(WPARAM wParam, LPARAM lParam); // UM_GET_WORKSPACE_TAB
    afx_msg LRESULT OnIsActiveWindowTab(WPARAM wParam, LPARAM lParam); // UM_IS_ACTIVE_WINDOW_TAB
    afx_msg LRESULT OnUpdateWindowTab(WPARAM wParam, LPARAM lParam); // UM_UPDATE_WINDOW_TAB
    afx_msg LRESULT OnSetWindowRect(WPARAM wParam, LPARAM lParam); // UM_SET_WINDOW_RECT
    afx_msg LRESULT OnSelectWorkspaceItem(WPARAM wParam, LPARAM lParam); // UM_SELECT_WORKSPACE_ITEM
    afx_msg LRESULT OnOpenWorkspaceItem(WPARAM wParam, LPARAM lParam); // UM_OPEN_WORKSPACE_ITEM
    afx_msg LRESULT OnCloseWorkspaceItem(WPARAM wParam, LPARAM lParam); // UM_CLOSE_WORKSPACE_ITEM
    afx_msg LRESULT OnNewInfoPanel(WPARAM wParam, LPARAM lParam); // UM_NEW_INFO_PANEL
    afx_msg LRESULT OnGetInfoPanel(WPARAM wParam, LPARAM lParam); // UM_GET_INFO_PANEL
    afx_msg LRESULT OnShowInfoPanel(WPARAM wParam, LPARAM lParam); // UM_SHOW_INFO_PANEL
    afx_msg LRESULT OnGetWindowAtTab(WPARAM wParam, LPARAM lParam); // UM_GET_WINDOW_AT_TAB
    afx_msg LRESULT OnMoveWindowToTab(WPARAM wParam, LPARAM lParam); // UM_MOVE_WINDOW_TO_TAB
    afx_msg LRESULT OnCloseWorkspaceTab(WPARAM wParam, LPARAM lParam); // UM_CLOSE_WORKSPACE_TAB
    afx_msg LRESULT OnWorkspaceTabVisible(WPARAM wParam, LPARAM lParam); // UM_WORKSPACE_TAB_VISIBLE
    afx_msg LRESULT OnAddWatchedPath(WPARAM wParam, LPARAM lParam); // UM_ADD_WATCHED_PATH
    afx_msg LRESULT OnRemoveWatchedPath(WPARAM wParam, LPARAM lParam); // UM_REMOVE_WATCHED_PATH

    // toolbars: members
    // The fixed commands of the toolbars and menus that scripts fill are
    // always enabled; the stop menu's entries while any operation can be stopped.
    static constexpr UINT kStopMenuFirst = 29951;
    static constexpr UINT kStopMenuLast = 30000;
    afx_msg void OnUpdateAlwaysEnabled(CCmdUI* pCmdUI);
    afx_msg void OnUpdateStopMenu(CCmdUI* pCmdUI);

    // --- Private messages: script toolbars, menus and document types (CMainFrameToolbars.cpp)
    afx_msg LRESULT OnCreateProgressDialog(WPARAM wParam, LPARAM lParam); // UM_CREATE_PROGRESS_DIALOG
    afx_msg LRESULT OnSerializeWindowPlacement(WPARAM wParam, LPARAM lParam); // UM_SERIALIZE_WINDOW_PLACEMENT
    afx_msg LRESULT OnGetScriptMenu(WPARAM wParam, LPARAM lParam); // UM_GET_SCRIPT_MENU
    afx_msg LRESULT OnCreateScriptToolbar(WPARAM wParam, LPARAM lParam); // UM_CREATE_SCRIPT_TOOLBAR
    afx_msg LRESULT OnDestroyScriptToolbar(WPARAM wParam, LPARAM lParam); // UM_DESTROY_SCRIPT_TOOLBAR
    afx_msg LRESULT OnDefineDocumentType(WPARAM wParam, LPARAM lParam); // UM_DEFINE_DOCUMENT_TYPE
    afx_msg LRESULT OnGetDocumentTemplate(WPARAM wParam, LPARAM lParam); // UM_GET_DOCUMENT_TEMPLATE
    afx_msg LRESULT OnShowToolbar(WPARAM wParam, LPARAM lParam); // UM_SHOW_TOOLBAR
    afx_msg LRESULT OnHideToolbar(WPARAM wParam, LPARAM lParam); // UM_HIDE_TOOLBAR
    afx_msg LRESULT OnNewToolbarButton(WPARAM wParam, LPARAM lParam); // UM_NEW_TOOLBAR_BUTTON
    afx_msg LRESULT OnSetToolbarButton(WPARAM wParam, LPARAM lParam); // UM_SET_TOOLBAR_BUTTON
    afx_msg LRESULT OnAppendToolbarButton(WPARAM wParam, LPARAM lParam); // UM_APPEND_TOOLBAR_BUTTON
    afx_msg LRESULT OnAddCustomFileType(WPARAM wParam, LPARAM lParam); // UM_ADD_CUSTOM_FILE_TYPE
    afx_msg LRESULT OnMatchDocumentTemplates(WPARAM wParam, LPARAM lParam); // UM_MATCH_DOCUMENT_TEMPLATES
    afx_msg LRESULT OnUpdateMainToolbar(WPARAM wParam, LPARAM lParam); // UM_UPDATE_MAIN_TOOLBAR
    afx_msg LRESULT OnGetMenuHandle(WPARAM wParam, LPARAM lParam); // UM_GET_MENU_HANDLE

    // scripts: members
    // The worker thread of a script call that asks for a thread of its own
    // (UM_POST_SCRIPT_CALL): owns the CScriptEventRequest it is given, runs
    // its function with OLE initialised and frees it.
    static DWORD WINAPI RunScriptCallThread(LPVOID request);
    // The clipboard no longer holds what the program put there: the
    // scripts' private clipboard is emptied with it.
    afx_msg LRESULT OnDestroyClipboardMessage(WPARAM wParam, LPARAM lParam);
    // Wheel messages that reach the frame itself do nothing.
    afx_msg BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    // Set between UM_SET_WAIT_CURSOR on and off, so that the calls do not nest.
    bool m_bWaitCursorOn = false;

    // --- Private messages: script calls, events and services (CMainFrameScripts.cpp)
    afx_msg LRESULT OnPackMenuNotify(WPARAM wParam, LPARAM lParam); // UM_PACK_MENU_NOTIFY
    afx_msg LRESULT OnTerminateProcess(WPARAM wParam, LPARAM lParam); // UM_TERMINATE_PROCESS
    afx_msg LRESULT OnRunIdleUpdate(WPARAM wParam, LPARAM lParam); // UM_RUN_IDLE_UPDATE
    afx_msg LRESULT OnPostScriptCall(WPARAM wParam, LPARAM lParam); // UM_POST_SCRIPT_CALL
    afx_msg LRESULT OnDdeExecute(WPARAM wParam, LPARAM lParam); // UM_DDE_EXECUTE
    afx_msg LRESULT OnSignalEvent(WPARAM wParam, LPARAM lParam); // UM_SIGNAL_EVENT
    afx_msg LRESULT OnReleaseMutex(WPARAM wParam, LPARAM lParam); // UM_RELEASE_MUTEX
    afx_msg LRESULT OnSetWaitCursor(WPARAM wParam, LPARAM lParam); // UM_SET_WAIT_CURSOR
    afx_msg LRESULT OnRunEventScriptText(WPARAM wParam, LPARAM lParam); // UM_RUN_EVENT_SCRIPT_TEXT
    afx_msg LRESULT OnCallScriptInt(WPARAM wParam, LPARAM lParam); // UM_CALL_SCRIPT_INT
    afx_msg LRESULT OnInvokeCallback(WPARAM wParam, LPARAM lParam); // UM_INVOKE_CALLBACK
    afx_msg LRESULT OnPostInvokeCallback(WPARAM wParam, LPARAM lParam); // UM_POST_INVOKE_CALLBACK
    afx_msg LRESULT OnDeleteFileLater(WPARAM wParam, LPARAM lParam); // UM_DELETE_FILE_LATER
    afx_msg LRESULT OnPostRunScript(WPARAM wParam, LPARAM lParam); // UM_POST_RUN_SCRIPT
    afx_msg LRESULT OnRunScriptForWindow(WPARAM wParam, LPARAM lParam); // UM_RUN_SCRIPT_FOR_WINDOW
    afx_msg LRESULT OnRunOnUiThread(WPARAM wParam, LPARAM lParam);      // UM_RUN_ON_UI_THREAD
    afx_msg LRESULT OnWaitWithMessages(WPARAM wParam, LPARAM lParam); // UM_WAIT_WITH_MESSAGES
    afx_msg LRESULT OnDeferredCall(WPARAM wParam, LPARAM lParam); // UM_DEFERRED_CALL
    afx_msg LRESULT OnPostNamedObject(WPARAM wParam, LPARAM lParam); // UM_POST_NAMED_OBJECT
    afx_msg LRESULT OnSendKey(WPARAM wParam, LPARAM lParam); // UM_SEND_KEY
    afx_msg LRESULT OnPostRunEventScriptText(WPARAM wParam, LPARAM lParam); // UM_POST_RUN_EVENT_SCRIPT_TEXT
    afx_msg LRESULT OnForwardToWindow(WPARAM wParam, LPARAM lParam); // UM_FORWARD_TO_WINDOW
    afx_msg LRESULT OnPostEventScriptArgs(WPARAM wParam, LPARAM lParam); // UM_POST_EVENT_SCRIPT_ARGS
    afx_msg LRESULT OnApplicationNotice(WPARAM wParam, LPARAM lParam); // UM_APPLICATION_NOTICE
    afx_msg LRESULT OnReserved8a50(WPARAM wParam, LPARAM lParam); // UM_RESERVED_8A50
    afx_msg LRESULT OnReserved8a51(WPARAM wParam, LPARAM lParam); // UM_RESERVED_8A51
    afx_msg LRESULT OnReserved8a59(WPARAM wParam, LPARAM lParam); // UM_RESERVED_8A59
    afx_msg LRESULT OnRunScriptEvent(WPARAM wParam, LPARAM lParam); // UM_RUN_SCRIPT_EVENT
    afx_msg LRESULT OnRegisterStopCommand(WPARAM wParam, LPARAM lParam); // UM_REGISTER_STOP_COMMAND

    // closing: members
    // At the end of the user's session (the framework has had the modified
    // documents saved when the session was asked about): the program's
    // state is saved and it ends.
    afx_msg void OnEndSession(BOOL bEnding);
    // The last step of closing lets the output panel close its tabs and
    // closes the information panels.
    void CloseOutputTabs();
    void CloseInfoPanels();

    // --- Private messages: closing and shut-down (CMainFrameClose.cpp)
    afx_msg LRESULT OnFinishShutdown(WPARAM wParam, LPARAM lParam); // UM_FINISH_SHUTDOWN

    // Script commands
    // The main window's command table: the commands of scripts, hot keys and
    // script toolbars, with ids 20000-24999 given out in order and never
    // reused (CMainFrameCommands.cpp).
public:
    static constexpr UINT kFirstScriptCommandId = 20000;
    static constexpr UINT kLastScriptCommandId = 24999;
    // Enters a command in the table. A command without an id gets the next
    // one, and the table takes over the caller's reference; a command with
    // an id keeps it. Past the last id the command is refused with a
    // message: its id stays 0, the caller keeps its reference and the
    // answer is FALSE.
    BOOL AssignCommandId(CXCommand* command);
    // Runs (code 0) or updates (code -1, with the command-update object) a
    // command of the table; whether it was handled.
    BOOL ExecuteScriptCommand(UINT id, int code, CCmdUI* cmdUI);
    CXCommand* FindCommandById(UINT id) const;
    CXCommand* FindCommandByName(const CString& name) const;
    // The description or tool tip of a table command; TRUE when not empty.
    // The text is left alone for an id not in the table.
    BOOL GetCommandDescription(UINT id, CString& text) const;
    BOOL GetCommandToolTip(UINT id, CString& text) const;
    void GetMessageString(UINT nID, CString& rMessage) const override;
    // A script toolbar set the enabled or pressed state of this id itself:
    // the update pass leaves it as the script left it.
    void SetScriptControlledState(UINT id);
    // Lets the document types' own commands run scripts, script dialogs
    // and documents as the main window's script commands do.
    void InstallTemplateCommandHost();
    int NextCommandId() const { return m_nextCommandId; }

protected:
    afx_msg BOOL OnToolTipText(UINT nID, NMHDR* pNMHDR, LRESULT* pResult);
    // The arrow of a script toolbar's menu button: its script fills the
    // popup (CMainFrameToolbars.cpp).
    afx_msg BOOL OnScriptToolbarDropDown(UINT nID, NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg LRESULT OnCommandHelp(WPARAM wParam, LPARAM lParam);
    afx_msg void OnSysCommand(UINT nID, LPARAM lParam);
    afx_msg LRESULT OnGetCommandKeyText(WPARAM wParam, LPARAM lParam); // UM_GET_COMMAND_KEY_TEXT
    afx_msg LRESULT OnFindOrCreateMenu(WPARAM wParam, LPARAM lParam); // UM_FIND_OR_CREATE_MENU
    afx_msg LRESULT OnFindCommand(WPARAM wParam, LPARAM lParam); // UM_FIND_COMMAND
    afx_msg LRESULT OnGetCommandById(WPARAM wParam, LPARAM lParam); // UM_GET_COMMAND_BY_ID
    afx_msg LRESULT OnRegisterCommand(WPARAM wParam, LPARAM lParam); // UM_REGISTER_COMMAND
    afx_msg LRESULT OnRebuildAccelerators(WPARAM wParam, LPARAM lParam); // UM_REBUILD_ACCELERATORS
    // Lets go of every command of the table.
    void ReleaseCommands();
    int m_nextCommandId = kFirstScriptCommandId;
    std::unordered_map<UINT, CXCommand*> m_commandsById;
    std::unordered_map<std::u16string, CXCommand*> m_commandsByName;

    // Accelerators
    // The keys of the table's commands as an accelerator table, rebuilt on
    // the first key after a change (CMainFrameAccelerators.cpp).
public:
    void BuildAcceleratorTable();
    BOOL PreTranslateMessage(MSG* pMsg) override;
    void SetAcceleratorsDirty() { m_acceleratorsDirty = true; }
    HACCEL ScriptAccelerators() const { return m_scriptAccelerators; }
    int AcceleratorCount() const { return m_acceleratorCount; }

protected:
    // A keyboard message that the script accelerators turn into a command.
    BOOL TranslateScriptAccelerators(MSG* pMsg);
    bool m_acceleratorsDirty = true;
    HACCEL m_scriptAccelerators = nullptr;
    std::vector<ACCEL> m_acceleratorEntries;
    int m_acceleratorCount = 0;

    // Hot keys
public:
    // Writes the table's hot keys to Hotkeys.bin in the data folder.
    void SaveHotkeys();
    // Hotkeys.bin in the data folder.
    static CString HotkeysFilePath();

    // A message whose handler has not been written yet answers 0; a posted
    // payload is freed as its receiver would free it.
    static LRESULT Unserved(UINT message, WPARAM wParam, LPARAM lParam);

    // System messages
public:
    // The dwData of a second start that only wants this window in front.
    static constexpr ULONG_PTR kCopyDataBringToFront = 10000;
    // The text of a DDE command block: everything up to its first zero or
    // the block's end.
    static CString ReadDdeCommand(HGLOBAL commands);

protected:
    afx_msg LRESULT OnDDEExecute(WPARAM wParam, LPARAM lParam);
    afx_msg void OnDropFiles(HDROP hDropInfo);
    afx_msg void OnActivateApp(BOOL bActive, DWORD dwThreadID);
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnSysColorChange();
    afx_msg void OnSettingChange(UINT uFlags, LPCTSTR lpszSection);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    // End of system messages

public:
    // Menu bar
    // The menu bar's saved menus are not answered for; a popup the bar
    // opened has its drop rectangle read (and the bar's flag disarmed).
    afx_msg LRESULT OnMenuBarStateLoaded(WPARAM wParam, LPARAM lParam); // UM_MENUBAR_STATE_LOADED
    afx_msg void OnMenuSelect(UINT nItemID, UINT nFlags, HMENU hSysMenu);
    // The menu bar is no toolbar that scripts show or hide.
    static bool IsMenuBar(const CControlBar* bar);
    CRect m_rectMenuBarDrop;
    // Menu bar end
    // Main window commands
public:
    // Panels, bars, repair resets, help and links, deleting and archiving
    // the active file.
    static constexpr UINT kCmdViewOutputPanel = 40003;
    static constexpr UINT kCmdToolOutputPanel = 40195;
    static constexpr UINT kCmdViewWorkspacePanel = 40095;
    static constexpr UINT kCmdToolWorkspacePanel = 40194;
    static constexpr UINT kCmdToolbarsDialog = 40187;
    static constexpr UINT kCmdFontAll = 1004;
    static constexpr UINT kCmdFontEditor = 40246;
    static constexpr UINT kCmdFontPrinter = 32770;
    static constexpr UINT kCmdFontOutput = 40307;
    static constexpr UINT kCmdAssociateFileTypes = 40271;
    static constexpr UINT kCmdSmartKeys = 40228;
    static constexpr UINT kCmdExpandCollapse = 40226;
    static constexpr UINT kCmdConfigurationInfo = 40361;
    static constexpr UINT kCmdResetAllData = 40359;
    static constexpr UINT kCmdResetPanels = 40360;
    static constexpr UINT kCmdResetSolutions = 40679;
    static constexpr UINT kCmdDeleteFile = 40617;
    static constexpr UINT kCmdArchiveAndDelete = 40669;
    static constexpr UINT kCmdEditorHelp = 40224;
    static constexpr UINT kCmdSupportMail = 40189;
    static constexpr UINT kCmdHomePage = 40190;
    static constexpr UINT kCmdOnline = 30001;
    static constexpr UINT kCmdCheckForUpdates = 30002;
    static constexpr UINT kFirstBarCommand = 59392;
    static constexpr UINT kLastBarCommand = 59492;
    static constexpr UINT kCmdWindowTabsEnable = 40317;
    static constexpr UINT kCmdWindowTabsBottom = 40348;
    static constexpr UINT kCmdWindowTabsSingleRow = 40349;
    static constexpr UINT kCmdWindowTabsSplit = 40351;
    // The backup of a file archived into `folder`: the file's named form
    // with its last '.' turned into '_' and ".bak" appended, under the folder.
    static CString ArchiveTargetPath(LPCTSTR folder, LPCTSTR path);
    // The folder question of Archive and Delete; tests put their answer here.
    static bool (*s_pfnChooseArchiveFolder)(LPCTSTR start, LPCTSTR title, CString& folder, HWND owner);
    // The worker thread that moves the last deleted file to the trash, for
    // tests to wait on; null when none ran.
    static void WaitForFileDeletion();
    // The prompts of these commands and the help failure's text (once).
    static void RegisterCommandStrings();

protected:
    afx_msg void OnViewOutputPanel();
    afx_msg void OnUpdateViewOutputPanel(CCmdUI* pCmdUI);
    afx_msg void OnUpdateToolOutputPanel(CCmdUI* pCmdUI);
    afx_msg void OnViewWorkspacePanel();
    afx_msg void OnUpdateViewWorkspacePanel(CCmdUI* pCmdUI);
    afx_msg void OnUpdateToolWorkspacePanel(CCmdUI* pCmdUI);
    afx_msg void OnToolbarsDialog();
    afx_msg void OnAssociateFileTypes();
    afx_msg void OnSmartKeys();
    afx_msg void OnUpdateSmartKeys(CCmdUI* pCmdUI);
    afx_msg void OnExpandCollapse();
    afx_msg void OnUpdateExpandCollapse(CCmdUI* pCmdUI);
    afx_msg void OnConfigurationInfo();
    afx_msg void OnUpdateConfigurationInfo(CCmdUI* pCmdUI);
    afx_msg void OnResetAllData();
    afx_msg void OnUpdateResetAllData(CCmdUI* pCmdUI);
    afx_msg void OnResetPanels();
    afx_msg void OnUpdateResetPanels(CCmdUI* pCmdUI);
    afx_msg void OnResetSolutions();
    afx_msg void OnUpdateResetSolutions(CCmdUI* pCmdUI);
    afx_msg void OnNothing();
    afx_msg void OnDeleteFile();
    afx_msg void OnArchiveAndDelete();
    afx_msg void OnUpdateArchiveAndDelete(CCmdUI* pCmdUI);
    afx_msg void OnEditorHelp();
    afx_msg void OnHelpTopics();
    afx_msg void OnSupportMail();
    afx_msg void OnHomePage();
    afx_msg void OnGettingStarted();
    afx_msg void OnOnline(UINT nID);
    afx_msg void OnUpdateOnline(CCmdUI* pCmdUI);
    afx_msg void OnToggleBar(UINT nID);
    afx_msg void OnWindowTabsEnable();
    afx_msg void OnUpdateWindowTabsEnable(CCmdUI* pCmdUI);
    afx_msg void OnWindowTabsBottom();
    afx_msg void OnUpdateWindowTabsBottom(CCmdUI* pCmdUI);
    afx_msg void OnWindowTabsSingleRow();
    afx_msg void OnUpdateWindowTabsSingleRow(CCmdUI* pCmdUI);
    afx_msg void OnWindowTabsSplit();
    afx_msg void OnUpdateWindowTabsSplit(CCmdUI* pCmdUI);
    // Detaches the window tabs and attaches them again with the style word.
    void ReattachWindowTabs();
    // Closes every view of the document and, once it is closed, moves its
    // file to the trash on a worker thread.
    void CloseAndTrash(CDocument* document);
    // Main window commands end
    // Main menu
public:
    // The parts of the main menu that follow the program's state: the Tools
    // menu's Stop list, the last Help items, the encoding lists under View
    // and the list of open windows at the end of the Window menu.
    static constexpr UINT kCmdContents = 29001;
    static constexpr UINT kCmdHelpTopic = 29002;
    static constexpr UINT kCmdGettingStarted = 29003;
    static constexpr UINT kFirstEncodingCommand = 29010;
    static constexpr UINT kLastEncodingCommand = 29399;
    static constexpr UINT kFirstWindowListCommand = 29400;
    static constexpr UINT kLastWindowListCommand = 29799;
    static constexpr UINT kCmdFindCaseSensitive = 40217;
    static constexpr UINT kCmdFindRegularExpression = 40218;
    static constexpr UINT kCmdFindWholeWord = 40219;
    static constexpr UINT kCmdFindSmartReplace = 40369;
    static constexpr UINT kCmdUpdateFindWhat = 40389;
    // The ids of the two encoding popups as they were last made: [first, end).
    static UINT s_encodingFirst, s_encodingEnd, s_defaultEncodingFirst, s_defaultEncodingEnd;
    // The popup of the first item of `menu` whose label begins with `name`
    // (without case over the name's length), made when the item has none;
    // ".main" (any case) answers the menu itself; null when nothing matches.
    static HMENU FindOrCreateMenu(HMENU menu, LPCTSTR name);
    // Brings the dynamic parts of a menu that is about to become active up
    // to date (WM_INITMENU).
    void InitMenuPopups(HMENU menu);
    // The views the Window menu lists, in its order, with their item texts
    // and whether each is the active one (checked).
    struct WindowListEntry {
        CView* view;
        CString text;
        bool checked;
    };
    std::vector<WindowListEntry> WindowListEntries() const;
    // The script dynamic menus: a popup about to open is offered here first.
    // The answer: 0 not a dynamic menu (the command-update pass runs), 1
    // filled by its script (no update pass), 2 filled and its items updated.
    static std::function<int(HMENU popup)> s_prepareDynamicMenu;

protected:
    afx_msg void OnInitMenu(CMenu* pMenu);
    afx_msg void OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu);
    afx_msg LRESULT OnMDIRefreshMenu(WPARAM wParam, LPARAM lParam);
    afx_msg void OnWindowListItem(UINT nID);
    afx_msg void OnStopItem(UINT nID);
    afx_msg void OnEncodingItem(UINT nID);
    afx_msg void OnUpdateEncodingItem(CCmdUI* pCmdUI);
    afx_msg void OnFindOption(UINT nID);
    afx_msg void OnUpdateFindOption(CCmdUI* pCmdUI);
    // Main menu end
    // Spelling
    // Edit/Spell Check/Options...: the spelling options dialog.
    afx_msg void OnSpellingOptions();
    // Spelling end
    // Tab options
    // View/Tab Options...: the active editor's type, or the shared defaults
    // without one.
    afx_msg void OnTabOptions();
    // Tab options end
    // Preferences
    // View/Preferences...: onPreferences.script, else the dialog.
    afx_msg void OnPreferences();
    // Preferences end
    // Colors
    // View/Color...: the colour scheme dialog; on OK every editor repaints.
    afx_msg void OnSyntaxColors();
    afx_msg BOOL OnChooseFont(UINT id); // View/Choose Font: All, Editor, Printer, Output
    // Calls fn for every source editor view that has a window.
    static void ForEachEditorView(void (*fn)(CSourceEdit& view));
    // Colors end
    DECLARE_MESSAGE_MAP()

private:
    BOOL CreateStatusBar();
    // The output panel at the bottom of the frame, created with the bar id
    // kept for the name "Output Panel" (CMainFrameOutput.cpp).
    BOOL CreateOutputPanel(UINT barId);
    // Whether a screen point lies in the button at the right end of a pane.
    bool OnPaneButton(int pane, POINT screen);
    // The commands of an output panel editor while it has the focus.
    BOOL OnOutputCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo);

    CEditorStatusBar m_wndStatusBar;

public:
    // Members that several groups of handlers share.
    // Every information panel made by UM_NEW_INFO_PANEL, in creation order.
    CPtrList m_infoPanels{10};
    // The workspace panel, "Workspace Panel".
    CProjectPanel m_wndProjectPanel;
    // The customisation support; it saves its state at close.
    COXCustomizeManager m_customizeManager;
    // Script toolbars whose destruction was asked for while closing.
    CPtrList m_toolbarsToDelete{10};
    // Files whose deletion by UM_DELETE_FILE_LATER failed; tried again when
    // the window object goes.
    CStringList m_filesToDelete{10};
    // Output panel
    // The list of encodings as View's menu shows it, a popup appended to
    // `parent` with ids from `first`; the id after the last item.
    static UINT AppendEncodingList(HMENU parent, LPCTSTR label, UINT first);
    // The encodings at a point of the screen, for the active document.
    void ShowEncodingMenu(POINT screen);
    // Output panel end

private:
    HFONT m_hOutputFont = nullptr;
    // Set only while full screen is being entered: the frame may then grow
    // past the screen.
    BOOL m_bEnteringFullScreen = FALSE;

public:
    // Script host prompts: the Host members' dialogs that the main window
    // shows on the user-interface thread.
    afx_msg LRESULT OnScriptAlert(WPARAM wParam, LPARAM lParam);           // UM_ALERT
    afx_msg LRESULT OnScriptConfirm(WPARAM wParam, LPARAM lParam);         // UM_CONFIRM
    afx_msg LRESULT OnScriptInputBox(WPARAM wParam, LPARAM lParam);        // UM_INPUT_BOX
    afx_msg LRESULT OnScriptChooseDirectory(WPARAM wParam, LPARAM lParam); // UM_CHOOSE_DIRECTORY
    afx_msg LRESULT OnScriptCreateMapFile(WPARAM wParam, LPARAM lParam);   // UM_CREATE_MAP_FILE
    afx_msg LRESULT OnScriptFileDialog(WPARAM wParam, LPARAM lParam);      // UM_FILE_DIALOG
    afx_msg LRESULT OnScriptLogonDialog(WPARAM wParam, LPARAM lParam);     // UM_LOGON_DIALOG
    // Script host prompts end
    // Popups
    afx_msg LRESULT OnShowPopupList(WPARAM wParam, LPARAM lParam);   // UM_SHOW_POPUP_LIST
    afx_msg LRESULT OnOpenPopupEditor(WPARAM wParam, LPARAM lParam); // UM_OPEN_POPUP_EDITOR
    // Popups end
};
