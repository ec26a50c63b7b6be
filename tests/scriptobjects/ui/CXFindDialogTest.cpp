// The find and replace parameter dialogs as scripts open them through
// Host.chooseFindParameters and Host.chooseReplaceParameters: what the user
// sees when they open (caption, selected text, the direction buttons) and
// the FindData that OK gives back; Cancel gives nothing, an expression that
// does not compile is refused with the member's name.
#include "scriptobjects/ui/CXFindDialog.h"
#include "scriptobjects/ui/CXReplaceDialog.h"
#include "scriptobjects/ui/CXDialog.h"

#include "tests/scriptobjects/ui/ChoiceDialogScript.h"

#include "platform/base/utf.h"
#include "platform/display/HeadlessTest.h"
#include "platform/win/controls/stdctrls.h"
#include "platform/win/dialogs/dialogs.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

namespace dt = vesk::display::test;
using choice_script::Command;
using choice_script::WhenUp;

// What the dialog shows: caption, the find text and whether all of it is
// selected, then per direction control e (enabled) or d, and + when checked.
struct Seen {
    std::string caption, text;
    bool allSelected = false;
    std::string direction;
};

// Reads through the live window handle, so it works only while the dialog is up, from inside a
// WhenUp action. T supplies the edit control's id, which lets one function serve both the find and
// the replace dialog.
template <class T> Seen Look(T& dialog, bool withDirection)
{
    Seen seen;
    CString caption;
    dialog.GetWindowText(caption);
    seen.caption = vesk::Utf16ToUtf8(caption.GetString());
    // Zeroed, so a control without text reads as an empty string. The call below copies at most
    // 255 characters and the terminator, so the texts used here must stay shorter than that.
    char16_t text[256] = {};
    ::GetDlgItemText(dialog.m_hWnd, T::IDC_FIND_WHAT, text, 256);
    seen.text = vesk::Utf16ToUtf8(text);
    DWORD from = 0, to = 0;
    ::SendDlgItemMessage(dialog.m_hWnd, T::IDC_FIND_WHAT, EM_GETSEL, reinterpret_cast<WPARAM>(&from),
                         reinterpret_cast<LPARAM>(&to));
    // EM_GETSEL gives the start and the end of the selection, the end being one past the last
    // character. For "error" everything is selected at 0 and 5; an empty field also counts as all
    // selected, with 0 and 0.
    seen.allSelected = from == 0 && to == std::char_traits<char16_t>::length(text);
    // The ids are the find dialog's own, so a caller with another dialog passes false and gets an
    // empty direction string.
    if (withDirection)
        for (int id : {CXFindDialog::IDC_DIRECTION, CXFindDialog::IDC_UP, CXFindDialog::IDC_DOWN}) {
            const HWND control = ::GetDlgItem(dialog.m_hWnd, id);
            // One letter per control in the order group, Up, Down, with the + straight after its
            // letter. All enabled with Up checked gives "ee+e"; all disabled and none checked
            // gives "ddd".
            seen.direction += ::IsWindowEnabled(control) ? 'e' : 'd';
            if (::IsDlgButtonChecked(dialog.m_hWnd, id) == BST_CHECKED) seen.direction += '+';
        }
    return seen;
}

// Flattens the answer into one text that a table row can compare: FindData with key x, case
// sensitive and searching up becomes "x/true/false/false/false". A call that gives undefined
// becomes "empty", which keeps a cancelled dialog apart from one with an empty key.
const std::u16string kShow = u"function d(f) { return f === undefined ? 'empty' : [f.key, f.caseSensitive, "
                             u"f.wholeWord, f.regularExpression, f.searchDown].join('/'); } ";

} // namespace

// Each row opens a dialog from script, looks at it, changes it if the row says so and presses OK.
// The last argument picks the direction: 1 is down, -1 leaves the direction controls disabled and
// still gives searchDown true, and other numbers mean up.
TEST(ScriptFindDialog, OpensAsAskedAndOkGivesTheFindDataOfWhatTheUserLeft)
{
    const struct {
        const char* what;
        const char16_t* call;
        // Serves twice: WhenUp waits for a dialog with this caption, and the caption seen is
        // compared with it. An empty caption in the call must therefore stand here as "Find".
        const char* caption;
        const char* direction; // group, Up, Down
        // Plays the user's changes before OK; nullptr leaves the dialog as it opened, so the
        // answer must repeat the arguments.
        std::function<void(CXFindDialog&)> act;
        // The text after "string:" follows the field order in kShow, so the fourth of the five
        // values is regularExpression and the last is searchDown.
        const char16_t* answer;
    } cases[] = {
        {"no direction", u"Host.chooseFindParameters('Find in log', 'error', false, false, true, -1)", "Find in log",
         "ddd",
         [](CXFindDialog& f) {
             ::SetDlgItemText(f.m_hWnd, CXFindDialog::IDC_FIND_WHAT, u"warn");
             ::CheckDlgButton(f.m_hWnd, CXFindDialog::IDC_WHOLE_WORD, BST_CHECKED);
         },
         u"string:warn/false/true/true/true"},
        {"down", u"Host.chooseFindParameters('', 'x', true, false, false, 1)", "Find", "eee+", nullptr,
         u"string:x/true/false/false/true"},
        {"up", u"Host.chooseFindParameters('t', 'x', true, false, false, 0)", "t", "ee+e", nullptr,
         u"string:x/true/false/false/false"},
        {"any other number is up", u"Host.chooseFindParameters('t', 'x', false, false, false, 7)", "t", "ee+e",
         nullptr, u"string:x/false/false/false/false"},
        {"up changed to down", u"Host.chooseFindParameters('t', 'x', false, false, false, 0)", "t", "ee+e",
         [](CXFindDialog& f) {
             ::CheckRadioButton(f.m_hWnd, CXFindDialog::IDC_UP, CXFindDialog::IDC_DOWN, CXFindDialog::IDC_DOWN);
         },
         u"string:x/false/false/false/true"},
    };
    for (const auto& c : cases) {
        Seen seen;
        bool doHidden = false;
        // Set up before the script runs, because the script call does not return until the modal
        // dialog is closed. The action writes to seen and doHidden by reference, and both are
        // checked only after Run has come back.
        WhenUp<CXFindDialog>(vesk::Utf8ToUtf16(c.caption), [&](CXFindDialog& f) {
            // Must come before the row's own changes, or the selection and the direction would no
            // longer be those the dialog opened with.
            seen = Look(f, true);
            doHidden = !::IsWindowVisible(::GetDlgItem(f.m_hWnd, CXFindDialog::IDC_DO));
            // An empty std::function throws when it is called, so rows with nullptr have to be
            // skipped here.
            if (c.act) c.act(f);
            Command(f, IDOK);
        });
        EXPECT_EQ(choice_script::Run(kShow + u"show(d(" + c.call + u"))"), c.answer) << c.what;
        EXPECT_EQ(seen.caption, c.caption) << c.what;
        EXPECT_TRUE(seen.allSelected) << c.what;
        EXPECT_EQ(seen.direction, c.direction) << c.what;
        EXPECT_TRUE(doHidden) << c.what;
    }
}

// The first part leaves by Cancel, the other two by OK with a pattern that has an unclosed
// bracket.
TEST(ScriptFindDialog, CancelGivesNothingAndABadExpressionIsRefusedByName)
{
    // The call below passes an empty caption, so the dialog comes up under "Find".
    WhenUp<CXFindDialog>(u"Find", [](CXFindDialog& f) { Command(f, IDCANCEL); });
    EXPECT_EQ(choice_script::Run(kShow + u"show(d(Host.chooseFindParameters('', 'x')))"), u"string:empty");

    // Whatever the compiler tells the user is answered at once.
    vesk::dialogs::test::SetMessageBoxHook([](HWND, LPCWSTR, LPCWSTR, UINT) { return IDOK; });
    WhenUp<CXFindDialog>(u"Find", [](CXFindDialog& f) { Command(f, IDOK); });
    // The fifth argument turns regular expressions on; without it '(' would be plain text to
    // search for and nothing would need compiling.
    const std::u16string refused = choice_script::Run(u"show(Host.chooseFindParameters('', '(', true, false, true))");
    WhenUp<CXReplaceDialog>(u"Replace", [](CXReplaceDialog& r) { Command(r, IDOK); });
    const std::u16string refusedReplace =
        choice_script::Run(u"show(Host.chooseReplaceParameters('', '[', 'x', true, false, true))");
    // Taken off before the checks, so the hook does not stay in place for the tests that follow.
    vesk::dialogs::test::SetMessageBoxHook(nullptr);
    EXPECT_NE(refused.find(u"Invalid regular expression in chooseFindParameters()"), std::u16string::npos)
        << vesk::Utf16ToUtf8(refused);
    EXPECT_NE(refusedReplace.find(u"Invalid regular expression in chooseReplaceParameters()"), std::u16string::npos)
        << vesk::Utf16ToUtf8(refusedReplace);
    dt::PumpUntilIdle();
}

// Drives the dialog class directly instead of through a script, so its member variables can be
// read after DoModal has returned.
TEST(ScriptReplaceDialog, MatchCaseIsItsOwnBoxAndTheFieldsComeBackOnOkOnly)
{
    Seen seen;
    bool doHidden = false;
    WhenUp<CXReplaceDialog>(u"Replace words", [&](CXReplaceDialog& r) {
        seen = Look(r, false);
        doHidden = !::IsWindowVisible(::GetDlgItem(r.m_hWnd, CXReplaceDialog::IDC_DO)) &&
                   !::IsWindowVisible(::GetDlgItem(r.m_hWnd, CXReplaceDialog::IDC_DO_ALL));
        ::CheckDlgButton(r.m_hWnd, CXReplaceDialog::IDC_MATCH_CASE, BST_CHECKED);
        ::SetDlgItemText(r.m_hWnd, CXReplaceDialog::IDC_REPLACE_WITH, u"note");
        Command(r, IDOK);
    });
    CXReplaceDialog dialog;
    // The fields are filled before DoModal, which shows them in the controls; OK carries the
    // controls back into the same fields.
    dialog.m_strCaption = u"Replace words";
    dialog.m_strFindWhat = u"warn";
    dialog.m_strReplaceWith = u"x";
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.m_bMatchCase, TRUE);
    EXPECT_EQ(dialog.m_strReplaceWith, u"note");
    EXPECT_EQ(seen.caption, "Replace words");
    EXPECT_EQ(seen.text, "warn");
    EXPECT_TRUE(seen.allSelected);
    EXPECT_TRUE(doHidden);

    // Cancel stores nothing; an empty caption keeps the template's.
    WhenUp<CXReplaceDialog>(u"Replace", [](CXReplaceDialog& r) {
        ::CheckDlgButton(r.m_hWnd, CXReplaceDialog::IDC_MATCH_CASE, BST_CHECKED);
        Command(r, IDCANCEL);
    });
    CXReplaceDialog cancelled;
    ASSERT_EQ(cancelled.DoModal(), IDCANCEL);
    // The box was ticked before Cancel, so FALSE here shows that the control's state was not
    // copied back.
    EXPECT_EQ(cancelled.m_bMatchCase, FALSE);
    dt::PumpUntilIdle();
}

// A rectangle in character units: the width by the average character width
// over 5, the height by the height over 13, the corner kept.
TEST(DialogAdjustDisplayRect, ScalesByTheFontsCharacterCell)
{
    const struct {
        RECT in;
        long w, h;
        RECT out;
    } cases[] = {
        {{0, 0, 10, 8}, 6, 13, {0, 0, 12, 8}},
        {{3, 4, 13, 12}, 7, 16, {3, 4, 17, 13}},
        {{5, 5, 5, 5}, 6, 13, {5, 5, 5, 5}},
        {{0, 0, 3, 3}, 6, 13, {0, 0, 3, 3}}, // 3.6 truncated
    };
    for (const auto& c : cases) {
        // For {3, 4, 13, 12} with a 7 by 16 cell, the width is 10 * 7 / 5 = 14, so right is 3 + 14
        // = 17. The height is 8 * 16 / 13 = 9.8, cut to 9, so bottom is 4 + 9 = 13.
        const RECT got = CXDialog::CharactersToPixels(c.in, c.w, c.h);
        EXPECT_EQ(got.left, c.out.left);
        EXPECT_EQ(got.top, c.out.top);
        EXPECT_EQ(got.right, c.out.right);
        EXPECT_EQ(got.bottom, c.out.bottom);
    }
}
