// What a fresh installation brings, seen in the running program: files
// opened through File/Open show their words in the colours of the shipped
// keyword lists from the first start, and File/New offers the shipped
// templates and makes documents from them.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

using namespace progtest;

namespace {

// The default colours of the lists' elements (each list takes the next type
// bit, which picks its colour) and of the built-in comment and string.
enum class Ink { Blue, Navy, Maroon, Purple, Green, Red, Other };

Ink Classify(Rgb c)
{
    auto low = [](int v) { return v < 50; };
    auto mid = [](int v) { return v >= 90 && v <= 170; };
    if (c.b > 200 && low(c.r) && low(c.g)) return Ink::Blue;
    if (mid(c.b) && low(c.r) && low(c.g)) return Ink::Navy;
    if (mid(c.r) && low(c.g) && low(c.b)) return Ink::Maroon;
    if (mid(c.r) && mid(c.b) && low(c.g)) return Ink::Purple;
    if (mid(c.g) && low(c.r) && low(c.b)) return Ink::Green;
    if (c.r > 200 && low(c.g) && low(c.b)) return Ink::Red;
    return Ink::Other;
}

const char* Name(Ink ink)
{
    static const char* names[] = {"blue", "navy", "maroon", "purple", "green", "red", "other"};
    return names[static_cast<int>(ink)];
}

struct Band {
    int top = 0, bottom = 0;
    std::map<Ink, int> inks;
};

// Paper: the editor's white, the pale current-line band, or the pale
// background of a script block inside a page.
bool IsPaper(Rgb c)
{
    return (c.r >= 250 && c.g >= 250 && c.b >= 250) || (c.r >= 190 && c.g >= 245 && c.b >= 245) ||
           (c.r >= 245 && c.g >= 245 && c.b >= 180);
}

// The editor's text area: the first block of rows that hold a long run of
// paper; its left edge is where most of those runs start (the line-number
// margin lies left of it).
Rect TextArea(const Image& shot)
{
    int top = -1, bottom = -1;
    std::vector<int> starts;
    for (int y = 0; y < shot.Height(); ++y) {
        int run = 0, start = -1;
        for (int x = 0; x < shot.Width() && start < 0; ++x) {
            run = IsPaper(shot.At(x, y)) ? run + 1 : 0;
            if (run == 200) start = x - run + 1;
        }
        if (start < 0) {
            // A block of a few rows is a window edge, not the text.
            if (top >= 0 && bottom - top >= 60) break;
            top = -1;
            starts.clear();
            continue;
        }
        if (top < 0) top = y;
        bottom = y;
        starts.push_back(start);
    }
    if (top < 0) return {};
    std::sort(starts.begin(), starts.end());
    const int left = starts[starts.size() / 2];
    return {left, top, std::min(shot.Width() - left, 500), bottom - top + 1};
}

// The text lines of the area, top to bottom: runs of at least four rows that
// hold ink (thinner runs are window edges).
std::vector<Band> TextBands(const Image& shot, Rect area)
{
    std::vector<Band> bands;
    bool inside = false;
    for (int y = area.y; y < area.y + area.height; ++y) {
        std::map<Ink, int> row;
        int ink = 0;
        for (int x = area.x; x < area.x + area.width; ++x) {
            const Rgb c = shot.At(x, y);
            if (std::min({c.r, c.g, c.b}) >= 160) continue;
            ++ink;
            ++row[Classify(c)];
        }
        if (ink == 0) {
            inside = false;
            continue;
        }
        if (!inside) bands.push_back({y, y, {}});
        inside = true;
        bands.back().bottom = y;
        for (const auto& [kind, n] : row) bands.back().inks[kind] += n;
    }
    bands.erase(std::remove_if(bands.begin(), bands.end(), [](const Band& b) { return b.bottom - b.top < 3; }),
                bands.end());
    return bands;
}

int Count(const Band& band, Ink ink)
{
    const auto it = band.inks.find(ink);
    return it == band.inks.end() ? 0 : it->second;
}

std::string Describe(const Band& band)
{
    std::string out;
    for (const auto& [kind, n] : band.inks) out += std::string(Name(kind)) + "=" + std::to_string(n) + " ";
    return out;
}

// One line of a file: the colour its words must show, and the list colours
// that must not show on it (a word of one list drawn in another's colour).
struct LineInk {
    const char* text;
    Ink present;
    std::vector<Ink> absent;
};

std::string FileText(const std::vector<LineInk>& lines)
{
    std::string text;
    for (const LineInk& line : lines) text += std::string(line.text) + "\n";
    return text;
}

// The first text lines of the shot against the expected inks, line by line.
void CheckLines(const Image& shot, const std::string& shotPath, const std::vector<LineInk>& lines)
{
    const Rect area = TextArea(shot);
    ASSERT_GT(area.width, 200) << "no text area in " << shotPath;
    ASSERT_GT(area.height, 100) << shotPath;
    const std::vector<Band> bands = TextBands(shot, area);
    ASSERT_GE(bands.size(), lines.size()) << "text lines found in " << shotPath;
    for (size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(std::string(lines[i].text) + ": " + Describe(bands[i]));
        EXPECT_GT(Count(bands[i], lines[i].present), 15) << Name(lines[i].present);
        for (Ink ink : lines[i].absent) EXPECT_LT(Count(bands[i], ink), 4) << Name(ink);
    }
}

// The colours of the four lists; a line of one list shows none of the others.
const std::vector<Ink> kLists = {Ink::Blue, Ink::Maroon, Ink::Navy, Ink::Purple};
std::vector<Ink> Others(Ink keep)
{
    std::vector<Ink> out;
    for (Ink ink : kLists)
        if (ink != keep) out.push_back(ink);
    return out;
}

// A file of one language: its lines, and text after them that is not checked.
struct LanguageFile {
    const char* name;
    std::vector<LineInk> lines;
    const char* tail = "";
};

class ShippedDataTest : public ProgramTest {
protected:
    // Opens each file through File/Open and checks its lines' inks on the
    // settled window; answers the left edge of each file's text area.
    std::vector<int> OpenAndCheck(XWindow main, const std::vector<LanguageFile>& files)
    {
        std::vector<int> textLeft;
        for (const LanguageFile& file : files) {
            SCOPED_TRACE(file.name);
            const auto path = Program().AddDocument(file.name, FileText(file.lines) + file.tail);
            EXPECT_TRUE(OpenThroughDialog(Program(), main, path));
            EXPECT_TRUE(WaitUntil([&] { return TitleNames(main, file.name); })) << WindowTitle(main);
            const std::string name =
                std::string("shipped-") + std::filesystem::path(file.name).extension().string().substr(1);
            const auto shot = Program().SettledShot(main, name);
            if (!shot) {
                ADD_FAILURE() << "no picture of " << file.name;
                continue;
            }
            KeepShot(name, "program_" + name);
            CheckLines(*shot, (Program().Root() / "shots" / (name + ".png")).string(), file.lines);
            textLeft.push_back(TextArea(*shot).x);
        }
        return textLeft;
    }
};

TEST_F(ShippedDataTest, AJavaFileShowsTheShippedListsColoursFromTheFirstStart)
{
    // One kind of word per line, so that each line's ink names one list:
    // keywords blue, java.lang classes navy, contextual keywords maroon.
    const std::vector<LineInk> lines = {
        {"// a line comment", Ink::Green, {Ink::Blue, Ink::Navy, Ink::Maroon}},
        {"public class Shipped {", Ink::Blue, {Ink::Navy, Ink::Maroon}},
        {"    String name;", Ink::Navy, {Ink::Blue, Ink::Maroon}},
        {"    sealed permits;", Ink::Maroon, {Ink::Blue, Ink::Navy}},
        {"    x = \"quoted text\";", Ink::Red, {Ink::Blue, Ink::Navy, Ink::Maroon}},
    };
    const auto file = Program().AddDocument("Shipped.java", FileText(lines));
    const XWindow main = StartAndWaitForMainWindow();
    ASSERT_NE(main, 0u);
    SettleAfterStart(main);
    ASSERT_TRUE(OpenThroughDialog(Program(), main, file));
    ASSERT_TRUE(WaitUntil([&] { return TitleNames(main, "Shipped.java"); })) << WindowTitle(main);
    const auto shot = Program().SettledShot(main, "shipped-java");
    ASSERT_TRUE(shot);
    KeepShot("shipped-java", "program_shipped_java");
    CheckLines(*shot, (Program().Root() / "shots/shipped-java.png").string(), lines);
    ASSERT_TRUE(Program().Terminate());
    EXPECT_EQ(Program().SanitizerReport(), "");
}

// The other languages whose files open in a language view: each file opened
// through File/Open shows its lists' colours, one list per line.
TEST_F(ShippedDataTest, ScriptAndPageFilesShowTheirListsColours)
{
    const XWindow main = StartAndWaitForMainWindow();
    ASSERT_NE(main, 0u);
    SettleAfterStart(main);
    OpenAndCheck(main, {
        {"Shipped.js",
         {{"function run(a) {", Ink::Blue, Others(Ink::Blue)},
          {"    x = JSON;", Ink::Maroon, Others(Ink::Maroon)},
          {"    interface;", Ink::Navy, Others(Ink::Navy)},
          {"    s = \"quoted text\";", Ink::Red, kLists}}},
        {"Shipped.vbs",
         {{"Dim x", Ink::Blue, Others(Ink::Blue)},
          {"x = MsgBox(y)", Ink::Maroon, Others(Ink::Maroon)},
          {"x = vbCrLf", Ink::Navy, Others(Ink::Navy)}}},
        {"Shipped.html",
         {{"<HTML>", Ink::Maroon, Others(Ink::Maroon)},
          {"<P ALIGN=center>", Ink::Purple, {Ink::Blue, Ink::Navy}},
          {"<!-- a comment -->", Ink::Green, kLists}}},
        {"Shipped.script",
         {{"!!script", Ink::Green, kLists},
          {"function OnNotify(text)", Ink::Blue, Others(Ink::Blue)},
          {"{ x = JSON; }", Ink::Maroon, Others(Ink::Maroon)}},
         "!!/script\n"},
    });
    ASSERT_TRUE(Program().Terminate());
    EXPECT_EQ(Program().SanitizerReport(), "");
}

// A page given on the command line: its first line's tag shows in the tag
// colour at the first paint, like the tags further down, with the caret
// still on that line.
TEST_F(ShippedDataTest, APageOpenedAtStartShowsItsFirstTagColoured)
{
    for (const char* name : {"First.html", "First.php"}) {
        SCOPED_TRACE(name);
        const std::vector<LineInk> lines = {{"<html>", Ink::Maroon, Others(Ink::Maroon)},
                                            {"<head><title>x</title></head>", Ink::Maroon, {Ink::Blue, Ink::Navy}}};
        const auto file = Program().AddDocument(name, FileText(lines) + "<p>para</p>\n</html>\n");
        const XWindow main = StartAndWaitForMainWindow({file.string()});
        ASSERT_NE(main, 0u) << Program().Diagnosis();
        ASSERT_TRUE(WaitUntil([&] { return TitleNames(main, name); })) << WindowTitle(main);
        const std::string shotName = std::string("first-tag-") + std::filesystem::path(name).extension().string().substr(1);
        const auto shot = Program().SettledShot(main, shotName);
        ASSERT_TRUE(shot);
        KeepShot(shotName, "ShippedDataTest-" + shotName);
        CheckLines(*shot, (Program().Root() / "shots" / (shotName + ".png")).string(), lines);
        ASSERT_TRUE(Program().Terminate());
        EXPECT_EQ(Program().SanitizerReport(), "");
    }
}

// The same page given on the command line at a user's first start under a
// window manager, the tip of the day showing over the window: the first
// line's tag is in the tag colour while the tip shows and once it is closed,
// the caret still on that line.
TEST_F(ShippedDataTest, APageOpenedAtAFirstStartUnderTheManagerWithTheTipShowingShowsItsFirstTagColoured)
{
    WindowManager wm;
    if (!wm.Running()) GTEST_SKIP() << "openbox could not start (tools/install-deps installs it)";
    const auto tips = Program().InstallDir() / "Documents" / "Ide" / "_tips.info";
    std::filesystem::create_directories(tips.parent_path());
    WriteFileText(tips, "; tips\nFirst tip\nSecond tip\n");
    Program().SetTipAtStart(ProgramHarness::TipAtStart::Keep);
    const std::vector<LineInk> lines = {{"<html>", Ink::Maroon, Others(Ink::Maroon)},
                                        {"<head><title>x</title></head>", Ink::Maroon, {Ink::Blue, Ink::Navy}}};
    const auto file = Program().AddDocument("Page.html", FileText(lines) + "<p>para</p>\n</html>\n");
    const XWindow main = StartAndWaitForMainWindow({file.string()});
    ASSERT_NE(main, 0u) << Program().Diagnosis();
    ASSERT_TRUE(WaitUntil([&] { return TitleNames(main, "Page.html"); })) << WindowTitle(main);
    const XWindow tip = WaitForWindowByTitle("^Tip of the Day$");
    ASSERT_NE(tip, 0u) << "a first start shows the tip";
    // Out of the way of the text, still showing (the manager moves it).
    RunTool({"xdotool", "windowmove", std::to_string(tip), "900", "700"});
    const auto withTip = Program().SettledShot(main, "first-tag-with-tip");
    ASSERT_TRUE(withTip);
    KeepShot("first-tag-with-tip", "ShippedDataTest-first-tag-with-tip");
    {
        SCOPED_TRACE("the tip showing");
        CheckLines(*withTip, (Program().Root() / "shots" / "first-tag-with-tip.png").string(), lines);
    }
    ASSERT_TRUE(FocusWindow(tip));
    ASSERT_TRUE(Key("Escape"));
    ASSERT_TRUE(WaitForNoWindowByTitle("^Tip of the Day$"));
    const auto closed = Program().SettledShot(main, "first-tag-tip-closed");
    ASSERT_TRUE(closed);
    {
        SCOPED_TRACE("the tip closed");
        CheckLines(*closed, (Program().Root() / "shots" / "first-tag-tip-closed.png").string(), lines);
    }
    ASSERT_TRUE(Program().Terminate());
    EXPECT_EQ(Program().SanitizerReport(), "");
}

// File/New lists each type's shipped templates below it; choosing one runs
// it, and the new untitled document holds the template's text under the
// template's own name.
TEST_F(ShippedDataTest, FileNewMakesDocumentsFromTheShippedTemplates)
{
    struct Template {
        const char* typed; // finds the type's row; the template is the row below
        const char* title;
        const char* begins;
        const char* holds;
    };
    const Template templates[] = {
        {"Java", "NewClass", "package mypackage;", "public class NewClass"},
        {"HTML", "Page", "<!DOCTYPE html>", "<title>Untitled</title>"},
        {"JavaScript", "Script", "// Function", "function main()"},
        {"VBScript", "Script", "Option Explicit", "Sub Main()"},
        {"Script", "Command", "!!script", "function DoCommand()"},
    };
    const XWindow main = StartAndWaitForMainWindow();
    ASSERT_NE(main, 0u);
    SettleAfterStart(main);
    for (const Template& t : templates) {
        SCOPED_TRACE(t.typed);
        ASSERT_TRUE(FocusWindow(main));
        ASSERT_TRUE(Key("ctrl+n"));
        const XWindow dialog = WaitForWindowByTitle("^New$");
        ASSERT_NE(dialog, 0u);
        Program().SettledShot(dialog, std::string("new-dialog-") + t.typed);
        ASSERT_TRUE(TypeText(t.typed));
        ASSERT_TRUE(Key("Down"));
        Program().SettledShot(dialog, std::string("new-dialog-") + t.typed + "-template");
        ASSERT_TRUE(Key("Return"));
        ASSERT_TRUE(WaitForNoWindowByTitle("^New$"));
        const bool named = WaitUntil([&] { return TitleNames(main, t.title); });
        const auto shot = Program().SettledShot(main, std::string("new-") + t.typed);
        ASSERT_TRUE(named) << WindowTitle(main);

        // The template's text, read back through the clipboard.
        ASSERT_TRUE(FocusWindow(main));
        ASSERT_TRUE(Key("ctrl+a ctrl+c"));
        std::string text;
        EXPECT_TRUE(WaitUntil([&] {
            text = ReadClipboard();
            return text.find(t.holds) != std::string::npos;
        })) << "[" << text << "]";
        EXPECT_EQ(text.rfind(t.begins, 0), 0u) << "[" << text << "]";

        if (std::string(t.typed) == "Java") {
            // The new document is a Java one: its keywords are coloured.
            ASSERT_TRUE(shot);
            KeepShot(std::string("new-") + t.typed, "program_shipped_new_class");
            const Rect area = TextArea(*shot);
            ASSERT_GT(area.width, 200);
            int blue = 0;
            for (const Band& band : TextBands(*shot, area)) blue += Count(band, Ink::Blue);
            EXPECT_GT(blue, 60) << "package, public and class in the keyword colour";
        }

        // Closing the changed untitled document asks to save it; No drops it.
        ASSERT_TRUE(Key("ctrl+F4"));
        const XWindow question = WaitForWindowByTitle("^Vesk Pro$");
        ASSERT_NE(question, 0u);
        ASSERT_TRUE(Key("n"));
        ASSERT_TRUE(WaitForNoWindowByTitle("^Vesk Pro$"));
        ASSERT_TRUE(WaitUntil([&] { return !TitleNames(main, t.title); })) << WindowTitle(main);
    }
    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");
}

} // namespace

// The languages beyond the built-in types come as file types the shipped
// start-up script defines: each file opened through File/Open gets its type
// and shows its lists' colours.
TEST_F(ShippedDataTest, TypesDefinedAtStartShowTheirListsColours)
{
    const XWindow main = StartAndWaitForMainWindow();
    ASSERT_NE(main, 0u);
    SettleAfterStart(main);
    const std::vector<int> textLeft = OpenAndCheck(main, {
        {"Shipped.php",
         {{"<HTML>", Ink::Maroon, Others(Ink::Maroon)},
          {"<? foreach ($a as $b)", Ink::Blue, Others(Ink::Blue)},
          {"    strlen($b);", Ink::Maroon, Others(Ink::Maroon)}}},
        {"Shipped.jsp",
         {{"<HTML>", Ink::Maroon, Others(Ink::Maroon)},
          {"<% if (a) return; %>", Ink::Blue, {Ink::Navy, Ink::Purple}}}},
        {"Shipped.ftl",
         {{"<#list items as item>", Ink::Navy, Others(Ink::Navy)},
          {"<HTML>", Ink::Maroon, Others(Ink::Maroon)},
          {"</#list>", Ink::Navy, Others(Ink::Navy)}}},
        {"Shipped.wrl",
         {{"Transform Shape Group", Ink::Blue, Others(Ink::Blue)},
          {"DEF USE PROTO", Ink::Maroon, Others(Ink::Maroon)},
          {"SFVec3f MFNode", Ink::Navy, Others(Ink::Navy)},
          {"# a comment line", Ink::Green, kLists}}},
        {"Shipped.vm",
         {{"#set ($name = 1)", Ink::Blue, {Ink::Maroon, Ink::Purple}},
          {"<HTML>", Ink::Maroon, Others(Ink::Maroon)}}},
        {"Shipped.cs",
         {{"public class Shipped", Ink::Blue, Others(Ink::Blue)},
          {"// a comment line", Ink::Green, kLists}}},
        {"Shipped.tex", {{"% a comment line", Ink::Green, kLists}}},
    });
    // Every document, the first or a later one, gets the margin its line numbers need.
    ASSERT_FALSE(textLeft.empty());
    EXPECT_EQ(std::count(textLeft.begin(), textLeft.end(), textLeft.front()), std::ssize(textLeft));
    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");
    // The types joined the enabled-types map under their names.
    const std::string types = ReadFileText(Program().DataDir() / "ActiveFileTypes.map");
    for (const char* name : {"PHP file", "JSP file", "FreeMarker file", "C# file", "TeX file", "VRML file", "Velocity file"})
        EXPECT_NE(types.find(ArchivedString(name)), std::string::npos) << name;
}
