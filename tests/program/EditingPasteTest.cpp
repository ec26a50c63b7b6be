// Paste in the real program: text another program put on the X clipboard
// goes into the open file at the caret with Ctrl+V and is saved with it.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

using namespace progtest;

namespace {

class EditingPasteTest : public ProgramTest {};

// Puts `text` on the X clipboard as another program would; the clipboard
// keeps serving it after this returns.
bool OfferOnClipboard(ProgramHarness& program, const std::string& text)
{
    const auto file = program.Root() / "clip.txt";
    WriteFileText(file, text);
    // xclip stays behind to serve the selection; its output goes nowhere so
    // that the run ends when it forks.
    const std::string command = "xclip -selection clipboard -i '" + file.string() + "' >/dev/null 2>&1";
    if (!RunTool({"sh", "-c", command}, Ms(5000)).Ok()) return false;
    return WaitUntil([&] { return ReadClipboard() == text; }, Ms(3000));
}

TEST_F(EditingPasteTest, CtrlVInsertsTheClipboardTextAtTheCaretAndCtrlSSavesIt)
{
    const auto file = Program().AddDocument("Pasted.txt", "first line\nsecond line\n");
    const XWindow main = StartAndWaitForMainWindow({file.string()});
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(WaitUntil([&] { return WindowTitle(main).find("Pasted.txt") != std::string::npos; }));
    ASSERT_TRUE(OfferOnClipboard(Program(), "two\npasted lines "));

    ASSERT_TRUE(FocusWindow(main));
    // At the start of the second line; the pasted text ends with no line end.
    ASSERT_TRUE(Key("ctrl+Home Down ctrl+v ctrl+s"));
    EXPECT_TRUE(Program().WaitForFile(file, "first line\ntwo\npasted lines second line\n"))
        << "the file holds:\n"
        << ReadFileText(file);

    ExitThroughFileMenu();
}

TEST_F(EditingPasteTest, PasteFromTheEditorsContextMenu)
{
    const auto file = Program().AddDocument("Menu.txt", "alpha\n");
    const XWindow main = StartAndWaitForMainWindow({file.string()});
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(WaitUntil([&] { return WindowTitle(main).find("Menu.txt") != std::string::npos; }));
    ASSERT_TRUE(OfferOnClipboard(Program(), "menu "));
    const auto info = GetWindowInfo(main);
    ASSERT_TRUE(info);

    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("ctrl+Home"));
    // A right click in the text opens the menu; P is the mnemonic of "&Paste"
    // there and nowhere else in it.
    // The pointer may still stand where an earlier test clicked, and a move
    // to where it already is never reports its arrival: go elsewhere first.
    ASSERT_TRUE(MovePointer(main, info->width / 2 - 7, info->height / 2 + 5));
    ASSERT_TRUE(Click(main, info->width / 2, info->height / 2, 3));
    ASSERT_TRUE(Key("p"));
    ASSERT_TRUE(Key("ctrl+s"));
    EXPECT_TRUE(Program().WaitForFile(file, "menu alpha\n")) << "the file holds:\n" << ReadFileText(file);
    ExitThroughFileMenu();
}

} // namespace
