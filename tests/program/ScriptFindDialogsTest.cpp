// A script asks the user for search and replace settings and gets back the
// FindData the editor's searches take; the Dialog object turns a rectangle
// in character units into pixels. Driven with real keys on the dialogs the
// script brings up; the script writes what it got into a file.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

using namespace progtest;

namespace {

// Drives a single script through a row of dialogs, answering each with real keys, and then checks
// the one line of text the script wrote. The script stops at each dialog until it is closed, so
// the test must answer them in the order in which the script asks. Each answer is turned into text
// and kept in a list, which is joined with bars and written to a file at the very end. A dialog
// added or moved in the script therefore needs the same change in the key presses and in the
// expected text.
class ScriptFindDialogsTest : public ProgramTest {};

TEST_F(ScriptFindDialogsTest, TheFindAndReplaceParameterDialogsAnswerFindData)
{
    // Only the second line holds "warn", and "error", the text the first dialog starts with,
    // occurs nowhere; a successful findNext thus depends on what was typed.
    const auto log = Program().AddDocument("server.log", "first line\na warn line\nlast line\n");
    const auto out = Program().WorkDir() / "chosen.txt";
    // The helper d writes a FindData as type, key and four flags, or "empty" when the dialog gave
    // nothing. Masking the error number with 0xFFFF keeps its low 16 bits, where the script
    // error's own code is.
    const auto script = Program().AddTool(
        "Scripts/findparams.script",
        "!!script\n"
        "function d(f) { return f ? [f.type, f.key, f.caseSensitive, f.wholeWord, f.regularExpression,\n"
        "                            f.searchDown].join('/') : 'empty'; }\n"
        "function DoCommand(id, p) {\n"
        "  var out = [];\n"
        "  var f = chooseFindParameters('Find in log', 'error', false, false, true, -1);\n"
        "  var e = openEditor('" + log.string() + "', true);\n"
        "  out.push(d(f) + ':' + (f ? e.findNext(f) : ''));\n"
        "  out.push(d(chooseFindParameters('Down one', 'x', true, false, false, 1)));\n"
        "  out.push(d(chooseFindParameters('Up one', 'x', true, false, false, 0)));\n"
        "  out.push(d(chooseFindParameters('Cancelled', 'x')));\n"
        "  var r = chooseReplaceParameters('Replace in log', 'warn', '', false, false, false);\n"
        "  out.push(d(r) + ':' + (r ? e.findNext(r) + '@' + r.getReplaceValue() : ''));\n"
        "  try { chooseFindParameters('Bad expression', '(', true, false, true, 1); out.push('no error'); }\n"
        "  catch (x) { out.push(x.number & 0xFFFF, x.description); }\n"
        "  out.push(d(chooseFindParameters('Odd arguments', 'y', 'maybe', 7, {}, 'up')));\n"
        "  var a = Dialog.adjustDisplayRect(newRect(3, 4, 13, 12));\n"
        "  out.push([a.left, a.top, a.right - a.left, a.bottom - a.top].join('/'));\n"
        "  var none; try { none = typeof Dialog.adjustDisplayRect(); } catch (x) { none = 'refused'; }\n"
        "  out.push(typeof Dialog.adjustDisplayRect(newList(), 0) + '/' + none);\n"
        "  newFile('" + out.string() + "').writeText(out.join('|'));\n"
        "}\n"
        "!!/script\n");
    const XWindow main = StartWithScriptOnCtrlShiftF6(script);
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(Key("ctrl+shift+F6"));

    // The find text is selected: typing replaces it. No direction: the
    // direction buttons are greyed (seen in the kept picture).
    XWindow dialog = WaitForWindowByTitle("^Find in log$");
    ASSERT_NE(dialog, 0u) << "chooseFindParameters showed no dialog";
    ASSERT_TRUE(Program().SettledShot(dialog, "find-parameters"));
    KeepShot("find-parameters", "program_find_parameters");
    ASSERT_TRUE(TypeText("warn"));
    ASSERT_TRUE(Key("Return"));
    // Each dialog must be gone before the next is looked for, so that the following keys cannot
    // land in the old one.
    ASSERT_TRUE(WaitForNoWindowByTitle("^Find in log$"));

    // Both are confirmed unchanged and differ only in the last argument: 1 comes back as
    // searchDown true, 0 as false.
    for (const char* title : {"^Down one$", "^Up one$"}) {
        dialog = WaitForWindowByTitle(title);
        ASSERT_NE(dialog, 0u) << title;
        Program().SettledShot(dialog, "direction");
        ASSERT_TRUE(Key("Return"));
        ASSERT_TRUE(WaitForNoWindowByTitle(title));
    }
    dialog = WaitForWindowByTitle("^Cancelled$");
    ASSERT_NE(dialog, 0u);
    Program().SettledShot(dialog, "cancelled");
    // Cancelling gives the script no FindData, which d reports as "empty".
    ASSERT_TRUE(Key("Escape"));
    ASSERT_TRUE(WaitForNoWindowByTitle("^Cancelled$"));

    // Match case ticked by its mnemonic, the replacement typed.
    dialog = WaitForWindowByTitle("^Replace in log$");
    ASSERT_NE(dialog, 0u);
    Program().SettledShot(dialog, "replace-parameters");
    // The script passed false for match case and an empty replacement, so the "true" and "@note"
    // in the answer can only come from these keys.
    ASSERT_TRUE(Key("alt+c"));
    ASSERT_TRUE(Key("alt+p"));
    ASSERT_TRUE(TypeText("note"));
    ASSERT_TRUE(Program().SettledShot(dialog, "replace-parameters-filled"));
    KeepShot("replace-parameters-filled", "program_replace_parameters");
    ASSERT_TRUE(Key("Return"));
    ASSERT_TRUE(WaitForNoWindowByTitle("^Replace in log$"));

    // An expression that does not compile: the user is told, the script
    // gets error 1000.
    dialog = WaitForWindowByTitle("^Bad expression$");
    ASSERT_NE(dialog, 0u);
    Program().SettledShot(dialog, "bad-expression");
    // The text "(" is confirmed as a regular expression. The dialog closes first and the message
    // comes after it, so the two are waited for separately.
    ASSERT_TRUE(Key("Return"));
    ASSERT_TRUE(WaitForNoWindowByTitle("^Bad expression$"));
    XWindow told = 0;
    // The predicate stores the window it finds, so that the message can be focused and closed
    // below. The script does not go on to its last dialog before that.
    ASSERT_TRUE(WaitUntil([&] { return (told = MessageBoxOf(600)) != 0; })) << "the user is not told";
    Program().SettledShot(told, "bad-expression-told");
    ASSERT_TRUE(FocusWindow(told));
    ASSERT_TRUE(Key("Return"));
    dialog = WaitForWindowByTitle("^Odd arguments$");
    ASSERT_NE(dialog, 0u);
    Program().SettledShot(dialog, "odd-arguments");
    ASSERT_TRUE(Key("Return"));

    // The script writes its whole list with one writeText after the last dialog, so nothing can be
    // read before "Odd arguments" is confirmed.
    ASSERT_TRUE(Program().WaitForFile(out, "/")) << "the script did not finish";
    const std::string got = ReadFileText(out);
    // The thrown error fills two fields, its number and its description, and skips the "no error"
    // entry.
    const std::string expectedStart =
        "FindData/warn/false/false/true/true:true|"
        "FindData/x/true/false/false/true|"
        "FindData/x/true/false/false/false|"
        "empty|"
        "FindData/warn/true/false/false/true:true@note|"
        "1000|Invalid regular expression in chooseFindParameters()|";
    // Only the start is compared word for word; the rest holds default values and sizes that
    // depend on the font.
    EXPECT_EQ(got.substr(0, expectedStart.size()), expectedStart) << got;
    EXPECT_NE(got.find("|FindData/y/"), std::string::npos) << "odd arguments fall back to defaults: " << got;
    // The rectangle keeps its corner and grows by the font's cell.
    const size_t rect = got.find("|3/4/");
    ASSERT_NE(rect, std::string::npos) << got;
    int width = 0, height = 0;
    ASSERT_EQ(std::sscanf(got.c_str() + rect, "|3/4/%d/%d", &width, &height), 2) << got;
    EXPECT_GT(width, 0);
    EXPECT_GT(height, 0);
    // The text after the slash tells how the call without arguments ended; it is left open here,
    // so either outcome passes.
    EXPECT_NE(got.find("|undefined/"), std::string::npos) << "a List is no Rect: " << got;
    EXPECT_EQ(Program().SanitizerReport(), "");
    ASSERT_TRUE(FocusWindow(main));
    ExitThroughFileMenu();
}

} // namespace
