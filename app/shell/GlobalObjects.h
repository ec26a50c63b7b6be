// Process-wide values of the application shell that start-up fixes and the
// rest of the program reads: the folder roots, the product strings and the
// state flags of start-up and shut-down.
//
// The folder strings that every subsystem uses are in AppFolders.h; the
// settings read from the INI file are in AppSettings.h.
#pragma once

#include "platform/base/CString.h"
#include "platform/base/collections.h"
#include "platform/base/synch.h"

// --- Folder roots and files (StartUp.cpp fills them)
extern CString g_commonAppDataRoot;
extern CString g_userAppDataRoot;
extern CString g_documentsRoot;
extern CString g_personalRoot;
extern CString g_documentsProductRoot;
extern CString g_programFilesRoot;
extern CString g_layoutPath;
extern CString g_indexPath;
extern CString g_helpPaths;
extern CString g_masterIniPath;
extern CString g_programPath;   // the executable itself
extern CString g_currentUserPath; // the folder the program was started in

// --- Product strings
extern const CString g_buildNumber; // Host.appVersion
extern CString g_onlineUrl;
extern CString g_updateUrl;
extern const LPCTSTR kAppName;      // "Vesk Pro": captions, the INI file's name
extern const LPCTSTR kVersionText;  // the about box and the splash window
extern const LPCTSTR kMainWindowClass; // "VeskProWindow"

// The code pages the open and save prompts offer ("<number> (<description>)").
extern CStringList g_codePageList;
extern CMap<int, int, CString, LPCTSTR> g_codePageDescriptions;

// --- Start-up state
extern HANDLE g_startupDoneEvent;  // manual reset; set as the last step of start-up
extern int g_bWindows4OrLater;
extern int g_bWindowsNT4OrLater;
extern int g_nBarBackgroundColor;
extern int g_nFileDialogNameControl;
extern int g_bClearTypeSmoothing;
extern int g_bStartupScriptRun;
extern int g_bSaveStateAtExit;
extern int g_bStartingUp;
extern int g_bShuttingDown;
extern int g_bKernoEnabled;
extern int g_bUseSystemBrowser;
extern int g_bEditorsReady;
extern int g_bStartupComplete;
extern int g_startupShowMaximized;
extern int g_bShowTipAtStartup;
// Shows the tip-of-the-day dialog modally over `parent`; installed by the
// executable where a display can show it (the dialog lives above the shell).
// Null without a display: nobody could answer it there.
extern INT_PTR (*g_pfnShowTipOfTheDay)(class CWnd* parent);
// Asks the user for a user id and a password at start-up; false when the
// user cancels. Installed beside the tip of the day, for the same reason.
extern bool (*g_pfnAskLogon)(CString& userId, CString& password);
extern int g_bSocketsAvailable;
extern UINT g_lineStateClipboardFormat;
extern UINT g_htmlClipboardFormat;
extern CRITICAL_SECTION g_findInFilesLock;
// The waits on the shared auto-reset wait event under way (interlocked);
// UM_SIGNAL_EVENT sets the event only while one waits.
extern LONG volatile g_nSharedWaitWaiters;

// --- Idle and shut-down
extern DWORD g_lastDocumentIdle;
extern int g_bUnicodeNumPadInput;
extern int g_bResetAllData;
extern int g_bResetPanels;
extern int g_bResetSolutions;
// Set when the user or a script refused a close of the main window after
// its questions began; cleared at the start of each close.
extern int g_bCloseRefused;
// Set when closing the solution has already saved the documents: the main
// window's close then skips its own save of every modified document.
extern int g_bDocumentsSaved;
// Set when saving a map file failed while the program shut down; the last
// step of closing reports it once.
extern int g_bShutdownError;
// The panels as the main window's close found them, for the settings.
extern int g_bOutputPanelShownAtClose;
extern int g_bProjectPanelShownAtClose;
extern int g_bWindowTabsOnAtClose;

// Window tabs
// The preferences "Show MDI tab paths in status bar" and "Highlight current
// tab": on until the preferences are read (their reader sets them).
extern int g_bShowMDITabPaths;
extern int g_bHighlightCurrentTab;

// --- Documents
// Files that the main window's open requests had to create empty before
// opening them (path -> 0).
extern CMapStringToPtr g_createdFiles;
// Above 1 while modal states are nested (a dialog over a dialog): document
// rechecks that would ask the user wait unless they are forced.
extern int g_modalStateCount;

// Focused panel view
// The panel view (an output panel editor) that last took the focus or a
// click outside the documents; null when none. The application offers it
// the commands that the main window, the active view, its document and its
// template left, so it never takes a command from the active document.
class CWnd;
extern CWnd* g_pFocusedPanelView;
// Focused panel view end
