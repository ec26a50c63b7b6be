// The Tab Options dialog driven with injected input: the size fields' clamp
// (36 the largest), the rule that forces the indent row's spaces box, the
// auto-indent buttons enabling the indent boxes, the brace style bits, and
// the one reader and writer of the "TabInfo" settings.
#include "tests/controls/ModalStep.h"
#include "tests/platform/base/TempTree.h"

#include "app/templates/CEditorMultiDocTemplate.h"
#include "editor/dialogs/CTabStops.h"

#include "platform/base/utf.h"
#include "platform/base/wstring.h"
#include "platform/display/HeadlessTest.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/controls/stdctrls.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace test = vesk::display::test;

namespace {

HWND TabOptionsUp()
{
    const HWND dialog = ::GetForegroundWindow();
    char16_t title[80] = {};
    if (dialog) ::GetWindowText(dialog, title, 80);
    return std::u16string(title).rfind(u"Tab Options", 0) == 0 ? dialog : nullptr;
}

bool IsChecked(HWND d, int id) { return ::SendMessage(::GetDlgItem(d, id), BM_GETCHECK, 0, 0) == BST_CHECKED; }
bool IsEnabled(HWND d, int id) { return ::IsWindowEnabled(::GetDlgItem(d, id)) != FALSE; }
void ClickButton(HWND d, int id) { ::SendMessage(::GetDlgItem(d, id), BM_CLICK, 0, 0); }
void SetField(HWND d, int id, const char16_t* text) { ::SetWindowText(::GetDlgItem(d, id), text); }

class TabStopsTest : public TempTree {
protected:
    void SetUp() override
    {
        TempTree::SetUp();
        app_.m_pszProfileName = _wcsdup(P("Vesk Pro.ini").c_str());
        saved_ = g_tabStops;
        g_tabStops = TabStopSettings();
    }
    void TearDown() override
    {
        modal_step::Disarm();
        g_tabStops = saved_;
        TempTree::TearDown();
    }
    // Runs the dialog; `act` works on it, then OK (or Cancel). The dialog's
    // result.
    int Run(std::function<void(HWND)> act, bool ok = true, const char16_t* typeName = nullptr)
    {
        modal_step::WhenUp(TabOptionsUp, [&](HWND d) {
            title_.assign(256, u'\0');
            title_.resize(::GetWindowText(d, title_.data(), 256));
            focusOnTabSize_ = ::GetFocus() == ::GetDlgItem(d, CTabStops::IDC_TAB_SIZE);
            if (act) act(d);
            test::PumpUntilIdle();
            ClickButton(d, ok ? IDOK : IDCANCEL);
        });
        CTabStops dialog;
        if (typeName) dialog.m_strTypeName = typeName;
        const int result = static_cast<int>(dialog.DoModal());
        modal_step::Disarm();
        return result;
    }

    CWinApp app_{u"TabStopsTest"};
    TabStopSettings saved_;
    std::u16string title_;
    bool focusOnTabSize_ = false;
};

} // namespace

TEST_F(TabStopsTest, SizesOutsideOneTo36BecomeFour)
{
    struct Case {
        const char16_t* typed;
        int stored;
    } const cases[] = {
        {u"0", 4}, {u"37", 4}, {u"36", 36}, {u"abc", 4}, {u"-3", 4}, {u"8", 8}, {u"", 4}, {u"99999999999", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(vesk::Utf16ToUtf8(c.typed));
        g_tabStops = TabStopSettings();
        ASSERT_EQ(Run([&](HWND d) {
                      SetField(d, CTabStops::IDC_TAB_SIZE, c.typed);
                      SetField(d, CTabStops::IDC_INDENT_SIZE, c.typed);
                  }),
                  IDOK);
        EXPECT_EQ(g_tabStops.tabSize, c.stored);
        EXPECT_EQ(g_tabStops.indentSize, c.stored);
    }
}

TEST_F(TabStopsTest, AnIndentThatDiffersFromTheTabIsForcedToSpaces)
{
    bool forcedOn = false, forcedDisabled = false, freedAgain = false, tabForces = false;
    Run([&](HWND d) {
        EXPECT_TRUE(focusOnTabSize_);
        SetField(d, CTabStops::IDC_INDENT_SIZE, u"2");
        forcedOn = IsChecked(d, CTabStops::IDC_INDENT_SPACES);
        forcedDisabled = !IsEnabled(d, CTabStops::IDC_INDENT_SPACES);
        // A click on the disabled box changes nothing.
        test::Click(::GetDlgItem(d, CTabStops::IDC_INDENT_SPACES), POINT{4, 4});
        test::PumpUntilIdle();
        forcedOn = forcedOn && IsChecked(d, CTabStops::IDC_INDENT_SPACES);
        SetField(d, CTabStops::IDC_INDENT_SIZE, u"4");
        freedAgain = IsEnabled(d, CTabStops::IDC_INDENT_SPACES);
        // Tabs typed as spaces take the indent with them.
        ClickButton(d, CTabStops::IDC_INDENT_SPACES);
        ClickButton(d, CTabStops::IDC_TAB_SPACES);
        tabForces = IsChecked(d, CTabStops::IDC_INDENT_SPACES) && !IsEnabled(d, CTabStops::IDC_INDENT_SPACES);
    });
    EXPECT_TRUE(forcedOn);
    EXPECT_TRUE(forcedDisabled);
    EXPECT_TRUE(freedAgain);
    EXPECT_TRUE(tabForces);
    EXPECT_EQ(g_tabStops.tabsAsSpaces, 1);
    EXPECT_EQ(g_tabStops.indentSpaces, 1);
}

// A size typed digit by digit passes through values that force the indent
// row's box ("3" on the way to "37" or "4"); the tick goes with the rule and
// the user's own choice comes back, ticked or not.
TEST_F(TabStopsTest, ATickForcedOnTheWayToASizeIsNotKept)
{
    struct Case {
        int indentSpaces;     // the stored choice
        const char16_t* last; // what the tab size field ends with
    } const cases[] = {{0, u"37"}, {0, u"4"}, {1, u"37"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(vesk::Utf16ToUtf8(c.last) + " from " + std::to_string(c.indentSpaces));
        g_tabStops = TabStopSettings();
        g_tabStops.indentSpaces = c.indentSpaces;
        bool shownAgain = false;
        ASSERT_EQ(Run([&](HWND d) {
                      SetField(d, CTabStops::IDC_TAB_SIZE, u"3");
                      SetField(d, CTabStops::IDC_TAB_SIZE, c.last);
                      shownAgain = IsEnabled(d, CTabStops::IDC_INDENT_SPACES) &&
                                   IsChecked(d, CTabStops::IDC_INDENT_SPACES) == (c.indentSpaces != 0);
                  }),
                  IDOK);
        EXPECT_TRUE(shownAgain);
        EXPECT_EQ(g_tabStops.tabSize, 4);
        EXPECT_EQ(g_tabStops.indentSpaces, c.indentSpaces);
        EXPECT_EQ(g_tabStops.tabsAsSpaces, 0);
    }
    // A choice the user makes while the box is free is the one that comes back.
    g_tabStops = TabStopSettings();
    ASSERT_EQ(Run([&](HWND d) {
                  ClickButton(d, CTabStops::IDC_INDENT_SPACES);
                  SetField(d, CTabStops::IDC_INDENT_SIZE, u"2");
                  SetField(d, CTabStops::IDC_INDENT_SIZE, u"4");
              }),
              IDOK);
    EXPECT_EQ(g_tabStops.indentSpaces, 1);
}

TEST_F(TabStopsTest, OnlyTheSmartModesEnableTheIndentBoxes)
{
    g_tabStops.autoIndentOption = 2;
    bool enabledAtOpen = false, disabledBySimple = false;
    Run([&](HWND d) {
        enabledAtOpen = IsEnabled(d, CTabStops::IDC_OPEN_BRACE) && IsEnabled(d, CTabStops::IDC_COMMENTS);
        ClickButton(d, CTabStops::IDC_AUTO_SIMPLE);
        disabledBySimple = !IsEnabled(d, CTabStops::IDC_OPEN_BRACE) && !IsEnabled(d, CTabStops::IDC_CASE_LABELS) &&
                           IsChecked(d, CTabStops::IDC_AUTO_SIMPLE) && !IsChecked(d, CTabStops::IDC_AUTO_RELATIVE);
    });
    EXPECT_TRUE(enabledAtOpen);
    EXPECT_TRUE(disabledBySimple);
    EXPECT_EQ(g_tabStops.autoIndentOption, 1);

    // A type without auto indentation: no button checked or enabled, the mode kept.
    g_tabStops.autoIndentOption = -1;
    bool noneOffered = false;
    Run([&](HWND d) {
        noneOffered = !IsEnabled(d, CTabStops::IDC_AUTO_NONE) && !IsChecked(d, CTabStops::IDC_AUTO_RELATIVE) &&
                      !IsEnabled(d, CTabStops::IDC_OPEN_BRACE);
    });
    EXPECT_TRUE(noneOffered);
    EXPECT_EQ(g_tabStops.autoIndentOption, -1);
}

TEST_F(TabStopsTest, TheBraceStyleBitsAndCancel)
{
    struct Case {
        int start;
        std::vector<int> clicks;
        int stored;
    } const cases[] = {
        {1, {}, 1},
        {1, {CTabStops::IDC_KR}, 2},                          // K&R clears BSD
        {1, {CTabStops::IDC_BSD}, 2},                         // neither: K&R
        {2, {CTabStops::IDC_BSD, CTabStops::IDC_AUTO_STYLE}, 5},
        {5, {CTabStops::IDC_BSD, CTabStops::IDC_KR}, 6},
    };
    for (const Case& c : cases) {
        g_tabStops.indentStyle = c.start;
        Run([&](HWND d) {
            for (int id : c.clicks) ClickButton(d, id);
        });
        EXPECT_EQ(g_tabStops.indentStyle, c.stored) << c.start;
    }
    // Cancel leaves the values as the caller set them.
    g_tabStops.indentStyle = 1;
    g_tabStops.tabSize = 8;
    EXPECT_EQ(Run([](HWND d) {
                  ClickButton(d, CTabStops::IDC_KR);
                  SetField(d, CTabStops::IDC_TAB_SIZE, u"3");
              },
              false),
              IDCANCEL);
    EXPECT_EQ(g_tabStops.indentStyle, 1);
    EXPECT_EQ(g_tabStops.tabSize, 8);
    // The type's name goes into the title.
    Run(nullptr, false, u"Java");
    EXPECT_EQ(vesk::Utf16ToUtf8(title_), "Tab Options for Java");
}

TEST_F(TabStopsTest, TheElevenKeysAreReadAndWrittenInOnePlace)
{
    // Defaults without a settings file; TabSpaceOption 1 means real tabs.
    EXPECT_EQ(CTabStops::ReadDefaults(), TabStopSettings());
    TabStopSettings s;
    s.tabSize = 8;
    s.indentSize = 2;
    s.indentOpenBrace = 1;
    s.indentCloseBrace = 1;
    s.autoIndentOption = 3;
    s.tabsAsSpaces = 1;
    s.indentSpaces = 1;
    s.indentComment = 0;
    s.convertEntireLine = 1;
    s.indentCaseLabel = 1;
    s.indentStyle = 6;
    CTabStops::WriteDefaults(s);
    EXPECT_EQ(app_.GetProfileInt(u"TabInfo", u"TabSpaceOption", -5), 0);
    EXPECT_EQ(app_.GetProfileInt(u"TabInfo", u"ConvertEntireLine", -5), 1);
    EXPECT_EQ(CTabStops::ReadDefaults(), s);
    // New editor types start from the same values.
    const EditorTabSettings t = ReadDefaultTabSettings();
    EXPECT_EQ(t[EditorTabSettings::tabWidth], 8);
    EXPECT_EQ(t[EditorTabSettings::indentWidth], 2);
    EXPECT_EQ(t[EditorTabSettings::useSpacesForTab], 1);
    EXPECT_EQ(t[EditorTabSettings::autoIndentOption], 3);
    EXPECT_EQ(t[EditorTabSettings::indentComment], 0);
    EXPECT_EQ(t[EditorTabSettings::indentStyle], 6);
}
