// The Commands page over the sample program: the tree merging menu 128 and
// both document types' menus without the recent-file and window-list
// commands, the command table (every command in exactly one entry, also
// when a picture lies beyond the table or is shown by two commands), a
// command on two toolbars keeping the first picture met, "Modify
// selection" following the selected toolbar button and opening its menu,
// Button Appearance played with keys, the drag blocks of its items, and
// the toolbars' states saved and read back.
#include "framework/customize/COXCustomizeCommandsPage.h"

#include "framework/customize/CommandDragData.h"
#include "framework/menus/COXButtonAppearanceDlg.h"
#include "framework/menus/COXMenuBar.h"
#include "tests/controls/ModalStep.h"
#include "tests/framework/customize/CustomizeSampleFrame.h"

#include "platform/base/utf.h"
#include "platform/mfc/COleDataSource.h"
#include "platform/win/commctrl/toolbar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace dt = vesk::display::test;
using namespace customize_sample;

namespace {

using P = COXCustomizeCommandsPage;

std::string Utf8(const CString& s) { return vesk::Utf16ToUtf8(static_cast<LPCTSTR>(s)); }

class CommandsPageTest : public CustomizeSampleFixture {
protected:
    void SetUp() override
    {
        CustomizeSampleFixture::SetUp();
        MakeFrame();
        RegisterPages();
        page = PageOf<P>();
        ASSERT_TRUE(page);
        OpenDialog();
        ASSERT_TRUE(manager_->ActivatePageById(1));
        dt::PumpUntilIdle();
        ASSERT_EQ(manager_->GetActivePage(), page);
    }
    CTreeCtrl& Tree() { return page->GetCommandTree(); }
    HTREEITEM Child(HTREEITEM parent, const char16_t* text)
    {
        for (HTREEITEM item = Tree().GetChildItem(parent); item; item = Tree().GetNextSiblingItem(item))
            if (Tree().GetItemText(item) == CString(text)) return item;
        return nullptr;
    }
    // The children's texts joined with "|" (the custom buttons' group, which
    // other suites of the process may bring, left out).
    std::string Children(HTREEITEM parent)
    {
        std::string out;
        for (HTREEITEM item = Tree().GetChildItem(parent); item; item = Tree().GetNextSiblingItem(item)) {
            const CString text = Tree().GetItemText(item);
            if (text == CString(u"Custom Buttons")) continue;
            out += (out.empty() ? "" : "|") + Utf8(text);
        }
        return out;
    }
    HTREEITEM Path(std::initializer_list<const char16_t*> texts)
    {
        HTREEITEM item = TVI_ROOT;
        for (const char16_t* text : texts)
            if (!(item = Child(item, text))) return nullptr;
        return item;
    }
    // Clicks a button of a toolbar with the pointer.
    void ClickButton(CToolBar& bar, int index)
    {
        CRect r;
        ASSERT_TRUE(bar.SendMessage(TB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r)));
        dt::Click(bar.m_hWnd, r.CenterPoint());
        dt::PumpUntilIdle();
    }
    struct Button {
        UINT id;
        int image;
        std::string text;
        bool operator==(const Button&) const = default;
    };
    static std::vector<Button> Buttons(CToolBar& bar)
    {
        std::vector<Button> out;
        for (int i = 0; i < bar.GetCount(); ++i) {
            UINT id = 0, style = 0;
            int image = 0;
            bar.GetButtonInfo(i, id, style, image);
            out.push_back({id, image, Utf8(bar.GetButtonText(i))});
        }
        return out;
    }

    P* page = nullptr;
};

// Readable form of a drag block: "text#id/image/style[items]".
std::string Describe(const std::vector<CommandDragItem>& items)
{
    std::string out;
    for (const CommandDragItem& item : items) {
        if (!out.empty()) out += ",";
        const CommandDragRecord& r = item.record;
        out += Utf8(r.strText) + "#" + std::to_string(r.nCommandId) + "/" + std::to_string(r.nImageIndex) + "/" +
               std::to_string(r.nStyle);
        if (!item.items.empty()) out += "[" + Describe(item.items) + "]";
    }
    return out;
}

std::string DescribeBlock(const std::vector<BYTE>& block)
{
    std::vector<CommandDragItem> items;
    std::size_t pos = 0;
    if (!ReadCommandDragItems(block.data(), block.size(), pos, items)) return "unreadable";
    return Describe(items);
}

TEST_F(CommandsPageTest, TheTreeMergesTheMenusSkipsListCommandsAndEndsWithNewMenuAndSeparator)
{
    EXPECT_EQ(Children(TVI_ROOT), "File|Help|Edit|Window|View|New Menu|Separator");
    // "&File", "&file" and "F&ile" are one branch; the recent file is not in it.
    EXPECT_EQ(Children(Path({u"File"})), "New|Open...|Save|Erase");
    EXPECT_EQ(Children(Path({u"Edit"})), "Copy|Paste|Format");
    EXPECT_EQ(Children(Path({u"Edit", u"Format"})), "Bold|Italic");
    EXPECT_EQ(Children(Path({u"Window"})), "");
    EXPECT_EQ(Children(Path({u"View"})), "Grid|Plain");

    // Pictures: a toolbar's commands show their own, the others the plain
    // command picture, menus and the last two items theirs.
    struct Case {
        std::initializer_list<const char16_t*> path;
        int image;
    };
    const int newImage = page->GetCommandImage(ID_NEW);
    EXPECT_GE(newImage, P::kFixedImages);
    const Case cases[] = {
        {{u"File", u"New"}, newImage},
        {{u"View", u"Plain"}, P::kImageCommand},
        {{u"Edit"}, P::kImageMenu},
        {{u"New Menu"}, P::kImageNewMenu},
        {{u"Separator"}, P::kImageSeparator},
    };
    for (const Case& c : cases) {
        HTREEITEM item = Path(c.path);
        ASSERT_TRUE(item);
        int image = -1, selected = -1;
        Tree().GetItemImage(item, image, selected);
        EXPECT_EQ(image, c.image) << Utf8(Tree().GetItemText(item));
    }
    for (UINT skipped : {kRecentFile, kWindowList}) EXPECT_EQ(page->GetCommandImage(skipped), -2);
}

TEST_F(CommandsPageTest, ACommandOnTwoToolbarsKeepsTheFirstPictureMetOnBoth)
{
    const int copy = page->GetCommandImage(ID_COPY);
    ASSERT_GE(copy, P::kFixedImages);
    for (CToolBar* bar : {static_cast<CToolBar*>(&frame_->standardBar), static_cast<CToolBar*>(&frame_->formatBar)}) {
        UINT id = 0, style = 0;
        int image = -1;
        bar->GetButtonInfo(bar->CommandToIndex(ID_COPY), id, style, image);
        EXPECT_EQ(image, copy);
        EXPECT_EQ(reinterpret_cast<HIMAGELIST>(bar->SendMessage(TB_GETIMAGELIST)), page->GetImageList().GetSafeHandle());
    }
    // The picture is the standard bar's (its fourth), not the format bar's.
    EXPECT_EQ(copy, P::kFixedImages + 3);
}

TEST_F(CommandsPageTest, EveryCommandHasOneEntryOfTheTableAlsoWhenItsPictureCannotGiveIt)
{
    // Added commands: one whose picture lies far beyond the table, one
    // showing the same picture as New, one without picture, one showing
    // the same picture as Open.
    const int newImage = page->GetCommandImage(ID_NEW);
    struct Case {
        UINT id;
        int image;
    };
    const Case cases[] = {{0x7601, 5000}, {0x7602, newImage}, {0x7603, -1}, {0x7604, P::kFixedImages + 1}};
    ASSERT_EQ(page->GetCommandImage(ID_OPEN), P::kFixedImages + 1);
    for (const Case& c : cases) ASSERT_TRUE(page->AddCustomCommand(c.id, u"Added", c.image, u"Tools"));

    const std::vector<int>& table = page->GetCommandTable();
    std::multiset<int> entries(table.begin(), table.end());
    std::set<int> commands;
    for (UINT id : {ID_NEW, ID_OPEN, ID_SAVE, ID_COPY, ID_PASTE, ID_BOLD, ID_ITALIC, ID_GRID, ID_ABOUT, ID_ERASE,
                    ID_NO_PICTURE})
        commands.insert(static_cast<int>(id));
    for (const Case& c : cases) commands.insert(static_cast<int>(c.id));
    EXPECT_EQ(table.size(), commands.size());
    for (int id : commands) EXPECT_EQ(entries.count(id), 1u) << std::hex << id;
    // New keeps its entry; of the two on picture 6, Open was first.
    EXPECT_EQ(table[static_cast<size_t>(newImage - P::kFixedImages)], static_cast<int>(ID_NEW));
    EXPECT_EQ(table[1], static_cast<int>(ID_OPEN));
    // The toolbars were given the new table.
    EXPECT_GE(frame_->standardBar.FindCustomizableButton(0x7601), 0);

    // Known ids and incomplete ones are refused.
    EXPECT_FALSE(page->AddCustomCommand(ID_NEW, u"Again", -1, u"Tools"));
    EXPECT_FALSE(page->AddCustomCommand(0x7605, u"", -1, u"Tools"));
    EXPECT_FALSE(page->AddCustomCommand(0x7605, u"Name", -1, u""));
    EXPECT_FALSE(page->AddCustomCommand(0, u"Name", -1, u"Tools"));
    CString name, path;
    int image = 0;
    EXPECT_TRUE(page->GetCustomCommandInfo(0x7601, name, image, path));
    EXPECT_EQ(image, 5000);
    EXPECT_FALSE(page->GetCustomCommandInfo(ID_NEW, name, image, path));
    EXPECT_EQ(image, -1);
}

TEST_F(CommandsPageTest, ASelectedToolbarButtonEnablesModifySelectionWhoseArrowOpensItsMenu)
{
    CWnd* modify = page->GetDlgItem(P::IDC_MODIFY);
    EXPECT_FALSE(modify->IsWindowEnabled());

    ClickButton(frame_->standardBar, 1);
    EXPECT_EQ(frame_->standardBar.GetCustomizedButton(), 1);
    EXPECT_EQ(page->GetCustomizedToolbar(), &frame_->standardBar);
    EXPECT_TRUE(modify->IsWindowEnabled());

    // A button of the other bar takes the selection from the first.
    ClickButton(frame_->formatBar, 0);
    EXPECT_EQ(page->GetCustomizedToolbar(), &frame_->formatBar);
    EXPECT_EQ(frame_->standardBar.GetCustomizedButton(), -1);
    EXPECT_EQ(frame_->formatBar.GetCustomizedButton(), 0);

    // The arrow shows the selected button's customisation menu.
    CRect r;
    modify->GetClientRect(&r);
    dt::Click(modify->m_hWnd, CPoint(r.right - 4, r.CenterPoint().y));
    dt::PumpUntilIdle();
    EXPECT_EQ(frame_->formatBar.popups, 1);
    ASSERT_FALSE(frame_->formatBar.popupItems.empty());
    EXPECT_EQ(frame_->formatBar.popupItems.front(), u"Delete");
    EXPECT_EQ(frame_->standardBar.popups, 0);

    // Leaving the page leaves customise mode: nothing stays selected.
    ASSERT_TRUE(manager_->ActivatePageById(2));
    dt::PumpUntilIdle();
    EXPECT_FALSE(frame_->formatBar.IsInCustomizeMode());
    EXPECT_EQ(frame_->formatBar.GetCustomizedButton(), -1);
}

TEST_F(CommandsPageTest, ButtonAppearancePlayedWithKeysTurnsAButtonToImageAndText)
{
    COXCoolToolBar& bar = frame_->standardBar;
    const int open = bar.CommandToIndex(ID_OPEN);
    ClickButton(bar, open);
    ASSERT_EQ(bar.GetCustomizedButton(), open);
    ASSERT_TRUE(bar.GetButtonText(open).IsEmpty());
    UINT id = 0, style = 0;
    int imageBefore = -1;
    bar.GetButtonInfo(open, id, style, imageBefore);

    HWND owner = frame_->m_hWnd;
    modal_step::WhenUp(
        [owner] {
            HWND active = ::GetActiveWindow();
            return active && active != owner && ::GetDlgItem(active, COXButtonAppearanceDlg::IDC_STYLE_IMAGE_TEXT)
                       ? active
                       : nullptr;
        },
        [](HWND dialog) {
            // The text the dialog offers is the command's short name.
            char16_t text[64] = {};
            ::GetDlgItemText(dialog, COXButtonAppearanceDlg::IDC_TEXT, text, 64);
            EXPECT_EQ(std::u16string(text), u"Open");
            ::SetFocus(::GetDlgItem(dialog, COXButtonAppearanceDlg::IDC_STYLE_IMAGE_TEXT));
            dt::Press(VK_SPACE);
            dt::Press(VK_RETURN);
        });
    // The popup's "Button Appearance..." command, as the bar receives it.
    bar.SendMessage(WM_COMMAND, ID_OXCUSTTB_APPEARANCE, 0);
    modal_step::Disarm();
    dt::PumpUntilIdle();

    EXPECT_EQ(Utf8(bar.GetButtonText(open)), "Open");
    int imageAfter = -1;
    bar.GetButtonInfo(open, id, style, imageAfter);
    EXPECT_EQ(imageAfter, imageBefore);
}

TEST_F(CommandsPageTest, DraggedItemsCarryTheirCommandMenuOrNewMenu)
{
    const std::string newImage = std::to_string(page->GetCommandImage(ID_NEW));
    const std::string copyId = std::to_string(ID_COPY), pasteId = std::to_string(ID_PASTE);
    const std::string boldId = std::to_string(ID_BOLD), italicId = std::to_string(ID_ITALIC);
    struct Case {
        std::initializer_list<const char16_t*> path;
        std::string block;
    };
    // Menus list their items with ids and short names (or the tree's text
    // without one); the items carry no pictures and no style.
    const Case cases[] = {
        {{u"File", u"New"}, "New#" + std::to_string(ID_NEW) + "/" + newImage + "/0"},
        {{u"Edit"}, "Edit#-1/-1/24[Copy#" + copyId + "/-1/0,Paste#" + pasteId + "/-1/0,Format#-1/-1/0[Bold#" +
                        boldId + "/-1/0,Italic#" + italicId + "/-1/0]]"},
        {{u"New Menu"}, "New menu#-1/-1/24"},
        {{u"Separator"}, "#0/-1/1"},
    };
    for (const Case& c : cases) {
        HTREEITEM item = Path(c.path);
        ASSERT_TRUE(item);
        EXPECT_EQ(DescribeBlock(page->GetItemDragData(item)), c.block);
    }

    // The data source of a drag carries the same block.
    HTREEITEM edit = Path({u"Edit"});
    std::unique_ptr<COleDataSource> source(page->CreateItemDragSource(edit));
    ASSERT_TRUE(source);
    FORMATETC fmt{GetCommandButtonClipFormat(), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium{};
    ASSERT_EQ(source->GetInterface()->GetData(&fmt, &medium), S_OK);
    const std::vector<BYTE> block = page->GetItemDragData(edit);
    ASSERT_EQ(::GlobalSize(medium.hGlobal), block.size());
    const auto* bytes = static_cast<const BYTE*>(::GlobalLock(medium.hGlobal));
    EXPECT_EQ(std::vector<BYTE>(bytes, bytes + block.size()), block);
    ::GlobalUnlock(medium.hGlobal);
    ::ReleaseStgMedium(&medium);
}

TEST_F(CommandsPageTest, TheWorkspaceSaveKeepsEveryToolbarAndItReadsBackEqual)
{
    COXCoolToolBar& standard = frame_->standardBar;
    COXCoolToolBar& format = frame_->formatBar;
    // The user's changes: a button gone, a text shown.
    standard.SendMessage(TB_DELETEBUTTON, static_cast<WPARAM>(standard.CommandToIndex(ID_OPEN)));
    format.SetButtonText(format.CommandToIndex(ID_BOLD), u"Bold");
    const auto savedStandard = Buttons(standard);
    const auto savedFormat = Buttons(format);

    ASSERT_TRUE(page->SaveWorkspaceState());
    // Changed again after the save, both come back as saved.
    standard.SendMessage(TB_DELETEBUTTON, 0);
    format.SetButtonText(format.CommandToIndex(ID_BOLD), u"");
    ASSERT_NE(Buttons(standard), savedStandard);
    EXPECT_TRUE(page->LoadToolbarState(&standard));
    EXPECT_TRUE(page->LoadToolbarState(&format));
    EXPECT_EQ(Buttons(standard), savedStandard);
    EXPECT_EQ(Buttons(format), savedFormat);
    EXPECT_EQ(Utf8(P::ToolbarStateKey(&format)), "Toolbar_ID_" + std::to_string(kFormatBar));
}

} // namespace
