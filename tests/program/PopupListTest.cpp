// Popup lists in the running program: a hot key's script opens a list of
// three words at the second line of the active editor; the user picks one
// with Down and Enter, and the notify script writes the pick into the
// document, which it saves. Escape picks nothing: the next pick is the only
// other word the file gains.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace progtest;

namespace {

class PopupListTest : public ProgramTest {
protected:
    // The viewable top-level window other than the main window, smaller
    // than a third of it: the popup list's frame; 0 after the limit.
    XWindow WaitForPopup(XWindow main)
    {
        const auto mainInfo = GetWindowInfo(main);
        XWindow found = 0;
        WaitUntil([&] {
            for (const WindowInfo& w : ViewableTopLevelsTopFirst()) {
                if (w.id == main || !mainInfo) continue;
                if (w.width > 40 && w.height > 20 && w.width < mainInfo->width / 3 &&
                    w.height < mainInfo->height / 2) {
                    found = w.id;
                    return true;
                }
            }
            return false;
        });
        return found;
    }
    static bool Viewable(XWindow id)
    {
        const auto info = GetWindowInfo(id);
        return info && info->viewable;
    }
};

TEST_F(PopupListTest, AScriptsListIsPickedWithKeysAndEscapePicksNothing)
{
    const std::string original = "first\nsecond\n";
    const auto file = Program().AddDocument("Pick.txt", original);
    const auto notify = Program().AddTool("Scripts/picked.script",
                                          "!!script\nfunction OnNotify(editor, value) {\n"
                                          "  editor.insert(0, 0, value + ' ');\n"
                                          "  editor.save();\n"
                                          "}\n!!/script\n");
    std::string notifyPath = notify.string();
    const auto script = Program().AddTool(
        "Scripts/popup.script",
        "!!script\nfunction DoCommand(id, p) {\n"
        "  var items = Host.newList();\n"
        "  items.addTail('apple');\n"
        "  items.addTail('banana');\n"
        "  items.addTail('cherry');\n"
        "  Host.showPopupList(Host.getActiveEditor(), Host.newRange(1, 3, 1, 3), null, items, '" +
            notifyPath + "', '');\n"
        "}\n!!/script\n");
    WriteFileText(Program().DataDir() / "Hotkeys.bin", HotkeysFileBytes(script.string(), "Ctrl + Shift + F5", 6, 0x74));

    const XWindow main = StartAndWaitForMainWindow({file.string()});
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(WaitUntil([&] { return WindowTitle(main).find("Pick.txt") != std::string::npos; }));
    SettleAfterStart(main);
    ASSERT_TRUE(FocusWindow(main));

    // Down from the first word, then Enter: the second word.
    ASSERT_TRUE(Key("ctrl+shift+F5"));
    XWindow popup = WaitForPopup(main);
    ASSERT_NE(popup, 0u) << "no popup list showed";
    // The list opens at the caret's line, not at the screen's corner.
    const auto mainInfo = GetWindowInfo(main);
    const auto popupInfo = GetWindowInfo(popup);
    ASSERT_TRUE(mainInfo && popupInfo);
    EXPECT_GT(popupInfo->x, mainInfo->x);
    EXPECT_GT(popupInfo->y, mainInfo->y);
    const auto shot = Program().SettledShot(popup, "popup_list_shown");
    ASSERT_TRUE(shot.has_value());
    EXPECT_GT(shot->DarkPixels(), 30) << "the list shows no words";
    KeepShot("popup_list_shown", "PopupListInProgram");
    ASSERT_TRUE(Key("Down"));
    ASSERT_TRUE(Key("Return"));
    EXPECT_TRUE(WaitUntil([&] { return !Viewable(popup); }));
    EXPECT_TRUE(WaitUntil([&] { return ReadFileText(file) == "banana " + original; })) << ReadFileText(file);

    // Escape closes the list with no pick.
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("ctrl+shift+F5"));
    popup = WaitForPopup(main);
    ASSERT_NE(popup, 0u);
    ASSERT_TRUE(Key("Escape"));
    EXPECT_TRUE(WaitUntil([&] { return !Viewable(popup); }));

    // A pick after it is the only word the file gains.
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("ctrl+shift+F5"));
    popup = WaitForPopup(main);
    ASSERT_NE(popup, 0u);
    ASSERT_TRUE(Key("Return"));
    EXPECT_TRUE(WaitUntil([&] { return ReadFileText(file) == "apple banana " + original; })) << ReadFileText(file);
    EXPECT_EQ(Program().SanitizerReport(), "");
}

} // namespace
