// View/Tab Options in the running program: with a Java editor active the
// dialog names the type, a smaller tab and indent typed as spaces take effect in the
// editor at once (the Tab key then inserts spaces, seen in the saved file),
// and the shared defaults stay as they were.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

using namespace progtest;

namespace {

class TabOptionsTest : public ProgramTest {};

} // namespace

TEST_F(TabOptionsTest, TheJavaTypesTabsBecomeTwoSpacesAndTheSharedDefaultsStay)
{
    const auto file = Program().AddDocument("Tabs.java", "x\n");
    const XWindow main = StartAndWaitForMainWindow({file.string()});
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(WaitUntil([&] { return WindowTitle(main).find("Tabs.java") != std::string::npos; }));
    SettleAfterStart(main);

    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("alt+v b"));
    const XWindow dialog = WaitForWindowByTitle("^Tab Options for ");
    ASSERT_NE(dialog, 0u) << "View/Tab Options... names the active editor's type";
    Program().SettledShot(dialog, "tab_options");
    KeepShot("tab_options", "program_tab_options");
    // The tab size field has the focus: 2, "Insert spaces for tabs", and
    // an indent of 2 as well.
    ASSERT_TRUE(Key("End BackSpace BackSpace"));
    ASSERT_TRUE(TypeText("2"));
    ASSERT_TRUE(Key("Tab space Tab End BackSpace BackSpace"));
    ASSERT_TRUE(TypeText("2"));
    ASSERT_TRUE(Key("Return"));
    ASSERT_TRUE(WaitForNoWindowByTitle("^Tab Options"));

    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("ctrl+Home Tab ctrl+s"));
    EXPECT_TRUE(WaitUntil([&] { return ReadFileText(file) == "  x\n"; })) << "on disk: [" << ReadFileText(file) << "]";

    ASSERT_TRUE(Key("alt+f x"));
    const auto code = Program().WaitForExit();
    ASSERT_TRUE(code);
    // The shared defaults were not the type's to change.
    const std::string settings = ReadFileText(Program().SettingsFile());
    EXPECT_EQ(settings.find("TabSize=2"), std::string::npos) << settings;
    EXPECT_EQ(Program().SanitizerReport(), "");
}

// A size typed digit by digit passes through "3" on its way to "37", which
// for a moment forces the indent row's "Insert spaces" box; 37 is out of
// range and comes back as 4 like the indent, so nothing the user chose is
// spaces: neither the saved options nor the reopened dialog may say so.
TEST_F(TabOptionsTest, ASizeOf37LeavesInsertSpacesAsItWas)
{
    const XWindow main = StartAndWaitForMainWindow();
    ASSERT_NE(main, 0u);
    SettleAfterStart(main);

    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("alt+v b"));
    XWindow dialog = WaitForWindowByTitle("^Tab Options$");
    ASSERT_NE(dialog, 0u);
    const auto before = Program().SettledShot(dialog, "tab_options_before");
    ASSERT_TRUE(before);
    ASSERT_TRUE(Key("End BackSpace BackSpace"));
    ASSERT_TRUE(TypeText("37"));
    ASSERT_TRUE(Key("Return"));
    ASSERT_TRUE(WaitForNoWindowByTitle("^Tab Options"));

    // Reopened, the dialog looks as it did before anything was typed.
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("alt+v b"));
    dialog = WaitForWindowByTitle("^Tab Options$");
    ASSERT_NE(dialog, 0u);
    const auto after = Program().SettledShot(dialog, "tab_options_reopened");
    ASSERT_TRUE(after);
    KeepShot("tab_options_reopened", "TabOptionsTest-reopened-after-37");
    // Right of the size fields (whose caret blinks): the boxes and buttons.
    ASSERT_EQ(before->Width(), after->Width());
    ASSERT_EQ(before->Height(), after->Height());
    int differing = 0;
    for (int y = 0; y < after->Height(); ++y)
        for (int x = after->Width() * 2 / 5; x < after->Width(); ++x) differing += !(before->At(x, y) == after->At(x, y));
    EXPECT_EQ(differing, 0) << "the reopened dialog's boxes differ from those first shown";
    ASSERT_TRUE(Key("Escape"));
    ASSERT_TRUE(WaitForNoWindowByTitle("^Tab Options"));

    ExitThroughFileMenu();
    const std::string settings = ReadFileText(Program().SettingsFile());
    EXPECT_NE(settings.find("TabSize=4"), std::string::npos) << settings;
    EXPECT_NE(settings.find("IndentSpaceOption=0"), std::string::npos) << settings;
    EXPECT_NE(settings.find("TabSpaceOption=1"), std::string::npos) << settings;
}

// Edit/Reformat re-indents every line: where the type's options say spaces
// (for tabs, or for indentation alone), the new indentation is spaces too,
// never tabs.
TEST_F(TabOptionsTest, ReformatIndentsWithSpacesWhereTheOptionsSaySo)
{
    struct Case {
        const char* name;
        const char* text;
        const char* keys; // from the tab size field
        const char* expected;
    };
    const Case cases[] = {
        {"Shape.java", "class Shape {\nvoid f() {\nint x;\n}\n}\n", "Tab Tab Tab space Return", "    void f()"},
        {"shape.js", "function f() {\nif (a) {\nb();\n}\n}\n", "Tab space Return", "    if (a)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = Program().AddDocument(c.name, c.text);
        const XWindow main = StartAndWaitForMainWindow({file.string()});
        ASSERT_NE(main, 0u);
        ASSERT_TRUE(WaitUntil([&] { return WindowTitle(main).find(c.name) != std::string::npos; }));
        SettleAfterStart(main);

        ASSERT_TRUE(FocusWindow(main));
        ASSERT_TRUE(Key("alt+v b"));
        ASSERT_NE(WaitForWindowByTitle("^Tab Options for "), 0u);
        ASSERT_TRUE(Key("End BackSpace BackSpace"));
        ASSERT_TRUE(TypeText("4"));
        ASSERT_TRUE(Key(c.keys));
        ASSERT_TRUE(WaitForNoWindowByTitle("^Tab Options"));

        ASSERT_TRUE(FocusWindow(main));
        ASSERT_TRUE(Key("ctrl+shift+f ctrl+s"));
        std::string text;
        EXPECT_TRUE(WaitUntil([&] {
            text = ReadFileText(file);
            return text.find(c.expected) != std::string::npos;
        })) << "on disk: [" << text << "]";
        EXPECT_EQ(text.find('\t'), std::string::npos) << "on disk: [" << text << "]";

        ExitThroughFileMenu();
        EXPECT_EQ(Program().SanitizerReport(), "");
    }
}

// The shared defaults, set with no document open, hold for a type that has
// no options of its own.
TEST_F(TabOptionsTest, ReformatFollowsTheSharedDefaults)
{
    const XWindow first = StartAndWaitForMainWindow();
    ASSERT_NE(first, 0u);
    SettleAfterStart(first);
    ASSERT_TRUE(FocusWindow(first));
    ASSERT_TRUE(Key("alt+v b"));
    ASSERT_NE(WaitForWindowByTitle("^Tab Options$"), 0u);
    ASSERT_TRUE(Key("End BackSpace BackSpace"));
    ASSERT_TRUE(TypeText("4"));
    ASSERT_TRUE(Key("Tab space Return"));
    ASSERT_TRUE(WaitForNoWindowByTitle("^Tab Options"));
    ExitThroughFileMenu();

    const auto file = Program().AddDocument("Shape.java", "class Shape {\nvoid f() {\nint x;\n}\n}\n");
    const XWindow main = StartAndWaitForMainWindow({file.string()});
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(WaitUntil([&] { return WindowTitle(main).find("Shape.java") != std::string::npos; }));
    SettleAfterStart(main);
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("ctrl+shift+f ctrl+s"));
    std::string text;
    EXPECT_TRUE(WaitUntil([&] {
        text = ReadFileText(file);
        return text.find("    void f()") != std::string::npos;
    })) << "on disk: [" << text << "]";
    EXPECT_EQ(text.find('\t'), std::string::npos) << "on disk: [" << text << "]";
    ExitThroughFileMenu();
}
