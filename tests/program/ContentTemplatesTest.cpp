// Content templates in the running program: a script command makes a
// template context, stores data and applies a template with an include, a
// loop over the stored list, a template function, value tags and a
// properties file; the page and the compiled generator script are read from
// disk. A second run reuses the compiled script until an included file
// changes; a template error is a located line in the Build tab.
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
    std::string Probe()
    {
        const std::string bytes = ReadFileText(Program().WorkDir() / "probe.log");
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

} // namespace
