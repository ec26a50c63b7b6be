// The notice dialog with its do-not-show-again box: the choice is kept per
// notice in the settings file, OK writes it, Escape writes nothing, and Ctrl
// shows a hidden notice all the same.
#include "controls/CAlert.h"

#include "platform/base/profile.h"
#include "platform/base/utf.h"
#include "platform/base/wstring.h"
#include "platform/display/HeadlessTest.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/controls/stdctrls.h"
#include "platform/win/keyboard.h"
#include "platform/win/winuser.h"
#include "tests/controls/ModalStep.h"
#include "tests/platform/base/TempTree.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

namespace dt = vesk::display::test;

HWND Notice()
{
    const HWND dialog = ::GetForegroundWindow();
    char16_t title[32] = {};
    if (dialog) ::GetWindowText(dialog, title, 32);
    return std::u16string(title) == u"Notice" ? dialog : nullptr;
}

class AlertTest : public TempTree {
protected:
    void SetUp() override
    {
        TempTree::SetUp();
        ini_ = P("Vesk Pro.ini");
        // The application owns and frees its profile name.
        app_.m_pszProfileName = _wcsdup(ini_.c_str());
    }
    void TearDown() override
    {
        modal_step::Disarm();
        dt::PumpUntilIdle();
        TempTree::TearDown();
    }
    int Stored(const char16_t* key)
    {
        return static_cast<int>(::GetPrivateProfileInt(u"Alerts", key, -1, ini_.c_str()));
    }
    // Runs the notice; `step` acts on it once it is up. What the box and
    // text showed when it came up are kept.
    INT_PTR Run(CAlert& alert, std::function<void(HWND)> step)
    {
        modal_step::WhenUp(Notice, [this, step](HWND dialog) {
            shownChecked_ = ::IsDlgButtonChecked(dialog, CAlert::IDC_DONT_SHOW) == BST_CHECKED;
            char16_t text[128] = {};
            ::GetDlgItemText(dialog, CAlert::IDC_MESSAGE, text, 128);
            shownText_ = vesk::Utf16ToUtf8(text);
            step(dialog);
        });
        return alert.DoModal();
    }

    std::u16string ini_;
    CWinApp app_{u"AlertTest"};
    bool shownChecked_ = false;
    std::string shownText_;
};

TEST_F(AlertTest, OkKeepsTheBoxsChoiceAndEscapeKeepsNothing)
{
    {
        // A notice never answered shows, with its text and the box clear.
        CAlert alert(u"NotifyNotFound", u"Item 'x' not found");
        ASSERT_TRUE(alert.ShouldShow());
        EXPECT_EQ(Run(alert, [](HWND d) {
                      ::CheckDlgButton(d, CAlert::IDC_DONT_SHOW, BST_CHECKED);
                      ::SendMessage(d, WM_COMMAND, IDCANCEL, 0);
                  }),
                  IDCANCEL);
        EXPECT_FALSE(shownChecked_);
        EXPECT_EQ(shownText_, "Item 'x' not found");
        EXPECT_EQ(Stored(u"NotifyNotFound"), -1) << "Escape writes nothing";
    }
    {
        CAlert alert(u"NotifyNotFound", u"Item 'x' not found");
        ASSERT_TRUE(alert.ShouldShow());
        EXPECT_EQ(Run(alert, [](HWND d) {
                      ::CheckDlgButton(d, CAlert::IDC_DONT_SHOW, BST_CHECKED);
                      ::SendMessage(d, WM_COMMAND, IDOK, 0);
                  }),
                  IDOK);
        EXPECT_EQ(Stored(u"NotifyNotFound"), 0);
    }
    {
        // Hidden now, for this key only, unless Ctrl is held; then the box
        // comes up checked, and clearing it shows the notice again.
        CAlert other(u"ReplaceAllCount0", u"none");
        EXPECT_TRUE(other.ShouldShow());
        CAlert alert(u"NotifyNotFound", u"Item 'x' not found");
        EXPECT_FALSE(alert.ShouldShow());
        BYTE keys[256] = {};
        ::GetKeyboardState(keys);
        keys[VK_CONTROL] = 0x80;
        ::SetKeyboardState(keys);
        EXPECT_TRUE(alert.ShouldShow());
        keys[VK_CONTROL] = 0;
        ::SetKeyboardState(keys);
        EXPECT_EQ(Run(alert, [](HWND d) {
                      ::CheckDlgButton(d, CAlert::IDC_DONT_SHOW, BST_UNCHECKED);
                      ::SendMessage(d, WM_COMMAND, IDOK, 0);
                  }),
                  IDOK);
        EXPECT_TRUE(shownChecked_);
        EXPECT_EQ(Stored(u"NotifyNotFound"), 1);
        EXPECT_TRUE(CAlert(u"NotifyNotFound", u"again").ShouldShow());
    }
    // A null key or text counts as empty.
    CAlert empty(nullptr, nullptr);
    EXPECT_TRUE(empty.m_strKey.IsEmpty());
    EXPECT_TRUE(empty.m_strMessage.IsEmpty());
}

TEST_F(AlertTest, OnlyAStoredZeroHidesTheNotice)
{
    struct Row {
        const char16_t* stored; // null: never written
        bool shows;
    } rows[] = {{nullptr, true}, {u"0", false}, {u"1", true}, {u"2", true}, {u"-1", true}, {u" 7", true}};
    for (const Row& r : rows) {
        ::WritePrivateProfileString(u"Alerts", u"ReplaceAllCount1", r.stored, ini_.c_str());
        EXPECT_EQ(CAlert(u"ReplaceAllCount1", u"one").ShouldShow() != FALSE, r.shows)
            << (r.stored ? vesk::Utf16ToUtf8(r.stored) : std::string("(none)"));
    }
}

TEST_F(AlertTest, Snapshot)
{
    CAlert alert(u"NotifyNotFound", u"Cannot find the string 'frobnicate'.");
    Run(alert, [](HWND d) {
        dt::PumpUntilIdle();
        EXPECT_TRUE(dt::SaveWindowPng(d, modal_step::SnapshotPath("notice.png")));
        ::SendMessage(d, WM_COMMAND, IDCANCEL, 0);
    });
}

} // namespace
