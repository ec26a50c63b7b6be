// Pages in windows of their own in the running program: a script opens them
// with Host.showHtmlPopup, showHtmlWindow and showHtmlToolWindow on a hot
// key. The pages reach the program through `window.external` and record
// what they saw in the program's settings, where the test reads it. A
// page's DOM nodes reach the Editor object as XML nodes.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace progtest;

namespace {

constexpr Ms kFirstPageLimit{40000};

// A page of one colour whose script stores `value` under `key`.
std::string RecordingPage(const std::string& key, const std::string& value, const std::string& colour)
{
    return "<!DOCTYPE html><html><head><script>\nvar ext = window.external;\n"
           "function record() { ext.Application.setConfiguration('Check', '" + key + "', " + value + "); }\n"
           "</script></head><body onload=\"record()\" style=\"margin:0;background:rgb(" + colour +
           ")\">page</body></html>\n";
}

class HtmlPopupTest : public ProgramTest {
protected:
    XWindow StartWithCommand(const std::string& body)
    {
        const auto script =
            Program().AddTool("Check/run.script", "!!script\nfunction DoCommand(id, p) {\n" + body + "}\n!!/script\n");
        return StartWithScriptOnCtrlShiftF6(script);
    }
    int PixelsOf(XWindow window, Rgb colour, const std::string& name)
    {
        const auto shot = Screenshot(window, Program().Root() / "shots" / (name + ".png"));
        if (!shot) return 0;
        int n = 0;
        for (int y = 0; y < shot->Height(); y += 2)
            for (int x = 0; x < shot->Width(); x += 2) n += shot->At(x, y) == colour;
        return n;
    }
    void ExpectCleanExit()
    {
        const auto code = Program().Terminate();
        ASSERT_TRUE(code);
        EXPECT_EQ(*code, 0) << Program().Stderr();
        EXPECT_EQ(Program().SanitizerReport(), "");
    }
};

// The popup's page drives the program through its external object, which
// hands out the same Host each time; the script gets a WebEdit object;
// closing the popup runs the notify script's OnNotify once.
TEST_F(HtmlPopupTest, APopupPageReachesTheProgramAndClosingItNotifiesOnce)
{
    const auto page = Program().AddDocument(
        "pages/popup.html",
        RecordingPage("page", "'same ' + (ext.Host === ext.Host)", "230,120,30"));
    const auto notify = Program().AddTool(
        "Check/notify.script",
        "!!script\nfunction OnNotify() {\n"
        "  var n = Number(Application.getConfiguration('Check', 'closed', '0')) + 1;\n"
        "  Application.setConfiguration('Check', 'closed', String(n));\n}\n!!/script\n");
    const XWindow main = StartWithCommand(
        "  var w = Host.showHtmlPopup('" + page.string() + "', 'Page popup', Host.newRect(120, 140, 520, 440), '" +
        notify.string() + "');\n"
        "  Application.setConfiguration('Check', 'returned', w ? 'visible ' + w.isVisible() : 'nothing');\n");
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(Key("ctrl+shift+F6"));
    const XWindow popup = WaitForWindowByTitle("^Page popup$", kFirstPageLimit);
    ASSERT_NE(popup, 0u) << Program().Diagnosis();
    const auto info = GetWindowInfo(popup);
    ASSERT_TRUE(info);
    EXPECT_NEAR(info->width, 400, 40);
    EXPECT_NEAR(info->height, 300, 60);
    EXPECT_TRUE(WaitUntil([&] { return PixelsOf(popup, Rgb{230, 120, 30}, "popup") > 3000; }, kFirstPageLimit));
    KeepShot("popup", "html-popup");
    EXPECT_TRUE(WaitUntil([&] { return SettingsHold("page=same true"); }))
        << ReadFileText(Program().SettingsFile());
    EXPECT_EQ(SettingValue("returned"), "visible true");
    EXPECT_EQ(SettingValue("closed"), "");
    ASSERT_TRUE(FocusWindow(popup));
    ASSERT_TRUE(Key("alt+F4"));
    EXPECT_TRUE(WaitForNoWindowByTitle("^Page popup$"));
    EXPECT_TRUE(WaitUntil([&] { return SettingsHold("closed=1"); })) << ReadFileText(Program().SettingsFile());
    ExpectCleanExit();
    EXPECT_EQ(SettingValue("closed"), "1");
}

// Without a title the page runs in the hidden "Script Dialog"; with a title
// and a Rect it is a popup the user sees.
TEST_F(HtmlPopupTest, AnHtmlWindowWithoutTitleRunsItsPageUnseen)
{
    const auto hidden = Program().AddDocument("pages/hidden.html", RecordingPage("hidden", "'ran'", "40,40,200"));
    const auto titled = Program().AddDocument("pages/titled.html", RecordingPage("titled", "'ran'", "40,200,40"));
    const XWindow main = StartWithCommand("  Host.showHtmlWindow('" + hidden.string() + "', '');\n"
                                          "  Host.showHtmlWindow('" + titled.string() +
                                          "', 'Titled page', Host.newRect(200, 200, 500, 400));\n");
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(Key("ctrl+shift+F6"));
    EXPECT_TRUE(WaitUntil([&] { return SettingsHold("hidden=ran") && SettingsHold("titled=ran"); },
                          kFirstPageLimit))
        << ReadFileText(Program().SettingsFile());
    const XWindow shown = WaitForWindowByTitle("^Titled page$");
    ASSERT_NE(shown, 0u);
    EXPECT_TRUE(WaitUntil([&] { return PixelsOf(shown, Rgb{40, 200, 40}, "titled") > 3000; }));
    EXPECT_TRUE(FindWindowsByTitle("^Script Dialog$", true).empty());
    ExpectCleanExit();
}

// A tool window comes forward when a document window is active; closing it
// takes it away. (Host.openEditor without its second argument opens the
// document unseen, which leaves no document window active.)
TEST_F(HtmlPopupTest, AToolWindowShowsItsPageOverADocumentWindow)
{
    const auto page = Program().AddDocument("pages/tool.html", RecordingPage("tool", "'ran'", "160,60,200"));
    const auto text = Program().AddDocument("notes.txt", "some text\n");
    const XWindow main = StartWithCommand("  Host.openEditor('" + text.string() + "', true);\n"
                                          "  Host.showHtmlToolWindow('" + page.string() +
                                          "', 'Tool page', Host.newRect(300, 200, 700, 500), 'unused');\n");
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(Key("ctrl+shift+F6"));
    const XWindow tool = WaitForWindowByTitle("^Tool page$", kFirstPageLimit);
    ASSERT_NE(tool, 0u) << Program().Diagnosis();
    EXPECT_TRUE(WaitUntil([&] { return PixelsOf(tool, Rgb{160, 60, 200}, "tool") > 3000; }, kFirstPageLimit));
    KeepShot("tool", "html-tool-window");
    EXPECT_TRUE(WaitUntil([&] { return SettingsHold("tool=ran"); })) << ReadFileText(Program().SettingsFile());
    ASSERT_TRUE(FocusWindow(tool));
    ASSERT_TRUE(Key("alt+F4"));
    EXPECT_TRUE(WaitForNoWindowByTitle("^Tool page$"));
    ExpectCleanExit();
}

// A page parses an open XML file's text and asks the editor where its nodes
// are: the element after the declaration as a whole, an element's content,
// one whose name starts another's and the second of a name; the document
// itself has no range.
TEST_F(HtmlPopupTest, APageFindsTheRangesOfItsParsedNodesInAnEditor)
{
    const auto xml = Program().AddDocument(
        "Doc.xml", "<?xml version=\"1.0\"?>\n<root>\n  <a x='1'>text</a>\n  <b/>\n  <ab>two</ab>\n  <a>three</a>\n</root>");
    const auto page = Program().AddDocument(
        "pages/ranges.html",
        "<!DOCTYPE html><html><head><script>\nvar ext = window.external;\n"
        "function record() {\n"
        "  var e = ext.Host.getActiveEditor();\n"
        "  var doc = new DOMParser().parseFromString(e.copy(0, 0, e.getLineCount() - 1), 'application/xml');\n"
        "  function range(node, mode) {\n"
        "    var r = e.getXMLNodeRange(node, mode);\n"
        "    return r ? [r.startLineIndex, r.startCharIndex, r.endLineIndex, r.endCharIndex].join(',') : 'none';\n"
        "  }\n"
        "  var as = doc.getElementsByTagName('a');\n"
        "  ext.Application.setConfiguration('Check', 'ranges', [range(doc.documentElement, 2), range(as[0], 1),\n"
        "    range(doc.getElementsByTagName('ab')[0], 1), range(as[1], 1), range(doc, 0)].join(' '));\n"
        "}\n</script></head><body onload=\"record()\">page</body></html>\n");
    const XWindow main = StartWithCommand("  Host.openEditor('" + xml.string() + "', true);\n"
                                          "  Host.showHtmlPopup('" + page.string() +
                                          "', 'Ranges page', Host.newRect(120, 140, 520, 440), '');\n");
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(Key("ctrl+shift+F6"));
    EXPECT_TRUE(WaitUntil([&] { return !SettingValue("ranges").empty(); }, kFirstPageLimit))
        << ReadFileText(Program().SettingsFile()) << Program().Diagnosis();
    EXPECT_EQ(SettingValue("ranges"), "1,0,6,7 2,11,2,15 4,6,4,9 5,5,5,10 none");
    ExpectCleanExit();
}

} // namespace
