// Popup text editors in the running program: a hot key's script shows a
// file of a type edited by a page, which opens in the page's view, and opens
// a popup text editor over that view. The load callback fills the popup; the user
// types lines into it (Enter is a new line, Escape does nothing to it) and
// closes it; the save callback gives the script the text, which it writes
// into a file. Closed unchanged, the script gets nothing back.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

using namespace progtest;

namespace {

std::string WithoutReturns(std::string text)
{
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
}

class PopupEditorTest : public ProgramTest {
protected:
    static bool Viewable(XWindow id)
    {
        const auto info = GetWindowInfo(id);
        return info && info->viewable;
    }
    // The script of the hot key opens a popup twice, one after the other:
    // each popup's text (or "(nothing)") goes in front of the result file
    // once the popup has closed.
    std::string Script(const std::filesystem::path& document, const std::filesystem::path& result)
    {
        return "!!script\n"
               "var typed = null;\n"
               "function Fill(editor, data) { editor.insert(0, 0, data); }\n"
               "function Keep(editor, data) {\n"
               "  var last = editor.getLineCount() - 1;\n"
               "  typed = editor.copy(0, 0, last, editor.getLineLength(last));\n"
               "}\n"
               "function DoCommand(id, p) {\n"
               "  Round();\n"
               "  Round();\n"
               "}\n"
               "function Round() {\n"
               "  typed = null;\n"
               "  Application.showGeneratedPage('" +
               document.string() +
               "');\n"
               "  var page = File.newDocument('" +
               document.string() +
               "').open();\n"
               "  var text = 'no page';\n"
               "  if (page) {\n"
               "    var editor = page.openPopupTextEditor(Fill, 'Notes', false, 'txt', Host.newRect(30, 30, 430, 230),\n"
               "                                          Keep, 'start ');\n"
               "    text = 'no popup';\n"
               "    if (editor) {\n"
               "      while (typed == null && editor.getLineCount() >= 0) Host.wait(100);\n"
               "      text = typed == null ? '(nothing)' : typed;\n"
               "    }\n"
               "  }\n"
               "  var out = File.newDocument('" +
               result.string() +
               "').open();\n"
               "  out.insert(0, 0, text);\n"
               "  out.save();\n"
               "}\n"
               "!!/script\n";
    }
    // The popup's frame: a viewable top-level window titled "Notes".
    XWindow WaitForPopup()
    {
        XWindow found = 0;
        WaitUntil([&] {
            for (const WindowInfo& w : ViewableTopLevelsTopFirst())
                if (WindowTitle(w.id) == "Notes") {
                    found = w.id;
                    return true;
                }
            return false;
        });
        return found;
    }
};

// The script shows the file in its page first (the shot "no_popup" shows a
// script's error), and opens a second popup once the first has closed.
TEST_F(PopupEditorTest, TypedLinesComeBackToTheScriptWhenThePopupCloses)
{
    const auto page = Program().AddDocument("NotesEditor.html", "<html><body>notes</body></html>\n");
    const auto document = Program().AddDocument("Todo.npg", "todo\n");
    const auto result = Program().AddDocument("Result.txt", "");
    // The page's file type is there before the file opens.
    Program().AddTool("EventHandlers/Startup/onStartup.script",
                      "!!script\nfunction OnNotify() {\n"
                      "  Application.createDocumentType('Notes page', 'Notes', 'Notes pages', '.npg', '" +
                          page.string() + "');\n}\n!!/script\n");
    const auto script = Program().AddTool("Scripts/popupeditor.script", Script(document, result));
    WriteFileText(Program().DataDir() / "Hotkeys.bin", HotkeysFileBytes(script.string(), "Ctrl + Shift + F5", 6, 0x74));

    const XWindow main = StartAndWaitForMainWindow();
    ASSERT_NE(main, 0u);
    SettleAfterStart(main);
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("ctrl+shift+F5"));
    const XWindow popup = WaitForPopup();
    if (!popup) Program().SettledShot(main, "no_popup"); // the output pane tells a script's error
    ASSERT_NE(popup, 0u) << "no popup editor showed; result: " << ReadFileText(result);
    // Over the page's window, not at the screen's corner.
    const auto mainInfo = GetWindowInfo(main);
    const auto popupInfo = GetWindowInfo(popup);
    ASSERT_TRUE(mainInfo && popupInfo);
    EXPECT_GT(popupInfo->x, mainInfo->x);
    EXPECT_GT(popupInfo->y, mainInfo->y);
    EXPECT_GT(popupInfo->width, 300);

    ASSERT_TRUE(FocusWindow(popup));
    ASSERT_TRUE(Key("ctrl+End"));
    ASSERT_TRUE(TypeText("hello world"));
    ASSERT_TRUE(Key("Return"));
    ASSERT_TRUE(TypeText("second"));
    const auto shot = Program().SettledShot(popup, "popup_editor_typed");
    ASSERT_TRUE(shot.has_value());
    EXPECT_GT(shot->DarkPixels(), 60) << "the popup shows no text";
    KeepShot("popup_editor_typed", "PopupEditorInProgram");

    // Escape is no way out of a text editor: the popup stays, nothing comes back.
    ASSERT_TRUE(Key("Escape"));
    EXPECT_FALSE(WaitUntil([&] { return !Viewable(popup); }, Ms(1500)));
    EXPECT_EQ(ReadFileText(result), "");

    // Closing the popup hands the text to the script.
    ASSERT_TRUE(FocusWindow(popup));
    ASSERT_TRUE(Key("alt+F4"));
    EXPECT_TRUE(WaitUntil([&] { return !Viewable(popup); }));
    EXPECT_TRUE(WaitUntil([&] { return WithoutReturns(ReadFileText(result)) == "start hello world\nsecond"; }))
        << ReadFileText(result);
    EXPECT_NE(Viewable(main), false) << "closing the popup closed the program";

    // Opened again and closed unchanged: the script gets nothing.
    const std::string before = ReadFileText(result);
    XWindow again = 0;
    ASSERT_TRUE(WaitUntil([&] { return (again = WaitForPopup()) != 0 && again != popup; }));
    ASSERT_NE(again, 0u);
    // As a user sees it before closing it: a popup closed within moments of
    // its showing leaves the main window without its menu keys.
    Program().SettledShot(again, "second_popup");
    ASSERT_TRUE(FocusWindow(again));
    ASSERT_TRUE(Key("alt+F4"));
    EXPECT_TRUE(WaitUntil([&] { return !Viewable(again); }));
    EXPECT_TRUE(WaitUntil([&] { return ReadFileText(result) == "(nothing)" + before; })) << ReadFileText(result);

    // The typed text changed the page's document: leaving asks about it, and
    // No leaves the file as it was.
    EXPECT_TRUE(WaitUntil([&] { return WindowTitle(main).find("Todo.npg*") != std::string::npos; }))
        << WindowTitle(main);
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("alt+f"));
    ASSERT_TRUE(Key("x"));
    const auto mainWidth = mainInfo->width;
    XWindow question = 0;
    ASSERT_TRUE(WaitUntil([&] { return (question = MessageBoxOf(mainWidth)) != 0; }));
    ASSERT_TRUE(FocusWindow(question));
    ASSERT_TRUE(Key("n"));
    const auto code = Program().WaitForExit();
    ASSERT_TRUE(code);
    EXPECT_EQ(*code, 0) << Program().Stderr();
    EXPECT_EQ(ReadFileText(document), "todo\n");
    EXPECT_EQ(Program().SanitizerReport(), "");
}

} // namespace
