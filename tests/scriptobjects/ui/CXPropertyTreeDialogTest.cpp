// The property tree dialog as a script opens it through the Dialog object:
// which items it shows and how, what OK writes into the items' state masks
// and tells the callback, what Cancel leaves alone, and the Dialog object's
// refusals.
#include "scriptobjects/ui/CXPropertyTreeDialog.h"

#include "controls/optiontree/COptionTree.h"
#include "controls/optiontree/COptionTreeItemCheckBox.h"
#include "controls/optiontree/COptionTreeItemEdit.h"
#include "controls/optiontree/COptionTreeItemRadio.h"
#include "scriptobjects/data/CXPropertyTree.h"
#include "scriptobjects/data/CXPropertyTreeItem.h"
#include "scriptobjects/ui/CXDialog.h"

#include "platform/base/utf.h"
#include "platform/display/HeadlessTest.h"
#include "platform/mfc/CWnd.h"
#include "tests/app/shared/ScriptValueCalls.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

namespace {

namespace dt = vesk::display::test;
using script_values::ScriptRun;

// A timer procedure is a plain function and cannot capture, so a test leaves its handler here for
// ActOnDialog to call. The handler runs while Open is still blocked in the script call, and it has
// to end the dialog itself with IDOK or IDCANCEL, or Open does not return.
std::function<void(CXPropertyTreeDialog&)> g_onDialog;
// Becomes true for a visible window titled "Options" whatever its class, so a refusal test can
// also notice a dialog that should not have come.
bool g_sawDialog = false;
// Set while a test waits for a dialog: a wait left over never acts on a later one.
bool g_waiting = false;

// Polls for the dialog. showPropertyTreeDialog blocks the test inside a modal loop, and that loop
// delivers this timer. Each tick kills its own timer and sets a new one while the window is
// missing or hidden, so no second tick can arrive while the handler runs.
void CALLBACK ActOnDialog(HWND, UINT, UINT_PTR id, DWORD)
{
    ::KillTimer(nullptr, id);
    // A timer set again below has a new id that the opener never learns, so its KillTimer cannot
    // stop that one. This flag makes such a late tick end here.
    if (!g_waiting) return;
    const HWND window = ::FindWindow(nullptr, u"Options");
    // A modal dialog is shown once its loop first idles.
    if (!window || !::IsWindowVisible(window)) {
        ::SetTimer(nullptr, 0, 20, ActOnDialog);
        // Looks again in 20 ms; g_waiting is still true, so the wait goes on.
        return;
    }
    // The wait ends before the handler is called, because a handler may pump messages itself, as
    // the snapshot code does.
    g_waiting = false;
    g_sawDialog = true;
    // With no handler set, or with a window that is not a CXPropertyTreeDialog, the window is
    // cancelled so that the blocked script call can return.
    if (auto* dialog = dynamic_cast<CXPropertyTreeDialog*>(CWnd::FromHandlePermanent(window)); dialog && g_onDialog)
        g_onDialog(*dialog);
    else
        ::SendMessage(window, WM_COMMAND, IDCANCEL, 0);
}

// The rows of the option tree below its root, as "kind:text" in display
// order; check boxes and radio buttons show "+" when checked.
std::string Rows(COptionTree& tree, COptionTreeItem* first)
{
    std::string out;
    for (COptionTreeItem* item = first; item; item = item->GetNextSibling()) {
        // The space goes between siblings. Each nested call builds its own string, so no space
        // follows an opening bracket.
        if (!out.empty()) out += ' ';
        if (auto* box = dynamic_cast<COptionTreeItemCheckBox*>(item))
            out += "check:" + vesk::Utf16ToUtf8(box->GetCheckedText().GetString()) + (box->GetCheck() ? "+" : "");
        else if (auto* radio = dynamic_cast<COptionTreeItemRadio*>(item))
            out += "radio:" + vesk::Utf16ToUtf8(radio->GetCheckedText().GetString()) + (radio->GetCheck() ? "+" : "");
        else if (auto* edit = dynamic_cast<COptionTreeItemEdit*>(item)) {
            // An edit row shows its current text, so an Output item holding "bin" would read
            // "edit:" and then that text as the control reports it.
            CString text;
            edit->GetEditText(text);
            out += "edit:" + vesk::Utf16ToUtf8(text.GetString());
        } else
            out += "label:" + vesk::Utf16ToUtf8(item->GetLabel().GetString());
        // Children follow their parent in brackets, by recursion: Tool with two boxes below it
        // reads "label:Tool[check:Debug+ check:Warnings]". The tree argument is merely handed
        // down.
        if (item->GetFirstChild()) out += "[" + Rows(tree, item->GetFirstChild()) + "]";
    }
    return out;
}

// Each test gets a fresh property tree and Dialog object, because the test framework builds a new
// fixture per test. Open drives the dialog through a script, and what the test does inside the
// dialog goes into g_onDialog before that call.
class PropertyTreeDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        // build\tool\{debug, level, output}, build\indent\{tabs, spaces}, other.
        ScriptRun run(u"JScript");
        // FALSE asks for the interface without adding a reference, so the fixture's own reference
        // stays the one that TearDown gives up.
        run.Add(u"t", tree->GetIDispatch(FALSE));
        ASSERT_TRUE(run.Run(u"t.addLabelItem('build', 'Build', 'Build options');"
                            u"t.addLabelItem('build\\\\tool', 'Tool', 'Tool options');"
                            u"t.addCheckboxItem('build\\\\tool\\\\debug', 'Debug', 'With debug data', true);"
                            u"t.addCheckboxItem('build\\\\tool\\\\warn', 'Warnings', '', false);"
                            u"t.addEditItem('build\\\\tool\\\\output', 'Output', '', 'bin', 0);"
                            u"t.addRadioGroupItem('build\\\\indent', 'Indent', '');"
                            u"t.addRadioButtonItem('build\\\\indent\\\\tabs', 'Tabs', '', true);"
                            u"t.addRadioButtonItem('build\\\\indent\\\\spaces', 'Spaces', '', false);"
                            u"t.addLabelItem('other', 'Other', '');"));
    }
    void TearDown() override
    {
        // The handlers capture locals of the test body by reference, and those are gone by now.
        g_onDialog = nullptr;
        // The objects are reference counted and start with one reference. Releasing it is how the
        // fixture lets go of them; they must not be deleted directly.
        dialogObject->GetIDispatch(FALSE)->Release();
        tree->GetIDispatch(FALSE)->Release();
    }
    // Opens the dialog from JScript; the script's answer and callback log as
    // "answer|label=checked,...", or the script's error.
    std::u16string Open(const std::u16string& root)
    {
        g_sawDialog = false;
        ScriptRun run(u"JScript");
        run.Add(u"t", tree->GetIDispatch(FALSE));
        run.Add(u"Dialog", dialogObject->GetIDispatch(FALSE));
        auto* out = new CXPropertyTreeItem; // a plain holder of the result text
        run.Add(u"out", out->GetIDispatch(FALSE));
        // The flag and the timer must be in place before the script runs, since run.Run does not
        // return until the dialog has closed.
        g_waiting = true;
        const UINT_PTR timer = ::SetTimer(nullptr, 0, 20, ActOnDialog);
        // The root is pasted into a JScript string literal, so its backslashes must be doubled
        // once more by the caller: u"build\\\\tool" in C++ is build\\tool in the script and
        // build\tool as the keypath.
        run.Run(u"var log = [];"
                u"var ok = Dialog.showPropertyTreeDialog('Options', 'Pick the options', t, '" + root +
                u"', function (label, checked) { log.push(label + '=' + checked); });"
                u"out.value = ok + '|' + log.join(',');");
        ::KillTimer(nullptr, timer);
        g_waiting = false;
        // A script error takes the place of the answer, so a comparison with "true|..." then
        // prints the error text. The value is copied out before the holder is released.
        std::u16string result = run.errors.empty() ? script_values::TextOf(out->m_value) : run.errors.back();
        out->GetIDispatch(FALSE)->Release();
        return result;
    }
    CXPropertyTreeItem* Item(const char16_t* keypath) { return tree->FindItem(keypath); }
    CXPropertyTree* tree = new CXPropertyTree;
    CXDialog* dialogObject = new CXDialog;
};

// The bit is 1 shifted by the number of parts in the keypath: none gives 1, and a\b has two parts
// and gives 1 << 2 = 4. The last case has 34 parts, more than the 31 places a 32-bit mask can
// shift, and stays at the top bit.
TEST(PropertyTreeDialogLevel, TheLevelBitIsTheDepthOfTheRootKeypath)
{
    const struct {
        const char16_t* root;
        DWORD bit;
    } cases[] = {{u"", 1}, {u"a", 2}, {u"a\\b", 4}, {u"a\\b\\c", 8},
                 // Deeper than a mask has bits: the last bit, never an undefined shift.
                 {u"1\\2\\3\\4\\5\\6\\7\\8\\9\\10\\11\\12\\13\\14\\15\\16\\17\\18\\19\\20\\21\\22\\23\\24\\25\\26\\27\\28"
                  u"\\29\\30\\31\\32\\33\\34",
                  0x80000000u}};
    for (const auto& c : cases) EXPECT_EQ(CXPropertyTreeDialog::LevelBitOf(c.root), c.bit) << vesk::Utf16ToUtf8(c.root);
}

TEST_F(PropertyTreeDialog, ShowsTheTreeInItsOrderAndReportsTheBoxesOnOK)
{
    std::string shown;
    g_onDialog = [&](CXPropertyTreeDialog& dialog) {
        COptionTree* options = dialog.GetOptionTree();
        // Checked without leaving at once, because a plain return would keep the dialog open and
        // Open blocked. The branch below cancels it first.
        EXPECT_NE(options, nullptr);
        if (!options) {
            ::SendMessage(dialog.m_hWnd, WM_COMMAND, IDCANCEL, 0);
            return;
        }
        EXPECT_EQ(options->GetRootItem()->GetInfoText(), CString(u"Pick the options"));
        // Taken before the boxes are changed, so it records the state in which the dialog opened.
        shown = Rows(*options, options->GetRootItem()->GetFirstChild());
        // Kept beside the other snapshots of the build for a look by eye.
        const auto snapshots = std::filesystem::path(VESK_SOURCE_DIR) / "build" / "test" / "snapshots";
        std::filesystem::create_directories(snapshots);
        // Lets pending layout and painting finish, so that the picture shows the completed window.
        dt::PumpUntilIdle();
        dt::SaveWindowPng(dialog.m_hWnd, (snapshots / "property_tree_dialog.png").string());
        // The user unticks Debug and picks Spaces.
        static_cast<COptionTreeItemCheckBox*>(dialog.OptionItemOf(Item(u"build\\tool\\debug")))->SetCheck(FALSE);
        static_cast<COptionTreeItemRadio*>(dialog.OptionItemOf(Item(u"build\\indent\\spaces")))->SetCheck(TRUE);
        // Tabs is cleared explicitly; the test does not rely on SetCheck keeping one radio button
        // of a group checked.
        static_cast<COptionTreeItemRadio*>(dialog.OptionItemOf(Item(u"build\\indent\\tabs")))->SetCheck(FALSE);
        EXPECT_EQ(dialog.OptionItemOf(Item(u"build"))->GetInfoText(), CString(u"Build options"));
        ::SendMessage(dialog.m_hWnd, WM_COMMAND, IDOK, 0);
    };
    // The callback hears of check boxes and radio buttons in tree order, Warnings included
    // although nobody touched it. Labels, the radio group and the edit item are not reported.
    EXPECT_EQ(Open(u""), u"true|Debug=false,Warnings=false,Tabs=false,Spaces=true");
    EXPECT_TRUE(g_sawDialog);
    EXPECT_EQ(shown,
              "label:Build[label:Tool[check:Debug+ check:Warnings edit:Output] label:Indent[radio:Tabs+ radio:Spaces]] "
              "label:Other");
}

TEST_F(PropertyTreeDialog, ARootKeypathShowsItsSubtreeAndOwnsItsLevelBit)
{
    // Level bit 4 for build\tool: Debug is off at that level, Warnings on;
    // the other bits of the masks are not the dialog's.
    Item(u"build\\tool\\debug")->m_stateMask = 0xFFFFFFFB;
    // This mask and the one above are opposite in all 32 bits: 0xFFFFFFFB lacks bit 4, and 0x4 has
    // nothing else.
    Item(u"build\\tool\\warn")->m_stateMask = 0x4;
    std::string shown;
    g_onDialog = [&](CXPropertyTreeDialog& dialog) {
        // build\tool has two parts, so the bit is 1 << 2 = 4.
        EXPECT_EQ(dialog.GetLevelBit(), 4u);
        if (COptionTree* options = dialog.GetOptionTree())
            shown = Rows(*options, options->GetRootItem()->GetFirstChild());
        // An item outside the shown subtree has no row, and the lookup answers null.
        EXPECT_EQ(dialog.OptionItemOf(Item(u"other")), nullptr);
        ::SendMessage(dialog.m_hWnd, WM_COMMAND, IDOK, 0);
    };
    EXPECT_EQ(Open(u"build\\\\tool"), u"true|Debug=true,Warnings=false");
    // The root of the subtree is itself the top row, and its sibling Indent stays out. The ticks
    // are the values given in SetUp, Debug true and Warnings false, not the mask bits.
    EXPECT_EQ(shown, "label:Tool[check:Debug+ check:Warnings edit:Output]");
    EXPECT_EQ(Item(u"build\\tool\\debug")->m_stateMask, 0xFFFFFFFBu);
    EXPECT_EQ(Item(u"build\\tool\\warn")->m_stateMask, 0x4u);
    EXPECT_EQ(Item(u"build\\tool\\output")->m_stateMask, 0xFFFFFFFFu) << "a new item starts on at every level";
    EXPECT_EQ(Item(u"other")->m_stateMask, 0xFFFFFFFFu);
}

TEST_F(PropertyTreeDialog, CancelTellsNothingAndChangesNothing)
{
    // 0x2 lacks bit 1, the level bit of the empty root that is opened here.
    Item(u"build\\tool\\debug")->m_stateMask = 0x2;
    g_onDialog = [&](CXPropertyTreeDialog& dialog) {
        static_cast<COptionTreeItemCheckBox*>(dialog.OptionItemOf(Item(u"build\\tool\\warn")))->SetCheck(TRUE);
        ::SendMessage(dialog.m_hWnd, WM_COMMAND, IDCANCEL, 0);
    };
    // Nothing follows the bar, so the callback was not called.
    EXPECT_EQ(Open(u""), u"false|");
    EXPECT_EQ(Item(u"build\\tool\\debug")->m_stateMask, 0x2u);
    EXPECT_FALSE(Item(u"build\\tool\\warn")->IsChecked()) << "the dialog never writes values";
}

TEST_F(PropertyTreeDialog, TheDialogObjectRefusesWhatItCannotShow)
{
    // The expected errors are fragments: the check below searches for them inside the reported
    // text, which may hold more around them.
    const struct {
        const char16_t* code;
        const char16_t* error;
    } cases[] = {
        {u"Dialog.showPropertyTreeDialog('Options', 'p', 5);", u"Expected PropertyTree object."},
        {u"Dialog.showPropertyTreeDialog('Options', 'p', Dialog);", u"Expected PropertyTree object."},
        {u"Dialog.getNewFilePath('a', 'b', 'c');", u"Dialog.getNewFilePath() is not available in this version"},
        // Not a build: refused before any dialog comes.
        {u"Dialog.editSolution(1);", u"Invalid parameter 1 in call to editSolution()"},
        {u"Dialog.showMoveListItemsDialog('a', 'b', 'c', 'd', 1, 2);",
         u"Invalid parameter 5 in call to showMoveListItemsDialog(). Expected List object."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(vesk::Utf16ToUtf8(c.code));
        g_sawDialog = false;
        ScriptRun run(u"JScript");
        run.Add(u"Dialog", dialogObject->GetIDispatch(FALSE));
        // No dialog is expected, but the timer is armed all the same: should one titled "Options"
        // open, ActOnDialog cancels it and sets g_sawDialog, and the test goes on instead of
        // hanging.
        g_waiting = true;
        const UINT_PTR timer = ::SetTimer(nullptr, 0, 20, ActOnDialog);
        EXPECT_FALSE(run.Run(c.code));
        ::KillTimer(nullptr, timer);
        g_waiting = false;
        // Stops the test here, because back() on an empty list is undefined.
        ASSERT_FALSE(run.errors.empty());
        EXPECT_NE(run.errors.back().find(c.error), std::u16string::npos) << vesk::Utf16ToUtf8(run.errors.back());
        EXPECT_FALSE(g_sawDialog);
    }
}

} // namespace
