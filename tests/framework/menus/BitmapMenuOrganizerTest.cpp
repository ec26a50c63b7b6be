// The bitmap menu organizer on a frame with a window menu, driven through
// the real menu loop with injected keys and clicks: shortened popups and
// their expansion item, hidden commands coming back, mnemonics of
// owner-drawn items, the recently-used state in the profile and its
// refusal of damaged values.
#include "tests/framework/menus/BitmapMenuFixture.h"

#include "framework/menus/COXImageInfo.h"
#include "framework/menus/COXItemInfo.h"
#include "platform/gdi/imagelist.h"
#include "platform/mfc/CGdiObject.h"
#include "platform/mfc/CImageList.h"
#include "platform/mfc/CToolBar.h"
#include "platform/mfc/afxres.h"
#include "platform/win/commctrl/toolbar.h"
#include "platform/base/CString.h"
#include "platform/base/utf.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CMemFile.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>

namespace bitmapmenutest {
namespace {

// Checks the organizer from three sides. Where the menu's content is the point, tests call
// OnInitMenuPopup directly and read the items back with Spell or Ids. Where the loop matters, they
// queue a script, open the File menu and look at what the steps and the frame noted. The profile
// tests save or write stored values, load them and compare the sets of excluded commands and
// popups. Excluded items stay excluded for as long as the organizer lives, so tests that loop over
// cases put its state back between them.
class BitmapMenuOrganizerTest : public BitmapMenuFixture {};

// --- Shortening

// A menu spelled as letters: an upper-case letter is a command, a
// lower-case one a submenu, '-' a separator; '+' in a result is the
// expansion item.
HMENU BuildMenu(const std::string& spec, std::map<char, HMENU>& popups)
{
    // A command's id is the code of its letter, 'A' being 65. Spell can therefore turn an id back
    // into a letter, and a case can pass its letter straight to ExcludeCommand.
    HMENU menu = ::CreatePopupMenu();
    for (char c : spec) {
        if (c == '-') {
            ::AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
        } else if (c >= 'a' && c <= 'z') {
            HMENU sub = ::CreatePopupMenu();
            ::AppendMenu(sub, MF_STRING, 900, u"Inner");
            const char16_t text[2] = {static_cast<char16_t>(c), 0};
            ::AppendMenu(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), text);
            // Submenus have no command id, so a case finds the handle for ExcludePopup by its
            // letter here.
            popups[c] = sub;
        } else {
            const char16_t text[2] = {static_cast<char16_t>(c), 0};
            ::AppendMenu(menu, MF_STRING, static_cast<UINT_PTR>(c), text);
        }
    }
    return menu;
}

// Reads back a menu that the organizer has wrapped. Do not use it on a plain menu: the letter of a
// submenu comes from the COXItemInfo record in its item data, and a plain item has no such record.
std::string Spell(HMENU menu)
{
    std::string out;
    for (int i = 0; i < ::GetMenuItemCount(menu); i++) {
        const UINT id = ::GetMenuItemID(menu, i);
        if (id == ID_OXBITMAPMENU_EXPANSION)
            out += '+';
        else if (id == 0)
            out += '-';
        else if (id == 0xFFFFFFFFu) {
            MENUITEMINFO mii{};
            mii.cbSize = sizeof mii;
            mii.fMask = MIIM_DATA;
            ::GetMenuItemInfo(menu, static_cast<UINT>(i), TRUE, &mii);
            const CString text = reinterpret_cast<COXItemInfo*>(mii.dwItemData)->GetText();
            out += static_cast<char>(text[0]);
        } else
            out += static_cast<char>(id);
    }
    return out;
}

// Each case builds a menu, excludes items, has it shortened, then restores it. Take "A-B-C"
// without B: the ids 65, 0, 66, 0, 67 become 65, 0, 67 and the expansion item, which Spell writes
// as "A-C+". The restored menu must read "A-B-C" again.
TEST_F(BitmapMenuOrganizerTest, ShorteningHidesExcludedItemsWithoutLeadingOrDoubledSeparators)
{
    struct Case {
        const char* menu;
        const char* excluded;  // commands upper case, submenus lower case
        const char* shown;
    } cases[] = {
        {"A-B-C", "", "A-B-C"},          // nothing excluded: the menu stays whole
        {"-A--B", "", "-A--B"},          // even its own odd separators
        {"A-B-C", "A", "B-C+"},          // the separator under a hidden first item would lead
        {"A-B-C", "B", "A-C+"},          // two separators would meet
        {"A-BC-D", "B", "A-C-D+"},       // a kept item after the hidden one keeps its separator
        {"A-B-C-D", "BC", "A-D+"},       // a run of hidden items leaves one separator
        {"AB-C", "AB", "C+"},
        {"A-b-C", "b", "A-C+"},          // an excluded submenu goes like a command
        {"A-b-C", "A", "b-C+"},
        {"AbC", "AbC", "+"},
    };
    Attach();
    for (const Case& c : cases) {
        std::map<char, HMENU> popups;
        HMENU menu = BuildMenu(c.menu, popups);
        for (const char* e = c.excluded; *e; e++) {
            if (*e >= 'a' && *e <= 'z')
                organizer->ExcludePopup(popups[*e]);
            else
                organizer->ExcludeCommand(*e);
        }
        // Calls the handler directly, as if the popup were about to open, so no menu loop is
        // needed.
        organizer->OnInitMenuPopup(CMenu::FromHandle(menu), 0, FALSE);
        EXPECT_EQ(Spell(menu), c.shown) << c.menu << " without " << c.excluded;
        // Every item shown is owner-drawn with its own record.
        for (int i = 0; i < ::GetMenuItemCount(menu); i++) {
            MENUITEMINFO mii{};
            mii.cbSize = sizeof mii;
            mii.fMask = MIIM_FTYPE | MIIM_DATA;
            ::GetMenuItemInfo(menu, static_cast<UINT>(i), TRUE, &mii);
            EXPECT_TRUE(mii.fType & MFT_OWNERDRAW) << c.menu << " item " << i;
            EXPECT_NE(mii.dwItemData, 0u) << c.menu << " item " << i;
        }
        // Restoring gives back every item, as plain text again.
        organizer->RestoreMenu(organizer->FindWrappedMenu(menu), TRUE);
        // Spell cannot be used here, since the restored items are plain again, so the letters come
        // from the menu's own text.
        std::string whole;
        for (int i = 0; i < ::GetMenuItemCount(menu); i++) {
            char16_t text[8] = {};
            // For a submenu, GetMenuState puts the number of its items in the high byte. BuildMenu
            // gives each submenu one item, which makes 0x100 and leaves MF_SEPARATOR, 0x800,
            // clear; eight items would look like a separator.
            const UINT state = ::GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
            if (state & MF_SEPARATOR) {
                whole += '-';
                continue;
            }
            MENUITEMINFO mii{};
            mii.cbSize = sizeof mii;
            mii.fMask = MIIM_FTYPE;
            ::GetMenuItemInfo(menu, static_cast<UINT>(i), TRUE, &mii);
            EXPECT_FALSE(mii.fType & MFT_OWNERDRAW) << c.menu;
            ::GetMenuString(menu, static_cast<UINT>(i), text, 8, MF_BYPOSITION);
            whole += static_cast<char>(text[0]);
        }
        EXPECT_EQ(whole, c.menu) << "restored";
        // One organizer serves all the cases, so what this case excluded must be included again.
        // A, B and C are the only commands the table excludes.
        organizer->IncludeCommand('A');
        organizer->IncludeCommand('B');
        organizer->IncludeCommand('C');
        // Done before the menu is destroyed, so that no handle of a dead submenu stays in the set.
        for (auto& [c2, h] : popups) organizer->IncludePopup(h);
        ::DestroyMenu(menu);
    }
}

// --- The menu loop

TEST_F(BitmapMenuOrganizerTest, ExpansionItemReopensThePopupWithEveryItemAndShortensItAgainAfterTheLoop)
{
    Attach();
    organizer->ExcludeCommand(ID_OPEN);
    organizer->ExcludeCommand(ID_CLOSE);
    // The steps fill these by reference from inside the menu loop, so they must outlive the
    // script.
    std::vector<int> shortened;
    std::vector<int> expanded;
    WaitFor([&] { return IsOpen(file); });
    Do([&] { shortened = Ids(file); });
    // The expansion item, clicked: the hook takes the click, the popup closes
    // and opens again with every item.
    MoveTo(file, 5);
    // Without Open and Close the popup holds New, a separator, Recent, a separator, Exit and the
    // expansion item at index 5. In the whole menu index 5 is a separator, so the count is checked
    // before the click.
    WaitFor([&] { return ::GetMenuItemCount(file) == 6; });
    ClickOn(file, 5);
    // The count alone is not enough: the menu may already be whole while its popup is still
    // closed.
    WaitFor([&] { return IsOpen(file) && ::GetMenuItemCount(file) == 7; });
    // Stays false unless the step below runs, so a script that stops early fails the check at the
    // end.
    bool expandedDrawnByMenu = false;
    Do([&] {
        expanded = Ids(file);
        expandedDrawnByMenu = true;
        for (int i = 0; i < ::GetMenuItemCount(file); i++) {
            MENUITEMINFO mii{};
            mii.cbSize = sizeof mii;
            mii.fMask = MIIM_FTYPE;
            ::GetMenuItemInfo(file, static_cast<UINT>(i), TRUE, &mii);
            expandedDrawnByMenu = expandedDrawnByMenu && (mii.fType & MFT_OWNERDRAW);
        }
    });
    // The first Escape closes the popup and leaves the bar active; the second leaves the menu
    // loop.
    Key(VK_ESCAPE);
    Key(VK_ESCAPE);
    RunFileMenu();
    ht::PumpUntil([&] { return ScriptDone(); }, 5000);
    EXPECT_TRUE(ScriptDone());

    const std::vector<int> wantShort{ID_NEW, 0, -1, 0, ID_EXIT, static_cast<int>(ID_OXBITMAPMENU_EXPANSION)};
    EXPECT_EQ(shortened, wantShort);
    const std::vector<int> wantAll{ID_NEW, ID_OPEN, 0, -1, ID_CLOSE, 0, ID_EXIT};
    EXPECT_EQ(expanded, wantAll);
    EXPECT_TRUE(expandedDrawnByMenu) << "the reopened popup is a bitmap menu too";
    EXPECT_TRUE(frame->commands.empty()) << "the expansion item is no command of the frame's";
    EXPECT_FALSE(organizer->IsExpanding());
    EXPECT_EQ(organizer->GetExcludedCommandCount(), 2) << "looking is not using";

    // The next opening is short again.
    std::vector<int> again;
    // The same organizer and the same excluded commands are used again, so this shows that the
    // expansion lasted for one run of the loop.
    WaitFor([&] { return IsOpen(file); });
    Do([&] { again = Ids(file); });
    Key(VK_ESCAPE);
    Key(VK_ESCAPE);
    RunFileMenu();
    ht::PumpUntil([&] { return ScriptDone(); }, 5000);
    EXPECT_EQ(again, wantShort);
}

TEST_F(BitmapMenuOrganizerTest, EnterOnTheExpansionItemExpandsAndAHiddenCommandChosenComesBackForGood)
{
    Attach();
    organizer->ExcludeCommand(ID_CLOSE);
    WaitFor([&] { return IsOpen(file); });
    // The arrow keys wrap round, so one Up from the first item reaches the last.
    Key(VK_UP);  // from New up to the expansion item at the end
    Key(VK_RETURN);
    WaitFor([&] { return IsOpen(file) && ::GetMenuItemCount(file) == 7; });
    ClickOn(file, 4);  // Close, hidden until now
    RunFileMenu();
    ht::PumpUntil([&] { return !frame->commands.empty(); }, 5000);
    ASSERT_EQ(frame->commands, std::vector<UINT>{ID_CLOSE});
    // Choosing the command took it out of the excluded set, which is why the second opening below
    // is whole.
    EXPECT_TRUE(organizer->IsRecentlyUsed(ID_CLOSE));
    EXPECT_EQ(frame->menuChanged, 1);

    // Nothing hidden any more: the next opening shows every item and no
    // expansion item.
    std::vector<int> next;
    WaitFor([&] { return IsOpen(file); });
    Do([&] { next = Ids(file); });
    Key(VK_ESCAPE);
    Key(VK_ESCAPE);
    RunFileMenu();
    ht::PumpUntil([&] { return ScriptDone(); }, 5000);
    const std::vector<int> wantAll{ID_NEW, ID_OPEN, 0, -1, ID_CLOSE, 0, ID_EXIT};
    EXPECT_EQ(next, wantAll);
}

TEST_F(BitmapMenuOrganizerTest, AMnemonicOfAnOwnerDrawnItemChoosesItAtOnce)
{
    // The system cannot match a letter against the text of an owner-drawn item and asks the owner
    // with WM_MENUCHAR, which is answered with a position. Without Open, the popup is New,
    // separator, Recent, Close, separator, Exit, expansion item. Close is at 3 and Exit at 5;
    // their places in the whole menu, 4 and 6, now hold a separator and the expansion item.
    Attach();
    // Open... is hidden, so every item below it moved up one place.
    organizer->ExcludeCommand(ID_OPEN);
    struct Case {
        char16_t letter;
        UINT command;
    } cases[] = {{u'x', ID_EXIT}, {u'n', ID_NEW}, {u'c', ID_CLOSE}};
    for (const Case& c : cases) {
        // Cleared so that the wait below cannot be met by the command of the case before.
        frame->commands.clear();
        WaitFor([&] { return IsOpen(file); });
        Type(c.letter);
        RunFileMenu();
        ht::PumpUntil([&] { return !frame->commands.empty(); }, 5000);
        EXPECT_EQ(frame->commands, std::vector<UINT>{c.command}) << static_cast<char>(c.letter);
        EXPECT_TRUE(ScriptDone());
        // Drops a step that never ran, so that one failed case does not type its letter into the
        // next.
        frame->script.clear();
    }
}

TEST_F(BitmapMenuOrganizerTest, ExpandingASubmenuReopensItFromItsParentPopup)
{
    Attach();
    organizer->ExcludeCommand(ID_TWO);
    std::vector<int> shortened;
    std::vector<int> expanded;
    WaitFor([&] { return IsOpen(file); });
    // The selection starts on New and skips separators, so two Downs are enough to reach Recent.
    Key(VK_DOWN);   // Open...
    Key(VK_DOWN);   // Recent
    Key(VK_RIGHT);  // into Recent: One, then the expansion item
    WaitFor([&] { return IsOpen(recent); });
    Do([&] { shortened = Ids(recent); });
    MoveTo(recent, 1);
    ClickOn(recent, 1);
    WaitFor([&] { return IsOpen(recent) && ::GetMenuItemCount(recent) == 2 && IsOpen(file); });
    Do([&] { expanded = Ids(recent); });
    ClickOn(recent, 1);  // Two, hidden until now
    RunFileMenu();
    ht::PumpUntil([&] { return !frame->commands.empty(); }, 5000);
    EXPECT_EQ(shortened, (std::vector<int>{ID_ONE, static_cast<int>(ID_OXBITMAPMENU_EXPANSION)}));
    EXPECT_EQ(expanded, (std::vector<int>{ID_ONE, ID_TWO}));
    EXPECT_EQ(frame->commands, std::vector<UINT>{ID_TWO});
    // A command chosen in a reopened submenu counts as used in the same way as one in a top popup.
    EXPECT_TRUE(organizer->IsRecentlyUsed(ID_TWO));
}

TEST_F(BitmapMenuOrganizerTest, WithTheFeatureOffOrInCustomisationModeNothingIsShortened)
{
    Attach();
    organizer->ExcludeCommand(ID_OPEN);
    const std::vector<int> whole{ID_NEW, ID_OPEN, 0, -1, ID_CLOSE, 0, ID_EXIT};
    struct Case {
        const char* name;
        std::function<void()> set;
        bool customizing;
    } cases[] = {
        {"feature off", [&] { organizer->ShowOnlyRecentlyUsedItems(FALSE); }, false},
        {"customisation mode", [&] {
             // The feature is left on, so it is the mode alone that keeps the menu whole.
             organizer->ShowOnlyRecentlyUsedItems(TRUE);
             organizer->SetCustomizeMode(TRUE, frame->m_hWnd);
         }, true},
    };
    for (const Case& c : cases) {
        // A popup wrapped and shortened before: switching customisation on
        // gives it back whole at once.
        organizer->SetCustomizeMode(FALSE);
        // Both settings go back to the state in which Open is hidden, whatever the case before
        // left behind.
        organizer->ShowOnlyRecentlyUsedItems(TRUE);
        organizer->OnInitMenuPopup(CMenu::FromHandle(file), 0, FALSE);
        // New, separator, Recent, Close, separator and Exit take the places 0 to 5, so the
        // expansion item is at 6, where the whole menu has Exit.
        ASSERT_EQ(::GetMenuItemID(file, 6), ID_OXBITMAPMENU_EXPANSION) << "shortened";
        c.set();
        if (c.customizing) EXPECT_EQ(Ids(file), whole) << c.name << ": restored at once";
        // Starts over before the popup is opened again, so that the result comes from the new
        // setting and not from the shortened menu made above.
        organizer->Empty(TRUE);
        organizer->OnInitMenuPopup(CMenu::FromHandle(file), 0, FALSE);
        EXPECT_EQ(Ids(file), whole) << c.name;
        COXBitmapMenu* menu = organizer->FindWrappedMenu(file);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->IsInCustomizeMode(), c.customizing) << c.name;
        organizer->Empty(TRUE);
    }
}

TEST_F(BitmapMenuOrganizerTest, ToolbarImagesAndTheirHotImagesBecomeTheCommandsImages)
{
    EXPECT_FALSE(COXBitmapMenuOrganizer().AutoSetMenuImages()) << "no frame";
    Attach();
    auto images = [](int count) {
        HIMAGELIST list = ImageList_Create(16, 15, ILC_COLOR24, count, 0);
        // A new list has room for images but holds none; setting the count makes them exist. Their
        // pixels do not matter, because the test looks at indexes and counts only.
        ImageList_SetImageCount(list, static_cast<UINT>(count));
        return list;
    };
    HIMAGELIST normal = images(3);
    HIMAGELIST hot = images(3);
    CToolBar toolbar;
    ASSERT_TRUE(toolbar.Create(frame));
    // The separator takes no image, so New, Close and Exit get the images 0, 1 and 2.
    const UINT buttons[] = {ID_NEW, ID_SEPARATOR, ID_CLOSE, ID_EXIT};
    ASSERT_TRUE(toolbar.SetButtons(buttons, 4));
    toolbar.SendMessage(TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(normal));
    toolbar.SendMessage(TB_SETHOTIMAGELIST, 0, reinterpret_cast<LPARAM>(hot));
    // An image set before goes: the toolbars give the images now.
    CWindowDC screen(nullptr);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(&screen, 16, 16);
    // Copy is on no toolbar, so if it still had an image afterwards, that image could only be this
    // one.
    ASSERT_TRUE(organizer->SetMenuBitmap(ID_COPY, &bitmap, RGB(192, 192, 192), SIZE{16, 16}));

    ASSERT_TRUE(organizer->AutoSetMenuImages());
    EXPECT_EQ(organizer->GetImageInfo(ID_COPY), nullptr);
    struct Case {
        UINT id;
        int index, hot;
    } cases[] = {{ID_NEW, 0, 3}, {ID_CLOSE, 1, 4}, {ID_EXIT, 2, 5}};
    // The hot images follow the three normal ones in one list, so a hot index is the normal index
    // plus 3: Close has 1 and 4.
    for (const Case& c : cases) {
        COXImageInfo* info = organizer->GetImageInfo(c.id);
        ASSERT_NE(info, nullptr) << c.id;
        EXPECT_EQ(info->GetIndex(), c.index) << c.id;
        EXPECT_EQ(info->GetHotIndex(), c.hot) << c.id;
        EXPECT_FALSE(info->IsDefaultImage()) << c.id;
        ASSERT_NE(info->GetImageList(), nullptr);
        EXPECT_EQ(info->GetImageList()->GetImageCount(), 6) << "the normal images, then the hot ones";
    }
    EXPECT_EQ(organizer->GetImageInfo(ID_SEPARATOR), nullptr);
    // The toolbar does not own the image lists it was given. It goes first, and the test then
    // destroys the lists itself.
    toolbar.DestroyWindow();
    ImageList_Destroy(normal);
    ImageList_Destroy(hot);
}

// --- Recently-used state in the profile

TEST_F(BitmapMenuOrganizerTest, ExcludedCommandsAreSavedAsACountAndIdsAndComeBack)
{
    Attach();
    organizer->ExcludeCommand(105);
    organizer->ExcludeCommand(110);
    EXPECT_FALSE(organizer->ExcludeCommand(0)) << "a separator is always there";
    ASSERT_TRUE(organizer->SaveRecentlyUsed());
    // Four bytes for the count and four for each of the two ids make 12. The default of -1 makes a
    // missing value fail.
    EXPECT_EQ(static_cast<int>(app->GetProfileInt(u"RecentlyUsedMenuItems", u"RUItemsDataSize", -1)), 12);
    LPBYTE data = nullptr;
    UINT size = 0;
    ASSERT_TRUE(app->GetProfileBinary(u"RecentlyUsedMenuItems", u"RUContents", &data, &size));
    ASSERT_EQ(size, 12u);
    std::vector<int> ids;
    // Puts each id together from four bytes, lowest first, so 105 is read from 69 00 00 00 in hex.
    // It starts at 1 to step over the count.
    for (int i = 1; i < 3; i++) ids.push_back(data[4 * i] | data[4 * i + 1] << 8 | data[4 * i + 2] << 16 | data[4 * i + 3] << 24);
    // The test does not depend on the order in which the set was written.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(data[0], 2);
    EXPECT_EQ(ids, (std::vector<int>{105, 110}));
    // GetProfileBinary allocates the buffer with new[], and the caller must free it.
    delete[] data;

    COXBitmapMenuOrganizer fresh;
    // Excluded before the load and not part of the saved value, so it shows whether loading
    // replaces the set or adds to it.
    fresh.ExcludeCommand(999);
    ASSERT_TRUE(fresh.LoadRecentlyUsed());
    EXPECT_EQ(fresh.GetExcludedCommandCount(), 2);
    EXPECT_FALSE(fresh.IsRecentlyUsed(105));
    EXPECT_FALSE(fresh.IsRecentlyUsed(110));
    EXPECT_TRUE(fresh.IsRecentlyUsed(999)) << "the loaded set replaces the one before";
}

TEST_F(BitmapMenuOrganizerTest, SubmenuStateFollowsPathsAndTheMenuBarMessagesSaveAndReload)
{
    Attach();
    // Deeper becomes the third item of Recent, so its path from the bar is 0, 3, 2.
    HMENU deep = ::CreatePopupMenu();
    ::AppendMenu(deep, MF_STRING, 500, u"Deep");
    ::AppendMenu(recent, MF_POPUP, reinterpret_cast<UINT_PTR>(deep), u"&Deeper");
    HMENU stray = ::CreatePopupMenu();
    organizer->ExcludePopup(recent);
    organizer->ExcludePopup(deep);
    organizer->ExcludePopup(stray);  // under no menu of the frame
    // Saved and at once reloaded under "Bar_RecentlyUsedSubmenuItems".
    ::SendMessage(frame->m_hWnd, UM_MENUBAR_STATE_SAVED, reinterpret_cast<WPARAM>(bar),
                  reinterpret_cast<LPARAM>(u"Bar"));
    // Three popups were excluded, but a popup is saved as its path of positions from the bar. The
    // stray one has no path, so the reload cannot find it again.
    EXPECT_EQ(organizer->GetExcludedPopupCount(), 2) << "the stray popup left the set";
    EXPECT_FALSE(organizer->IsPopupRecentlyUsed(recent));
    EXPECT_FALSE(organizer->IsPopupRecentlyUsed(deep));
    // count 3; File(0) > Recent(3); File > Recent > Deeper(2); a lone terminator
    LPBYTE data = nullptr;
    UINT size = 0;
    ASSERT_TRUE(app->GetProfileBinary(u"Bar_RecentlyUsedSubmenuItems", u"RUContents", &data, &size));
    // This makes 36 bytes in four-byte numbers: the count, then 0, 3 and a terminator, then 0, 3,
    // 2 and a terminator, then the terminator that stands alone for the stray popup.
    EXPECT_EQ(size, 4u + 12u + 16u + 4u);
    delete[] data;

    // A path that no longer leads to a submenu excludes nothing.
    ::RemoveMenu(recent, 2, MF_BYPOSITION);
    ::AppendMenu(recent, MF_STRING, 501, u"Flat");
    ::SendMessage(frame->m_hWnd, UM_MENUBAR_STATE_LOADED, reinterpret_cast<WPARAM>(bar),
                  reinterpret_cast<LPARAM>(u"Bar"));
    // The path 0, 3, 2 now ends at the plain item Flat, so only Recent is left. RemoveMenu
    // detached the deep popup without destroying it, so the test destroys it by hand.
    EXPECT_EQ(organizer->GetExcludedPopupCount(), 1);
    EXPECT_FALSE(organizer->IsPopupRecentlyUsed(recent));
    ::DestroyMenu(deep);
    ::DestroyMenu(stray);
}

// Lays out each value as four bytes, lowest first: 105 becomes 69 00 00 00 in hex, and -1, which
// ends a path, becomes FF FF FF FF.
std::vector<BYTE> Bytes(std::initializer_list<std::int32_t> values)
{
    std::vector<BYTE> out;
    for (std::int32_t v : values)
        for (int b = 0; b < 4; b++) out.push_back(static_cast<BYTE>(static_cast<std::uint32_t>(v) >> (8 * b)));
    return out;
}

// Writes each byte as two letters from A to P, low half first, which is how the profile keeps
// binary values. The byte 0x69 gives "JG", so the number 105 is stored as "JGAAAAAA".
CString Letters(const std::vector<BYTE>& bytes)
{
    CString s;
    for (BYTE b : bytes) {
        s += static_cast<char16_t>(u'A' + (b & 0xF));
        s += static_cast<char16_t>(u'A' + (b >> 4));
    }
    return s;
}

TEST_F(BitmapMenuOrganizerTest, DamagedSavedStateIsRefusedWholeAndChangesNoSet)
{
    Attach();
    // Gives Recent a submenu at position 2, so that both paths in the good value below lead
    // somewhere.
    HMENU deep = ::CreatePopupMenu();
    ::AppendMenu(deep, MF_STRING, 500, u"Deep");
    ::AppendMenu(recent, MF_POPUP, reinterpret_cast<UINT_PTR>(deep), u"&Deeper");

    const std::vector<BYTE> commands = Bytes({2, 105, 110});
    // Two paths, each ended by -1: File then Recent, and File, Recent, then Deeper.
    const std::vector<BYTE> popups = Bytes({2, 0, 3, -1, 0, 3, 2, -1});
    struct Form {
        const char16_t* section;
        std::vector<BYTE> good;
        std::function<BOOL()> load;
    };
    const Form forms[] = {
        {u"RecentlyUsedMenuItems", commands, [&] { return organizer->LoadRecentlyUsed(); }},
        {u"RecentlyUsedSubmenuItems", popups, [&] { return organizer->LoadRecentlyUsedSubmenus(bar); }},
    };
    // Text and size are stored separately, so a damaged text can stand beside a size that does not
    // fit it.
    auto store = [&](const Form& f, const CString& text, int size) {
        app->WriteProfileString(f.section, u"RUContents", text);
        app->WriteProfileInt(f.section, u"RUItemsDataSize", size);
    };
    for (const Form& f : forms) {
        // The whole value loads.
        store(f, Letters(f.good), static_cast<int>(f.good.size()));
        ASSERT_TRUE(f.load()) << vesk::Utf16ToUtf8(f.section);

        // Damaged forms: the sets hold what they held before.
        organizer->ExcludeCommand(777);
        // Command 777 and this popup are in neither good value. Loading replaces a set, so a load
        // that went through in part would lose one of them.
        HMENU marker = ::CreatePopupMenu();
        organizer->ExcludePopup(marker);
        const int commandsBefore = organizer->GetExcludedCommandCount();
        const int popupsBefore = organizer->GetExcludedPopupCount();
        std::vector<std::pair<std::string, CString>> damaged;
        // Tries each shorter length from nothing up to one byte less than the whole, 12 lengths
        // for the commands and 32 for the popups. Some cuts fall between two numbers, such as 8
        // bytes with a count of 2 and a single id.
        for (std::size_t cut = 0; cut < f.good.size(); cut++)
            damaged.emplace_back("cut at " + std::to_string(cut),
                                 Letters(std::vector<BYTE>(f.good.begin(), f.good.begin() + static_cast<long>(cut))));
        damaged.emplace_back("count beyond the data", Letters(Bytes({3, 105, 110})));
        // Four bytes for each of 0x7FFFFFFF entries do not fit in 32 bits: the product wraps to
        // 0xFFFFFFFC. The count has to be refused without relying on such a product.
        damaged.emplace_back("a huge count", Letters(Bytes({0x7FFFFFFF, 105})));
        damaged.emplace_back("a negative count", Letters(Bytes({-1, 105})));
        // The length is right for four bytes, but the last letter is lower case and so outside A
        // to P.
        damaged.emplace_back("not two letters a byte", u"AAAAAAAa");
        damaged.emplace_back("an odd number of letters", u"AAAAAAA");
        // One path of 40 steps with its proper terminator, so that the depth is what is wrong with
        // it.
        std::vector<std::int32_t> tooDeep{1};
        for (int i = 0; i < 40; i++) tooDeep.push_back(0);
        tooDeep.push_back(-1);
        std::vector<BYTE> deepBytes;
        for (std::int32_t v : tooDeep) {
            // Bytes takes a list fixed in the source, so a vector filled at run time goes through
            // it one value at a time.
            const auto b = Bytes({v});
            deepBytes.insert(deepBytes.end(), b.begin(), b.end());
        }
        // Added for the popups only, since a list of commands has no depth.
        if (f.good == popups) damaged.emplace_back("a path deeper than 32", Letters(deepBytes));
        for (const auto& [name, text] : damaged) {
            store(f, text, 12);
            // Starts as TRUE, so a load that throws does not pass for a refusal in the next check.
            BOOL loaded = TRUE;
            EXPECT_NO_THROW(loaded = f.load()) << name;
            EXPECT_FALSE(loaded) << vesk::Utf16ToUtf8(f.section) << ": " << name;
            EXPECT_EQ(organizer->GetExcludedCommandCount(), commandsBefore) << name;
            EXPECT_EQ(organizer->GetExcludedPopupCount(), popupsBefore) << name;
            EXPECT_FALSE(organizer->IsRecentlyUsed(777)) << name;
            EXPECT_FALSE(organizer->IsPopupRecentlyUsed(marker)) << name;
        }
        // No "RUItemsDataSize": nothing changes and that is no failure.
        app->WriteProfileString(f.section, u"RUItemsDataSize", nullptr);
        // Writing a null string removed the size value, while the contents still hold the last
        // damaged text. Success therefore shows that a missing size ends the load before that text
        // counts.
        EXPECT_TRUE(f.load());
        EXPECT_FALSE(organizer->IsRecentlyUsed(777));
        // The marker leaves the set before its menu is destroyed; the next form makes a new one
        // and takes its counts afresh.
        organizer->IncludePopup(marker);
        ::DestroyMenu(marker);
    }
    ::DestroyMenu(deep);
}

} // namespace
} // namespace bitmapmenutest
