// The View menu's preference commands run the shipped scripts: Toolbars...
// hides and shows toolbars (and View/Toolbar brings the main one back),
// File Associations... makes the desktop open the ticked types with the
// program and takes them back, and Smart Keys... switches a registered
// smart key off for good, or says that none is registered.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

#include <string>

using namespace progtest;

namespace {

class PreferenceScriptsTest : public ProgramTest {
protected:
    // The main toolbar's coloured buttons in the band below the menu bar
    // (the menu bar's own gripper stays when the toolbar goes).
    bool ToolbarShown(XWindow main, const std::string& shot)
    {
        const auto image = Program().SettledShot(main, shot);
        return image && image->SaturatedPixels(Rect{0, 40, image->Width(), 30}) > 40;
    }
    // The chooser the scripts show: waits for it, presses the keys, keeps
    // its picture, answers OK with Enter and waits for it to go.
    bool AnswerChooser(const std::string& title, const std::string& keys)
    {
        const XWindow dialog = WaitForWindowByTitle("^" + title + "$");
        if (!dialog || !FocusWindow(dialog) || !Key(keys)) return false;
        Program().SettledShot(dialog, title);
        return Key("Return") && WaitForNoWindowByTitle("^" + title + "$");
    }
    std::string MimeAppsList() { return ReadFileText(Program().Root() / "home/config/mimeapps.list"); }
};

TEST_F(PreferenceScriptsTest, ViewToolbarsHidesTheMainToolbarAndViewToolbarShowsItAgain)
{
    const XWindow main = StartAndWaitForMainWindow();
    ASSERT_NE(main, 0u);
    SettleAfterStart(main);
    ASSERT_TRUE(ToolbarShown(main, "bar-before"));

    // View/Toolbars... (the second item with T): its first row, the main
    // toolbar, unticked.
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("alt+v") && Key("t") && Key("t") && Key("Return"));
    ASSERT_TRUE(AnswerChooser("Toolbars", "space")) << ReadFileText(Program().LogFile());
    EXPECT_TRUE(WaitUntil([&] { return !ToolbarShown(main, "bar-hidden"); })) << "the toolbar stayed";

    // View/Toolbar toggles it back.
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("alt+v") && Key("t") && Key("Return"));
    EXPECT_TRUE(WaitUntil([&] { return ToolbarShown(main, "bar-back"); })) << "the toolbar did not come back";

    // The chooser keeps the user's last choice for the next time.
    ExitThroughFileMenu();
    EXPECT_TRUE(std::filesystem::exists(Program().DataDir() / "ShownToolBars.map"));
}

TEST_F(PreferenceScriptsTest, FileAssociationsMakesTheDesktopOpenTickedTypesWithTheProgramAndTakesThemBack)
{
    // The user's own choice for another type.
    std::filesystem::create_directories(Program().Root() / "home/config");
    WriteFileText(Program().Root() / "home/config/mimeapps.list",
                  "[Default Applications]\ntext/markdown=other.desktop\n");
    const XWindow main = StartAndWaitForMainWindow();
    ASSERT_NE(main, 0u);
    SettleAfterStart(main);

    // Check All (the button after the list), then OK (two buttons on).
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("alt+v") && Key("a"));
    ASSERT_TRUE(AnswerChooser("File Associations", "Tab space Tab Tab"));
    EXPECT_TRUE(WaitUntil([&] {
        const std::string list = MimeAppsList();
        return list.find("text/x-java=veskpro.desktop") != std::string::npos &&
               list.find("text/html=veskpro.desktop") != std::string::npos;
    })) << MimeAppsList();

    // Clear All takes them back; what the desktop had besides stays.
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("alt+v") && Key("a"));
    ASSERT_TRUE(AnswerChooser("File Associations", "Tab Tab space Tab"));
    EXPECT_TRUE(WaitUntil([&] {
        const std::string list = MimeAppsList();
        return list.find("text/x-java=veskpro.desktop") == std::string::npos &&
               list.find("text/html=veskpro.desktop") == std::string::npos;
    })) << MimeAppsList();
    EXPECT_NE(MimeAppsList().find("[Default Applications]\ntext/markdown=other.desktop\n"), std::string::npos)
        << MimeAppsList();
    ExitThroughFileMenu();
}

TEST_F(PreferenceScriptsTest, SmartKeysSwitchesARegisteredKeyOffForGoodAndSaysWhenThereIsNone)
{
    const auto handler = Program().AddTool("Check/onIf.script", "!!script\nfunction OnKey() { return false; }\n!!/script\n");
    Program().AddTool("EventHandlers/Startup/onStartup.script",
                      "!!script\n"
                      "function OnNotify() {\n"
                      "  Application.setConfiguration('Check', 'registered', String(Application.registerSmartKeyHandler("
                      "'.java', 'if', '" + handler.string() + "', 'OnKey', true)));\n"
                      "}\n"
                      "!!/script\n");
    const auto state = Program().AddTool("Check/state.script",
                                         "!!script\n"
                                         "function DoCommand() {\n"
                                         "  var keys = Application.getDocumentTemplate('.java').getSmartKeysList();\n"
                                         "  var key = keys.getHead();\n"
                                         "  Application.setConfiguration('Check', 'active', key.eventString + ' ' + key.active);\n"
                                         "}\n"
                                         "!!/script\n");
    const auto java = Program().AddDocument("Shapes.java", "class Shapes {}\n");
    const auto text = Program().AddDocument("Notes.txt", "notes\n");
    const XWindow main = StartWithScriptOnCtrlShiftF6(state);
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(WaitUntil([&] { return SettingsHold("registered=true"); })) << ReadFileText(Program().SettingsFile());

    // With the Java file in front, its one key is listed ticked: untick it.
    ASSERT_TRUE(OpenThroughDialog(Program(), main, java));
    ASSERT_TRUE(WaitUntil([&] { return TitleNames(main, "Shapes.java"); }));
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("alt+v") && Key("k"));
    ASSERT_TRUE(AnswerChooser("Smart Keys", "space"));
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("ctrl+shift+F6"));
    EXPECT_TRUE(WaitUntil([&] { return SettingsHold("active=if false"); })) << ReadFileText(Program().SettingsFile());

    // A text file has none: the script says so.
    ASSERT_TRUE(OpenThroughDialog(Program(), main, text));
    ASSERT_TRUE(WaitUntil([&] { return TitleNames(main, "Notes.txt"); }));
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("alt+v") && Key("k"));
    XWindow box = 0;
    ASSERT_TRUE(WaitUntil([&] { return (box = MessageBoxOf(900)) != 0; })) << "no message";
    Program().SettledShot(box, "no-smart-keys");
    ASSERT_TRUE(FocusWindow(box) && Key("Return"));
    ASSERT_TRUE(WaitUntil([&] { return MessageBoxOf(900) == 0; }));

    // The choice outlives the run: the key registered again at the next
    // start stays off.
    ExitThroughFileMenu();
    std::string settings = ReadFileText(Program().SettingsFile());
    for (const std::string mark : {"registered=true\n", "active=if false\n"})
        if (const size_t at = settings.find(mark); at != std::string::npos) settings.erase(at, mark.size());
    WriteFileText(Program().SettingsFile(), settings);
    const XWindow again = StartAndWaitForMainWindow();
    ASSERT_NE(again, 0u);
    ASSERT_TRUE(WaitUntil([&] { return SettingsHold("registered=true"); }));
    SettleAfterStart(again);
    ASSERT_TRUE(FocusWindow(again));
    ASSERT_TRUE(Key("ctrl+shift+F6"));
    EXPECT_TRUE(WaitUntil([&] { return SettingsHold("active=if false"); })) << ReadFileText(Program().SettingsFile());
    ExitThroughFileMenu();
}

} // namespace
