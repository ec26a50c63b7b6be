// Characters typed into the real program reach the document whatever key
// they come from: a typing tool's newline (a line feed) and characters no key
// of the layout has (typed through a key bound for the moment, the keyboard
// mapping changing under the running program), and Alt with keypad digits
// while the preference for entering characters by their code is on.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

using namespace progtest;

namespace {

class KeyboardInputTest : public ProgramTest {
protected:
    // Starts the program on a file holding "end\n" with the caret at its start.
    std::filesystem::path StartOnFile(const std::string& name)
    {
        const auto file = Program().AddDocument(name, "end\n");
        const XWindow main = StartAndWaitForMainWindow({file.string()});
        EXPECT_NE(main, 0u);
        if (!main) return {};
        EXPECT_TRUE(WaitUntil([&] { return WindowTitle(main).find(name) != std::string::npos; }));
        SettleAfterStart(main);
        EXPECT_TRUE(FocusWindow(main));
        EXPECT_TRUE(Key("ctrl+Home"));
        return file;
    }
};

// The saved text with its line ends as "\n" and an ñ stored in one byte (the
// document's code page) as its UTF-8 form, so that either storing compares.
std::string SavedText(const std::filesystem::path& file)
{
    std::string out;
    for (char c : ReadFileText(file)) {
        if (c == '\r') continue;
        if (c == '\xF1') out += "\xC3\xB1";
        else out += c;
    }
    return out;
}

TEST_F(KeyboardInputTest, NewlinesAndCharactersOfNoKeyOfTheLayoutAreTyped)
{
    const auto file = StartOnFile("Typed.txt");
    ASSERT_FALSE(file.empty());
    // xdotool types "\n" as the Linefeed key and binds a spare key code to
    // ñ for the moment it presses it (half its delay between keys).
    ASSERT_TRUE(RunTool({"xdotool", "type", "--delay", "150", "a\nb \xC3\xB1\nc"}).Ok());
    ASSERT_TRUE(Key("ctrl+s"));
    const std::string want = "a\nb \xC3\xB1\ncend\n";
    EXPECT_TRUE(WaitUntil([&] { return SavedText(file) == want; })) << ReadFileText(file);
    EXPECT_EQ(Program().SanitizerReport(), "");
}

TEST_F(KeyboardInputTest, AltWithKeypadDigitsEntersACharacterByItsCodeWhenThePreferenceIsOn)
{
    std::filesystem::create_directories(Program().DataDir());
    std::ofstream(Program().DataDir() / "Preferences.map", std::ios::binary)
        << MapFileBytes({{"Enter UNICODE text using the number pad", true}});
    const auto file = StartOnFile("Keypad.txt");
    ASSERT_FALSE(file.empty());
    // Num Lock is off: the keypad keys are the navigation ones, which count
    // as digits all the same (Down 2, Left 4, End 1): 241 is ñ.
    ASSERT_TRUE(RunTool({"xdotool", "keydown", "Alt_L"}).Ok());
    ASSERT_TRUE(Key("KP_Down KP_Left KP_End"));
    ASSERT_TRUE(RunTool({"xdotool", "keyup", "Alt_L"}).Ok());
    ASSERT_TRUE(TypeText("x"));
    ASSERT_TRUE(Key("ctrl+s"));
    EXPECT_TRUE(WaitUntil([&] { return SavedText(file) == "\xC3\xB1xend\n"; })) << ReadFileText(file);
    EXPECT_EQ(Program().SanitizerReport(), "");
}

} // namespace
