// The tip of the day: which lines are tips, wrapping at the end, where the
// next showing goes on, a changed or damaged file, and the dialog's Next,
// Close and start-up box.
#include "controls/CTipoftheDay.h"

#include "app/shell/AppFolders.h"
#include "platform/base/profile.h"
#include "platform/base/utf.h"
#include "platform/base/wstring.h"
#include "platform/display/HeadlessTest.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/controls/stdctrls.h"
#include "platform/win/winuser.h"
#include "tests/controls/ModalStep.h"
#include "tests/platform/base/TempTree.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace dt = vesk::display::test;

std::string Text(const CString& s) { return vesk::Utf16ToUtf8(static_cast<LPCTSTR>(s)); }

// Matches on the exact title, so the steps below act on the tip dialog and on no other window that
// happens to be in front.
HWND TipDialog()
{
    const HWND dialog = ::GetForegroundWindow();
    char16_t title[32] = {};
    if (dialog) ::GetWindowText(dialog, title, 32);
    return std::u16string(title) == u"Tip of the Day" ? dialog : nullptr;
}

class TipOfTheDayTest : public TempTree {
protected:
    void SetUp() override
    {
        TempTree::SetUp();
        ini_ = P("Vesk Pro.ini");
        // The class keeps its place and the start-up choice in the application's profile, so this
        // file is what carries state from one showing to the next within a test.
        app_.m_pszProfileName = _wcsdup(ini_.c_str());
        tips_ = P("_tips.info");
    }
    void TearDown() override
    {
        modal_step::Disarm();
        dt::PumpUntilIdle();
        TempTree::TearDown();
    }
    // Binary mode writes the bytes as given, so "\r\n" and single line feeds reach the reader
    // unchanged.
    void WriteTips(const std::string& text)
    {
        std::ofstream(vesk::Utf16ToUtf8(tips_), std::ios::binary) << text;
    }
    // The tips each new showing starts with, `count` showings in a row.
    std::vector<std::string> FirstTips(int count)
    {
        std::vector<std::string> out;
        // Each round builds a new object and drops it at once. Only the profile links the
        // showings, which is just what the test wants to see.
        for (int i = 0; i < count; ++i) out.push_back(Text(CTipoftheDay(tips_.c_str()).m_strTip));
        return out;
    }
    // The unusual default tells a key that was never written from one stored as 0.
    int StoredInt(const char16_t* key, int def = -12345)
    {
        return static_cast<int>(::GetPrivateProfileInt(u"Tip", key, def, ini_.c_str()));
    }
    void Store(const char16_t* key, const char16_t* value)
    {
        ::WritePrivateProfileString(u"Tip", key, value, ini_.c_str());
    }

    std::u16string ini_;
    std::u16string tips_;
    CWinApp app_{u"TipOfTheDayTest"};
};

// Three lines count as tips. The comment, the empty lines and the lines that start with a space or
// a tab do not; one tip has a tab inside and another ends in "\r\n", to show how both are cleaned
// up.
const std::string kFixture = "; the tips of the program\n"
                             "\n"
                             "First tip\tuses a tab\n"
                             "   an indented line is no tip\n"
                             "\tnor is one that starts with a tab\n"
                             "Second tip\r\n"
                             "\r\n"
                             "Third tip\n";

TEST_F(TipOfTheDayTest, TipsAreTheLinesThatAreNoCommentsAndGoRoundFromTheLastToTheFirst)
{
    WriteTips(kFixture);
    CTipoftheDay tip(tips_.c_str());
    std::vector<std::string> seen{Text(tip.m_strTip)};
    // Four steps from the first tip go past the third, so the list must wrap: the fourth entry is
    // the first tip again. The inner tab has become a space and no carriage return is left.
    for (int i = 0; i < 4; ++i) {
        tip.GetNextTipString();
        seen.push_back(Text(tip.m_strTip));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"First tip uses a tab", "Second tip", "Third tip", "First tip uses a tab",
                                              "Second tip"}));
}

TEST_F(TipOfTheDayTest, EachShowingGoesOnWhereTheLastStoppedUntilTheFileChanges)
{
    WriteTips(kFixture);
    // The fourth showing wraps to the first tip, so after it the stored place lies inside the old
    // file.
    EXPECT_EQ(FirstTips(4), (std::vector<std::string>{"First tip uses a tab", "Second tip", "Third tip",
                                                      "First tip uses a tab"}));
    // A new file (another modification time) starts at its first tip.
    WriteTips("New one\nNew two\n");
    // Both writes can fall within one tick of the file's clock, so the time is pushed five seconds
    // ahead to make it surely different from the stored stamp.
    const auto later = std::filesystem::file_time_type::clock::now() + std::chrono::seconds(5);
    std::filesystem::last_write_time(vesk::Utf16ToUtf8(tips_), later);
    EXPECT_EQ(FirstTips(2), (std::vector<std::string>{"New one", "New two"}));
}

TEST_F(TipOfTheDayTest, ASavedPlaceThatCannotBeALineStartGivesTheFirstTip)
{
    WriteTips(kFixture);
    { CTipoftheDay first(tips_.c_str()); } // stores the stamp and a place
    // Each place is one that no tip can start at; "3", for example, lies within the opening
    // comment line.
    struct Case {
        const char16_t* pos;
        const char* why;
    } cases[] = {
        {u"-40", "negative"},
        {u"100000", "past the end"},
        {u"3", "inside a line"},
        {u"abc", "not a number"},
    };
    // The file is not touched in this loop, so its stamp still matches and only the place can
    // cause the return to the first tip.
    for (const Case& c : cases) {
        Store(u"FilePos", c.pos);
        EXPECT_EQ(Text(CTipoftheDay(tips_.c_str()).m_strTip), "First tip uses a tab") << c.why;
    }
}

TEST_F(TipOfTheDayTest, LongLinesAreCutAndFilesWithoutTipsEndTheSearch)
{
    // The rest of a line past 999 characters is never a tip of its own.
    WriteTips(std::string(1500, 'x') + "\nshort\n");
    CTipoftheDay tip(tips_.c_str());
    EXPECT_EQ(tip.m_strTip.GetLength(), CTipoftheDay::kMaxTipLength);
    tip.GetNextTipString();
    // The first line has 1500 characters and only its start is kept. The next step must skip the
    // remaining x's and land on the following line.
    EXPECT_EQ(Text(tip.m_strTip), "short");

    // Comments only, an empty file and empty lines only: with nothing to find, a search that wraps
    // round must still stop, both on opening and on a further step.
    for (const std::string& text : {std::string(";only\n\n  comments\n"), std::string(), std::string("\n\n\n")}) {
        WriteTips(text);
        CTipoftheDay none(tips_.c_str());
        EXPECT_TRUE(none.m_strTip.IsEmpty()) << "no tip in " << text.size() << " bytes";
        none.GetNextTipString();
        EXPECT_TRUE(none.m_strTip.IsEmpty());
    }
    // Binary bytes are read as text of the code page, never past the line.
    WriteTips(std::string("\x01\x02\xff\xfe tip\n", 8));
    // The count of 8 takes the four odd bytes and " tip" but not the line feed, so this line is
    // ended by the end of the file.
    EXPECT_FALSE(CTipoftheDay(tips_.c_str()).m_strTip.IsEmpty());
}

TEST_F(TipOfTheDayTest, TheDialogStepsOnAndCloseKeepsTheStartUpChoice)
{
    WriteTips(kFixture);
    // Stored before the dialog object is built, because the constructor reads the choice; the 1
    // also makes the later 0 a real change.
    Store(u"StartUp", u"1");
    CTipoftheDay tip(tips_.c_str());
    EXPECT_EQ(tip.m_bShowAtStartup, 1);
    bool nextEnabled = false;
    std::string afterNext;
    const auto snapshots = std::filesystem::path(VESK_SOURCE_DIR) / "build" / "test" / "snapshots";
    std::filesystem::create_directories(snapshots);
    // Runs while DoModal below is waiting. SendMessage returns only after the dialog has handled
    // the click, so the new tip can be read right after it.
    modal_step::WhenUp(TipDialog, [&](HWND dialog) {
        nextEnabled = ::IsWindowEnabled(::GetDlgItem(dialog, CTipoftheDay::IDC_NEXTTIP)) != FALSE;
        ::SendMessage(dialog, WM_COMMAND, MAKEWPARAM(CTipoftheDay::IDC_NEXTTIP, BN_CLICKED),
                      reinterpret_cast<LPARAM>(::GetDlgItem(dialog, CTipoftheDay::IDC_NEXTTIP)));
        afterNext = Text(tip.m_strTip);
        // Lets the dialog paint the second tip before the picture is taken.
        dt::PumpUntilIdle();
        dt::SaveWindowPng(dialog, (snapshots / "tip_of_the_day.png").string());
        ::CheckDlgButton(dialog, CTipoftheDay::IDC_STARTUP, BST_UNCHECKED);
        ::SendMessage(dialog, WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(tip.DoModal(), IDOK);
    EXPECT_TRUE(nextEnabled);
    EXPECT_EQ(afterNext, "Second tip");
    // The box was unticked just before OK, so the 1 stored at the start must have been replaced.
    EXPECT_EQ(StoredInt(u"StartUp"), 0) << "unticking and closing stores 0";
}

TEST_F(TipOfTheDayTest, WithoutAFileTheDialogSaysSoAndNextIsDisabled)
{
    CTipoftheDay tip(P("missing/_tips.info").c_str());
    // The text takes the place of a tip, so the dialog still has something to show.
    EXPECT_EQ(Text(tip.m_strTip), "Tips file does not exist in the prescribed directory");
    // Starts as true, so the check fails if the step never runs.
    bool nextEnabled = true;
    modal_step::WhenUp(TipDialog, [&](HWND dialog) {
        nextEnabled = ::IsWindowEnabled(::GetDlgItem(dialog, CTipoftheDay::IDC_NEXTTIP)) != FALSE;
        ::SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(tip.DoModal(), IDCANCEL);
    EXPECT_FALSE(nextEnabled);
    // The default comes back, which shows that the key was not written at all.
    EXPECT_EQ(StoredInt(u"FilePos"), -12345) << "no file, no place";
}

} // namespace
