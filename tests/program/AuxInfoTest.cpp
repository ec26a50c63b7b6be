// What the editor keeps about a file between runs (its folds, its bookmarks)
// lives in the data folder's AuxInfo files: the program reads them when it
// starts and writes them as documents close and it ends.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

using namespace progtest;

namespace {

const char* const kJavaText = "public class Kept {\n"
                              "    void a() {\n"
                              "        int x = 1;\n"
                              "    }\n"
                              "}\n";

class AuxInfoTest : public ProgramTest {
protected:
    void ExitThroughTheFileMenu(XWindow main)
    {
        ASSERT_TRUE(FocusWindow(main));
        ASSERT_TRUE(Key("alt+f"));
        ASSERT_TRUE(Key("x"));
        const auto code = Program().WaitForExit();
        ASSERT_TRUE(code);
        EXPECT_EQ(*code, 0) << Program().Stderr();
        EXPECT_EQ(Program().SanitizerReport(), "");
    }
};

TEST_F(AuxInfoTest, AFileShownInARunLeavesItsStateInTheDataFolderForTheNext)
{
    const auto file = Program().AddDocument("Kept.java", kJavaText);
    XWindow main = StartAndWaitForMainWindow({file.string()});
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(WaitUntil([&] { return WindowTitle(main).find("Kept.java") != std::string::npos; }));
    ExitThroughTheFileMenu(main);

    const auto data = Program().DataDir();
    EXPECT_TRUE(std::filesystem::exists(data / "AuxInfo.bin")) << "the map of auxiliary files was never written";

    // The next run reads the map it left and ends cleanly with it.
    main = StartAndWaitForMainWindow({file.string()});
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(WaitUntil([&] { return WindowTitle(main).find("Kept.java") != std::string::npos; }));
    ExitThroughTheFileMenu(main);
    EXPECT_TRUE(std::filesystem::exists(data / "AuxInfo.bin"));
}

} // namespace
