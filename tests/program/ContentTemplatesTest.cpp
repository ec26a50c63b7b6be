// Content templates in the running program: a script command makes a
// template context, stores data and applies a template with an include, a
// loop over the stored list, a template function, value tags and a
// properties file; the page and the compiled generator script are read from
// disk. A second run reuses the compiled script until an included file
// changes; a template error is a located line in the Build tab.
// A double click on that line opens the template at the line; an include
// edited in the program's editor is picked up by the next apply. A preview
// fills a second editor from a template editor's text while the window
// answers; applying into an open editor changes the document (one undo
// step), not its file.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace progtest;
namespace fs = std::filesystem;

namespace {

std::string Js(const std::string& text) { return "!!script\n" + text + "\n!!/script\n"; }

// The page template and what it makes from the data the script stores.
const char* const kTemplate = "<#@load \"site\"#>\n"
                              "<h1><#=$.title#></h1>\n"
                              "<#@include \"header.inc\"#>\n"
                              "<#@function item($x)<li><#=$x#></li>\n"
                              "<#@end#>\n"
                              "<#@foreach n in $..list#>\n"
                              "<#item($..list[n])\n"
                              "<#@end#>\n"
                              "end\n";
const char* const kPage = "<h1>Home</h1>\r\n<p>header Home</p>\r\n<li>a</li>\r\n<li>b</li>\r\nend\r\n";

class ContentTemplatesTest : public ProgramTest {
protected:
    // A script command (Ctrl+Shift+F6) that applies the template and writes
    // what it saw to probe.log: apply's answer, the Build tab's text.
    fs::path AddSite()
    {
        const fs::path site = Program().WorkDir() / "site";
        WriteFileText(site / "page.html-template", kTemplate);
        WriteFileText(site / "header.inc", "<p>header <#=$.title#></p>\n");
        WriteFileText(site / "site.dash-properties", "the site's values\n.title = \"Home\"\n");
        WriteFileText(site / "bad.tpl", "before\nline two\n<#@foreach x#>\nafter\n<#@end#>\n");
        const fs::path probe = Program().WorkDir() / "probe.log";
        return Program().AddTool(
            "Scripts/apply.script",
            Js("function DoCommand(id, p) {\n"
               "  var folder = '" + site.string() + "';\n"
               "  var build = Host.getOutput('Build');\n"
               "  build.clear();\n"
               "  var ctx = Application.newDashContext(folder + '/site', build);\n"
               "  ctx.setValueEx('..list', ['a', 'b']);\n"
               "  var ok = ctx.apply(folder + '/page.html-template', folder + '/page.html');\n"
               "  var bad = ctx.apply(folder + '/bad.tpl', folder + '/bad.html');\n"
               "  var e = build.getEditor();\n"
               "  var o = Host.getOutput('Probe');\n"
               "  o.openLog('" + probe.string() + "');\n"
               "  o.writeLog('apply ' + ok + ' ' + bad + ' title ' + ctx.valueDefined('.title') + '\\n');\n"
               "  o.writeLog('parse ' + Application.parseGenerator('hi\\n') + '\\n');\n"
               "  o.writeLog('build[' + e.copy(0, 0, e.getLineCount() - 1, 10000) + ']\\n');\n"
               "  o.closeLog();\n"
               "}"));
    }
    // The log is written in UTF-16 with its mark: the ASCII text read back.
    std::string Probe() { return Utf16FileAscii(Program().WorkDir() / "probe.log"); }
    static std::string Utf16FileAscii(const fs::path& path)
    {
        const std::string bytes = ReadFileText(path);
        if (bytes.rfind("\xff\xfe", 0) != 0) return bytes;
        std::string text;
        for (size_t i = 2; i + 1 < bytes.size(); i += 2) text += bytes[i + 1] ? '?' : bytes[i];
        return text;
    }

    // The whole road, with the program in a time zone west or east of UTC:
    // the generator's file times and those the script reads agree in both.
    void ApplyAndReuse(const char* zone);
};

TEST_F(ContentTemplatesTest, AScriptCommandAppliesATemplateWestOfUtc) { ApplyAndReuse("America/New_York"); }
TEST_F(ContentTemplatesTest, AScriptCommandAppliesATemplateEastOfUtc) { ApplyAndReuse("Asia/Tokyo"); }

void ContentTemplatesTest::ApplyAndReuse(const char* zone)
{
    Program().SetEnvironment("TZ", zone);
    const fs::path script = AddSite();
    const fs::path site = Program().WorkDir() / "site";
    const XWindow main = StartWithScriptOnCtrlShiftF6(script);
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(Key("ctrl+shift+F6"));
    ASSERT_TRUE(WaitUntil([&] { return Probe().find("build[") != std::string::npos; })) << Probe();
    const std::string probe = Probe();
    EXPECT_NE(probe.find("apply true true title false"), std::string::npos) << probe;
    EXPECT_EQ(ReadFileText(site / "page.html"), kPage);
    const std::string compiled = ReadFileText(site / "page.html-template.script");
    EXPECT_EQ(compiled.rfind("!!Script", 0), 0u) << compiled.substr(0, 200);
    // parseGenerator gives the script of a piece of template text.
    EXPECT_NE(probe.find("function Run()"), std::string::npos) << probe;
    EXPECT_NE(probe.find("gContext.appendOutput(\"hi\\n\", -3);"), std::string::npos) << probe;
    // The bad template: a located line naming line 3; the text around it is still written.
    const std::string located = "File \"" + (site / "bad.tpl").string() + "\" Line 3: Wrong number of parameters in foreach statement.";
    EXPECT_NE(probe.find(located), std::string::npos) << probe;
    EXPECT_EQ(ReadFileText(site / "bad.html"), "before\r\nline two\r\nafter\r\n");
    // Only that error: the page's template wrote none.
    EXPECT_EQ(probe.find("page.html-template\" Line"), std::string::npos) << probe;

    // Again, unchanged: the compiled script is not written again.
    const auto compiledTime = fs::last_write_time(site / "page.html-template.script");
    fs::remove(Program().WorkDir() / "probe.log");
    ASSERT_TRUE(Key("ctrl+shift+F6"));
    ASSERT_TRUE(WaitUntil([&] { return Probe().find("build[") != std::string::npos; })) << Probe();
    EXPECT_EQ(fs::last_write_time(site / "page.html-template.script"), compiledTime);

    // The included file edited: recompiled, and the change is in the page.
    WriteFileText(site / "header.inc", "<p>changed <#=$.title#></p>\n");
    fs::last_write_time(site / "header.inc", compiledTime + std::chrono::seconds(2));
    fs::remove(Program().WorkDir() / "probe.log");
    ASSERT_TRUE(Key("ctrl+shift+F6"));
    ASSERT_TRUE(WaitUntil([&] { return Probe().find("build[") != std::string::npos; })) << Probe();
    EXPECT_NE(fs::last_write_time(site / "page.html-template.script"), compiledTime);
    EXPECT_NE(ReadFileText(site / "page.html").find("<p>changed Home</p>"), std::string::npos)
        << ReadFileText(site / "page.html");
    ExitThroughFileMenu();
}

// A VBScript command script uses the context as any automation object: the
// same template gives the same page (the list stored item by item here).
TEST_F(ContentTemplatesTest, AVBScriptCommandAppliesTheSameTemplate)
{
    AddSite();
    const fs::path site = Program().WorkDir() / "site";
    const fs::path probe = Program().WorkDir() / "probe.log";
    const fs::path script = Program().AddTool(
        "Scripts/apply-vb.script",
        "!!script language = VBScript\n"
        "Sub DoCommand(id, p)\n"
        "  Dim ctx, ok, o\n"
        "  Set ctx = Application.newCALContext(\"" + site.string() + "\", Host.getOutput(\"Build\"))\n"
        "  ctx.setValueEx \"..list.0\", \"a\"\n"
        "  ctx.setValueEx \"..list.1\", \"b\"\n"
        "  ok = ctx.apply(\"page.html-template\", \"" + (site / "vb.html").string() + "\")\n"
        "  Set o = Host.getOutput(\"Probe\")\n"
        "  o.openLog \"" + probe.string() + "\"\n"
        "  o.writeLog \"vb \" & ok & \" build[\"\n"
        "  o.closeLog\n"
        "End Sub\n"
        "!!/script\n");
    const XWindow main = StartWithScriptOnCtrlShiftF6(script);
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(Key("ctrl+shift+F6"));
    ASSERT_TRUE(WaitUntil([&] { return Probe().find("build[") != std::string::npos; })) << Probe();
    EXPECT_NE(Probe().find("vb True"), std::string::npos) << Probe();
    EXPECT_EQ(ReadFileText(site / "vb.html"), kPage);
    ExitThroughFileMenu();
}

// The located error line leads to the template; an include edited with keys
// in the program's editor (and saved) is compiled in on the next run.
TEST_F(ContentTemplatesTest, AnErrorLineOpensTheTemplateAndAnEditedIncludeIsPickedUp)
{
    AddSite();
    const fs::path site = Program().WorkDir() / "site";
    const fs::path probe = Program().WorkDir() / "probe.log";
    const fs::path script = Program().AddTool(
        "Scripts/apply-edit.script",
        Js("function DoCommand(id, p) {\n"
           "  var folder = '" + site.string() + "';\n"
           "  var build = Host.getOutput('Build');\n"
           "  build.clear();\n"
           "  var ctx = Application.newDashContext(folder + '/site', build);\n"
           "  ctx.setValueEx('..list', ['a', 'b']);\n"
           "  var ok = ctx.apply(folder + '/page.html-template', folder + '/page.html');\n"
           "  ctx.apply(folder + '/bad.tpl', folder + '/bad.html', 1);\n"
           "  Host.openEditor(folder + '/header.inc', true);\n"
           "  var o = Host.getOutput('Probe');\n"
           "  o.openLog('" + probe.string() + "');\n"
           "  o.writeLog('build[' + ok + ']\\n');\n"
           "  o.closeLog();\n"
           "}"));
    const XWindow main = StartWithScriptOnCtrlShiftF6(script);
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(Key("ctrl+shift+F6"));
    ASSERT_TRUE(WaitUntil([&] { return Probe().find("build[true]") != std::string::npos; })) << Probe();
    EXPECT_EQ(ReadFileText(site / "page.html"), kPage);
    const auto compiledTime = fs::last_write_time(site / "page.html-template.script");

    // The include is the active editor now: a word typed at its start, saved.
    ASSERT_TRUE(WaitUntil([&] { return WindowTitle(main).find("header.inc") != std::string::npos; }))
        << WindowTitle(main);
    ASSERT_TRUE(Key("ctrl+Home"));
    ASSERT_TRUE(Key("n e w space ctrl+s"));
    ASSERT_TRUE(Program().WaitForFile(site / "header.inc", "new <p>header")) << ReadFileText(site / "header.inc");
    fs::remove(probe);
    ASSERT_TRUE(Key("ctrl+shift+F6"));
    ASSERT_TRUE(WaitUntil([&] { return Probe().find("build[true]") != std::string::npos; })) << Probe();
    EXPECT_NE(fs::last_write_time(site / "page.html-template.script"), compiledTime);
    EXPECT_NE(ReadFileText(site / "page.html").find("new <p>header Home</p>"), std::string::npos)
        << ReadFileText(site / "page.html");

    // The Build tab holds the one located line: a double click on it opens
    // the template with its line 3 selected, which a typed letter replaces.
    const auto info = GetWindowInfo(main);
    ASSERT_TRUE(info);
    const auto shot = Program().SettledShot(main, "build-tab");
    ASSERT_TRUE(shot);
    const std::vector<int> rows = OutputPanelTextRows(*shot, info->width, info->height);
    ASSERT_GE(rows.size(), 1u);
    ASSERT_TRUE(MovePointer(main, 40, rows[0]) &&
                RunTool({"xdotool", "click", "--repeat", "2", "--delay", "60", "1"}).Ok());
    ASSERT_TRUE(WaitUntil([&] { return WindowTitle(main).find("bad.tpl") != std::string::npos; }))
        << WindowTitle(main);
    ASSERT_TRUE(Key("Q ctrl+s"));
    EXPECT_TRUE(Program().WaitForFile(site / "bad.tpl", "before\nline two\nQafter\n<#@end#>\n"))
        << ReadFileText(site / "bad.tpl");
    ExitThroughFileMenu();
}

// previewGenerator: the output editor fills from the template editor's text
// on a worker thread while the main window answers; the template stays as it
// was, and one Ctrl+Z in the output editor takes the generated lines back.
TEST_F(ContentTemplatesTest, APreviewFillsTheOutputEditorWhileTheWindowAnswers)
{
    const fs::path work = Program().WorkDir();
    // Its last act writes done.txt through an output of its own.
    const std::string tpl = "<#@for (i = 0; i < 400; i++)#>row <#=i#>\n<#@end#>"
                            "<# gContext.openOutput('" + (work / "done.txt").string() + "', 0); "
                            "gContext.appendOutput('done', -5); gContext.closeOutput(); #>";
    WriteFileText(work / "rows.tpl", tpl);
    WriteFileText(work / "out.txt", "");
    const fs::path probe = work / "probe.log";
    const fs::path script = Program().AddTool(
        "Scripts/preview.script",
        Js("function DoCommand(id, p) {\n"
           "  var t = Host.openEditor('" + (work / "rows.tpl").string() + "', true);\n"
           "  var out = Host.openEditor('" + (work / "out.txt").string() + "', true);\n"
           "  var r = Application.previewGenerator(t, out);\n"
           "  var none = Application.previewGenerator(t, 'x');\n"
           "  var o = Host.getOutput('Probe');\n"
           "  o.openLog('" + probe.string() + "');\n"
           "  o.writeLog('build[' + typeof r + ':' + r + ':' + typeof none + ']\\n');\n"
           "  o.closeLog();\n"
           "}"));
    const XWindow main = StartWithScriptOnCtrlShiftF6(script);
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(Key("ctrl+shift+F6"));
    ASSERT_TRUE(WaitUntil([&] { return Probe().find("build[") != std::string::npos; })) << Probe();
    EXPECT_NE(Probe().find("build[string::undefined]"), std::string::npos) << Probe();
    // The window answers while the run goes: a menu opens and closes.
    ASSERT_TRUE(Key("alt+e"));
    Program().Shot(main, "preview-running");
    ASSERT_TRUE(Key("Escape"));
    // The output editor is active: saved after the run, it holds every
    // generated line.
    ASSERT_TRUE(Program().WaitForFile(work / "done.txt", "done"));
    std::string expected;
    for (int i = 0; i < 400; ++i) expected += "row " + std::to_string(i) + "\n";
    ASSERT_TRUE(Key("ctrl+s"));
    ASSERT_TRUE(Program().WaitForFile(work / "out.txt", "row 399")) << ReadFileText(work / "out.txt").size();
    EXPECT_EQ(ReadFileText(work / "out.txt"), expected);
    Program().SettledShot(main, "preview-done");
    EXPECT_EQ(ReadFileText(work / "rows.tpl"), tpl);
    ASSERT_TRUE(Key("ctrl+z ctrl+s"));
    EXPECT_TRUE(WaitUntil([&] { return ReadFileText(work / "out.txt").empty(); }))
        << ReadFileText(work / "out.txt").substr(0, 200);
    ExitThroughFileMenu();
}

// apply with an Editor object writes into the open document, not its file;
// the whole apply is one undo step. apply to the path of an open document
// writes the file and the document shows it. Each compiled script is a line
// in the solution's build log; newTemplateFile opens new template documents.
TEST_F(ContentTemplatesTest, ApplyIntoAnOpenEditorChangesTheDocumentNotTheFile)
{
    const fs::path work = Program().WorkDir();
    WriteFileText(work / "list.tpl", "<#@foreach n in $.items#>item <#=$.items[n]#>\n<#@end#>last");
    WriteFileText(work / "target.txt", "old text\n");
    WriteFileText(work / "other.txt", "other\n");
    const fs::path probe = work / "probe.log";
    const fs::path script = Program().AddTool(
        "Scripts/into-editor.script",
        Js("function DoCommand(id, p) {\n"
           "  var folder = '" + work.string() + "';\n"
           "  var sol = Host.newSolution(folder + '/site.solution');\n"
           "  var log = Host.getOutput('BuildLog');\n"
           "  log.openLog(folder + '/build.log');\n"
           "  sol.setProperty('buildlog', log);\n"
           "  var ctx = Application.newCALContext(folder, Host.getOutput('Build'));\n"
           "  var named = ctx.newTemplateFile('.html', folder, 'special/test');\n"
           "  if (named) { named.append('<p>t</p>'); named.save(); }\n"
           "  var untitled = ctx.newTemplateFile('.html');\n"
           "  var other = Host.openEditor(folder + '/other.txt', true);\n"
           "  var e = Host.openEditor(folder + '/target.txt', true);\n"
           "  ctx.setValueEx('.items', ['x', 'y']);\n"
           "  var ok = ctx.apply(folder + '/list.tpl', e);\n"
           "  var ok2 = ctx.apply(folder + '/list.tpl', folder + '/other.txt');\n"
           "  log.closeLog();\n"
           "  sol.removeProperty('buildlog');\n"
           "  sol.saveAll();\n"
           "  var o = Host.getOutput('Probe');\n"
           "  o.openLog('" + probe.string() + "');\n"
           "  o.writeLog('templates[' + (named ? 'editor' : 'none') + ' ' + (untitled ? 'editor' : 'none') + ']\\n');\n"
           "  o.writeLog('editor[' + e.copy(0, 0, e.getLineCount() - 1, 10000) + ']\\n');\n"
           "  o.writeLog('other[' + other.copy(0, 0, other.getLineCount() - 1, 10000) + ']\\n');\n"
           "  o.writeLog('build[' + ok + ' ' + ok2 + ']\\n');\n"
           "  o.closeLog();\n"
           "}"));
    const XWindow main = StartWithScriptOnCtrlShiftF6(script);
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(Key("ctrl+shift+F6"));
    ASSERT_TRUE(WaitUntil([&] { return Probe().find("build[") != std::string::npos; })) << Probe();
    const std::string seen = Probe();
    EXPECT_NE(seen.find("build[true true]"), std::string::npos) << seen;
    EXPECT_NE(seen.find("editor[item x\r\nitem y\r\nlast]"), std::string::npos) << seen;
    EXPECT_NE(seen.find("other[item x\r\nitem y\r\nlast]"), std::string::npos) << seen;
    // Two new template documents: one named into a folder made for it.
    EXPECT_NE(seen.find("templates[editor editor]"), std::string::npos) << seen;
    EXPECT_TRUE(Program().WaitForFile(work / "special" / "test.html-template", "<p>t</p>"));
    // The solution's build log names each compiled script.
    const std::string log = Utf16FileAscii(work / "build.log");
    const std::string updated = "\tFile: \"" + (work / "list.tpl.script").string() + "\" Line 1 updated\r\n";
    EXPECT_NE(log.find(updated), std::string::npos) << log;
    // The file behind the editor is as it was; the other file was written.
    EXPECT_EQ(ReadFileText(work / "target.txt"), "old text\n");
    EXPECT_EQ(ReadFileText(work / "other.txt"), "item x\r\nitem y\r\nlast");
    // The editor (active) holds the text: saved, the file has it; one Ctrl+Z
    // brings the old text back.
    ASSERT_TRUE(Key("ctrl+s"));
    ASSERT_TRUE(Program().WaitForFile(work / "target.txt", "item y")) << ReadFileText(work / "target.txt");
    ASSERT_TRUE(Key("ctrl+z ctrl+s"));
    EXPECT_TRUE(WaitUntil([&] { return ReadFileText(work / "target.txt") == "old text\n"; }))
        << ReadFileText(work / "target.txt");
    ExitThroughFileMenu();
}

} // namespace
