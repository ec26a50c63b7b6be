// The start-up logon in the running program: with a logon handler in the
// tools folder the Logon dialog comes before the main window; what the user
// types reaches the handler, whose answer lets the program start or ends it.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace progtest;

namespace {

class LogonTest : public ProgramTest {
protected:
    // The handler lets in only "ann" with the password "pw1": the program
    // starts only when both texts reached it.
    void AddHandler()
    {
        Program().AddTool("EventHandlers/Startup/onLogon.script",
                          "!!script\n"
                          "function OnEvent(user, password) {\n"
                          "  return user == 'ann' && password == 'pw1';\n"
                          "}\n"
                          "!!/script\n");
    }
};

} // namespace

TEST_F(LogonTest, TheTypedIdAndPasswordReachTheHandlerAndTheProgramStarts)
{
    AddHandler();
    ASSERT_TRUE(Program().Start({}));
    const XWindow logon = WaitForWindowByTitle("^Logon$", kStartLimit);
    ASSERT_NE(logon, 0u) << "the logon dialog comes first";
    ASSERT_TRUE(FocusWindow(logon));
    ASSERT_TRUE(TypeText("ann"));
    ASSERT_TRUE(Key("Tab"));
    ASSERT_TRUE(TypeText("pw1"));
    Program().SettledShot(logon, "logon");
    KeepShot("logon", "program_logon");
    ASSERT_TRUE(Key("Return"));
    const XWindow main = Program().WaitForMainWindow();
    ASSERT_NE(main, 0u) << "the handler let the typed user in: the program starts";
    ASSERT_TRUE(Program().WaitForNoSplash(main));
    ExitThroughFileMenu();
}

TEST_F(LogonTest, CancelOrARefusedUserEndsTheProgramWithoutAWindow)
{
    for (const char* keys : {"Escape", "Return"}) {
        SCOPED_TRACE(keys);
        AddHandler();
        ASSERT_TRUE(Program().Start({}));
        const XWindow logon = WaitForWindowByTitle("^Logon$", kStartLimit);
        ASSERT_NE(logon, 0u);
        ASSERT_TRUE(FocusWindow(logon));
        ASSERT_TRUE(TypeText("bob"));
        ASSERT_TRUE(Key(keys));
        const auto code = Program().WaitForExit();
        ASSERT_TRUE(code) << "the program ends";
        EXPECT_EQ(Program().SanitizerReport(), "");
    }
}
