// The editor's painting in the real program: a Java file shows its keywords,
// comments and strings in their colours, and the margin numbers its rows.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

using namespace progtest;

namespace {

bool IsPaper(Rgb c) { return c.r >= 250 && c.g >= 250 && c.b >= 250; }

// The strongest channel leads the other two by this much: coloured ink, not
// grey text or anti-aliasing.
bool Leads(int lead, int a, int b) { return lead > a + 80 && lead > b + 80; }

struct Page {
    int left = -1, top = -1, right = -1, bottom = -1;
    bool Found() const { return right - left > 200 && bottom - top > 100; }
};

// The editor's text area: the rows with a long run of paper, and where the
// first such run starts (the margin lies left of it).
Page FindPage(const Image& shot)
{
    Page page;
    std::vector<int> starts;
    for (int y = 0; y < shot.Height(); ++y) {
        int run = 0;
        for (int x = 0; x < shot.Width(); ++x) {
            run = IsPaper(shot.At(x, y)) ? run + 1 : 0;
            if (run == 200) {
                if (page.top < 0) page.top = y;
                starts.push_back(x - run + 1);
                page.bottom = y;
                page.right = std::max(page.right, x);
                break;
            }
        }
    }
    // Most rows start their paper at the text's left edge (window edges are
    // single white lines further left).
    if (!starts.empty()) {
        std::sort(starts.begin(), starts.end());
        page.left = starts[starts.size() / 2];
    }
    return page;
}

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
    const Page page = FindPage(*shot);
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
