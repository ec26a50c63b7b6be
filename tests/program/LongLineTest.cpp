// A line of millions of characters in the real program, built as a user
// builds one: the line copied once and pasted at its end again and again.
// Every paste is saved within a bound (the program answers throughout), the
// file holds the line byte for byte, the selection offered to Find leaves a
// small FindParameters.bin, and the next start is as quick as the first.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

using namespace progtest;

namespace {

using Clock = std::chrono::steady_clock;

class LongLineTest : public ProgramTest {};

TEST_F(LongLineTest, CopyingALineAndPastingItTwentyTimesStaysInteractiveAndSavesItWhole)
{
    // Printable text with a tab now and then, 100 000 characters.
    std::string line;
    for (int i = 0; line.size() < 100'000; ++i) line += i % 50 == 49 ? "\t" : "word" + std::to_string(i % 10) + " ";
    line.resize(100'000);
    const auto file = Program().AddDocument("Long.txt", line + "\n");

    const auto firstStart = Clock::now();
    const XWindow main = StartAndWaitForMainWindow({file.string()});
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(WaitUntil([&] { return TitleNames(main, "Long.txt"); })) << WindowTitle(main);
    const auto firstStartTime = Clock::now() - firstStart;
    ASSERT_TRUE(FocusWindow(main));

    // The whole line selected (and so offered to Find) and copied; the caret at its end.
    ASSERT_TRUE(Key("ctrl+Home shift+End ctrl+c End"));
    ASSERT_TRUE(WaitUntil([&] { return ReadClipboard().size() == line.size(); })) << "the line was not copied";
    for (int paste = 1; paste <= 20; ++paste) {
        SCOPED_TRACE(testing::Message() << "paste " << paste);
        ASSERT_TRUE(Key("ctrl+v ctrl+s"));
        const auto size = static_cast<std::uintmax_t>((paste + 1) * line.size() + 1);
        std::error_code ec;
        ASSERT_TRUE(WaitUntil([&] { return std::filesystem::file_size(file, ec) == size; }, Ms(10000)))
            << "the program did not save the paste in time; the file has " << std::filesystem::file_size(file, ec)
            << " bytes";
    }
    std::string expected;
    expected.reserve(21 * line.size() + 1);
    for (int i = 0; i < 21; ++i) expected += line;
    expected += "\n";
    EXPECT_TRUE(ReadFileText(file) == expected) << "the saved line differs from the pasted one";
    ExitThroughFileMenu();

    std::error_code ec;
    const auto stored = std::filesystem::file_size(Program().DataDir() / "FindParameters.bin", ec);
    ASSERT_FALSE(ec) << "no FindParameters.bin";
    EXPECT_LT(stored, 64u * 1024u);

    const auto secondStart = Clock::now();
    const XWindow again = StartAndWaitForMainWindow();
    ASSERT_NE(again, 0u);
    const auto secondStartTime = Clock::now() - secondStart;
    EXPECT_LT(secondStartTime, firstStartTime + std::chrono::seconds(3))
        << "first start " << std::chrono::duration_cast<std::chrono::milliseconds>(firstStartTime).count()
        << " ms, the next "
        << std::chrono::duration_cast<std::chrono::milliseconds>(secondStartTime).count() << " ms";
    ExitThroughFileMenu();
}

} // namespace
