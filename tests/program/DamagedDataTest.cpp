// A data file damaged by a crash or a full disk never keeps the program from
// starting: it is set aside, kept for the user, and the log says so once.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>

using namespace progtest;

namespace {

// The file types map with one sound entry, then a value holding an object no
// script can hold, then a reference back to that object.
std::string DamagedTypesMap()
{
    using namespace std::string_literals;
    const std::string byteArray = "\x09\x00\x01\x00\x00\x00\xFF\xFF\x00\x00\x0A\x00"s + "CByteArray" + "\x02\x00\xAA\xBB"s;
    const std::string reference = "\x09\x00\x01\x00\x00\x00\x02\x00"s;
    return ArchivedString("ActiveFileTypes") + ArchivedString("Text") + "\x03\x00\x01\x00\x00\x00"s + ArchivedString("bad") +
           byteArray + ArchivedString("again") + reference + ArchivedString("");
}

class DamagedDataTest : public ProgramTest {};

TEST_F(DamagedDataTest, ADamagedFileTypesMapIsSetAsideAndTheProgramStarts)
{
    const std::string damaged = DamagedTypesMap();
    WriteFileText(Program().DataDir() / "ActiveFileTypes.map", damaged);
    const XWindow main = StartAndWaitForMainWindow();
    ASSERT_NE(main, 0u) << Program().SanitizerReport() << "\n" << Program().Stderr();

    const auto aside = Program().DataDir() / "ActiveFileTypes.map.bad";
    ASSERT_TRUE(Program().WaitForFile(aside));
    EXPECT_EQ(ReadFileText(aside), damaged);
    ASSERT_TRUE(Program().WaitForLogLine("ActiveFileTypes.map.bad")) << ReadFileText(Program().LogFile());
    std::istringstream log(ReadFileText(Program().LogFile()));
    int lines = 0;
    for (std::string line; std::getline(log, line);) lines += line.find("could not be read whole") != std::string::npos;
    EXPECT_EQ(lines, 1) << ReadFileText(Program().LogFile());

    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("alt+f"));
    ASSERT_TRUE(Key("x"));
    const auto code = Program().WaitForExit();
    ASSERT_TRUE(code);
    EXPECT_EQ(*code, 0) << Program().Stderr();
    EXPECT_EQ(Program().SanitizerReport(), "");
    // The damaged file is still there for the user, beside whatever was saved.
    EXPECT_EQ(ReadFileText(aside), damaged);
}

} // namespace
