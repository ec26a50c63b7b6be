// What the tab container tests share: an application object with its own
// INI file, a top-level window to hold a container, and page windows that
// note the messages they get.
#pragma once

#include "platform/base/thread.h"
#include "platform/base/wstring.h"
#include "platform/display/HeadlessTest.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/afxwin.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace tabstest {

struct Heard {
    std::string who;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool visible; // the window was visible when the message came
};

inline std::vector<Heard>& Trail()
{
    static std::vector<Heard> trail;
    return trail;
}

// The messages in the trail that one of `messages` is, as "who:message".
inline std::vector<std::string> Said(std::initializer_list<UINT> messages)
{
    std::vector<std::string> out;
    for (const Heard& h : Trail())
        for (UINT m : messages)
            if (h.message == m) out.push_back(h.who + ":" + std::to_string(m));
    return out;
}

// A page window that notes what it hears; `designer` answers the designer query.
class CNotingPage : public CWnd {
public:
    explicit CNotingPage(std::string name, bool designer = false) : name_(std::move(name)), designer_(designer) {}
    BOOL Make(CWnd* parent, DWORD style = WS_CHILD | WS_VISIBLE, LPCTSTR text = u"", UINT id = 0)
    {
        return CreateEx(0, AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW),
                                               reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1))),
                        text, style, CRect(0, 0, 50, 50), parent, id);
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        Trail().push_back({name_, message, wParam, lParam, (GetStyle() & WS_VISIBLE) != 0});
        if (message == 35384 && designer_) return 1;
        return CWnd::WindowProc(message, wParam, lParam);
    }

private:
    std::string name_;
    bool designer_;
};

class CTabsTestApp : public CWinApp {
public:
    CTabsTestApp() : CWinApp(u"TabsTest") {}
};

// A fresh application object with its own INI file, and a top-level window.
class TabsFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        Trail().clear();
        dir_ = std::filesystem::temp_directory_path() /
               ("vesk-tabs-" + std::to_string(::GetCurrentProcessId()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
        app_ = std::make_unique<CTabsTestApp>();
        ini_ = (dir_ / "settings.ini").u16string();
        free(const_cast<LPTSTR>(app_->m_pszProfileName));
        app_->m_pszProfileName = _wcsdup(ini_.c_str());
        ASSERT_TRUE(top_.CreateEx(0, AfxRegisterWndClass(0, nullptr, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1)),
                                  u"Holder", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, CRect(0, 0, 700, 400), nullptr,
                                  0));
    }
    void TearDown() override
    {
        if (top_.m_hWnd) top_.DestroyWindow();
        vesk::display::test::PumpUntilIdle();
        app_.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    static std::filesystem::path SnapshotDir()
    {
        const auto dir = std::filesystem::path(VESK_SOURCE_DIR) / "build" / "test" / "snapshots";
        std::filesystem::create_directories(dir);
        return dir;
    }

    std::filesystem::path dir_;
    std::u16string ini_;
    std::unique_ptr<CTabsTestApp> app_;
    CWnd top_;
};

} // namespace tabstest
