// The visual HTML designer in the running program: an HTML file opens with a
// Design tab beside its source; the page shows there without running its
// scripts, typing edits it, and leaving the tab writes the body back into the
// source as one undoable step that keeps the head and the blocks whose layout
// matters; Ctrl+S in the designer writes back and saves. A read-only file's
// page takes no typing and raises the read-only notice.
#include "tests/program/DesignerPageFixture.h"
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <vector>

using namespace progtest;

namespace {

// The page: a script that would recolour the heading and retitle the page if
// it ran, an event attribute, a preformatted block and a yellow paragraph.
const std::string kHead = "<!DOCTYPE html>\r\n"
                          "<html>\r\n"
                          "<head>\r\n"
                          "<title>Designed</title>\r\n";
const std::string kScript = "<SCRIPT>\r\n"
                            "// only a browser runs this\r\n"
                            "document.title = 'RAN';\r\n"
                            "window.addEventListener('load', function () {\r\n"
                            "    document.getElementById('h').style.color = 'rgb(255,0,0)'; });\r\n"
                            "</SCRIPT>\r\n";
const std::string kStyle = "<style>h1 { color: rgb(0,128,0); font-size: 40px; } p.t { background: rgb(255,255,0); }</style>\r\n"
                           "</head>\r\n";
const std::string kPre = "<PRE>  keep\r\n    this</PRE>";
const std::string kOnclick = "<P class=\"t\" onclick=\"go(1)\">";
const std::string kBody = "<BODY>\r\n"
                          "<H1 id=\"h\">Heading</H1>\r\n" +
                          kPre + "\r\n" + kOnclick + "Some text</P>\r\n</BODY>\r\n</html>\r\n";
const std::string kPage = kHead + kScript + kStyle + kBody;

// The start of a script on the designer's page: text() reads the yellow
// paragraph's text, note(key, value) sets a setting; the end notes an error
// in "error".
const std::string kPageScriptStart = "function text() { return Host.getActiveDOM().querySelector('p.t').textContent; }\n"
                                     "function note(k, v) { Application.setConfiguration('Check', k, String(v)); }\n"
                                     "try {\n";
const std::string kPageScriptEnd = "} catch (e) { note('error', e.message || e); }\n";

class HtmlDesignerTest : public ProgramTest {
protected:
    // The rows that may run through the page tabs under the editor: the
    // first scroll button's arrow, the "Source" tab's bold text, then
    // "Design" (the editor's scroll bar above them looks alike).
    static std::vector<int> PageTabRows(const Image& shot) { return DesignerPageFixture::PageTabRows(shot); }
    // The same pixel counts as the designer objects' checks.
    static int Count(const Image& shot, Rgb colour, Rect area = {}) { return DesignerPageFixture::Count(shot, colour, area); }
    static Rect Box(const Image& shot, Rgb colour) { return DesignerPageFixture::Box(shot, colour); }

    // Opens the file and shows its Design page; the picture of the page once
    // the yellow paragraph is there.
    std::optional<Image> OpenDesign(XWindow& main, const std::filesystem::path& file, int& tabRow)
    {
        main = StartAndWaitForMainWindow({file.string()});
        if (!main) return std::nullopt;
        WaitUntil([&] { return WindowTitle(main).find(file.filename().string()) != std::string::npos; });
        SettleAfterStart(main);
        // A read-only file is announced in a box of its own at the start.
        if (const XWindow box = MessageBoxOf(700)) {
            FocusWindow(box);
            Key("Return");
            WaitUntil([&] { return MessageBoxOf(700) == 0; });
            FocusWindow(main);
        }
        auto shot = Program().SettledShot(main, "source");
        tabRow = -1;
        std::optional<Image> page;
        // The first of the rows whose click brings the page up.
        for (int row : shot ? PageTabRows(*shot) : std::vector<int>()) {
            Click(main, 155, row);
            if (WaitUntil(
                    [&] {
                        page = Program().SettledShot(main, "design");
                        return page && Count(*page, {255, 255, 0}) > 500;
                    },
                    Ms(4000))) {
                tabRow = row;
                break;
            }
        }
        return page;
    }
    // Opens the file on its Design page (main_, tabs_, page_): a failure
    // with the reason when the page did not show.
    ::testing::AssertionResult ShowDesign(const std::filesystem::path& file)
    {
        page_ = OpenDesign(main_, file, tabs_);
        if (!main_) return ::testing::AssertionFailure() << Program().Diagnosis();
        if (!page_ || Count(*page_, {255, 255, 0}) <= 500)
            return ::testing::AssertionFailure() << "the designed page did not show; tabs at " << tabs_;
        return ::testing::AssertionSuccess();
    }

    // Types at the end of the yellow paragraph's line, leaves the page for
    // the Source page (the page is written back) and saves there; the saved
    // file once it holds the typed text.
    std::string TypeWriteBackAndSave(const std::filesystem::path& file, const std::string& typed, Ms limit = kStepLimit)
    {
        const Rect para = Box(*page_, {255, 255, 0});
        EXPECT_TRUE(Click(main_, para.x + para.width - 20, para.y + para.height / 2));
        EXPECT_TRUE(TypeText(typed));
        // The page shows the letters before it is left.
        EXPECT_TRUE(WaitUntil(
            [&] {
                const auto shot = Program().SettledShot(main_, "typed");
                return shot && shot->DarkPixels(para) > page_->DarkPixels(para) + 20;
            },
            limit))
            << "the typing did not show";
        EXPECT_TRUE(Click(main_, 100, tabs_));
        EXPECT_TRUE(WaitUntil([&] { return WindowTitle(main_).find('*') != std::string::npos; }, limit))
            << WindowTitle(main_);
        EXPECT_TRUE(Key("ctrl+s"));
        EXPECT_TRUE(WaitUntil([&] { return ReadFileText(file).find(typed) != std::string::npos; }, limit))
            << ReadFileText(file).substr(0, 4000);
        return ReadFileText(file);
    }

    // The page with `extra` at the end of its body, opened on its Design
    // page as ShowDesign does; the file.
    std::filesystem::path ShowDesignWith(const std::string& name, const std::string& extra,
                                         ::testing::AssertionResult& shown)
    {
        std::string text = kPage;
        text.insert(text.find("</BODY>"), extra + "\r\n");
        const auto file = Program().AddDocument(name, text);
        shown = ShowDesign(file);
        return file;
    }
    // A script run by Ctrl+Shift+F6.
    std::filesystem::path AddHotkeyScript(const std::string& name, const std::string& body)
    {
        const auto script = Program().AddTool("Macros/" + name, "!!script\n" + body + "!!/script\n");
        WriteFileText(Program().DataDir() / "Hotkeys.bin", HotkeysFileBytes(script.string(), "Ctrl + Shift + F6", 6, 0x75));
        return script;
    }
    // A notice handler that appends each notice's name and ";" to the setting "notices".
    void RecordNotices()
    {
        Program().AddTool("EventHandlers/Application/onProcessApplicationNotice.script",
                          "!!script\n"
                          "function OnEvent(name, text) {\n"
                          "  var n = Application.getConfiguration('Check', 'notices', '');\n"
                          "  Application.setConfiguration('Check', 'notices', n + name + ';');\n"
                          "  return true;\n"
                          "}\n"
                          "!!/script\n");
    }
    // Waits until a script set `key` (to `value`, or to anything when it is
    // empty) or its setting "error".
    ::testing::AssertionResult WaitForSetting(const std::string& key, const std::string& value = {})
    {
        if (WaitUntil([&] {
                const std::string v = SettingValue(key);
                return (value.empty() ? !v.empty() : v == value) || !SettingValue("error").empty();
            }))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << ReadFileText(Program().SettingsFile());
    }
    // Leaves the Design page for Source (which writes the page back) and
    // saves; the file once it holds `expected`.
    ::testing::AssertionResult WriteBackAndSave(const std::filesystem::path& file, const std::string& expected)
    {
        if (!Click(main_, 100, tabs_) ||
            !WaitUntil([&] { return WindowTitle(main_).find('*') != std::string::npos; }))
            return ::testing::AssertionFailure() << "not written back: " << WindowTitle(main_);
        if (!Key("ctrl+s") || !WaitUntil([&] { return ReadFileText(file).find(expected) != std::string::npos; }))
            return ::testing::AssertionFailure() << ReadFileText(file);
        return ::testing::AssertionSuccess();
    }

    XWindow main_ = 0;
    int tabs_ = -1;
    std::optional<Image> page_;
};

// The characters of a text that are not white space.
size_t Solid(std::string_view text)
{
    return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return c != ' ' && c != '\t' && c != '\r' && c != '\n';
    }));
}

size_t Occurrences(std::string_view text, std::string_view of)
{
    size_t n = 0;
    for (size_t at = text.find(of); at != std::string_view::npos; at = text.find(of, at + of.size())) ++n;
    return n;
}

TEST_F(HtmlDesignerTest, TheDesignTabEditsThePageAndWritesTheBodyBackAsOneUndoableStep)
{
    const auto file = Program().AddDocument("page.html", kPage);
    XWindow main = 0;
    int tabs = -1;
    const auto page = OpenDesign(main, file, tabs);
    ASSERT_NE(main, 0u) << Program().Diagnosis();
    ASSERT_GT(tabs, 0) << "no page tabs under the editor";
    ASSERT_TRUE(page && Count(*page, {255, 255, 0}) > 500) << "the designed page did not show; tabs at " << tabs;
    KeepShot("design", "HtmlDesignerTest-design");
    // The heading has the style sheet's green: the page's script did not run.
    EXPECT_GT(Count(*page, {0, 128, 0}), 50);
    EXPECT_EQ(Count(*page, {255, 0, 0}), 0);

    // Typing at the end of the paragraph's line.
    const Rect para = Box(*page, {255, 255, 0});
    ASSERT_TRUE(Click(main, para.x + para.width - 20, para.y + para.height / 2));
    ASSERT_TRUE(TypeText("XYZ"));
    std::optional<Image> typed;
    EXPECT_TRUE(WaitUntil([&] {
        typed = Program().SettledShot(main, "typed");
        return typed && typed->DarkPixels({para.x, para.y, para.width, para.height}) >
                            page->DarkPixels({para.x, para.y, para.width, para.height}) + 20;
    })) << "the typing did not show";

    // The Source page: the body written back, the head as it was.
    ASSERT_TRUE(Click(main, 100, tabs));
    ASSERT_TRUE(WaitUntil([&] { return WindowTitle(main).find('*') != std::string::npos; })) << WindowTitle(main);
    ASSERT_TRUE(Key("ctrl+s"));
    ASSERT_TRUE(WaitUntil([&] { return ReadFileText(file).find("XYZ") != std::string::npos; })) << ReadFileText(file);
    const std::string written = ReadFileText(file);
    EXPECT_NE(written.find("Some textXYZ"), std::string::npos) << written;
    EXPECT_EQ(written.substr(0, (kHead + kScript + kStyle).size()), kHead + kScript + kStyle) << written;
    EXPECT_NE(written.find(kPre), std::string::npos) << written;
    EXPECT_NE(written.find(kOnclick), std::string::npos) << written;
    EXPECT_EQ(written.find("RAN", (kHead + kScript).size()), std::string::npos) << written;

    // Undo in the source takes the whole visual edit back; Redo puts it again.
    ASSERT_TRUE(Key("ctrl+z"));
    ASSERT_TRUE(Key("ctrl+s"));
    EXPECT_TRUE(WaitUntil([&] { return ReadFileText(file) == kPage; })) << ReadFileText(file);
    ASSERT_TRUE(Key("ctrl+y"));
    ASSERT_TRUE(Key("ctrl+s"));
    EXPECT_TRUE(WaitUntil([&] { return ReadFileText(file) == written; })) << ReadFileText(file);

    // Ctrl+S in the designer writes back and saves: no "*" stays.
    ASSERT_TRUE(Click(main, 155, tabs));
    ASSERT_TRUE(WaitUntil([&] {
        const auto again = Program().SettledShot(main, "design-again");
        return again && Count(*again, {255, 255, 0}) > 500;
    }));
    ASSERT_TRUE(Click(main, para.x + para.width - 20, para.y + para.height / 2));
    ASSERT_TRUE(TypeText("QQ"));
    ASSERT_TRUE(Key("ctrl+s"));
    EXPECT_TRUE(WaitUntil([&] { return ReadFileText(file).find("Some textXYZQQ") != std::string::npos; }))
        << ReadFileText(file);
    EXPECT_TRUE(WaitUntil([&] { return WindowTitle(main).find('*') == std::string::npos; })) << WindowTitle(main);
    EXPECT_EQ(Program().Terminate(), 0);
}

// A head on the body's own line stays, byte for byte, when the body is
// written back: only what stands from "<body" on is replaced.
TEST_F(HtmlDesignerTest, AHeadOnTheBodysLineStaysWhenTheBodyIsWrittenBack)
{
    const std::string head = "<html><head><title>One line</title><style>p.t { background: rgb(255,255,0); }</style></head>";
    const auto file = Program().AddDocument("line.html", head + "<body><p class=\"t\">Some text</p></body></html>\r\n");
    ASSERT_TRUE(ShowDesign(file));
    const Rect para = Box(*page_, {255, 255, 0});
    ASSERT_TRUE(Click(main_, para.x + para.width - 20, para.y + para.height / 2));
    ASSERT_TRUE(TypeText("XYZ"));
    ASSERT_TRUE(Key("ctrl+s"));
    EXPECT_TRUE(WaitUntil([&] { return ReadFileText(file).find("Some textXYZ") != std::string::npos; }))
        << ReadFileText(file);
    const std::string written = ReadFileText(file);
    EXPECT_EQ(written.substr(0, head.size()), head) << written;
    EXPECT_EQ(Program().Terminate(), 0);
}

// Edit/Copy and Edit/Delete from the menu on a double-clicked word: on the
// clipboard, then gone; Edit/Undo brings it back selected. Ctrl+Z after
// typing in the page takes the typing back; Edit/Paste puts the word in.
TEST_F(HtmlDesignerTest, TheMenusCopyDeleteUndoAndPasteAndTheKeysUndoTyping)
{
    const auto file = Program().AddDocument("words.html", kPage);
    XWindow main = 0;
    int tabs = -1;
    const auto page = OpenDesign(main, file, tabs);
    ASSERT_NE(main, 0u) << Program().Diagnosis();
    ASSERT_TRUE(page && Count(*page, {255, 255, 0}) > 500) << "the designed page did not show";
    const Rect para = Box(*page, {255, 255, 0});
    const Rect words{para.x, para.y, 120, para.height};
    const int text = page->DarkPixels(words);
    ASSERT_GT(text, 30);
    ASSERT_TRUE(DoubleClick(main, para.x + 18, para.y + para.height / 2));
    std::optional<Image> shot;
    ASSERT_TRUE(WaitUntil([&] {
        shot = Program().SettledShot(main, "selected");
        return shot && Count(*shot, {255, 255, 0}, words) < Count(*page, {255, 255, 0}, words) - 100;
    })) << "no word was selected";
    // Edit/Copy puts the word on the clipboard.
    ASSERT_TRUE(Key("alt+e"));
    ASSERT_TRUE(Key("c"));
    EXPECT_TRUE(WaitUntil([&] { return ReadClipboard() == "Some"; })) << "[" << ReadClipboard() << "]";
    ASSERT_TRUE(Key("alt+e"));
    ASSERT_TRUE(Key("d"));
    std::optional<Image> deleted;
    EXPECT_TRUE(WaitUntil([&] {
        deleted = Program().SettledShot(main, "deleted");
        return deleted && deleted->DarkPixels(words) < text - 20 && Count(*deleted, {255, 255, 0}, words) > 100;
    })) << "the word did not go";
    ASSERT_TRUE(Key("alt+e"));
    ASSERT_TRUE(Key("u"));
    // Back, and selected again: the selection covers the yellow where it stands.
    EXPECT_TRUE(WaitUntil([&] {
        const auto back = Program().SettledShot(main, "undone");
        return back && back->DarkPixels(words) > deleted->DarkPixels(words) + 10 &&
               Count(*back, {255, 255, 0}, words) < Count(*page, {255, 255, 0}, words) - 100;
    })) << "the word did not come back selected";
    KeepShot("undone", "HtmlDesignerTest-undone");
    // Nothing to redo after the designer's own Delete was undone: the Edit
    // menu's second item (Redo) is grey while the first (Undo) is black.
    ASSERT_TRUE(Key("alt+e"));
    const auto menu = OpenedPopup(main);
    ASSERT_TRUE(menu) << "the Edit menu did not open";
    const auto screen = Program().Shot(0, "edit-menu");
    ASSERT_TRUE(screen);
    std::vector<std::pair<int, int>> bands; // rows of text lines: first, last
    for (int y = menu->y + 2; y < menu->y + std::min(menu->height, 80); ++y) {
        const bool ink = screen->DarkPixels({menu->x + 4, y, menu->width - 8, 1}, 140) > 0;
        if (ink && (bands.empty() || bands.back().second < y - 1)) bands.push_back({y, y});
        else if (ink) bands.back().second = y;
    }
    ASSERT_GE(bands.size(), 2u);
    const auto band = [&](size_t i) {
        return Rect{menu->x + 4, bands[i].first, menu->width - 8, bands[i].second - bands[i].first + 1};
    };
    EXPECT_GT(screen->DarkPixels(band(0)), 20);
    EXPECT_LT(screen->DarkPixels(band(1)), 3);
    KeepShot("edit-menu", "HtmlDesignerTest-edit-menu");
    ASSERT_TRUE(Key("Escape"));
    ASSERT_TRUE(Key("Escape"));

    // Typing at the end of the line, then Ctrl+Z: the line is as it was.
    ASSERT_TRUE(Click(main, para.x + para.width - 20, para.y + para.height / 2));
    const auto clicked = Program().SettledShot(main, "clicked");
    ASSERT_TRUE(clicked);
    ASSERT_TRUE(TypeText("KKK"));
    EXPECT_TRUE(WaitUntil([&] {
        const auto typed = Program().SettledShot(main, "typed");
        return typed && typed->DarkPixels(para) > clicked->DarkPixels(para) + 20;
    }));
    ASSERT_TRUE(Key("ctrl+z"));
    EXPECT_TRUE(WaitUntil([&] {
        const auto undone = Program().SettledShot(main, "typing-undone");
        return undone && undone->DarkPixels(para) <= clicked->DarkPixels(para) + 5;
    })) << "Ctrl+Z did not take the typing back";
    // Edit/Paste puts the copied word at the caret.
    ASSERT_TRUE(Key("alt+e"));
    ASSERT_TRUE(Key("p"));
    EXPECT_TRUE(WaitUntil([&] {
        const auto pasted = Program().SettledShot(main, "pasted");
        return pasted && pasted->DarkPixels(para) > clicked->DarkPixels(para) + 20;
    })) << "Edit/Paste put nothing in the page";
    EXPECT_EQ(Program().Terminate(), 0);
}

TEST_F(HtmlDesignerTest, AReadOnlyFilesPageTakesNoTypingAndRaisesTheNotice)
{
    RecordNotices();
    const auto file = Program().AddDocument("fixed.html", kPage);
    std::filesystem::permissions(file, std::filesystem::perms::owner_write, std::filesystem::perm_options::remove);
    XWindow main = 0;
    int tabs = -1;
    const auto page = OpenDesign(main, file, tabs);
    ASSERT_NE(main, 0u) << Program().Diagnosis();
    ASSERT_TRUE(page && Count(*page, {255, 255, 0}) > 500) << "the designed page did not show";
    const Rect para = Box(*page, {255, 255, 0});
    // The source editor may have refused a key of the start already.
    const std::string before = SettingValue("notices");
    const std::string expected = before + "ModifyingReadOnlyFile;";
    ASSERT_TRUE(Click(main, para.x + para.width - 20, para.y + para.height / 2));
    ASSERT_TRUE(TypeText("abc"));
    EXPECT_TRUE(WaitUntil([&] { return SettingValue("notices") == expected; }))
        << ReadFileText(Program().SettingsFile());
    const auto after = Program().SettledShot(main, "read-only-typed");
    ASSERT_TRUE(after);
    EXPECT_EQ(after->DarkPixels(para), page->DarkPixels(para));
    // One notice for the three keys.
    EXPECT_EQ(SettingValue("notices"), expected);
    // Edit/Delete is refused with the notice and the reason in the status
    // bar's first pane (its text's ink at the bottom left, where "Ready" was).
    const Rect pane{4, after->Height() - 20, 340, 16};
    ASSERT_TRUE(Key("alt+e"));
    ASSERT_TRUE(Key("d"));
    EXPECT_TRUE(WaitUntil([&] {
        const auto shot = Program().SettledShot(main, "read-only-delete");
        return shot && shot->DarkPixels(pane) > after->DarkPixels(pane) + 150;
    })) << "no reason in the status bar";
    KeepShot("read-only-delete", "HtmlDesignerTest-read-only-delete");
    EXPECT_TRUE(WaitUntil([&] { return SettingValue("notices") == expected + "ModifyingReadOnlyFile;"; }))
        << SettingValue("notices");
    // Leaving the page changes nothing in the source.
    ASSERT_TRUE(Click(main, 100, tabs));
    Program().SettledShot(main, "read-only-source");
    EXPECT_EQ(WindowTitle(main).find('*'), std::string::npos) << WindowTitle(main);
    EXPECT_EQ(SettingValue("notices"), expected + "ModifyingReadOnlyFile;");
    EXPECT_EQ(Program().Terminate(), 0);
    EXPECT_EQ(ReadFileText(file), kPage);
}

TEST_F(HtmlDesignerTest, AScriptShowsTheGridThroughTheActiveDesigner)
{
    const auto script = Program().AddTool("Macros/grid.script",
                                          "!!script\n"
                                          "var d = Host.getActiveDHTMLEditor();\n"
                                          "if (d) { d.showGrid(true); d.enableSnapTo(true); d.showRuler(true); d.showGlyphs(true); }\n"
                                          "Application.setConfiguration('Check', 'designer', d ? 'yes' : 'no');\n"
                                          "!!/script\n");
    WriteFileText(Program().DataDir() / "Hotkeys.bin", HotkeysFileBytes(script.string(), "Ctrl + Shift + F6", 6, 0x75));
    const auto file = Program().AddDocument("grid.html", kPage);
    XWindow main = 0;
    int tabs = -1;
    const auto page = OpenDesign(main, file, tabs);
    ASSERT_NE(main, 0u) << Program().Diagnosis();
    ASSERT_TRUE(page && Count(*page, {255, 255, 0}) > 500) << "the designed page did not show";
    const Rgb grid{255, 153, 153};
    EXPECT_EQ(Count(*page, grid), 0);
    ASSERT_TRUE(Key("ctrl+shift+F6"));
    ASSERT_TRUE(WaitUntil([&] { return SettingsHold("designer=yes"); })) << ReadFileText(Program().SettingsFile());
    std::optional<Image> shot;
    ASSERT_TRUE(WaitUntil([&] {
        shot = Program().SettledShot(main, "grid");
        return shot && Count(*shot, grid) > 200;
    })) << "no grid showed";
    KeepShot("grid", "HtmlDesignerTest-grid");
    // The rulers take a strip above and one left of the page, which moves
    // down and right by their width.
    const Rect before = Box(*page, {255, 255, 0});
    const Rect para = Box(*shot, {255, 255, 0});
    EXPECT_GE(para.y - before.y, 12) << "no ruler above the page";
    EXPECT_GE(para.x - before.x, 12) << "no ruler left of the page";
    // The grid lies on the body, under its content: the dotted columns
    // stand 36 pixels apart from the body's left edge over the heading and
    // the preformatted block above the paragraph (whose yellow covers it).
    std::vector<int> columns;
    for (int x = para.x; x < para.x + para.width; ++x)
        if (Count(*shot, grid, {x, para.y - 50, 1, 50}) >= 12) columns.push_back(x);
    ASSERT_GE(columns.size(), 3u);
    for (size_t i = 1; i < columns.size(); ++i) EXPECT_EQ(columns[i] - columns[i - 1], 36) << i;
    // Written back, the page has no trace of the grid.
    ASSERT_TRUE(Click(main, para.x + para.width - 20, para.y + para.height / 2));
    ASSERT_TRUE(TypeText("G"));
    ASSERT_TRUE(Key("ctrl+s"));
    ASSERT_TRUE(WaitUntil([&] { return ReadFileText(file).find("Some textG") != std::string::npos; })) << ReadFileText(file);
    EXPECT_EQ(ReadFileText(file).find("svg"), std::string::npos);
    // A right click on the page opens the designer's own menu.
    ASSERT_TRUE(Click(main, para.x + 200, para.y + para.height + 60, 3));
    const auto menu = OpenedPopup(main);
    EXPECT_TRUE(menu) << "no context menu";
    if (menu) {
        EXPECT_GT(menu->height, 200) << "the designer's menu has fifteen items";
        Program().Shot(0, "context-menu");
        KeepShot("context-menu", "HtmlDesignerTest-context-menu");
        ASSERT_TRUE(Key("Escape"));
    }
    EXPECT_EQ(Program().Terminate(), 0);
}

// Find and replace on the page: Edit/Find selects the word where it stands,
// the replace dialog's Replace puts the replacement in its place, and the
// written-back source has it.
TEST_F(HtmlDesignerTest, FindAndReplaceWorkOnThePage)
{
    std::string text = kPage;
    text.replace(text.find("Some text"), 9, "Some needle text");
    const auto file = Program().AddDocument("find.html", text);
    ASSERT_TRUE(ShowDesign(file));
    const XWindow main = main_;
    const auto& page = page_;
    const Rect para = Box(*page, {255, 255, 0});
    const Rect words{para.x, para.y, 200, para.height};
    ASSERT_TRUE(Key("ctrl+f"));
    const XWindow find = WaitForWindowByTitle("^Find$");
    ASSERT_NE(find, 0u) << "Edit/Find opened no dialog";
    ASSERT_TRUE(TypeText("needle"));
    ASSERT_TRUE(Key("Return"));
    // The dialog may stand over the page: the page is looked at once it has gone.
    ASSERT_TRUE(Key("Escape"));
    ASSERT_TRUE(WaitForNoWindowByTitle("^Find$"));
    // The selection covers the word's yellow: after "Some " and before " text".
    std::optional<Image> found;
    ASSERT_TRUE(WaitUntil([&] {
        found = Program().SettledShot(main, "found");
        return found && Count(*found, {255, 255, 0}, words) < Count(*page, {255, 255, 0}, words) - 100;
    })) << "the match was not selected";
    KeepShot("found", "HtmlDesignerTest-found");
    int left = words.x + words.width, right = -1;
    for (int x = words.x; x < words.x + words.width; ++x)
        if (page->At(x, para.y + 1) == Rgb{255, 255, 0} && found->At(x, para.y + 1) != Rgb{255, 255, 0}) {
            left = std::min(left, x);
            right = std::max(right, x);
        }
    EXPECT_GT(left, para.x + 20) << "the selection starts at the word, not at the line's start";
    EXPECT_GT(right - left, 25) << "the selection spans the word";
    EXPECT_LT(right - left, 90) << "the selection spans the word only";

    // Replace: the dialog starts with the selected word; Replace puts the
    // replacement in its place.
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("ctrl+h"));
    const XWindow replace = WaitForWindowByTitle("^Replace$");
    ASSERT_NE(replace, 0u) << "Edit/Replace opened no dialog";
    ASSERT_TRUE(TypeText("needle"));
    ASSERT_TRUE(Key("Tab"));
    ASSERT_TRUE(TypeText("pin"));
    ASSERT_TRUE(Key("alt+r"));
    ASSERT_TRUE(Key("Escape"));
    ASSERT_TRUE(WaitForNoWindowByTitle("^Replace$"));
    ASSERT_TRUE(FocusWindow(main));
    EXPECT_TRUE(WaitUntil([&] {
        const auto shot = Program().SettledShot(main, "replaced");
        return shot && shot->DarkPixels(words) < page->DarkPixels(words) - 10;
    })) << "the word was not replaced";
    ASSERT_TRUE(Click(main, 100, tabs_));
    ASSERT_TRUE(WaitUntil([&] { return WindowTitle(main).find('*') != std::string::npos; })) << WindowTitle(main);
    ASSERT_TRUE(Key("ctrl+s"));
    EXPECT_TRUE(WaitUntil([&] { return ReadFileText(file).find("Some pin text") != std::string::npos; }))
        << ReadFileText(file);
    EXPECT_EQ(ReadFileText(file).find("needle"), std::string::npos);
    EXPECT_EQ(Program().Terminate(), 0);
}

// A script reaches the designer's page: its document through
// Host.getActiveDOM (an element of it read and changed, the change written
// back like the user's own edit) and its window through the designer's
// script object; Host.getActiveEditor answers the window's source editor.
TEST_F(HtmlDesignerTest, AScriptReachesTheDesignersPageDocumentAndWindow)
{
    std::string text = kPage;
    text.replace(text.find("<P class"), 2, "<P id=\"p\"");
    const auto file = Program().AddDocument("dom.html", text);
    const auto script = Program().AddTool(
        "Macros/dom.script",
        "!!script\n"
        "try {\n"
        "  var p = Host.getActiveDOM().getElementById('p');\n"
        "  Application.setConfiguration('Check', 'text', p.textContent);\n"
        "  p.setAttribute('title', 'set by a script');\n"
        "  Application.setConfiguration('Check', 'title', Host.getActiveDHTMLEditor().window().document.title);\n"
        // Behind the Design tab the source editor is still the window's editor.
        "  var e = Host.getActiveEditor();\n"
        "  Application.setConfiguration('Check', 'editor', e ? e.copy(0, 0, 0, 15) : 'none');\n"
        "} catch (e) { Application.setConfiguration('Check', 'error', String(e)); }\n"
        "!!/script\n");
    WriteFileText(Program().DataDir() / "Hotkeys.bin", HotkeysFileBytes(script.string(), "Ctrl + Shift + F6", 6, 0x75));
    ASSERT_TRUE(ShowDesign(file));
    const XWindow main = main_;
    ASSERT_TRUE(Key("ctrl+shift+F6"));
    // The script's last setting: the ones before it are there too.
    ASSERT_TRUE(WaitUntil([&] { return !SettingValue("editor").empty() || !SettingValue("error").empty(); }))
        << ReadFileText(Program().SettingsFile());
    EXPECT_EQ(SettingValue("error"), "");
    EXPECT_EQ(SettingValue("text"), "Some text");
    EXPECT_EQ(SettingValue("title"), "Designed");
    EXPECT_EQ(SettingValue("editor"), "<!DOCTYPE html>");
    // The script's change is the page's: leaving the tab writes it back.
    ASSERT_TRUE(Click(main, 100, tabs_));
    ASSERT_TRUE(WaitUntil([&] { return WindowTitle(main).find('*') != std::string::npos; })) << WindowTitle(main);
    ASSERT_TRUE(Key("ctrl+s"));
    EXPECT_TRUE(WaitUntil([&] { return ReadFileText(file).find("title=\"set by a script\"") != std::string::npos; }))
        << ReadFileText(file);
    EXPECT_EQ(Program().Terminate(), 0);
}

// The designer's five classes go into the registry stand-in with the
// program's registration and leave it with its removal; a script creates
// them in process by their ProgIDs, and the grid objects refuse a size that
// painting or snapping could not step by.
TEST_F(HtmlDesignerTest, TheDesignersClassesAreRegisteredWithTheProgramAndCreatedByScripts)
{
    const std::vector<std::string> keys = {
        "Editors.XHtmlSnapToGrid.1",    "{B42C9F76-7A94-4D11-8E9F-0332DCE94CF6}",
        "Editors.XHtmlGrid.1",          "{3E6538BE-8854-42C7-AE9F-11DF3BF8E624}",
        "Editors.XHtmlDesignerPopup.1", "{3CA5E4FE-7C94-438C-8B94-1ACE8F2F19CC}",
        "Editors.XHtmlTableDesigner.1", "{7890DF99-A843-439B-A9EF-F6615B8BA9A7}",
        "Editors.XHtmlChangeLog.1",     "{D328D83D-43FB-4108-A122-36AF7BA7EBF7}",
    };
    const auto registry = [&] { return ReadFileText(Program().Root() / "home/config/veskpro/registry.txt"); };
    ASSERT_TRUE(Program().Start({"-Register"}));
    ASSERT_TRUE(Program().WaitForExit().has_value());
    std::string text = registry();
    for (const auto& key : keys) EXPECT_NE(text.find(key), std::string::npos) << key << " missing in\n" << text;
    ASSERT_TRUE(Program().Start({"-Unregister"}));
    ASSERT_TRUE(Program().WaitForExit().has_value());
    text = registry();
    for (const auto& key : keys) EXPECT_EQ(text.find(key), std::string::npos) << key << " left in\n" << text;

    const auto script = Program().AddTool(
        "Macros/classes.script",
        "!!script\n"
        "var made = [];\n"
        "var names = ['SnapToGrid', 'Grid', 'DesignerPopup', 'TableDesigner', 'ChangeLog'];\n"
        "for (var i = 0; i < names.length; i++) made.push(typeof new ActiveXObject('Editors.XHtml' + names[i]));\n"
        "var snap = new ActiveXObject('Editors.XHtmlSnapToGrid');\n"
        "snap.SetGridSize(36);\n"
        "snap.SetEnabled(true);\n"
        "try { snap.SetGridSize(0); made.push('zero taken'); } catch (e) { made.push('zero refused'); }\n"
        "try { new ActiveXObject('Editors.XHtmlGrid').SetGridSize(-4); made.push('negative taken'); }\n"
        "catch (e) { made.push('negative refused'); }\n"
        "Application.setConfiguration('Check', 'classes', made.join(' '));\n"
        "!!/script\n");
    ASSERT_NE(StartWithScriptOnCtrlShiftF6(script), 0u) << Program().Diagnosis();
    ASSERT_TRUE(Key("ctrl+shift+F6"));
    EXPECT_TRUE(WaitUntil([&] { return !SettingValue("classes").empty(); })) << ReadFileText(Program().SettingsFile());
    EXPECT_EQ(SettingValue("classes"), "object object object object object zero refused negative refused");
    EXPECT_EQ(Program().Terminate(), 0);
}

// The change log class from a script: a backward and a forward log on the
// designer's page while a key is typed in it; the backward log's playback
// takes the typing back, the forward log's makes it again, a playback in
// the wrong direction does nothing, and the page written back holds the
// replayed text.
TEST_F(HtmlDesignerTest, AScriptsChangeLogsTakeTypingBackAndMakeItAgain)
{
    AddHotkeyScript("changelog.script",
                    kPageScriptStart +
                    "  var back = new ActiveXObject('Editors.XHtmlChangeLog');\n"
                    "  var fore = new ActiveXObject('Editors.XHtmlChangeLog');\n"
                    "  back.BeginLog(Host.getActiveDOM(), false);\n"
                    "  fore.BeginLog(Host.getActiveDOM(), true);\n"
                    "  note('log', 'begun');\n"
                    "  for (var i = 0; i < 300 && text().indexOf('Q') < 0; i++) Host.wait(100);\n"
                    "  back.EndLog(); fore.EndLog();\n"
                    "  note('typed', text());\n"
                    "  note('wrong', back.PlayForward() + ' ' + fore.PlayBackward() + ' ' + text());\n"
                    "  note('undo', back.PlayBackward() + ' ' + text());\n"
                    "  note('redo', fore.PlayForward() + ' ' + text());\n"
                    "  try { back.BeginLog(Application, false); note('bad', 'taken'); } catch (e) { note('bad', 'refused'); }\n" +
                    kPageScriptEnd);
    const auto file = Program().AddDocument("changes.html", kPage);
    ASSERT_TRUE(ShowDesign(file));
    const Rect para = Box(*page_, {255, 255, 0});
    ASSERT_TRUE(Click(main_, para.x + para.width - 20, para.y + para.height / 2));
    ASSERT_TRUE(Key("ctrl+shift+F6"));
    ASSERT_TRUE(WaitForSetting("log", "begun"));
    ASSERT_EQ(SettingValue("error"), "");
    ASSERT_TRUE(TypeText("Q"));
    ASSERT_TRUE(WaitForSetting("bad"));
    EXPECT_EQ(SettingValue("error"), "");
    EXPECT_EQ(SettingValue("typed"), "Some textQ");
    // S_FALSE (1) in the wrong direction, S_OK (0) in the right one.
    EXPECT_EQ(SettingValue("wrong"), "1 1 Some textQ");
    EXPECT_EQ(SettingValue("undo"), "0 Some text");
    EXPECT_EQ(SettingValue("redo"), "0 Some textQ");
    EXPECT_EQ(SettingValue("bad"), "refused");
    // The replayed change is the page's: it is written back.
    EXPECT_TRUE(WriteBackAndSave(file, "Some textQ"));
    EXPECT_EQ(Program().Terminate(), 0);
}

// The read-only guard class from a script: attached to the designer's page
// with its flag set, typed keys leave the page as it was and the second of
// them raises the notice once; with the flag cleared the page takes keys
// again.
TEST_F(HtmlDesignerTest, AScriptsReadOnlyGuardKeepsKeysFromThePageWhileItsFlagIsSet)
{
    RecordNotices();
    AddHotkeyScript(
        "guard.script",
        kPageScriptStart +
        "  var guard = new ActiveXObject('Editors.XHtmlDesignerPopup');\n"
        "  guard.Attach(Host.getActiveDOM());\n"
        "  guard.SetReadOnly(1);\n"
        "  note('guard', 'on');\n"
        "  for (var i = 0; i < 300 && Application.getConfiguration('Check', 'notices', '') == ''; i++) Host.wait(100);\n"
        "  note('blocked', text());\n"
        "  guard.SetReadOnly(0);\n"
        "  note('guard', 'off');\n"
        "  for (var i = 0; i < 300 && text().indexOf('Z') < 0; i++) Host.wait(100);\n"
        "  guard.Detach();\n"
        "  note('typed', text());\n" +
        kPageScriptEnd);
    const auto file = Program().AddDocument("guarded.html", kPage);
    ASSERT_TRUE(ShowDesign(file));
    const Rect para = Box(*page_, {255, 255, 0});
    ASSERT_TRUE(Click(main_, para.x + para.width - 20, para.y + para.height / 2));
    ASSERT_EQ(SettingValue("notices"), "");
    ASSERT_TRUE(Key("ctrl+shift+F6"));
    ASSERT_TRUE(WaitForSetting("guard", "on"));
    ASSERT_TRUE(TypeText("ab"));
    ASSERT_TRUE(WaitForSetting("guard", "off"));
    EXPECT_EQ(SettingValue("blocked"), "Some text");
    EXPECT_EQ(SettingValue("notices"), "ModifyingReadOnlyFile;");
    ASSERT_TRUE(TypeText("Z"));
    ASSERT_TRUE(WaitForSetting("typed"));
    EXPECT_EQ(SettingValue("error"), "");
    EXPECT_EQ(SettingValue("typed"), "Some textZ");
    EXPECT_EQ(SettingValue("notices"), "ModifyingReadOnlyFile;");
    EXPECT_EQ(Program().Terminate(), 0);
}

// A positioned box dragged in the page: with snapping off (as a designer
// starts) it stays where it was dropped; with snapping on (through the
// designer's script object) its written-back left and top lie two pixels
// before the 36-pixel grid's lines.
TEST_F(HtmlDesignerTest, ADraggedPositionedBoxSnapsToTheGridOnlyWithSnappingOn)
{
    const auto script = Program().AddTool("Macros/snap.script",
                                          "!!script\n"
                                          "var d = Host.getActiveDHTMLEditor();\n"
                                          "d.showGrid(true); d.enableSnapTo(true);\n"
                                          "Application.setConfiguration('Check', 'snap', 'on');\n"
                                          "!!/script\n");
    WriteFileText(Program().DataDir() / "Hotkeys.bin", HotkeysFileBytes(script.string(), "Ctrl + Shift + F6", 6, 0x75));
    std::string text = kPage;
    text.insert(text.find("</BODY>"), "<div id=\"box\" style=\"position:absolute; left:400px; top:150px; width:80px; "
                                      "height:40px; background:rgb(0,0,255)\"></div>\r\n");
    const auto file = Program().AddDocument("box.html", text);
    ASSERT_TRUE(ShowDesign(file));
    const XWindow main = main_;
    const Rgb blue{0, 0, 255};
    // Drags the box by (dx, dy) from its middle, writes the page back and
    // reads the box's left and top from the saved file.
    const auto dragAndSave = [&](int dx, int dy, const char* shotName) -> std::pair<int, int> {
        std::optional<Image> shot;
        EXPECT_TRUE(WaitUntil([&] {
            shot = Program().SettledShot(main, "box");
            return shot && Box(*shot, blue).width > 0;
        }));
        if (!shot) return {-1, -1};
        const Rect box = Box(*shot, blue);
        const std::string m = std::to_string(main);
        const int x = box.x + box.width / 2, y = box.y + box.height / 2;
        EXPECT_TRUE(RunTool({"xdotool", "mousemove", "--window", m, std::to_string(x), std::to_string(y)}).Ok());
        EXPECT_TRUE(RunTool({"xdotool", "mousedown", "1"}).Ok());
        EXPECT_TRUE(RunTool({"xdotool", "mousemove", "--window", m, std::to_string(x + dx / 2), std::to_string(y + dy / 2)}).Ok());
        EXPECT_TRUE(RunTool({"xdotool", "mousemove", "--window", m, std::to_string(x + dx), std::to_string(y + dy)}).Ok());
        EXPECT_TRUE(RunTool({"xdotool", "mouseup", "1"}).Ok());
        EXPECT_TRUE(WaitUntil([&] {
            const auto moved = Program().SettledShot(main, shotName);
            return moved && Box(*moved, blue).x != box.x;
        })) << "the box did not move";
        KeepShot(shotName, std::string("HtmlDesignerTest-") + shotName);
        const std::string before = ReadFileText(file);
        EXPECT_TRUE(Click(main, 100, tabs_));
        EXPECT_TRUE(WaitUntil([&] { return WindowTitle(main).find('*') != std::string::npos; })) << WindowTitle(main);
        EXPECT_TRUE(Key("ctrl+s"));
        EXPECT_TRUE(WaitUntil([&] { return ReadFileText(file) != before; }));
        const std::string saved = ReadFileText(file);
        std::smatch left, top;
        const size_t at = saved.find("id=\"box\"");
        const std::string tag = at == std::string::npos ? "" : saved.substr(at, saved.find('>', at) - at);
        if (!std::regex_search(tag, left, std::regex("left: *(-?[0-9]+)px")) ||
            !std::regex_search(tag, top, std::regex("top: *(-?[0-9]+)px"))) {
            ADD_FAILURE() << "no place in " << tag;
            return {-1, -1};
        }
        return {std::stoi(left[1]), std::stoi(top[1])};
    };

    const auto dropped = dragAndSave(-20, 11, "box-dropped");
    EXPECT_EQ(dropped, std::make_pair(380, 161));

    ASSERT_TRUE(Click(main, 155, tabs_));
    ASSERT_TRUE(WaitUntil([&] {
        const auto again = Program().SettledShot(main, "design-again");
        return again && Count(*again, {255, 255, 0}) > 500;
    }));
    ASSERT_TRUE(Key("ctrl+shift+F6"));
    ASSERT_TRUE(WaitUntil([&] { return SettingValue("snap") == "on"; })) << ReadFileText(Program().SettingsFile());
    // Dropped at (433, 192): the lines at 432 and 180 take it.
    EXPECT_EQ(dragAndSave(53, 31, "box-snapped"), std::make_pair(36 * 12 - 2, 36 * 5 - 2));
    EXPECT_EQ(Program().Terminate(), 0);
}

// Tag glyphs from the install's glyph folder: the table's begin glyph shows
// its picture before the table once a script turns glyphs on, the shipped
// glyphs of the other tags show with it, and the page written back has no
// trace of them.
TEST_F(HtmlDesignerTest, ATablesBeginGlyphShowsBeforeItAndIsNoPartOfTheSource)
{
    // The test's own picture stands for the table's shipped ones.
    for (const auto& shipped : std::filesystem::directory_iterator(Program().InstallDir() / "data/glyphs"))
        if (shipped.path().filename().string().rfind("table", 0) == 0) std::filesystem::remove(shipped.path());
    // A one-pixel magenta picture, shown at the glyph's 20 by 16 pixels.
    const unsigned char gif[] = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80, 0x00, 0x00, 0xFF, 0x00,
                                 0xFF, 0x00, 0x00, 0x00, 0x2C, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x02,
                                 0x02, 0x44, 0x01, 0x00, 0x3B};
    WriteFileText(Program().InstallDir() / "data/glyphs/tablebgn2016.gif",
                  std::string(reinterpret_cast<const char*>(gif), sizeof gif));
    const auto script = Program().AddTool("Macros/glyphs.script",
                                          "!!script\n"
                                          "Host.getActiveDHTMLEditor().showGlyphs(true);\n"
                                          "Application.setConfiguration('Check', 'glyphs', 'on');\n"
                                          "!!/script\n");
    WriteFileText(Program().DataDir() / "Hotkeys.bin", HotkeysFileBytes(script.string(), "Ctrl + Shift + F6", 6, 0x75));
    std::string text = kPage;
    text.insert(text.find("</BODY>"), "<table><tr><td style=\"background:rgb(0,255,255)\">cell</td></tr></table>\r\n");
    const auto file = Program().AddDocument("glyphs.html", text);
    ASSERT_TRUE(ShowDesign(file));
    const XWindow main = main_;
    // The shipped labels' fill.
    const Rgb magenta{255, 0, 255}, cyan{0, 255, 255}, label{255, 236, 160};
    EXPECT_EQ(Count(*page_, magenta), 0);
    EXPECT_EQ(Count(*page_, label), 0);
    ASSERT_TRUE(Key("ctrl+shift+F6"));
    ASSERT_TRUE(WaitUntil([&] { return SettingValue("glyphs") == "on"; })) << ReadFileText(Program().SettingsFile());
    std::optional<Image> shot;
    ASSERT_TRUE(WaitUntil([&] {
        shot = Program().SettledShot(main, "glyphs");
        return shot && Count(*shot, magenta) >= 20 * 16;
    })) << "no glyph showed";
    KeepShot("glyphs", "HtmlDesignerTest-glyphs");
    // The heading's, the paragraph's and the preformatted block's begin and end labels.
    EXPECT_GT(Count(*shot, label), 6 * 50);
    const Rect glyph = Box(*shot, magenta), cell = Box(*shot, cyan);
    EXPECT_EQ(glyph.width, 20);
    EXPECT_EQ(glyph.height, 16);
    ASSERT_GT(cell.width, 0);
    EXPECT_TRUE(glyph.y + glyph.height <= cell.y + 2 || glyph.x + glyph.width <= cell.x + 2)
        << "the glyph stands before the table's cell";

    // Written back after an edit: the page's own markup only.
    const Rect para = Box(*page_, {255, 255, 0});
    ASSERT_TRUE(Click(main, para.x + para.width - 20, para.y + para.height / 2));
    ASSERT_TRUE(TypeText("G"));
    ASSERT_TRUE(Click(main, 100, tabs_));
    ASSERT_TRUE(WaitUntil([&] { return WindowTitle(main).find('*') != std::string::npos; })) << WindowTitle(main);
    ASSERT_TRUE(Key("ctrl+s"));
    ASSERT_TRUE(WaitUntil([&] { return ReadFileText(file).find("Some textG") != std::string::npos; })) << ReadFileText(file);
    EXPECT_EQ(ReadFileText(file).find("glyph"), std::string::npos) << ReadFileText(file);
    EXPECT_EQ(ReadFileText(file).find("vesk"), std::string::npos) << ReadFileText(file);
    EXPECT_EQ(Program().Terminate(), 0);
}

// A column border dragged in the designer: the pointer 1 pixel left of the
// first column's right border, dragged 10 pixels right, makes every cell of
// that column 10 wider and every cell of the next one 10 narrower in the
// written-back source; cells without a width start from their measured one.
TEST_F(HtmlDesignerTest, ADraggedColumnBorderWidensTheColumnAndNarrowsTheNext)
{
    ::testing::AssertionResult shown = ::testing::AssertionFailure();
    const auto file = ShowDesignWith("table.html",
                                     "<table cellspacing=\"0\" cellpadding=\"0\" border=\"0\">"
                                     "<tr><td id=\"a1\" width=\"100\" style=\"background:rgb(255,0,0)\">a</td>"
                                     "<td id=\"b1\" width=\"200\" style=\"background:rgb(0,0,255)\">b</td></tr>"
                                     "<tr><td id=\"a2\" style=\"background:rgb(255,0,0)\">a</td>"
                                     "<td id=\"b2\" style=\"background:rgb(0,0,255)\">b</td></tr></table>",
                                     shown);
    ASSERT_TRUE(shown);
    const XWindow main = main_;
    const Rect red = Box(*page_, {255, 0, 0});
    ASSERT_EQ(red.width, 100) << "the first column shows 100 pixels wide";
    const std::string m = std::to_string(main);
    const int x = red.x + red.width - 2, y = red.y + red.height / 4;
    auto moveTo = [&](int px) {
        return RunTool({"xdotool", "mousemove", "--window", m, std::to_string(px), std::to_string(y)}).Ok();
    };
    // The border is recognised as the pointer comes to it.
    ASSERT_TRUE(moveTo(x - 1));
    ASSERT_TRUE(moveTo(x));
    ASSERT_TRUE(Program().SettledShot(main, "table-hover"));
    ASSERT_TRUE(RunTool({"xdotool", "mousedown", "1"}).Ok());
    ASSERT_TRUE(moveTo(x + 5));
    ASSERT_TRUE(moveTo(x + 10));
    ASSERT_TRUE(Program().SettledShot(main, "table-dragging"));
    KeepShot("table-dragging", "HtmlDesignerTest-table-dragging");
    ASSERT_TRUE(RunTool({"xdotool", "mouseup", "1"}).Ok());
    EXPECT_TRUE(WaitUntil([&] {
        const auto shot = Program().SettledShot(main, "table-dropped");
        return shot && Box(*shot, {255, 0, 0}).width == 110;
    })) << "the first column did not widen on the page";

    const std::string before = ReadFileText(file);
    ASSERT_TRUE(Click(main, 100, tabs_));
    ASSERT_TRUE(WaitUntil([&] { return WindowTitle(main).find('*') != std::string::npos; })) << WindowTitle(main);
    ASSERT_TRUE(Key("ctrl+s"));
    ASSERT_TRUE(WaitUntil([&] { return ReadFileText(file) != before; }));
    const std::string saved = ReadFileText(file);
    auto widthOf = [&](const std::string& id) {
        const size_t at = saved.find("id=\"" + id + "\"");
        const size_t open = at == std::string::npos ? std::string::npos : saved.rfind('<', at);
        const std::string tag = open == std::string::npos ? "" : saved.substr(open, saved.find('>', at) - open);
        std::smatch w;
        return std::regex_search(tag, w, std::regex("width=\"?([0-9]+)")) ? std::stoi(w[1]) : -1;
    };
    EXPECT_EQ(widthOf("a1"), 110) << saved;
    EXPECT_EQ(widthOf("a2"), 110) << saved;
    EXPECT_EQ(widthOf("b1"), 190) << saved;
    EXPECT_EQ(widthOf("b2"), 190) << saved;
    // Nothing of the cursor or the drawn line is left in the source.
    EXPECT_EQ(saved.find("cursor"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("dotted"), std::string::npos) << saved;
    EXPECT_EQ(Program().Terminate(), 0);
}

// Sources a browser has to mend, through the designer and back: markup left
// open or ended twice with a "<body>" in a comment before the real one, a
// source that is only a fragment (no html, head or body tags; its leading
// style sheet goes into the page's head), and a script whose end tag is
// missing. What stands before the body stays byte for byte, no text is
// lost, and a fragment gets none of the tags the page added around it.
TEST_F(HtmlDesignerTest, BrokenAndPartialSourcesLoseNoTextThroughTheDesigner)
{
    const std::string yellow = "<style>p.t { background: rgb(255,255,0); }</style>";
    struct Case {
        const char* file;
        std::string text;
        std::string kept; // the start of the file that stays byte for byte
        std::vector<std::string> present, absent;
    };
    const std::string broken = "<html><head><title>B</title>" + yellow + "<!-- <body> in a comment -->\r\n</head>\r\n";
    const std::string script = "<html><head>" + yellow + "</head>\r\n";
    const Case cases[] = {
        {"broken.html",
         broken + "<body>\r\n<div><p class=\"t\">Some text <b>bold\r\n</span></i><p>after</div>\r\n</table></body></html>\r\n",
         broken,
         {"boldXYZ", "after"},
         {}},
        {"fragment.html",
         yellow + "\r\n<p class=\"t\">Some text</p>\r\n<ul><li>one<li>two</ul>\r\n",
         "",
         {"<STYLE>p.t { background: rgb(255,255,0); }</STYLE>", "Some textXYZ", "one", "two"},
         {"<body", "<BODY", "<html", "<HTML", "<head", "<HEAD"}},
        {"script.html",
         script + "<body>\r\n<p class=\"t\">Some text</p>\r\n<script>var a = 1; // never ended\r\n</body></html>\r\n",
         script,
         {"Some textXYZ", "<SCRIPT>var a = 1; // never ended\r\n"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const auto file = Program().AddDocument(c.file, c.text);
        ASSERT_TRUE(ShowDesign(file));
        const std::string saved = TypeWriteBackAndSave(file, "XYZ");
        EXPECT_EQ(saved.substr(0, c.kept.size()), c.kept) << saved;
        for (const std::string& text : c.present) EXPECT_NE(saved.find(text), std::string::npos) << text << " in\n" << saved;
        for (const std::string& text : c.absent) EXPECT_EQ(saved.find(text), std::string::npos) << text << " in\n" << saved;
        EXPECT_EQ(Program().Terminate(), 0);
    }
}

// A 20 MB page: while the designer loads it the program answers (its File
// menu opens), and written back after an edit (a script's, through the
// page's document) it has all its text. The page's process is busy for
// seconds after the page shows: the hot key typed then still reaches the
// program whole, though the page answers for its keys late.
TEST_F(HtmlDesignerTest, ATwentyMegabytePageLoadsWhileTheProgramAnswersAndIsWrittenBackWhole)
{
    const std::string head = kHead + kStyle;
    std::string text = head + "<BODY>\r\n<P class=\"t\" id=\"first\">Some text</P>\r\n";
    int sections = 0;
    while (text.size() < (20u << 20)) {
        const std::string n = std::to_string(++sections);
        text += "<H2>Section " + n + "</H2>\r\n<P>Paragraph " + n +
                " with <B>bold</B> and <I>italic</I> text in a line that runs on for a while.</P>\r\n"
                "<UL><LI>item " + n + "</LI></UL>\r\n";
    }
    text += "<P>The end</P>\r\n</BODY>\r\n</html>\r\n";
    const auto file = Program().AddDocument("large.html", text);
    // The edit: a script adds to the first paragraph through the page's document.
    const auto script = Program().AddTool("Macros/large.script",
                                          "!!script\n"
                                          // The page's process may still be busy with the page.
                                          "var d = Host.getActiveDOM();\n"
                                          "for (var i = 0; i < 120 && !d; i++) { Host.wait(500); d = Host.getActiveDOM(); }\n"
                                          "d.getElementById('first').insertAdjacentText('beforeend', 'XYZ');\n"
                                          "Application.setConfiguration('Check', 'edited', 'yes');\n"
                                          "!!/script\n");
    WriteFileText(Program().DataDir() / "Hotkeys.bin", HotkeysFileBytes(script.string(), "Ctrl + Shift + F6", 6, 0x75));
    main_ = StartAndWaitForMainWindow({file.string()});
    ASSERT_NE(main_, 0u) << Program().Diagnosis();
    ASSERT_TRUE(WaitUntil([&] { return WindowTitle(main_).find("large.html") != std::string::npos; }, Ms(60000)));
    SettleAfterStart(main_);
    const auto source = Program().SettledShot(main_, "large-source", Ms(30000));
    ASSERT_TRUE(source);
    const std::vector<int> rows = PageTabRows(*source);
    ASSERT_FALSE(rows.empty()) << "no page tabs under the editor";
    // The tab row is the one whose click makes "Design" the bold, active tab.
    for (int row : rows) {
        const Rect label{138, row - 4, 36, 9};
        ASSERT_TRUE(Click(main_, 155, row));
        if (WaitUntil(
                [&] {
                    const auto shot = Program().Shot(main_, "large-tab");
                    return shot && shot->DarkPixels(label) > source->DarkPixels(label) + 5;
                },
                Ms(4000))) {
            tabs_ = row;
            break;
        }
    }
    ASSERT_GT(tabs_, 0) << "the Design tab was not found";
    // The program answers while the page loads: its File menu opens, and a
    // click on the status bar closes it.
    const size_t windows = ViewableTopLevelsTopFirst().size();
    ASSERT_TRUE(Click(main_, 47, 36));
    EXPECT_TRUE(OpenedPopup(main_)) << "the File menu did not open while the page loaded";
    Program().Shot(0, "large-menu");
    KeepShot("large-menu", "HtmlDesignerTest-large-loading-menu");
    ASSERT_TRUE(Click(main_, 200, source->Height() - 12));
    EXPECT_TRUE(WaitUntil([&] { return ViewableTopLevelsTopFirst().size() <= windows; })) << "the menu stayed open";
    ASSERT_TRUE(WaitUntil(
        [&] {
            page_ = Program().SettledShot(main_, "large-design");
            return page_ && Count(*page_, {255, 255, 0}) > 500;
        },
        Ms(180000)))
        << "the page did not show";
    KeepShot("large-design", "HtmlDesignerTest-large-design");
    ASSERT_TRUE(Key("ctrl+shift+F6"));
    ASSERT_TRUE(WaitUntil([&] { return SettingValue("edited") == "yes"; }, Ms(60000)))
        << ReadFileText(Program().SettingsFile());
    // Leaving the page writes it back; the source saves it.
    ASSERT_TRUE(Click(main_, 100, tabs_));
    ASSERT_TRUE(WaitUntil([&] { return WindowTitle(main_).find('*') != std::string::npos; }, Ms(180000)))
        << WindowTitle(main_);
    ASSERT_TRUE(Key("ctrl+s"));
    ASSERT_TRUE(WaitUntil([&] { return ReadFileText(file).find("XYZ") != std::string::npos; }, Ms(180000)));
    const std::string saved = ReadFileText(file);
    EXPECT_EQ(saved.substr(0, head.size()), head);
    EXPECT_NE(saved.find("Some textXYZ"), std::string::npos);
    EXPECT_NE(saved.find("The end"), std::string::npos);
    EXPECT_EQ(Occurrences(saved, "Section "), static_cast<size_t>(sections));
    EXPECT_EQ(Occurrences(saved, "Paragraph "), static_cast<size_t>(sections));
    // Every character that is not white space is still there, and the three typed.
    EXPECT_EQ(Solid(saved), Solid(text) + 3);
    EXPECT_EQ(Program().Terminate(Ms(120000)), 0);
}

// Tables the table designer's cell map must bear: one without rows and one
// whose spans overlap (a cell spanning two rows under a cell spanning all
// three columns). Pointing at their borders and dragging them leaves the
// program running and the cells' text in the written-back source.
TEST_F(HtmlDesignerTest, TablesWithoutRowsOrWithOverlappingSpansBearBorderDrags)
{
    std::string text = kPage;
    text.insert(text.find("</BODY>"),
                "<table id=\"none\" style=\"width:200px; height:30px; background:rgb(0,255,0)\"></table>\r\n"
                "<table cellspacing=\"0\" cellpadding=\"0\" border=\"0\">"
                "<tr><td rowspan=\"2\" width=\"100\" style=\"background:rgb(255,0,0)\">a</td>"
                "<td colspan=\"2\" width=\"100\" style=\"background:rgb(0,0,255)\">b</td></tr>"
                "<tr><td colspan=\"3\" style=\"background:rgb(0,255,255)\">c</td></tr></table>\r\n");
    const auto file = Program().AddDocument("spans.html", text);
    ASSERT_TRUE(ShowDesign(file));
    const std::string m = std::to_string(main_);
    const auto drag = [&](int x, int y, int dx, int dy) {
        EXPECT_TRUE(RunTool({"xdotool", "mousemove", "--window", m, std::to_string(x - 1), std::to_string(y)}).Ok());
        EXPECT_TRUE(RunTool({"xdotool", "mousemove", "--window", m, std::to_string(x), std::to_string(y)}).Ok());
        EXPECT_TRUE(RunTool({"xdotool", "mousedown", "1"}).Ok());
        EXPECT_TRUE(
            RunTool({"xdotool", "mousemove", "--window", m, std::to_string(x + dx), std::to_string(y + dy)}).Ok());
        EXPECT_TRUE(RunTool({"xdotool", "mouseup", "1"}).Ok());
    };
    const Rect none = Box(*page_, {0, 255, 0}), red = Box(*page_, {255, 0, 0}), cyan = Box(*page_, {0, 255, 255});
    ASSERT_GT(none.width, 0);
    ASSERT_GT(red.width, 0);
    ASSERT_GT(cyan.width, 0);
    // The empty table's right edge and bottom; the spanning cells' borders.
    drag(none.x + none.width - 1, none.y + none.height / 2, 10, 0);
    drag(none.x + none.width / 2, none.y + none.height - 1, 0, 10);
    drag(red.x + red.width - 2, red.y + red.height / 4, 10, 0);
    drag(cyan.x + cyan.width / 2, cyan.y + cyan.height - 2, 0, 10);
    drag(red.x + 1, cyan.y + cyan.height / 2, 0, 0);
    ASSERT_TRUE(Program().SettledShot(main_, "spans-dragged"));
    KeepShot("spans-dragged", "HtmlDesignerTest-spans-dragged");
    const std::string saved = TypeWriteBackAndSave(file, "XYZ");
    for (const char* cell : {"\r\na\r\n</TD>", "\r\nb\r\n</TD>", "\r\nc\r\n</TD>", "<TABLE id=\"none\""})
        EXPECT_NE(saved.find(cell), std::string::npos) << cell << " in\n" << saved;
    EXPECT_EQ(Program().Terminate(), 0);
}

// A script takes the paragraph of the designer's page from Host.getActiveDOM
// and asks the source editor where it stands: the page's elements are found
// in the source though the browser added elements the source does not
// write (its body here, a table's row section) and ended paragraphs whose
// end tags the source leaves out.
TEST_F(HtmlDesignerTest, AScriptFindsThePagesElementsInTheSourceEditor)
{
    const std::string text = "<!DOCTYPE html>\r\n<html>\r\n<head><title>Ranges</title>\r\n"
                             "<style>p.t { background: rgb(255,255,0); }</style>\r\n"
                             "<h1>Top</h1>\r\n<p>first\r\n<p class=\"t\" id=\"p\">Some text\r\n"
                             "<table><tr><td id=\"c\">cell</table>\r\n</html>\r\n";
    const auto file = Program().AddDocument("ranges.html", text);
    const auto script = Program().AddTool(
        "Macros/ranges.script",
        "!!script\n"
        "try {\n"
        "  var d = Host.getActiveDOM(), e = Host.getEditor('" + file.string() + "'), out = [];\n"
        "  var nodes = [d.getElementById('p'), d.getElementById('c'), d.getElementsByTagName('p')[0], d.body];\n"
        "  for (var i = 0; i < nodes.length; i++) {\n"
        "    var r = e.getXMLNodeRange(nodes[i], 0);\n"
        "    out.push(r ? e.copy(r.startLineIndex, r.startCharIndex, r.endLineIndex, r.endCharIndex) : 'none');\n"
        "  }\n"
        "  var whole = e.getXMLNodeRange(nodes[0], 2);\n"
        "  out.push(whole ? e.copy(whole.startLineIndex, whole.startCharIndex, whole.endLineIndex, whole.endCharIndex)\n"
        "    .replace(/\\r\\n/g, '~') : 'none');\n"
        "  Application.setConfiguration('Check', 'ranges', out.join('|'));\n"
        "} catch (x) { Application.setConfiguration('Check', 'ranges', 'error ' + x); }\n"
        "!!/script\n");
    WriteFileText(Program().DataDir() / "Hotkeys.bin", HotkeysFileBytes(script.string(), "Ctrl + Shift + F6", 6, 0x75));
    ASSERT_TRUE(ShowDesign(file));
    ASSERT_TRUE(Key("ctrl+shift+F6"));
    ASSERT_TRUE(WaitUntil([&] { return !SettingValue("ranges").empty(); })) << ReadFileText(Program().SettingsFile());
    EXPECT_EQ(SettingValue("ranges"), "<p class=\"t\" id=\"p\">|<td id=\"c\">|<p>|none|<p class=\"t\" id=\"p\">Some text~");
    EXPECT_EQ(Program().Terminate(), 0);
}

// Cells selected with the pointer at their left edges: a click selects one
// (shown inverted), a Ctrl+click adds another, a plain click elsewhere lets
// them go; Edit/Delete takes the selected cells out of their rows and
// Edit/Undo puts them back selected.
TEST_F(HtmlDesignerTest, CellsClickedAtTheirLeftEdgesAreSelectedTogetherAndDeletedTogether)
{
    ::testing::AssertionResult shown = ::testing::AssertionFailure();
    ShowDesignWith("cells.html",
                   "<table cellspacing=\"0\" cellpadding=\"0\" border=\"0\">"
                   "<tr><td width=\"100\" style=\"background:rgb(255,0,0)\">a</td>"
                   "<td width=\"100\" style=\"background:rgb(0,0,255)\">b</td></tr>"
                   "<tr><td width=\"100\" style=\"background:rgb(0,128,0)\">c</td>"
                   "<td width=\"100\" style=\"background:rgb(255,0,255)\">d</td></tr></table>",
                   shown);
    ASSERT_TRUE(shown);
    const XWindow main = main_;
    const Rgb red{255, 0, 0}, blue{0, 0, 255}, green{0, 128, 0}, magenta{255, 0, 255};
    // Inverted: each colour's opposite.
    const Rgb cyan{0, 255, 255}, lime{0, 255, 0};
    const Rect a = Box(*page_, red), d = Box(*page_, magenta);
    ASSERT_EQ(a.width, 100);
    ASSERT_EQ(d.width, 100);
    const std::string m = std::to_string(main);
    const auto move = [&](int x, int y) {
        return RunTool({"xdotool", "mousemove", "--window", m, std::to_string(x), std::to_string(y)}).Ok();
    };
    // Clicks 1 pixel inside the cell's left edge once the pointer came there.
    const auto clickEdge = [&](const Rect& cell, bool ctrl) {
        const int x = cell.x + 1, y = cell.y + cell.height / 2;
        EXPECT_TRUE(move(x + 10, y));
        EXPECT_TRUE(move(x, y));
        EXPECT_TRUE(Program().SettledShot(main, "cell-hover"));
        if (ctrl) EXPECT_TRUE(RunTool({"xdotool", "keydown", "ctrl"}).Ok());
        EXPECT_TRUE(RunTool({"xdotool", "click", "1"}).Ok());
        if (ctrl) EXPECT_TRUE(RunTool({"xdotool", "keyup", "ctrl"}).Ok());
    };
    std::optional<Image> shot;
    const auto shows = [&](const char* name, const std::function<bool(const Image&)>& test) {
        return WaitUntil([&] {
            shot = Program().SettledShot(main, name);
            return shot && test(*shot);
        });
    };
    clickEdge(a, false);
    EXPECT_TRUE(shows("one-cell", [&](const Image& i) { return Box(i, cyan).width == 100 && Count(i, red) == 0; }))
        << "the first cell is not shown selected";
    clickEdge(d, true);
    EXPECT_TRUE(shows("two-cells", [&](const Image& i) {
        return Count(i, red) == 0 && Count(i, magenta) == 0 && Count(i, lime) > 500 && Count(i, blue) > 500;
    })) << "Ctrl+click did not add the cell";
    KeepShot("two-cells", "HtmlDesignerTest-two-cells");
    // A plain click in the text lets them go.
    const Rect para = Box(*page_, {255, 255, 0});
    ASSERT_TRUE(Click(main, para.x + para.width - 20, para.y + para.height / 2));
    EXPECT_TRUE(shows("no-cells", [&](const Image& i) { return Count(i, red) > 500 && Count(i, magenta) > 500; }));
    clickEdge(a, false);
    clickEdge(d, true);
    ASSERT_TRUE(shows("two-again", [&](const Image& i) { return Count(i, red) == 0 && Count(i, magenta) == 0; }));
    // Edit/Delete: both cells go, the others stay.
    ASSERT_TRUE(Key("alt+e"));
    ASSERT_TRUE(Key("d"));
    EXPECT_TRUE(shows("cells-deleted", [&](const Image& i) {
        return Count(i, cyan) == 0 && Count(i, lime) == 0 && Count(i, blue) > 500 && Count(i, green) > 500;
    })) << "the selected cells did not go";
    // Edit/Undo: back, and selected again.
    ASSERT_TRUE(Key("alt+e"));
    ASSERT_TRUE(Key("u"));
    EXPECT_TRUE(shows("cells-back", [&](const Image& i) {
        return Box(i, cyan).width == 100 && Box(i, lime).width == 100 && Count(i, blue) > 500;
    })) << "the cells did not come back selected";
    EXPECT_EQ(Program().Terminate(), 0);
}

} // namespace
