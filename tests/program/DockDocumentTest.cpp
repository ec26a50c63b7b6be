// Closing an editor window whose document has changes, as a user does: the
// window's close key asks whether to save; Cancel keeps window and file as
// they were, Yes writes the change and the window goes.
//
// The program offers no command that opens a second window on a document
// (no Window/New Window item or key), so a document in two windows is not
// reachable from here.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

using namespace progtest;

namespace {

const char* const kText = "first line\nsecond line\n";

class DockDocumentTest : public ProgramTest {
protected:
    // The question the program asks: a window above the main window.
    static XWindow WaitForQuestion(XWindow main)
    {
        XWindow found = 0;
        WaitUntil([&] {
            const auto tops = ViewableTopLevelsTopFirst();
            if (!tops.empty() && tops.front().id != main && tops.front().width > 1) found = tops.front().id;
            return found != 0;
        });
        return found;
    }

    static bool QuestionGone(XWindow main)
    {
        return WaitUntil([&] {
            const auto tops = ViewableTopLevelsTopFirst();
            return !tops.empty() && tops.front().id == main;
        });
    }
};

} // namespace

TEST_F(DockDocumentTest, ClosingAChangedEditorWindowAsksAndYesSavesItBeforeItGoes)
{
    const auto file = Program().AddDocument("notes.txt", kText);
    const XWindow main = StartAndWaitForMainWindow({file.string()});
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(WaitUntil([&] { return TitleNames(main, "notes.txt"); })) << WindowTitle(main);
    SettleAfterStart(main);
    ASSERT_TRUE(Key("ctrl+Home"));
    ASSERT_TRUE(TypeText("typed "));
    Program().SettledShot(main, "typed");

    // The window's close key: the save question comes up.
    ASSERT_TRUE(Key("ctrl+F4"));
    const XWindow question = WaitForQuestion(main);
    ASSERT_NE(question, 0u) << "no save prompt";
    Program().SettledShot(0, "asked");
    // Cancel: the window stays with its change, nothing is written.
    FocusWindow(question);
    ASSERT_TRUE(Key("Escape"));
    ASSERT_TRUE(QuestionGone(main)) << "the prompt stayed";
    EXPECT_TRUE(TitleNames(main, "notes.txt")) << WindowTitle(main);
    EXPECT_EQ(ReadFileText(file), kText) << "Cancel saved the document";

    // Asked again (a refused close leaves the window closable): Yes saves, the window goes.
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("ctrl+F4"));
    const XWindow again = WaitForQuestion(main);
    ASSERT_NE(again, 0u) << "no save prompt the second time";
    FocusWindow(again);
    ASSERT_TRUE(Key("Return"));
    ASSERT_TRUE(QuestionGone(main));
    EXPECT_TRUE(WaitUntil([&] { return ReadFileText(file) == std::string("typed ") + kText; }))
        << ReadFileText(file);
    EXPECT_TRUE(WaitUntil([&] { return !TitleNames(main, "notes.txt"); })) << WindowTitle(main);
    Program().SettledShot(main, "closed");
    EXPECT_TRUE(Program().Running());

    ASSERT_TRUE(FocusWindow(main));
    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");
}
