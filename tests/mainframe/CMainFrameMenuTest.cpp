// The main window's Edit and View menus and its accelerators: each shortcut
// an item shows is a key that produces that item's command, every key of the
// table produces its command, commands nobody serves are greyed, and the
// clipboard keys act on the output area while it has the focus.
#include "app/shell/AppFolders.h"
#include "app/shell/CTheApp.h"
#include "app/shell/GlobalObjects.h"
#include "app/shell/StartUpScripts.h"
#include "app/workspace/CWorkspaceDoc.h"
#include "mainframe/CMainFrame.h"
#include "mainframe/output/COutput3.h"
#include "mainframe/output/COutputEdit.h"
#include "platform/base/globalmem.h"
#include "platform/display/HeadlessTest.h"
#include "platform/mfc/CCmdUI.h"
#include "platform/mfc/CToolBar.h"
#include "platform/mfc/afxres.h"
#include "platform/win/keyboard.h"
#include "platform/win/menus/menus.h"
#include "tests/app/AppInstallFixture.h"
#include "tests/platform/base/TempTree.h"

#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace dt = vesk::display::test;

namespace {

struct MenuItem {
    UINT id;
    std::string text;
    HMENU popup;
};

// Every command item of a menu and its sub-menus, in menu order.
void CollectItems(HMENU menu, std::vector<MenuItem>& out)
{
    const int n = ::GetMenuItemCount(menu);
    for (int i = 0; i < n; ++i) {
        if (HMENU sub = ::GetSubMenu(menu, i)) {
            CollectItems(sub, out);
            continue;
        }
        const UINT id = ::GetMenuItemID(menu, i);
        if (id == 0 || id == static_cast<UINT>(-1)) continue;
        WCHAR text[128] = {};
        ::GetMenuString(menu, static_cast<UINT>(i), text, 128, MF_BYPOSITION);
        out.push_back({id, vesk::Utf16ToUtf8(text), menu});
    }
}

std::vector<std::string> Texts(HMENU menu)
{
    std::vector<MenuItem> items;
    CollectItems(menu, items);
    std::vector<std::string> out;
    for (const auto& item : items) out.push_back(item.text);
    return out;
}

struct Shortcut {
    BYTE mods; // FSHIFT | FCONTROL | FALT
    WORD vk;
    bool operator==(const Shortcut&) const = default;
};

// The key a menu text shows after its tab ("Shift+Ctrl+'-'", "Del", "F3").
std::optional<Shortcut> ParseShortcut(const std::string& text)
{
    const size_t tab = text.rfind('\t');
    if (tab == std::string::npos) return std::nullopt;
    Shortcut key{0, 0};
    std::stringstream parts(text.substr(tab + 1));
    std::string part;
    while (std::getline(parts, part, '+')) {
        if (part == "Ctrl") key.mods |= FCONTROL;
        else if (part == "Shift") key.mods |= FSHIFT;
        else if (part == "Alt") key.mods |= FALT;
        else if (part == "'-'") key.vk = VK_OEM_MINUS;
        else if (part == "Del") key.vk = VK_DELETE;
        else if (part == "Tab") key.vk = VK_TAB;
        else if (part == "Enter") key.vk = VK_RETURN;
        else if (part.size() == 1 && std::isalnum(static_cast<unsigned char>(part[0])))
            key.vk = static_cast<WORD>(std::toupper(static_cast<unsigned char>(part[0])));
        else if (part.size() >= 2 && part[0] == 'F') key.vk = static_cast<WORD>(VK_F1 + std::stoi(part.substr(1)) - 1);
        else return std::nullopt;
    }
    return key;
}

std::vector<ACCEL> TableOf(CFrameWnd* frame)
{
    HACCEL table = frame->GetDefaultAccelerator();
    std::vector<ACCEL> entries(static_cast<size_t>(::CopyAcceleratorTable(table, nullptr, 0)));
    ::CopyAcceleratorTable(table, entries.data(), static_cast<int>(entries.size()));
    return entries;
}

// Dispatches the queue the way the application's message loop does, with
// its pre-translation (where the accelerators are).
void PumpThroughApp(CWinApp* app)
{
    MSG m;
    while (::PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
        if (m.message == WM_QUIT) {
            ::PostQuitMessage(static_cast<int>(m.wParam));
            return;
        }
        if (app->PreTranslateMessage(&m)) continue;
        ::TranslateMessage(&m);
        ::DispatchMessage(&m);
    }
}

// The keys the editor view takes itself: the menu shows them beside the
// commands they also carry out there; they are no accelerators, so that
// they reach the view (and every other control) as keys.
const std::vector<std::pair<UINT, Shortcut>> kViewKeys = {
    {ID_EDIT_CLEAR, {0, VK_DELETE}}, {32840, {0, VK_TAB}}, {32841, {FSHIFT, VK_TAB}}};

// The main window with a stand-in for the active view: it serves and
// records every command.
class RecordingFrame : public CMainFrame {
public:
    std::vector<UINT> ran;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override
    {
        if (nID == 0 || nID >= 0xF000) return CMainFrame::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
        if (nCode == CN_UPDATE_COMMAND_UI) {
            static_cast<CCmdUI*>(pExtra)->Enable(TRUE);
            return TRUE;
        }
        if (nCode != CN_COMMAND) return CMainFrame::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
        if (!pHandlerInfo) ran.push_back(nID);
        return TRUE;
    }
};

class MainMenuTest : public AppInstallFixture {
protected:
    // The main window (under the window class start-up registers for it)
    // with its menu and accelerators, as the application's main window.
    RecordingFrame* MakeRecordingFrame()
    {
        WNDCLASS wc{};
        wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
        wc.lpfnWndProc = ::DefWindowProc;
        wc.hInstance = AfxGetInstanceHandle();
        wc.lpszClassName = kMainWindowClass;
        ::RegisterClass(&wc);
        auto* frame = new RecordingFrame;
        if (!frame->LoadFrame(CMainFrame::kMenuResource, WS_OVERLAPPEDWINDOW | WS_VISIBLE)) return nullptr;
        app_->m_pMainWnd = frame;
        return frame;
    }
};

} // namespace

TEST_F(MainMenuTest, EachShownShortcutIsAKeyOfItsCommand)
{
    RecordingFrame* frame = MakeRecordingFrame();
    ASSERT_NE(frame, nullptr);
    HMENU bar = frame->GetMenu()->GetSafeHmenu();
    EXPECT_EQ(Texts(::GetSubMenu(bar, 1)),
              (std::vector<std::string>{
                  "&Undo\tCtrl+Z", "&Redo\tCtrl+Y", "Repeat\tCtrl+R", "Cu&t\tCtrl+X", "&Copy\tCtrl+C",
                  "&Paste\tCtrl+V", "Paste Indent\tShift+Ctrl+V", "&Document", "&Fragment", "&Delete\tDel",
                  "Select &All\tCtrl+A",
                  "&Find...\tCtrl+F", "R&eplace...\tCtrl+H", "Find in File&s...", "&Go to...\tCtrl+G", "G&o to Delimiter",
                  "Se&lect to Delimiter", "&Indent\tTab", "U&nindent\tShift+Tab", "Re&indent\tCtrl+Shift+D",
                  "Refor&mat\tCtrl+Shift+F", "Refres&h Code Folding", "Remo&ve Code Folding", "Show &WhiteSpace",
                  // Spelling
                  "&Spell Check...", "&Options...",
                  // Spelling end
              }));
    EXPECT_EQ(Texts(::GetSubMenu(bar, 2)),
              (std::vector<std::string>{"Zoom &In\tShift+Ctrl+'-'", "Zoom O&ut\tCtrl+'-'",
                                        "Zoom &Normal\tShift+Ctrl+Alt+'-'", "S&plit", "Smart &Keys...",
                                        "Mana&ge Places...", "F&ull Screen\tShift+Alt+Enter",
                                        // Main menu
                                        "&Status Bar", "Ta&b Options...", "P&references...", "&Color...", "Show Command &Info",
                                        "&Case Sensitive", "&Regular Expression", "&Whole Word", "&Smart Replace", "&Update Find What",
                                        "&All...", "Ed&itor...", "&Printer...", "&Output...",
                                        // Main window commands
                                        "&Output Panel", "&Workspace Panel", "&Toolbar", "&Toolbars...",
                                        "File &Associations...", "Enable", "Bottom", "Single Row", "Split"}));
    EXPECT_EQ(Texts(::GetSubMenu(bar, 3)),
              (std::vector<std::string>{"&Next Error\tF4", "&Previous Error\tShift+F4", "&Run Script",
                                        "Run Script &Async", "&Trace Executing Scripts", "Stop..."}));

    // Every shown key is in the table for the item's command, or is one of
    // the keys the editor view takes itself.
    const std::vector<ACCEL> table = TableOf(frame);
    ASSERT_FALSE(table.empty());
    std::vector<MenuItem> items;
    CollectItems(bar, items);
    int shown = 0;
    for (const MenuItem& item : items) {
        const auto key = ParseShortcut(item.text);
        if (item.text.find('\t') == std::string::npos) continue;
        ASSERT_TRUE(key) << item.text;
        ++shown;
        std::vector<UINT> commands;
        for (const ACCEL& a : table)
            if ((a.fVirt & FVIRTKEY) && a.key == key->vk && (a.fVirt & (FSHIFT | FCONTROL | FALT)) == key->mods)
                commands.push_back(a.cmd);
        const bool viewKey = std::find(kViewKeys.begin(), kViewKeys.end(), std::pair{item.id, *key}) != kViewKeys.end();
        if (viewKey) EXPECT_TRUE(commands.empty()) << item.text << ": the view must get this key";
        else EXPECT_EQ(commands, std::vector<UINT>{item.id}) << item.text;
    }
    EXPECT_EQ(shown, 27);

    // Every key of the table, pressed, produces its command once.
    dt::PumpUntilIdle();
    ::SetFocus(frame->m_hWnd);
    for (const ACCEL& a : table) {
        frame->ran.clear();
        dt::Press(a.key, (a.fVirt & FSHIFT) != 0, (a.fVirt & FCONTROL) != 0, (a.fVirt & FALT) != 0);
        PumpThroughApp(app_.get());
        EXPECT_EQ(frame->ran, std::vector<UINT>{a.cmd}) << "key " << a.key << " with " << int(a.fVirt);
    }
}

TEST_F(MainMenuTest, EveryItemAndToolbarButtonHasAPromptAndEveryButtonATooltip)
{
    RecordingFrame* frame = MakeRecordingFrame();
    ASSERT_NE(frame, nullptr);
    // The (prompt, tooltip) of a command's string; nullopt without one.
    auto texts = [](UINT id) -> std::optional<std::pair<std::string, std::string>> {
        CString full;
        if (!full.LoadString(id) || full.IsEmpty()) return std::nullopt;
        const std::string text = vesk::Utf16ToUtf8(full.View());
        const size_t line = text.find('\n');
        if (line == std::string::npos) return std::pair{text, std::string()};
        return std::pair{text.substr(0, line), text.substr(line + 1)};
    };
    std::vector<MenuItem> items;
    CollectItems(frame->GetMenu()->GetSafeHmenu(), items);
    ASSERT_GT(items.size(), 60u);
    for (const MenuItem& item : items) {
        // The Stop popup's first item stands for the running operations listed there.
        if (item.id == 29951) continue;
        const auto prompt = texts(item.id);
        EXPECT_TRUE(prompt && !prompt->first.empty()) << item.text << " (" << item.id << ") has no prompt";
    }
    const ToolBarTemplate* toolbar = FindToolBarTemplate(CMainFrame::kToolbarResource);
    ASSERT_NE(toolbar, nullptr);
    int buttons = 0;
    for (UINT id : toolbar->items) {
        if (id == 0) continue;
        ++buttons;
        const auto tip = texts(id);
        EXPECT_TRUE(tip && !tip->first.empty() && !tip->second.empty()) << "button " << id << " has no tooltip";
    }
    EXPECT_EQ(buttons, 29);
}

TEST_F(MainMenuTest, EditorCommandsAreGreyedWithoutAViewAndTheirKeysDoNothing)
{
    ASSERT_TRUE(app_->InitInstance());
    app_->DestroySplash();
    auto* frame = dynamic_cast<CMainFrame*>(app_->m_pMainWnd);
    ASSERT_NE(frame, nullptr);
    HMENU bar = frame->GetMenu()->GetSafeHmenu();
    ::SetFocus(frame->m_hWnd);
    for (int popup : {1, 2}) {
        HMENU menu = ::GetSubMenu(bar, popup);
        frame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), MAKELPARAM(popup, FALSE));
        std::vector<MenuItem> items;
        CollectItems(menu, items);
        for (const MenuItem& item : items) {
            if (item.popup != menu)
                frame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(item.popup), MAKELPARAM(0, FALSE));
            // Main window commands
            // The panel, bar, preference and window-tab commands follow the
            // main window's own update rules, view or not.
            constexpr UINT kMainWindowCommands[] = {
                CMainFrame::kCmdViewOutputPanel,   CMainFrame::kCmdViewWorkspacePanel, CMainFrame::kCmdToolbarsDialog,
                CMainFrame::kCmdAssociateFileTypes, CMainFrame::kCmdSmartKeys,        CMainFrame::kCmdWindowTabsEnable,
                CMainFrame::kCmdWindowTabsBottom,  CMainFrame::kCmdWindowTabsSingleRow, CMainFrame::kCmdWindowTabsSplit};
            if (std::find(std::begin(kMainWindowCommands), std::end(kMainWindowCommands), item.id) !=
                std::end(kMainWindowCommands))
                continue;
            // Main window commands end
            // Main menu
            // The status bar, the toolbar and the shared find options follow
            // the main window's rules too.
            constexpr UINT kMainMenuCommands[] = {ID_VIEW_STATUS_BAR, ID_VIEW_TOOLBAR, CMainFrame::kCmdFindCaseSensitive,
                                                  CMainFrame::kCmdFindRegularExpression, CMainFrame::kCmdFindWholeWord,
                                                  CMainFrame::kCmdFindSmartReplace, CMainFrame::kCmdUpdateFindWhat};
            if (std::find(std::begin(kMainMenuCommands), std::end(kMainMenuCommands), item.id) !=
                std::end(kMainMenuCommands))
                continue;
            // Main menu end
            // The places dialog is the main window's own, and so is Find in
            // Files, which searches files on disk.
            bool own = item.id == CMainFrame::kCmdManagePlaces || item.id == CMainFrame::kCmdFindInFiles;
            // Spelling
            // So are the spelling options.
            own = own || item.id == 40356;
            // Spelling end
            // Tab options
            own = own || item.id == 1005;
            // Tab options end
            // Preferences
            own = own || item.id == 40100;
            // Preferences end
            // Colors
            own = own || item.id == 40021;
            // Colors end
            // So is tracing the scripts.
            own = own || item.id == 40167;
            // And whether commands show their command lines before they run.
            own = own || item.id == 40075;
            // The font choices work on the program's fonts, with or without a view.
            own = own || item.id == CMainFrame::kCmdFontAll || item.id == CMainFrame::kCmdFontEditor ||
                  item.id == CMainFrame::kCmdFontPrinter || item.id == CMainFrame::kCmdFontOutput;
            EXPECT_EQ((::GetMenuState(item.popup, item.id, MF_BYCOMMAND) & MF_GRAYED) != 0, !own) << item.text;
        }
    }
    // The application's own commands stay available.
    HMENU file = ::GetSubMenu(bar, 0);
    frame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(file), MAKELPARAM(0, FALSE));
    EXPECT_FALSE(::GetMenuState(file, ID_FILE_NEW, MF_BYCOMMAND) & MF_GRAYED);

    // The zoom key with nobody to serve it changes nothing and is taken.
    const CString before = frame->OutputText();
    dt::Press(VK_OEM_MINUS, false, true);
    PumpThroughApp(app_.get());
    EXPECT_EQ(frame->OutputText(), before);
}

TEST_F(MainMenuTest, TheClipboardKeysActOnTheOutputWhileItHasTheFocus)
{
    ASSERT_TRUE(app_->InitInstance());
    app_->DestroySplash();
    auto* frame = dynamic_cast<CMainFrame*>(app_->m_pMainWnd);
    ASSERT_NE(frame, nullptr);
    COutputEdit* output = g_pOutputWriter ? g_pOutputWriter->GetEditor() : nullptr;
    ASSERT_NE(output, nullptr);
    output->ClearText();
    output->AppendText(u"first output line\r\nsecond", -1);
    output->SetFocus();
    ASSERT_EQ(::GetFocus(), output->m_hWnd);
    dt::Press('A', false, true);
    dt::Press('C', false, true);
    PumpThroughApp(app_.get());
    std::string copied;
    if (::OpenClipboard(frame->m_hWnd)) {
        if (HANDLE data = ::GetClipboardData(CF_UNICODETEXT)) {
            copied = vesk::Utf16ToUtf8(static_cast<LPCWSTR>(::GlobalLock(data)));
            ::GlobalUnlock(data);
        }
        ::CloseClipboard();
    }
    EXPECT_EQ(copied, "first output line\r\nsecond");
    // Cut and paste act on the output editor, not on a document behind it:
    // cut empties it, paste puts the text back.
    dt::Press('X', false, true);
    PumpThroughApp(app_.get());
    EXPECT_EQ(vesk::Utf16ToUtf8(frame->OutputText().View()), "");
    dt::Press('V', false, true);
    PumpThroughApp(app_.get());
    EXPECT_EQ(vesk::Utf16ToUtf8(frame->OutputText().View()), "first output line\r\nsecond");
}
