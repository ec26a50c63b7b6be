// The Colors dialog driven with injected input: elements nobody registered
// in this run are not listed yet stay in the scheme (their keyword maps keep
// them), colours are edited on copies that only OK applies, the selection
// colours change at once, and background elements show as such.
#include "tests/controls/ModalStep.h"
#include "tests/languages/TagFixture.h"

#include "editor/dialogs/CSyntaxColor1.h"
#include "editor/lines/CSyntaxColorItem.h"
#include "editor/lines/SyntaxColors.h"

#include "platform/base/collections.h"
#include "platform/base/utf.h"
#include "platform/display/HeadlessTest.h"
#include "platform/win/controls/stdctrls.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

namespace test = vesk::display::test;

namespace {

// Tells modal_step::WhenUp when to start: null until the window in front is titled exactly
// "Colors", so another window is not taken for the dialog.
HWND ColorsUp()
{
    const HWND dialog = ::GetForegroundWindow();
    char16_t title[40] = {};
    if (dialog) ::GetWindowText(dialog, title, 40);
    return std::u16string(title) == u"Colors" ? dialog : nullptr;
}

// The answer FakeChooser gives; a test sets it before each click on a colour button.
COLORREF g_nextColor = 0;
// Stands in for the colour picker and returns true as if the user had confirmed, so no second
// modal window opens over the dialog.
bool FakeChooser(CWnd*, COLORREF& color)
{
    color = g_nextColor;
    return true;
}

// The scheme, the keyword maps, the chooser and the selection colour are shared by the whole
// process. The fixture therefore saves what it changes and puts it back after each test.
class SyntaxColorDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureBuiltinSyntaxColors();
        // An element read from the colour file that no language asked for,
        // still named by a keyword map.
        orphan_ = new CSyntaxColorItem(u"old words", u"old words", RGB(1, 2, 3), 1);
        // Zero marks the element as asked for by nobody, which is what keeps it off the dialog's
        // list.
        orphan_->m_nRegistered = 0;
        SetSyntaxColor(orphan_, u"old words");
        // The map holds the bare pointer, so deleting the element while the map still names it
        // would leave the pointer dangling.
        keywords_.SetAt(u"legacy", orphan_);
        RegisterKeywordMap(&keywords_);
        savedChooser_ = CSyntaxColor1::s_chooseColor;
        CSyntaxColor1::s_chooseColor = FakeChooser;
        savedSelectionBack_ = g_selectionBackColor;
        plainColor_ = SyntaxPlainText()->m_color;
    }
    void TearDown() override
    {
        modal_step::Disarm();
        CSyntaxColor1::s_chooseColor = savedChooser_;
        g_selectionBackColor = savedSelectionBack_;
        SyntaxPlainText()->m_color = plainColor_;
        UnregisterKeywordMap(&keywords_);
        // Deletes the element only if the scheme still holds this very object. By now the keyword
        // map is unregistered, and the key goes before the object, so neither leads to freed
        // memory.
        if (FindSyntaxColor(u"old words") == orphan_) {
            SyntaxColorMap().RemoveKey(u"old words");
            delete orphan_;
        }
    }
    // Runs the dialog; `act` works on it before OK or Cancel.
    int Run(std::function<void(HWND, CSyntaxColor1&)> act, bool ok)
    {
        CSyntaxColor1 dialog;
        // Armed before DoModal, which blocks until the step clicks a button. The step can use the
        // dialog object by reference because both live in this call.
        modal_step::WhenUp(ColorsUp, [&](HWND d) {
            if (act) act(d, dialog);
            test::PumpUntilIdle();
            ::SendMessage(::GetDlgItem(d, ok ? IDOK : IDCANCEL), BM_CLICK, 0, 0);
        });
        const int result = static_cast<int>(dialog.DoModal());
        modal_step::Disarm();
        return result;
    }
    // Returns a set, as the tests ask which names are offered and not in what order.
    static std::set<std::string> Listed(HWND d)
    {
        std::set<std::string> names;
        const HWND list = ::GetDlgItem(d, CSyntaxColor1::IDC_ELEMENTS);
        const int n = static_cast<int>(::SendMessage(list, LB_GETCOUNT, 0, 0));
        for (int i = 0; i < n; ++i) {
            char16_t text[200] = {};
            ::SendMessage(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
            names.insert(vesk::Utf16ToUtf8(text));
        }
        return names;
    }
    static void Select(HWND d, const char16_t* name)
    {
        const HWND list = ::GetDlgItem(d, CSyntaxColor1::IDC_ELEMENTS);
        // Starting at -1 searches the whole list. LB_SETCURSEL sends no notification, so
        // LBN_SELCHANGE is sent by hand afterwards; without it the dialog would not learn of the
        // new selection.
        const int i = static_cast<int>(::SendMessage(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                                     reinterpret_cast<LPARAM>(name)));
        ::SendMessage(list, LB_SETCURSEL, i, 0);
        ::SendMessage(d, WM_COMMAND, MAKEWPARAM(CSyntaxColor1::IDC_ELEMENTS, LBN_SELCHANGE),
                      reinterpret_cast<LPARAM>(list));
    }

    CSyntaxColorItem* orphan_ = nullptr;
    CMapStringToPtr keywords_;
    bool (*savedChooser_)(CWnd*, COLORREF&) = nullptr;
    COLORREF savedSelectionBack_ = 0;
    COLORREF plainColor_ = 0;
};

} // namespace

TEST_F(SyntaxColorDialogTest, UnregisteredElementsAreHiddenNotDeleted)
{
    std::set<std::string> listed;
    bool fontHidden = false, caseHidden = false;
    std::string selected;
    Run(
        [&](HWND d, CSyntaxColor1& dialog) {
            listed = Listed(d);
            fontHidden = !::IsWindowVisible(::GetDlgItem(d, CSyntaxColor1::IDC_FONT));
            caseHidden = !::IsWindowVisible(::GetDlgItem(d, CSyntaxColor1::IDC_CASE_SENSITIVE));
            // Nothing has been selected by the test yet, so this is the element the dialog chooses
            // on opening.
            if (CSyntaxColorItem* e = dialog.SelectedElement()) selected = vesk::Utf16ToUtf8(e->m_strName.GetString());
        },
        true);
    EXPECT_EQ(listed.count("old words"), 0u);
    EXPECT_EQ(listed.count("plain text"), 1u);
    EXPECT_EQ(listed.count("line comment"), 1u);
    EXPECT_EQ(listed.count("$controls text"), 0u); // "$" names are internal
    EXPECT_EQ(listed.count("background window"), 1u);
    EXPECT_TRUE(fontHidden);
    EXPECT_TRUE(caseHidden);
    EXPECT_EQ(selected, "plain text");
    // Still in the scheme and still in the keyword map that uses it.
    EXPECT_EQ(FindSyntaxColor(u"old words"), orphan_);
    // Compares pointers: the map must still lead to the same object, not to an equal copy, even
    // after OK has applied the colours.
    void* value = nullptr;
    ASSERT_TRUE(keywords_.Lookup(u"legacy", value));
    EXPECT_EQ(value, orphan_);
}

// A keyword map or a script that looks an element of the colour file up by
// name uses it: from then on the dialog offers it.
TEST_F(SyntaxColorDialogTest, ALookupOfAnElementNoLanguageMadeRegistersIt)
{
    // The order matters: a lookup registers the element for good, so the round without one has to
    // come first.
    for (const bool lookedUp : {false, true}) {
        if (lookedUp) {
            // The different capitals show that names are found regardless of case.
            ASSERT_EQ(FindSyntaxColor(u"Old Words"), orphan_);
        }
        std::set<std::string> listed;
        Run([&](HWND d, CSyntaxColor1&) { listed = Listed(d); }, true);
        EXPECT_EQ(listed.count("old words"), lookedUp ? 1u : 0u) << lookedUp;
        // Both rounds close with OK, which must leave an element nobody edited at its colour,
        // listed or not.
        EXPECT_EQ(orphan_->m_color, RGB(1, 2, 3));
    }
    // A name the scheme lacks gives null and is not added by being looked up.
    EXPECT_EQ(FindSyntaxColor(u"not in the scheme"), nullptr);
}

TEST_F(SyntaxColorDialogTest, OnlyOkAppliesElementColoursTheSelectionColourChangesAtOnce)
{
    // Plain text starts at black, which is 0. After Cancel it is still 0, after OK it has the
    // chosen colour.
    struct Case {
        bool ok;
        COLORREF plainAfter;
    } const cases[] = {{false, 0}, {true, RGB(10, 20, 30)}};
    for (const Case& c : cases) {
        // Both colours are reset in each round, so the second does not pass on what the first left
        // behind.
        SyntaxPlainText()->m_color = RGB(0, 0, 0);
        g_selectionBackColor = RGB(200, 200, 200);
        Run(
            [&](HWND d, CSyntaxColor1& dialog) {
                Select(d, u"plain text");
                g_nextColor = RGB(10, 20, 30);
                ::SendMessage(::GetDlgItem(d, CSyntaxColor1::IDC_COLOR), BM_CLICK, 0, 0);
                // The sample already shows the new colour although the scheme has not been
                // touched: it draws from the edited copy.
                EXPECT_EQ(dialog.GetSampleTextColor(), RGB(10, 20, 30));
                g_nextColor = RGB(1, 99, 1);
                ::SendMessage(::GetDlgItem(d, CSyntaxColor1::IDC_HILIGHT_COLOR), BM_CLICK, 0, 0);
            },
            c.ok);
        EXPECT_EQ(SyntaxPlainText()->m_color, c.plainAfter) << c.ok;
        // The same value is expected in both rounds, since Cancel does not take the selection
        // colour back.
        EXPECT_EQ(g_selectionBackColor, RGB(1, 99, 1)) << c.ok;
    }
}

TEST_F(SyntaxColorDialogTest, ABackgroundElementShowsAsBackground)
{
    std::string text;
    COLORREF back = 0;
    Run(
        [&](HWND d, CSyntaxColor1& dialog) {
            Select(d, u"background margin");
            // Read before the next selection replaces the sample.
            text = vesk::Utf16ToUtf8(dialog.GetSampleText().GetString());
            back = dialog.GetSampleBackColor();
            Select(d, u"line comment");
        },
        false);
    EXPECT_EQ(text, "Background Color");
    // For such an element the single stored colour fills the sample's background instead of
    // colouring its text.
    EXPECT_EQ(back, FindSyntaxColor(u"background margin")->m_color);
}
