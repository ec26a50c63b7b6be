// The list editor as scripts open it through Host.editList and
// Host.reorderList: the rows and the buttons each opener shows, moving,
// removing and adding rows (the add and special callbacks, a double click),
// the button column, what comes back after OK (values or texts) and after
// Cancel, and lists that are not lists.
#include "scriptobjects/ui/CXEditListDialog.h"

#include "tests/scriptobjects/ui/ChoiceDialogScript.h"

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
using D = CXEditListDialog;

// The column's buttons as the user sees them: "-" hidden, "x" disabled,
// "+" enabled, in the order add, special 1, special 2, remove, remove
// all, move down, move up, help.
std::string Buttons(CXEditListDialog& dialog)
{
    std::string out;
    // This order fixes what each position in the expected strings means, so a change here touches
    // all of them. "---x+---" reads as remove disabled, remove all enabled and the rest hidden.
    for (int id : {D::IDC_ADD, D::IDC_SPECIAL1, D::IDC_SPECIAL2, D::IDC_REMOVE, D::IDC_REMOVE_ALL, D::IDC_MOVE_DOWN,
                   D::IDC_MOVE_UP, D::IDC_HELP_BUTTON}) {
        const HWND button = ::GetDlgItem(dialog.m_hWnd, id);
        // Visibility is tested first, so a button that is both hidden and disabled shows as "-".
        out += !::IsWindowVisible(button) ? '-' : ::IsWindowEnabled(button) ? '+' : 'x';
    }
    return out;
}

// LB_SETCURSEL sends no notification to the parent, so LBN_SELCHANGE is sent by hand; the dialog
// needs it to bring the buttons in line with the new row.
void Select(CXEditListDialog& dialog, int row)
{
    dialog.GetList().SetCurSel(row);
    Command(dialog, D::IDC_LIST, LBN_SELCHANGE);
}

// Holds one list of five entries that gives four rows. The number 3 shows whether an opener
// answers with the original values or with their texts: number:3 or string:3.
class EditListDialog : public ::testing::Test {
protected:
    void TearDown() override
    {
        choice_script::Release(items);
        dt::PumpUntilIdle();
    }
    // A number, an empty text (never a row) and three words.
    CXList* items = choice_script::ListOf(
        {CComVariant(u"pear"), CComVariant(u"apple"), CComVariant(static_cast<LONG>(3)), CComVariant(u""), CComVariant(u"fig")});
};

// Each case opens the editor, compares its rows and buttons, acts, compares them again and checks
// the script's answer. All cases share one list, so a case that changed it would upset the rows
// expected by the next.
TEST_F(EditListDialog, EachOpenerShowsItsButtonsAndAnswersValuesOrTexts)
{
    // One function serves two uses: the add button passes an empty text and gets a list, a double
    // click passes the row's text and gets it back in capitals. The empty third entry of that list
    // must not become a row.
    const std::u16string add =
        u"function add(text) { if (text == '') return list('kiwi', 'lime', ''); return text.toUpperCase(); }"
        u"function list() { var l = Host.newList(); for (var i = 0; i < arguments.length; ++i)"
        u" l.addTail(arguments[i]); return l; }";
    const struct {
        const char* what;
        const char16_t* call;
        const char* rows;
        const char* buttons; // at start-up
        std::function<void(CXEditListDialog&)> act;
        // One string holds both, with a space between them. After remove all there are no rows, so
        // it begins with that space.
        const char* after; // rows, then the buttons
        const char16_t* answer;
        int close = IDOK;
    } cases[] = {
        // Reordering: the list's order, only the move buttons, the values
        // themselves back in the new order.
        {"reorder", u"Host.reorderList('Fruit', 'Put them in order', items)", "pear|apple|3|fig", "-----xx-",
         [](CXEditListDialog& d) {
             // Row 2 is "3". Two moves without selecting again bring it to row 0, so the selection
             // has to travel with the row. At the top, move up is disabled and move down enabled.
             Select(d, 2);
             Command(d, D::IDC_MOVE_UP);
             Command(d, D::IDC_MOVE_UP);
         },
         "3|pear|apple|fig -----+x-", u"[number:3,string:pear,string:apple,string:fig]"},
        {"reorder, the last row", u"Host.reorderList('Fruit', 'Put them in order', items)", "pear|apple|3|fig",
         "-----xx-",
         [](CXEditListDialog& d) {
             // Pear changes places with apple. Selecting row 3, the last one, then leaves move
             // down disabled and move up enabled, the mirror of the case above.
             Select(d, 0);
             Command(d, D::IDC_MOVE_DOWN);
             Select(d, 3);
         },
         "apple|pear|3|fig -----x+-", u"[string:apple,string:pear,number:3,string:fig]"},
        {"reorder with a formatter", u"Host.reorderList('Fruit', 'p', items, function (v) { return v === '' ? '' : 'n' + v; })",
         "npear|napple|n3|nfig", "-----xx-", [](CXEditListDialog& d) { Select(d, 1); },
         "npear|napple|n3|nfig -----++-", u"[string:pear,string:apple,number:3,string:fig]"},
        // Editing: sorted by default, the texts back as strings.
        {"edit, remove", u"Host.editList('Fruit', 'p', items)", "3|apple|fig|pear", "---x+---",
         [](CXEditListDialog& d) {
             // Row 1 in sorted order is apple. Remove is disabled again afterwards, so no
             // neighbouring row is selected in its place.
             Select(d, 1);
             Command(d, D::IDC_REMOVE);
         },
         "3|fig|pear ---x+---", u"[string:3,string:fig,string:pear]"},
        {"edit, remove all", u"Host.editList('Fruit', 'p', items)", "3|apple|fig|pear", "---x+---",
         [](CXEditListDialog& d) { Command(d, D::IDC_REMOVE_ALL); }, " ---x+---", u"[]"},
        {"edit unsorted", u"Host.editList('Fruit', 'p', items, 0, 0, 0, false)", "pear|apple|3|fig", "---x+xx-",
         [](CXEditListDialog& d) { Select(d, 3); }, "pear|apple|3|fig ---++x+-",
         u"[string:pear,string:apple,string:3,string:fig]"},
        // A list answer adds its rows with text; a text answer to a double
        // click renames the row.
        {"add", u"Host.editList('Fruit', 'p', items, 0, add)", "3|apple|fig|pear", "+--x+---",
         [](CXEditListDialog& d) { Command(d, D::IDC_ADD); }, "3|apple|fig|kiwi|lime|pear +--x+---",
         u"[string:3,string:apple,string:fig,string:kiwi,string:lime,string:pear]"},
        {"double click", u"Host.editList('Fruit', 'p', items, 0, add, 0, false)", "pear|apple|3|fig", "+--x+xx-",
         [](CXEditListDialog& d) {
             // The callback gets "apple" and answers "APPLE", which replaces row 1 in place. The
             // row stays selected: remove and both move buttons are enabled, since row 1 of four
             // has neighbours on both sides.
             Select(d, 1);
             Command(d, D::IDC_LIST, LBN_DBLCLK);
         },
         "pear|APPLE|3|fig +--++++-", u"[string:pear,string:APPLE,string:3,string:fig]"},
        // With a formatter the values come back, new ones included.
        {"add with a formatter",
         u"Host.editList('Fruit', 'p', items, function (v) { return v === '' ? '' : '<' + v + '>'; }, add)",
         "<3>|<apple>|<fig>|<pear>", "+--x+---", [](CXEditListDialog& d) { Command(d, D::IDC_ADD); },
         "<3>|<apple>|<fig>|<kiwi>|<lime>|<pear> +--x+---",
         u"[number:3,string:apple,string:fig,string:kiwi,string:lime,string:pear]"},
        {"special buttons and help",
         u"Host.editList('Fruit', 'p', items, 0, 0, function () { helped = true; }, true,"
         u" function () { return 'plum'; }, 'Plum...', function () { throw 'no'; }, 'Broken...')",
         "3|apple|fig|pear", "-++x+--+",
         [](CXEditListDialog& d) {
             // The first callback's text becomes a row, sorted in as the last one. The second
             // throws, which adds nothing and leaves the dialog usable, as the help button pressed
             // next still runs its callback.
             Command(d, D::IDC_SPECIAL1);
             Command(d, D::IDC_SPECIAL2);
             Command(d, D::IDC_HELP_BUTTON);
         },
         "3|apple|fig|pear|plum -++x+--+", u"[string:3,string:apple,string:fig,string:pear,string:plum] helped"},
        {"cancel", u"Host.editList('Fruit', 'p', items, 0, add)", "3|apple|fig|pear", "+--x+---",
         [](CXEditListDialog& d) { Command(d, D::IDC_ADD); }, "3|apple|fig|kiwi|lime|pear +--x+---", u"empty",
         IDCANCEL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string rows, buttons, after;
        // Waits for the dialog before the script below opens it; the script call does not return
        // until this step has sent the closing command.
        WhenUp<CXEditListDialog>(u"Fruit", [&](CXEditListDialog& dialog) {
            rows = Rows(dialog.GetList());
            buttons = Buttons(dialog);
            c.act(dialog);
            after = Rows(dialog.GetList()) + " " + Buttons(dialog);
            ::SendMessage(dialog.m_hWnd, WM_COMMAND, c.close, 0);
        });
        // The helper functions and `helped` are put in front of every case's script. The help
        // callback sets the variable while the dialog is open, and the suffix carries that back in
        // the answer.
        EXPECT_EQ(choice_script::Run(add + u"var helped = false; show(" + c.call +
                                         u") + (helped ? ' helped' : '')",
                                     {{u"items", items}}),
                  c.answer);
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(buttons, c.buttons);
        EXPECT_EQ(after, c.after);
    }
    // The caller's list is never changed.
    EXPECT_EQ(items->GetCount(), 5);
}

// Checks two things in one opening: that add answers without text leave the rows as they were, and
// that the buttons shown sit in one even column below OK and Cancel.
TEST_F(EditListDialog, AddAnswersWithoutTextAddNothingAndTheShownButtonsStackUnderCancel)
{
    std::string rows;
    std::vector<CRect> column;
    CRect ok, cancel;
    WhenUp<CXEditListDialog>(u"Fruit", [&](CXEditListDialog& dialog) {
        // The add callback answers "" the first time and fails the second.
        Command(dialog, D::IDC_ADD);
        // `n++` gives 0 for the first press, so the callback returns an empty text, and 1 for the
        // second, so it throws. After both, the four starting rows must be unchanged.
        Command(dialog, D::IDC_ADD);
        rows = Rows(dialog.GetList());
        auto place = [&dialog](int id) {
            CRect rect;
            ::GetWindowRect(::GetDlgItem(dialog.m_hWnd, id), &rect);
            // GetWindowRect answers in screen coordinates; converting them makes the result
            // independent of where the dialog opened.
            dialog.ScreenToClient(&rect);
            return rect;
        };
        ok = place(IDOK);
        cancel = place(IDCANCEL);
        // Shown here: add, special 1, remove, remove all, move down, move up.
        for (int id : {D::IDC_ADD, D::IDC_SPECIAL1, D::IDC_REMOVE, D::IDC_REMOVE_ALL, D::IDC_MOVE_DOWN, D::IDC_MOVE_UP})
            column.push_back(place(id));
        dt::PumpUntilIdle();
        dt::SaveWindowPng(dialog.m_hWnd, modal_step::SnapshotPath("edit_list_dialog.png"));
        Command(dialog, IDCANCEL);
    });
    EXPECT_EQ(choice_script::Run(u"var n = 0; show(Host.editList('Fruit', 'p', items, 0,"
                                 u" function () { if (n++) throw 'no'; return ''; }, 0, false,"
                                 u" function () { return 'x'; }, 'Special'))",
                                 {{u"items", items}}),
              u"empty");
    EXPECT_EQ(rows, "pear|apple|3|fig");
    ASSERT_EQ(column.size(), 6u);
    // The distance between the tops of OK and Cancel sets the step for the whole column.
    const int pitch = cancel.top - ok.top;
    // The step must be at least one button height, or the buttons would overlap.
    ASSERT_GT(pitch, ok.Height() - 1);
    for (size_t i = 0; i < column.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(column[i].left, ok.left);
        EXPECT_EQ(column[i].Width(), ok.Width());
        EXPECT_EQ(column[i].Height(), ok.Height());
        // Add sits one step below Cancel and move up, at index 5, six steps below. Remove comes
        // right after special 1, so the hidden special 2 leaves no gap.
        EXPECT_EQ(column[i].top, cancel.top + pitch * static_cast<int>(i + 1));
    }
}

// The third argument is a number in one case and a string in the other. Both must end in a script
// error before a window appears.
TEST_F(EditListDialog, AListThatIsNotAListIsRefusedWithTheOpenersName)
{
    const struct {
        const char16_t* call;
        const char16_t* error;
    } cases[] = {
        {u"Host.editList('Fruit', 'p', 5)", u"Invalid parameter 3 in call to editList(). Expected List object"},
        {u"Host.reorderList('Fruit', 'p', 'items')", u"Invalid parameter 3 in call to editList1(). Expected List object"},
    };
    for (const auto& c : cases) {
        bool opened = false;
        // Cancels an editor that opens against expectation, so the case fails on `opened` rather
        // than blocking in the modal loop.
        modal_step::WhenUp([] { return ::FindWindow(nullptr, u"Fruit"); }, [&](HWND window) {
            opened = true;
            ::SendMessage(window, WM_COMMAND, IDCANCEL, 0);
        });
        const std::u16string answer = choice_script::Run(u"show(" + std::u16string(c.call) + u")");
        EXPECT_NE(answer.find(c.error), std::u16string::npos) << vesk::Utf16ToUtf8(answer);
        EXPECT_FALSE(opened);
    }
}

} // namespace
