// Requests that start-up posts to the main window reach it in the running
// program: a project named on the command line is opened once start-up is
// over, and the program still ends cleanly afterwards.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

#include <string>

using namespace progtest;

namespace {

class PostedRequestsTest : public ProgramTest {};

TEST_F(PostedRequestsTest, AProjectOnTheCommandLineIsOpenedAfterStartUp)
{
    // The project's open handler makes itself seen by failing: its error,
    // which names it, goes to the output panel.
    Program().AddTool("EventHandlers/Project/onOpenProject.script",
                      "!!script\n"
                      "function OnNotify() { throw new Error('EVENT project opened'); }\n"
                      "function OnEvent() { throw new Error('EVENT project opened'); }\n"
                      "!!/script\n");
    const auto project = Program().AddDocument("App.pxv", std::string(4, '\0'));
    const XWindow main = StartAndWaitForMainWindow({project.string()});
    ASSERT_NE(main, 0u);
    const auto info = GetWindowInfo(main);
    ASSERT_TRUE(info);
    // The output panel lies just above the status bar.
    std::string output;
    EXPECT_TRUE(WaitUntil(
        [&] {
            output = CopyTextOfEditAt(main, info->width / 3, info->height - 80);
            return output.find("EVENT project opened") != std::string::npos;
        },
        Ms(8000)))
        << output;
    EXPECT_EQ(Program().Terminate(), 0);
    EXPECT_EQ(Program().SanitizerReport(), "");
}

} // namespace
