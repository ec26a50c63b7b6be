// The event handlers of the tools folder run when the program raises their
// events, once each and in order. A script reaches nothing outside the
// program yet, so each handler makes itself seen by failing: its error, which
// names the handler, goes to the output panel, whose text the test copies
// out through the clipboard.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

using namespace progtest;

namespace {

class EventScriptsTest : public ProgramTest {};

// The handlers that ran, in the order their errors reached the output panel.
std::vector<std::string> EventsIn(const std::string& output)
{
    std::vector<std::string> events;
    const std::regex line(R"(Script Error: EVENT (\w+)\(([^)]*)\))");
    for (auto it = std::sregex_iterator(output.begin(), output.end(), line); it != std::sregex_iterator(); ++it)
        events.push_back((*it)[1].str() + "(" + (*it)[2].str() + ")");
    return events;
}

TEST_F(EventScriptsTest, StartOpenAndCloseRaiseTheirHandlersOnceInOrder)
{
    // Each handler reports its name and what it was given: the file events
    // get the editor object, the start-up events an empty text.
    const char* handlers[] = {"Startup/onInit",       "Startup/onPreStartup", "Startup/onStartup",
                              "Startup/onPostStartup", "File/onFileOpened",    "File/onCloseFile",
                              "Cleanup/onPreCleanup",  "Cleanup/onCleanup"};
    for (const char* h : handlers) {
        const std::string name = std::string(h).substr(std::string(h).find('/') + 1);
        Program().AddTool(std::string("EventHandlers/") + h + ".script",
                          "!!script\n"
                          "function Report(args) {\n"
                          "  var kinds = [];\n"
                          "  for (var i = 0; i < args.length; i++) kinds.push(typeof args[i]);\n"
                          "  throw new Error('EVENT " + name + "(' + kinds.join(',') + ')');\n"
                          "}\n"
                          "function OnNotify() { Report(arguments); }\n"
                          "function OnEvent() { Report(arguments); }\n"
                          "!!/script\n");
    }
    const auto file = Program().AddDocument("Hello.java", "class Hello {}\n");
    const XWindow main = StartAndWaitForMainWindow({file.string()});
    ASSERT_NE(main, 0u);
    // The main window's title names the active document.
    ASSERT_TRUE(WaitUntil([&] { return WindowTitle(main).find("Hello.java") != std::string::npos; }));
    const auto info = GetWindowInfo(main);
    ASSERT_TRUE(info);

    // Ctrl+F4 closes the editor window with its unchanged document.
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("ctrl+F4"));
    ASSERT_TRUE(WaitUntil([&] { return WindowTitle(main).find("Hello.java") == std::string::npos; }));

    // The output panel lies just above the status bar.
    std::vector<std::string> events;
    WaitUntil(
        [&] {
            events = EventsIn(CopyTextOfEditAt(main, info->width / 3, info->height - 80));
            return events.size() >= 6;
        },
        Ms(8000));
    const std::vector<std::string> expected = {"onInit(string)",       "onPreStartup(string)",
                                               "onStartup(string)",    "onFileOpened(object)",
                                               "onPostStartup(string)", "onCloseFile(object)"};
    EXPECT_EQ(events, expected);

    // The clean-up handlers run as the program ends; with the panel gone,
    // what shows is that their failures do not keep it from ending well.
    EXPECT_EQ(Program().Terminate(), 0);
}

} // namespace
