// The editor's painting in the real program: a Java file shows its keywords,
// comments and strings in their colours, and the margin numbers its rows.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace progtest;

namespace {

// The strongest channel leads the other two by this much: coloured ink, not
// grey text or anti-aliasing.
bool Leads(int lead, int a, int b) { return lead > a + 80 && lead > b + 80; }

class EditorPaintTest : public ProgramTest {};

TEST_F(EditorPaintTest, AJavaFileShowsColouredKeywordsAndNumberedRows)
{
    const auto file = Program().AddDocument("Painted.java",
                                            "// a comment line\n"
                                            "public class Painted {\n"
                                            "    static String s = \"quoted text\";\n"
                                            "    private int value;\n"
                                            "    public void run() { return; }\n"
                                            "}\n");
    const XWindow main = StartAndWaitForMainWindow({file.string()});
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(WaitUntil([&] { return WindowTitle(main).find("Painted.java") != std::string::npos; }));
    const auto shot = Program().SettledShot(main, "java-painted");
    ASSERT_TRUE(shot);
    const EditorPage page = FindEditorPage(*shot);
    ASSERT_TRUE(page.Found()) << "no editor page in " << (Program().Root() / "shots/java-painted.png");

    // Coloured ink in the text: keywords blue, the comment green, the string red.
    int blue = 0, green = 0, red = 0;
    for (int y = page.top; y <= page.bottom; ++y)
        for (int x = page.left; x < std::min(page.right, page.left + 400); ++x) {
            const Rgb c = shot->At(x, y);
            if (Leads(c.b, c.r, c.g)) ++blue;
            if (Leads(c.g, c.r, c.b)) ++green;
            if (Leads(c.r, c.g, c.b)) ++red;
        }
    EXPECT_GT(blue, 60) << "keywords";
    EXPECT_GT(green, 30) << "comment";
    EXPECT_GT(red, 30) << "string";

    // The margin left of the text: dark ink (the numbers) on rows down the
    // page, past the six lines of the file too.
    std::set<int> inkRows;
    for (int y = page.top; y <= page.bottom; ++y)
        for (int x = std::max(0, page.left - 45); x < page.left - 2; ++x)
            if (shot->At(x, y).Brightness() < 150) {
                inkRows.insert(y);
                break;
            }
    ASSERT_FALSE(inkRows.empty()) << "no line numbers";
    EXPECT_GT(inkRows.size(), 60u) << "numbers on too few rows";
    EXPECT_GT(*inkRows.rbegin() - *inkRows.begin(), 150) << "numbers stop at the file's end";

    ASSERT_TRUE(Program().Terminate());
    EXPECT_EQ(Program().SanitizerReport(), "");
}

} // namespace
