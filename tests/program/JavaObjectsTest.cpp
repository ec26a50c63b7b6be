// The Java and CSharp objects in the running program: a Java file is open
// and the user types a field into it; a hot key's script outlines the
// editor's (unsaved) text through Java.parse, asks a variable's type and the
// class's members, opens another class's source through Java, then opens a
// C# file and asks CSharp the same (and the type of what stands before a
// position), and writes every answer to a file.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace progtest;

namespace {

// Feeds small Java and C# sources to the parser objects through one script and compares its
// answers with fixed text. The script writes them as labelled sections into a single file, with a
// closing mark at the very end, so the test waits for that mark before it reads. The expected line
// numbers count from 0 and follow from the sources written at the start of the test, so moving a
// line there means changing the numbers below.
class JavaObjectsTest : public ProgramTest {};

TEST_F(JavaObjectsTest, AHotKeyScriptOutlinesJavaAndCSharpSourcesThroughTheParsers)
{
    const auto tool = Program().AddDocument("src/com/acme/Tool.java", "package com.acme;\n"
                                                                      "\n"
                                                                      "public class Tool {\n"
                                                                      "    private int count;\n"
                                                                      "    public Tool(int start) {\n"
                                                                      "        count = start;\n"
                                                                      "    }\n"
                                                                      "}\n");
    // The test itself never opens this file; the script has to find it from the name
    // com.acme.Helper below the source root, which is why its folders repeat the package name.
    Program().AddDocument("src/com/acme/Helper.java", "package com.acme;\n"
                                                      "public class Helper {\n"
                                                      "    public Helper partner() { return this; }\n"
                                                      "}\n");
    const auto shapes = Program().AddDocument("Shapes.cs", "namespace N {\n"
                                                           "  public class A {\n"
                                                           "    int x;\n"
                                                           "    public A(int start) { }\n"
                                                           "    void M() { x.ToString(); }\n"
                                                           "  }\n"
                                                           "}\n");
    const auto answer = Program().WorkDir() / "answer.txt";
    const std::string src = (Program().WorkDir() / "src").string();
    // Outline prints four kinds of token but goes into the children of the others too, adding one
    // space per level, so members appear indented below their class. A missing tree or child list
    // gives an empty string. Join puts ';' between items and likewise accepts a missing list. The
    // '[end]' mark is inserted together with the answers, so a file that contains it has the whole
    // text.
    const auto script = Program().AddTool(
        "Scripts/outline.script",
        "!!script\n"
        "function Outline(t, indent) {\n"
        "  var s = '', kids = t ? t.childList : null;\n"
        "  for (var i = 0; kids && i < kids.count; i++) {\n"
        "    var c = kids.item(i);\n"
        "    if (c.tokenType == 'class' || c.tokenType == 'method' || c.tokenType == 'constructor' || c.tokenType == 'field')\n"
        "      s += indent + c.tokenType + ' ' + c.string + ' ' + c.lineIndex + '\\n';\n"
        "    s += Outline(c, indent + ' ');\n"
        "  }\n"
        "  return s;\n"
        "}\n"
        "function Join(l) {\n"
        "  var s = '';\n"
        "  for (var i = 0; l && i < l.count; i++) s += (i ? ';' : '') + l.item(i).string;\n"
        "  return s;\n"
        "}\n"
        "function DoCommand(id, p) {\n"
        "  var java = Host.getActiveEditor();\n"
        "  var text = '[java]\\n' + Outline(Java.parse(java, false, true), '');\n"
        "  var t = Java.getVariableType(java, 'count');\n"
        "  text += '[type] ' + t.key + '=' + t.value + '\\n';\n"
        "  text += '[members] ' + Join(Java.getClassMembers(java, 'com.acme.Tool', 0xFFF, 1 | 4 | 8)) + '\\n';\n"
        "  var helper = Java.openClassSource('com.acme.Helper', '" + src + "');\n"
        "  text += '[open]\\n' + (helper ? Outline(Java.parse(helper), '') : 'none\\n');\n"
        "  Host.openEditor('" + shapes.string() + "', true);\n"
        "  var cs = Host.getActiveEditor();\n"
        "  text += '[cs]\\n' + Outline(CSharp.parse(cs, false, true), '');\n"
        "  var v = CSharp.getVariableType(cs, 'x');\n"
        "  text += '[cstype] ' + v.key + '=' + v.value + '\\n';\n"
        // The expression before the caret after "x." on M's line.
        "  var r = CSharp.getVariableType(cs, Host.newRange(4, 17));\n"
        "  text += '[csrange] ' + (r ? r.key + '=' + r.value : 'empty') + '\\n';\n"
        "  text += '[csmembers] ' + Join(CSharp.getClassMembers(cs, 'A', 0xFFF, 2 | 4 | 8)) + '\\n';\n"
        "  Host.newEditor('" + answer.string() + "', true);\n"
        "  Host.getActiveEditor().insert(0, 0, text + '[end]');\n"
        "  Host.saveAll();\n"
        "}\n"
        "!!/script\n");
    WriteFileText(Program().DataDir() / "Hotkeys.bin", HotkeysFileBytes(script.string(), "Ctrl + Shift + F5", 6, 0x74));

    const XWindow main = StartAndWaitForMainWindow({tool.string()});
    ASSERT_NE(main, 0u);
    // The script works on the active editor, so the Java file must be showing before any key is
    // sent.
    ASSERT_TRUE(WaitUntil([&] { return WindowTitle(main).find("Tool.java") != std::string::npos; })) << WindowTitle(main);
    SettleAfterStart(main);
    ASSERT_TRUE(FocusWindow(main));
    // The user opens a line before the class's closing brace (the last line) and
    // types a field there.
    ASSERT_TRUE(Key("ctrl+End"));
    ASSERT_TRUE(Key("Home"));
    ASSERT_TRUE(Key("Return"));
    ASSERT_TRUE(Key("Up"));
    ASSERT_TRUE(Key("End"));
    ASSERT_TRUE(TypeText("int typed;"));
    ASSERT_TRUE(Key("ctrl+shift+F5"));
    ASSERT_TRUE(Program().WaitForFile(answer, "[end]")) << "the hot key's script wrote nothing\n" << Program().Diagnosis();
    std::string text = ReadFileText(answer);
    // Whatever line ends the new file is saved with.
    std::erase(text, '\r');
    // The section is matched as one piece, so an extra or missing entry between these lines fails
    // the test. The variable's answer is a pair, its type and then its kind: int and member.
    EXPECT_NE(text.find("[java]\n"
                        "class Tool 2\n"
                        " field count 3\n"
                        " constructor Tool 4\n"
                        " field typed 7\n"
                        "[type] int=member\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("[members]  superclass java.lang.Object;count : int;Tool(int);typed : int\n"), std::string::npos) << text;
    EXPECT_NE(text.find("[open]\n"
                        "class Helper 1\n"
                        " method partner 2\n"),
              std::string::npos)
        << text;
    // The C# keyword int is reported by its full type name. Asking by the name x and by the
    // position after "x." must give the same answer.
    EXPECT_NE(text.find("[cs]\n"
                        "class A 1\n"
                        " field x 2\n"
                        " constructor A 3\n"
                        " method M 4\n"
                        "[cstype] System.Int32=member\n"
                        "[csrange] System.Int32=member\n"
                        "[csmembers] A(int);M() : void\n"),
              std::string::npos)
        << text;
    ExitThroughFileMenu();
}

} // namespace
