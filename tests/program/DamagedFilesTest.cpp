// The program's data files filled with junk before a start: each is named in
// the log with what was done, kept aside whole as "<name>.bad" for the user,
// and nothing of the junk is written back at exit.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>

using namespace progtest;

namespace {

// Bytes no program wrote, the same at every run.
std::string Junk(size_t size, std::uint32_t seed)
{
    std::string bytes(size, '\0');
    for (char& c : bytes) {
        seed = seed * 1664525u + 1013904223u;
        c = static_cast<char>(seed >> 24);
    }
    return bytes;
}

class DamagedFilesTest : public ProgramTest {};

TEST_F(DamagedFilesTest, JunkDataFilesAreNamedKeptAsideAndNotWrittenBack)
{
    using namespace std::string_literals;
    // The enabled-types map reads well up to its end mark; the junk after it
    // is what a reader that stops at the mark takes in without a word.
    const std::string typesMap = ArchivedString("ActiveFileTypes") + ArchivedString("Text") +
                                 "\x0B\x00\xFF\xFF"s + ArchivedString("") + Junk(1 << 20, 7);
    struct Damaged {
        const char* name;
        std::string bytes;
    } const files[] = {
        {"ActiveFileTypes.map", typesMap},
        {"FindParameters.bin", Junk(4096, 11)},
        {"SyntaxColors.bin", Junk(4096, 13)},
        {"AuxInfo.bin", Junk(4096, 17)},
        {"FileEncodings.map", Junk(4096, 19)},
    };
    for (const Damaged& f : files) WriteFileText(Program().DataDir() / f.name, f.bytes);
    // A document, so that its encoding is looked up in the encodings map.
    const auto document = Program().AddDocument("Opened.txt", "text\n");

    const XWindow main = StartAndWaitForMainWindow({document.string()});
    ASSERT_NE(main, 0u) << Program().SanitizerReport() << "\n" << Program().Stderr();
    ASSERT_TRUE(WaitUntil([&] { return TitleNames(main, "Opened.txt"); })) << WindowTitle(main);
    SettleAfterStart(main);
    for (const Damaged& f : files)
        EXPECT_TRUE(Program().WaitForLogLine(std::string(f.name) + " could not be read whole"))
            << f.name << "\n" << ReadFileText(Program().LogFile());
    ExitThroughFileMenu();

    const std::string log = ReadFileText(Program().LogFile());
    for (const Damaged& f : files) {
        SCOPED_TRACE(f.name);
        const auto path = Program().DataDir() / f.name;
        const auto aside = Program().DataDir() / (std::string(f.name) + ".bad");
        // Kept whole for the user, and the log says where.
        EXPECT_TRUE(ReadFileText(aside) == f.bytes) << "the damaged file was not kept aside whole";
        EXPECT_NE(log.find(std::string(f.name) + ".bad"), std::string::npos) << log;
        // Named once.
        std::istringstream lines(log);
        int named = 0;
        for (std::string line; std::getline(lines, line);)
            named += line.find(std::string("/") + f.name + " could not be read whole") != std::string::npos;
        EXPECT_EQ(named, 1) << log;
        // Whatever stands in its place now was written from sound data:
        // never the junk, nor a file grown from it.
        if (std::filesystem::exists(path)) {
            const std::string now = ReadFileText(path);
            EXPECT_LT(now.size(), 64u * 1024) << "written back from the junk";
            EXPECT_EQ(now.find(f.bytes.substr(f.bytes.size() - 64)), std::string::npos);
        }
    }
}

} // namespace
