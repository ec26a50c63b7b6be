// The main menu's dynamic parts against a started application: the Stop
// list, the Help items made once, the encoding lists, the window list with
// its numbers, mnemonics and names, and the popups scripts find by name.
#include "app/shared/AppServices.h"
#include "app/shared/CodePages.h"
#include "app/shared/NamedFolders.h"
#include "app/shell/CStopCommand.h"
#include "app/shell/GlobalObjects.h"
#include "editor/document/CEditorsDoc.h"
#include "editor/document/CSourceDoc.h"
#include "editor/view/CSourceEdit.h"
#include "mainframe/MainFrameMessages.h"
#include "platform/base/wstring.h"
#include "platform/mfc/CDocTemplate.h"
#include "platform/mfc/CView.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/menus/menus.h"
#include "scriptobjects/data/CXFindParameters.h"
#include "tests/mainframe/StartedMainFrameFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace dt = vesk::display::test;

namespace {

// UTF-8 lets the expectations be plain string literals and keeps failure messages readable.
std::string U8(const CString& s) { return vesk::Utf16ToUtf8(s.View()); }

// What the tests compare of a menu item. The text keeps its "&", so a wrong mnemonic fails a
// comparison just like a wrong word; id is 0 for popups and separators.
struct Item {
    UINT id;
    std::string text;
    bool operator==(const Item&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// Item; without it a failed comparison would print raw bytes.
std::ostream& operator<<(std::ostream& out, const Item& item) { return out << item.id << " \"" << item.text << '"'; }

// Reads the menu by position and leaves nothing out, so an index into the result is also a
// position in the menu. PopupLabelled and the checks that go on to call GetSubMenu rely on that.
std::vector<Item> Items(HMENU menu)
{
    std::vector<Item> out;
    for (int i = 0, n = ::GetMenuItemCount(menu); i < n; ++i) {
        // Zeroed, so an item without text, such as a separator, gives an empty string; a label
        // longer than 299 characters would be cut.
        WCHAR text[300] = {};
        ::GetMenuString(menu, static_cast<UINT>(i), text, 300, MF_BYPOSITION);
        // GetMenuItemID answers -1 for an item that opens a popup. Both this line and the next
        // turn that into 0, so expected lists can write {0, "label"} for a popup.
        const UINT id = ::GetSubMenu(menu, i) ? 0u : ::GetMenuItemID(menu, i);
        out.push_back({id == static_cast<UINT>(-1) ? 0u : id, vesk::Utf16ToUtf8(text)});
    }
    return out;
}

// The label must match exactly, "&" included. A missing label and an item that opens no popup both
// give null, and a null menu has no items to go through, so calls can be nested and the final
// result checked once.
HMENU PopupLabelled(HMENU menu, const char* label)
{
    const std::vector<Item> items = Items(menu);
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].text == label) return ::GetSubMenu(menu, static_cast<int>(i));
    return nullptr;
}

// A stop entry that records being stopped.
class RecordingStop : public CStopCommand {
public:
    // The base is built with DeferRegistration and Register() runs in the body, when stopped_ and
    // name_ are already set. Registering any earlier would list an entry whose Stop() could not
    // yet record anything.
    RecordingStop(const char* name, std::vector<std::string>& stopped)
        : CStopCommand(vesk::Utf8ToUtf16(name).c_str(), u"key", DeferRegistration{}), stopped_(stopped), name_(name)
    {
        Register();
    }
    void Stop() override
    {
        // Noted before the base's Stop() runs, so the record does not depend on the state in which
        // the base leaves the entry.
        stopped_.push_back(name_);
        CStopCommand::Stop();
    }

private:
    // Belongs to the test and has to outlive the entry, because Stop() appends to it.
    std::vector<std::string>& stopped_;
    std::string name_;
};

// Puts back the globals that the menus are built from and collects the menus a test loads, so that
// one test's addresses, name length or running operations do not reach the next.
class CMainFrameMenusTest : public StartedMainFrameFixture {
protected:
    void SetUp() override
    {
        StartedMainFrameFixture::SetUp();
        ASSERT_NE(Frame(), nullptr);
        savedOnline_ = g_onlineUrl;
        savedUpdate_ = g_updateUrl;
        savedCaption_ = g_nMaxCaptionAbbreviatedNameLength;
        // Document titles are then file names, not paths.
        g_nMaxCaptionAbbreviatedNameLength = 8;
    }
    void TearDown() override
    {
        g_onlineUrl = savedOnline_;
        g_updateUrl = savedUpdate_;
        g_nMaxCaptionAbbreviatedNameLength = savedCaption_;
        StopAllCommands();
        StartedMainFrameFixture::TearDown();
    }
    // Asked for anew at each call, because the menu bar of an MDI frame can change with the active
    // document; a handle kept from earlier might no longer be the one shown.
    HMENU Bar() { return Frame()->GetMenu()->GetSafeHmenu(); }
    // WM_INITMENU is what Windows sends when the user is about to open a menu. Sending it directly
    // makes the frame prepare the dynamic parts without showing anything, and the menu can be read
    // as soon as the call returns.
    void Activate(HMENU menu) { Frame()->SendMessage(WM_INITMENU, reinterpret_cast<WPARAM>(menu)); }
    // A fresh copy of the main menu, as a document type would load it.
    HMENU FreshMenu()
    {
        // The Help items and the encoding lists are made once per menu, so a test of their making
        // needs a menu that has not been activated. No window owns this one, hence the handle is
        // kept for TearDownMenus.
        HMENU menu = ::LoadMenu(AfxGetInstanceHandle(), MAKEINTRESOURCE(CMainFrame::kMenuResource));
        fresh_.push_back(menu);
        return menu;
    }
    // A zero high word and a zero lParam mark the command as a menu choice rather than a control's
    // notification.
    void Command(UINT id) { Frame()->SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0); }
    CSourceDoc* Open(const std::string& rel, const std::string& text = "x\n")
    {
        MakeFile(rel, text);
        // Null both when nothing was opened and when the document is of another class; callers
        // assert on it.
        auto* doc = dynamic_cast<CSourceDoc*>(app_->OpenDocumentFileEx(P(rel).c_str(), TRUE, TRUE, 0));
        dt::PumpUntilIdle();
        return doc;
    }
    // The window list: the Window menu's items after "&Windows..." and its separator.
    std::vector<Item> WindowList()
    {
        // The list is rebuilt on activation, so documents opened or changed since the last call
        // show up here.
        Activate(Bar());
        const std::vector<Item> all = Items(PopupLabelled(Bar(), "&Window"));
        std::vector<Item> list;
        bool after = false;
        for (size_t i = 0; i < all.size(); ++i) {
            if (after) list.push_back(all[i]);
            // The id occurs twice: on the resource's "More Windows..." at position 0 and on
            // "&Windows..." at position 8. The test i >= 6 passes over the first. At i = 8 the
            // extra step moves to the separator at 9 and the loop's own step to 10, where the list
            // starts. As `after` is looked at before it is set, "&Windows..." itself is not
            // collected.
            if (all[i].id == CMainFrame::kCmdMoreWindows && i >= 6) {
                after = true;
                ++i; // the separator
            }
        }
        return list;
    }
    void TearDownMenus()
    {
        // Called from the destructor, so the menus go even when a test ends early on a failed
        // assertion. Clearing the list makes a second call harmless.
        for (HMENU m : fresh_) ::DestroyMenu(m);
        fresh_.clear();
    }
    ~CMainFrameMenusTest() override { TearDownMenus(); }

    CString savedOnline_, savedUpdate_;
    int savedCaption_ = 0;
    std::vector<HMENU> fresh_;
};

} // namespace

// Ids follow the place in the list, not the operation: the newest gets 29951 and older ones count
// up from there. With nothing running a single "Stop..." keeps the place.
TEST_F(CMainFrameMenusTest, TheStopPopupListsTheRunningOperationsNewestFirstAndStopsTheChosenOne)
{
    struct Case {
        std::vector<const char*> running; // oldest first
        std::vector<Item> expected;
    };
    const Case cases[] = {
        {{}, {{29951, "Stop..."}}},
        {{"Build", "Find in Files", "Upload"},
         {{29951, "Stop Upload"}, {29952, "Stop Find in Files"}, {29953, "Stop Build"}}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> stopped;
        // The pointer is not kept: the entry registers itself and is reached through the stop list
        // from then on.
        for (const char* name : c.running) new RecordingStop(name, stopped);
        HMENU stop = PopupLabelled(PopupLabelled(Bar(), "&Tools"), "&Stop");
        ASSERT_NE(stop, nullptr);
        Activate(Bar());
        EXPECT_EQ(Items(stop), c.expected);
        // Rebuilt every time: the same list again, not twice.
        Activate(Bar());
        EXPECT_EQ(Items(stop), c.expected);
        // The item's update rule: enabled exactly while something runs.
        Frame()->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(stop), 0);
        EXPECT_EQ((::GetMenuState(stop, 29951, MF_BYCOMMAND) & MF_GRAYED) != 0, c.running.empty());
        // 29952 is the middle entry, "Find in Files". Once it is gone the rest is numbered again,
        // so "Stop Build" moves from 29953 to 29952.
        if (c.running.size() == 3) {
            Command(29952);
            EXPECT_EQ(stopped, std::vector<std::string>{"Find in Files"});
            Activate(Bar());
            EXPECT_EQ(Items(stop), (std::vector<Item>{{29951, "Stop Upload"}, {29952, "Stop Build"}}));
        }
        // Ends this case's entries while `stopped`, which they refer to, still exists, and lets
        // the next case start with an empty list.
        StopAllCommands();
    }
}

// Getting Started and Contents are there in all four cases; 30002 depends on the update address
// and 30001 on the online address. Both addresses are set before the menu is first activated,
// since that is when the items are made.
TEST_F(CMainFrameMenusTest, TheHelpPagesReplaceTheFirstHelpItemsOnceAndFollowTheAddresses)
{
    struct Case {
        const char16_t* online;
        const char16_t* update;
        std::vector<UINT> added;
    };
    const Case cases[] = {
        {u"https://online.example/", u"https://update.example/", {29003, 29001, 30002, 30001}},
        {u"", u"https://update.example/", {29003, 29001, 30002}},
        {u"https://online.example/", u"", {29003, 29001, 30001}},
        {u"", u"", {29003, 29001}},
    };
    for (const Case& c : cases) {
        g_onlineUrl = c.online;
        g_updateUrl = c.update;
        HMENU menu = FreshMenu();
        HMENU help = PopupLabelled(menu, "&Help");
        ASSERT_NE(help, nullptr);
        std::vector<Item> before = Items(help);
        // Shows that the loaded menu still has its original items; otherwise the comparison below
        // would start from a menu already changed.
        ASSERT_EQ(std::count(before.begin(), before.end(), Item{CMainFrame::kCmdEditorHelp, "&Editor"}), 1);
        Activate(menu);
        const std::vector<Item> once = Items(help);
        Activate(menu);
        EXPECT_EQ(Items(help), once) << "made a second time";
        // The old items keep their order minus three ids, and the new ones follow at the end.
        // 29001 is in both groups: the resource's item goes and one labelled "&Contents..." is
        // added under the same id.
        std::vector<Item> expected;
        for (const Item& item : before)
            if (item.id != CMainFrame::kCmdEditorHelp && item.id != 40126 && item.id != 29001) expected.push_back(item);
        for (UINT id : c.added) {
            const char* text = id == 29003   ? "&Getting Started..."
                               : id == 29001 ? "&Contents..."
                               : id == 30002 ? "&Check for Updates..."
                                             : "&Vesk Pro Online...";
            expected.push_back({id, text});
        }
        EXPECT_EQ(once, expected);
    }
}

TEST_F(CMainFrameMenusTest, TheEncodingListsAreMadeOnceUnderChooseFontWithTheirRanges)
{
    // With more than two entries the first, the second and the last differ, so a list that is
    // shifted or cut short cannot pass.
    ASSERT_GT(g_codePageList.GetCount(), 2);
    const UINT count = static_cast<UINT>(g_codePageList.GetCount());
    HMENU menu = FreshMenu();
    HMENU font = PopupLabelled(PopupLabelled(menu, "&View"), "Choose &Font");
    ASSERT_NE(font, nullptr);
    Activate(menu);
    Activate(menu);
    // The font commands, then the two lists.
    const std::vector<Item> items = Items(font);
    // Comparing the whole popup also catches a second pair of lists from the second activation. It
    // fixes the lists at positions 4 and 5, which the lines below use.
    ASSERT_EQ(items, (std::vector<Item>{{CMainFrame::kCmdFontAll, "&All..."},
                                        {CMainFrame::kCmdFontEditor, "Ed&itor..."},
                                        {CMainFrame::kCmdFontPrinter, "&Printer..."},
                                        {CMainFrame::kCmdFontOutput, "&Output..."},
                                        {0, "File &Encoding"},
                                        {0, "&Default File Encoding"}}));
    const std::vector<Item> file = Items(::GetSubMenu(font, 4));
    const std::vector<Item> fallback = Items(::GetSubMenu(font, 5));
    ASSERT_EQ(file.size(), count);
    ASSERT_EQ(fallback.size(), count);
    EXPECT_EQ(file.front(), (Item{29010, U8(g_codePageList.GetHead())}));
    EXPECT_EQ(fallback.front(), (Item{29010 + count, U8(g_codePageList.GetHead())}));
    EXPECT_EQ(fallback.back(), (Item{29010 + 2 * count - 1, U8(g_codePageList.GetTail())}));
    EXPECT_EQ(CMainFrame::s_encodingFirst, 29010u);
    // The ends are exclusive and the two ranges adjoin. With three code pages the file encodings
    // take 29010 to 29012, the defaults 29013 to 29015, and the ends are 29013 and 29016.
    EXPECT_EQ(CMainFrame::s_encodingEnd, 29010 + count);
    EXPECT_EQ(CMainFrame::s_defaultEncodingFirst, 29010 + count);
    EXPECT_EQ(CMainFrame::s_defaultEncodingEnd, 29010 + 2 * count);

    // Without an editor the file encoding is greyed; the default one is not.
    Frame()->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(::GetSubMenu(font, 4)), 0);
    Frame()->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(::GetSubMenu(font, 5)), 0);
    // A lookup by command also searches the popups below the menu given, so `font` serves for
    // items of both lists.
    EXPECT_TRUE(::GetMenuState(font, 29010, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_FALSE(::GetMenuState(font, 29010 + count, MF_BYCOMMAND) & MF_GRAYED);
}

// Two documents with three views give the ids 29400 to 29402. Alpha's second window is listed
// right after its first, ahead of Beta, although Beta was opened earlier: views are grouped by
// document.
TEST_F(CMainFrameMenusTest, TheWindowListNumbersViewsAndNamesThemByPathOrTitle)
{
    CSourceDoc* alpha = Open("work/Alpha.java");
    CSourceDoc* beta = Open("work/Beta.java");
    ASSERT_NE(alpha, nullptr);
    ASSERT_NE(beta, nullptr);
    // A second window on Alpha.
    POSITION pos = alpha->GetFirstViewPosition();
    CView* first = alpha->GetNextView(pos);
    ASSERT_NE(first, nullptr);
    // Sent to the view, not to the frame, because the new window is to show this view's document.
    first->SendMessage(WM_COMMAND, MAKEWPARAM(CSourceEdit::kCmdWindowNew, 0), 0);
    dt::PumpUntilIdle();
    beta->SetModifiedFlag(TRUE);

    struct Case {
        int longest; // MaxWindowMenuAbbreviatedNameLength
        bool titles;
    };
    // The lengths lie on both sides of the switch: 5 and 8 give titles, 9 and 200 give abbreviated
    // paths.
    for (const Case& c : {Case{8, true}, Case{5, true}, Case{200, false}, Case{9, false}}) {
        // Written to the profile while the application runs; the next activation has to pick it up
        // without a restart.
        app_->WriteProfileInt(u"Workspace", u"MaxWindowMenuAbbreviatedNameLength", c.longest);
        const std::vector<Item> list = WindowList();
        ASSERT_EQ(list.size(), 3u) << c.longest;
        EXPECT_EQ(list[0].id, 29400u);
        EXPECT_EQ(list[2].id, 29402u);
        if (c.titles) {
            EXPECT_EQ(list[0].text, "&1 Alpha");
            EXPECT_EQ(list[1].text, "&2 Alpha(2)");
            EXPECT_EQ(list[2].text, "&3 Beta*");
        } else {
            CString path = alpha->GetPathName();
            // Shortens the string in place, so it works on a copy of the document's path. The
            // "(2)" and "*" are added after the shortening and do not count towards the length.
            AbbreviatePath(path, c.longest);
            EXPECT_EQ(list[0].text, "&1 " + U8(path));
            EXPECT_EQ(list[1].text, "&2 " + U8(path) + "(2)");
            CString betaPath = beta->GetPathName();
            AbbreviatePath(betaPath, c.longest);
            EXPECT_EQ(list[2].text, "&3 " + U8(betaPath) + "*");
        }
    }
    // The checked item is the active window; choosing another activates it.
    const std::vector<CMainFrame::WindowListEntry> entries = Frame()->WindowListEntries();
    // The entries are in menu order, so the one at index i belongs to the command 29400 + i.
    ASSERT_EQ(entries.size(), 3u);
    Command(29400);
    dt::PumpUntilIdle();
    EXPECT_EQ(Frame()->MDIGetActive()->GetActiveView(), entries[0].view);
    // Called for the rebuild alone: the check mark is read from the freshly made items.
    WindowList();
    HMENU window = PopupLabelled(Bar(), "&Window");
    EXPECT_TRUE(::GetMenuState(window, 29400, MF_BYCOMMAND) & MF_CHECKED);
    EXPECT_FALSE(::GetMenuState(window, 29402, MF_BYCOMMAND) & MF_CHECKED);
    // The resource's items stay as they were (More Windows, New Window, the
    // arrangements and Close All), the list follows them.
    const std::vector<Item> all = Items(window);
    EXPECT_EQ(all[0], (Item{CMainFrame::kCmdMoreWindows, "More Windows..."}));
    EXPECT_EQ(all[2], (Item{40316, "&New Window"}));
    EXPECT_EQ(all[7], (Item{32919, "C&lose All"}));
    EXPECT_EQ(all[8], (Item{CMainFrame::kCmdMoreWindows, "&Windows..."}));
}

TEST_F(CMainFrameMenusTest, TheThirtyFirstWindowHasNoMnemonicAndAnUntitledOneItsTitle)
{
    app_->WriteProfileInt(u"Workspace", u"MaxWindowMenuAbbreviatedNameLength", 8);
    for (int i = 0; i < 31; ++i) ASSERT_NE(Open("many/F" + std::to_string(i) + ".txt"), nullptr) << i;
    std::vector<Item> list = WindowList();
    ASSERT_EQ(list.size(), 31u);
    // Nine digits and 21 letters, one for each of the first 30 windows, so the tenth window (index
    // 9) gets "&B". A, C, H, O, V and W do not occur.
    const std::string mnemonics = "123456789BDEFGIJKLMNPQURSTUXYZ";
    for (size_t i = 0; i < 30; ++i) {
        EXPECT_EQ(list[i].text.substr(0, 3), std::string("&") + mnemonics[i] + " ") << i;
        EXPECT_EQ(list[i].id, 29400 + i);
    }
    // Three blanks stand where the others have "&", a character and a blank.
    EXPECT_EQ(list[30].text, "   F30");
    // The U comes twice.
    EXPECT_EQ(list[22].text.substr(0, 2), "&U");
    EXPECT_EQ(list[26].text.substr(0, 2), "&U");
}

TEST_F(CMainFrameMenusTest, AModifiedUntitledDocumentIsListedByItsTitleWithAStar)
{
    // A length of 32 would list a saved document by its path; this one has no path, so the title
    // has to step in.
    app_->WriteProfileInt(u"Workspace", u"MaxWindowMenuAbbreviatedNameLength", 32);
    CDocTemplate* type = app_->m_pTextTemplate;
    ASSERT_NE(type, nullptr);
    // A null name makes the template create a new, untitled document.
    CDocument* doc = type->OpenDocumentFile(nullptr);
    ASSERT_NE(doc, nullptr);
    dt::PumpUntilIdle();
    doc->SetModifiedFlag(TRUE);
    const std::vector<Item> list = WindowList();
    ASSERT_EQ(list.size(), 1u);
    CString title = doc->GetTitle();
    // The title may already carry a star for the modified state; taking it out leaves exactly one
    // in the expected text.
    title.Remove(u'*');
    ASSERT_FALSE(title.IsEmpty());
    EXPECT_EQ(list[0].text, "&1 " + U8(title) + "*");
    // A document left modified would call for the save question when it is closed.
    doc->SetModifiedFlag(FALSE);
}

TEST_F(CMainFrameMenusTest, FindOrCreateMenuFindsByPrefixWithoutCaseAndMakesMissingPopups)
{
    HMENU menu = ::CreateMenu();
    // Once appended as a popup it belongs to `menu`, and DestroyMenu on `menu` destroys it as
    // well.
    HMENU tools = ::CreatePopupMenu();
    ::AppendMenu(menu, MF_STRING, 100, u"&File");
    ::AppendMenu(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(tools), u"&Tools");
    ::AppendMenu(menu, MF_STRING, 101, u"Scripts");
    struct Case {
        const char16_t* name;
        const char* expect; // "menu", "tools", "new", "none"
    };
    // The name is compared with the start of the label, "&" included: "&To" finds "&Tools" but
    // "Tools" does not. ".main" in either case means the menu itself. "scr" finds the plain item
    // "Scripts", which then becomes a popup, while "Nothing" matches no item and adds none.
    const Case cases[] = {
        {u".MAIN", "menu"}, {u".main", "menu"}, {u"&tools", "tools"}, {u"&TOOLS", "tools"},
        {u"&To", "tools"},  {u"Tools", "none"}, {u"scr", "new"},      {u"Nothing", "none"},
    };
    for (const Case& c : cases) {
        HMENU found = CMainFrame::FindOrCreateMenu(menu, c.name);
        const std::string name = U8(c.name);
        if (std::string(c.expect) == "menu") EXPECT_EQ(found, menu) << name;
        else if (std::string(c.expect) == "tools") EXPECT_EQ(found, tools) << name;
        else if (std::string(c.expect) == "none") EXPECT_EQ(found, nullptr) << name;
        else {
            ASSERT_NE(found, nullptr) << name;
            EXPECT_TRUE(::IsMenu(found));
            // The popup takes the place of the plain item at position 2 instead of being added at
            // the end.
            EXPECT_EQ(::GetSubMenu(menu, 2), found);
            EXPECT_EQ(Items(menu)[2].text, "Scripts") << "the label stays";
            // Asked again: the same popup.
            EXPECT_EQ(CMainFrame::FindOrCreateMenu(menu, u"Scripts"), found);
        }
    }
    EXPECT_EQ(CMainFrame::FindOrCreateMenu(nullptr, u".main"), nullptr);
    ::DestroyMenu(menu);

    // The message: a document type's menu, only for a type the program knows.
    CDocTemplate* type = app_->m_pTextTemplate;
    ASSERT_NE(type, nullptr);
    auto* multi = static_cast<CMultiDocTemplate*>(type);
    const HMENU kept = multi->m_hMenuShared;
    HMENU typeMenu = ::CreateMenu();
    HMENU typeEdit = ::CreatePopupMenu();
    ::AppendMenu(typeMenu, MF_STRING, 100, u"&File");
    ::AppendMenu(typeMenu, MF_POPUP, reinterpret_cast<UINT_PTR>(typeEdit), u"&Edit");
    // Lends the template a menu with known contents, so the answers can be compared with handles
    // made here.
    multi->m_hMenuShared = typeMenu;
    const LRESULT edit =
        Frame()->SendMessage(UM_FIND_OR_CREATE_MENU, reinterpret_cast<WPARAM>(u"&edit"), reinterpret_cast<LPARAM>(type));
    EXPECT_EQ(reinterpret_cast<HMENU>(edit), typeEdit);
    const LRESULT file =
        Frame()->SendMessage(UM_FIND_OR_CREATE_MENU, reinterpret_cast<WPARAM>(u"&FILE"), reinterpret_cast<LPARAM>(type));
    EXPECT_EQ(reinterpret_cast<HMENU>(file), ::GetSubMenu(typeMenu, 0));
    // Put back before the borrowed menu is destroyed, so the template is not left holding a dead
    // handle.
    multi->m_hMenuShared = kept;
    ::DestroyMenu(typeMenu);
    // The address of an int stands in for a stale or wrong pointer. The frame has to look the
    // pointer up among its document types before using it; treating it as a template would read
    // memory that is none.
    int unknown = 0;
    EXPECT_EQ(Frame()->SendMessage(UM_FIND_OR_CREATE_MENU, reinterpret_cast<WPARAM>(u"&edit"),
                                   reinterpret_cast<LPARAM>(&unknown)),
              0);
    // Without a name the answer is 0 even for a known type.
    EXPECT_EQ(Frame()->SendMessage(UM_FIND_OR_CREATE_MENU, 0, reinterpret_cast<LPARAM>(type)), 0);
}

TEST_F(CMainFrameMenusTest, TheFindOptionsToggleTheSharedSettingsAndShowTheirState)
{
    CXFindParameters* find = GetFindParameters();
    ASSERT_NE(find, nullptr);
    struct Case {
        UINT id;
        // A pointer to member ties each command to the one setting it has to change, so swapped
        // commands would fail.
        bool CXFindParameters::*option;
    };
    const Case cases[] = {
        {CMainFrame::kCmdFindCaseSensitive, &CXFindParameters::caseSensitive},
        {CMainFrame::kCmdFindRegularExpression, &CXFindParameters::regularExpression},
        {CMainFrame::kCmdFindWholeWord, &CXFindParameters::wholeWord},
        {CMainFrame::kCmdFindSmartReplace, &CXFindParameters::smartReplace},
    };
    HMENU options = PopupLabelled(PopupLabelled(Bar(), "&View"), "Fi&nd Options");
    ASSERT_NE(options, nullptr);
    for (const Case& c : cases) {
        // Read first, so the test holds whatever value the setting has at the start.
        const bool before = find->*c.option;
        Command(c.id);
        EXPECT_EQ(find->*c.option, !before) << c.id;
        Frame()->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(options), 0);
        EXPECT_EQ((::GetMenuState(options, c.id, MF_BYCOMMAND) & MF_CHECKED) != 0, !before) << c.id;
        EXPECT_FALSE(::GetMenuState(options, c.id, MF_BYCOMMAND) & MF_GRAYED);
        // The second toggle checks the way back and leaves the shared settings as they were found.
        Command(c.id);
        EXPECT_EQ(find->*c.option, before);
    }
    EXPECT_EQ(Frame()->SendMessage(WM_MDIREFRESHMENU), 0);
}

TEST_F(CMainFrameMenusTest, AnEncodingItemSetsTheFileOrTheDefaultEncodingAfterTheQuestion)
{
    ASSERT_GT(g_codePageList.GetCount(), 2);
    // Makes the lists, so that the id ranges used further down are filled in.
    Activate(Bar());
    ASSERT_EQ(CMainFrame::s_encodingFirst, 29010u);
    // Takes the digits at the start of a list entry: for one beginning with 1252 the value grows
    // 1, 12, 125, 1252 and stops at the first other character. An entry without leading digits
    // gives 0, which the assertion below rejects.
    const auto numberOf = [](const CString& entry) {
        int n = 0;
        for (int i = 0; i < entry.GetLength() && entry[i] >= u'0' && entry[i] <= u'9'; ++i) n = n * 10 + (entry[i] - u'0');
        return n;
    };
    // The second entry of the list, whatever the system offers.
    POSITION pos = g_codePageList.GetHeadPosition();
    // GetNext returns the current entry and moves on, so this call skips the head and the next one
    // returns the second entry.
    g_codePageList.GetNext(pos);
    const CString second = g_codePageList.GetNext(pos);
    const int secondPage = numberOf(second);
    ASSERT_GT(secondPage, 0);

    std::vector<std::string> asked;
    UINT answer = IDNO;
    AppServices::SetMessageBoxHandler([&](const CString& text, UINT) {
        asked.push_back(U8(text));
        return static_cast<int>(IDNO); // no reload
    });
    // `answer` is captured by reference, so the later change to IDYES applies without installing
    // the handler again. Both handlers write to the same list, which therefore counts questions
    // from either route.
    AfxSetMessageBoxHandler([&](HWND, LPCTSTR text, LPCTSTR, UINT) {
        asked.push_back(U8(text));
        return static_cast<int>(answer);
    });
    // The file encoding goes to the active editor's document.
    CSourceDoc* doc = Open("work/Encoded.txt");
    ASSERT_NE(doc, nullptr);
    // The first id plus 1 stands for the second entry of the list, the one secondPage was read
    // from.
    Command(CMainFrame::s_encodingFirst + 1);
    EXPECT_EQ(doc->m_nCodePage, secondPage);
    EXPECT_TRUE(doc->IsModified());
    // One question was asked and answered with no, yet the code page has been set and the document
    // counts as modified.
    ASSERT_EQ(asked.size(), 1u);
    doc->SetModifiedFlag(FALSE);

    // The default encoding only after a yes.
    const int before = g_defaultCodePage;
    asked.clear();
    Command(CMainFrame::s_defaultEncodingFirst + 1);
    // Comparing the whole list checks the wording and that nothing else was asked.
    EXPECT_EQ(asked, std::vector<std::string>{"Do you really want to change the default file encoding?"});
    EXPECT_EQ(g_defaultCodePage, before);
    answer = IDYES;
    Command(CMainFrame::s_defaultEncodingFirst + 1);
    EXPECT_EQ(g_defaultCodePage, secondPage);
    // The choice also goes to the profile, from where a later session can read it.
    EXPECT_EQ(static_cast<int>(app_->GetProfileInt(u"Workspace", u"CodePage", 0)), secondPage);
    // The fixture does not save this global, so the test puts it back itself.
    g_defaultCodePage = before;
    // The handlers refer to local variables of this test and must be gone before it returns.
    AppServices::SetMessageBoxHandler({});
    AfxSetMessageBoxHandler({});
}

TEST_F(CMainFrameMenusTest, ADynamicMenuSkipsTheUpdatePassUnlessItAsksForIt)
{
    // An item nobody handles: the update pass greys it.
    constexpr UINT kNobodys = 20999;
    HMENU popup = ::CreatePopupMenu();
    ::AppendMenu(popup, MF_STRING, kNobodys, u"Filled by its script");
    struct Case {
        int answer; // of the dynamic menus
        bool greyed;
    };
    // Only the answer 1 keeps the update pass away, so the item stays enabled; with 2 and with 0
    // the pass runs and greys it.
    for (const Case& c : {Case{1, false}, Case{2, true}, Case{0, true}}) {
        ::EnableMenuItem(popup, kNobodys, MF_BYCOMMAND | MF_ENABLED);
        std::vector<HMENU> offered;
        // Static and shared by the whole program, while the lambda refers to locals of this loop;
        // hence it is cleared right after the message has been handled.
        CMainFrame::s_prepareDynamicMenu = [&](HMENU menu) {
            offered.push_back(menu);
            return c.answer;
        };
        Frame()->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), 0);
        CMainFrame::s_prepareDynamicMenu = nullptr;
        // The popup was offered exactly once, and by its own handle.
        EXPECT_EQ(offered, std::vector<HMENU>{popup});
        EXPECT_EQ((::GetMenuState(popup, kNobodys, MF_BYCOMMAND) & MF_GRAYED) != 0, c.greyed) << c.answer;
    }
    ::DestroyMenu(popup);
}
