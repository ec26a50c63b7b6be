// The Application object in the running program: the start-up script
// schedules a call that another script file answers, hands it a value
// through an event, asks to be told when the user saves a document and
// keeps a registry value that the next run of the program reads. Every
// result is written to the settings file, which the test reads.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

#include <string>

using namespace progtest;
namespace fs = std::filesystem;

namespace {

class ApplicationObjectTest : public ProgramTest {
protected:
    bool SettingsHold(const std::string& line)
    {
        return ReadFileText(Program().SettingsFile()).find(line) != std::string::npos;
    }
};

TEST_F(ApplicationObjectTest, ScheduledCallsEventsNotificationsAndTheRegistry)
{
    Program().AddTool("Check/Scheduled.script",
                      "!!script\n"
                      "function Later(number, argument) {\n"
                      "  Application.setConfiguration('Check', 'scheduled',\n"
                      "      argument + ' ' + Application.getEvent('handoff', 'later') + ' ' +\n"
                      "      (Application.getEvent('handoff', 'later') == null));\n"
                      "}\n"
                      "!!/script\n");
    Program().AddTool("Check/Saved.script",
                      "!!script\n"
                      "function OnNotify(name, value) {\n"
                      "  var count = Number(Application.getConfiguration('Check', 'saved', '0')) + 1;\n"
                      "  Application.setConfiguration('Check', 'saved', String(count));\n"
                      "}\n"
                      "!!/script\n");
    Program().AddTool("EventHandlers/Startup/onStartup.script",
                      "!!script\n"
                      "function OnNotify() {\n"
                      "  var tools = File.getToolsPath();\n"
                      "  var known = Application.getRegistryValue('HKEY_CURRENT_USER', 'Software\\\\VeskCheck', 'kept');\n"
                      "  Application.setConfiguration('Check', 'registry', known == '' ? 'none' : known);\n"
                      "  Application.setRegistryValue('HKEY_CURRENT_USER', 'Software\\\\VeskCheck', 'kept', 'across runs');\n"
                      "  Application.setConfiguration('Check', 'short', String(\n"
                      "      Application.setRegistryValue('HKCU', 'Software\\\\VeskCheck', 'kept', 'x')));\n"
                      "  Application.setEvent('handoff', 'handed');\n"
                      "  Application.registerNotify(tools + '/Check/Saved.script', 'editor.saved');\n"
                      "  Application.setConfiguration('Check', 'planned', String(\n"
                      "      Application.schedule('Later', 0, 'ran', tools + '/Check/Scheduled.script')));\n"
                      "}\n"
                      "!!/script\n");
    const auto file = Program().AddDocument("Notes.txt", "first\n");
    const XWindow main = StartAndWaitForMainWindow({file.string()});
    ASSERT_NE(main, 0u) << Program().Diagnosis();
    // The scheduled call ran with its argument (after the run's number, as
    // every asynchronous run gets it) and took the event's value once.
    EXPECT_TRUE(WaitUntil([&] { return SettingsHold("scheduled=ran handed true"); }))
        << ReadFileText(Program().SettingsFile()) << ReadFileText(Program().LogFile());
    EXPECT_TRUE(SettingsHold("planned=true"));
    EXPECT_TRUE(SettingsHold("registry=none"));
    EXPECT_TRUE(SettingsHold("short=false"));

    // The user changes the document and saves it: the script is told once.
    ASSERT_TRUE(WaitUntil([&] { return WindowTitle(main).find("Notes.txt") != std::string::npos; }));
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(TypeText("x"));
    ASSERT_TRUE(Key("ctrl+s"));
    EXPECT_TRUE(WaitUntil([&] { return ReadFileText(file).find('x') != std::string::npos; })) << ReadFileText(file);
    EXPECT_TRUE(WaitUntil([&] { return SettingsHold("saved=1"); })) << ReadFileText(Program().SettingsFile());
    EXPECT_EQ(Program().Terminate(), 0);

    // The next run reads what the first one put in the registry.
    ASSERT_TRUE(Program().Start());
    EXPECT_TRUE(WaitUntil([&] { return SettingsHold("registry=across runs"); })) << Program().Diagnosis();
    EXPECT_EQ(Program().Terminate(), 0);
}

} // namespace
