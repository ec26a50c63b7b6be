// The option tree in a window that records its notifications: radio runs as
// one choice, ids used once, clicks and the space bar, disabled options, the
// pictures for dark backgrounds, and the state kept in the profile.
#include "framework/customize/COXOptionTreeCtrl.h"

#include "platform/base/registry.h"
#include "platform/base/utf.h"
#include "platform/display/HeadlessTest.h"
#include "platform/gdi/icon.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/keyboard.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace dt = vesk::display::test;

namespace {

std::string LookUpPictures(HINSTANCE, LPCWSTR name, UINT)
{
    if (IS_INTRESOURCE(name)) return {};
    const std::u16string n(name);
    const std::filesystem::path images = std::filesystem::path(VESK_SOURCE_DIR) / "res" / "Images";
    if (n == u"OXOPTIONTREE_IMAGELIST") return (images / "OptionTree.png").string();
    if (n == u"OXOPTIONTREE_HIGHCONTRAST_IMAGELIST") return (images / "OptionTreeHighContrast.png").string();
    // A heading picture: the first of the option pictures' strip will do.
    if (n == u"HEADING") return (images / "OptionTree.png").string();
    return {};
}

struct Change {
    UINT id;
    int from;
    int to;
    bool operator==(const Change&) const = default;
};

class RecordingParent : public CWnd {
public:
    std::vector<Change> changes;

protected:
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override
    {
        auto* nm = reinterpret_cast<NMOPTIONTREE*>(lParam);
        if (nm->hdr.code == OTN_OPTIONCHANGED) changes.push_back({nm->uID, nm->nOldCheck, nm->nNewCheck});
        return CWnd::OnNotify(wParam, lParam, pResult);
    }
};

class OptionTreeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::InitCommonControls();
        vesk::gdi::SetImageResourceLookup(&LookUpPictures);
        app = std::make_unique<CWinApp>(u"OptionTreeTest");
        app->SetRegistryKey(u"VeskOptionTreeTests");
        ::RegDeleteTree(HKEY_CURRENT_USER, u"Software\\VeskOptionTreeTests");
        ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), u"options", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                    CRect(0, 0, 420, 360), nullptr, 0));
        ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | TVS_HASLINES | TVS_HASBUTTONS | TVS_LINESATROOT,
                                CRect(5, 5, 405, 320), &parent, 1031));
        const int heading = tree.AddImage(u"HEADING");
        ASSERT_EQ(heading, 4); // after the four option pictures
        // Orientation: a run of radios, a check box, then a lone radio run.
        HTREEITEM group = tree.InsertGroupItem(TVI_ROOT, u"Orientation", heading, heading);
        for (UINT id : {2000u, 2001u, 2002u})
            ASSERT_TRUE(tree.InsertRadioButtonItem(id, (u"Side " + vesk::Utf8ToUtf16(std::to_string(id))).c_str(), group));
        ASSERT_TRUE(tree.InsertCheckBoxItem(2040, u"Hot tracking", group, 1));
        ASSERT_TRUE(tree.InsertRadioButtonItem(2003, u"Lone", group));
        ASSERT_TRUE(tree.InsertCheckBoxItem(2041, u"Locked", group, 0, TVI_LAST, TRUE));
        dt::PumpUntilIdle();
    }
    void TearDown() override
    {
        if (::IsWindow(parent.m_hWnd)) parent.DestroyWindow();
        dt::PumpUntilIdle();
        ::RegDeleteTree(HKEY_CURRENT_USER, u"Software\\VeskOptionTreeTests");
        vesk::gdi::SetImageResourceLookup(nullptr);
        CWnd::DeleteTempMap();
    }
    void ClickLabel(UINT id)
    {
        CRect r;
        ASSERT_TRUE(tree.GetItemRect(tree.GetItemFromID(id), &r, TRUE));
        dt::Click(tree.m_hWnd, r.CenterPoint());
        dt::PumpUntilIdle();
    }

    std::unique_ptr<CWinApp> app;
    RecordingParent parent;
    COXOptionTreeCtrl tree;
};

TEST_F(OptionTreeTest, ARunOfRadioButtonsIsOneChoice)
{
    EXPECT_EQ(tree.GetSelectedRadioButton(2000, 2002), 0u);
    ASSERT_TRUE(tree.SelectOption(2000));
    EXPECT_EQ(parent.changes, (std::vector<Change>{{2000, 0, 1}}));
    parent.changes.clear();
    // The next one clears the first: two notices, the clearing first.
    ASSERT_TRUE(tree.SelectOption(2001));
    EXPECT_EQ(parent.changes, (std::vector<Change>{{2000, 1, 0}, {2001, 0, 1}}));
    EXPECT_EQ(tree.GetSelectedRadioButton(2000, 2002), 2001u);
    EXPECT_EQ(tree.GetCheckByID(2000), 0);
    // Past the check box another choice begins: 2001 stays.
    parent.changes.clear();
    ASSERT_TRUE(tree.SelectOption(2003));
    EXPECT_EQ(parent.changes, (std::vector<Change>{{2003, 0, 1}}));
    EXPECT_EQ(tree.GetCheckByID(2001), 1);
    // Selecting again changes nothing and tells nobody.
    parent.changes.clear();
    tree.SelectOption(2001);
    EXPECT_TRUE(parent.changes.empty());
    EXPECT_EQ(tree.GetCheck(nullptr), -1);
    EXPECT_FALSE(tree.SelectOption(9999));
}

TEST_F(OptionTreeTest, AnIdIsUsedOnce)
{
    const UINT count = tree.GetCount();
    EXPECT_EQ(tree.InsertCheckBoxItem(2000, u"again"), nullptr);
    EXPECT_EQ(tree.InsertRadioButtonItem(2040, u"again"), nullptr);
    TVINSERTSTRUCT tvis{};
    tvis.hParent = TVI_ROOT;
    tvis.hInsertAfter = TVI_LAST;
    tvis.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    tvis.item.pszText = const_cast<LPTSTR>(u"again");
    EXPECT_EQ(tree.InsertOptionItem(&tvis, 2003), nullptr);
    EXPECT_EQ(tree.GetCount(), count);
    // A deleted option's id is free again.
    ASSERT_TRUE(tree.DeleteItem(tree.GetItemFromID(2003)));
    EXPECT_EQ(tree.GetItemFromID(2003), nullptr);
    EXPECT_TRUE(tree.InsertRadioButtonItem(2003, u"back"));
    tree.DeleteAllOptions();
    EXPECT_EQ(tree.GetCount(), 0u);
    EXPECT_EQ(tree.GetItemFromID(2000), nullptr);
    EXPECT_EQ(tree.GetIDFromItem(nullptr), 0u);
}

TEST_F(OptionTreeTest, ClicksAndTheSpaceBarChangeOptionsUnlessDisabled)
{
    // A check box's label flips it.
    ClickLabel(2040);
    EXPECT_EQ(tree.GetCheckByID(2040), 0);
    EXPECT_EQ(tree.GetSelectedItem(), tree.GetItemFromID(2040));
    EXPECT_EQ(parent.changes, (std::vector<Change>{{2040, 1, 0}}));
    // The space bar flips the caret item; its character types nothing.
    parent.changes.clear();
    dt::Press(VK_SPACE);
    dt::PumpUntilIdle();
    EXPECT_EQ(tree.GetCheckByID(2040), 1);
    EXPECT_EQ(parent.changes, (std::vector<Change>{{2040, 0, 1}}));
    // A selected radio button stays selected and says nothing.
    ClickLabel(2002);
    parent.changes.clear();
    ClickLabel(2002);
    EXPECT_EQ(tree.GetCheckByID(2002), 1);
    EXPECT_TRUE(parent.changes.empty());
    // A disabled option is only selected, as any item.
    ClickLabel(2041);
    EXPECT_EQ(tree.GetCheckByID(2041), 0);
    EXPECT_EQ(tree.GetSelectedItem(), tree.GetItemFromID(2041));
    dt::Press(VK_SPACE);
    dt::PumpUntilIdle();
    EXPECT_EQ(tree.GetCheckByID(2041), 0);
    EXPECT_TRUE(parent.changes.empty());
    // Enabled again, it follows the clicks, on its picture too (away from
    // the label, so that this is no double click).
    tree.SetOptionDisabled(2041, FALSE);
    EXPECT_FALSE(tree.IsItemDisabled(tree.GetItemFromID(2041)));
    CRect r;
    ASSERT_TRUE(tree.GetItemRect(tree.GetItemFromID(2041), &r, TRUE));
    // The picture on screen changes with it.
    auto picture = [&] {
        std::vector<COLORREF> pixels;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left - 18; x < r.left; ++x) pixels.push_back(dt::PixelAt(tree.m_hWnd, x, y));
        return pixels;
    };
    const std::vector<COLORREF> before = picture();
    dt::Click(tree.m_hWnd, CPoint(r.left - 9, r.CenterPoint().y));
    dt::PumpUntilIdle();
    EXPECT_NE(picture(), before);
    EXPECT_EQ(tree.GetCheckByID(2041), 1);
    dt::SaveWindowPng(parent.m_hWnd,
                      (std::filesystem::path(VESK_SOURCE_DIR) / "build" / "test" / "option_tree.png").string());
}

TEST_F(OptionTreeTest, DarkBackgroundsTakeTheHighContrastPictures)
{
    struct Case {
        COLORREF back;
        BOOL high;
    };
    for (const Case& c : {Case{RGB(0, 0, 0), TRUE}, Case{RGB(100, 100, 100), FALSE}, Case{RGB(99, 100, 100), TRUE},
                          Case{static_cast<COLORREF>(-1), FALSE}, Case{RGB(255, 255, 255), FALSE}}) {
        tree.SetBkColor(c.back);
        EXPECT_EQ(tree.IsHighContrast(), c.high) << std::hex << c.back;
        // The shown list changes with it.
        const auto shown = reinterpret_cast<HIMAGELIST>(tree.SendMessage(TVM_GETIMAGELIST, TVSIL_NORMAL));
        tree.SetBkColor(c.high ? RGB(255, 255, 255) : RGB(0, 0, 0));
        EXPECT_NE(reinterpret_cast<HIMAGELIST>(tree.SendMessage(TVM_GETIMAGELIST, TVSIL_NORMAL)), shown);
    }
}

TEST_F(OptionTreeTest, TheStateIsKeptInTheProfile)
{
    tree.SelectOption(2001);
    ASSERT_TRUE(tree.SaveState(u"Tabs", u"Options"));
    EXPECT_EQ(app->GetProfileInt(u"Tabs_Options", u"2001", -5), 1u);
    EXPECT_EQ(app->GetProfileInt(u"Tabs_Options", u"2040", -5), 1u);
    EXPECT_EQ(app->GetProfileInt(u"Tabs_Options", u"2002", -5), 0u);

    tree.SelectOption(2002);
    tree.SetCheck(0, tree.GetItemFromID(2040));
    tree.SelectOption(2003);
    // An option without an entry is left alone.
    HKEY key = nullptr;
    ASSERT_EQ(::RegOpenKeyEx(HKEY_CURRENT_USER, u"Software\\VeskOptionTreeTests\\OptionTreeTest\\Tabs_Options", 0,
                             KEY_ALL_ACCESS, &key),
              ERROR_SUCCESS);
    ::RegDeleteValue(key, u"2003");
    ::RegCloseKey(key);
    parent.changes.clear();
    ASSERT_TRUE(tree.LoadState(u"Tabs", u"Options"));
    EXPECT_EQ(tree.GetSelectedRadioButton(2000, 2002), 2001u);
    EXPECT_EQ(tree.GetCheckByID(2040), 1);
    EXPECT_EQ(tree.GetCheckByID(2003), 1);
    EXPECT_FALSE(parent.changes.empty());
}

} // namespace
