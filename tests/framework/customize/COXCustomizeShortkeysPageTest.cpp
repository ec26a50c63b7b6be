// The Shortkeys page in the Customize dialog over an MDI frame with its own
// accelerators and one document type: the tables and the merged command
// tree, keys of the frame shown grey under a document table, Remove of rows
// whose shown names do not read back as keys, Assign taking a key pressed
// in the hot-key control from another command, and OK saving what Reset
// All brings back.
#include "framework/customize/COXCustomizeManager.h"
#include "framework/customize/COXCustomizeShortkeysPage.h"

#include "tests/framework/customize/PageImageFile.h"

#include "platform/base/registry.h"
#include "platform/gdi/icon.h"
#include "platform/base/stringtable.h"
#include "platform/base/utf.h"
#include "platform/mfc/CDC.h"
#include "platform/mfc/CToolBar.h"
#include "platform/win/commctrl/toolbar.h"
#include "platform/display/HeadlessTest.h"
#include "platform/mfc/CDocument.h"
#include "platform/mfc/CMDIChildWnd.h"
#include "platform/mfc/CMDIFrameWnd.h"
#include "platform/mfc/CMultiDocTemplate.h"
#include "platform/mfc/CView.h"
#include "platform/mfc/CWinApp.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace dt = vesk::display::test;

namespace {

constexpr UINT ID_NEW = 0x7101;
constexpr UINT ID_OPEN = 0x7102;
constexpr UINT ID_ERASE = 0x7103;
constexpr UINT ID_FIND = 0x7104;
constexpr UINT kDocMenu = 0x7200;

std::string g_pagePicture;
std::string LookUpPagePicture(HINSTANCE, LPCWSTR name, UINT)
{
    return IS_INTRESOURCE(name) && reinterpret_cast<uintptr_t>(name) == 357 ? g_pagePicture : std::string();
}

std::string Utf8(const char16_t* text) { return vesk::Utf16ToUtf8(text); }

void RegisterResources()
{
    RegisterMenuTemplate(128, {{MF_POPUP, 0, u"&File",
                                {{MF_STRING, ID_NEW, u"&New\tCtrl+N"},
                                 {MF_SEPARATOR},
                                 {MF_STRING, 0xE110, u"1 recent.txt"},
                                 {MF_STRING, ID_OPEN, u"&Open..."}}}});
    RegisterMenuTemplate(kDocMenu, {{MF_POPUP, 0, u"&file",
                                     {{MF_STRING, ID_ERASE, u"&Erase"}}},
                                    {MF_POPUP, 0, u"&Edit", {{MF_STRING, ID_FIND, u"&Find"}}}});
    static const vesk::StringTableEntry strings[] = {
        {ID_NEW, u"Makes a new document\nNew"},
        {ID_ERASE, u"Erases the selection\nErase"},
    };
    vesk::RegisterStringTable(strings, std::size(strings));
}

class ShortkeysPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::InitCommonControls();
        RegisterResources();
        char tmpl[] = "/tmp/vesk-shortkeys-XXXXXX";
        scratch = mkdtemp(tmpl);
        g_pagePicture = (scratch / "keys.bmp").string();
        customize_test::WriteBitmap(g_pagePicture, 40, 120, 200);
        vesk::gdi::SetImageResourceLookup(&LookUpPagePicture);
        app = std::make_unique<CWinApp>(u"ShortkeysPageTest");
        app->SetRegistryKey(u"VeskCustomizePageTests");
        ::RegDeleteTree(HKEY_CURRENT_USER, u"Software\\VeskCustomizePageTests");
        frame = new CMDIFrameWnd;
        ASSERT_TRUE(frame->Create(nullptr, u"Shortkeys", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 900, 700)));
        app->m_pMainWnd = frame;
        ACCEL frameKeys[] = {{FVIRTKEY | FCONTROL, 'N', ID_NEW}, {FVIRTKEY, VK_DELETE, ID_ERASE}};
        frame->m_hAccelTable = ::CreateAcceleratorTable(frameKeys, 2);
        docTemplate = new CMultiDocTemplate(kDocMenu, RUNTIME_CLASS(CDocument), RUNTIME_CLASS(CMDIChildWnd),
                                            RUNTIME_CLASS(CView));
        docTemplate->m_strDocStrings = u"\nNotes\nNotes\n\n\n\n";
        docTemplate->m_hMenuShared = ::LoadMenu(nullptr, MAKEINTRESOURCE(kDocMenu));
        ACCEL docKeys[] = {{FVIRTKEY, VK_DELETE, ID_ERASE}, {FVIRTKEY | FCONTROL, VK_RETURN, ID_ERASE}};
        docTemplate->m_hAccelTable = ::CreateAcceleratorTable(docKeys, 2);
        app->AddDocTemplate(docTemplate);
        // A toolbar showing New and Open with pictures of their own.
        ASSERT_TRUE(toolBar.Create(frame, WS_CHILD | WS_VISIBLE | CBRS_TOP, 0x7300));
        const UINT buttons[] = {ID_NEW, ID_SEPARATOR, ID_OPEN};
        ASSERT_TRUE(toolBar.SetButtons(buttons, 3));
        toolImages.Create(16, 16, ILC_COLOR24 | ILC_MASK, 0, 2);
        CClientDC screen(nullptr);
        for (COLORREF colour : {RGB(200, 40, 40), RGB(40, 160, 40)}) {
            CDC dc;
            dc.CreateCompatibleDC(&screen);
            CBitmap bitmap;
            bitmap.CreateCompatibleBitmap(&screen, 16, 16);
            CBitmap* old = dc.SelectObject(&bitmap);
            dc.FillSolidRect(0, 0, 16, 16, colour);
            dc.SelectObject(old);
            toolImages.Add(&bitmap, RGB(255, 0, 255));
        }
        toolBar.SendMessage(TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(toolImages.GetSafeHandle()));
        page = std::make_unique<COXCustomizeShortkeysPage>();
        ASSERT_TRUE(page->InitializeShortkeys(frame, u"Keys"));
        manager = std::make_unique<COXCustomizeManager>();
        manager->RegisterPage(page.get(), 1);
        ASSERT_TRUE(manager->Create(COXCustomizeManager::IDD, frame));
        manager->ShowWindow(SW_SHOW);
        dt::PumpUntilIdle();
        ASSERT_EQ(manager->GetActivePage(), page.get());
    }
    void TearDown() override
    {
        if (manager && ::IsWindow(manager->m_hWnd)) manager->DestroyWindow();
        manager.reset();
        page.reset();
        ::RegDeleteTree(HKEY_CURRENT_USER, u"Software\\VeskCustomizePageTests");
        if (::IsWindow(frame->m_hWnd)) frame->DestroyWindow();
        app->m_pMainWnd = nullptr;
        dt::PumpUntilIdle();
        CWnd::DeleteTempMap();
        vesk::gdi::SetImageResourceLookup(nullptr);
        std::filesystem::remove_all(scratch);
    }

    CTreeCtrl& Tree() { return *static_cast<CTreeCtrl*>(page->GetDlgItem(COXCustomizeShortkeysPage::IDC_COMMANDS)); }
    HTREEITEM Child(HTREEITEM parent, const char16_t* text)
    {
        for (HTREEITEM item = Tree().GetChildItem(parent); item; item = Tree().GetNextSiblingItem(item))
            if (Tree().GetItemText(item) == CString(text)) return item;
        return nullptr;
    }
    std::vector<std::u16string> Children(HTREEITEM parent)
    {
        std::vector<std::u16string> out;
        for (HTREEITEM item = Tree().GetChildItem(parent); item; item = Tree().GetNextSiblingItem(item))
            out.push_back(static_cast<LPCTSTR>(Tree().GetItemText(item)));
        return out;
    }
    // Clicks a command of the tree with the pointer.
    void ClickCommand(const char16_t* group, const char16_t* command)
    {
        HTREEITEM parent = Child(TVI_ROOT, group);
        ASSERT_TRUE(parent);
        Tree().Expand(parent, TVE_EXPAND);
        HTREEITEM item = Child(parent, command);
        ASSERT_TRUE(item);
        CRect r;
        ASSERT_TRUE(Tree().GetItemRect(item, &r, TRUE));
        dt::Click(Tree().m_hWnd, r.CenterPoint());
        dt::PumpUntilIdle();
        ASSERT_EQ(Tree().GetSelectedItem(), item);
    }
    void SelectTable(int index)
    {
        auto* combo = static_cast<CComboBox*>(page->GetDlgItem(COXCustomizeShortkeysPage::IDC_TABLE));
        combo->SetCurSel(index);
        page->SendMessage(WM_COMMAND, MAKEWPARAM(COXCustomizeShortkeysPage::IDC_TABLE, CBN_SELCHANGE),
                          reinterpret_cast<LPARAM>(combo->m_hWnd));
        dt::PumpUntilIdle();
    }
    CListBox& Keys() { return *static_cast<CListBox*>(page->GetDlgItem(COXCustomizeShortkeysPage::IDC_KEYS)); }
    std::vector<std::u16string> KeyTexts()
    {
        std::vector<std::u16string> out;
        for (int i = 0; i < Keys().GetCount(); ++i) {
            CString text;
            Keys().GetText(i, text);
            out.push_back(static_cast<LPCTSTR>(text));
        }
        return out;
    }
    void ClickButton(UINT id)
    {
        CWnd* button = page->GetDlgItem(id);
        ASSERT_TRUE(button->IsWindowEnabled()) << id;
        CRect r;
        button->GetClientRect(&r);
        dt::Click(button->m_hWnd, r.CenterPoint());
        dt::PumpUntilIdle();
    }
    void SelectKey(int index)
    {
        CRect r;
        ASSERT_NE(Keys().GetItemRect(index, &r), LB_ERR);
        dt::Click(Keys().m_hWnd, r.CenterPoint());
        dt::PumpUntilIdle();
    }
    static std::string SnapshotPath(const std::string& name)
    {
        const auto dir = std::filesystem::path(VESK_SOURCE_DIR) / "build" / "test" / "snapshots";
        std::filesystem::create_directories(dir);
        return (dir / name).string();
    }

    std::filesystem::path scratch;
    std::unique_ptr<CWinApp> app;
    CMDIFrameWnd* frame = nullptr;
    CMultiDocTemplate* docTemplate = nullptr;
    std::unique_ptr<COXCustomizeShortkeysPage> page;
    std::unique_ptr<COXCustomizeManager> manager;
    CToolBar toolBar;
    CImageList toolImages;
};

TEST_F(ShortkeysPageTest, TablesAndTheMergedCommandTreeAreShown)
{
    auto* combo = static_cast<CComboBox*>(page->GetDlgItem(COXCustomizeShortkeysPage::IDC_TABLE));
    ASSERT_EQ(combo->GetCount(), 2);
    CString text;
    combo->GetLBText(0, text);
    EXPECT_EQ(text, CString(u"Main"));
    combo->GetLBText(1, text);
    EXPECT_EQ(text, CString(u"Notes"));
    EXPECT_EQ(combo->GetCurSel(), 0);

    // "&File" and "&file" are one group holding the items of both menus;
    // recent-file entries are not commands.
    EXPECT_EQ(Children(TVI_ROOT), (std::vector<std::u16string>{u"File", u"Edit"}));
    EXPECT_EQ(Children(Child(TVI_ROOT, u"File")), (std::vector<std::u16string>{u"New", u"Open...", u"Erase"}));

    // Pictures come from the toolbar; a command it does not show has none
    // (the plain command picture is missing here), never a toolbar's last.
    struct Picture {
        const char16_t* command;
        int image;
    };
    for (const Picture& p : {Picture{u"New", 0}, Picture{u"Open...", 1}, Picture{u"Erase", I_IMAGENONE}}) {
        int image = -2, selected = -2;
        ASSERT_TRUE(Tree().GetItemImage(Child(Child(TVI_ROOT, u"File"), p.command), image, selected));
        EXPECT_EQ(image, p.image) << Utf8(p.command);
    }

    ClickCommand(u"File", u"New");
    EXPECT_EQ(page->GetDescriptionText(), CString(u"Makes a new document"));
    EXPECT_EQ(KeyTexts(), (std::vector<std::u16string>{u"Ctrl+N"}));
    EXPECT_FALSE(page->GetDlgItem(COXCustomizeShortkeysPage::IDC_ASSIGN)->IsWindowEnabled());
    EXPECT_TRUE(page->GetDlgItem(COXCustomizeShortkeysPage::IDC_RESET_ALL)->IsWindowEnabled());
    dt::SaveWindowPng(manager->m_hWnd, SnapshotPath("customize_shortkeys.png"));
}

// "Delete" and "Num Enter" are how the key list names VK_DELETE and
// Ctrl+Enter, and no key text reads back from them: each row keeps its key.
TEST_F(ShortkeysPageTest, RowsNamedDeleteAndNumEnterAreRemovedByTheirOwnKeys)
{
    ClickCommand(u"File", u"Erase");
    SelectTable(1);
    // The frame's key comes first, grey and not removable here.
    ASSERT_EQ(KeyTexts(), (std::vector<std::u16string>{u"Delete", u"Delete", u"Ctrl+Num Enter"}));
    EXPECT_EQ(Keys().GetItemData(0), DWORD_PTR(-1));
    EXPECT_EQ(Keys().GetItemData(1), 0u);
    SelectKey(0);
    EXPECT_FALSE(page->GetDlgItem(COXCustomizeShortkeysPage::IDC_REMOVE)->IsWindowEnabled());

    struct Case {
        int row;
        std::vector<std::u16string> left;
    };
    const Case cases[] = {{2, {u"Delete", u"Delete"}}, {1, {u"Delete"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        SelectKey(c.row);
        ClickButton(COXCustomizeShortkeysPage::IDC_REMOVE);
        EXPECT_EQ(KeyTexts(), c.left);
    }
    COXShortkeysOrganizer* organizer = page->GetShortkeysOrganizer();
    EXPECT_EQ(organizer->FindCommand(docTemplate, FVIRTKEY, VK_DELETE), 0);
    EXPECT_EQ(organizer->FindCommand(docTemplate, FVIRTKEY | FCONTROL, VK_RETURN), 0);
    EXPECT_EQ(organizer->FindCommand(nullptr, FVIRTKEY, VK_DELETE), ID_ERASE); // the frame's stays
}

TEST_F(ShortkeysPageTest, AssignTakesAPressedKeyFromAnotherCommandAndOkKeepsItForResetAll)
{
    ClickCommand(u"File", u"Open...");
    EXPECT_EQ(KeyTexts(), std::vector<std::u16string>{});
    // Ctrl+N typed into the hot-key control: bound to New already.
    page->GetDlgItem(COXCustomizeShortkeysPage::IDC_HOTKEY)->SetFocus();
    dt::Press('N', false, true);
    dt::PumpUntilIdle();
    EXPECT_EQ(page->GetConflictText(), CString(u"Currently assigned to the command:\n<New>"));
    ClickButton(COXCustomizeShortkeysPage::IDC_ASSIGN);
    EXPECT_EQ(KeyTexts(), (std::vector<std::u16string>{u"Ctrl+N"}));
    EXPECT_EQ(page->GetConflictText(), CString());
    COXShortkeysOrganizer* organizer = page->GetShortkeysOrganizer();
    EXPECT_EQ(organizer->FindCommand(nullptr, FVIRTKEY | FCONTROL, 'N'), ID_OPEN);

    // OK applies and saves; the frame translates Ctrl+N to Open now.
    CRect ok;
    manager->GetDlgItem(IDOK)->GetWindowRect(&ok);
    manager->ScreenToClient(&ok);
    dt::Click(manager->m_hWnd, ok.CenterPoint());
    dt::PumpUntilIdle();
    ASSERT_FALSE(::IsWindow(manager->m_hWnd));
    ACCEL installed[4] = {};
    const int n = ::CopyAcceleratorTable(frame->m_hAccelTable, installed, 4);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(installed[1].cmd, ID_OPEN);

    // Edits after the save go again with Reset All.
    ASSERT_TRUE(manager->Create(COXCustomizeManager::IDD, frame));
    manager->ShowWindow(SW_SHOW);
    dt::PumpUntilIdle();
    ClickCommand(u"File", u"Open...");
    ClickButton(COXCustomizeShortkeysPage::IDC_REMOVE_ALL);
    EXPECT_EQ(KeyTexts(), std::vector<std::u16string>{});
    ClickButton(COXCustomizeShortkeysPage::IDC_RESET_ALL);
    EXPECT_EQ(KeyTexts(), (std::vector<std::u16string>{u"Ctrl+N"}));
}

// Cancel and Reset All with nothing stored yet bring back the tables in
// effect: the edits are dropped, never put into effect.
TEST_F(ShortkeysPageTest, WithNothingStoredCancelAndResetAllDropTheEdits)
{
    const auto installed = [this] {
        std::vector<ACCEL> keys(static_cast<size_t>(::CopyAcceleratorTable(frame->m_hAccelTable, nullptr, 0)));
        ::CopyAcceleratorTable(frame->m_hAccelTable, keys.data(), static_cast<int>(keys.size()));
        std::vector<std::pair<WORD, WORD>> out;
        for (const ACCEL& a : keys) out.emplace_back(a.key, a.cmd);
        return out;
    };
    const auto before = installed();
    struct Case {
        const char* name;
        bool cancel; // else Reset All
    };
    for (const Case c : {Case{"Reset All", false}, Case{"Cancel", true}}) {
        SCOPED_TRACE(c.name);
        if (!::IsWindow(manager->m_hWnd)) {
            ASSERT_TRUE(manager->Create(COXCustomizeManager::IDD, frame));
            manager->ShowWindow(SW_SHOW);
            dt::PumpUntilIdle();
        }
        ClickCommand(u"File", u"New");
        ClickButton(COXCustomizeShortkeysPage::IDC_REMOVE_ALL);
        ASSERT_EQ(KeyTexts(), std::vector<std::u16string>{});
        if (c.cancel) {
            CRect cancel;
            manager->GetDlgItem(IDCANCEL)->GetWindowRect(&cancel);
            manager->ScreenToClient(&cancel);
            dt::Click(manager->m_hWnd, cancel.CenterPoint());
            dt::PumpUntilIdle();
            ASSERT_FALSE(::IsWindow(manager->m_hWnd));
        } else {
            ClickButton(COXCustomizeShortkeysPage::IDC_RESET_ALL);
            EXPECT_EQ(KeyTexts(), (std::vector<std::u16string>{u"Ctrl+N"}));
        }
        EXPECT_EQ(installed(), before);
        EXPECT_EQ(page->GetShortkeysOrganizer()->FindCommand(nullptr, FVIRTKEY | FCONTROL, 'N'), ID_NEW);
    }
}

} // namespace
