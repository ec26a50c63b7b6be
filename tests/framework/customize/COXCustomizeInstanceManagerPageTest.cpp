// The Instance Manager page in the Customize dialog of a frame window: the
// limit read from and kept in the profile, the running instances of this
// test program (another started as in the instance manager tests), and the
// operations on the chosen instance's main window.
#include "framework/customize/COXCustomizeInstanceManagerPage.h"
#include "framework/customize/COXCustomizeManager.h"

#include "tests/framework/customize/PageImageFile.h"
#include "tests/platform/base/ChildProcesses.h"

#include "platform/base/thread.h"
#include "platform/base/utf.h"
#include "platform/display/HeadlessTest.h"
#include "platform/mfc/CFrameWnd.h"
#include "platform/mfc/CWinApp.h"
#include "platform/base/registry.h"
#include "platform/gdi/icon.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace dt = vesk::display::test;
using Page = COXCustomizeInstanceManagerPage;

namespace {

std::string g_pagePicture;
std::string LookUpPagePicture(HINSTANCE, LPCWSTR name, UINT)
{
    return IS_INTRESOURCE(name) && reinterpret_cast<uintptr_t>(name) == 352 ? g_pagePicture : std::string();
}

class InstanceManagerPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::InitCommonControls();
        g_pagePicture = (std::filesystem::path(::testing::TempDir()) /
                         ("instances-" + std::to_string(getpid()) + ".bmp")).string();
        customize_test::WriteBitmap(g_pagePicture, 0, 0, 128);
        vesk::gdi::SetImageResourceLookup(&LookUpPagePicture);
        app = std::make_unique<CWinApp>(u"InstanceManagerPageTest");
        app->SetRegistryKey(u"VeskCustomizePageTests");
        ::RegDeleteTree(HKEY_CURRENT_USER, u"Software\\VeskCustomizePageTests");
        frame = new CFrameWnd;
        ASSERT_TRUE(frame->Create(nullptr, u"Instances", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 900, 700)));
        app->m_pMainWnd = frame;
        page = std::make_unique<Page>();
    }
    void OpenDialog()
    {
        manager = std::make_unique<COXCustomizeManager>();
        manager->RegisterPage(page.get(), 1);
        ASSERT_TRUE(manager->Create(COXCustomizeManager::IDD, frame));
        manager->ShowWindow(SW_SHOW);
        dt::PumpUntilIdle();
        ASSERT_EQ(manager->GetActivePage(), page.get());
    }
    void TearDown() override
    {
        if (child > 0) {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
        }
        if (manager && ::IsWindow(manager->m_hWnd)) manager->DestroyWindow();
        manager.reset();
        page.reset();
        ::RegDeleteTree(HKEY_CURRENT_USER, u"Software\\VeskCustomizePageTests");
        if (::IsWindow(frame->m_hWnd)) frame->DestroyWindow();
        app->m_pMainWnd = nullptr;
        dt::PumpUntilIdle();
        // The main window's end posted a quit: left in the queue it would
        // stop later tests of this program from painting.
        MSG quit;
        while (::PeekMessage(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
        CWnd::DeleteTempMap();
        vesk::gdi::SetImageResourceLookup(nullptr);
        std::filesystem::remove(g_pagePicture);
    }

    CListCtrl& List() { return *static_cast<CListCtrl*>(page->GetDlgItem(Page::IDC_INSTANCES)); }
    std::u16string Cell(int row, int column)
    {
        return static_cast<LPCTSTR>(List().GetItemText(row, column));
    }
    bool Enabled(UINT id) { return page->GetDlgItem(id)->IsWindowEnabled() != FALSE; }
    void ClickControl(UINT id)
    {
        CWnd* control = page->GetDlgItem(id);
        ASSERT_TRUE(control->IsWindowEnabled()) << id;
        CRect r;
        control->GetClientRect(&r);
        dt::Click(control->m_hWnd, CPoint(8, r.Height() / 2));
        dt::PumpUntilIdle();
    }
    void ClickRow(int row)
    {
        CRect r;
        ASSERT_TRUE(List().GetItemRect(row, &r, LVIR_LABEL));
        dt::Click(List().m_hWnd, r.CenterPoint());
        dt::PumpUntilIdle();
    }
    static std::string SnapshotPath(const std::string& name)
    {
        const auto dir = std::filesystem::path(VESK_SOURCE_DIR) / "build" / "test" / "snapshots";
        std::filesystem::create_directories(dir);
        return (dir / name).string();
    }

    std::unique_ptr<CWinApp> app;
    CFrameWnd* frame = nullptr;
    std::unique_ptr<Page> page;
    std::unique_ptr<COXCustomizeManager> manager;
    pid_t child = 0;
};

TEST_F(InstanceManagerPageTest, TheLimitComesFromTheCallerOrTheProfile)
{
    struct Case {
        int maximum;
        int stored; // 0: nothing in the profile
        BOOL result;
        int mode;
        int number;
    };
    const Case cases[] = {
        {0, 0, FALSE, Page::kNoLimit, 2},       {1001, 0, FALSE, Page::kNoLimit, 2},
        {1, 0, TRUE, Page::kOneInstance, 1},    {1000, 0, TRUE, Page::kNoLimit, 1000},
        {7, 0, TRUE, Page::kLimitTo, 7},        {1000, 3, TRUE, Page::kLimitTo, 3},
        {5, 1000, TRUE, Page::kNoLimit, 1000},
    };
    // One page at a time: a second page of this process would list it twice,
    // and a limit of 1 would then close this process's own window.
    page.reset();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.maximum * 10000 + c.stored);
        ::RegDeleteTree(HKEY_CURRENT_USER, u"Software\\VeskCustomizePageTests");
        if (c.stored) app->WriteProfileInt(u"Instances", u"MaxAllowedInstanceNumber", c.stored);
        Page fresh;
        EXPECT_EQ(fresh.InitializeInstanceManager(c.maximum, c.stored ? u"Instances" : nullptr), c.result);
        EXPECT_EQ(fresh.GetLimitMode(), c.mode);
        EXPECT_EQ(fresh.GetMaxNumber(), c.number);
        if (c.result) {
            EXPECT_EQ(fresh.GetInstanceManager()->GetMaxAllowedInstances(), static_cast<DWORD>(c.number));
        }
    }
}

TEST_F(InstanceManagerPageTest, TheRunningInstancesAreListedAndTheirWindowsOperated)
{
    ASSERT_TRUE(page->InitializeInstanceManager(1000, u"Instances"));
    OpenDialog();
    ASSERT_EQ(List().GetItemCount(), 1);
    EXPECT_EQ(Cell(0, 0), u"Instance 1");
    EXPECT_EQ(Cell(0, 1), vesk::Utf8ToUtf16(std::to_string(GetCurrentProcessId())));
    EXPECT_EQ(Cell(0, 2), u"Current");
    CString count;
    page->GetDlgItem(Page::IDC_COUNT)->GetWindowText(count);
    EXPECT_EQ(count, CString(u"1"));
    for (UINT id : {Page::IDC_CLOSE, Page::IDC_SWITCH_TO, Page::IDC_MAXIMIZE, Page::IDC_RESTORE})
        EXPECT_FALSE(Enabled(id)) << id;
    EXPECT_FALSE(Enabled(Page::IDC_MAX_NUMBER)); // no limit

    // This instance: its own window can be sized, not switched to.
    ClickRow(0);
    EXPECT_TRUE(Enabled(Page::IDC_CLOSE));
    EXPECT_FALSE(Enabled(Page::IDC_SWITCH_TO));
    EXPECT_FALSE(Enabled(Page::IDC_BRING_TO_FRONT));
    EXPECT_TRUE(Enabled(Page::IDC_MAXIMIZE));
    EXPECT_TRUE(Enabled(Page::IDC_MINIMIZE));
    EXPECT_FALSE(Enabled(Page::IDC_RESTORE));
    dt::SaveWindowPng(manager->m_hWnd, SnapshotPath("customize_instances.png"));
    ClickControl(Page::IDC_MINIMIZE);
    EXPECT_TRUE(frame->IsIconic());
    EXPECT_FALSE(Enabled(Page::IDC_MINIMIZE));
    EXPECT_TRUE(Enabled(Page::IDC_RESTORE));
    // The dialog went with its minimised owner: the button is pressed by message.
    page->SendMessage(WM_COMMAND, MAKEWPARAM(Page::IDC_RESTORE, BN_CLICKED),
                      reinterpret_cast<LPARAM>(page->GetDlgItem(Page::IDC_RESTORE)->m_hWnd));
    dt::PumpUntilIdle();
    EXPECT_FALSE(frame->IsIconic());

    // Another instance appears at the next refresh; Close ends it.
    const std::string log = ::testing::TempDir() + "instance-page-" + std::to_string(getpid()) + ".log";
    std::remove(log.c_str());
    child = SpawnThisTestProgram("InstanceManagerChild.Run",
                                 {"VESK_INSTANCE_LIST=" +
                                      vesk::Utf16ToUtf8(static_cast<LPCTSTR>(COXInstanceManager::GetDefaultListName())),
                                  "VESK_INSTANCE_LOG=" + log},
                                 "VESK_INSTANCE_");
    ASSERT_GT(child, 0);
    ASSERT_TRUE(dt::PumpUntil(
        [&] {
            page->SendMessage(WM_TIMER, Page::kRefreshTimer);
            return List().GetItemCount() == 2;
        },
        20000));
    EXPECT_EQ(Cell(1, 0), u"Instance 2");
    EXPECT_EQ(Cell(1, 1), vesk::Utf8ToUtf16(std::to_string(child)));
    EXPECT_EQ(Cell(1, 2), u"");
    ClickRow(1);
    EXPECT_TRUE(Enabled(Page::IDC_SWITCH_TO));
    EXPECT_TRUE(Enabled(Page::IDC_BRING_TO_FRONT));
    EXPECT_TRUE(Enabled(Page::IDC_MINIMIZE));
    // Bring To Front places the other instance's window behind ours, in that instance.
    auto heard = [&](const std::string& what) {
        std::ifstream in(log);
        for (std::string line; std::getline(in, line);)
            if (line == what) return true;
        return false;
    };
    EXPECT_FALSE(heard("placed"));
    ClickControl(Page::IDC_BRING_TO_FRONT);
    EXPECT_TRUE(dt::PumpUntil([&] { return heard("placed"); }, 20000)) << "the other instance's window was not placed";
    ClickControl(Page::IDC_CLOSE);
    int status = -1;
    ASSERT_TRUE(dt::PumpUntil([&] { return waitpid(child, &status, WNOHANG) == child; }, 20000));
    child = 0;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::string last, line;
    for (std::ifstream in(log); std::getline(in, line);) last = line;
    EXPECT_EQ(last, "close");
    std::remove(log.c_str());
    ASSERT_TRUE(dt::PumpUntil(
        [&] {
            page->SendMessage(WM_TIMER, Page::kRefreshTimer);
            return List().GetItemCount() == 1;
        },
        20000));
}

TEST_F(InstanceManagerPageTest, OkKeepsTheEditedLimitAndCancelBringsBackTheStoredOne)
{
    ASSERT_TRUE(page->InitializeInstanceManager(1000, u"Instances"));
    OpenDialog();
    ClickControl(Page::IDC_LIMIT_TO);
    EXPECT_TRUE(Enabled(Page::IDC_MAX_NUMBER));
    EXPECT_TRUE(Enabled(Page::IDC_MAX_SPIN));
    page->GetDlgItem(Page::IDC_MAX_NUMBER)->SetWindowText(u"4");
    ASSERT_TRUE(page->ApplyChanges());
    EXPECT_EQ(page->GetInstanceManager()->GetMaxAllowedInstances(), 4u);
    // Nothing stored yet: Cancel brings back the number the page began with.
    EXPECT_TRUE(page->OnCloseManager(FALSE));
    EXPECT_EQ(page->GetInstanceManager()->GetMaxAllowedInstances(), 4u);

    page->GetDlgItem(Page::IDC_MAX_NUMBER)->SetWindowText(u"6");
    EXPECT_TRUE(page->OnCloseManager(TRUE));
    EXPECT_EQ(app->GetProfileInt(u"Instances", u"MaxAllowedInstanceNumber", 0), 6u);
    page->GetInstanceManager()->SetMaxAllowedInstances(9);
    EXPECT_TRUE(page->OnCloseManager(FALSE));
    EXPECT_EQ(page->GetInstanceManager()->GetMaxAllowedInstances(), 6u);

    // "One instance" stores 1 whatever the edit holds.
    ClickControl(Page::IDC_ONE_INSTANCE);
    EXPECT_FALSE(Enabled(Page::IDC_MAX_NUMBER));
    EXPECT_TRUE(page->OnCloseManager(TRUE));
    EXPECT_EQ(app->GetProfileInt(u"Instances", u"MaxAllowedInstanceNumber", 0), 1u);
}

} // namespace
