// The settings file: every value the application object reads at start-up
// and writes back at exit, with its default.
//
// The values live in process-wide variables that the rest of the program
// reads; dialogs and script members change them while the program runs. A
// few belong to the editor and are declared there (g_bStyleOn,
// g_bOpenConversion, g_chBadCharacter).
#pragma once

#include "platform/base/CString.h"

class CWinApp;

extern int g_bUseMozillaWebbrowser;
extern int g_bIgnoreHiddenFolders;
extern int g_bShowLineNumbers;
// Rulers: editor views show a column ruler above the text (off at first).
extern int g_bShowRuler;
extern int g_bPrintInBlackAndWhite;
extern int g_bCodeFolding;
extern int g_bAlwaysAutoScrollOutput;
extern int g_bSmartKeys;
extern int g_bReloadWorkspace;
extern int g_overlayCharOffset;
extern CString g_fileNewIndex;
extern CString g_buildUnitIndex;
extern int g_javaTemplateIndex;
extern CString g_reloadWorkspacePath;
extern int g_bShowProjectPanel;
extern int g_bShowOutputPanel;
extern int g_bMDITabsAttached;
extern int g_defaultSaveConversion;
extern int g_initialOSFileType;
extern DWORD g_mdiTabStyle; // TCS_ bits; 2 (bottom) at start
extern int g_mdiTabAbbreviationLength;
extern int g_workerThreadPriority;
extern WCHAR g_tabWhiteSpaceCode;
extern WCHAR g_spaceWhiteSpaceCode;
extern WCHAR g_endOfLineWhiteSpaceCode;
extern int g_runCount;
extern CString g_currentUserDirectoryPath;
extern int g_autoExtendedScrollSpeed;
extern int g_updateInterval;
extern CString g_classViewToolbarIndex;
extern int g_javaAddMethodClasses;
extern int g_javaAddMethodFields;
extern int g_javaAddClassFields;
extern int g_bShowLocalDocsTab;
extern int g_bShowLocalLibraryTab;
extern int g_bShowLocalWorkspaceTab;
extern int g_bShowLocalToolsTab;
extern int g_bShowLocalLayoutTab;
extern int g_maxWindowMenuAbbreviatedNameLength;
extern COLORREF g_customColors[16];
constexpr int kClassSortGroupCount = 21;
extern int g_classSortGroups[kClassSortGroupCount];
extern CString g_localeSetting;
extern CString g_htmlBrowserPath;
constexpr int kHtmlSyntaxCheckCount = 6;
extern int g_htmlSyntaxChecks[kHtmlSyntaxCheckCount];
// View/Show command info: tool commands show their command dialogs before
// they run. Not kept across starts.
extern bool g_bShowCommandInfo;

// Tab placement: TCS_ style bits <-> the stored "MDITabOrientation" value.
DWORD DecodeTabOrientation(int value);
int EncodeTabOrientation(DWORD style);

// Reads every entry in its documented order through the application's
// profile functions; always succeeds.
void LoadAppSettings(CWinApp& app);
// Writes the entries that are kept across starts.
void SaveAppSettings(CWinApp& app);
// The default code page setting as the next save writes it.
int SettingsCodePage();
