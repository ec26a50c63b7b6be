// The template compiler: generated scripts compared with goldens written by
// hand from the language's rules, the expression rewriting, and the errors a
// template can hold (each a located line, the script still complete).
#include "templates/compiler/CContentTemplate.h"

#include "app/shared/OutputLines.h"
#include "platform/base/utf.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using vesk::Utf16ToUtf8;
using vesk::Utf8ToUtf16;

namespace {

class CompilerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("vesk_tpl_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
        SetOutputSink([](const OutputRequest&, WPARAM) {});
    }
    void TearDown() override
    {
        SetOutputSink(nullptr);
        fs::remove_all(dir);
    }
    fs::path Write(const std::string& name, const std::string& text)
    {
        std::ofstream(dir / name, std::ios::binary) << text;
        return dir / name;
    }
    static std::string Read(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Compiles a template file; the script text with the template path as "P".
    std::string Compile(const std::string& text, std::vector<std::u16string>* messages = nullptr,
                        const std::string& name = "t.tpl")
    {
        const fs::path tpl = Write(name, text);
        CContentTemplate compiler(nullptr, nullptr, 0);
        compiler.CompileTemplateFile(Utf8ToUtf16(tpl.string()), Utf8ToUtf16(tpl.string() + ".script"), u"", false);
        if (messages) *messages = compiler.Messages();
        std::string script = Read(tpl.string() + ".script");
        const std::string path = tpl.string();
        for (size_t at; (at = script.find(path)) != std::string::npos;) script.replace(at, path.size(), "P");
        return script;
    }
    fs::path dir;
};

// The frame every generated script has around the body of Generate.
std::string Script(const std::string& body, const std::string& needs = "", const std::string& depends = "")
{
    return "!!Script\r\n\r\n// Generated from P - Do Not Edit\r\n\r\nvar gContext;\r\n"
           "function Generate(context)\r\n{\r\n\tgContext = context;\r\n\tDependsOn();\r\n"
           "\tgContext.setSourcePath(\"P\");\r\n" +
           body + "\tgContext.clearSourcePath();\r\n}\r\n\r\n" +
           "function NeedsCompiling(context, time)\r\n{\r\n"
           "\t//Calling program only calls to check dependent resources\r\n\tgContext = context;\r\n" +
           needs + "\treturn false;\r\n}\r\n\r\nfunction DependsOn()\r\n{\r\n" + depends + "}\r\n\r\n\r\n!!/Script\r\n";
}

std::string Mark(int line, int tabs = 1) { return std::string(tabs, '\t') + "// File: \"P\" line " + std::to_string(line) + "\r\n"; }
std::string Out(const std::string& text, int kind, int tabs = 1)
{
    return std::string(tabs, '\t') + "gContext.appendOutput(\"" + text + "\", " + std::to_string(kind) + ");\r\n";
}

TEST_F(CompilerTest, GeneratedScriptsMatchTheirHandWrittenGoldens)
{
    struct Case {
        const char* name;
        std::string text;
        std::string body;
    };
    const Case cases[] = {
        {"one text line", "hi\n", Mark(1) + Out("hi\\n", -3) + Mark(2)},
        {"quotes and backslashes", "say \"x\" \\ y\n", Mark(1) + Out("say \\\"x\\\" \\\\ y\\n", -3) + Mark(2)},
        // An escape character before a tag start in the middle of the text stays; doubled it gives one.
        {"escape as fourth character", "abc\\<#x#>", Mark(1) + Out("abc\\\\<#x#>", -4)},
        {"escape doubled", "abc\\\\<#x#>", Mark(1) + Out("abc\\\\<#x#>", -4)},
        {"escape first", "\\<#x#>", Mark(1) + Out("<#x#>", -4)},
        {"line continuation", "a\\\nb\n", Mark(1) + Out("a", -4) + Out("b\\n", -3) + Mark(3)},
        {"unknown directive", "<#@format x#>y\n", Mark(1) + Out("", -19) + Out("y\\n", -3) + Mark(2)},
        {"if elseif else",
         "<#@if ($.a)#>A\n<#@elseif ($.b)#>B\n<#@else#>C\n<#@end#>\n",
         Mark(1) + Out("", -29) + "\tif (gContext.data.a)\r\n\t{\r\n" + Out("A\\n", -3, 2) + Out("", -24, 2) + Mark(2, 2) +
             "\t}\r\n\telse if (gContext.data.b)\r\n\t{\r\n" + Out("B\\n", -3, 2) + Out("", -23, 2) + Mark(3, 2) +
             "\t}\r\n\telse\r\n\t{\r\n" + Out("C\\n", -3, 2) + Out("", -26, 2) + Mark(4, 2) + "\t}\r\n" + Out("\\n", -3) +
             Mark(5)},
        {"if with a comma is one condition", "<#@if (a, b)#>x<#@end#>",
         Mark(1) + Out("", -29) + "\tif (a, b)\r\n\t{\r\n" + Out("x", -26, 2) + Mark(1, 2) + "\t}\r\n" + Mark(1)},
        {"for with two semicolons", "<#@for (i = 0; i < 2; i++)#><#=i#><#@end#>",
         Mark(1) + Out("", -22) + "\tfor (i = 0;i < 2;i++)\r\n\t{\r\n" + Mark(1, 2) +
             "\t\tgContext.appendOutput(i, -5);\r\n" + Out("", -26, 2) + "\t}\r\n" + Mark(1)},
        // The braces of a statement with a wrong count still balance.
        {"for with one semicolon", "<#@for (i = 0; i < 2)#>x<#@end#>",
         Mark(1) + Out("", -22) + "\t{\r\n" + Out("x", -26, 2) + Mark(1, 2) + "\t}\r\n" + Mark(1)},
        {"foreach", "<#@foreach x in $.list#><#=x#><#@end#>",
         Mark(1) + Out("", -27) + "\tfor (x in gContext.data.list)\r\n\t{\r\n" + Mark(1, 2) +
             "\t\tgContext.appendOutput(x, -5);\r\n" + Out("", -26, 2) + "\t}\r\n" + Mark(1)},
        {"open and close into a variable",
         "<#@open (v, OUTPUT.variable)#>t<#@close #><#@open (w, OUTPUT.variable|OUTPUT.append)#>u<#@close #>",
         Mark(1) + Out("", -35) + "\tgContext.openOutput(\"v\", OUTPUT.variable);\r\n" + Out("", -35) + Out("t", -36) +
             "\tv = gContext.closeOutput();\r\n" + Out("", -35) +
             "\tgContext.openOutput(\"w\", OUTPUT.variable|OUTPUT.append);\r\n" + Out("", -35) + Out("u", -36) +
             "\tw += gContext.closeOutput();\r\n"},
        {"nested value tags use the outer end", "<#= f(<#= 1 #>) #>",
         // A value tag is no directive: no empty call marks it.
         Mark(1) + "\tgContext.appendOutput(f(<#= 1 #>), -5);\r\n"},
        {"a comment across lines", "a<## one\ntwo ##>b\n", Mark(1) + Out("a", -21) + Out("b\\n", -3) + Mark(3)},
        {"two statements on one line write one mark", "<# x=1#><# y=2#>\n<# z=3#>",
         Mark(1) + Out("", -37) + "\tx=1\r\n" + Out("", -37) + "\ty=2\r\n" + Out("\\n", -3) + Out("", -37) + Mark(2) +
             "\tz=3\r\n"},
        {"attributes with a name and with a data name", "<#@attributes (title = \"Home\";)<#@attributes ($.title = \"Home\")",
         Mark(1) + Out("", -43) + "\ttitle = \"Home\";\r\n" + Out("", -43) + "\tgContext.setValueEx(\".title\", \"Home\");\r\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(Compile(c.text), Script(c.body)) << c.name;
}

TEST_F(CompilerTest, TemplateFunctionsAreCalledFromTagsAndLineStarts)
{
    // A function directive and a call tag end at their closing parenthesis.
    const std::string script = Compile("<#@function row($x)[<#=$x#>]<#@end#>\n"
                                       "row(1)\n"
                                       "    <#row(2)\n"
                                       "<#row#>\n");
    // The function is a section of its own after the dependency functions.
    EXPECT_NE(script.find("function row(x)\r\n{\r\n"), std::string::npos) << script;
    // At a line start: no prefix. After four spaces: the prefix around the call.
    EXPECT_NE(script.find("\trow(1);\r\n"), std::string::npos) << script;
    EXPECT_NE(script.find("\tgContext.appendOutput(\"    \", -6);\r\n\trow(2);\r\n\tgContext.appendOutput(\"\", -7);\r\n"),
              std::string::npos)
        << script;
    // Without parentheses nothing is called.
    EXPECT_EQ(script.find("row();"), std::string::npos) << script;
}

TEST_F(CompilerTest, ParsersTakeMatchingLinesWithAnyLineEnd)
{
    for (const char* eol : {"\r\n", "\n"}) {
        const std::string text = std::string("<#@parser item (\"item\")<#=text#><#@end#>") + eol + "item one" + eol +
                                 "item two" + eol + "after" + eol;
        const std::string script = Compile(text);
        EXPECT_NE(script.find("function parser_item(name, line, text)"), std::string::npos) << script;
        EXPECT_NE(script.find("var $item_1 = \"one\";"), std::string::npos) << eol << script;
        // The next line is still tested: both lines are parsed, the second with the suffix _2.
        EXPECT_NE(script.find("var $item_2 = \"two\";"), std::string::npos) << script;
        EXPECT_NE(script.find("parser_item(\"item\",\"$item\",$item_2);"), std::string::npos) << script;
        EXPECT_NE(script.find("after\\n"), std::string::npos) << script;
    }
}

TEST_F(CompilerTest, ErrorsAreLocatedLinesAndTheScriptStaysComplete)
{
    struct Case {
        const char* text;
        int line;
        const char* message;
    };
    const Case cases[] = {
        {"a\nb\n<#@foreach x#>\nc\n", 3, "Wrong number of parameters in foreach statement."},
        {"a\n<#@end#>\n", 2, "Missing block statement."},
        {"a\n<#= 1 \n", 2, "Missing '#>' in expression"},
        {"<#@include \"nowhere.tpl\"#>\n", 1, "The path \"nowhere.tpl\" is not valid"},
        {"<#@open (a, b, c)#>", 1, "Invalid number of parameters in open statement."},
        {"<#@close (x)#>", 1, "Too many parameters in close statement."},
        {"<#@function if (x)#><#@end#>", 1,
         "if is an illegal name. A function statement cannot have name that is the same a keyword"},
        {"<#undefinedName(1)#>", 1, "Error: function undefinedName is not defined."},
    };
    for (const Case& c : cases) {
        std::vector<std::u16string> messages;
        const std::string script = Compile(c.text, &messages);
        const std::string expected = "Line " + std::to_string(c.line) + ": " + c.message;
        bool found = false;
        for (const auto& m : messages) found = found || Utf16ToUtf8(m).find(expected) != std::string::npos;
        EXPECT_TRUE(found) << c.text << " -> " << (messages.empty() ? "(none)" : Utf16ToUtf8(messages[0]));
        for (const char* closed : {"}\r\n\r\nfunction NeedsCompiling(context, time)", "\treturn false;\r\n}\r\n",
                                   "function DependsOn()\r\n{\r\n}\r\n", "!!/Script\r\n"})
            EXPECT_NE(script.find(closed), std::string::npos) << c.text << "\n" << script;
    }
    // Text before and after the bad line is still generated.
    const std::string script = Compile("a\nb\n<#@foreach x#>\nc\n");
    EXPECT_NE(script.find("\"a\\n\""), std::string::npos);
    EXPECT_NE(script.find("\"c\\n\""), std::string::npos);
}

TEST_F(CompilerTest, ExpressionsAndValuePaths)
{
    CContentTemplate compiler(nullptr, nullptr, 0);
    const std::pair<std::u16string, std::u16string> expressions[] = {
        {u"$.items.length > 0", u"gContext.data.items.length > 0"},
        {u"$..count", u"gContext.data.__global.count"},
        {u"$...name", u"gContext.data.__this.name"},
        {u"$x + 1", u"x + 1"},
        {u"$.list[$.i].name", u"gContext.data.list[gContext.data.i].name"},
        {u"\\$5", u"$5"},
        {u"a \\\\ b", u"a \\\\ b"},
        {u"x = 1; // note\ny = 2", u"x = 1; \ny = 2"},
        {u"$", u""},
        {u"$.a[1", u"gContext.data.a[1"},
    };
    for (const auto& [text, expected] : expressions)
        EXPECT_EQ(Utf16ToUtf8(compiler.TranslateExpression(text)), Utf16ToUtf8(expected)) << Utf16ToUtf8(text);
    const std::pair<std::u16string, std::u16string> paths[] = {
        {u"gContext.data.a.b", u"\".a.b\""},
        {u"gContext.data.__global.x", u"\"..x\""},
        {u"gContext.data.__this.x", u"\"...x\""},
        {u"gContext.data.list[gContext.data.i]", u"\".list.\" + gContext.data.i"},
        {u"gContext.data.list[i].name", u"\".list.\" + i + \".name\""},
        // A bracket without its partner: the rest is the index.
        {u"gContext.data.a[b", u"\".a.\" + b"},
    };
    for (const auto& [name, expected] : paths)
        EXPECT_EQ(Utf16ToUtf8(CContentTemplate::MakeValuePath(name)), Utf16ToUtf8(expected)) << Utf16ToUtf8(name);
    EXPECT_EQ(Utf16ToUtf8(CContentTemplate::SanitizeVariableName(u"a-b c\u00e9")), "$a2db20c\xc3\xa9");
}

TEST_F(CompilerTest, RunFunctionPropertyFilesAndDeepBlocks)
{
    CContentTemplate empty(nullptr, nullptr, 0);
    EXPECT_EQ(Utf16ToUtf8(empty.CompileRunFunction(u"")),
              "Run();\r\nfunction Run()\r\n{\r\n\t// File: \"\" line 1\r\n}\r\n\r\n"
              "function NeedsCompiling(context, time)\r\n{\r\n\t//Calling program only calls to check dependent "
              "resources\r\n\tgContext = context;\r\n\treturn false;\r\n}\r\n\r\nfunction DependsOn()\r\n{\r\n}\r\n\r\n");
    CContentTemplate hi(nullptr, nullptr, 0);
    const std::string run = Utf16ToUtf8(hi.CompileRunFunction(u"hi\n"));
    EXPECT_NE(run.find("function Run()"), std::string::npos);
    EXPECT_NE(run.find("\tgContext.appendOutput(\"hi\\n\", -3);\r\n"), std::string::npos) << run;

    // A property file: the first line is not a property; a value goes on over a line without "=".
    const std::string props = Compile("just a heading\ntitle = Home\n  and more\n.count = 3\n", nullptr, "site.dash-properties");
    EXPECT_NE(props.find("\ttitle = Home\n  and more;\r\n"), std::string::npos) << props;
    EXPECT_NE(props.find("\tgContext.setValueEx(\".count\", 3);\r\n"), std::string::npos) << props;
    EXPECT_EQ(props.find("heading"), std::string::npos) << props;
    // Only the file name says whether a template is a property file.
    EXPECT_FALSE(CContentTemplate::IsPropertyFilePath(u"/src/main/resources/target/page.tpl"));
    EXPECT_TRUE(CContentTemplate::IsPropertyFilePath(u"/a/site.dash-properties"));

    // 49 open blocks give 49 tabs; from 50 on no indentation.
    std::string deep;
    for (int i = 0; i < 50; ++i) deep += "<#@if (1)#>";
    deep += "x<#=1#>";
    const std::string script = Compile(deep);
    EXPECT_NE(script.find(std::string(49, '\t') + "if (1)"), std::string::npos);
    EXPECT_NE(script.find("\r\ngContext.appendOutput(1, -5);\r\n"), std::string::npos);
}

TEST_F(CompilerTest, IncludesResolveBesideTheTemplateAndCyclesAreErrors)
{
    Write("part.inc", "P<#=1#>\n");
    const std::string script = Compile("<#@include \"part.inc\"#>\nafter\n");
    const std::string part = (dir / "part.inc").string();
    EXPECT_NE(script.find("gContext.setSourcePath(\"" + part + "\")"), std::string::npos) << script;
    EXPECT_NE(script.find("var file = newFile(\"" + part + "\");"), std::string::npos) << script;
    EXPECT_NE(script.find("after\\n"), std::string::npos);
    // A template including itself, and A including B including A.
    Write("b.tpl", "<#@include \"a.tpl\"#>\n");
    std::vector<std::u16string> messages;
    const std::string cycle = Compile("<#@include \"b.tpl\"#>\n", &messages, "a.tpl");
    ASSERT_FALSE(messages.empty());
    EXPECT_NE(Utf16ToUtf8(messages[0]).find("is already being read"), std::string::npos);
    EXPECT_NE(cycle.find("!!/Script"), std::string::npos);
    // A .dash.js include copies the script; a .script include does nothing.
    Write("lib.dash.js", "function helper() { return 1; }\n");
    const std::string js = Compile("<#@include \"lib.dash.js\"#><#@include \"x.script\"#><#helper()#>\n");
    EXPECT_NE(js.find("function helper() { return 1; }"), std::string::npos) << js;
    EXPECT_NE(js.find("\thelper();\r\n"), std::string::npos) << js;
}

// An editor's text (a preview) compiles to the very script its saved file
// would: includes beside the template, source paths, errors alike.
TEST_F(CompilerTest, TextOfATemplateCompilesAsItsFileWould)
{
    Write("part.inc", "P<#=$.t#>\n");
    const char* const texts[] = {
        "hi\n",
        "<#@include \"part.inc\"#>\nafter <#=$.x#>\n",
        "<#@function row($x)[<#=$x#>]<#@end#>\nrow(1)\n",
        "a\n<#@foreach x#>\nb\n",
        "<#@include \"t.tpl\"#>\n",
    };
    for (const char* text : texts) {
        std::vector<std::u16string> fileMessages;
        const std::string fromFile = Compile(text, &fileMessages);
        const std::string path = (dir / "t.tpl").string();
        CContentTemplate compiler(nullptr, nullptr, 0);
        std::string fromText = Utf16ToUtf8(compiler.CompileTemplateText(Utf8ToUtf16(text), Utf8ToUtf16(path), u""));
        for (size_t at; (at = fromText.find(path)) != std::string::npos;) fromText.replace(at, path.size(), "P");
        EXPECT_EQ(fromText, fromFile) << text;
        EXPECT_EQ(compiler.Messages().size(), fileMessages.size()) << text;
    }
}

TEST_F(CompilerTest, BadInputNeverBreaksTheScript)
{
    // A path with a quote, a backslash and a line break is escaped in the code.
    std::vector<std::u16string> messages;
    const std::string odd = Compile("x\n", &messages, "q\"b\\n\nl.tpl");
    EXPECT_EQ(odd.find("q\"b"), std::string::npos);
    // A 10,000-character text line becomes several output calls, none too long.
    const std::string longLine = Compile(std::string(10000, 'a') + "\n");
    size_t start = 0, longest = 0;
    for (size_t at; (at = longLine.find('\n', start)) != std::string::npos; start = at + 1)
        longest = std::max(longest, at - start);
    EXPECT_LT(longest, 4095u);
    size_t pieces = 0;
    for (size_t at = 0; (at = longLine.find(std::string(1000, 'a'), at)) != std::string::npos; at += 1000) ++pieces;
    EXPECT_EQ(pieces, 10u);
    // Tags left open, a NUL byte, a comment that never ends.
    for (const std::string& text : {std::string("<#"), std::string("<#@if"), std::string("<#="), std::string("<##"),
                                   std::string("a\0b", 3), std::string("<#@include"), std::string("<#@call"),
                                   std::string("<#@script"), std::string("<#@call x#>content"),
                                   std::string("<#@call x#><#@param A#>a")}) {
        const std::string script = Compile(text);
        EXPECT_NE(script.find("!!/Script"), std::string::npos) << text;
    }
}

} // namespace
