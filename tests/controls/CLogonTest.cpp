// The logon dialog: the user id comes from the edit, or from the user-name
// list when one is given (the selection wins over the hidden edit's text);
// labels show what the caller set; Cancel reads nothing back.
#include "controls/CLogon.h"

#include "platform/base/utf.h"
#include "platform/display/HeadlessTest.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/controls/stdctrls.h"
#include "platform/win/winuser.h"
#include "tests/controls/ModalStep.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace dt = vesk::display::test;

std::string Text(const CString& s) { return vesk::Utf16ToUtf8(static_cast<LPCTSTR>(s)); }

// The buffer holds 127 characters and the terminator; a longer text would come back cut. It starts
// zeroed, so a failed read gives an empty string.
std::string ItemText(HWND dialog, int id)
{
    char16_t text[128] = {};
    ::GetDlgItemText(dialog, id, text, 128);
    return vesk::Utf16ToUtf8(text);
}

// The foreground window if its title is exactly this one, otherwise null. With no foreground
// window the text stays empty and matches none of the titles asked for here.
HWND Titled(const char16_t* title)
{
    const HWND dialog = ::GetForegroundWindow();
    char16_t text[64] = {};
    if (dialog) ::GetWindowText(dialog, text, 64);
    return std::u16string(text) == title ? dialog : nullptr;
}

class LogonTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Disarmed before the pump, so that a step left over from a failed test cannot run on a
        // later window.
        modal_step::Disarm();
        dt::PumpUntilIdle();
    }
    CWinApp app_{u"LogonTest"};
};

TEST_F(LogonTest, TheIdComesFromTheEditOrFromTheChosenUserName)
{
    struct Case {
        const char* why;
        std::vector<CString> names;
        int select; // -1: none
        const char* typedId;
        const char* expectedId;
        // Whether the list takes the place of the edit; exactly one of the two is expected to be
        // visible.
        bool listShown;
    } cases[] = {
        {"no names: the edit", {}, -1, "ann", "ann", false},
        {"a chosen name wins over the hidden edit", {u"bob", u"carol"}, 1, "ann", "carol", true},
        {"names but none chosen: the edit's text", {u"bob"}, -1, "ann", "ann", true},
    };
    const auto snapshots = std::filesystem::path(VESK_SOURCE_DIR) / "build" / "test" / "snapshots";
    std::filesystem::create_directories(snapshots);
    for (const Case& c : cases) {
        CLogon logon;
        logon.m_userNames = c.names;
        logon.m_strUserIdLabel = u"User:";
        // Each flag starts as the opposite of what is expected, so the checks fail if the step
        // never ran.
        bool listVisible = !c.listShown, editVisible = c.listShown, focusOnShown = false;
        std::string idLabel, passwordLabel;
        modal_step::WhenUp([] { return Titled(u"Logon"); }, [&](HWND d) {
            const HWND list = ::GetDlgItem(d, CLogon::IDC_USER_NAMES);
            const HWND edit = ::GetDlgItem(d, CLogon::IDC_USER_ID);
            listVisible = ::IsWindowVisible(list) != FALSE;
            editVisible = ::IsWindowVisible(edit) != FALSE;
            const HWND focus = ::GetFocus();
            // The focus may sit in a child window of the combo box instead of the combo box
            // itself, so a child counts too.
            focusOnShown = focus == (c.listShown ? list : edit) || (c.listShown && ::IsChild(list, focus));
            idLabel = ItemText(d, CLogon::IDC_USER_ID_LABEL);
            passwordLabel = ItemText(d, CLogon::IDC_PASSWORD_LABEL);
            ::SetDlgItemText(d, CLogon::IDC_USER_ID, reinterpret_cast<LPCTSTR>(vesk::Utf8ToUtf16(c.typedId).c_str()));
            ::SetDlgItemText(d, CLogon::IDC_PASSWORD, u"s3cret");
            // Done after the id was typed into the hidden edit, so in the second case "ann" and
            // "carol" compete and "carol" has to win.
            if (c.select >= 0) ::SendMessage(list, CB_SETCURSEL, c.select, 0);
            dt::PumpUntilIdle();
            // The third case saves no picture: it shows the list as well and would overwrite
            // logon_user_names.png from the second case.
            if (!c.listShown || c.select >= 0)
                dt::SaveWindowPng(d, (snapshots / (c.listShown ? "logon_user_names.png" : "logon.png")).string());
            ::SendMessage(d, WM_COMMAND, IDOK, 0);
        });
        EXPECT_EQ(logon.DoModal(), IDOK) << c.why;
        EXPECT_EQ(listVisible, c.listShown) << c.why;
        EXPECT_EQ(editVisible, !c.listShown) << c.why;
        EXPECT_TRUE(focusOnShown) << c.why << ": the focus is in the control that shows";
        EXPECT_EQ(idLabel, "User:") << c.why;
        EXPECT_EQ(passwordLabel, "") << c.why << ": a label the caller did not set stays empty";
        EXPECT_EQ(Text(logon.m_strUserId), c.expectedId) << c.why;
        EXPECT_EQ(Text(logon.m_strPassword), "s3cret") << c.why;
    }
}

TEST_F(LogonTest, CancelReadsNothingBackAndACaptionNamesTheWindow)
{
    CLogon logon;
    logon.m_strCaption = u"Sign in to the build server";
    // Given before DoModal, it fills the edit when the dialog opens, and must still be there after
    // Cancel although "typed" was entered meanwhile.
    logon.m_strUserId = u"before";
    bool up = false;
    modal_step::WhenUp([] { return Titled(u"Sign in to the build server"); }, [&](HWND d) {
        up = true;
        EXPECT_EQ(ItemText(d, CLogon::IDC_USER_ID), "before");
        ::SetDlgItemText(d, CLogon::IDC_USER_ID, u"typed");
        ::SendMessage(d, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(logon.DoModal(), IDCANCEL);
    // Proves that the step, and with it the check on the prefilled edit, really ran.
    EXPECT_TRUE(up);
    EXPECT_EQ(Text(logon.m_strUserId), "before");
}

} // namespace
