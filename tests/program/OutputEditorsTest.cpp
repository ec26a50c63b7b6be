// The output editors and the status bar's encoding pane in the running
// program: a right click in Results opens the output type's menu, whose
// Auto Save gives the tab its file, and what was typed into the tab is in
// that file after the close; a click on the encoding pane's arrow offers the
// program's encodings and the chosen one decides the bytes the document is
// saved in; an untitled, changed window closes from the window list without
// being saved.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

using namespace progtest;

namespace {

class OutputEditorsTest : public ProgramTest {
protected:
    // Waits until the only viewable top-level window on top is the main one.
    static bool PopupGone(XWindow main)
    {
        return WaitUntil([&] {
            const auto tops = ViewableTopLevelsTopFirst();
            return !tops.empty() && tops.front().id == main;
        });
    }
};

TEST_F(OutputEditorsTest, TheResultsMenuTurnsAutoSaveOnAndTheTabsTextIsWrittenAtTheClose)
{
    const auto file = Program().DataDir() / "Output" / "Results.output";
    const XWindow main = StartAndWaitForMainWindow();
    ASSERT_NE(main, 0u);
    SettleAfterStart(main);
    const auto info = GetWindowInfo(main);
    ASSERT_TRUE(info);
    EXPECT_FALSE(std::filesystem::exists(file));

    // A right click in the Results page: the output type's menu.
    const int x = info->width / 3, y = info->height - 120;
    ASSERT_TRUE(Click(main, x, y, 3));
    const auto popup = OpenedPopup(main);
    ASSERT_TRUE(popup) << "the right click opened no menu";
    const auto shot = Program().SettledShot(popup->id, "results-menu");
    ASSERT_TRUE(shot);
    // Eight entries, two of them separators: taller than six text rows.
    EXPECT_GT(popup->height, 6 * 14);
    // From the bottom: Help, then Auto Save.
    ASSERT_TRUE(Key("Up"));
    ASSERT_TRUE(Key("Up"));
    ASSERT_TRUE(Key("Return"));
    ASSERT_TRUE(PopupGone(main));
    EXPECT_TRUE(Program().WaitForFile(file)) << "Auto Save made no file";

    // Typed at the end of the tab; the close writes the tab into its file.
    // (The pointer moves for the click: it must not stand where it is.)
    ASSERT_TRUE(Click(main, x + 30, y));
    ASSERT_TRUE(Key("ctrl+End"));
    ASSERT_TRUE(TypeText("kept by auto save"));
    ExitThroughFileMenu();
    const std::string saved = ReadFileText(file);
    EXPECT_NE(saved.find("kept by auto save"), std::string::npos) << saved;
}

// A click into Results makes it the focused panel: the toolbar's Save
// button still saves the changed document that is open beside it (the
// panel, which saves nothing itself, once disabled it for the document).
TEST_F(OutputEditorsTest, TheSaveButtonSavesTheOpenDocumentWhileAnOutputTabHasTheFocus)
{
    const auto document = Program().AddDocument("Kept.txt", "old\n");
    const XWindow main = StartAndWaitForMainWindow({document.string()});
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(WaitUntil([&] { return WindowTitle(main).find("Kept.txt") != std::string::npos; }));
    SettleAfterStart(main);
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(TypeText("new "));
    const auto info = GetWindowInfo(main);
    ASSERT_TRUE(info);
    ASSERT_TRUE(Click(main, info->width / 3, info->height - 120));
    // The third button of the main toolbar, after New and Open.
    ASSERT_TRUE(Click(main, 68, 59));
    EXPECT_TRUE(Program().WaitForFile(document, "new old")) << ReadFileText(document);
    Program().Shot(main, "saved-beside-the-panel");
    ExitThroughFileMenu();
}

// Columns where a sunken pane border runs down through row y.
std::vector<int> PaneEdgesAt(const Image& image, int y)
{
    constexpr Rgb kShadow{128, 128, 128};
    std::vector<int> edges;
    for (int x = 6; x < image.Width() - 6; ++x) {
        bool line = true;
        for (int dy = -3; dy <= 3 && line; ++dy) line = image.At(x, y + dy) == kShadow;
        if (line && (edges.empty() || edges.back() != x - 1)) edges.push_back(x);
    }
    return edges;
}

TEST_F(OutputEditorsTest, TheEncodingChosenOnTheStatusBarDecidesTheSavedBytes)
{
    const auto doc = Program().AddDocument("Plain.txt", "hi\n");
    const XWindow main = StartAndWaitForMainWindow({doc.string()});
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(WaitUntil([&] { return WindowTitle(main).find("Plain.txt") != std::string::npos; }))
        << WindowTitle(main);
    SettleAfterStart(main);
    const auto shot = Program().SettledShot(main, "before-encoding");
    ASSERT_TRUE(shot);
    int barY = -1;
    std::vector<int> edges;
    for (int y = shot->Height() - 5; y > shot->Height() - 60 && y > 3 && barY < 0; --y) {
        auto found = PaneEdgesAt(*shot, y);
        if (found.size() >= 9) barY = y, edges = std::move(found);
    }
    ASSERT_GE(barY, 0) << "no status bar found";

    // The arrow at the encoding pane's right end: the list of encodings, the
    // last of which is UTF-16 big-endian without a byte-order mark.
    ASSERT_TRUE(Click(main, edges[1] - 6, barY));
    const auto popup = OpenedPopup(main);
    ASSERT_TRUE(popup) << "the encoding pane opened no menu";
    Program().SettledShot(popup->id, "encoding-menu");
    ASSERT_TRUE(Key("Up"));
    ASSERT_TRUE(Key("Return"));
    // The question whether to read the file again: No, the text is right.
    ASSERT_TRUE(WaitUntil([&] {
        const auto tops = ViewableTopLevelsTopFirst();
        return !tops.empty() && tops.front().id != main;
    }));
    Program().SettledShot(ViewableTopLevelsTopFirst().front().id, "reload-question");
    ASSERT_TRUE(Key("n"));
    ASSERT_TRUE(PopupGone(main));
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("ctrl+s"));
    const std::string expected = std::string("\0h\0i", 4);
    EXPECT_TRUE(WaitUntil([&] { return ReadFileText(doc).rfind(expected, 0) == 0; })) << ReadFileText(doc).size();
    ExitThroughFileMenu();
}

TEST_F(OutputEditorsTest, AnUntitledChangedWindowClosesFromTheWindowListWithoutASave)
{
    const auto doc = Program().AddDocument("Kept.txt", "kept\n");
    const XWindow main = StartAndWaitForMainWindow({doc.string()});
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(WaitUntil([&] { return WindowTitle(main).find("Kept.txt") != std::string::npos; }))
        << WindowTitle(main);
    SettleAfterStart(main);
    // A new, untitled window with text typed into it.
    ASSERT_TRUE(Key("ctrl+n"));
    const XWindow chooser = WaitForWindowByTitle("^New$");
    ASSERT_NE(chooser, 0u);
    Program().SettledShot(chooser, "new-dialog");
    ASSERT_TRUE(Key("Return"));
    ASSERT_TRUE(WaitForNoWindowByTitle("^New$"));
    ASSERT_TRUE(WaitUntil([&] { return WindowTitle(main).find("Kept.txt") == std::string::npos; }))
        << WindowTitle(main);
    Program().SettledShot(main, "new-window");
    ASSERT_TRUE(TypeText("thrown away"));
    ASSERT_TRUE(WaitUntil([&] { return WindowTitle(main).find('*') != std::string::npos; })) << WindowTitle(main);
    const std::string untitled = WindowTitle(main);

    // The window list: the untitled one is the active row; Close, then No.
    ASSERT_TRUE(Key("alt+w"));
    ASSERT_TRUE(Key("Return"));
    const XWindow list = WaitForWindowByTitle("^Windows$");
    ASSERT_NE(list, 0u);
    Program().SettledShot(list, "window-list");
    ASSERT_TRUE(Key("alt+c"));
    ASSERT_TRUE(WaitUntil([&] {
        const auto tops = ViewableTopLevelsTopFirst();
        return !tops.empty() && tops.front().id != list && tops.front().id != main;
    }));
    Program().SettledShot(ViewableTopLevelsTopFirst().front().id, "save-question");
    ASSERT_TRUE(Key("n"));
    ASSERT_TRUE(WaitUntil([&] {
        const auto tops = ViewableTopLevelsTopFirst();
        return !tops.empty() && tops.front().id == list;
    }));
    ASSERT_TRUE(Key("Escape"));
    ASSERT_TRUE(WaitForNoWindowByTitle("^Windows$"));
    // Back to the file's window; nothing was written anywhere for the other.
    EXPECT_TRUE(WaitUntil([&] { return WindowTitle(main).find("Kept.txt") != std::string::npos; }))
        << WindowTitle(main) << " (was " << untitled << ")";
    EXPECT_EQ(ReadFileText(doc), "kept\n");
    std::vector<std::string> written;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(Program().WorkDir()))
        if (entry.is_regular_file() && entry.path() != doc) written.push_back(entry.path().string());
    EXPECT_TRUE(written.empty()) << written.front();
    ExitThroughFileMenu();
}

} // namespace
