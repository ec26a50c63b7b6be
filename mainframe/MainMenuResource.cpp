// The main window's menu: File, Edit, View, Tools, Window and Help with the
// commands of the editor views, the main window and the application. Each
// shortcut an item shows is in the main window's accelerator table.
#include "mainframe/MainMenuResource.h"

#include "app/shell/CTheApp.h"
#include "mainframe/CMainFrame.h"
#include "platform/mfc/afxres.h"
#include "platform/win/menus/menus.h"

#include <mutex>
#include <string_view>
#include <vector>

namespace {

// Commands of the editor views that the Edit and View menus carry.
constexpr UINT kCmdPasteIndent = 347;
constexpr UINT kCmdIndent = 32840;
constexpr UINT kCmdUnindent = 32841;
// The numbers follow no menu order: Reindent is one above Reformat yet stands before it in the
// Edit menu. Position comes only from the item lists in Register, so items can be moved without
// touching an id.
constexpr UINT kCmdReindent = 32901;
constexpr UINT kCmdReformat = 32900;
constexpr UINT kCmdGoTo = 40068;
constexpr UINT kCmdSelectToDelimiter = 40160;
constexpr UINT kCmdGoToDelimiter = 40161;
constexpr UINT kCmdRefreshFolding = 40265;
constexpr UINT kCmdRemoveFolding = 40267;
constexpr UINT kCmdShowWhitespace = 40416;
// This command and the next two go into the Tools menu, not Edit or View, and they are part of
// every menu that Register builds, whatever the document type.
constexpr UINT kCmdRunScript = 40184;
constexpr UINT kCmdRunScriptAsync = 40685;
constexpr UINT kCmdTraceScripts = 40167;
// CreateMainToolbarImages draws its zoom pictures for the literal numbers 40430 and 40431. If
// either value changes here, change the matching case in Draw too, or a button with the new id
// gets the plain grey box.
constexpr UINT kCmdZoomIn = 40430;
constexpr UINT kCmdZoomOut = 40431;
// Draw has no case for this number, so a toolbar image made for it would be the grey default box,
// unlike the two zoom steps above.
constexpr UINT kCmdZoomNormal = 40626;
// Carried by the File menu, next to the project commands that come from CTheApp.
constexpr UINT kCmdCloseProject = 40069;
// The editor document's Save Copy As, the editor view's New Window and the
// application's Save All and Close All.
constexpr UINT kCmdSaveCopyAs = 57611;
constexpr UINT kCmdNewWindow = 40316;
// Save All stands in the File menu, while Close All and New Window stand in the Window menu.
constexpr UINT kCmdSaveAll = 32922;
constexpr UINT kCmdCloseAll = 32919;
// The first item of the Stop popup.
constexpr UINT kCmdStopFirst = 29951;
using C = CMainFrame;
// These aliases take their values from CMainFrame, so a number changed there reaches the menu on
// the next build. The literal ids above have no such link and must be kept in step by hand.
constexpr UINT kCmdManagePlaces = C::kCmdManagePlaces;
constexpr UINT kCmdFullScreen = C::kCmdFullScreen;
constexpr UINT kCmdNextError = C::kCmdNextError;
constexpr UINT kCmdPrevError = C::kCmdPrevError;
// The four find switches share the Find Options popup with kCmdUpdateFindWhat, which the item list
// names directly through CMainFrame.
constexpr UINT kCmdFindCaseSensitive = C::kCmdFindCaseSensitive;
constexpr UINT kCmdFindRegularExpression = C::kCmdFindRegularExpression;
constexpr UINT kCmdFindWholeWord = C::kCmdFindWholeWord;
constexpr UINT kCmdFindSmartReplace = C::kCmdFindSmartReplace;

// The HTML type's menu: the main menu with the page's own commands.
constexpr UINT kHtmlPageMenu = 281;
// Although it stands among the page commands, this one is in the View menu that Register builds
// for every id. Only the four ids after it are limited to the HTML type's menu.
constexpr UINT kCmdShowCommandInfo = 40075;
constexpr UINT kCmdValidate = 40132;
// The toolbar picture for running a browser is chosen by this same number, 40091, written as a
// literal in Draw.
constexpr UINT kCmdRunBrowser = 40091;
constexpr UINT kCmdConfigure = 40070;
// Also the number under which Draw finds the compile picture. Here it becomes the single item of
// the Java popup.
constexpr UINT kCmdCompile = 32910;

// Validate, Run Browser and Configure at the end of Tools, and a Java menu
// with Compile (the page's syntax check) after it.
void AddHtmlPageCommands(std::vector<MenuTemplateItem>& menu)
{
    // The search covers the top-level popups only and compares the whole text, ampersand included.
    // If the Tools popup in Register is renamed or its mnemonic moves, no item matches and the
    // function returns with the menu unchanged and no error, so both texts must change together.
    for (auto it = menu.begin(); it != menu.end(); ++it) {
        // The null test has to come first: building a u16string_view from a null pointer is
        // undefined, and an item such as a separator is given no text.
        if (!it->text || std::u16string_view(it->text) != u"&Tools") continue;
        // These four entries go behind the Stop popup, which ends the shared Tools list, and the
        // separator sets them apart from it. They must be added before the insert below, because
        // that insert invalidates the iterator through which they are reached.
        it->items.push_back({MF_SEPARATOR});
        it->items.push_back({MF_STRING, kCmdValidate, u"&Validate"});
        it->items.push_back({MF_STRING, kCmdRunBrowser, u"Run &Browser..."});
        it->items.push_back({MF_STRING, kCmdConfigure, u"Confi&gure..."});
        // Inserting at it + 1 puts Java directly after Tools. Counting from zero, Tools stays at
        // 3, Java takes 4, Window moves from 4 to 5 and Help from 5 to 6. Code that finds a
        // top-level popup by position must allow for this shift in the HTML type's menu.
        menu.insert(it + 1, MenuTemplateItem(MF_POPUP, 0, u"&Java", {{MF_STRING, kCmdCompile, u"&Compile"}}));
        // Leaving here is required, not just quicker: the insert may have moved the vector's
        // storage and has invalidated the iterator, so another turn of the loop would use a dead
        // one.
        return;
    }
}

// Builds the complete item tree anew on each call, adds the page commands if the id asks for them,
// and hands the tree over under that id. Since no tree is shared between calls, the additions made
// for one id cannot show up in the menu of another.
void Register(UINT resourceId)
{
// Each entry gives flags, command id, text and, for a popup, its child items. Popups have id 0
// because they open a list instead of sending a command, and a separator needs only its flag. In
// the texts, an ampersand marks the mnemonic letter, and what follows the tab character is only
// displayed as the shortcut: writing a key there does not make it work. The eight items counted at
// the end of the Window popup include its separator, so adding or removing an entry there changes
// that number.
std::vector<MenuTemplateItem> menu(
                         {
                             {MF_POPUP, 0, u"&File",
                              {
                                  {MF_STRING, ID_FILE_NEW, u"&New ...\tCtrl+N"},
                                  {MF_STRING, ID_FILE_OPEN, u"&Open...\tCtrl+O"},
                                  {MF_STRING, ID_FILE_CLOSE, u"&Close\tCtrl+W"},
                                  {MF_SEPARATOR},
                                  {MF_STRING, ID_FILE_SAVE, u"&Save\tCtrl+S"},
                                  {MF_STRING, ID_FILE_SAVE_AS, u"Save &As..."},
                                  {MF_STRING, kCmdSaveCopyAs, u"Save Cop&y As..."},
                                  {MF_STRING, kCmdSaveAll, u"Sa&ve All"},
                                  {MF_SEPARATOR},
                                  // The application's project commands.
                                  {MF_STRING, CTheApp::kCmdNewProject, u"Ne&w Project..."},
                                  {MF_STRING, CTheApp::kCmdOpenProject, u"Op&en Project..."},
                                  {MF_STRING, CTheApp::kCmdSaveProject, u"Save Projec&t"},
                                  // Grey until start-up is over and while no project is open.
                                  {MF_STRING, kCmdCloseProject, u"Close Pro&ject"},
                                  {MF_SEPARATOR},
                                  {MF_STRING, ID_FILE_PRINT, u"&Print...\tCtrl+P"},
                                  {MF_STRING, ID_FILE_PRINT_SETUP, u"Print Set&up..."},
                                  {MF_SEPARATOR},
                                  {MF_STRING, CMainFrame::kCmdDeleteFile, u"Delete &File..."},
                                  {MF_STRING, CMainFrame::kCmdArchiveAndDelete, u"A&rchive and Delete File..."},
                                  {MF_SEPARATOR},
                                  {MF_STRING, ID_APP_EXIT, u"E&xit"},
                              }},
                             {MF_POPUP, 0, u"&Edit",
                              {
                                  {MF_STRING, ID_EDIT_UNDO, u"&Undo\tCtrl+Z"},
                                  {MF_STRING, ID_EDIT_REDO, u"&Redo\tCtrl+Y"},
                                  {MF_STRING, ID_EDIT_REPEAT, u"Repeat\tCtrl+R"},
                                  {MF_SEPARATOR},
                                  {MF_STRING, ID_EDIT_CUT, u"Cu&t\tCtrl+X"},
                                  {MF_STRING, ID_EDIT_COPY, u"&Copy\tCtrl+C"},
                                  {MF_STRING, ID_EDIT_PASTE, u"&Paste\tCtrl+V"},
                                  {MF_STRING, kCmdPasteIndent, u"Paste Indent\tShift+Ctrl+V"},
                                  {MF_POPUP, 0, u"Paste &as HTML",
                                   {
                                       {MF_STRING, 40411, u"&Document"},
                                       {MF_STRING, 40410, u"&Fragment"},
                                   }},
                                  {MF_STRING, ID_EDIT_CLEAR, u"&Delete\tDel"},
                                  {MF_STRING, ID_EDIT_SELECT_ALL, u"Select &All\tCtrl+A"},
                                  {MF_SEPARATOR},
                                  {MF_STRING, ID_EDIT_FIND, u"&Find...\tCtrl+F"},
                                  {MF_STRING, ID_EDIT_REPLACE, u"R&eplace...\tCtrl+H"},
                                  {MF_STRING, CMainFrame::kCmdFindInFiles, u"Find in File&s..."},
                                  {MF_STRING, kCmdGoTo, u"&Go to...\tCtrl+G"},
                                  {MF_STRING, kCmdGoToDelimiter, u"G&o to Delimiter"},
                                  {MF_STRING, kCmdSelectToDelimiter, u"Se&lect to Delimiter"},
                                  {MF_SEPARATOR},
                                  {MF_STRING, kCmdIndent, u"&Indent\tTab"},
                                  {MF_STRING, kCmdUnindent, u"U&nindent\tShift+Tab"},
                                  {MF_STRING, kCmdReindent, u"Re&indent\tCtrl+Shift+D"},
                                  // The views of the languages that can reformat enable it.
                                  {MF_STRING, kCmdReformat, u"Refor&mat\tCtrl+Shift+F"},
                                  {MF_STRING, kCmdRefreshFolding, u"Refres&h Code Folding"},
                                  {MF_STRING, kCmdRemoveFolding, u"Remo&ve Code Folding"},
                                  {MF_STRING, kCmdShowWhitespace, u"Show &WhiteSpace"},
                                  {MF_POPUP, 0, u"Spell Chec&k",
                                   {{MF_STRING, 40353, u"&Spell Check..."}, {MF_STRING, 40356, u"&Options..."}}},
                              }},
                             {MF_POPUP, 0, u"&View",
                              {
                                  // The texts name the keys that do each step.
                                  {MF_POPUP, 0, u"Zoom",
                                   {
                                       {MF_STRING, kCmdZoomIn, u"Zoom &In\tShift+Ctrl+'-'"},
                                       {MF_STRING, kCmdZoomOut, u"Zoom O&ut\tCtrl+'-'"},
                                       {MF_STRING, kCmdZoomNormal, u"Zoom &Normal\tShift+Ctrl+Alt+'-'"},
                                   }},
                                  {MF_STRING, ID_WINDOW_SPLIT, u"S&plit"},
                                  {MF_STRING, 40228, u"Smart &Keys..."},
                                  {MF_STRING, kCmdManagePlaces, u"Mana&ge Places..."},
                                  {MF_STRING, kCmdFullScreen, u"F&ull Screen\tShift+Alt+Enter"},
                                  {MF_STRING, ID_VIEW_STATUS_BAR, u"&Status Bar"},
                                  {MF_STRING, 1005, u"Ta&b Options..."},
                                  {MF_STRING, 40100, u"P&references..."},
                                  {MF_STRING, 40021, u"&Color..."},
                                  {MF_STRING, kCmdShowCommandInfo, u"Show Command &Info"},
                                  // The options every find and replace shares.
                                  {MF_POPUP, 0, u"Fi&nd Options",
                                   {
                                       {MF_STRING, kCmdFindCaseSensitive, u"&Case Sensitive"},
                                       {MF_STRING, kCmdFindRegularExpression, u"&Regular Expression"},
                                       {MF_STRING, kCmdFindWholeWord, u"&Whole Word"},
                                       {MF_STRING, kCmdFindSmartReplace, u"&Smart Replace"},
                                       {MF_STRING, CMainFrame::kCmdUpdateFindWhat, u"&Update Find What"},
                                   }},
                                  // Filled with the encoding lists when the menu becomes active.
                                  {MF_POPUP, 0, u"Choose &Font",
                                   {{MF_STRING, CMainFrame::kCmdFontAll, u"&All..."},
                                    {MF_STRING, CMainFrame::kCmdFontEditor, u"Ed&itor..."},
                                    {MF_STRING, CMainFrame::kCmdFontPrinter, u"&Printer..."},
                                    {MF_STRING, CMainFrame::kCmdFontOutput, u"&Output..."}}},
                                  {MF_SEPARATOR},
                                  {MF_STRING, CMainFrame::kCmdViewOutputPanel, u"&Output Panel"},
                                  {MF_STRING, CMainFrame::kCmdViewWorkspacePanel, u"&Workspace Panel"},
                                  // The main toolbar shown or hidden; "Toolbars..." chooses among all.
                                  {MF_STRING, CMainFrame::kFirstBarCommand, u"&Toolbar"},
                                  {MF_STRING, CMainFrame::kCmdToolbarsDialog, u"&Toolbars..."},
                                  {MF_STRING, CMainFrame::kCmdAssociateFileTypes, u"File &Associations..."},
                                  {MF_POPUP, 0, u"Window Tabs",
                                   {
                                       {MF_STRING, CMainFrame::kCmdWindowTabsEnable, u"Enable"},
                                       {MF_STRING, CMainFrame::kCmdWindowTabsBottom, u"Bottom"},
                                       {MF_STRING, CMainFrame::kCmdWindowTabsSingleRow, u"Single Row"},
                                       {MF_STRING, CMainFrame::kCmdWindowTabsSplit, u"Split"},
                                   }},
                              }},
                             {MF_POPUP, 0, u"&Tools",
                              {
                                  {MF_STRING, kCmdNextError, u"&Next Error\tF4"},
                                  {MF_STRING, kCmdPrevError, u"&Previous Error\tShift+F4"},
                                  {MF_SEPARATOR},
                                  // A script document's views run it.
                                  {MF_STRING, kCmdRunScript, u"&Run Script"},
                                  {MF_STRING, kCmdRunScriptAsync, u"Run Script &Async"},
                                  {MF_STRING, kCmdTraceScripts, u"&Trace Executing Scripts"},
                                  {MF_SEPARATOR},
                                  // The running operations, listed when the menu becomes active.
                                  {MF_POPUP, 0, u"&Stop",
                                   {
                                       {MF_STRING, kCmdStopFirst, u"Stop..."},
                                   }},
                              }},
                             {MF_POPUP, 0, u"&Window",
                              {
                                  {MF_STRING, CMainFrame::kCmdMoreWindows, u"More Windows..."},
                                  {MF_SEPARATOR},
                                  // The active editor's view makes the new window.
                                  {MF_STRING, kCmdNewWindow, u"&New Window"},
                                  {MF_STRING, ID_WINDOW_CASCADE, u"&Cascade"},
                                  {MF_STRING, ID_WINDOW_TILE_HORZ, u"Tile &Horizontally"},
                                  {MF_STRING, ID_WINDOW_TILE_VERT, u"Tile &Vertically"},
                                  {MF_STRING, ID_WINDOW_ARRANGE, u"&Arrange Icons"},
                                  {MF_STRING, kCmdCloseAll, u"C&lose All"},
                                  // The open windows follow these eight items.
                              }},
                             {MF_POPUP, 0, u"&Help",
                              {
                                  {MF_STRING, 109, u"&Tip of the Day..."},
                                  {MF_STRING, CMainFrame::kCmdEditorHelp, u"&Editor"},
                                  // Replaced by the help pages when the menu first becomes active.
                                  {MF_STRING, CMainFrame::kCmdContents, u"&Contents..."},
                                  {MF_STRING, CMainFrame::kCmdSupportMail, u"&Support..."},
                                  {MF_STRING, CMainFrame::kCmdHomePage, u"&Tarvex..."},
                                  {MF_POPUP, 0, u"Re&pair",
                                   {
                                       {MF_STRING, CMainFrame::kCmdResetAllData, u"Reset &All Data"},
                                       {MF_STRING, CMainFrame::kCmdResetPanels, u"Reset &Panels"},
                                       {MF_STRING, CMainFrame::kCmdResetSolutions, u"Reset &Solutions"},
                                   }},
                                  {MF_SEPARATOR},
                                  {MF_STRING, ID_APP_ABOUT, u"&About..."},
                              }},
                         });
    // The test is on the id alone, so the page commands appear whether 281 arrives as the main id
    // or as one of the document ids. It must come before the hand-over below, while the vector
    // still holds its items.
    if (resourceId == kHtmlPageMenu) AddHtmlPageCommands(menu);
    // After the move the contents of the vector can no longer be relied on, so any further change
    // to the items belongs above this line.
    RegisterMenuTemplate(resourceId, std::move(menu));
}

} // namespace

// The main id is registered first, then the document ids in the order given. With an empty list
// only the main menu is registered. Ids are not compared, so one that is listed twice is built and
// registered twice.
void RegisterMainMenuResource(UINT resourceId, std::initializer_list<UINT> documentMenus)
{
    // The flag belongs to the function, not to an id. If the first call passes 10 with {281} and a
    // later one passes 10 with {281, 300}, the later call does nothing and 300 stays unregistered.
    // The first caller must therefore give the complete list.
    static std::once_flag once;
    // A thread that arrives while another is registering waits here until that work is finished,
    // so the menus are registered whenever this function returns normally. If a registration
    // throws, the flag stays unset and the next call starts again from the main id. Capturing by
    // reference is sound because the lambda runs, if at all, before call_once returns.
    std::call_once(once, [&] {
        Register(resourceId);
        for (UINT id : documentMenus) Register(id);
    });
}
