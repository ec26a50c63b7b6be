// A file that takes long to load, as the user meets it: the main window is
// up and painted while the file loads, the load's progress counts up in the
// status bar's message pane, and Escape stops it without a message, leaving
// no document behind and the documents open before it as they were.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace progtest;

namespace {

constexpr Rgb kShadow{128, 128, 128}; // the sunken pane borders

// The message pane of the status bar: left of the first sunken pane border
// in the bar's row, searched from the bottom of the window; empty when the
// bar is not found.
std::optional<Rect> MessagePane(const Image& image)
{
    for (int y = image.Height() - 5; y > image.Height() - 60 && y > 3; --y) {
        int borders = 0, first = -1;
        for (int x = 6; x < image.Width() - 6; ++x) {
            bool line = true;
            for (int dy = -3; dy <= 3 && line; ++dy) line = image.At(x, y + dy) == kShadow;
            if (line && !(x > 6 && image.At(x - 1, y) == kShadow)) {
                if (first < 0) first = x;
                ++borders;
            }
        }
        if (borders >= 5) return Rect{2, y - 7, first - 6, 15};
    }
    return std::nullopt;
}

// The pane's pixels as a comparable string.
std::string Pixels(const Image& image, Rect r)
{
    std::string out;
    r = image.Clip(r);
    for (int y = r.y; y < r.y + r.height; ++y)
        for (int x = r.x; x < r.x + r.width; ++x) {
            const Rgb c = image.At(x, y);
            out += {char(c.r), char(c.g), char(c.b)};
        }
    return out;
}

class LongLoadTest : public ProgramTest {
protected:
    // Short lines of Java, many of them: a load that takes seconds in a
    // checked build.
    std::filesystem::path BigFile()
    {
        std::string text;
        text.reserve(size_t(40) << 20);
        for (int i = 0; i < 4000000; ++i) text += "int v" + std::to_string(i % 100000) + " = 1;\n";
        return Program().AddDocument("Big.java", text);
    }

    // Waits until the message pane shows text that changes from one picture
    // to the next while the title names no document: the progress of the
    // load. The last picture is kept as `name`.
    bool SeeProgress(XWindow main, const std::string& name, const std::string& title)
    {
        std::string before;
        int changes = 0;
        return WaitUntil(
            [&] {
                const std::optional<Image> shot = Program().Shot(main, name);
                if (!shot || TitleNames(main, "Big.java")) return false;
                const std::optional<Rect> pane = MessagePane(*shot);
                if (!pane || shot->DarkPixels(*pane, 60) < 40) return false;
                EXPECT_EQ(WindowTitle(main).find("Big.java"), std::string::npos);
                EXPECT_NE(WindowTitle(main).find(title), std::string::npos);
                const std::string now = Pixels(*shot, *pane);
                if (!before.empty() && now != before) ++changes;
                before = now;
                return changes >= 1;
            },
            Ms(20000));
    }
};

} // namespace

TEST_F(LongLoadTest, AStartWithABigFileShowsTheWindowAndTheProgressAndEscapeLeavesNoDocument)
{
    const auto big = BigFile();
    const XWindow main = StartAndWaitForMainWindow({big.string()}, Splash::Leave);
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(SeeProgress(main, "start-progress", "Vesk Pro")) << "no progress in the status bar";
    KeepShot("start-progress", "long-load-start-progress");
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("Escape"));
    // The start goes on: the splash goes, no message comes, no document opens.
    ASSERT_TRUE(Program().WaitForNoSplash(main));
    const auto settled = Program().SettledShot(main, "start-cancelled");
    ASSERT_TRUE(settled);
    KeepShot("start-cancelled", "long-load-start-cancelled");
    EXPECT_EQ(FindWindowsByTitle("Vesk Pro"), std::vector<XWindow>{main});
    EXPECT_FALSE(TitleNames(main, "Big.java")) << WindowTitle(main);
    ExitThroughFileMenu();
}

TEST_F(LongLoadTest, EscapeStopsALongOpenAndTheDocumentOpenBeforeStaysAsItWas)
{
    const std::string smallText = "public class Small {\n}\n";
    const auto small = Program().AddDocument("Small.java", smallText);
    const auto big = BigFile();
    const XWindow main = StartAndWaitForMainWindow({small.string()});
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(WaitUntil([&] { return TitleNames(main, "Small.java"); })) << WindowTitle(main);
    SettleAfterStart(main);
    ASSERT_TRUE(OpenThroughDialog(Program(), main, big));
    ASSERT_TRUE(SeeProgress(main, "open-progress", "Small.java")) << "no progress in the status bar";
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("Escape"));
    // The window answers again with the small file still the active one.
    const auto settled = Program().SettledShot(main, "open-cancelled");
    ASSERT_TRUE(settled);
    EXPECT_EQ(FindWindowsByTitle("Vesk Pro"), std::vector<XWindow>{main});
    EXPECT_TRUE(TitleNames(main, "Small.java")) << WindowTitle(main);
    EXPECT_FALSE(TitleNames(main, "Big.java")) << WindowTitle(main);
    // Typing reaches the small file, which saves as it was plus the typing.
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(TypeText("// kept"));
    ASSERT_TRUE(Key("Return"));
    ASSERT_TRUE(Key("ctrl+s"));
    EXPECT_TRUE(Program().WaitForFile(small, "// kept\n" + smallText));
    EXPECT_EQ(ReadFileText(small), "// kept\n" + smallText);
    ExitThroughFileMenu();
}
