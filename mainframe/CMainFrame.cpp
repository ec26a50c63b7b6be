#include "mainframe/CMainFrame.h"
#include "browser/CWebPanel.h"
#include "browser/HelpIndexLoader.h"
#include "browser/help/CInfoTab.h"
#include "projects/ftp/UploadSavedFileToSite.h"
#include "mainframe/ProjectPanelHosts.h"
#include "app/shared/BrowserControl.h"
#include "app/templates/CTemplateCommand.h"
// Spelling
#include "editor/dialogs/CSpellingOptionsDialog.h"
// Spelling end
// Tab options
#include "editor/dialogs/CTabStops.h"
#include "editor/lines/TabText.h"
// Tab options end
// Preferences
#include "editor/dialogs/CPreferencesDialog.h"
// Preferences end
// Colors
#include "editor/dialogs/CSyntaxColor1.h"
#include "scriptobjects/ui/CPanelEditCommands.h"
#include "scriptobjects/ui/CSchemeFollowers.h"
// Colors end
// Script host prompts
#include "scripting/objects/HostPromptHandlers.h"
// Script host prompts end
// Small controls
#include "controls/ControlServices.h"
#include "editor/lines/CSyntaxColorItem.h"
#include "editor/lines/SyntaxColors.h"
#include "mainframe/hotkeys/HotkeyText.h"
#include "projects/CProjectPanel.h"
#include "scripting/CStopScriptCommand.h"
#include "scripting/CXScript.h"
// Small controls end

#include "app/shell/MainFrameSeam.h"
#include "app/shared/EventScripts.h"
#include "mainframe/MainToolbarImages.h"
// Main menu
#include "mainframe/MainCommandStrings.h"
#include "mainframe/MainMenuResource.h"
// Main menu end
#include "mainframe/ResourceImages.h" // Status bar
#include "mainframe/frames/CLayoutFrame.h"
#include "mainframe/frames/CPadFrame.h"
#include "mainframe/output/COutputTabPanel.h"
#include "platform/base/file.h"
#include "platform/base/profile.h"
#include "platform/com/objbase.h"
#include "platform/com/oleauto.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/commctrl/toolbar.h"
// Window tabs
#include "app/shell/AppSettings.h"

#include "app/templates/CEditorMultiDocTemplate.h"
#include "app/documents/CExpressDocManager.h"
#include "app/documents/FileFormatChoice.h"
#include "app/shell/GlobalObjects.h"
#include "app/shared/MainWndMessaging.h"
#include "app/shared/WindowTabHold.h"
#include "app/shared/OutputLines.h"
#include "app/shell/StartupResources.h"
#include "app/shell/CStopCommand.h"
#include "app/shell/SingleInstance.h"
#include "app/shell/StartUpScripts.h"
#include "app/shell/CTheApp.h"
#include "app/shared/CodePages.h"
#include "editor/document/CEditorsDoc.h"
#include "editor/document/CReloadFile.h"
#include "editor/document/CSourceDoc.h"
#include "editor/document/DocumentHooks.h"
#include "editor/seams/OverwriteMode.h"
#include "editor/view/CSourceEdit.h"
#include "editor/seams/EditorAppHooks.h"
#include "mainframe/dialogs/CManagePlaces.h"
#include "mainframe/dialogs/CFullScreenHandler.h"
#include "mainframe/CMouseWheelWnd.h"
#include "mainframe/frames/COverlayWnd.h"
#include "mainframe/dialogs/CWindowsDialog.h"
#include "mainframe/MainFrameMessages.h"
#include "mainframe/MainFramePayloads.h"
// Post-save action
#include "app/shared/NamedFolders.h"
#include "editor/document/CEditorsDoc.h"
// Post-save action end
#include "mainframe/output/COutputEdit.h"
#include "platform/base/stringtable.h"
#include "platform/mfc/CCmdUI.h"
#include "platform/win/keyboard.h"
#include "platform/base/fileops.h"
#include "platform/base/thread.h"
#include "platform/base/wstring.h"
#include "platform/gdi/wingdi.h"
#include "platform/mfc/CMDIChildWnd.h"
#include "platform/mfc/CView.h"
#include "platform/mfc/afxres.h"
#include "platform/win/commctrl/commctrl.h"
// System messages
#include "platform/win/ddeml.h"
#include "platform/win/commctrl/statusbar.h"
#include "platform/win/controls/stdctrls.h"
#include "platform/win/menus/menus.h"
// Script commands
#include "platform/win/commctrl/tooltips.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

IMPLEMENT_DYNCREATE(CMainFrame, COXMDIFrameWndSizeDock)

BEGIN_MESSAGE_MAP(CMainFrame, COXMDIFrameWndSizeDock)
    ON_WM_CREATE()
    ON_WM_CLOSE()
    ON_WM_DESTROY()
    ON_WM_NCDESTROY()
    ON_WM_COPYDATA()
    ON_COMMAND(CMainFrame::kCmdManagePlaces, OnManagePlaces)
    ON_UPDATE_COMMAND_UI(CMainFrame::kReadOnlyIndicator, OnUpdateReadOnlyIndicator)
    ON_UPDATE_COMMAND_UI(ID_INDICATOR_OVR, OnUpdateOverwriteIndicator)
    ON_COMMAND(CMainFrame::kCmdNextError, OnNextError)
    ON_COMMAND(CMainFrame::kCmdPrevError, OnPrevError)
    ON_WM_GETMINMAXINFO()
    ON_COMMAND(CMainFrame::kCmdFullScreen, OnFullScreen)
    ON_UPDATE_COMMAND_UI(CMainFrame::kCmdFullScreen, OnUpdateFullScreen)
    ON_COMMAND(CMainFrame::kCmdMoreWindows, OnMoreWindows)
    ON_MESSAGE(UM_PACK_MENU_NOTIFY, OnPackMenuNotify)
    ON_MESSAGE(UM_TERMINATE_PROCESS, OnTerminateProcess)
    ON_MESSAGE(UM_RUN_IDLE_UPDATE, OnRunIdleUpdate)
    ON_MESSAGE(UM_RELOAD_DOCUMENT, OnReloadDocument)
    ON_MESSAGE(UM_OPEN_DOCUMENT, OnOpenDocument)
    ON_MESSAGE(UM_CLOSE_VIEW, OnCloseView)
    ON_MESSAGE(UM_GET_FIND_TARGET, OnGetFindTarget)
    ON_MESSAGE(UM_GET_EDITOR, OnGetEditor)
    ON_MESSAGE(UM_CREATE_PROGRESS_DIALOG, OnCreateProgressDialog)
    ON_MESSAGE(UM_GET_FOCUS_WINDOW, OnGetFocusWindow)
    ON_MESSAGE(UM_ACTIVATE_EDITOR, OnActivateEditor)
    ON_MESSAGE(UM_FINISH_SHUTDOWN, OnFinishShutdown)
    ON_MESSAGE(UM_SERIALIZE_WINDOW_PLACEMENT, OnSerializeWindowPlacement)
    ON_MESSAGE(UM_SET_BOOKMARK, OnSetBookmark)
    ON_MESSAGE(UM_REMOVE_BOOKMARK, OnRemoveBookmark)
    ON_MESSAGE(UM_ADD_BOOKMARK, OnAddBookmark)
    ON_MESSAGE(UM_DELETE_BOOKMARK, OnDeleteBookmark)
    ON_MESSAGE(UM_GET_BOOKMARK, OnGetBookmark)
    ON_MESSAGE(UM_GO_TO_BOOKMARK, OnGoToBookmark)
    ON_MESSAGE(UM_MSJDEBUG_NOTIFY, OnMsjDebugNotify)
    ON_MESSAGE(UM_CREATE_MSJDEBUG_PANEL, OnCreateMsjDebugPanel)
    ON_MESSAGE(UM_GET_SCRIPT_MENU, OnGetScriptMenu)
    ON_MESSAGE(UM_OPEN_PROJECT, OnOpenProject)
    ON_MESSAGE(UM_NEW_PROJECT, OnNewProject)
    ON_MESSAGE(UM_CLOSE_PROJECT, OnCloseProject)
    ON_MESSAGE(UM_SET_PROJECT_PROPERTY, OnSetProjectProperty)
    ON_MESSAGE(UM_GET_PROJECT_PROPERTY, OnGetProjectProperty)
    ON_MESSAGE(UM_REMOVE_PROJECT_PROPERTY, OnRemoveProjectProperty)
    ON_MESSAGE(UM_SET_CARET_POSITION_TEXT, OnSetCaretPositionText)
    ON_MESSAGE(UM_SHOW_WORKSPACE_PANEL, OnShowWorkspacePanel)
    ON_MESSAGE(UM_ACTIVATE_WORKSPACE_TAB, OnActivateWorkspaceTab)
    ON_MESSAGE(UM_SHOW_OUTPUT_PANEL, OnShowOutputPanel)
    ON_MESSAGE(UM_AUTO_SAVE, OnAutoSave)
    ON_MESSAGE(UM_CREATE_SCRIPT_TOOLBAR, OnCreateScriptToolbar)
    ON_MESSAGE(UM_DESTROY_SCRIPT_TOOLBAR, OnDestroyScriptToolbar)
    ON_MESSAGE(UM_APPEND_OUTPUT, OnAppendOutput)
    ON_MESSAGE(UM_CLEAR_OUTPUT, OnClearOutput)
    ON_MESSAGE(UM_DEFINE_DOCUMENT_TYPE, OnDefineDocumentType)
    ON_MESSAGE(UM_ADD_WORKSPACE_TAB, OnAddWorkspaceTab)
    ON_MESSAGE(UM_GET_DOCUMENT_TEMPLATE, OnGetDocumentTemplate)
    ON_MESSAGE(UM_SHOW_TOOLBAR, OnShowToolbar)
    ON_MESSAGE(UM_HIDE_TOOLBAR, OnHideToolbar)
    ON_MESSAGE(UM_POST_SCRIPT_CALL, OnPostScriptCall)
    ON_MESSAGE(UM_NEW_TOOLBAR_BUTTON, OnNewToolbarButton)
    ON_MESSAGE(UM_SET_TOOLBAR_BUTTON, OnSetToolbarButton)
    ON_MESSAGE(UM_APPEND_TOOLBAR_BUTTON, OnAppendToolbarButton)
    ON_MESSAGE(UM_DDE_EXECUTE, OnDdeExecute)
    ON_MESSAGE(UM_ADD_CUSTOM_FILE_TYPE, OnAddCustomFileType)
    ON_MESSAGE(UM_GET_DOCUMENT_PATH_AT, OnGetDocumentPathAt)
    ON_MESSAGE(UM_SIGNAL_EVENT, OnSignalEvent)
    ON_MESSAGE(UM_MATCH_DOCUMENT_TEMPLATES, OnMatchDocumentTemplates)
    ON_MESSAGE(UM_SAVE_DOCUMENT, OnSaveDocument)
    ON_MESSAGE(UM_GET_LINE_COUNT, OnGetLineCount)
    ON_MESSAGE(UM_RELEASE_MUTEX, OnReleaseMutex)
    ON_MESSAGE(UM_OUTPUT_GO_TO_ERROR, OnOutputGoToError)
    ON_MESSAGE(UM_ACTIVATE_OUTPUT, OnActivateOutput)
    ON_MESSAGE(UM_GET_FIRST_VIEW, OnGetFirstView)
    ON_MESSAGE(UM_UPDATE_WORKSPACE_TAB, OnUpdateWorkspaceTab)
    ON_MESSAGE(UM_SET_WAIT_CURSOR, OnSetWaitCursor)
    ON_MESSAGE(UM_UPDATE_ALL_VIEWS, OnUpdateAllViews)
    ON_MESSAGE(UM_RUN_EVENT_SCRIPT_TEXT, OnRunEventScriptText)
    ON_MESSAGE(UM_CALL_SCRIPT_INT, OnCallScriptInt)
    ON_MESSAGE(UM_SET_OUTPUT_CLICK_HANDLER, OnSetOutputClickHandler)
    ON_MESSAGE(UM_SHOW_PROGRAM_COUNTER, OnShowProgramCounter)
    ON_MESSAGE(UM_INVOKE_CALLBACK, OnInvokeCallback)
    ON_MESSAGE(UM_SHOW_BREAKPOINT_PROPERTIES, OnShowBreakpointProperties)
    ON_MESSAGE(UM_GET_WORKSPACE_TAB, OnGetWorkspaceTab)
    ON_MESSAGE(UM_POST_INVOKE_CALLBACK, OnPostInvokeCallback)
    ON_MESSAGE(UM_BACKUP_ALL, OnBackupAll)
    ON_MESSAGE(UM_BACKUP_EDITOR, OnBackupEditor)
    ON_MESSAGE(UM_SAVE_WORKSPACE, OnSaveWorkspace)
    ON_MESSAGE(UM_GET_ACTIVE_VIEW_OF_KIND, OnGetActiveViewOfKind)
    ON_MESSAGE(UM_RENAME_DOCUMENT, OnRenameDocument)
    ON_MESSAGE(UM_POST_OUTPUT_TEXT, OnPostOutputText)
    ON_MESSAGE(UM_DELETE_FILE_LATER, OnDeleteFileLater)
    ON_MESSAGE(UM_OPEN_FILE_IN, OnOpenFileIn)
    ON_MESSAGE(UM_POST_RUN_SCRIPT, OnPostRunScript)
    ON_MESSAGE(UM_FIND_OPEN_DOCUMENT, OnFindOpenDocument)
    ON_MESSAGE(UM_SET_DOCUMENT_STATUS_TEXT, OnSetDocumentStatusText)
    ON_MESSAGE(UM_OPEN_DOCUMENT_AT_LINE, OnOpenDocumentAtLine)
    ON_MESSAGE(UM_UPDATE_MAIN_TOOLBAR, OnUpdateMainToolbar)
    ON_MESSAGE(UM_SET_READONLY_STATE, OnSetReadOnlyState)
    ON_MESSAGE(UM_OPEN_URL, OnOpenUrl)
    ON_MESSAGE(UM_SET_TITLE_PART, OnSetTitlePart)
    ON_MESSAGE(UM_GET_ACTIVE_DOCUMENT, OnGetActiveDocument)
    ON_MESSAGE(UM_GET_MENU_HANDLE, OnGetMenuHandle)
    ON_MESSAGE(UM_RUN_SCRIPT_FOR_WINDOW, OnRunScriptForWindow)
    ON_MESSAGE(UM_IS_ACTIVE_WINDOW_TAB, OnIsActiveWindowTab)
    ON_MESSAGE(UM_SHOW_HTML_HELP, OnShowHtmlHelp)
    ON_MESSAGE(UM_OPEN_EDITOR, OnOpenEditor)
    ON_MESSAGE(UM_OPEN_DOCUMENT_ALT, OnOpenDocumentAlt)
    ON_MESSAGE(UM_GET_SOURCE_VIEW, OnGetSourceView)
    ON_MESSAGE(UM_GET_WEB_VIEW, OnGetWebView)
    ON_MESSAGE(UM_REFRESH_VIEW, OnRefreshView)
    ON_MESSAGE(UM_UPDATE_WINDOW_TAB, OnUpdateWindowTab)
    ON_MESSAGE(UM_NEW_DOCUMENT, OnNewDocument)
    ON_MESSAGE(UM_GET_OPEN_DOCUMENT, OnGetOpenDocument)
    // Menu bar
    ON_MESSAGE(UM_MENUBAR_STATE_LOADED, OnMenuBarStateLoaded)
    ON_WM_MENUSELECT()
    // Menu bar end
    // Main window commands
    ON_COMMAND(CMainFrame::kCmdViewOutputPanel, OnViewOutputPanel)
    ON_COMMAND(CMainFrame::kCmdToolOutputPanel, OnViewOutputPanel)
    ON_UPDATE_COMMAND_UI(CMainFrame::kCmdViewOutputPanel, OnUpdateViewOutputPanel)
    ON_UPDATE_COMMAND_UI(CMainFrame::kCmdToolOutputPanel, OnUpdateToolOutputPanel)
    ON_COMMAND(CMainFrame::kCmdViewWorkspacePanel, OnViewWorkspacePanel)
    ON_COMMAND(CMainFrame::kCmdToolWorkspacePanel, OnViewWorkspacePanel)
    ON_UPDATE_COMMAND_UI(CMainFrame::kCmdViewWorkspacePanel, OnUpdateViewWorkspacePanel)
    ON_UPDATE_COMMAND_UI(CMainFrame::kCmdToolWorkspacePanel, OnUpdateToolWorkspacePanel)
    ON_COMMAND(CMainFrame::kCmdToolbarsDialog, OnToolbarsDialog)
    ON_COMMAND(CMainFrame::kCmdAssociateFileTypes, OnAssociateFileTypes)
    ON_COMMAND(CMainFrame::kCmdSmartKeys, OnSmartKeys)
    ON_UPDATE_COMMAND_UI(CMainFrame::kCmdSmartKeys, OnUpdateSmartKeys)
    ON_COMMAND(CMainFrame::kCmdExpandCollapse, OnExpandCollapse)
    ON_UPDATE_COMMAND_UI(CMainFrame::kCmdExpandCollapse, OnUpdateExpandCollapse)
    ON_COMMAND(CMainFrame::kCmdConfigurationInfo, OnConfigurationInfo)
    ON_UPDATE_COMMAND_UI(CMainFrame::kCmdConfigurationInfo, OnUpdateConfigurationInfo)
    ON_COMMAND(CMainFrame::kCmdResetAllData, OnResetAllData)
    ON_UPDATE_COMMAND_UI(CMainFrame::kCmdResetAllData, OnUpdateResetAllData)
    ON_COMMAND(CMainFrame::kCmdResetPanels, OnResetPanels)
    ON_UPDATE_COMMAND_UI(CMainFrame::kCmdResetPanels, OnUpdateResetPanels)
    ON_COMMAND(CMainFrame::kCmdResetSolutions, OnResetSolutions)
    ON_UPDATE_COMMAND_UI(CMainFrame::kCmdResetSolutions, OnUpdateResetSolutions)
    ON_COMMAND(40365, OnNothing)
    ON_COMMAND(40045, OnNothing)
    ON_COMMAND(40046, OnNothing)
    ON_COMMAND(40047, OnNothing)
    ON_COMMAND(CMainFrame::kCmdDeleteFile, OnDeleteFile)
    ON_COMMAND(CMainFrame::kCmdArchiveAndDelete, OnArchiveAndDelete)
    ON_UPDATE_COMMAND_UI(CMainFrame::kCmdArchiveAndDelete, OnUpdateArchiveAndDelete)
    ON_COMMAND(CMainFrame::kCmdEditorHelp, OnEditorHelp)
    ON_COMMAND(ID_HELP_FINDER, OnHelpTopics)
    ON_COMMAND(ID_DEFAULT_HELP, OnHelpTopics)
    ON_COMMAND(CMainFrame::kCmdSupportMail, OnSupportMail)
    ON_COMMAND(CMainFrame::kCmdHomePage, OnHomePage)
    ON_COMMAND(29003, OnGettingStarted)
    ON_COMMAND_RANGE(CMainFrame::kCmdOnline, CMainFrame::kCmdCheckForUpdates, OnOnline)
    ON_UPDATE_COMMAND_UI(CMainFrame::kCmdOnline, OnUpdateOnline)
    ON_UPDATE_COMMAND_UI(CMainFrame::kCmdCheckForUpdates, OnUpdateOnline)
    ON_COMMAND_RANGE(CMainFrame::kFirstBarCommand, CMainFrame::kLastBarCommand, OnToggleBar)
    ON_COMMAND(CMainFrame::kCmdWindowTabsEnable, OnWindowTabsEnable)
    ON_UPDATE_COMMAND_UI(CMainFrame::kCmdWindowTabsEnable, OnUpdateWindowTabsEnable)
    ON_COMMAND(CMainFrame::kCmdWindowTabsBottom, OnWindowTabsBottom)
    ON_UPDATE_COMMAND_UI(CMainFrame::kCmdWindowTabsBottom, OnUpdateWindowTabsBottom)
    ON_COMMAND(CMainFrame::kCmdWindowTabsSingleRow, OnWindowTabsSingleRow)
    ON_UPDATE_COMMAND_UI(CMainFrame::kCmdWindowTabsSingleRow, OnUpdateWindowTabsSingleRow)
    ON_COMMAND(CMainFrame::kCmdWindowTabsSplit, OnWindowTabsSplit)
    ON_UPDATE_COMMAND_UI(CMainFrame::kCmdWindowTabsSplit, OnUpdateWindowTabsSplit)
    // Main window commands end
    ON_MESSAGE(UM_LIST_OPEN_DOCUMENTS, OnListOpenDocuments)
    ON_MESSAGE(UM_SET_STATUS_TEXT, OnSetStatusText)
    ON_MESSAGE(UM_SET_DOCUMENT_TITLE, OnSetDocumentTitle)
    ON_MESSAGE(UM_WAIT_WITH_MESSAGES, OnWaitWithMessages)
    ON_MESSAGE(UM_SET_WINDOW_RECT, OnSetWindowRect)
    ON_MESSAGE(UM_SELECT_WORKSPACE_ITEM, OnSelectWorkspaceItem)
    ON_MESSAGE(UM_OPEN_WORKSPACE_ITEM, OnOpenWorkspaceItem)
    ON_MESSAGE(UM_CLOSE_WORKSPACE_ITEM, OnCloseWorkspaceItem)
    ON_MESSAGE(UM_DEFERRED_CALL, OnDeferredCall)
    ON_MESSAGE(UM_POST_NAMED_OBJECT, OnPostNamedObject)
    ON_MESSAGE(UM_GET_BOOKMARK_COUNT, OnGetBookmarkCount)
    ON_MESSAGE(UM_GET_BOOKMARK_LIST, OnGetBookmarkList)
    ON_MESSAGE(UM_POST_STATUS_TEXT, OnPostStatusText)
    ON_MESSAGE(UM_RELEASE_FILE_LOCKS, OnReleaseFileLocks)
    ON_MESSAGE(UM_ACQUIRE_FILE_LOCKS, OnAcquireFileLocks)
    ON_MESSAGE(UM_SEND_KEY, OnSendKey)
    ON_MESSAGE(UM_POST_RUN_EVENT_SCRIPT_TEXT, OnPostRunEventScriptText)
    ON_MESSAGE(UM_POST_LOAD_PROJECT, OnPostLoadProject)
    ON_MESSAGE(UM_NEW_INFO_PANEL, OnNewInfoPanel)
    ON_MESSAGE(UM_GET_INFO_PANEL, OnGetInfoPanel)
    ON_MESSAGE(UM_FORWARD_TO_WINDOW, OnForwardToWindow)
    ON_MESSAGE(UM_POST_EVENT_SCRIPT_ARGS, OnPostEventScriptArgs)
    ON_MESSAGE(UM_SHOW_INFO_PANEL, OnShowInfoPanel)
    ON_MESSAGE(UM_GET_WINDOW_AT_TAB, OnGetWindowAtTab)
    ON_MESSAGE(UM_MOVE_WINDOW_TO_TAB, OnMoveWindowToTab)
    ON_MESSAGE(UM_CLOSE_WORKSPACE_TAB, OnCloseWorkspaceTab)
    ON_MESSAGE(UM_WORKSPACE_TAB_VISIBLE, OnWorkspaceTabVisible)
    ON_MESSAGE(UM_ADD_WATCHED_PATH, OnAddWatchedPath)
    ON_MESSAGE(UM_REMOVE_WATCHED_PATH, OnRemoveWatchedPath)
    ON_MESSAGE(UM_APPLICATION_NOTICE, OnApplicationNotice)
    ON_MESSAGE(UM_SET_MACRO_RECORD_STATE, OnSetMacroRecordState)
    ON_MESSAGE(UM_OXSTATUSBAR_DBLCLK, OnStatusPaneDoubleClick)
    ON_MESSAGE(UM_GET_BLOCK_COUNT, OnGetBlockCount)
    ON_MESSAGE(UM_GET_BLOCK_LIST, OnGetBlockList)
    ON_MESSAGE(UM_ADD_BLOCK, OnAddBlock)
    ON_MESSAGE(UM_REMOVE_ALL_BLOCKS, OnRemoveAllBlocks)
    ON_MESSAGE(UM_RESERVED_8A50, OnReserved8a50)
    ON_MESSAGE(UM_RESERVED_8A51, OnReserved8a51)
    ON_MESSAGE(UM_RESERVED_8A59, OnReserved8a59)
    ON_MESSAGE(UM_SET_ENCODING_PANE, OnSetEncodingPane)
    ON_MESSAGE(UM_LINE_END_MENU, OnLineEndMenu)
    ON_MESSAGE(UM_RUN_SCRIPT_EVENT, OnRunScriptEvent)
    ON_MESSAGE(UM_OPEN_SOLUTION, OnOpenSolution)
    ON_MESSAGE(UM_NEW_SOLUTION, OnNewSolution)
    ON_MESSAGE(UM_CLOSE_PROJECT_2, OnCloseProject2)
    ON_MESSAGE(UM_SAVE_WORKSPACE_2, OnSaveWorkspace2)
    ON_MESSAGE(UM_REGISTER_STOP_COMMAND, OnRegisterStopCommand)
    ON_MESSAGE(UM_RUN_ON_UI_THREAD, OnRunOnUiThread)
    // panels: the window tabs' context menu (Move First, Last, Next,
    // Previous; Sort tabs)
    ON_COMMAND_RANGE(40342, 40345, OnWindowTabMove)
    ON_COMMAND(40346, OnWindowTabSort)
    // scripts
    ON_MESSAGE(WM_DESTROYCLIPBOARD, OnDestroyClipboardMessage)
    ON_WM_MOUSEWHEEL()
    // toolbars
    ON_UPDATE_COMMAND_UI_RANGE(29001, 29003, OnUpdateAlwaysEnabled)
    ON_UPDATE_COMMAND_UI_RANGE(29400, 29800, OnUpdateAlwaysEnabled)
    ON_UPDATE_COMMAND_UI_RANGE(29801, 29901, OnUpdateAlwaysEnabled)
    ON_UPDATE_COMMAND_UI_RANGE(CMainFrame::kStopMenuFirst, CMainFrame::kStopMenuLast, OnUpdateStopMenu)
    // closing
    ON_WM_ENDSESSION()
    // output and status bar
    ON_COMMAND(CMainFrame::kCmdClearOutput, OnClearOutputCommand)
    ON_UPDATE_COMMAND_UI(CMainFrame::kCmdViewStatusBar, OnUpdateViewStatusBar)
    // documents
    ON_REGISTERED_MESSAGE(CMainFrame::s_findReplaceMessage, OnFindReplace)
    // Main menu
    ON_WM_INITMENU()
    ON_WM_INITMENUPOPUP()
    ON_MESSAGE(WM_MDIREFRESHMENU, OnMDIRefreshMenu)
    ON_COMMAND(CMainFrame::kCmdContents, OnHelpTopics)
    ON_COMMAND_RANGE(CMainFrame::kFirstWindowListCommand, CMainFrame::kLastWindowListCommand, OnWindowListItem)
    ON_COMMAND_RANGE(CMainFrame::kStopMenuFirst, CMainFrame::kStopMenuLast, OnStopItem)
    ON_COMMAND_RANGE(CMainFrame::kFirstEncodingCommand, CMainFrame::kLastEncodingCommand, OnEncodingItem)
    ON_UPDATE_COMMAND_UI_RANGE(CMainFrame::kFirstEncodingCommand, CMainFrame::kLastEncodingCommand,
                               OnUpdateEncodingItem)
    ON_COMMAND_RANGE(CMainFrame::kCmdFindCaseSensitive, CMainFrame::kCmdFindWholeWord, OnFindOption)
    ON_COMMAND_RANGE(CMainFrame::kCmdFindSmartReplace, CMainFrame::kCmdFindSmartReplace, OnFindOption)
    ON_UPDATE_COMMAND_UI_RANGE(CMainFrame::kCmdFindCaseSensitive, CMainFrame::kCmdFindWholeWord, OnUpdateFindOption)
    ON_UPDATE_COMMAND_UI(CMainFrame::kCmdFindSmartReplace, OnUpdateFindOption)
    ON_COMMAND_RANGE(CMainFrame::kCmdUpdateFindWhat, CMainFrame::kCmdUpdateFindWhat, OnFindOption)
    ON_UPDATE_COMMAND_UI(CMainFrame::kCmdUpdateFindWhat, OnUpdateFindOption)
    // Main menu end
    // Script commands
    ON_MESSAGE(UM_GET_COMMAND_KEY_TEXT, OnGetCommandKeyText)
    // Find in files
    ON_COMMAND(CMainFrame::kCmdFindInFiles, OnEditFindInFiles)
    ON_UPDATE_COMMAND_UI(CMainFrame::kCmdFindInFiles, OnUpdateEditFindInFiles)
    ON_COMMAND(CMainFrame::kCmdToolsStop, OnToolsStop)
    ON_UPDATE_COMMAND_UI(CMainFrame::kCmdToolsStop, OnUpdateToolsStop)
    // Find in files end
    ON_MESSAGE(UM_FIND_OR_CREATE_MENU, OnFindOrCreateMenu)
    ON_MESSAGE(UM_FIND_COMMAND, OnFindCommand)
    ON_MESSAGE(UM_GET_COMMAND_BY_ID, OnGetCommandById)
    ON_MESSAGE(UM_REGISTER_COMMAND, OnRegisterCommand)
    ON_MESSAGE(UM_REBUILD_ACCELERATORS, OnRebuildAccelerators)
    ON_MESSAGE(WM_COMMANDHELP, OnCommandHelp)
    ON_WM_SYSCOMMAND()
    ON_NOTIFY_EX_RANGE(TTN_NEEDTEXTW, 0, 0xFFFF, OnToolTipText)
    ON_NOTIFY_EX_RANGE(TBN_DROPDOWN, 0, 0xFFFF, OnScriptToolbarDropDown)
    // System messages
    ON_MESSAGE(WM_DDE_EXECUTE, OnDDEExecute)
    ON_WM_DROPFILES()
    ON_WM_ACTIVATEAPP()
    ON_WM_SETFOCUS()
    ON_WM_SIZE()
    ON_WM_SYSCOLORCHANGE()
    ON_WM_SETTINGCHANGE()
    ON_WM_ERASEBKGND()
    // End of system messages
    // Spelling
    ON_COMMAND(40356, OnSpellingOptions)
    // Spelling end
    // Tab options
    ON_COMMAND(1005, OnTabOptions)
    // Tab options end
    // Preferences
    ON_COMMAND(40100, OnPreferences)
    // Preferences end
    // Colors
    ON_COMMAND(40021, OnSyntaxColors)
    ON_COMMAND_EX(CMainFrame::kCmdFontAll, OnChooseFont)
    ON_COMMAND_EX(CMainFrame::kCmdFontEditor, OnChooseFont)
    ON_COMMAND_EX(CMainFrame::kCmdFontPrinter, OnChooseFont)
    ON_COMMAND_EX(CMainFrame::kCmdFontOutput, OnChooseFont)
    // Colors end
    // Script host prompts
    ON_MESSAGE(UM_ALERT, OnScriptAlert)
    ON_MESSAGE(UM_CONFIRM, OnScriptConfirm)
    ON_MESSAGE(UM_INPUT_BOX, OnScriptInputBox)
    ON_MESSAGE(UM_CHOOSE_DIRECTORY, OnScriptChooseDirectory)
    ON_MESSAGE(UM_CREATE_MAP_FILE, OnScriptCreateMapFile)
    ON_MESSAGE(UM_FILE_DIALOG, OnScriptFileDialog)
    ON_MESSAGE(UM_LOGON_DIALOG, OnScriptLogonDialog)
    // Script host prompts end
    // Popups
    ON_MESSAGE(UM_SHOW_POPUP_LIST, OnShowPopupList)
    ON_MESSAGE(UM_OPEN_POPUP_EDITOR, OnOpenPopupEditor)
    // Popups end
END_MESSAGE_MAP()

namespace {

// Commands of the editor views that the Edit and View menus carry.
constexpr UINT kCmdPasteIndent = 347;
constexpr UINT kCmdReformat = 32900;
constexpr UINT kCmdReindent = 32901;
constexpr UINT kCmdFindNext = 40066;
constexpr UINT kCmdFindPrevious = 40067;
constexpr UINT kCmdGoTo = 40068;
constexpr UINT kCmdZoomIn = 40430;
constexpr UINT kCmdZoomOut = 40431;
constexpr UINT kCmdZoomNormal = 40626;

// The status bar's panes in order; a separator pane has the id 0.
constexpr UINT kIndicators[CMainFrame::kPaneCount] = {
    ID_SEPARATOR,       ID_SEPARATOR,     ID_SEPARATOR,     ID_SEPARATOR,
    ID_INDICATOR_CAPS,  ID_INDICATOR_NUM, ID_INDICATOR_SCRL, ID_INDICATOR_OVR,
    CMainFrame::kReadOnlyIndicator, ID_SEPARATOR,
};
// Width of each pane (-1: the width of its indicator's text), and whether
// the bar draws it itself.
struct PaneLayout {
    int width;
    bool ownerDrawn;
    LPCTSTR tip;
};
constexpr PaneLayout kPaneLayout[CMainFrame::kPaneCount] = {
    {-1, true, nullptr},
    {200, false, u"File Encoding"},
    {100, false, u"Insertion Caret Line Number and Column"},
    {40, false, u"Operating System File Type"},
    {-1, true, u"Caps Shift Lock Status"},
    {-1, true, u"Num Shift Lock Status"},
    {-1, true, u"Scroll Lock Status"},
    {-1, true, u"Overwrite/Insert Key Status"},
    {-1, true, u"File Read Only Status"},
    {30, true, u"Record Macro Status"},
};

// Whether the main window's active editor view shows the document (any
// editor view for a null document).
bool IsActiveEditorDocument(CDocument* document)
{
    auto* frame = dynamic_cast<CMainFrame*>(g_pMainFrame);
    CSourceEdit* view = frame ? frame->GetActiveSourceEdit() : nullptr;
    if (!view) return false;
    return !document || view->GetDocument() == document;
}

// Post-save action
// After a user save a file in a site's named folder goes up to the site (or
// to the site's post-save script); a file no site claims goes to the
// document's own post-save script, as "OnPostSave" on a thread of its own.
void RunPostSaveAction(const CString& path, const CString& script) { UploadSavedFileToSite(script, path); }
// Post-save action end

} // namespace

CMainFrame::CMainFrame() { m_strTitle = kAppName; }

CMainFrame::~CMainFrame()
{
    // The window is gone: what it kept goes with the object.
    if (m_hMenuDefault && ::IsMenu(m_hMenuDefault)) ::DestroyMenu(m_hMenuDefault);
    m_hMenuDefault = nullptr;
    // Files a script asked to delete while they were in use get one more try.
    for (POSITION pos = m_filesToDelete.GetHeadPosition(); pos;) {
        const CString& path = m_filesToDelete.GetNext(pos);
        ::DeleteFile(path);
    }
    m_filesToDelete.RemoveAll();
    if (m_hOutputFont) ::DeleteObject(m_hOutputFont);
    // Script commands
    SetTemplateCommandHost({});
    ReleaseCommands();
    // Accelerators
    if (m_scriptAccelerators) ::DestroyAcceleratorTable(m_scriptAccelerators);
    m_scriptAccelerators = nullptr;
}

// --- The seam the application creates the main window through ------------------------

namespace {

void ShowMainFrame(CFrameWnd* frame, int showCmd)
{
    if (auto* main = dynamic_cast<CMainFrame*>(frame)) main->ShowWithPlacement(showCmd);
    else if (frame) frame->ShowWindow(showCmd);
}

BOOL TranslateMainFrameAccelerators(CFrameWnd* frame, MSG* msg)
{
    auto* main = dynamic_cast<CMainFrame*>(frame);
    return main ? main->TranslateFrameAccelerators(msg) : FALSE;
}

// Once the application holds the new main window: output tabs that had a
// window of their own at the last close get it back, and the tabs take the
// editor font.
void MainFrameCreated(CFrameWnd*)
{
    PostNewWindowCommands();
    if (g_pOutputTabPanel) g_pOutputTabPanel->UpdateFonts();
    // Child frames: the documents' windows open as the user last left one.
    CPadFrame::LoadShowCmd();
}

// The help index collection loads in the background once the program runs
// (never with the engine switched off); a main window made and driven
// without the program's message loop loads nothing.
void MainLoopStarting(CFrameWnd*)
{
    if (g_theInfoTab && g_bKernoEnabled) g_theInfoTab->StartLoading();
}

int g_paneIndex[CMainFrame::kPaneCount] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

constexpr UINT kCmdBrowserBack = 40311;
constexpr UINT kCmdBrowserNext = 40312;
constexpr UINT kCmdShowWorkspacePanel = 40194;
constexpr UINT kCmdShowOutputPanel = 40195;

// The main toolbar: new, open, save, print; cut, copy, paste, undo, redo;
// find in files, find next, find previous, find, editor help; browser back
// and next; compile, run, run applet viewer, run browser, debug, stop;
// breakpoint; the workspace and output panels, clear output, full screen,
// zoom in and out.
constexpr UINT kMainToolbarButtons[] = {
    57600, 57601, 57603, 57607, 0,     57635, 57634, 57637, 57643, 57644, 0,     40062,
    40066, 40067, 57636, 40180, 0,     40311, 40312, 0,     32910, 32915, 40010, 40091,
    32916, 40166, 0,     40254, 0,     40194, 40195, 40221, 40392, 40430, 40431,
};
static_assert(std::size(kMainToolbarButtons) == 35);

} // namespace

void InstallMainFrameClasses()
{
    g_mainFrameSeam.frameClass = RUNTIME_CLASS(CMainFrame);
    g_mainFrameSeam.resourceId = CMainFrame::kMenuResource;
    g_mainFrameSeam.showWithPlacement = ShowMainFrame;
    g_mainFrameSeam.translateAccelerators = TranslateMainFrameAccelerators;
    g_mainFrameSeam.frameCreated = MainFrameCreated;
    g_mainFrameSeam.messageLoopStarting = MainLoopStarting;
    RegisterPadFrameClass();
    RegisterOutputClasses();
    // Child frames
    RegisterLayoutFrameClass();
}

int CMainFrame::PaneIndex(StatusPane kind)
{
    return kind >= 0 && kind < kPaneCount ? g_paneIndex[kind] : -1;
}

// Each shortcut a menu item shows is in the accelerator table below and
// produces that item's command, except the keys the editor view takes
// itself (Del, Tab, Shift+Tab), which do the same there.

void CMainFrame::RegisterResources()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // The prompts and tooltips of the menu items and toolbar buttons
        // (the tables below may give a command a more particular text).
        RegisterMainCommandStrings();
        // Main menu
        // The editor types' document menus (text, HTML, Java, JavaScript,
        // VBScript, output, script, no type, the types scripts and the
        // shell define, content templates) carry the same commands.
        RegisterMainMenuResource(kMenuResource, {277, 281, 283, 284, 311, 275, 276, 282, 280, 317});
        // Main menu end
        // Every shortcut the menus show. The framework loads this table with
        // the frame, under the menu's resource id.
        constexpr BYTE kCtrl = FVIRTKEY | FCONTROL;
        constexpr BYTE kShiftCtrl = FVIRTKEY | FCONTROL | FSHIFT;
        RegisterAcceleratorTable(kMenuResource, {
                                                    {kCtrl, 'N', ID_FILE_NEW},
                                                    {kCtrl, 'O', ID_FILE_OPEN},
                                                    {kCtrl, 'P', ID_FILE_PRINT},
                                                    {kCtrl, 'S', ID_FILE_SAVE},
                                                    {kCtrl, 'W', ID_FILE_CLOSE},
                                                    {kCtrl, 'Z', ID_EDIT_UNDO},
                                                    {FVIRTKEY | FALT, VK_BACK, ID_EDIT_UNDO},
                                                    {kCtrl, 'Y', ID_EDIT_REDO},
                                                    {kCtrl, 'R', ID_EDIT_REPEAT},
                                                    {kCtrl, 'X', ID_EDIT_CUT},
                                                    {FVIRTKEY | FSHIFT, VK_DELETE, ID_EDIT_CUT},
                                                    {kCtrl, 'C', ID_EDIT_COPY},
                                                    {kCtrl, VK_INSERT, ID_EDIT_COPY},
                                                    {kCtrl, 'V', ID_EDIT_PASTE},
                                                    {FVIRTKEY | FSHIFT, VK_INSERT, ID_EDIT_PASTE},
                                                    {kShiftCtrl, 'V', kCmdPasteIndent},
                                                    {kCtrl, 'A', ID_EDIT_SELECT_ALL},
                                                    {kCtrl, 'F', ID_EDIT_FIND},
                                                    {kCtrl, 'H', ID_EDIT_REPLACE},
                                                    {FVIRTKEY, VK_F3, kCmdFindNext},
                                                    {FVIRTKEY | FSHIFT, VK_F3, kCmdFindPrevious},
                                                    {kCtrl, 'G', kCmdGoTo},
                                                    {kShiftCtrl, 'F', kCmdReformat},
                                                    {kShiftCtrl, 'D', kCmdReindent},
                                                    {kShiftCtrl, VK_OEM_MINUS, kCmdZoomIn},
                                                    {kCtrl, VK_OEM_MINUS, kCmdZoomOut},
                                                    {kShiftCtrl | FALT, VK_OEM_MINUS, kCmdZoomNormal},
                                                    {FVIRTKEY, VK_F4, kCmdNextError},
                                                    {FVIRTKEY | FSHIFT, VK_F4, kCmdPrevError},
                                                    {FVIRTKEY | FSHIFT | FALT, VK_RETURN, kCmdFullScreen},
                                                });
        // The read-only indicator's text.
        static const vesk::StringTableEntry kStrings[] = {{kReadOnlyIndicator, u"READ"}};
        vesk::RegisterStringTable(kStrings, 1);
        // Prompts of the special paste commands and New Window.
        static const vesk::StringTableEntry kPasteStrings[] = {
            {kCmdPasteIndent, u"Insert Clipboard contents and auto indent\nPaste and auto indent"},
            {40405, u"Insert clipboard HTML contents\nPaste HTML"},
            {40411, u"Paste the context HTML code plus the HTML code and content copied to the clipboard from a "
                    u"browser."},
            {40410, u"Paste the HTML code and content copied to the clipboard from a browser."},
            {40316, u"Create a new view"},
        };
        vesk::RegisterStringTable(kPasteStrings, std::size(kPasteStrings));
        // Main window commands
        RegisterCommandStrings();
        // Main window commands end
        RegisterToolBarTemplate(kToolbarResource,
                                {16, 15, {std::begin(kMainToolbarButtons), std::end(kMainToolbarButtons)}});
    });
}

BOOL CMainFrame::PreCreateWindow(CREATESTRUCT& cs)
{
    SetTitlePart(0, kAppName);
    // Other instances find the program by this class alone.
    if (kMainWindowClass && *kMainWindowClass) cs.lpszClass = kMainWindowClass;
    const LPCTSTR windowClass = cs.lpszClass;
    if (!CMDIFrameWnd::PreCreateWindow(cs)) return FALSE;
    cs.lpszClass = windowClass;
    return TRUE;
}

// Small controls
// What the small controls use of the script host, the colour scheme, the
// hot keys and the project panel. The browser wrapper comes with the
// embedded browser.
static void InstallControlServices()
{
    ControlServices& services = TheControlServices();
    services.scriptStopEntry = [](CXScript* run) -> CStopCommand* {
        CStopCommand* found = nullptr;
        ::EnterCriticalSection(&g_stopListLock);
        for (CStopCommand* entry = g_stopCommands; entry && !found; entry = entry->m_next)
            if (auto* script = dynamic_cast<CStopScriptCommand*>(entry); script && script->Script() == run)
                found = entry;
        ::LeaveCriticalSection(&g_stopListLock);
        return found;
    };
    services.interruptScript = [](CXScript* run) { return run ? run->Interrupt() : S_OK; };
    services.plainTextColor = [] {
        const CSyntaxColorItem* item = SyntaxPlainText();
        return item ? item->m_color : CLR_INVALID;
    };
    services.backgroundColor = [] {
        const CSyntaxColorItem* item = SyntaxBackgroundWindow();
        return item ? item->m_color : CLR_INVALID;
    };
    services.controlsFont = []() -> HFONT {
        // Made again when the user changed the element's font. The fonts
        // made before stay: windows hold them until told of the change.
        static LOGFONT made{};
        static HFONT font = nullptr;
        static std::vector<HFONT> earlier;
        const CSyntaxColorItem* item = FindSyntaxColor(u"controls text");
        if (!item) return font;
        if (!font || std::memcmp(&made, &item->m_logFont, sizeof made) != 0) {
            if (font) earlier.push_back(font);
            made = item->m_logFont;
            font = ::CreateFontIndirect(&made);
        }
        return font;
    };
    services.isValidHotkeyText = [](const CString& text, bool allowShift) {
        return IsValidHotkeyText(text, allowShift);
    };
    services.callScriptFunction = [](LPCTSTR path, LPCTSTR function) {
        return CallScriptFunctionChecked(path, nullptr, function, nullptr, nullptr);
    };
    services.activateProjectTab = [](CWnd* panel, int index) {
        if (auto* projects = dynamic_cast<CProjectPanel*>(panel)) projects->SelectTab(index);
    };
}
// Small controls end

int CMainFrame::OnCreate(LPCREATESTRUCT lpcs)
{
    // The hot keys come first: the command tables they name exist before the
    // frame does.
    LoadHotkeys();
    if (CMDIFrameWnd::OnCreate(lpcs) == -1) return -1;
    // Script commands
    InstallTemplateCommandHost();
    RegisterResources();
    if (HMENU menu = ::LoadMenu(AfxGetInstanceHandle(), MAKEINTRESOURCE(kMenuResource))) {
        ::SetMenu(m_hWnd, menu);
        m_hMenuDefault = menu;
    }
    // From here on output lines of every thread come to this window.
    g_pMainFrame = this;
    // Small controls
    InstallControlServices();
    // Small controls end
    g_pfnIsActiveEditorDocument = IsActiveEditorDocument;
    // Post-save action
    g_pfnUploadSavedFile = RunPostSaveAction;
    // Post-save action end
    // Outside changes
    // A document whose file changed on disk (or whose read-only state did)
    // asks to be checked; the check may ask the user, so it runs from the
    // queue and not inside the idle pass that noticed it.
    g_pfnPostReloadDocument = [](CEditorsDoc* document) {
        if (document && g_pMainFrame && ::IsWindow(g_pMainFrame->m_hWnd))
            ::PostMessage(g_pMainFrame->m_hWnd, UM_RELOAD_DOCUMENT,
                          reinterpret_cast<WPARAM>(static_cast<CDocument*>(document)), 0);
    };
    g_pfnAskReloadChoice = AskReloadChoiceWithDialog;
    // Outside changes end
    // A file that cannot be deleted now (a backup copy still open elsewhere)
    // is deleted by the main window later.
    g_pfnDeleteFileLater = [](const CString& path) {
        PostToMainFrame(UM_DELETE_FILE_LATER, 0, reinterpret_cast<LPARAM>(new DeleteFileLaterRequest{path}));
    };
    g_pfnEditorCreatePanMarker = [](CWnd* editor) -> CWnd* {
        auto* marker = new CMouseWheelWnd;
        if (marker->Create(editor)) return marker;
        delete marker;
        return nullptr;
    };
    g_pfnEditorCreateOverlay = [](CWnd* editor) -> CWnd* {
        auto* overlay = new COverlayWnd;
        if (overlay->Create(editor)) return overlay;
        delete overlay;
        return nullptr;
    };
    if (!CreateStatusBar()) return -1;
    // Menu bar
    // Menu dock bars on every side: the menu bar docks in the top one.
    CreateDockBar(CBRS_ALIGN_ANY);
    // Menu bar end
    if (!CreateMainToolBar()) return -1;
    // Window tabs
    // Tabs at the bottom, one row, when the settings ask for them.
    constexpr DWORD kWindowTabStyle = TCS_BOTTOM;
    if (g_bMDITabsAttached) m_wndTabClient.Attach(this, kWindowTabStyle);
    if (!CreateOutputPanel(GetBarId(u"Output Panel"))) return -1;
    const CSize outputSize =
        ApplySavedPanelSize(OutputPanelWindow(), u"OutputWindowWidth", u"OutputWindowHeight", false);
    // The bar keeps that height when the frame lays it out.
    if (outputSize.cy > 0) m_wndOutputPanel.SetDockedHeight(outputSize.cy);
    if (!CreateWorkspacePanel()) return -1;
    // Tab view container: the output panel's tab row keeps the width the user gave it.
    m_wndOutputPanel.Container().LoadState(u"OutputWindow");
    LoadBarStates();
    SetStatusPaneText(u"Ready");
    RecalcLayout();
    return 0;
}

BOOL CMainFrame::CreateMainToolBar()
{
    constexpr DWORD kToolBarStyle = 0x50002830; // visible child at the top, tool tips, fly-by prompts
    static_assert(kToolBarStyle == (WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS | CBRS_FLYBY));
    if (!m_wndToolBar.Create(this, kToolBarStyle, AFX_IDW_TOOLBAR)) return FALSE;
    // The buttons of the toolbar resource, with the pictures drawn for them.
    const ToolBarTemplate* resource = FindToolBarTemplate(kToolbarResource);
    if (!resource) return FALSE;
    const std::vector<UINT> items = resource->items;
    if (!m_wndToolBar.SetButtons(items.data(), static_cast<int>(items.size()))) return FALSE;
    m_wndToolBar.SetSizes(CSize(resource->cx + 7, resource->cy + 7), CSize(resource->cx, resource->cy));
    HBITMAP images = CreateMainToolbarImages(items.data(), static_cast<int>(items.size()));
    const BOOL pictures = images && m_wndToolBar.SetBitmap(images);
    if (images) ::DeleteObject(images);
    if (!pictures) return FALSE;
    // Without the browser control the toolbar has no browser buttons.
    if (!BrowserControlInstalled()) {
        for (UINT id : {kCmdBrowserNext, kCmdBrowserBack}) {
            const int index = m_wndToolBar.CommandToIndex(id);
            if (index >= 0) m_wndToolBar.SendMessage(TB_DELETEBUTTON, static_cast<WPARAM>(index));
        }
    }
    for (UINT id : {kCmdShowOutputPanel, kCmdShowWorkspacePanel}) {
        const int index = m_wndToolBar.CommandToIndex(id);
        if (index >= 0) m_wndToolBar.SetButtonStyle(index, m_wndToolBar.GetButtonStyle(index) | TBBS_CHECKBOX);
    }
    m_wndToolBar.SetWindowText(u"Main Toolbar");
    m_wndToolBar.EnableDocking(CBRS_ALIGN_ANY);
    m_wndToolBar.ModifyStyle(0, TBSTYLE_FLAT);
    DockControlBar(&m_wndToolBar);
    return TRUE;
}

BOOL CMainFrame::CreateWorkspacePanel()
{
    if (!m_wndProjectPanel.Create(this, GetBarId(u"Workspace Panel"))) return FALSE;
    m_wndProjectPanel.SetWindowText(u"Workspace Panel");
    m_wndProjectPanel.EnableDocking(CBRS_ALIGN_ANY);
    DockControlBar(&m_wndProjectPanel);
    const CSize size = ApplySavedPanelSize(m_wndProjectPanel.m_hWnd, u"ProjectWindowWidth", u"ProjectWindowHeight", true);
    if (size.cx > 0) m_wndProjectPanel.m_sizeDocked = size;
    InstallProjectPanelHosts(m_wndProjectPanel);
    m_wndProjectPanel.SetInfoTabMaker(&CInfoTab::Make);
    m_wndProjectPanel.SetWebTabMaker(
        [](CWnd* area, LPCTSTR path, LPCTSTR page) -> CWnd* { return CWebPanel::Make(area, path, page); });
    m_wndProjectPanel.CreateTabs();
    ShowControlBar(&m_wndProjectPanel, g_bShowProjectPanel ? TRUE : FALSE, FALSE);
    return TRUE;
}

CSize CMainFrame::ApplySavedPanelSize(HWND panel, LPCTSTR widthKey, LPCTSTR heightKey, bool frameChanged)
{
    CWinApp* app = AfxGetApp();
    if (!panel || !app) return CSize(0, 0);
    const int width = static_cast<int>(app->GetProfileInt(u"Settings", widthKey, 0));
    const int height = static_cast<int>(app->GetProfileInt(u"Settings", heightKey, 0));
    // A size with one side 0 was never a real size: the panel keeps its own.
    if (width <= 0 || height <= 0) return CSize(0, 0);
    UINT flags = SWP_NOMOVE | SWP_NOZORDER;
    if (frameChanged) flags |= SWP_FRAMECHANGED;
    ::SetWindowPos(panel, nullptr, 0, 0, width, height, flags);
    return CSize(width, height);
}

void CMainFrame::RecalcLayout(BOOL bNotify)
{
    if (m_bInRecalcLayout || !m_hWnd) return;
    // The framework's frame layout places every bar (status bar, docked
    // toolbar and panels, output panel) and gives the documents the rest.
    CMDIFrameWnd::RecalcLayout(bNotify);
}

// --- Title ------------------------------------------------------------------------

void CMainFrame::SetTitlePart(int index, LPCTSTR text)
{
    // Only four parts exist.
    if (index < 0 || index >= kTitleParts) return;
    CString part = text ? text : u"";
    // Part 1 comes with a two-character lead-in (such as "- ").
    if (index == 1) part = part.GetLength() >= 3 ? part.Mid(2) : CString();
    m_titleParts[index] = part;
    m_strTitle = m_titleParts[0] + m_titleParts[1] + m_titleParts[2] + m_titleParts[3];
    OnUpdateFrameTitle(TRUE);
}

CString CMainFrame::GetTitlePart(int index) const
{
    return index >= 0 && index < kTitleParts ? m_titleParts[index] : CString();
}

void CMainFrame::OnUpdateFrameTitle(BOOL)
{
    if (!m_hWnd) return;
    // Window tabs
    // The children or their titles may have changed: the tabs follow.
    if (m_wndTabClient.IsAttached()) {
        if (WindowTabsHeld()) MarkWindowTabsStale();
        else m_wndTabClient.m_workspace.UpdateContents(TRUE);
    }
    CString text = m_strTitle;
    // The window system names a document in the title bar of its frame; the
    // document frames here are inside this window, so the title names the
    // active document itself.
    if (CMDIChildWnd* child = MDIGetActive())
        if (CDocument* doc = child->GetActiveDocument(); doc && !doc->GetTitle().IsEmpty())
            text += u" - " + doc->GetTitle();
    // Setting the text repaints the caption: only a change is set.
    if (text == m_shownTitle) return;
    m_shownTitle = text;
    ::SetWindowText(m_hWnd, text);
}

LRESULT CMainFrame::OnSetTitlePart(WPARAM wParam, LPARAM lParam)
{
    SetTitlePart(static_cast<int>(wParam), reinterpret_cast<LPCTSTR>(lParam));
    return 0;
}

// --- Placement ----------------------------------------------------------------------

BOOL CMainFrame::ParsePlacement(LPCTSTR text, WINDOWPLACEMENT& placement)
{
    if (!text) return FALSE;
    long long numbers[10] = {};
    int count = 0;
    const char16_t* p = text;
    for (;;) {
        while (*p == u' ' || *p == u'\t') ++p;
        bool negative = false;
        if (*p == u'-' || *p == u'+') negative = *p++ == u'-';
        if (*p < u'0' || *p > u'9') return FALSE;
        long long value = 0;
        while (*p >= u'0' && *p <= u'9') {
            value = value * 10 + (*p++ - u'0');
            if (value > 0xFFFFFFFFLL) return FALSE;
        }
        if (count == 10) return FALSE; // more than ten numbers
        numbers[count++] = negative ? -value : value;
        while (*p == u' ' || *p == u'\t') ++p;
        if (*p == 0) break;
        if (*p++ != u',') return FALSE;
    }
    if (count != 10) return FALSE;
    placement = WINDOWPLACEMENT{};
    placement.length = sizeof(WINDOWPLACEMENT);
    placement.flags = static_cast<UINT>(numbers[0]);
    placement.showCmd = static_cast<UINT>(numbers[1]);
    placement.ptMinPosition = POINT{static_cast<LONG>(numbers[2]), static_cast<LONG>(numbers[3])};
    placement.ptMaxPosition = POINT{static_cast<LONG>(numbers[4]), static_cast<LONG>(numbers[5])};
    placement.rcNormalPosition = RECT{static_cast<LONG>(numbers[6]), static_cast<LONG>(numbers[7]),
                                      static_cast<LONG>(numbers[8]), static_cast<LONG>(numbers[9])};
    return TRUE;
}

CString CMainFrame::FormatPlacement(const WINDOWPLACEMENT& wp)
{
    CString text;
    text.Format(u"%u,%u,%d,%d,%d,%d,%d,%d,%d,%d", wp.flags, wp.showCmd, static_cast<int>(wp.ptMinPosition.x),
                static_cast<int>(wp.ptMinPosition.y), static_cast<int>(wp.ptMaxPosition.x),
                static_cast<int>(wp.ptMaxPosition.y), static_cast<int>(wp.rcNormalPosition.left),
                static_cast<int>(wp.rcNormalPosition.top), static_cast<int>(wp.rcNormalPosition.right),
                static_cast<int>(wp.rcNormalPosition.bottom));
    return text;
}

BOOL CMainFrame::LoadMainPlacement(WINDOWPLACEMENT& placement)
{
    CWinApp* app = AfxGetApp();
    if (!app) return FALSE;
    WINDOWPLACEMENT read{};
    if (!ParsePlacement(app->GetProfileString(u"Settings", u"Main", u""), read)) return FALSE;
    // An inside-out or empty rectangle would give a window nobody can see
    // or grab: such a placement counts as none.
    const RECT& r = read.rcNormalPosition;
    if (r.right <= r.left || r.bottom <= r.top) return FALSE;
    placement = read;
    return TRUE;
}

void CMainFrame::SaveMainPlacement(const WINDOWPLACEMENT& placement)
{
    if (CWinApp* app = AfxGetApp()) app->WriteProfileString(u"Settings", u"Main", FormatPlacement(placement));
}

// Desktop scale
namespace {

// A desktop that shows each of the program's pixels as two has a small
// screen in the program's pixels, and the default size (three quarters of
// it) is narrower than the status bar's own width: the last panes would be
// cut off. A first start then gives the window the work area's width
// before it first shows (a window already on screen keeps its size).
void WidenForStatusBar(CMainFrame& frame)
{
    CStatusBar& bar = frame.StatusBar();
    if (!bar.GetSafeHwnd() || frame.IsWindowVisible() || frame.IsZoomed() || frame.IsIconic()) return;
    CRect client;
    frame.GetClientRect(&client);
    // Every pane at its width, the message pane at its least, and the grip.
    const CSize size = bar.CalcFixedLayout(FALSE, TRUE);
    const int grip = (bar.GetStyle() & SBARS_SIZEGRIP) ? size.cy : 0;
    if (size.cx + grip <= client.Width()) return;
    RECT work;
    if (!::SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0)) return;
    CRect window;
    frame.GetWindowRect(&window);
    if (window.Width() >= work.right - work.left) return;
    frame.SetWindowPos(nullptr, work.left, window.top, work.right - work.left, window.Height(),
                       SWP_NOZORDER | SWP_NOACTIVATE);
}

} // namespace
// Desktop scale end

void CMainFrame::ShowWithPlacement(int nCmdShow)
{
    // The onLoadMenu script may add to the main menu before it is shown.
    // Menu bar
    if (HMENU menu = GetMenu()->GetSafeHmenu()) {
        // Menu bar end
        const CString script = GetToolsFolder() + EventScript::FileFolder + EventScript::LoadMenu;
        if (::GetFileAttributes(script) != INVALID_FILE_ATTRIBUTES) {
            VARIANT menuObject;
            ::VariantInit(&menuObject);
            if (IDispatch* wrapped = WrapScriptMenu(menu, u"", u".main")) {
                V_VT(&menuObject) = VT_DISPATCH;
                menuObject.pdispVal = wrapped; // the argument holds the one reference
            }
            RunNotifyScriptArg(script, &menuObject);
            ::VariantClear(&menuObject);
            // Menu bar
            DrawMenuBar();
        }
    }
    WINDOWPLACEMENT placement{};
    if (LoadMainPlacement(placement)) {
        // A stored hidden or unknown show command would leave no window to use.
        if (placement.showCmd == static_cast<UINT>(SW_HIDE) || placement.showCmd > static_cast<UINT>(SW_FORCEMINIMIZE))
            placement.showCmd = SW_SHOWNORMAL;
        // A start asked to be minimised, maximised (or hidden) is; a normal
        // start comes back as the window was left.
        if (nCmdShow != SW_SHOWNORMAL) placement.showCmd = static_cast<UINT>(nCmdShow);
        ::SetWindowPlacement(m_hWnd, &placement);
        nCmdShow = static_cast<int>(placement.showCmd);
    }
    // Desktop scale
    else WidenForStatusBar(*this);
    // Desktop scale end
    ShowWindow(nCmdShow);
    UpdateWindow();
}

// --- Status bar ----------------------------------------------------------------------

BOOL CMainFrame::CreateStatusBar()
{
    constexpr DWORD kStatusBarStyle = 0x50008200; // visible child at the bottom
    static_assert(kStatusBarStyle == (WS_CHILD | WS_VISIBLE | CBRS_BOTTOM));
    if (!m_wndStatusBar.Create(this, kStatusBarStyle, AFX_IDW_STATUS_BAR)) return FALSE;
    // Only the read-only indicator's text may be missing here (another
    // program's string table); its pane stays, without text.
    m_wndStatusBar.SetIndicators(kIndicators, kPaneCount);
    if (m_wndStatusBar.GetCount() != kPaneCount) return FALSE;
    m_wndStatusBar.EnableToolTips(TRUE);
    // Status bar: the panes' arrow is bitmap resource 399 of the Images folder.
    InstallResourceImages();
    for (int i = 0; i < kPaneCount; ++i) {
        UINT id = 0, style = 0;
        int width = 0;
        m_wndStatusBar.GetPaneInfo(i, id, style, width);
        if (kPaneLayout[i].ownerDrawn) style |= SBPS_OWNERDRAW;
        if (kPaneLayout[i].width >= 0) width = kPaneLayout[i].width;
        m_wndStatusBar.SetPaneInfo(i, id, style, width);
        g_paneIndex[i] = i;
        if (i == kPaneRecord) m_wndStatusBar.SetPaneText(i, u"REC", ::GetSysColor(COLOR_BTNTEXT));
        if (kPaneLayout[i].tip) m_wndStatusBar.SetPaneTip(i, kPaneLayout[i].tip);
        // The encoding and line-end panes open a menu from their right end.
        if (i == kPaneEncoding || i == kPaneLineEnd) m_wndStatusBar.SetPaneBitmap(i, IDB_PANE_ARROW);
    }
    EnableRecordPane(FALSE);
    UpdateOverwritePane();
    m_wndStatusBar.UpdateWindow();
    return TRUE;
}

CSourceEdit* CMainFrame::GetActiveSourceEdit() const
{
    CMDIChildWnd* child = MDIGetActive();
    return child ? dynamic_cast<CSourceEdit*>(child->GetActiveView()) : nullptr;
}

// --- Output area commands ---------------------------------------------------------------

BOOL CMainFrame::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (OnOutputCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
    // A script's edit field with the focus takes the Edit menu's commands
    // (it answers only those) before the active document would.
    if (nCode == CN_COMMAND || nCode == CN_UPDATE_COMMAND_UI)
        if (CWnd* field = CPanelEditCommands::FocusedField(); field && field->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
            return TRUE;
    // Script commands: the main table's ids, after everything else had its
    // chance at them.
    if (nID >= kFirstScriptCommandId && nID <= kLastScriptCommandId && !pHandlerInfo &&
        (nCode == CN_COMMAND || nCode == CN_UPDATE_COMMAND_UI)) {
        if (CMDIFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
        return ExecuteScriptCommand(nID, nCode == CN_COMMAND ? 0 : -1,
                                    nCode == CN_UPDATE_COMMAND_UI ? static_cast<CCmdUI*>(pExtra) : nullptr);
    }
    return CMDIFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CMainFrame::OnOutputCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // The frame's accelerators (the clipboard keys, the Output commands)
    // act on an output panel editor while it has the focus, never on the
    // document behind it.
    const HWND focus = ::GetFocus();
    if (!focus || !m_wndOutputPanel.m_hWnd || !::IsChild(m_wndOutputPanel.m_hWnd, focus)) return FALSE;
    CWnd* editor = CWnd::FromHandlePermanent(focus);
    if (!editor || !editor->IsKindOf(RUNTIME_CLASS(COutputEdit))) return FALSE;
    // The editing and Output commands; the file commands stay with the
    // active document.
    switch (nID) {
    case ID_EDIT_UNDO:
    case ID_EDIT_REDO:
    case ID_EDIT_REPEAT:
    case ID_EDIT_CUT:
    case ID_EDIT_PASTE:
    case ID_EDIT_CLEAR:
    case ID_EDIT_COPY:
    case ID_EDIT_SELECT_ALL:
    case kCmdPasteIndent:
    case COutputEdit::kCmdOutputCopy:
    case COutputEdit::kCmdOutputDefault:
    case COutputEdit::kCmdOutputMirror: break;
    default: return FALSE;
    }
    return editor->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CMainFrame::OnManagePlaces()
{
    CManagePlaces dialog(this);
    dialog.DoModal();
}

// --- Full screen and the window list --------------------------------------------------

void CMainFrame::OnGetMinMaxInfo(MINMAXINFO* info)
{
    CMDIFrameWnd::OnGetMinMaxInfo(info);
    // In full screen the frame stands past the screen on every side.
    if (m_bEnteringFullScreen || g_fullScreenHandler.IsFullScreen()) {
        const SIZE size = CFullScreenHandler::GetMaxTrackSize();
        info->ptMaxSize = POINT{size.cx, size.cy};
        info->ptMaxTrackSize = POINT{size.cx, size.cy};
    }
}

void CMainFrame::OnFullScreen()
{
    if (!g_fullScreenHandler.IsFullScreen()) {
        m_bEnteringFullScreen = TRUE;
        g_fullScreenHandler.Enter(this, CFullScreenHandler::ReadOptions());
        m_bEnteringFullScreen = FALSE;
    } else {
        g_fullScreenHandler.Leave(this);
    }
    if (CMDIChildWnd* child = MDIGetActive())
        if (CView* view = child->GetActiveView()) view->SetFocus();
}

void CMainFrame::OnUpdateFullScreen(CCmdUI* pCmdUI)
{
    const bool on = g_fullScreenHandler.IsFullScreen();
    pCmdUI->Enable(on || MDIGetActive() != nullptr);
    pCmdUI->SetCheck(on ? 1 : 0);
}

void CMainFrame::OnMoreWindows()
{
    CWindowsDialog dialog(this);
    dialog.DoModal();
}

BOOL CMainFrame::IsProjectPanelVisible() const
{
    return m_wndProjectPanel.m_hWnd && (m_wndProjectPanel.GetStyle() & WS_VISIBLE) != 0;
}

// Menu bar
LRESULT CMainFrame::OnMenuBarStateLoaded(WPARAM, LPARAM) { return 0; }

void CMainFrame::OnMenuSelect(UINT nItemID, UINT nFlags, HMENU hSysMenu)
{
    COXMDIFrameWndSizeDock::OnMenuSelect(nItemID, nFlags, hSysMenu);
    // A popup of the menu bar is being shown: where it drops from.
    if (COXMenuBar::m_nDropDownFlag == -1) {
        COXMenuBar::m_nDropDownFlag = 0;
        m_rectMenuBarDrop = COXMenuBar::m_rectDropDown;
    }
}

bool CMainFrame::IsMenuBar(const CControlBar* bar) { return bar && bar->IsKindOf(RUNTIME_CLASS(COXMenuBar)); }
// Menu bar end

// Spelling
void CMainFrame::OnSpellingOptions()
{
    // The dialog loads the engine first; its switches are saved at shut-down.
    CSpellingOptionsDialog dialog(this);
    dialog.DoModal();
}
// Spelling end

// Tab options
namespace {

TabStopSettings FromTypeSettings(const EditorTabSettings& t, const TabStopSettings& shared)
{
    TabStopSettings s = shared; // "Convert entire line" is shared by every type
    s.tabSize = t[EditorTabSettings::tabWidth];
    s.indentSize = t[EditorTabSettings::indentWidth];
    s.tabsAsSpaces = t[EditorTabSettings::useSpacesForTab];
    s.indentSpaces = t[EditorTabSettings::useSpacesForIndent];
    s.autoIndentOption = t[EditorTabSettings::autoIndentOption];
    s.indentOpenBrace = t[EditorTabSettings::indentOpenBrace];
    s.indentCloseBrace = t[EditorTabSettings::indentCloseBrace];
    s.indentComment = t[EditorTabSettings::indentComment];
    s.indentCaseLabel = t[EditorTabSettings::indentCaseLabels];
    s.indentStyle = t[EditorTabSettings::indentStyle];
    return s;
}

EditorTabSettings ToTypeSettings(const TabStopSettings& s)
{
    EditorTabSettings t;
    t[EditorTabSettings::tabWidth] = s.tabSize;
    t[EditorTabSettings::indentWidth] = s.indentSize;
    t[EditorTabSettings::useSpacesForTab] = s.tabsAsSpaces;
    t[EditorTabSettings::useSpacesForIndent] = s.indentSpaces;
    t[EditorTabSettings::autoIndentOption] = s.autoIndentOption;
    t[EditorTabSettings::indentOpenBrace] = s.indentOpenBrace;
    t[EditorTabSettings::indentCloseBrace] = s.indentCloseBrace;
    t[EditorTabSettings::indentComment] = s.indentComment;
    t[EditorTabSettings::indentCaseLabels] = s.indentCaseLabel;
    t[EditorTabSettings::indentStyle] = s.indentStyle;
    return t;
}

} // namespace

void CMainFrame::OnTabOptions()
{
    CEditorMultiDocTemplate* target = nullptr;
    if (CSourceEdit* view = GetActiveSourceEdit())
        if (CDocument* doc = view->GetDocument())
            target = dynamic_cast<CEditorMultiDocTemplate*>(doc->GetDocTemplate());
    // The shared values as stored; a type's own values stand in for them
    // while the dialog shows that type.
    g_tabStops = CTabStops::ReadDefaults();
    const TabStopSettings shared = g_tabStops;
    CTabStops dialog(this);
    if (target) {
        g_tabStops = FromTypeSettings(target->m_tabSettings, shared);
        dialog.m_strTypeName = target->GetSettingsSection();
    }
    if (dialog.DoModal() == IDOK) {
        if (target) {
            const EditorTabSettings chosen = ToTypeSettings(g_tabStops);
            if (!(chosen == target->m_tabSettings)) {
                target->m_tabSettings = chosen;
                target->ApplyIndentSettings();
            }
            // "Convert entire line" belongs to every type.
            TabStopSettings kept = shared;
            kept.convertEntireLine = g_tabStops.convertEntireLine;
            CTabStops::WriteDefaults(kept);
        } else {
            CTabStops::WriteDefaults(g_tabStops);
        }
        g_bConvertEntireLine = g_tabStops.convertEntireLine != 0;
    }
    if (target) g_tabStops = shared;
}
// Tab options end

// Preferences
void CMainFrame::OnPreferences()
{
    // A script that stands in for the dialog decides alone.
    const CString script = ResolveEventScriptPath(u"\\EventHandlers\\Preferences\\onPreferences.script");
    if (!script.IsEmpty()) {
        VARIANT result;
        ::VariantInit(&result);
        if (RunEventScript(script, &result, nullptr)) {
            ::VariantClear(&result);
            return;
        }
        ::VariantClear(&result);
    }
    CPreferencesDialog dialog(this);
    dialog.m_bReloadProject = g_bReloadWorkspace;
    dialog.m_bShowLineNumbers = g_bShowLineNumbers;
    dialog.m_bPrintInBlackAndWhite = g_bPrintInBlackAndWhite;
    dialog.m_bCodeFolding = g_bCodeFolding;
    dialog.m_bSmartKeys = g_bSmartKeys;
    dialog.m_bAlwaysAutoScrollOutput = g_bAlwaysAutoScrollOutput;
    if (dialog.DoModal() != IDOK) return;
    const bool numbersChanged = (dialog.m_bShowLineNumbers != 0) != (g_bShowLineNumbers != 0);
    g_bReloadWorkspace = dialog.m_bReloadProject;
    g_bShowLineNumbers = dialog.m_bShowLineNumbers;
    g_bPrintInBlackAndWhite = dialog.m_bPrintInBlackAndWhite;
    g_bCodeFolding = dialog.m_bCodeFolding;
    g_bSmartKeys = dialog.m_bSmartKeys;
    g_bAlwaysAutoScrollOutput = dialog.m_bAlwaysAutoScrollOutput;
    if (!numbersChanged) return;
    // Every editor view takes the new margin.
    CWinApp* app = AfxGetApp();
    for (POSITION tp = app ? app->GetFirstDocTemplatePosition() : nullptr; tp;) {
        CDocTemplate* tpl = app->GetNextDocTemplate(tp);
        for (POSITION dp = tpl ? tpl->GetFirstDocPosition() : nullptr; dp;) {
            CDocument* doc = tpl->GetNextDoc(dp);
            for (POSITION vp = doc ? doc->GetFirstViewPosition() : nullptr; vp;)
                if (auto* view = dynamic_cast<CSourceEdit*>(doc->GetNextView(vp)); view && view->m_hWnd) {
                    view->UpdateMarginWidth();
                    view->RefreshAll();
                }
        }
    }
}
// Preferences end

// Colors
void CMainFrame::OnSyntaxColors()
{
    CSyntaxColor1 dialog(this);
    if (dialog.DoModal() != IDOK) return;
    ForEachEditorView([](CSourceEdit& view) { view.RefreshAll(); });
    // Script tables and toolbar fields paint in the scheme's colours and
    // font too.
    CSchemeFollowers::Notify(WM_SYSCOLORCHANGE);
    CSchemeFollowers::Notify(WM_FONTCHANGE);
}
// Colors end
// Script host prompts
LRESULT CMainFrame::OnScriptAlert(WPARAM wParam, LPARAM lParam) { return ServeAlert(this, wParam, lParam); }
LRESULT CMainFrame::OnScriptConfirm(WPARAM wParam, LPARAM lParam) { return ServeConfirm(this, wParam, lParam); }
LRESULT CMainFrame::OnScriptInputBox(WPARAM wParam, LPARAM lParam) { return ServeInputBox(this, wParam, lParam); }
LRESULT CMainFrame::OnScriptChooseDirectory(WPARAM wParam, LPARAM lParam)
{
    return ServeChooseDirectory(this, wParam, lParam);
}
LRESULT CMainFrame::OnScriptCreateMapFile(WPARAM, LPARAM lParam) { return ServeCreateMapFile(this, lParam); }
LRESULT CMainFrame::OnScriptFileDialog(WPARAM wParam, LPARAM lParam) { return ServeFileDialog(this, wParam, lParam); }
LRESULT CMainFrame::OnScriptLogonDialog(WPARAM wParam, LPARAM lParam) { return ServeLogonDialog(this, wParam, lParam); }
// Script host prompts end
