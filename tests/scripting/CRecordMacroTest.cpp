// Recording a macro: what is typed becomes Insert and KeyPress lines that
// give the same text back when they run; pauses and nested recorders; the
// Application members that drive the recorder.
#include "scripting/CRecordMacro.h"

#include "app/shared/MacroLines.h"
#include "platform/base/utf.h"
#include "scripting/CXApplication.h"
#include "tests/scriptobjects/data/DispatchCalls.h"
#include "tests/scripting/objects/HostScriptRunner.h"

#include <gtest/gtest.h>

using namespace dispatch_calls;
using vesk::Utf16ToUtf8;

namespace {

std::u16string End()
{
    std::u16string macro, library;
    bool outermost = false;
    EXPECT_TRUE(CRecordMacro::Pop(macro, library, outermost));
    return macro;
}

void Type(const std::u16string& keys)
{
    for (char16_t c : keys) CRecordMacro::RecordChar(c);
}

TEST(CRecordMacro, TypedTextBecomesInsertLines)
{
    const struct {
        const char16_t* typed;
        const char16_t* macro;
    } kRows[] = {
        {u"ab\rc", u"\tInsert(\"ab\\n\");\n\tInsert(\"c\");\n"},
        {u"ab\b", u"\tInsert(\"a\");\n"},
        {u"a\b", u"\tInsert(\"a\");\n\tKeyPress(0x25,false,false); // LEFT\n\tKeyPress(0x2e,false,false); // DELETE\n"},
        {u"say \"hi\"", u"\tInsert(\"say \\\"hi\\\"\");\n"},
        {u"a\\b", u"\tInsert(\"a\\\\b\");\n"},
        {u"\tx", u"\tInsert(\"\\tx\");\n"},
        // A backspace takes a typed quote, tab or backslash whole, escape and all.
        {u"x\"\b", u"\tInsert(\"x\");\n"},
        {u"x\t\b", u"\tInsert(\"x\");\n"},
        {u"x\\\b", u"\tInsert(\"x\");\n"},
        // Two typed characters, however long their escapes: the rule counts characters.
        {u"\"\\\b", u"\tInsert(\"\\\"\");\n"},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(Utf16ToUtf8(row.typed));
        CRecordMacro::Push();
        Type(row.typed);
        EXPECT_EQ(End(), row.macro);
    }
}

TEST(CRecordMacro, FindLinesEscapeQuotesBackslashesAndBreaks)
{
    CRecordMacro::Push();
    const std::u16string four[4] = {u"true", u"false", u"false", u"true"};
    CRecordMacro::RecordFind(u"a\"b\\c\nd", four);
    const std::u16string five[5] = {u"true", u"false", u"false", u"true", u"false"};
    CRecordMacro::RecordFindReplace(u"\\", five, u"\"q\"");
    EXPECT_EQ(End(), u"\tFind(\"a\\\"b\\\\c\\nd\", GetSelectionEndLineIndex(), GetSelectionEndCharIndex(), true, false, "
                     u"false, true, \"\");\n"
                     u"\tFindReplace(\"\\\\\", GetSelectionStartLineIndex(), GetSelectionStartCharIndex(), true, false, "
                     u"false, true, false, \"\\\"q\\\"\");\n");
}

TEST(CRecordMacro, PausesNestAndNestedRecordersKeepTheirOwnText)
{
    CRecordMacro::Push();
    Type(u"a");
    const struct {
        bool pause;
        bool recording; // afterwards
    } kSteps[] = {{true, false}, {true, false}, {false, false}, {false, true}, {false, true}};
    for (const auto& step : kSteps) {
        CRecordMacro::Pause(step.pause);
        EXPECT_EQ(CRecordMacro::Recording(), step.recording);
        Type(u"p");
    }
    // Characters typed while any pause held are dropped: "a" and the last
    // two "p"s count.
    CRecordMacro::Push();
    Type(u"inner");
    std::u16string macro, library;
    bool outermost = true;
    ASSERT_TRUE(CRecordMacro::Pop(macro, library, outermost));
    EXPECT_FALSE(outermost);
    EXPECT_EQ(macro, u"\tInsert(\"inner\");\n");
    EXPECT_TRUE(CRecordMacro::Active());
    ASSERT_TRUE(CRecordMacro::Pop(macro, library, outermost));
    EXPECT_TRUE(outermost);
    EXPECT_EQ(macro, u"\tInsert(\"app\");\n");
    EXPECT_FALSE(CRecordMacro::Pop(macro, library, outermost));
}

TEST(CRecordMacro, TheDocumentsLinesReachTheRecorderOnlyWhileItRecords)
{
    EXPECT_FALSE(IsMacroRecording());
    CRecordMacro::Push();
    Type(u"x");
    RecordFileOpen(u"/tmp/a \"b\".txt");
    const int length = MacroTextLength();
    RecordMacroLine(u"\tEditCopy();\n");
    TruncateMacroText(length); // the undo of the copy takes its line back
    CRecordMacro::Pause(true);
    RecordMacroLine(u"\tEditPaste();\n");
    CRecordMacro::Pause(false);
    EXPECT_EQ(End(), u"\tInsert(\"x\");\n\tFileOpen(\"/tmp/a \\\"b\\\".txt\");\n");
    EXPECT_FALSE(IsMacroRecorderActive());
}

// The recorded text, run with library code that keeps a text buffer and a
// cursor, gives back exactly what was typed.
class MacroReplay : public HostScriptRunner {};

TEST_F(MacroReplay, TheRecordedMacroTypesTheSameText)
{
    IDispatch* app = (new CXApplication)->GetIDispatch(FALSE);
    ASSERT_TRUE(Call(app, u"startMacroRecord").Bool());
    EXPECT_FALSE(Call(app, u"startMacroRecord").Bool());
    Call(app, u"insertMacroLibraryCode",
         {Str(u"var text = '', cursor = 0;\n"
              u"function Insert(s) { text = text.slice(0, cursor) + s + text.slice(cursor); cursor += s.length; }\n"
              u"function KeyPress(key, shift, ctrl) {\n"
              u"  if (key == 0x25 && cursor > 0) cursor--;\n"
              u"  if (key == 0x2e) text = text.slice(0, cursor) + text.slice(cursor + 1);\n"
              u"}\n")});
    // What the user types, and the text an editor would show after it.
    const std::u16string typed = u"if (s == \"a\\b\") {\r\tx = 1;\"\b\t\b\\\b\r}\b\b\b";
    std::u16string expected;
    for (char16_t c : typed) {
        if (c == u'\b') {
            if (!expected.empty()) expected.pop_back();
        } else {
            expected += c == u'\r' ? u'\n' : c;
        }
    }
    Type(typed);
    Outcome result = Call(app, u"endMacroRecord");
    ASSERT_NE(result.Object(), nullptr);
    const std::u16string macro = Call(result.Object(), u"key").Text();
    const std::u16string library = Call(result.Object(), u"value").Text();
    EXPECT_EQ(Call(app, u"endMacroRecord").value.vt, VT_EMPTY);
    app->Release();
    const std::string body = Utf16ToUtf8(library) + "function Macro() {\n" + Utf16ToUtf8(macro) + "}\nMacro();\nreturn text;";
    EXPECT_EQ(Run("replay.script", Js(body)), Utf16ToUtf8(expected)) << Utf16ToUtf8(macro);
}

} // namespace
