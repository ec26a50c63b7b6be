// A document's named properties kept between sessions in the running
// program: a script names one property with nothing beside seven others,
// saves, closes and reopens the document, and reads the seven back.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace progtest;

namespace {

// A hot key's script does all the property work inside the program and reports by appending one
// line to the document, so the test judges the result from the file on disk alone. The script and
// its key binding are written before the program starts, and the key is pressed only once the
// typed text has been saved.
class DocumentPropertiesTest : public ProgramTest {};

// Dropping the carriage returns lets the expected texts use a bare \n, though the script appends
// \r\n.
std::string Plain(const std::filesystem::path& path)
{
    std::string text = ReadFileText(path);
    std::erase(text, '\r');
    return text;
}

TEST_F(DocumentPropertiesTest, APropertyNamedWithNothingCostsNoOtherPropertyWhenTheDocumentReopens)
{
    const auto file = Program().AddDocument("Props.txt", "");
    // Each value carries its index, so the joined line shows which property was lost or swapped.
    const auto script = Program().AddTool(
        "Scripts/props.script",
        "!!script\nfunction DoCommand(id, p) {\n"
        "  var e = Host.getActiveEditor();\n"
        "  var names = ['a', 'b', 'c', 'd', 'e', 'f', 'g'];\n"
        "  e.setProperty('', 'nameless');\n"
        "  for (var i = 0; i < names.length; ++i) e.setProperty(names[i], 'v' + i);\n"
        "  e.save();\n"
        "  var d = Host.getDocument(0);\n"
        "  d.close(true, false);\n"
        "  var again = d.open();\n"
        "  var got = '';\n"
        "  for (var i = 0; i < names.length; ++i) got += again.getProperty(names[i], '-');\n"
        "  again.append('\\r\\n' + got);\n"
        "  again.save();\n"
        "}\n!!/script\n");
    WriteFileText(Program().DataDir() / "Hotkeys.bin", HotkeysFileBytes(script.string(), "Ctrl + Shift + F10", 6, 0x79));

    const XWindow main = StartAndWaitForMainWindow({file.string()});
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(WaitUntil([&] { return WindowTitle(main).find("Props.txt") != std::string::npos; }));
    SettleAfterStart(main);
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(TypeText("text"));
    // Ctrl+S is pressed again on each poll, since an early press may save before all the typed
    // text has arrived.
    ASSERT_TRUE(WaitUntil([&] {
        Key("ctrl+s");
        return Plain(file) == "text";
    })) << Plain(file);
    ASSERT_TRUE(Key("ctrl+shift+F10"));
    // The typed text has no line break, so the first one marks the script's report; a wrong report
    // then fails in the exact comparison below.
    EXPECT_TRUE(WaitUntil([&] { return Plain(file).find('\n') != std::string::npos; })) << Plain(file);
    EXPECT_EQ(Plain(file), "text\nv0v1v2v3v4v5v6");
    EXPECT_EQ(Program().SanitizerReport(), "");
}

} // namespace
