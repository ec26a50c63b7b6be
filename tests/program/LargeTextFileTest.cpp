// A large file of plain text in the real program: it is held in about its
// own size (one byte per character), takes edits at its start and its end
// and saves byte for byte, and saving it does not make it larger in memory.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

using namespace progtest;

namespace {

double ResidentMiB(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

class LargeTextFileTest : public ProgramTest {};

TEST_F(LargeTextFileTest, AFileOfNarrowTextIsHeldInAboutItsSizeAndSavesByteForByte)
{
    // 80 MiB of lines of 1000 characters, accented letters among them.
    std::string text;
    const std::string row = std::string(200, 'q') + "caf\xC3\xA9 " + std::string(793, 'w');
    while (text.size() < (size_t(80) << 20)) text += row + "\n";
    text += "the last line"; // no line end after it: ctrl+End is after its text
    const double fileMiB = double(text.size()) / (1 << 20);
    const auto small = Program().AddDocument("Small.txt", "small\n");
    const auto large = Program().AddDocument("Large.txt", text);

    // The same program with a small file: what the large file adds is the difference.
    XWindow main = StartAndWaitForMainWindow({small.string()});
    ASSERT_NE(main, 0u) << Program().SanitizerReport();
    ASSERT_TRUE(WaitUntil([&] { return TitleNames(main, "Small.txt"); })) << WindowTitle(main);
    const double baseMiB = ResidentMiB(Program().Pid());
    ExitThroughFileMenu();

    main = StartAndWaitForMainWindow({large.string()});
    ASSERT_NE(main, 0u) << Program().SanitizerReport();
    ASSERT_TRUE(WaitUntil([&] { return TitleNames(main, "Large.txt"); }, Ms(60000))) << WindowTitle(main);
    const double openMiB = ResidentMiB(Program().Pid()) - baseMiB;
    // Held as UTF-16 the text alone would be twice the file.
    EXPECT_LT(openMiB, 1.5 * fileMiB) << "the open file adds " << openMiB << " MiB to the program";

    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("ctrl+End"));
    ASSERT_TRUE(TypeText("Z"));
    ASSERT_TRUE(Key("ctrl+Home"));
    ASSERT_TRUE(TypeText("A"));
    ASSERT_TRUE(Key("ctrl+s"));
    const std::string expected = "A" + text + "Z";
    std::error_code ec;
    ASSERT_TRUE(WaitUntil([&] { return std::filesystem::file_size(large, ec) == expected.size(); }, Ms(60000)))
        << "not saved; the file has " << std::filesystem::file_size(large, ec) << " bytes";
    EXPECT_TRUE(ReadFileText(large) == expected) << "the saved file differs from the edited text";
    const double savedMiB = ResidentMiB(Program().Pid()) - baseMiB;
    EXPECT_LT(savedMiB, 1.5 * fileMiB) << "after saving the file adds " << savedMiB << " MiB to the program";
    ExitThroughFileMenu();
}

} // namespace
