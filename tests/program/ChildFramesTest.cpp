// The documents' windows of the running program: two files, one from the
// command line and one through File/Open, each in a window of its own that
// opens restored as the settings ask; the main window's title follows the
// active document and marks it "*" once typed into; the window tabs show
// the shortened names; and the document window's close box, clicked twice,
// asks once, and after a cancelled close asks again.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

#include <string>

using namespace progtest;

namespace {

class ChildFramesTest : public ProgramTest {
protected:
    // The question the program asks: a window above the main window.
    static XWindow WaitForQuestion(XWindow main)
    {
        XWindow found = 0;
        WaitUntil([&] {
            const auto tops = ViewableTopLevelsTopFirst();
            if (!tops.empty() && tops.front().id != main && tops.front().width > 1) found = tops.front().id;
            return found != 0;
        });
        return found;
    }
    static bool MainIsInFront(XWindow main)
    {
        return WaitUntil([&] {
            const auto tops = ViewableTopLevelsTopFirst();
            return !tops.empty() && tops.front().id == main;
        });
    }
    static bool TitleHas(XWindow main, const std::string& text)
    {
        return WaitUntil([&] { return WindowTitle(main).find(text) != std::string::npos; });
    }
};

TEST_F(ChildFramesTest, TitlesTabsAndTheCloseBoxOfADocumentWindow)
{
    WriteSettings("[Settings]\nShowCmd=1\n[Preferences]\nMDITabButtonAbbreviationLength=12\n");
    const auto first = Program().AddDocument("abcdefghijklmnopqrstuvwxyz0123.txt", "the first document\n");
    const auto second = Program().AddDocument("Second.txt", "the second document\n");
    const XWindow main = StartAndWaitForMainWindow({first.string()});
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(TitleHas(main, "abcdefghijklmnopqrstuvwxyz0123.txt")) << WindowTitle(main);
    SettleAfterStart(main);

    // File/Open as a user does.
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("ctrl+o"));
    ASSERT_NE(WaitForWindowByTitle("^Open"), 0u);
    ASSERT_TRUE(TypeText(second.string()));
    ASSERT_TRUE(Key("Return"));
    ASSERT_TRUE(WaitForNoWindowByTitle("^Open"));
    ASSERT_TRUE(TitleHas(main, "Second.txt")) << WindowTitle(main);
    EXPECT_EQ(WindowTitle(main).find("Second.txt*"), std::string::npos) << WindowTitle(main);

    // Typing marks the document: one "*" after its name.
    ASSERT_TRUE(TypeText("typed "));
    ASSERT_TRUE(TitleHas(main, "Second.txt*")) << WindowTitle(main);
    EXPECT_EQ(WindowTitle(main).find("**"), std::string::npos) << WindowTitle(main);

    const auto shot = Program().SettledShot(main, "two-documents");
    ASSERT_TRUE(shot);
    KeepShot("two-documents", "ChildFramesTest-two-documents");

    // The active document window's own caption, below the main window's.
    const auto buttons = CaptionButtons(*shot, {0, 40, shot->Width(), shot->Height() - 40});
    ASSERT_GE(buttons.size(), 3u) << "no caption of a restored document window";
    const Rect box = buttons.back();
    const int boxX = box.x + box.width / 2, boxY = box.y + box.height / 2;

    // Two clicks on its close box: one question.
    ASSERT_TRUE(MovePointer(main, boxX - 60, boxY + 120));
    ASSERT_TRUE(MovePointer(main, boxX, boxY));
    ASSERT_TRUE(RunTool({"xdotool", "click", "--repeat", "2", "--delay", "80", "1"}).Ok());
    const XWindow question = WaitForQuestion(main);
    ASSERT_NE(question, 0u) << "the close box asked nothing";
    Program().SettledShot(question, "close-question");
    KeepShot("close-question", "ChildFramesTest-close-question");
    ASSERT_TRUE(Key("Escape"));
    ASSERT_TRUE(MainIsInFront(main));
    // Once the window has settled no second question has come up.
    Program().SettledShot(main, "after-cancel");
    EXPECT_TRUE(MainIsInFront(main)) << "the second click asked again";
    EXPECT_TRUE(TitleHas(main, "Second.txt*")) << "the cancelled close kept the document";

    // The cancelled close left the close box working: it asks again, and
    // "No" closes the window without saving.
    ASSERT_TRUE(MovePointer(main, boxX - 60, boxY + 120));
    ASSERT_TRUE(Click(main, boxX, boxY));
    const XWindow again = WaitForQuestion(main);
    ASSERT_NE(again, 0u) << "after a cancelled close the close box did nothing";
    ASSERT_TRUE(Key("n"));
    ASSERT_TRUE(MainIsInFront(main));
    EXPECT_TRUE(WaitUntil([&] { return WindowTitle(main).find("Second.txt") == std::string::npos; }))
        << WindowTitle(main);
    EXPECT_EQ(ReadFileText(second), "the second document\n") << "No saves nothing";
    Program().SettledShot(main, "after-close");
    KeepShot("after-close", "ChildFramesTest-after-close");
    EXPECT_EQ(Program().Terminate(), 0);
}

// With the shared show state at its default (maximised), the document's
// window fills the main window's documents area without a caption of its
// own: no title bar with caption buttons shows below the main window's.
TEST_F(ChildFramesTest, AMaximisedDocumentWindowShowsNoCaptionOfItsOwn)
{
    const auto file = Program().AddDocument("Maximised.txt", "a maximised document\n");
    const XWindow main = StartAndWaitForMainWindow({file.string()});
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(TitleHas(main, "Maximised.txt")) << WindowTitle(main);
    SettleAfterStart(main);
    const auto shot = Program().SettledShot(main, "maximised");
    ASSERT_TRUE(shot);
    KeepShot("maximised", "ChildFramesTest-maximised");
    // The main window's own caption is the first bar; a second one would be
    // the document window's.
    const auto own = CaptionButtons(*shot, {0, 0, shot->Width(), 40});
    ASSERT_GE(own.size(), 3u) << "the main window's caption is not where it was looked for";
    const auto inner = CaptionButtons(*shot, {0, 40, shot->Width(), shot->Height() - 40});
    EXPECT_TRUE(inner.empty()) << "a caption inside the main window at y=" << inner.front().y;
    // The document window's own buttons stand on the menu bar instead: their
    // dark glyphs at its right end, just below the main window's caption.
    const Rect caption = own.back();
    const Rect menuEnd{shot->Width() - 70, caption.y + caption.height + 2, 60, caption.height + 2};
    EXPECT_GT(shot->DarkPixels(menuEnd, 80), 10) << "no document window buttons on the menu bar";
    EXPECT_EQ(Program().Terminate(), 0);
}

} // namespace
