/*
 * Moves the settings between the application's profile and process-wide variables. Many of the
 * initial values below double as defaults, because LoadAppSettings passes a variable's current
 * value as the fallback of its read; other entries have their fallback written at the call.
 * SaveAppSettings writes a smaller set than the load reads, so an entry such as OverlayCharOffset
 * is read here but not written. The load has to come before the save, or the built-in defaults
 * would replace what the profile held. The tab placement is the one setting that is translated
 * both ways, between style bits and a signed code.
 */
#include "app/shell/AppSettings.h"

#include "app/shared/CodePages.h"
#include "app/shell/AppFolders.h"
#include "app/shell/GlobalObjects.h"
#include "editor/document/CEditorsDoc.h"
#include "editor/document/DocumentHooks.h"
#include "editor/lines/SyntaxColors.h"
#include "editor/lines/TabText.h"
#include "platform/base/file.h"
#include "platform/base/fileops.h"
#include "platform/base/utf.h"
#include "platform/mfc/CWinApp.h"

#include <clocale>
#include <string>

// This initial value is not the default of the entry: the load takes its fallback from
// g_bUseSystemBrowser and keeps the two flags opposite.
int g_bUseMozillaWebbrowser = 0;
int g_bIgnoreHiddenFolders = 1;
int g_bShowLineNumbers = 1;
int g_bShowRuler = 0;
int g_bPrintInBlackAndWhite = 0;
int g_bCodeFolding = 1;
int g_bAlwaysAutoScrollOutput = 0;
int g_bSmartKeys = 1;
int g_bReloadWorkspace = 0;
int g_overlayCharOffset = 80;
CString g_fileNewIndex;
CString g_buildUnitIndex;
int g_javaTemplateIndex = 0;
CString g_reloadWorkspacePath;
int g_bShowProjectPanel = 1;
int g_bShowOutputPanel = 1;
int g_bMDITabsAttached = 1;
int g_defaultSaveConversion = 0;
// Keeps the entry as stored, even when it is out of range; the checked value goes to
// g_nInitialLineEndType.
int g_initialOSFileType = LINE_END_LF;
DWORD g_mdiTabStyle = 2;
int g_mdiTabAbbreviationLength = -1;
int g_workerThreadPriority = -2;
WCHAR g_tabWhiteSpaceCode = 187;
WCHAR g_spaceWhiteSpaceCode = 186;
WCHAR g_endOfLineWhiteSpaceCode = 172;
int g_runCount = 0;
CString g_currentUserDirectoryPath;
int g_autoExtendedScrollSpeed = 50;
int g_updateInterval = 0;
CString g_classViewToolbarIndex(u"0");
int g_javaAddMethodClasses = 0;
int g_javaAddMethodFields = 0;
int g_javaAddClassFields = 1;
int g_bShowLocalDocsTab = 1;
int g_bShowLocalLibraryTab = 1;
int g_bShowLocalWorkspaceTab = 1;
int g_bShowLocalToolsTab = 1;
int g_bShowLocalLayoutTab = 0;
int g_maxWindowMenuAbbreviatedNameLength = 32;
COLORREF g_customColors[16] = {};
int g_classSortGroups[kClassSortGroupCount] = {};
CString g_localeSetting;
CString g_htmlBrowserPath;
int g_htmlSyntaxChecks[kHtmlSyntaxCheckCount] = {1, 0, 0, 1, 1, 1};
bool g_bShowCommandInfo = false;

namespace {

// These are the tab control style bits TCS_SCROLLOPPOSITE, TCS_BOTTOM, TCS_VERTICAL and
// TCS_MULTILINE. Together with kVertical, the kBottom bit means the right edge instead of the
// bottom.
constexpr DWORD kScrollOpposite = 0x0001;
constexpr DWORD kBottom = 0x0002;
constexpr DWORD kVertical = 0x0080;
constexpr DWORD kMultiLine = 0x0200;

// The position of a key is its index in g_classSortGroups, so moving a name here would load its
// stored number into another group's slot.
constexpr LPCTSTR kClassSortKeys[kClassSortGroupCount] = {
    u"Folder", u"Package", u"File", u"PublicClass", u"ProtectedClass", u"PrivateClass", u"PublicField",
    u"PublicStaticField", u"ProtectedField", u"ProtectedStaticField", u"PrivateField", u"PrivateStaticField",
    u"PublicMethod", u"PublicStaticMethod", u"ProtectedMethod", u"ProtectedStaticMethod", u"PrivateMethod",
    u"PrivateStaticMethod", u"ShortcutFolder", u"CheckOutFile", u"CheckInFile"};
// Runs parallel to g_htmlSyntaxChecks, whose initial values follow this order: ObjectModel and
// ExplicitVariableCreation start at 0, the other four at 1.
constexpr LPCTSTR kHtmlSyntaxKeys[kHtmlSyntaxCheckCount] = {u"FunctionCalls", u"ObjectModel",
                                                            u"ExplicitVariableCreation", u"ImplicitVariableCreation",
                                                            u"VariableRedefinition", u"PropertyCreation"};

// The result has to be signed, because the tab orientation, the abbreviation length and the thread
// priority all use negative values.
int Int(CWinApp& app, LPCTSTR section, LPCTSTR key, int def)
{
    return static_cast<int>(app.GetProfileInt(section, key, def));
}

// Gives the entry name of a custom colour as plain decimal text, "0" to "15"; load and save must
// build it alike to find the same entries.
CString Key(int i)
{
    CString s;
    s.Format(u"%d", i);
    return s;
}

// The desktop's opener as found on the PATH; empty when it is not there.
CString DesktopOpenerPath()
{
    TCHAR found[MAX_PATH + 1] = {};
    // SearchPath returns 0 when nothing is found and the needed size when the buffer is too small,
    // so a result of MAX_PATH or more means that no usable path was copied.
    const DWORD n = ::SearchPath(nullptr, u"xdg-open", nullptr, MAX_PATH, found, nullptr);
    return n > 0 && n < MAX_PATH ? CString(found) : CString();
}

void LoadHtmlOptions(CWinApp& app)
{
    // Without an entry the desktop's opener is the browser, so a page opens
    // in the user's default browser; an entry stored empty stays empty.
    constexpr LPCTSTR kMissing = u"\x01";
    // The marker differs from an empty text, so getting it back can only mean that the entry is
    // missing.
    g_htmlBrowserPath = app.GetProfileString(u"ApplicationDirectories", u"HTMLBrowser", kMissing);
    if (g_htmlBrowserPath == kMissing) g_htmlBrowserPath = DesktopOpenerPath();
    for (int i = 0; i < kHtmlSyntaxCheckCount; ++i)
        g_htmlSyntaxChecks[i] = Int(app, u"HtmlSyntaxCheck", kHtmlSyntaxKeys[i], g_htmlSyntaxChecks[i]);
}

// The browser path is written even when it came from the PATH search, so at later starts it counts
// as a stored entry and the search is not repeated.
void SaveHtmlOptions(CWinApp& app)
{
    app.WriteProfileString(u"ApplicationDirectories", u"HTMLBrowser", g_htmlBrowserPath);
    for (int i = 0; i < kHtmlSyntaxCheckCount; ++i)
        app.WriteProfileInt(u"HtmlSyntaxCheck", kHtmlSyntaxKeys[i], g_htmlSyntaxChecks[i]);
}

} // namespace

// Turns the stored number into style bits. The size of the number gives the edge (1 left, 2 top, 3
// right, otherwise bottom), and a negative sign asks for several rows. For example, 3 gives
// kVertical and kBottom, and -3 gives the same two with kMultiLine.
DWORD DecodeTabOrientation(int value)
{
    DWORD style = g_mdiTabStyle;
    const int a = value < 0 ? -value : value;
    // Below -4 the size is taken as twice the edge code and also stands for opposite scrolling: -6
    // gives code 3 and -8 gives code 4, while -3 is used undivided.
    const int code = (value < 0 && a > 4) ? a / 2 : a;
    // Only these four bits are rebuilt; any other bit already in g_mdiTabStyle passes through to
    // the result.
    style &= ~(kVertical | kBottom | kMultiLine | kScrollOpposite);
    switch (code) {
    case 1: style |= kVertical; break;
    case 2: break;
    case 3: style |= kVertical | kBottom; break;
    // Takes code 4 and also 0, the value that the load passes when there is no entry.
    default: style |= kBottom; break;
    }
    if (value < 0) {
        style |= kMultiLine;
        if (a > 4) style |= kScrollOpposite;
    }
    return style;
}

// Gives the edge a code from 1 to 4 and then marks the rows by sign. The bits 0x0082 give 3; with
// kMultiLine added they give -3, and with kScrollOpposite as well, -6. Without kMultiLine the
// kScrollOpposite bit has no effect on the number.
int EncodeTabOrientation(DWORD style)
{
    int code;
    if (style & kVertical) code = (style & kBottom) ? 3 : 1;
    else code = (style & kBottom) ? 4 : 2;
    if (style & kMultiLine) code = (style & kScrollOpposite) ? code * -2 : -code;
    return code;
}

int SettingsCodePage() { return g_defaultCodePage; }

// Each read has a fallback, so an empty profile still yields a full set of values. Most numbers
// are taken as stored; the few with a limit are corrected right after their read, before anything
// else can see them.
void LoadAppSettings(CWinApp& app)
{
    g_bStyleOn = Int(app, u"StyleOn", u"Value", g_bStyleOn ? 1 : 0) != 0;
    // 0 means "the system's code page", settled at once.
    InitDefaultCodePage(Int(app, u"Workspace", u"CodePage", 0));
    // The fallback is the reverse of the present g_bUseSystemBrowser, and the next line derives
    // that flag from the result. After the two lines exactly one of them is nonzero, whatever
    // number was stored.
    g_bUseMozillaWebbrowser = Int(app, u"Workspace", u"UseMozillaWebbrowser", g_bUseSystemBrowser ? 0 : 1);
    g_bUseSystemBrowser = g_bUseMozillaWebbrowser ? 0 : 1;
    g_bIgnoreHiddenFolders = Int(app, u"Preferences", u"IgnoreHiddenFolders", g_bIgnoreHiddenFolders);
    g_bShowLineNumbers = Int(app, u"Preferences", u"ShowLineNumbers", g_bShowLineNumbers);
    g_bShowRuler = Int(app, u"Preferences", u"ShowRuler", g_bShowRuler);
    g_bPrintInBlackAndWhite = Int(app, u"Preferences", u"PrintInBlackAndWhite", g_bPrintInBlackAndWhite);
    g_bCodeFolding = Int(app, u"Preferences", u"CodeFolding", g_bCodeFolding);
    g_bAlwaysAutoScrollOutput = Int(app, u"Preferences", u"AlwaysAutoScrollOutput", g_bAlwaysAutoScrollOutput);
    g_bSmartKeys = Int(app, u"Preferences", u"SmartKeys", g_bSmartKeys);
    g_bReloadWorkspace = Int(app, u"Preferences", u"ReloadWorkspace", g_bReloadWorkspace);
    g_overlayCharOffset = Int(app, u"Workspace", u"OverlayCharOffset", g_overlayCharOffset);
    g_fileNewIndex = app.GetProfileString(u"Application", u"FileNewIndex", g_fileNewIndex);
    g_buildUnitIndex = app.GetProfileString(u"Application", u"BuildUnitIndex", g_buildUnitIndex);
    g_javaTemplateIndex = Int(app, u"Application", u"JavaTemplateIndex", g_javaTemplateIndex);
    g_reloadWorkspacePath = app.GetProfileString(u"Preferences", u"ReloadWorkspacePath", u"");
    // A workspace that can no longer be found is forgotten here, so later code sees an empty path
    // instead of one that fails to open. The next save then writes the empty path as well.
    if (!g_reloadWorkspacePath.IsEmpty() && ::GetFileAttributes(g_reloadWorkspacePath) == INVALID_FILE_ATTRIBUTES)
        g_reloadWorkspacePath.Empty();
    g_bShowProjectPanel = Int(app, u"Preferences", u"ShowProjectPanel", g_bShowProjectPanel);
    g_bShowOutputPanel = Int(app, u"Preferences", u"ShowOutputPanel", g_bShowOutputPanel);
    g_bMDITabsAttached = Int(app, u"Preferences", u"MDITabsAttached", g_bMDITabsAttached);
    // The editor's flag is not a plain int setting, so it goes out as 1 or 0 and any nonzero
    // stored number counts as on.
    g_bOpenConversion = Int(app, u"Conversions", u"OpenConversion", g_bOpenConversion ? 1 : 0) != 0;
    g_defaultSaveConversion = Int(app, u"Conversions", u"SaveConversion", g_defaultSaveConversion);
    g_initialOSFileType = Int(app, u"Preferences", u"InitialOSFileType", g_initialOSFileType);
    // A stored choice is kept (CR LF still among them); one out of range
    // gives the line ends of this system.
    g_nInitialLineEndType = g_initialOSFileType >= LINE_END_CRLF && g_initialOSFileType <= LINE_END_CR
                                ? g_initialOSFileType
                                : LINE_END_LF;
    // A missing entry gives 0, which decodes to a single row of tabs at the bottom.
    g_mdiTabStyle = DecodeTabOrientation(Int(app, u"Preferences", u"MDITabOrientation", 0));
    g_mdiTabAbbreviationLength =
        Int(app, u"Preferences", u"MDITabButtonAbbreviationLength", g_mdiTabAbbreviationLength);
    g_workerThreadPriority = Int(app, u"Workspace", u"WorkerThreadPriority", -2);
    // A number outside -2 to 0 becomes 0, not the fallback: a missing entry gives -2, but a stored
    // -3 or 1 gives 0.
    if (g_workerThreadPriority < -2 || g_workerThreadPriority > 0) g_workerThreadPriority = 0;
    // The casts for this and the next three codes keep the low 16 bits, so a stored 65723 would
    // come out as 187.
    g_chBadCharacter = static_cast<WCHAR>(Int(app, u"Workspace", u"BadCharacterCode", 36));
    g_tabWhiteSpaceCode = static_cast<WCHAR>(Int(app, u"Workspace", u"TabWhiteSpaceCode", 187));
    g_spaceWhiteSpaceCode = static_cast<WCHAR>(Int(app, u"Workspace", u"SpaceWhiteSpaceCode", 186));
    g_endOfLineWhiteSpaceCode = static_cast<WCHAR>(Int(app, u"Workspace", u"EndOfLineWhiteSpaceCode", 172));
    // Counts the present start too: without an entry the result is 1. The sum reaches the profile
    // only through SaveAppSettings, so a run that ends without a save is not counted.
    g_runCount = Int(app, u"Conversions", u"Count", 0) + 1;
    g_currentUserDirectoryPath = app.GetProfileString(u"Preferences", u"CurrentUserDirectoryPath", u"");
    g_autoExtendedScrollSpeed = Int(app, u"Workspace", u"AutoExtendedScrollSpeed", 50);
    // Zero and negative speeds fall back to the default of 50; there is no upper limit.
    if (g_autoExtendedScrollSpeed <= 0) g_autoExtendedScrollSpeed = 50;
    // The documents read these two where they use them.
    g_nReadOnlyUpdateInterval = Int(app, u"Workspace", u"ReadOnlyUpdateInterval", 5000);
    g_updateInterval = Int(app, u"Workspace", u"UpdateInterval", 0);
    g_classViewToolbarIndex = app.GetProfileString(u"Workspace", u"ClassViewToolbarIndex", g_classViewToolbarIndex);
    g_javaAddMethodClasses = Int(app, u"Workspace", u"JavaAddMethodClasses", 0);
    // The misspelt key came first; the right one is read only when it is missing.
    g_javaAddMethodFields = Int(app, u"Workspace", u"JavaAddMethodFieldss", 4096);
    // The number 4096 serves as the mark for a missing entry, so a 4096 really stored under the
    // first key is treated as missing too.
    if (g_javaAddMethodFields == 4096) g_javaAddMethodFields = Int(app, u"Workspace", u"JavaAddMethodFields", 0);
    g_javaAddClassFields = Int(app, u"Workspace", u"JavaAddClassFields", 1);
    g_bShowLocalDocsTab = Int(app, u"Workspace", u"ShowLocalDocsTab", 1);
    g_bShowLocalLibraryTab = Int(app, u"Workspace", u"ShowLocalLibraryTab", 1);
    g_bShowLocalWorkspaceTab = Int(app, u"Workspace", u"ShowLocalWorkspaceTab", 1);
    g_bShowLocalToolsTab = Int(app, u"Workspace", u"ShowLocalToolsTab", 1);
    g_bShowLocalLayoutTab = Int(app, u"Workspace", u"ShowLocalLayoutTab", 0);
    g_nMaxCaptionAbbreviatedNameLength = Int(app, u"Workspace", u"MaxCaptionAbbreviatedNameLength", 48);
    g_maxWindowMenuAbbreviatedNameLength = Int(app, u"Workspace", u"MaxWindowMenuAbbreviatedNameLength", 32);
    // A missing colour becomes 0, which is black as a COLORREF, whatever the array held before.
    for (int i = 0; i < 16; ++i) g_customColors[i] = app.GetProfileInt(u"CustomColors", Key(i), 0);
    for (int i = 0; i < kClassSortGroupCount; ++i)
        g_classSortGroups[i] = Int(app, u"CustomClassSortGroups", kClassSortKeys[i], 0);
    g_localeSetting = app.GetProfileString(u"Locale", u"Value", u"");
    // An empty setting leaves the locale alone, since setlocale would take an empty name as a
    // request for the environment's locale. A name the C library does not know changes nothing.
    // LC_ALL affects the whole process, including the decimal point that the C number functions
    // use.
    if (!g_localeSetting.IsEmpty()) std::setlocale(LC_ALL, vesk::Utf16ToUtf8(LPCTSTR(g_localeSetting)).c_str());
    LoadHtmlOptions(app);
}

// A setting that should survive a restart needs a line here and one in the load, with the same
// section and key. Values that are only loaded, such as g_bIgnoreHiddenFolders or g_localeSetting,
// are not written back by this function.
void SaveAppSettings(CWinApp& app)
{
    app.WriteProfileInt(u"StyleOn", u"Value", g_bStyleOn ? 1 : 0);
    app.WriteProfileInt(u"Preferences", u"ShowLineNumbers", g_bShowLineNumbers);
    app.WriteProfileInt(u"Preferences", u"ShowRuler", g_bShowRuler);
    app.WriteProfileInt(u"Preferences", u"PrintInBlackAndWhite", g_bPrintInBlackAndWhite);
    app.WriteProfileInt(u"Preferences", u"CodeFolding", g_bCodeFolding);
    app.WriteProfileInt(u"Preferences", u"SmartKeys", g_bSmartKeys);
    app.WriteProfileInt(u"Preferences", u"ReloadWorkspace", g_bReloadWorkspace);
    app.WriteProfileString(u"Preferences", u"ReloadWorkspacePath", g_reloadWorkspacePath);
    app.WriteProfileInt(u"Preferences", u"ShowProjectPanel", g_bShowProjectPanel);
    app.WriteProfileInt(u"Preferences", u"ShowOutputPanel", g_bShowOutputPanel);
    app.WriteProfileInt(u"Preferences", u"MDITabsAttached", g_bMDITabsAttached);
    app.WriteProfileInt(u"Preferences", u"AlwaysAutoScrollOutput", g_bAlwaysAutoScrollOutput);
    app.WriteProfileString(u"Preferences", u"CurrentUserDirectoryPath", g_currentUserDirectoryPath);
    // This folder comes from the shared paths, not from the settings above, and LoadAppSettings
    // does not read it back.
    app.WriteProfileString(u"Preferences", u"MyProjectsPath", g_myProjectsPath);
    app.WriteProfileInt(u"Conversions", u"OpenConversion", g_bOpenConversion ? 1 : 0);
    app.WriteProfileInt(u"Conversions", u"SaveConversion", g_defaultSaveConversion);
    app.WriteProfileInt(u"Conversions", u"Count", g_runCount);
    for (int i = 0; i < 16; ++i) app.WriteProfileInt(u"CustomColors", Key(i), static_cast<int>(g_customColors[i]));
    app.WriteProfileString(u"Application", u"FileNewIndex", g_fileNewIndex);
    app.WriteProfileString(u"Application", u"BuildUnitIndex", g_buildUnitIndex);
    app.WriteProfileInt(u"Application", u"JavaTemplateIndex", g_javaTemplateIndex);
    // Only the edge, the rows and the scrolling are stored; any other bits in g_mdiTabStyle are
    // lost in the number.
    app.WriteProfileInt(u"Preferences", u"MDITabOrientation", EncodeTabOrientation(g_mdiTabStyle));
    SaveHtmlOptions(app);
    app.WriteProfileInt(u"Workspace", u"CodePage", g_defaultCodePage);
}
