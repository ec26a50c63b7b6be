// The Editor object's language and tag members in the running program: a
// hot key's script adds a keyword that then shows coloured in text typed
// with real keys, finds it again as a keyword and exports the coloured runs;
// another reads the HTML tag at the caret of a typed page and sets a
// post-save action, which Ctrl+S runs. The scripts write what they found
// into the document, which the test reads from disk. A type's smart
// indentation script gets the tag of the block and an Editor it can ask. A
// type whose special expression a script set colours the words it matches
// through the type's colouring script and the tag rule that script makes.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>

using namespace progtest;

namespace {

class EditorTagsTest : public ProgramTest {};

TEST_F(EditorTagsTest, AScriptsKeywordShowsColouredInTypedTextAndIsListedAndExported)
{
    const auto file = Program().AddDocument("Words.java", "");
    // Gathers the coloured runs of every line; at the end writes the runs of
    // the keyword's line into the document.
    const auto exporter = Program().AddTool("Scripts/export.script",
                                            "!!script\nvar runs = '', line = 0, found = '';\n"
                                            "function OnOpenExport(e) { return true; }\n"
                                            "function OnExportNewLine(n) { line = n; runs = ''; }\n"
                                            "function OnExport(name, text) { runs += '[' + name + ':' + text + ']'; }\n"
                                            "function OnExportEndLine() { if (runs.indexOf('zorblax') >= 0) found += line + runs; }\n"
                                            "function OnCloseExport(e) { e.append('\\r\\n// export ' + found.split('zorblax').join('KW')); }\n"
                                            "!!/script\n");
    std::string exporterPath = exporter.string();
    const auto script = Program().AddTool(
        "Scripts/keyword.script",
        "!!script\nfunction DoCommand(id, p) {\n"
        "  var e = Host.getActiveEditor();\n"
        "  var m = Host.newMap(); m.add('zorblax', 1);\n"
        "  var found = e.getKeywordList(m);\n"
        "  if (found.getCount() == 0) { e.addKeyword('zorblax', 'java keywords'); return; }\n"
        "  var t = '';\n"
        "  var at = found.getHeadPosition();\n"
        "  while (at && at.valid) { var k = found.getNext(at); t += ' ' + k.lineIndex + ',' + k.charIndex; }\n"
        "  e.append('\\r\\n// listed' + t);\n"
        "  e.exportData('" + exporterPath + "');\n"
        "  e.save();\n"
        "}\n!!/script\n");
    WriteFileText(Program().DataDir() / "Hotkeys.bin", HotkeysFileBytes(script.string(), "Ctrl + Shift + F5", 6, 0x74));

    const XWindow main = StartAndWaitForMainWindow({file.string()});
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(WaitUntil([&] { return WindowTitle(main).find("Words.java") != std::string::npos; }));
    SettleAfterStart(main);
    ASSERT_TRUE(FocusWindow(main));
    // The first press finds no keyword yet and adds it.
    ASSERT_TRUE(Key("ctrl+shift+F5"));
    // The keyword typed on the first line, a plain word on the second.
    ASSERT_TRUE(TypeText("zorblax zorblax"));
    ASSERT_TRUE(Key("Return"));
    ASSERT_TRUE(TypeText("qwertyu qwertyu"));
    // Right of the line numbers, which have a colour of their own.
    const Rect firstRow{55, 80, 300, 16};
    const Rect secondRow{55, 96, 300, 16};
    int keyword = 0, plain = 0;
    EXPECT_TRUE(WaitUntil([&] {
        const auto now = Program().Shot(main, "editor_tags_keyword");
        if (!now) return false;
        keyword = now->SaturatedPixels(firstRow);
        plain = now->SaturatedPixels(secondRow);
        return keyword > 40 && plain < keyword / 4;
    })) << "coloured pixels of the keyword's row " << keyword << ", of the plain row " << plain;
    const auto shot = Program().SettledShot(main, "editor_tags_keyword");
    ASSERT_TRUE(shot.has_value());
    KeepShot("editor_tags_keyword", "EditorTagsKeyword");

    // The second press lists both places of the keyword and exports the runs.
    ASSERT_TRUE(Key("ctrl+shift+F5"));
    std::string text;
    EXPECT_TRUE(WaitUntil([&] {
        text = ReadFileText(file);
        return text.find("// export") != std::string::npos;
    })) << text;
    EXPECT_NE(text.find("// listed 0,0 0,8"), std::string::npos) << text;
    EXPECT_NE(text.find("// export 1[java keywords:KW]"), std::string::npos) << text;
    EXPECT_EQ(Program().SanitizerReport(), "");
}

TEST_F(EditorTagsTest, TheTagAtTheCaretOfATypedPageIsReadAndCtrlSRunsThePostSaveAction)
{
    const auto file = Program().AddDocument("Page.txt", "");
    // Runs once: it takes itself away, notes the saved path and saves again.
    const auto after = Program().AddTool("Scripts/after.script",
                                         "!!script\nfunction OnPostSave(path) {\n"
                                         "  var e = Host.getActiveEditor();\n"
                                         "  e.setPostSaveAction('');\n"
                                         "  e.append('\\r\\nsaved ' + path);\n"
                                         "  e.save();\n"
                                         "}\n!!/script\n");
    std::string afterPath = after.string();
    const auto script = Program().AddTool(
        "Scripts/tag.script",
        "!!script\nfunction DoCommand(id, p) {\n"
        "  var e = Host.getActiveEditor();\n"
        "  var s = e.getSelection();\n"
        "  var t = e.getHtmlTag(s.endLineIndex, s.endCharIndex);\n"
        "  var text = t ? t.name : 'none';\n"
        "  var at = t ? t.getHeadPosition() : null;\n"
        "  while (at && at.valid) { var a = t.getNext(at);\n"
        "    text += ' ' + a.key.string + '=' + a.value.string + '@' + a.value.lineIndex + ',' + a.value.charIndex; }\n"
        "  e.append('\\r\\ntag ' + text);\n"
        "  e.setPostSaveAction('" + afterPath + "');\n"
        "}\n!!/script\n");
    WriteFileText(Program().DataDir() / "Hotkeys.bin", HotkeysFileBytes(script.string(), "Ctrl + Shift + F5", 6, 0x74));

    const XWindow main = StartAndWaitForMainWindow({file.string()});
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(WaitUntil([&] { return WindowTitle(main).find("Page.txt") != std::string::npos; }));
    SettleAfterStart(main);
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(TypeText("text <img src=\"a.png\" alt='two words' hidden> more"));
    // The caret onto the tag's "<".
    ASSERT_TRUE(Key("Home"));
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(Key("Right"));
    ASSERT_TRUE(Key("ctrl+shift+F5"));
    std::string text;
    ASSERT_TRUE(WaitUntil([&] {
        Key("ctrl+s");
        text = ReadFileText(file);
        return text.find("saved ") != std::string::npos;
    })) << text;
    EXPECT_NE(text.find("tag img img=@0,5 src=a.png@0,15 alt=two words@0,27 hidden=@0,38"), std::string::npos) << text;
    // The action had the saved path; having taken itself away it ran once.
    EXPECT_NE(text.find("saved " + file.string()), std::string::npos) << text;
    ASSERT_TRUE(TypeText("!"));
    ASSERT_TRUE(Key("ctrl+s"));
    EXPECT_TRUE(WaitUntil([&] { return ReadFileText(file).find('!') != std::string::npos; }));
    const std::string last = ReadFileText(file);
    EXPECT_EQ(last.find("saved ", last.find("saved ") + 6), std::string::npos) << last;
    EXPECT_EQ(Program().SanitizerReport(), "");
}

TEST_F(EditorTagsTest, TheSmartIndentScriptGetsTheBlocksTagAndAnEditorItCanAsk)
{
    Program().AddTool("EventHandlers/Java file/onSmartIndent.script",
                      "!!script\n"
                      "function OnEvent(e, text, isNew, line, tag) {\n"
                      "  var parent = tag.getParent();\n"
                      "  throw new Error('TAGGED ' + e.type + ',' + e.getLineCount() + ',' + e.copy(0, 0, 0, 5) + ',' +\n"
                      "                  tag.getTagName() + ',' + tag.range.endLineIndex + ',' + (parent ? parent.type : 'none') + ';');\n"
                      "}\n"
                      "!!/script\n");
    const auto file = Program().AddDocument("Block.java", "class Block {\n    void f() {\n    }\n}\n");
    const XWindow main = StartAndWaitForMainWindow({file.string()});
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(WaitUntil([&] { return WindowTitle(main).find("Block.java") != std::string::npos; }));
    SettleAfterStart(main);
    ASSERT_TRUE(FocusWindow(main));
    // Enter at the end of the method's opening line.
    ASSERT_TRUE(Key("ctrl+Home Down End Return"));
    const auto info = GetWindowInfo(main);
    ASSERT_TRUE(info);
    const std::regex report(R"(TAGGED (\w+),(\d+),(\w+),([^,]*),(-?\d+),(\w+);)");
    std::smatch match;
    std::string output;
    WaitUntil(
        [&] {
            output = CopyTextOfEditAt(main, info->width / 3, info->height - 80);
            return std::regex_search(output, match, report);
        },
        Ms(8000));
    ASSERT_FALSE(match.empty()) << output;
    EXPECT_EQ(match[1].str(), "Editor");
    EXPECT_EQ(match[2].str(), "5") << "four lines and the new one";
    EXPECT_EQ(match[3].str(), "class");
    EXPECT_EQ(match[4].str(), "{");
    EXPECT_EQ(match[5].str(), "3") << "the method's block closes on the line after the new one";
    EXPECT_EQ(match[6].str(), "Tag") << "the class's block encloses it";
    // Saved, so that the program ends without asking.
    ASSERT_TRUE(Key("ctrl+s"));
    EXPECT_TRUE(WaitUntil([&] { return ReadFileText(file).find("{\n\n") != std::string::npos ||
                                       ReadFileText(file).find("{\n ") != std::string::npos; }))
        << ReadFileText(file);
    EXPECT_EQ(Program().SanitizerReport(), "");
}

// The script is handed the Editor of the view being coloured, though the
// view colours through the colouring its document shares with other views.
TEST_F(EditorTagsTest, ATypesColouringScriptColoursTheWordsOfItsSpecialExpression)
{
    Program().AddTool("EventHandlers/Startup/onStartup.script",
                      "!!script\n"
                      "function OnNotify() {\n"
                      "  var t = Application.createDocumentType('Marky', 'Marky', 'Marky files', '.marky');\n"
                      "  t.specialKeywordExpression = '@[a-z]+';\n"
                      "  Application.setConfiguration('Check', 'type', t.type + ' ' + t.specialKeywordExpression);\n"
                      "}\n"
                      "!!/script\n");
    // Words after '@' get a rule whose colouring makes the word a quoted
    // string's colour and ends the rule after it (a rule left open would
    // colour the next lines too); the rule is asked with the view's Editor.
    Program().AddTool("EventHandlers/Marky/onSyntaxColor.script",
                      "!!script\n"
                      "function OnEvent(e, find, text) {\n"
                      "  if (find.key != '@alarm') return null;\n"
                      "  return e.newCustomMetaTag(function (rule, editor, at, line) {\n"
                      "    Application.setConfiguration('Check', 'rule', editor.type + ' ' + at.startCharIndex);\n"
                      "    var spans = Host.newArray();\n"
                      "    spans.append(Host.newAssociation('quoted string', 6));\n"
                      "    spans.append(Host.newAssociation('quoted string', -1));\n"
                      "    return spans;\n"
                      "  }, null, 'alarm');\n"
                      "}\n"
                      "!!/script\n");
    const auto file = Program().AddDocument("Plan.marky", "ring @alarm ring\nplain words here\n");
    const XWindow main = StartAndWaitForMainWindow({file.string()});
    ASSERT_NE(main, 0u) << Program().Diagnosis();
    ASSERT_TRUE(WaitUntil([&] { return SettingsHold("type=DocumentTemplate @[a-z]+"); }))
        << ReadFileText(Program().SettingsFile()) << ReadFileText(Program().LogFile());
    ASSERT_TRUE(WaitUntil([&] { return WindowTitle(main).find("Plan.marky") != std::string::npos; }))
        << WindowTitle(main);
    SettleAfterStart(main);
    EXPECT_TRUE(WaitUntil([&] { return SettingsHold("rule=Editor 5"); })) << ReadFileText(Program().SettingsFile());
    // Right of the line numbers, which have a colour of their own.
    const Rect firstRow{55, 80, 300, 16};
    const Rect secondRow{55, 96, 300, 16};
    int marked = 0, plain = 0;
    EXPECT_TRUE(WaitUntil([&] {
        const auto now = Program().Shot(main, "editor_tags_rule");
        if (!now) return false;
        marked = now->SaturatedPixels(firstRow);
        plain = now->SaturatedPixels(secondRow);
        return marked > 40 && plain < marked / 4;
    })) << "coloured pixels of the marked row " << marked << ", of the plain row " << plain;
    KeepShot("editor_tags_rule", "EditorTagsRule");
    EXPECT_EQ(Program().Terminate(), 0);
    EXPECT_EQ(Program().SanitizerReport(), "");
}

} // namespace
