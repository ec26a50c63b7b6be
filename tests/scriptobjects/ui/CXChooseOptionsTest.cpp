// The option chooser as scripts open it through Host.chooseOptions: the
// rows and their first checks, clicks on the boxes and the space key with
// one or several choices, "Check All" and "Clear All", the "Aux" button,
// the change callbacks that rename options, the flags that come back after
// OK, and bad arguments.
#include "scriptobjects/ui/CXChooseOptions.h"

#include "tests/scriptobjects/ui/ChoiceDialogScript.h"

#include "app/shared/CXAssociation.h"
#include "app/shared/ScriptParams.h"
#include "platform/base/utf.h"
#include "platform/display/HeadlessTest.h"
#include "platform/win/controls/stdctrls.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

namespace dt = vesk::display::test;
using choice_script::Command;
using choice_script::Rows;
using choice_script::WhenUp;

// One digit per row: 1 checked, 0 not.
std::string Checks(CItemCheckListBox& list)
{
    // Asks the list itself, so the result also shows checks that a click on another row has taken
    // away.
    std::string out;
    for (int row = 0; row < list.GetCount(); ++row) out += std::to_string(list.GetCheck(row));
    return out;
}

// Uses real mouse input rather than setting the check, so the list's own click handling and the
// single-choice rule run. Pumping until idle lets the change finish before the caller reads the
// checks.
void ClickBox(CItemCheckListBox& list, int row)
{
    CRect item;
    list.GetItemRect(row, &item);
    // Four pixels in from the left edge hits the box rather than the text; the vertical centre
    // keeps the click inside the row.
    dt::Click(list.m_hWnd, {item.left + 4, item.CenterPoint().y});
    dt::PumpUntilIdle();
}

// The space key goes to the window with the focus and acts on the current row, so both the
// selection and the focus are set before the key is pressed.
void PressSpaceOn(CXChooseOptions& dialog, int row)
{
    dialog.GetList().SetCurSel(row);
    ::SetFocus(dialog.GetList().m_hWnd);
    dt::Press(VK_SPACE);
    choice_script::PumpThrough(dialog);
}

// Gives each test four options: three plain texts and, at row 1, an association whose key "Link"
// and value 7 differ, so a test can tell which of the two is shown or passed on.
class ChooseOptions : public ::testing::Test {
protected:
    void SetUp() override
    {
        options = new CXList;
        options->AddString(u"Compile");
        auto* link = new CXAssociation;
        VARIANT seven;
        VariantInit(&seven);
        seven.vt = VT_I4;
        seven.lVal = 7;
        link->SetValue(u"Link", &seven);
        options->AddObject(link->GetIDispatch(FALSE), false);
        options->AddString(u"Deploy");
        options->AddString(u"Test");
    }
    void TearDown() override
    {
        choice_script::Release(options);
        dt::PumpUntilIdle();
    }
    // The scripts reach the fixture's list under the name `options`, so a change the chooser makes
    // to it can be checked from C++ afterwards.
    std::u16string Run(const std::u16string& code) { return choice_script::Run(code, {{u"options", options}}); }

    CXList* options = nullptr;
};

// Each case opens a fresh chooser, notes its first checks, acts, notes the checks again and closes
// it. The flags the script gets are then compared with the last checks, except after Cancel, which
// answers empty. The single-choice cases that start as "1010" show that two checks from the list
// are kept until a click or key changes them.
TEST_F(ChooseOptions, ClicksKeysAndTheAllButtonsSetTheFlagsThatComeBack)
{
    // The checks list gives row 0 and 2 their checks (a fifth entry has no
    // row); `multiple` off keeps at most one row checked.
    const std::u16string checks = u"var c = Host.newList(); c.addTail(true); c.addTail(0); c.addTail(1);"
                                  u" c.addTail(false); c.addTail(true);";
    const struct {
        const char* what;
        // Joined straight onto the word `options` in the script, so it has to begin with a comma.
        const char16_t* arguments; // after the options
        const char* start;
        std::function<void(CXChooseOptions&)> act;
        const char* end;
        // One boolean per row in row order, however many entries the checks list had: five entries
        // still give four flags.
        const char16_t* answer;
        // Cases that leave this out close with OK; the cancel case shows that checks made before
        // Cancel are dropped from the answer.
        int close = IDOK;
    } cases[] = {
        {"a click on a box", u", c", "1010", [](CXChooseOptions& d) { ClickBox(d.GetList(), 1); }, "1110",
         u"[boolean:true,boolean:true,boolean:true,boolean:false]"},
        {"a second click takes the check off", u", c", "1010", [](CXChooseOptions& d) { ClickBox(d.GetList(), 2); },
         "1000", u"[boolean:true,boolean:false,boolean:false,boolean:false]"},
        {"the space key", u", c", "1010", [](CXChooseOptions& d) { PressSpaceOn(d, 3); }, "1011",
         u"[boolean:true,boolean:false,boolean:true,boolean:true]"},
        {"one choice: a click unchecks the others", u", c, null, false", "1010",
         [](CXChooseOptions& d) { ClickBox(d.GetList(), 3); }, "0001",
         u"[boolean:false,boolean:false,boolean:false,boolean:true]"},
        {"one choice: the space key too", u", c, null, false", "1010",
         [](CXChooseOptions& d) { PressSpaceOn(d, 1); }, "0100",
         u"[boolean:false,boolean:true,boolean:false,boolean:false]"},
        {"one choice: unchecking the only check leaves none", u", null, null, false", "0000",
         [](CXChooseOptions& d) {
             // The first click turns "0000" into "0010" and the second takes it back to "0000", so
             // single choice does not force one row to stay checked.
             ClickBox(d.GetList(), 2);
             ClickBox(d.GetList(), 2);
         },
         "0000", u"[boolean:false,boolean:false,boolean:false,boolean:false]"},
        {"check all, even with one choice", u", c, null, false", "1010",
         [](CXChooseOptions& d) { Command(d, CXChooseOptions::IDC_CHECK_ALL); }, "1111",
         u"[boolean:true,boolean:true,boolean:true,boolean:true]"},
        {"clear all", u", c", "1010", [](CXChooseOptions& d) { Command(d, CXChooseOptions::IDC_CLEAR_ALL); },
         "0000", u"[boolean:false,boolean:false,boolean:false,boolean:false]"},
        {"cancel", u", c", "1010", [](CXChooseOptions& d) { Command(d, CXChooseOptions::IDC_CHECK_ALL); }, "1111",
         u"empty", IDCANCEL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string rows, start, end, prompt;
        // The step has to be waiting before Run, because the script call blocks in the modal
        // dialog until the step closes it. The results are therefore compared after Run has
        // returned.
        WhenUp<CXChooseOptions>(u"Steps", [&](CXChooseOptions& dialog) {
            rows = Rows(dialog.GetList());
            start = Checks(dialog.GetList());
            CString text;
            dialog.GetDlgItemText(CXChooseOptions::IDC_PROMPT, text);
            prompt = vesk::Utf16ToUtf8(text.GetString());
            c.act(dialog);
            end = Checks(dialog.GetList());
            ::SendMessage(dialog.m_hWnd, WM_COMMAND, c.close, 0);
        });
        // The script text in front defines `c` for all cases; those that pass null in its place
        // leave it unused.
        EXPECT_EQ(Run(checks + u"show(Host.chooseOptions('Steps', 'Which steps?', options" + c.arguments + u"))"),
                  c.answer);
        EXPECT_EQ(rows, "Compile|Link|Deploy|Test") << "an association shows its key";
        EXPECT_EQ(prompt, "Which steps?");
        EXPECT_EQ(start, c.start);
        EXPECT_EQ(end, c.end);
    }
}

// Clicks all four rows once and follows what the callbacks do. The callback gets the row index and
// the option itself: for row 1 that is the association, whose key is logged as "Link" and whose
// value 7 goes into the new text "Linked 7".
TEST_F(ChooseOptions, AChangeCallbackRenamesItsOptionAndTheFirstOptionHasNone)
{
    // Callbacks for rows 0, 1 and 3; row 2's entry is no function. Row 3's
    // answers null, which changes nothing.
    std::string before, after, checks;
    WhenUp<CXChooseOptions>(u"Steps", [&](CXChooseOptions& dialog) {
        before = Rows(dialog.GetList());
        // Row 0 becomes checked without its callback being called, row 1 is renamed and loses its
        // new check, row 2 has no function to call, and row 3 keeps its check after a null answer.
        // That leaves "1011".
        for (int row : {0, 1, 2, 3}) ClickBox(dialog.GetList(), row);
        after = Rows(dialog.GetList());
        checks = Checks(dialog.GetList());
        Command(dialog, IDOK);
    });
    const std::u16string answer =
        Run(u"var calls = [];"
            u"function name(o) { return typeof o == 'object' ? o.key : o; }"
            u"var f = Host.newList();"
            u"f.addTail(function (i, o) { calls.push('first'); return 'Never'; });"
            u"f.addTail(function (i, o) { calls.push(i + ':' + name(o)); return 'Linked ' + o.value; });"
            u"f.addTail(5);"
            u"f.addTail(function (i, o) { calls.push(i + ':' + name(o)); return null; });"
            u"show(Host.chooseOptions('Steps', 'Which steps?', options, null, f)) + ' ' + calls.join(',')");
    // The call log has no "first" entry, which shows that the function given for row 0 was not
    // run. The row index counts from 0, as in "1:Link".
    EXPECT_EQ(answer, u"[boolean:true,boolean:false,boolean:true,boolean:true] 1:Link,3:Test");
    EXPECT_EQ(before, "Compile|Link|Deploy|Test");
    // The renamed row starts unchecked again.
    EXPECT_EQ(after, "Compile|Linked 7|Deploy|Test");
    EXPECT_EQ(checks, "1011");
    // The answer took the option's place in the caller's list.
    EXPECT_EQ(StringFromVariant(*options->GetAt(1), u""), u"Linked 7");
    // Still four entries: the new text replaced the association rather than being inserted beside
    // it.
    EXPECT_EQ(options->GetCount(), 4);
}

// The button needs a text that is not empty and a real function. Each of the last three cases
// takes one of these away and expects the button to be hidden.
TEST_F(ChooseOptions, AuxIsShownWithBothItsTextAndItsCallbackAndCallsIt)
{
    const struct {
        const char16_t* arguments;
        bool shown;
        const char16_t* calls;
    } cases[] = {
        {u"'More...', function () { ++calls; }", true, u"1"},
        {u"'More...'", false, u"0"},
        {u"'', function () { ++calls; }", false, u"0"},
        {u"'More...', 'not a function'", false, u"0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(vesk::Utf16ToUtf8(c.arguments));
        // Reset for each case, so a step that did not run cannot pass on the result of the case
        // before.
        bool shown = false;
        std::string text;
        WhenUp<CXChooseOptions>(u"Steps", [&](CXChooseOptions& dialog) {
            const HWND aux = ::GetDlgItem(dialog.m_hWnd, CXChooseOptions::IDC_AUX);
            shown = ::IsWindowVisible(aux);
            CString label;
            dialog.GetDlgItemText(CXChooseOptions::IDC_AUX, label);
            text = vesk::Utf16ToUtf8(label.GetString());
            // A hidden button is not pressed, so "0" in those cases shows that opening and
            // cancelling the chooser does not call the function by itself.
            if (shown) Command(dialog, CXChooseOptions::IDC_AUX);
            Command(dialog, IDCANCEL);
        });
        // The two nulls stand for no checks and no change callbacks, and true allows several
        // choices; the case's own arguments follow as the button's text and function.
        EXPECT_EQ(Run(u"var calls = 0; show(Host.chooseOptions('Steps', 'p', options, null, null, true, " +
                      std::u16string(c.arguments) + u")) + ' ' + calls"),
                  u"empty " + std::u16string(c.calls));
        EXPECT_EQ(shown, c.shown);
        // The label is compared for the visible button alone; a hidden one may hold any text.
        if (c.shown) {
            EXPECT_EQ(text, "More...");
        }
    }
}

TEST_F(ChooseOptions, OptionsThatAreNotAListAreRefusedAndOtherBadListsAreNone)
{
    bool opened = false;
    // Should the chooser open after all, this step cancels it, so the test fails on `opened`
    // instead of hanging in the modal loop.
    modal_step::WhenUp([] { return ::FindWindow(nullptr, u"Steps"); }, [&](HWND window) {
        opened = true;
        ::SendMessage(window, WM_COMMAND, IDCANCEL, 0);
    });
    const std::u16string refused = Run(u"show(Host.chooseOptions('Steps', 'p', 'Compile'))");
    // Searches for the message inside the answer, so text around it does not matter.
    EXPECT_NE(refused.find(u"Invalid parameter 3 in call to chooseOptions(). Expected List object"),
              std::u16string::npos)
        << vesk::Utf16ToUtf8(refused);
    EXPECT_FALSE(opened);

    // Checks and callbacks that are not lists count as none; an empty
    // options list gives an empty list of flags.
    std::string rows;
    WhenUp<CXChooseOptions>(u"Steps", [&](CXChooseOptions& dialog) {
        rows = Checks(dialog.GetList());
        // With 5 in place of the callbacks, the click still checks the row and raises no script
        // error.
        ClickBox(dialog.GetList(), 1);
        Command(dialog, IDOK);
    });
    EXPECT_EQ(Run(u"show(Host.chooseOptions('Steps', 'p', options, 'x', 5))"),
              u"[boolean:false,boolean:true,boolean:false,boolean:false]");
    EXPECT_EQ(rows, "0000");
    // With no rows there is nothing to click; OK must still answer with a list, "[]", and not with
    // empty as Cancel does.
    WhenUp<CXChooseOptions>(u"Steps", [&](CXChooseOptions& dialog) { Command(dialog, IDOK); });
    EXPECT_EQ(Run(u"show(Host.chooseOptions('Steps', 'p', Host.newList()))"), u"[]");
}

} // namespace
