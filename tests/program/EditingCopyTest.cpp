// Select All and Copy in the running program: the whole text of an open
// file reaches the clipboard with CR LF between its lines.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

using namespace progtest;

namespace {

class EditingCopyTest : public ProgramTest {};

} // namespace

TEST_F(EditingCopyTest, SelectAllAndCopyPutTheWholeFileOnTheClipboard)
{
    // A tab, an empty line and a last line without a line end.
    const auto file = Program().AddDocument("Copied.txt", "first line\n\tsecond\n\nlast");
    const XWindow main = StartAndWaitForMainWindow({file.string()});
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(WaitUntil([&] { return WindowTitle(main).find("Copied.txt") != std::string::npos; }));
    SettleAfterStart(main);

    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("ctrl+a ctrl+c"));
    const std::string expected = "first line\r\n\tsecond\r\n\r\nlast";
    std::string copied;
    EXPECT_TRUE(WaitUntil([&] { return (copied = ReadClipboard()) == expected; })) << "clipboard: [" << copied << "]";

    // Copying changed nothing: the title shows no modification mark.
    EXPECT_EQ(WindowTitle(main).find('*'), std::string::npos) << WindowTitle(main);
    EXPECT_TRUE(Program().SanitizerReport().empty()) << Program().SanitizerReport();
}
