// View/Color... in the running program: the Colors dialog opens from the
// View menu, and OK closes it with the editor still taking typing.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

using namespace progtest;

namespace {

class SyntaxColorsTest : public ProgramTest {};

} // namespace

TEST_F(SyntaxColorsTest, TheColorsDialogOpensFromTheViewMenuAndClosesWithOk)
{
    const auto file = Program().AddDocument("Colors.java", "class A {\n}\n");
    const XWindow main = StartAndWaitForMainWindow({file.string()});
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(WaitUntil([&] { return WindowTitle(main).find("Colors.java") != std::string::npos; }));
    SettleAfterStart(main);
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("alt+v c"));
    const XWindow colors = WaitForWindowByTitle("^Colors$");
    ASSERT_NE(colors, 0u) << "View/Color... opens the Colors dialog";
    Program().SettledShot(colors, "colors");
    KeepShot("colors", "program_colors");
    ASSERT_TRUE(Key("Return"));
    ASSERT_TRUE(WaitForNoWindowByTitle("^Colors$"));

    // The editor takes typing afterwards.
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("ctrl+End"));
    ASSERT_TRUE(TypeText("// ok"));
    ASSERT_TRUE(Key("ctrl+s"));
    EXPECT_TRUE(WaitUntil([&] { return ReadFileText(file).find("}// ok") != std::string::npos; }))
        << "on disk: [" << ReadFileText(file) << "]";
    EXPECT_EQ(Program().SanitizerReport(), "");
}
