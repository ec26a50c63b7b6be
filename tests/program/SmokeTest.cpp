// The program as a user meets it: started with a file, shown, ended from its menu.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

using namespace progtest;

namespace {

const char* const kJavaText = "public class Hello {\n"
                              "    public static void main(String[] args) {\n"
                              "        System.out.println(\"Hello\");\n"
                              "    }\n"
                              "}\n";

class SmokeTest : public ProgramTest {};

TEST_F(SmokeTest, OpensJavaFileFromCommandLineAndExitsThroughFileMenu)
{
    const auto file = Program().AddDocument("Hello.java", kJavaText);
    const XWindow main = StartAndWaitForMainWindow({file.string()});
    ASSERT_NE(main, 0u);

    const auto info = GetWindowInfo(main);
    ASSERT_TRUE(info);
    EXPECT_TRUE(info->viewable);
    EXPECT_GT(info->width, 200);
    EXPECT_GT(info->height, 150);
    // The editor window of the file is part of what the main window shows.
    EXPECT_TRUE(WaitUntil([&] { return WindowTitle(main).find("Hello.java") != std::string::npos; }))
        << "main window title: " << WindowTitle(main);

    const auto shot = Program().SettledShot(main, "main");
    ASSERT_TRUE(shot);
    EXPECT_GT(shot->DistinctColours(), 4) << "the main window's picture is (nearly) one colour";
    // The editor window: a white page with the text's dark glyphs in it.
    int white = 0;
    for (int y = 0; y < shot->Height(); ++y)
        for (int x = 0; x < shot->Width(); ++x) white += shot->At(x, y) == Rgb{255, 255, 255};
    EXPECT_GT(white, 20000) << "no editor page in the main window";
    EXPECT_GT(shot->DarkPixels({}, 64), 100) << "no text in the main window";

    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("alt+f"));
    ASSERT_TRUE(Key("x"));
    const auto code = Program().WaitForExit();
    ASSERT_TRUE(code);
    EXPECT_EQ(*code, 0) << Program().Stderr();
    EXPECT_EQ(Program().SanitizerReport(), "");
    EXPECT_TRUE(std::filesystem::exists(Program().SettingsFile()));
    EXPECT_FALSE(ReadFileText(Program().SettingsFile()).empty());
}

} // namespace
