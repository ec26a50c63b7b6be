// Layout files in the running program: File/Open opens a .layout file in a
// layout view, the type's opened handler gets its Layout object, and a
// script closes and reopens the view through it. A LayoutRect and the
// Layout itself are kept in a map file: after a restart the rectangle has
// its values back (not its sides or script path) and the layout opens
// again; a map whose LayoutRect is of a later version or cut short reads
// as without it. Results come from files the scripts write and from the
// main window's title.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

using namespace progtest;

namespace {

class LayoutObjectsTest : public ProgramTest {
protected:
    // Presses the hot key and waits for the file the script writes.
    std::string RunStep(XWindow main, const std::filesystem::path& out)
    {
        std::filesystem::remove(out);
        EXPECT_TRUE(FocusWindow(main));
        EXPECT_TRUE(Key("ctrl+shift+F6"));
        EXPECT_TRUE(Program().WaitForFile(out, "|")) << "the script did not finish";
        return ReadFileText(out);
    }
};

TEST_F(LayoutObjectsTest, TheOpenedHandlerGetsTheLayoutAndScriptsCloseReopenAndKeepIt)
{
    const auto layout = Program().AddDocument("forms/form.layout", std::string(2, '\0'));
    const auto folder = layout.parent_path();
    const auto opened = Program().WorkDir() / "opened.txt";
    const auto out = Program().WorkDir() / "step.txt";
    Program().AddTool("EventHandlers/Layout file/onFileOpened.script",
                      "!!script\n"
                      "function OnNotify(layout) {\n"
                      "  Application.setEvent('layout', layout);\n"
                      "  newFile('" + opened.string() + "').writeText([layout.type, layout.name, layout.path,\n"
                      "      layout.visible, layout.isModified()].join('|'));\n"
                      "}\n"
                      "!!/script\n");
    const auto steps = Program().AddTool(
        "Scripts/layoutsteps.script",
        "!!script\n"
        "function DoCommand(id, p) {\n"
        "  var l = Application.getEvent('layout', 'steps'); Application.setEvent('layout', l);\n"
        "  var step = Number(Application.getConfiguration('Check', 'step', '0')) + 1;\n"
        "  Application.setConfiguration('Check', 'step', String(step));\n"
        "  var r = [];\n"
        "  if (step == 1) r.push(l.close(), l.visible, l.path);\n"
        "  if (step == 2) r.push(l.open(), l.visible, l.isModified());\n"
        "  if (step == 3) {\n"
        "    l.backupTo('" + (folder / "no such folder").string() + "');\n"
        "    var rect = newLayoutRect();\n"
        "    rect.setProperty('caption', 'OK'); rect.setProperty('width', 120); rect.setProperty('shown', true);\n"
        "    rect.left = 5; rect.top = 6; rect.right = 7; rect.bottom = 8; rect.scriptPath = 'x.script';\n"
        "    var map = getMapFile('LayoutKept');\n"
        "    map.add('layout', l); map.add('rect', rect);\n"
        "    r.push(l.close(), l.close(), '[' + l.path + ']');\n"
        "    for (var i = 0; i < 2; ++i) {\n"
        "      l.ReleaseLayout(i ? '" + (folder / "missing.layout").string() + "' : '" + folder.string() + "');\n"
        "      try { r.push(l.open()); } catch (e) { r.push('error ' + e.description); }\n"
        "    }\n"
        // Kept in the map (written at the end) as the layout's own path.
        "    l.ReleaseLayout('" + layout.string() + "');\n"
        "  }\n"
        "  newFile('" + out.string() + "').writeText(r.join('|') + '|');\n"
        "}\n"
        "!!/script\n");
    const XWindow main = StartWithScriptOnCtrlShiftF6(steps);
    ASSERT_NE(main, 0u);

    // File/Open: the layout view, and the handler's Layout object.
    ASSERT_TRUE(OpenThroughDialog(Program(), main, layout));
    ASSERT_TRUE(WaitUntil([&] { return TitleNames(main, "form.layout"); })) << WindowTitle(main);
    ASSERT_TRUE(Program().WaitForFile(opened, "|")) << "the opened handler did not run";
    EXPECT_EQ(ReadFileText(opened), "Layout|form.layout|" + layout.string() + "|true|false");
    Program().SettledShot(main, "layout-open");

    // close(): true, the window goes.
    EXPECT_EQ(RunStep(main, out), "true|false|" + layout.string() + "|");
    EXPECT_TRUE(WaitUntil([&] { return !TitleNames(main, "form.layout"); })) << WindowTitle(main);
    // open(): the view comes back, shown and unchanged.
    std::filesystem::remove(opened);
    EXPECT_EQ(RunStep(main, out), "true|true|false|");
    EXPECT_TRUE(WaitUntil([&] { return TitleNames(main, "form.layout"); })) << WindowTitle(main);
    EXPECT_TRUE(Program().WaitForFile(opened, "|")) << "the reopened view's handler did not run";
    // A second close() answers false and forgets the path; a folder or a
    // missing file opens nothing.
    EXPECT_EQ(RunStep(main, out), "true|false|[]|false|false|");
    EXPECT_TRUE(WaitUntil([&] { return !TitleNames(main, "form.layout"); })) << WindowTitle(main);
    EXPECT_FALSE(std::filesystem::exists(folder / "no such folder"));
    EXPECT_FALSE(std::filesystem::exists(folder / "missing.layout")) << "opening a missing layout made it";
    const auto info = GetWindowInfo(main);
    ASSERT_TRUE(info);
    std::string output;
    const std::regex backup(R"(Error: to Folder path ".*no such folder" is not valid in call to Layout\.backupTo)");
    EXPECT_TRUE(WaitUntil(
        [&] {
            output = CopyTextOfEditAt(main, info->width / 3, info->height - 80);
            return std::regex_search(output, backup);
        },
        Ms(8000)))
        << output;
    ASSERT_TRUE(FocusWindow(main));
    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");

    // Copies of the map whose LayoutRect is of a later version, or cut off.
    const auto kept = Program().DataDir() / "LayoutKept.map";
    ASSERT_TRUE(std::filesystem::exists(kept));
    const std::string bytes = ReadFileText(kept);
    const std::string record = std::string("CXLayoutRect") + std::string("\x01\x00\x00\x00", 4);
    const size_t at = bytes.find(record);
    ASSERT_NE(at, std::string::npos) << "no LayoutRect of version 1 in the map";
    std::string later = bytes;
    later[at + 12] = '\x02';
    WriteFileText(Program().DataDir() / "LayoutLater.map", later);
    WriteFileText(Program().DataDir() / "LayoutCut.map", bytes.substr(0, at + 20));

    // After a restart: reading the map opens the layout again; the
    // rectangle has its values, zero sides and no script path.
    const auto after = Program().AddTool(
        "Scripts/layoutread.script",
        "!!script\n"
        "function DoCommand(id, p) {\n"
        "  var rect = getMapFile('LayoutKept').lookup('rect');\n"
        "  var r = [rect.type, rect.getProperty('caption'), rect.getProperty('width'), rect.getProperty('shown'),\n"
        "           [rect.left, rect.top, rect.right, rect.bottom].join('/'), '[' + rect.scriptPath + ']'];\n"
        "  for (var name in {LayoutLater: 0, LayoutCut: 0})\n"
        "    r.push(typeof getMapFile(name).lookup('rect'));\n"
        "  newFile('" + out.string() + "').writeText(r.join('|') + '|');\n"
        "}\n"
        "!!/script\n");
    const XWindow again = StartWithScriptOnCtrlShiftF6(after);
    ASSERT_NE(again, 0u);
    EXPECT_EQ(RunStep(again, out), "LayoutRect|OK|120|true|0/0/0/0|[]|undefined|undefined|");
    // The damaged maps are kept aside, not lost.
    for (const char* name : {"LayoutLater.map.bad", "LayoutCut.map.bad"})
        EXPECT_TRUE(std::filesystem::exists(Program().DataDir() / name)) << name;
    EXPECT_TRUE(WaitUntil([&] { return TitleNames(again, "form.layout"); })) << WindowTitle(again);
    ASSERT_TRUE(FocusWindow(again));
    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");
}

} // namespace
