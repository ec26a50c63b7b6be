// The shell's global objects, defined in one file so that they are built in
// this order before the application object and destroyed after it.
#include "app/shell/GlobalObjects.h"

// These strings are empty until start-up fills them, so code that runs earlier, such as another
// global's constructor, cannot rely on them.
CString g_commonAppDataRoot;
CString g_userAppDataRoot;
CString g_documentsRoot;
CString g_personalRoot;
CString g_documentsProductRoot;
CString g_programFilesRoot;
CString g_layoutPath;
CString g_indexPath;
CString g_helpPaths;
CString g_masterIniPath;
CString g_programPath;
CString g_currentUserPath;

// The header's extern declaration gives this const external linkage; without that include it would
// be private to this file. The build number is repeated in kVersionText, so the two must change
// together.
const CString g_buildNumber(u"882");
CString g_onlineUrl(u"https://veskpro.example/start");
CString g_updateUrl(u"https://veskpro.example/update");
const LPCTSTR kAppName = u"Vesk Pro";
const LPCTSTR kVersionText = u"Vesk Pro 6.5 Build 882";
const LPCTSTR kMainWindowClass = u"VeskProWindow";

// The 10 is the list's allocation block size, not a limit on its entries.
CStringList g_codePageList(10);
CMap<int, int, CString, LPCTSTR> g_codePageDescriptions;

HANDLE g_startupDoneEvent = nullptr;
int g_bWindows4OrLater = 1;
int g_bWindowsNT4OrLater = 1;
int g_nBarBackgroundColor = 4;
int g_nFileDialogNameControl = 1148;
int g_bClearTypeSmoothing = 0;
int g_bStartupScriptRun = 0;
int g_bSaveStateAtExit = 1;
// Starts at 1 while g_bStartupComplete starts at 0, so the program counts as starting up from its
// first instruction.
int g_bStartingUp = 1;
int g_bShuttingDown = 0;
int g_bKernoEnabled = 1;
int g_bUseSystemBrowser = 1;
int g_bEditorsReady = 0;
int g_bStartupComplete = 0;
int g_startupShowMaximized = 0;
int g_bShowTipAtStartup = 1;
// Both hooks may stay null, so callers must test them first.
INT_PTR (*g_pfnShowTipOfTheDay)(CWnd* parent) = nullptr;
bool (*g_pfnAskLogon)(CString& userId, CString& password) = nullptr;
int g_bSocketsAvailable = 0;
UINT g_lineStateClipboardFormat = 0;
UINT g_htmlClipboardFormat = 0;
// Needs InitializeCriticalSection before its first use; defining it here does not do that.
CRITICAL_SECTION g_findInFilesLock;
LONG volatile g_nSharedWaitWaiters = 0;

DWORD g_lastDocumentIdle = 0;
int g_bUnicodeNumPadInput = 0;
int g_bResetAllData = 0;
int g_bResetPanels = 0;
int g_bResetSolutions = 0;
int g_bCloseRefused = 0;
int g_bDocumentsSaved = 0;
int g_bShutdownError = 0;
int g_bOutputPanelShownAtClose = 0;
int g_bProjectPanelShownAtClose = 0;
int g_bWindowTabsOnAtClose = 0;
// Window tabs
int g_bShowMDITabPaths = 1;
int g_bHighlightCurrentTab = 1;

CMapStringToPtr g_createdFiles;
int g_modalStateCount = 0;

// Focused panel view
CWnd* g_pFocusedPanelView = nullptr;
// Focused panel view end
