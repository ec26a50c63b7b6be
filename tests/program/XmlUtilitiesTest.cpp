// The "XML" object in the running program: an XML file whose DOCTYPE names
// a DTD beside it is open; the user puts the caret into a start tag with the
// keyboard and presses a hot key whose script asks "XML" which children and
// attributes that element takes, and writes the answer to a file. In an HTML
// page a hot key's script lists the page's tags and the element around the
// caret.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

#include <string>

using namespace progtest;

namespace {

// Hotkeys.bin with one record binding the key to the script (see HotkeysTest).
std::string HotkeysFile(const std::string& path, const std::string& keys, int modifiers, int key)
{
    std::string out;
    auto integer = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    auto text = [&](const std::string& s) {
        out += "\xFF\xFE\xFF";
        if (s.size() < 255) {
            out.push_back(static_cast<char>(s.size()));
        } else {
            out.push_back('\xFF');
            out.push_back(static_cast<char>(s.size() & 0xFF));
            out.push_back(static_cast<char>(s.size() >> 8));
        }
        for (char c : s) {
            out.push_back(c);
            out.push_back('\0');
        }
    };
    integer(1);
    text(path);
    text(keys);
    integer(static_cast<uint32_t>(modifiers));
    integer(static_cast<uint32_t>(key));
    integer(0);
    text("");
    text("");
    integer(0);
    integer(0);
    integer(0);
    return out;
}

class XmlUtilitiesTest : public ProgramTest {};

TEST_F(XmlUtilitiesTest, AHotKeyScriptListsWhatTheElementAtTheCaretTakes)
{
    Program().AddDocument("dtd/book.dtd", "<!-- books -->\n"
                                          "<!ELEMENT book (chapter+)>\n"
                                          "<!ELEMENT chapter (title|para)*>\n"
                                          "<!ATTLIST chapter n CDATA #IMPLIED kind (short|long) \"long\">\n");
    const auto xml = Program().AddDocument("book.xml", "<?xml version=\"1.0\"?>\n"
                                                       "<!DOCTYPE book SYSTEM \"dtd/book.dtd\">\n"
                                                       "<book>\n"
                                                       "<chapter n=\"1\">\n"
                                                       "</chapter>\n"
                                                       "</book>\n");
    const auto answer = Program().WorkDir() / "answer.txt";
    // The element is the last start tag before the caret on its line.
    const auto script = Program().AddTool(
        "Scripts/allowed.script",
        "!!script\n"
        "function Join(list) {\n"
        "  var s = '';\n"
        "  for (var i = 0; list && i < list.count; i++) s += list.item(i).string + ';';\n"
        "  return s;\n"
        "}\n"
        "function DoCommand(id, p) {\n"
        "  var editor = Host.getActiveEditor();\n"
        "  var caret = editor.getSelection();\n"
        "  var before = editor.copy(caret.startLineIndex, 0, caret.startLineIndex, caret.startCharIndex);\n"
        "  var m = before.match(/<([A-Za-z_][-A-Za-z0-9_.:]*)[^<]*$/);\n"
        "  var name = m ? m[1] : '';\n"
        "  var text = name + '|' + Join(XML.getChildTags(editor, name)) + '|' +\n"
        "             Join(XML.getTagAttributes(editor, name)) + '|';\n"
        // Listing the document's tags answers a list.
        "  text += (XML.getTags(editor, 'ch') ? 'tags' : 'no list') + '|';\n"
        "  Host.newEditor('" + answer.string() + "', true);\n"
        "  Host.getActiveEditor().insert(0, 0, text);\n"
        "  Host.saveAll();\n"
        "}\n"
        "!!/script\n");
    WriteFileText(Program().DataDir() / "Hotkeys.bin", HotkeysFile(script.string(), "Ctrl + Shift + F5", 6, 0x74));

    const XWindow main = StartAndWaitForMainWindow({xml.string()});
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(WaitUntil([&] { return WindowTitle(main).find("book.xml") != std::string::npos; }))
        << WindowTitle(main);
    SettleAfterStart(main);
    ASSERT_TRUE(FocusWindow(main));
    // The caret to the end of the chapter's start tag: line 4 of the file.
    ASSERT_TRUE(Key("ctrl+Home"));
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(Key("Down"));
    ASSERT_TRUE(Key("End"));
    ASSERT_TRUE(Key("ctrl+shift+F5"));
    ASSERT_TRUE(Program().WaitForFile(answer, "|")) << "the hot key's script wrote nothing\n" << Program().Diagnosis();
    EXPECT_TRUE(Program().WaitForFile(answer, "chapter|<para;<title;|kind=\"long\";kind=\"short\";n=\"\";|tags|"))
        << ReadFileText(answer);
    ExitThroughFileMenu();
}

TEST_F(XmlUtilitiesTest, AHotKeyScriptListsAPagesTagsAndTheElementAroundTheCaret)
{
    const auto page = Program().AddDocument("page.html", "<html>\n"
                                                         "<body>\n"
                                                         "<div class=\"a\"><span>cell</span></div>\n"
                                                         "</body>\n"
                                                         "</html>\n");
    const auto answer = Program().WorkDir() / "tags.txt";
    const auto script = Program().AddTool(
        "Scripts/tags.script",
        "!!script\n"
        "function Names(list) {\n"
        "  var s = [];\n"
        "  for (var i = 0; list && i < list.count; i++) {\n"
        "    var t = list.item(i);\n"
        "    s.push(t.string + '@' + t.lineIndex + ',' + t.charIndex);\n"
        "  }\n"
        "  return s.join(' ');\n"
        "}\n"
        "function DoCommand(id, p) {\n"
        "  var editor = Host.getActiveEditor();\n"
        "  var c = XML.getTagContainer(editor, editor.getSelection());\n"
        "  var text = Names(XML.getTags(editor, 'd')) + '|' + Names(XML.getTags(editor, 'sp')) + '|' +\n"
        "             (c ? c.key + ' ' + c.value + ' ' + c.info.startLineIndex + ',' + c.info.startCharIndex + ' ' +\n"
        "                  c.info.endLineIndex + ',' + c.info.endCharIndex : 'none') + '|';\n"
        "  Host.newEditor('" + answer.string() + "', true);\n"
        "  Host.getActiveEditor().insert(0, 0, text);\n"
        "  Host.saveAll();\n"
        "}\n"
        "!!/script\n");
    WriteFileText(Program().DataDir() / "Hotkeys.bin", HotkeysFileBytes(script.string(), "Ctrl + Shift + F5", 6, 0x74));

    const XWindow main = StartAndWaitForMainWindow({page.string()});
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(WaitUntil([&] { return WindowTitle(main).find("page.html") != std::string::npos; }))
        << WindowTitle(main);
    SettleAfterStart(main);
    ASSERT_TRUE(FocusWindow(main));
    // The caret into "cell": the third line, two characters into the word.
    ASSERT_TRUE(Key("ctrl+Home"));
    ASSERT_TRUE(Key("Down"));
    ASSERT_TRUE(Key("Down"));
    ASSERT_TRUE(Key("Home"));
    for (int i = 0; i < 22; ++i) ASSERT_TRUE(Key("Right"));
    ASSERT_TRUE(Key("ctrl+shift+F5"));
    ASSERT_TRUE(Program().WaitForFile(answer, "|")) << "the hot key's script wrote nothing\n" << Program().Diagnosis();
    EXPECT_TRUE(Program().WaitForFile(answer, "div@2,0|span@2,15|tags span 2,15 2,20|")) << ReadFileText(answer);
    ExitThroughFileMenu();
}

} // namespace
