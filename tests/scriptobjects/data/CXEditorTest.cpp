// The Editor script object against a real editor view on the headless
// display: scripts run on a worker thread while this (the user-interface)
// thread pumps, as in the program.
#include "scriptobjects/data/CXEditor.h"

#include "tests/app/shared/ScriptValueCalls.h"
#include "tests/editor/view/SourceEditFixture.h"

#include "app/shared/CXPoint.h"
#include "app/shared/CXBlock.h"
#include "app/shared/CXBookmark.h"
#include "app/shared/CXList.h"
#include "app/shared/CXRange.h"
#include "app/shared/CodePages.h"
#include "app/shared/MainWndMessaging.h"
#include "app/shared/OutputLines.h"
#include "app/templates/CEditorMultiDocTemplate.h"
#include "editor/commands/CSourceEditCommand.h"
#include "editor/lines/CBookmark.h"
#include "editor/view/EditorMessages.h"
#include "editor/view/ScriptEditRequest.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CMemFile.h"
#include "scriptobjects/data/CXBreakpoint.h"
#include "scriptobjects/data/CXDocumentTemplate.h"
#include "scriptobjects/data/CXCustomMetaTag.h"
#include "languages/tags/ICustomMetaTag.h"
#include "scripting/HostScriptData.h"
#include "languages/views/CHtmlEdit.h"
#include "platform/com/msxml.h"
#include "mainframe/MainFrameMessages.h"
#include "platform/mfc/CFrameWnd.h"
#include "platform/base/utf.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

namespace test = vesk::display::test;
using script_values::ScriptRun;

namespace {

// Test base that keeps one counted reference to the shown view's Editor object in editor_. Tests
// call its members in two ways: directly on this thread through script_values::Call, or from
// script text on a worker through RunScript and RunCollecting. A test that opens several documents
// in a loop ends each round by releasing editor_, setting it to null and closing the frame,
// because Open writes a new pointer over the old one without releasing it.
class EditorObjectTest : public SourceEditFixture {
protected:
    // The Editor reference is given back while the window, view and document of the base fixture
    // still exist. The null test covers a test whose Open failed and one that already released the
    // object at the end of its last round.
    void TearDown() override
    {
        if (editor_) editor_->Release();
        editor_ = nullptr;
        SourceEditFixture::TearDown();
    }
    // The file shown in a view, and the view's own Editor object.
    bool Open(const std::string& text)
    {
        // ShowFile comes first because it makes the view and document that the next lines use.
        // When it fails, editor_ stays as it was and the caller's ASSERT_TRUE ends the test.
        if (!ShowFile("Edit.txt", text, RUNTIME_CLASS(CSourceEdit))) return false;
        // As the program's document template names an opened document.
        doc_->SetPathName(WidePath("Edit.txt"), FALSE);
        // The view writes its Editor through the pointer in lParam, and the reference that comes
        // with it belongs to the fixture from here on. Both the answer of the message and the
        // pointer must be non-zero, so tests may use editor_ without a check of their own once
        // Open has answered true.
        return ::SendMessage(view_->m_hWnd, UM_EDITOR_GET_SCRIPT_EDITOR, 0, reinterpret_cast<LPARAM>(&editor_)) &&
               editor_;
    }
    // Runs the script text on a worker thread as one script call (one edit
    // batch) while this thread pumps; the value of the variable `r` as text,
    // or "error: " and the script's error.
    std::string RunScript(const char16_t* language, const std::u16string& code)
    {
        // The flag is the only thing both threads touch while the worker runs. The answer is a
        // plain string: the worker writes it, and this thread reads it only after the join.
        std::atomic<bool> done{false};
        std::string answer;
        // The lambda uses this function's locals by reference, so each path out of the function
        // must pass the join. The inner block makes the script engine close before the flag is
        // set; this thread is then still pumping when the engine lets its objects go.
        std::thread worker([&] {
            {
                ScriptRun run(language);
                run.Add(u"editor", editor_);
                // Everything the script edits between these two calls becomes one undo step, which
                // several tests check by undoing once. The outcome is kept in a variable first, so
                // the batch is closed after a failed script as well as after a good one.
                BeginEditBatch();
                const bool ok = run.Run(code);
                EndEditBatch();
                // The last error is the one reported. A failed run that left no error text still
                // gives "error: ", so a failure can't be mistaken for the empty text that means
                // success.
                answer = ok ? "" : "error: " + vesk::Utf16ToUtf8(run.errors.empty() ? u"" : run.errors.back());
            }
            // Only now: closing the engine releases the script's objects,
            // and their release may ask this thread's main window.
            done = true;
        });
        // Editor calls made on the worker have to be served by the thread that owns the window, so
        // this thread pumps messages here and joins only afterwards. Joining at once would leave
        // the worker waiting for a window whose thread is blocked.
        const bool finished = test::PumpUntil([&] { return done.load(); }, 20000);
        worker.join();
        EXPECT_TRUE(finished) << "the script did not finish";
        return answer;
    }
    // As RunScript, with a List named `out` that the script fills; its items as text.
    std::vector<std::string> RunCollecting(const char16_t* language, const std::u16string& code,
                                           CXList* keep = nullptr)
    {
        // With `keep` the caller owns the list, and the objects the script put into it live on
        // after the script, for as long as the caller holds the list. Without it the list is made
        // here and given up once its items have been turned into text.
        auto* out = keep ? keep : new CXList;
        std::atomic<bool> done{false};
        // Holds no script output, only the error of a failed run. It is added behind the list's
        // own items at the end, so a script that fails halfway shows what it had written so far
        // and then its error as the last entry.
        std::vector<std::string> items;
        std::thread worker([&] {
            {
                ScriptRun run(language);
                run.Add(u"editor", editor_);
                // FALSE asks for the dispatch pointer without an extra reference, so there is
                // nothing to release for this line. The function's or the caller's own reference
                // keeps the list alive throughout the run.
                run.Add(u"out", out->GetIDispatch(FALSE));
                BeginEditBatch();
                if (!run.Run(code))
                    items.push_back("error: " + vesk::Utf16ToUtf8(run.errors.empty() ? u"" : run.errors.back()));
                EndEditBatch();
            }
            // After the engine closed, as in RunScript.
            done = true;
        });
        const bool finished = test::PumpUntil([&] { return done.load(); }, 20000);
        worker.join();
        EXPECT_TRUE(finished) << "the script did not finish";
        std::vector<std::string> texts;
        // The items are read after the join, when the script can no longer add to the list.
        // GetNextString moves `pos` on and makes it null after the last item, so an empty list
        // skips the loop.
        for (POSITION pos = out->GetHeadPosition(); pos;) texts.push_back(vesk::Utf16ToUtf8(out->GetNextString(pos).View()));
        texts.insert(texts.end(), items.begin(), items.end());
        // Gives back the reference the list was created with. A list passed in as `keep` is left
        // alone, since its owner may still need the objects in it.
        if (!keep) out->ExternalRelease();
        return texts;
    }
    IDispatch* editor_ = nullptr;
};

std::u16string Text(const script_values::CallResult& r) { return script_values::TextOf(r.value); }

// Start line, start character, end line and end character, all counted from zero. The tables below
// write their four numbers in this order; for example {0, 1, 1, 3} runs from the second character
// of the first line to before the fourth character of the second.
struct RangeValue {
    long sl, sc, el, ec;
};
// Reads a Range through its script properties, as a script would, and not through the C++ object.
// The test therefore covers the property names too.
RangeValue RangeOf(const script_values::CallResult& r)
{
    IDispatch* d = V_VT(&r.value) == VT_DISPATCH ? r.value.pdispVal : nullptr;
    // Stands for "no Range came back". No real position is negative, so these numbers fail against
    // every expected range, and a table can also expect them on purpose, as the XML node cases do.
    if (!d) return {-9, -9, -9, -9};
    auto get = [&](const char16_t* name) { return script_values::Call(d, name).value.lVal; };
    return {get(u"startLineIndex"), get(u"startCharIndex"), get(u"endLineIndex"), get(u"endCharIndex")};
}

} // namespace

// Arguments left out get defaults: only a line copies that line without its break, and a start
// plus an end line copies through the end of the end line. Characters are clamped to their line,
// lines are not. In the fourth case character 99 of "alpha" becomes 5, so the copy starts with the
// line break and gives "\r\nbe".
TEST_F(EditorObjectTest, CopyTakesRangesClampedToTheirLines)
{
    ASSERT_TRUE(Open("alpha\nbeta\ngamma\n"));
    using script_values::I;
    // The arguments are positional: start line, start character, end line, end character. The
    // expected text has CR LF between lines although the file was written with LF alone, because
    // copy joins lines in that form whatever the file uses.
    struct Case {
        const char* what;
        std::vector<CComVariant> args;
        std::u16string text;
    } cases[] = {
        {"one line", {I(1)}, u"beta"},
        {"line 0 to 2", {I(0), I(0), I(2)}, u"alpha\r\nbeta\r\ngamma"},
        {"end 32000", {I(0), I(2), I(0), I(32000)}, u"pha"},
        {"characters past the end", {I(0), I(99), I(1), I(2)}, u"\r\nbe"},
        {"negative character", {I(1), I(-5), I(1), I(2)}, u"be"},
        {"reversed", {I(2), I(0), I(1), I(0)}, u""},
        {"empty range", {I(1), I(2), I(1), I(2)}, u""},
        {"line past the end", {I(40)}, u""},
        {"negative line", {I(-1)}, u""},
        {"huge line", {I(0x7fffffff)}, u""},
        {"negative end line", {I(0), I(0), I(-1), I(0)}, u""},
    };
    for (const Case& c : cases) {
        const auto r = script_values::Call(editor_, u"copy", c.args);
        // Places outside the document are no error: the call succeeds and the text is empty. Only
        // an argument that can't be read as a number raises, which another test covers.
        EXPECT_EQ(r.hr, S_OK) << c.what;
        EXPECT_EQ(Text(r), c.text) << c.what;
    }
}

// The selection is made by a script on the worker and read back from this thread after the script
// has finished. One document serves all cases, so each case must set the whole selection and can't
// rely on where the previous one left it.
TEST_F(EditorObjectTest, ScriptsOnAWorkerSelectAndReadTheSelection)
{
    ASSERT_TRUE(Open("alpha\nbeta\ngamma\n"));
    // Unlike copy, select moves a line past the end to the last line: 99 becomes 2 in the
    // three-line text. With two arguments the selection is empty and stands at that place.
    struct Case {
        const char16_t* language;
        std::u16string code;
        RangeValue selection;
    } cases[] = {
        {u"JScript", u"editor.select(0, 1, 1, 3);", {0, 1, 1, 3}},
        // A caret before the anchor: the editor collapses the selection at the anchor.
        {u"JScript", u"editor.select(2, 4, 0, 2);", {2, 4, 2, 4}},
        // Characters past the end of the line stop at its end.
        {u"JScript", u"editor.select(1, 0, 1, 32000);", {1, 0, 1, 4}},
        {u"JScript", u"editor.select(0, 2);", {0, 2, 0, 2}},
        // A line past the end is the last line.
        {u"JScript", u"editor.select(1, 1, 99, 2);", {1, 1, 2, 2}},
        {u"VBScript", u"editor.select 1, 1, 2, 2", {1, 1, 2, 2}},
        // A range object, as getSelection hands it back.
        {u"VBScript", u"editor.select 0, 0, 0, 3\neditor.select editor.getSelection()", {0, 0, 0, 3}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RunScript(c.language, c.code), "") << vesk::Utf16ToUtf8(c.code);
        const RangeValue got = RangeOf(script_values::Call(editor_, u"getSelection"));
        EXPECT_EQ(got.sl, c.selection.sl) << vesk::Utf16ToUtf8(c.code);
        EXPECT_EQ(got.sc, c.selection.sc) << vesk::Utf16ToUtf8(c.code);
        EXPECT_EQ(got.el, c.selection.el) << vesk::Utf16ToUtf8(c.code);
        EXPECT_EQ(got.ec, c.selection.ec) << vesk::Utf16ToUtf8(c.code);
    }
}

// Three inserts in one script call must come back with one undo. Running it in both languages
// checks that the batch belongs to the script call and not to one engine's way of calling members.
TEST_F(EditorObjectTest, InsertsOfOneScriptCallUndoAsOneStep)
{
    const std::string original = "first\nsecond\nthird";
    for (const char16_t* language : {u"JScript", u"VBScript"}) {
        SCOPED_TRACE(vesk::Utf16ToUtf8(language));
        ASSERT_TRUE(Open(original));
        // The undo stack's top before the script. It differs after the script and is the same
        // again after one undo, which together show that exactly one step was pushed.
        CSourceEditCommand* before = view_->GetUndoTop();
        // Both texts make the same three calls. Character 99 on "third" is clamped to 5, so "C"
        // lands at the line's end, and character 3 of "second" splits it into "sec" and "ond"
        // around the "B".
        const std::u16string code = std::u16string(language) == u"JScript"
                                        ? u"editor.insert(0, 0, 'A'); editor.insert(1, 3, 'B'); editor.insert(2, 99, 'C');"
                                        : u"editor.insert 0, 0, \"A\"\neditor.insert 1, 3, \"B\"\neditor.insert 2, 99, \"C\"";
        EXPECT_EQ(RunScript(language, code), "");
        EXPECT_EQ(DocumentText(), "Afirst\nsecBond\nthirdC");
        ASSERT_NE(view_->GetUndoTop(), before);
        // "Group" is the name a step gets when the script gives none. The update test shows how a
        // script replaces it.
        EXPECT_EQ(CString(view_->GetUndoTop()->GetUndoText()), CString(u"&Undo Group"));
        view_->SendMessage(WM_COMMAND, ID_EDIT_UNDO, 0);
        test::PumpUntilIdle();
        EXPECT_EQ(DocumentText(), original);
        EXPECT_EQ(view_->GetUndoTop(), before);
        // The round gives its Editor back before closing the frame, so the next Open finds editor_
        // free to be written.
        editor_->Release();
        editor_ = nullptr;
        CloseFrame();
    }
}

// The cases build on each other: each insert goes into the text the previous one left, so `after`
// grows down the table and the order of the rows matters. The returned Range covers only the new
// text. "1\r\n2" put at 0,0 adds one line and ends after the "2", so its range is 0,0 to 1,1.
TEST_F(EditorObjectTest, InsertAnswersTheRangeOfTheNewText)
{
    ASSERT_TRUE(Open("ab\ncd"));
    using script_values::I;
    struct Case {
        const char* what;
        long line, character;
        const char16_t* text;
        RangeValue range;
        std::string after;
    } cases[] = {
        {"inside a line", 0, 1, u"X", {0, 1, 0, 2}, "aXb\ncd"},
        {"character past the end", 1, 50, u"Y", {1, 2, 1, 3}, "aXb\ncdY"},
        {"two lines", 0, 0, u"1\r\n2", {0, 0, 1, 1}, "1\n2aXb\ncdY"},
        {"line past the end: a new last line", 9, 4, u"Z", {3, 0, 3, 1}, "1\n2aXb\ncdY\nZ"},
        {"negative line: a new first line", -3, 0, u"N", {0, 0, 0, 1}, "N\n1\n2aXb\ncdY\nZ"},
    };
    for (const Case& c : cases) {
        const auto r = script_values::Call(editor_, u"insert", {I(c.line), I(c.character), CComVariant(c.text)});
        ASSERT_EQ(r.hr, S_OK) << c.what;
        const RangeValue got = RangeOf(r);
        EXPECT_EQ(got.sl, c.range.sl) << c.what;
        EXPECT_EQ(got.sc, c.range.sc) << c.what;
        EXPECT_EQ(got.el, c.range.el) << c.what;
        EXPECT_EQ(got.ec, c.range.ec) << c.what;
        EXPECT_EQ(DocumentText(), c.after) << c.what;
    }
    // Each call outside a script run is its own step: undo takes the last one back only.
    view_->SendMessage(WM_COMMAND, ID_EDIT_UNDO, 0);
    EXPECT_EQ(DocumentText(), "1\n2aXb\ncdY\nZ");
}

// Two kinds of bad request are kept apart here. An argument that is no number raises an error
// naming the member, while a reversed range is a valid call that answers false. Neither may touch
// the text.
TEST_F(EditorObjectTest, BadArgumentsRaiseOrChangeNothing)
{
    ASSERT_TRUE(Open("ab\ncd"));
    using script_values::I;
    const auto noLine = script_values::Call(editor_, u"copy", {CComVariant(u"x")});
    EXPECT_NE(noLine.hr, S_OK);
    // The message is searched for the member's name only, so its other words may vary. A script
    // author needs that name to find the failing call.
    EXPECT_NE(noLine.error.find(u"Editor.copy()"), std::u16string::npos);
    EXPECT_NE(script_values::Call(editor_, u"insert", {CComVariant(u"x"), I(0), CComVariant(u"t")}).hr, S_OK);
    EXPECT_EQ(script_values::Call(editor_, u"remove", {I(1), I(2), I(0), I(0)}).value.boolVal, VARIANT_FALSE);
    EXPECT_EQ(DocumentText(), "ab\ncd");
    // A ten-megabyte text goes in as one unit and comes out as one.
    const std::u16string big(10 * 1024 * 1024, u'x');
    const auto r = script_values::Call(editor_, u"insert", {I(1), I(1), CComVariant(big.c_str())});
    ASSERT_EQ(r.hr, S_OK);
    // The default end of a copy is character 32000.
    EXPECT_EQ(Text(script_values::Call(editor_, u"copy", {I(1)})).size(), 32000u);
    // The line held "cd" before the insert, so its full length is the inserted text plus those two
    // characters. A very large end character is clamped, not wrapped to a negative number.
    EXPECT_EQ(Text(script_values::Call(editor_, u"copy", {I(1), I(0), I(1), I(0x7fffffff)})).size(), big.size() + 2);
    // One undo takes out the whole ten megabytes, which shows the text wasn't cut into several
    // steps.
    view_->SendMessage(WM_COMMAND, ID_EDIT_UNDO, 0);
    EXPECT_EQ(DocumentText(), "ab\ncd");
}

// Both members must refuse before they push anything: an undo entry for an edit that never
// happened would make the user's next undo do nothing or the wrong thing.
TEST_F(EditorObjectTest, RemoveOnADocumentNotEnabledForEditingRaisesAndPushesNothing)
{
    ASSERT_TRUE(Open("ab\ncd"));
    using script_values::I;
    doc_->SetEditable(FALSE);
    CSourceEditCommand* before = view_->GetUndoTop();
    for (const char16_t* member : {u"remove", u"insert"}) {
        // The members take different arguments: remove needs a range of four numbers, insert a
        // place and a text. Both calls are valid apart from the document's state, so the error can
        // only come from the editing flag.
        const auto r = member == std::u16string(u"remove")
                           ? script_values::Call(editor_, member, {I(0), I(0), I(1), I(1)})
                           : script_values::Call(editor_, member, {I(0), I(0), CComVariant(u"x")});
        EXPECT_NE(r.hr, S_OK) << vesk::Utf16ToUtf8(member);
        EXPECT_EQ(r.error, u"Cannot modifiy a file that is not enabled for editing. See the context menu.");
    }
    EXPECT_EQ(view_->GetUndoTop(), before);
    EXPECT_EQ(DocumentText(), "ab\ncd");
    doc_->SetEditable(TRUE);
    // The same remove works once editing is on again, which shows that the flag alone stopped it.
    // From 0,0 to 1,1 it takes "ab", the line break and "c", leaving "d".
    EXPECT_TRUE(script_values::Call(editor_, u"remove", {I(0), I(0), I(1), I(1)}).value.boolVal);
    EXPECT_EQ(DocumentText(), "d");
}

// The scripts a view hands itself to (its events, smart keys, type scripts)
// get the same Editor object the Host answers for it, and the view is found
// again from that object; once the window has gone the object answers its
// defaults, and the view makes no new one.
TEST_F(EditorObjectTest, TheViewHandsItsScriptsItsOwnEditorObject)
{
    ASSERT_TRUE(Open("ab\ncd"));
    // FALSE means no reference is added, so `handed` is never released here. GetScriptEditor below
    // does hand out a reference, and that one is given back right after the comparison.
    IDispatch* handed = view_->GetAutomationDispatch(FALSE);
    EXPECT_EQ(handed, editor_);
    EXPECT_EQ(CEditorsView::FromAutomation(handed), static_cast<CEditorsView*>(view_));
    IDispatch* scripts = view_->GetScriptEditor();
    EXPECT_EQ(scripts, editor_);
    scripts->Release();
    EXPECT_EQ(Text(script_values::Call(handed, u"copy", {script_values::I(1), script_values::I(0), script_values::I(1),
                                                          script_values::I(2)})),
              u"cd");
    CloseFrame();
    // The fixture's reference keeps the Editor object alive past the window, so it can still be
    // asked. It no longer leads to a view, and code that looks a view up this way must expect
    // null.
    EXPECT_EQ(CEditorsView::FromAutomation(editor_), nullptr);
    EXPECT_EQ(script_values::Call(editor_, u"insert", {script_values::I(0), script_values::I(0), CComVariant(u"x")})
                  .value.vt,
              VT_EMPTY);
}

// Scripts may hold an Editor long after its window has closed, so no member may raise or crash
// then. Adding a member to the object means adding its row here with the type and value it gives
// without a window.
TEST_F(EditorObjectTest, EveryMemberAfterCloseAnswersItsDefault)
{
    ASSERT_TRUE(Open("ab\ncd"));
    using script_values::I;
    CloseFrame();
    EXPECT_EQ(static_cast<CXEditor*>(CCmdTarget::FromIDispatch(editor_))->Window(), nullptr);
    // `value` counts only for numbers and booleans; text results must be empty, and for VT_EMPTY
    // the type says it all. The defaults aren't uniform: counts and widths tend to give -1,
    // getCharIndentIndex gives 0, and unlock gives true where the other boolean members give
    // false.
    struct Case {
        const char16_t* member;
        std::vector<CComVariant> args;
        VARTYPE type;
        long value;
    } cases[] = {
        {u"getLineCount", {}, VT_I4, -1},
        {u"getLineLength", {I(0)}, VT_EMPTY, 0},
        {u"select", {I(0), I(0)}, VT_BOOL, 0},
        {u"copy", {I(0)}, VT_EMPTY, 0},
        {u"insert", {I(0), I(0), CComVariant(u"x")}, VT_EMPTY, 0},
        {u"replace", {CComVariant(u"x"), I(0)}, VT_EMPTY, 0},
        {u"remove", {I(0), I(0), I(1), I(1)}, VT_BOOL, 0},
        {u"showSelection", {}, VT_BOOL, 0},
        {u"getIndentLevel", {I(0)}, VT_I4, -1},
        {u"getCharIndentIndex", {I(0)}, VT_I4, 0},
        {u"getScrollPosition", {}, VT_I4, 0},
        {u"lineVisible", {I(0)}, VT_BOOL, 0},
        {u"removeAll", {}, VT_EMPTY, 0},
        {u"append", {CComVariant(u"x")}, VT_EMPTY, 0},
        {u"update", {CComVariant(u"name")}, VT_EMPTY, 0},
        {u"getLastCommandName", {}, VT_BSTR, 0},
        {u"insertKeyDown", {I(35), I(1), I(0)}, VT_BOOL, 0},
        {u"isModified", {}, VT_BOOL, 0},
        {u"modified", {}, VT_BOOL, 0},
        {u"save", {}, VT_EMPTY, 0},
        {u"setActive", {CComVariant(u"name")}, VT_BOOL, 0},
        {u"enableEdit", {CComVariant(false)}, VT_EMPTY, 0},
        {u"visible", {}, VT_BOOL, 0},
        {u"isReadOnly", {}, VT_BOOL, 0},
        {u"scrollTo", {I(1)}, VT_EMPTY, 0},
        {u"getClientData", {I(0)}, VT_EMPTY, 0},
        {u"reformatOnLoad", {}, VT_EMPTY, 0},
        {u"showWindow", {}, VT_BOOL, 0},
        {u"unlock", {}, VT_BOOL, 1},
        {u"getFileEncoding", {}, VT_I4, -1},
        {u"getCharPosition", {I(0)}, VT_EMPTY, 0},
        {u"setFileEncoding", {I(65001)}, VT_I4, -1},
        {u"tabWidth", {}, VT_I4, -1},
        {u"indentWidth", {}, VT_I4, -1},
    };
    for (const Case& c : cases) {
        const auto r = script_values::Call(editor_, c.member, c.args);
        EXPECT_EQ(r.hr, S_OK) << vesk::Utf16ToUtf8(c.member);
        // The type is checked apart from the value, because a script sees a difference between
        // undefined, false and -1 even where a C++ reader would call them all "nothing".
        EXPECT_EQ(V_VT(&r.value), c.type) << vesk::Utf16ToUtf8(c.member);
        if (c.type == VT_I4) EXPECT_EQ(r.value.lVal, c.value);
        if (c.type == VT_BOOL) EXPECT_EQ(r.value.boolVal, c.value ? VARIANT_TRUE : VARIANT_FALSE);
        if (c.type == VT_BSTR) EXPECT_EQ(Text(r), u"");
    }
    // The file's path and name stay with the object.
    EXPECT_EQ(std::filesystem::path(vesk::Utf16ToUtf8(Text(script_values::Call(editor_, u"path")))).filename(),
              "Edit.txt");
    EXPECT_EQ(Text(script_values::Call(editor_, u"name")), u"Edit.txt");
    EXPECT_EQ(Text(script_values::Call(editor_, u"OSFileType")), u"windows");
    // getSelection still hands out a Range after the close, with four zeros in it. The sum tells
    // this from no Range at all, for which RangeOf would give four times -9, that is -36.
    const RangeValue zero = RangeOf(script_values::Call(editor_, u"getSelection"));
    EXPECT_EQ(zero.sl + zero.sc + zero.el + zero.ec, 0);
    EXPECT_EQ(Text(script_values::Call(editor_, u"type")), u"Editor");
}

// The window goes away between two calls of a running script, at a moment the test doesn't
// control. The script must reach its end without an error: whichever member it calls next answers
// its default, and the first undefined copy ends the loop.
TEST_F(EditorObjectTest, AWorkerEditingWhileTheWindowClosesGetsDefaults)
{
    ASSERT_TRUE(Open("one\ntwo\nthree"));
    std::atomic<bool> done{false};
    std::atomic<int> calls{0};
    std::string error;
    std::thread worker([&] {
        {
            // The engine is made, used and closed on the worker, inside its own block. As in
            // RunScript, the flag is set only after the engine has let the Editor go.
            ScriptRun run(u"JScript");
            // No edit batch is opened here, unlike in RunScript. The upper bound of the loop only
            // keeps the test from running forever if copy never answers undefined.
            run.Add(u"editor", editor_);
            // Runs until the window has gone: then copy answers empty.
            if (!run.Run(u"for (var i = 0; i < 100000; ++i) { var t = editor.copy(0);"
                         u" if (t === undefined) break; editor.insert(0, 0, 'x'); }"))
                error = vesk::Utf16ToUtf8(run.errors.back());
        }
        done = true;
    });
    // Let the worker make some edits, then close the window under it.
    test::PumpUntil([&] { return doc_->GetLine(0) && doc_->GetLine(0)->m_nLength > 20; }, 20000);
    CloseFrame();
    // Pumping goes on after the close, because the worker may be in the middle of a call to this
    // thread and still has to let its engine go.
    const bool finished = test::PumpUntil([&] { return done.load(); }, 20000);
    worker.join();
    EXPECT_TRUE(finished);
    EXPECT_EQ(error, "");
    EXPECT_EQ(script_values::Call(editor_, u"getLineCount").value.lVal, -1);
}

// Checks the screen and not just the document: one pixel inside the first line changes when the
// script inserts and selects text there. The first pump settles the painting of the opening, so
// the colour taken before really belongs to the old text.
TEST_F(EditorObjectTest, TheViewShowsAScriptsInsertAndSelection)
{
    ASSERT_TRUE(Open("first line\nsecond line\n"));
    test::PumpUntilIdle();
    const COLORREF before = test::PixelAt(view_->m_hWnd, 60, 8);
    EXPECT_EQ(RunScript(u"JScript", u"editor.insert(0, 0, 'INSERTED '); editor.select(0, 0, 0, 8);"), "");
    test::PumpUntilIdle();
    // The selected new text is painted highlighted where the old text stood.
    EXPECT_NE(test::PixelAt(view_->m_hWnd, 60, 8), before);
    // The picture is kept for people to look at and is compared with nothing. The folder is made
    // first because a fresh build tree doesn't have it.
    const auto dir = std::filesystem::path(VESK_SOURCE_DIR) / "build" / "test" / "snapshots";
    std::filesystem::create_directories(dir);
    ASSERT_TRUE(test::SaveWindowPng(view_->m_hWnd, (dir / "EditorObjectScriptEdit.png").string()));
}

TEST_F(EditorObjectTest, AppendAndRemoveAllWorkAtTheEndsOfTheDocument)
{
    using script_values::I;
    // The ranges follow from where the document ended. "1\r\n22" appended to "ab\ncd" starts at
    // 1,2 behind the "d" and ends at 2,2 behind "22". Anything but text is turned into text first,
    // so the number 42 covers two characters.
    struct Case {
        const char* what;
        std::string original;
        CComVariant text;
        RangeValue range;
        std::string after;
    } cases[] = {
        {"after the last character", "ab\ncd", CComVariant(u"X"), {1, 2, 1, 3}, "ab\ncdX"},
        {"two lines", "ab\ncd", CComVariant(u"1\r\n22"), {1, 2, 2, 2}, "ab\ncd1\n22"},
        // A final line break makes no empty last line.
        {"after a final line break", "ab\n", CComVariant(u"Z"), {0, 2, 0, 3}, "abZ"},
        {"a number as text", "ab", I(42), {0, 2, 0, 4}, "ab42"},
        {"an empty document", "", CComVariant(u"new"), {0, 0, 0, 3}, "new"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case opens its own document, since remove-all below leaves it empty. The round ends
        // with the release and the close that the next Open depends on.
        ASSERT_TRUE(Open(c.original));
        const auto r = script_values::Call(editor_, u"append", {c.text});
        ASSERT_EQ(r.hr, S_OK);
        const RangeValue got = RangeOf(r);
        EXPECT_EQ(got.sl, c.range.sl);
        EXPECT_EQ(got.sc, c.range.sc);
        EXPECT_EQ(got.el, c.range.el);
        EXPECT_EQ(got.ec, c.range.ec);
        EXPECT_EQ(DocumentText(), c.after);
        // An empty text changes nothing and makes no undo step.
        CSourceEditCommand* top = view_->GetUndoTop();
        const auto empty = script_values::Call(editor_, u"append", {CComVariant(u"")});
        // With nothing inserted there is no Range to answer, so the result is empty and not a
        // Range of zero length.
        EXPECT_EQ(V_VT(&empty.value), VT_EMPTY);
        EXPECT_EQ(view_->GetUndoTop(), top);
        // Remove-all empties the document in one undo step.
        EXPECT_EQ(script_values::Call(editor_, u"removeAll").hr, S_OK);
        EXPECT_EQ(DocumentText(), "");
        // An emptied document still has one line, an empty one. Code that walks the lines may
        // count on at least one being there.
        EXPECT_EQ(script_values::Call(editor_, u"getLineCount").value.lVal, 1);
        view_->SendMessage(WM_COMMAND, ID_EDIT_UNDO, 0);
        // This undo brings back the text with the appended part, not the original: each direct
        // call is a step of its own, and only the remove-all is taken back here.
        EXPECT_EQ(DocumentText(), c.after);
        editor_->Release();
        editor_ = nullptr;
        CloseFrame();
    }
}

// Two refusals of append are checked. The first comes from the document's state; the second comes
// from passing the Editor as its own text, which insert refuses too.
TEST_F(EditorObjectTest, AppendOnADocumentNotEnabledForEditingRaises)
{
    ASSERT_TRUE(Open("ab"));
    doc_->SetEditable(FALSE);
    const auto r = script_values::Call(editor_, u"append", {CComVariant(u"x")});
    EXPECT_NE(r.hr, S_OK);
    EXPECT_EQ(r.error, u"Cannot modifiy a file that is not enabled for editing. See the context menu.");
    EXPECT_EQ(DocumentText(), "ab");
    // The editor object itself is no text.
    doc_->SetEditable(TRUE);
    // An Editor given as text stands for that editor's whole text, so giving it to itself would
    // read the document while changing it. The error names the called member, which is why the
    // expected message is put together from the loop variable.
    for (const char16_t* member : {u"append", u"insert"}) {
        const auto self = member == std::u16string(u"append")
                              ? script_values::Call(editor_, member, {CComVariant(editor_)})
                              : script_values::Call(editor_, member, {script_values::I(0), script_values::I(0),
                                                                      CComVariant(editor_)});
        EXPECT_NE(self.hr, S_OK);
        EXPECT_EQ(self.error, u"Cannot use this Editor as data for this Editor in call to Editor." +
                                  std::u16string(member) + u"()");
    }
    EXPECT_EQ(DocumentText(), "ab");
}

// MakeForView gives a new object each time, so the argument isn't the target object even though
// both show the same window. The refusal of one's own object therefore doesn't apply. The text is
// read in full before it goes in: "two" and "one" meet on one line.
TEST_F(EditorObjectTest, AnotherEditorAsTextGivesItsWholeText)
{
    ASSERT_TRUE(Open("one\ntwo"));
    // A second object on the same window stands for another editor.
    IDispatch* other = CXEditor::MakeForView(view_);
    ASSERT_NE(other, nullptr);
    const auto r = script_values::Call(editor_, u"append", {CComVariant(other)});
    EXPECT_EQ(r.hr, S_OK);
    EXPECT_EQ(DocumentText(), "one\ntwoone\ntwo");
    other->Release();
}

// The name given to update replaces "Group" for the whole step, whether the edits come before or
// after the call. A missing or empty name leaves the default. Undoing once must take back all
// edits of the script, and the last command's name is then empty again.
TEST_F(EditorObjectTest, UpdateNamesTheUndoStepOfTheScriptCall)
{
    // `undoText` is the full menu text. Skipping its first six characters, "&Undo ", gives the
    // bare name that getLastCommandName answers, such as "Stamp".
    struct Case {
        const char16_t* language;
        std::u16string code;
        const char16_t* undoText;
    } cases[] = {
        {u"JScript", u"editor.insert(0, 0, 'A'); editor.update('Stamp', false); editor.append('B');", u"&Undo Stamp"},
        // The default pumps the user-interface thread; the name still holds.
        {u"JScript", u"editor.append('B'); editor.update('Stamp');", u"&Undo Stamp"},
        {u"JScript", u"editor.append('B'); editor.update(); editor.update('');", u"&Undo Group"},
        {u"VBScript", u"editor.append \"B\"\neditor.update \"Tidy up\", False", u"&Undo Tidy up"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(vesk::Utf16ToUtf8(c.code));
        ASSERT_TRUE(Open("text"));
        // The script reads the step's name back while its call still runs.
        const std::u16string check =
            std::u16string(c.language) == u"JScript"
                ? u"\nif (editor.getLastCommandName() != '" + std::u16string(c.undoText + 6) +
                      u"') throw new Error('name: ' + editor.getLastCommandName());"
                : u"\nIf editor.getLastCommandName() <> \"" + std::u16string(c.undoText + 6) +
                      u"\" Then Err.Raise 5, , \"name: \" & editor.getLastCommandName()";
        // The added check throws when the name is wrong, so a mismatch shows up as "error: name:
        // ..." where the empty text is expected. It runs before EndEditBatch and so sees the step
        // while it is still open.
        EXPECT_EQ(RunScript(c.language, c.code + check), "");
        ASSERT_NE(view_->GetUndoTop(), nullptr);
        EXPECT_EQ(CString(view_->GetUndoTop()->GetUndoText()), CString(c.undoText));
        EXPECT_EQ(Text(script_values::Call(editor_, u"getLastCommandName")), std::u16string(c.undoText + 6));
        view_->SendMessage(WM_COMMAND, ID_EDIT_UNDO, 0);
        EXPECT_EQ(DocumentText(), "text");
        EXPECT_EQ(Text(script_values::Call(editor_, u"getLastCommandName")), u"");
        editor_->Release();
        editor_ = nullptr;
        CloseFrame();
    }
}

// Each case presses End from the same place with another pair of flags. In "alpha beta" the line
// ends at 10, and the document ends at 1,5. Shift keeps the start at 0,0 and Ctrl picks the
// document's end, so flags that were swapped or merged would fail at least one row.
TEST_F(EditorObjectTest, InsertKeyDownTakesShiftAndCtrlAsTheirOwnFlags)
{
    ASSERT_TRUE(Open("alpha beta\ngamma"));
    using script_values::I;
    constexpr long kEnd = 35; // the End key
    struct Case {
        const char* what;
        bool shift, ctrl;
        RangeValue selection;
    } cases[] = {
        {"End", false, false, {0, 10, 0, 10}},
        {"Shift+End", true, false, {0, 0, 0, 10}},
        {"Ctrl+End", false, true, {1, 5, 1, 5}},
        {"Shift+Ctrl+End", true, true, {0, 0, 1, 5}},
    };
    for (const Case& c : cases) {
        // Puts the caret back to the start. Without this the second case would begin where the
        // first left the caret, and its selection would be empty.
        script_values::Call(editor_, u"select", {I(0), I(0)});
        const auto r = script_values::Call(editor_, u"insertKeyDown",
                                           {I(kEnd), CComVariant(c.shift), CComVariant(c.ctrl)});
        EXPECT_EQ(r.hr, S_OK) << c.what;
        EXPECT_EQ(r.value.boolVal, VARIANT_TRUE) << c.what;
        const RangeValue got = RangeOf(script_values::Call(editor_, u"getSelection"));
        EXPECT_EQ(got.sl, c.selection.sl) << c.what;
        EXPECT_EQ(got.sc, c.selection.sc) << c.what;
        EXPECT_EQ(got.el, c.selection.el) << c.what;
        EXPECT_EQ(got.ec, c.selection.ec) << c.what;
    }
}

// Two measures of indentation are compared. getCharIndentIndex counts leading white space
// characters, so a tab counts as one and the blank line " \t " gives 3. getIndentLevel gives a
// level, of which the test asks only that it is zero without indentation and greater for a leading
// tab.
TEST_F(EditorObjectTest, LinesAnswerTheirIndentation)
{
    ASSERT_TRUE(Open("  two\n\tx\nnone\n \t \n"));
    using script_values::I;
    struct Case {
        long line;
        long charIndent;
        bool exists;
    } cases[] = {{0, 2, true}, {1, 1, true}, {2, 0, true}, {3, 3, true}, {4, 0, false}, {9, 0, false}, {-1, 0, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(script_values::Call(editor_, u"getCharIndentIndex", {I(c.line)}).value.lVal, c.charIndent) << c.line;
        const long level = script_values::Call(editor_, u"getIndentLevel", {I(c.line)}).value.lVal;
        if (c.exists)
            EXPECT_GE(level, 0) << c.line;
        else
            EXPECT_EQ(level, -1) << c.line;
    }
    EXPECT_EQ(script_values::Call(editor_, u"getIndentLevel", {I(2)}).value.lVal, 0);
    EXPECT_GT(script_values::Call(editor_, u"getIndentLevel", {I(1)}).value.lVal, 0);
    const auto bad = script_values::Call(editor_, u"getIndentLevel", {CComVariant(u"x")});
    EXPECT_NE(bad.hr, S_OK);
    EXPECT_NE(bad.error.find(u"Editor.getIndentLevel()"), std::u16string::npos);
}

// The isModified member and the modified property read the same flag, and only the property can be
// set. Writing it changes the document's own flag and nothing in the text, so a script can mark an
// edited document as unchanged.
TEST_F(EditorObjectTest, ModifiedFollowsEditsAndCanBeCleared)
{
    ASSERT_TRUE(Open("ab"));
    using script_values::I;
    EXPECT_EQ(script_values::Call(editor_, u"isModified").value.boolVal, VARIANT_FALSE);
    EXPECT_EQ(script_values::Call(editor_, u"modified").value.boolVal, VARIANT_FALSE);
    script_values::Call(editor_, u"append", {CComVariant(u"c")});
    EXPECT_EQ(script_values::Call(editor_, u"isModified").value.boolVal, VARIANT_TRUE);
    EXPECT_EQ(script_values::Call(editor_, u"modified").value.boolVal, VARIANT_TRUE);
    // DISPATCH_PROPERTYPUT makes this an assignment, as `editor.modified = false` in a script. The
    // plain calls above read the same name.
    EXPECT_EQ(script_values::Call(editor_, u"modified", {CComVariant(false)}, DISPATCH_PROPERTYPUT).hr, S_OK);
    EXPECT_FALSE(doc_->IsModified());
    EXPECT_EQ(script_values::Call(editor_, u"isModified").value.boolVal, VARIANT_FALSE);
    EXPECT_EQ(script_values::Call(editor_, u"modified", {CComVariant(true)}, DISPATCH_PROPERTYPUT).hr, S_OK);
    EXPECT_TRUE(doc_->IsModified());
    EXPECT_EQ(Text(script_values::Call(editor_, u"name")), u"Edit.txt");
    EXPECT_EQ(CString(Text(script_values::Call(editor_, u"path")).c_str()), doc_->GetPathName());
    // The selection highlight hides and shows on request; the answer is the flag.
    EXPECT_EQ(script_values::Call(editor_, u"showSelection", {CComVariant(false)}).value.boolVal, VARIANT_FALSE);
    EXPECT_EQ(script_values::Call(editor_, u"showSelection").value.boolVal, VARIANT_TRUE);
    EXPECT_EQ(script_values::Call(editor_, u"lineVisible", {I(0)}).value.boolVal, VARIANT_TRUE);
    EXPECT_EQ(script_values::Call(editor_, u"lineVisible", {I(5)}).value.boolVal, VARIANT_FALSE);
    EXPECT_EQ(script_values::Call(editor_, u"getScrollPosition").value.lVal, 0);
}

// The cases form a chain: `before` is the state the previous row left. The document starts
// enabled, so the first row answers true; the second disables again and answers false. Reordering
// the rows breaks the expectations.
TEST_F(EditorObjectTest, EnableEditSwitchesEditingAndAnswersTheOldFlag)
{
    ASSERT_TRUE(Open("ab"));
    using script_values::I;
    EXPECT_EQ(script_values::Call(editor_, u"visible").value.boolVal, VARIANT_TRUE);
    struct Case {
        std::vector<CComVariant> args;
        bool before, readOnlyAfter;
    } cases[] = {
        {{CComVariant(false)}, true, true},
        {{CComVariant(false)}, false, true},
        {{}, false, false}, // enabling is the default
        {{I(0)}, true, true},
        {{CComVariant(true)}, false, false},
    };
    for (const Case& c : cases) {
        const auto r = script_values::Call(editor_, u"enableEdit", c.args);
        ASSERT_EQ(V_VT(&r.value), VT_BOOL);
        EXPECT_EQ(r.value.boolVal != VARIANT_FALSE, c.before);
        EXPECT_EQ(script_values::Call(editor_, u"isReadOnly").value.boolVal != VARIANT_FALSE, c.readOnlyAfter);
        // The document is asked as well as the script member, so the member can't pass by only
        // remembering the last value it was given.
        EXPECT_EQ(doc_->IsReadOnly() != FALSE, c.readOnlyAfter);
    }
    script_values::Call(editor_, u"enableEdit", {CComVariant(false)});
    EXPECT_NE(script_values::Call(editor_, u"append", {CComVariant(u"x")}).hr, S_OK);
    EXPECT_EQ(DocumentText(), "ab");
}

// Trim changes the Range it is given and leaves the text alone. From 0,4 to 2,2 the start passes
// two spaces, the line end, the tab and another line end and stops at 2,0, while the end stays
// behind the "--", which isn't in the default set. With "-" as the set, "--cd--" shrinks to 2,2
// and 2,4.
TEST_F(EditorObjectTest, TrimMovesTheRangePastTheCharactersOfTheSet)
{
    ASSERT_TRUE(Open("  ab  \n\t\n--cd--"));
    struct Case {
        const char* what;
        RangeValue range;
        std::vector<CComVariant> characters;
        RangeValue trimmed;
    } cases[] = {
        {"spaces of one line", {0, 0, 0, 6}, {}, {0, 2, 0, 4}},
        // Line ends and the tab of the empty line belong to the default set.
        {"across lines", {0, 4, 2, 2}, {}, {2, 0, 2, 2}},
        {"own characters", {2, 0, 2, 6}, {CComVariant(u"-")}, {2, 2, 2, 4}},
        {"nothing to trim", {0, 2, 0, 4}, {}, {0, 2, 0, 4}},
    };
    for (const Case& c : cases) {
        auto* range = new CXRange(c.range.sl, c.range.sc, c.range.el, c.range.ec);
        // The variant holds a reference of its own to the Range. The optional set of characters
        // follows only in cases that name one, so the others test the default set.
        std::vector<CComVariant> args{CComVariant(range->GetIDispatch(FALSE))};
        args.insert(args.end(), c.characters.begin(), c.characters.end());
        EXPECT_EQ(script_values::Call(editor_, u"trim", args).hr, S_OK) << c.what;
        EXPECT_EQ(range->m_nStartLine, c.trimmed.sl) << c.what;
        EXPECT_EQ(range->m_nStartChar, c.trimmed.sc) << c.what;
        EXPECT_EQ(range->m_nEndLine, c.trimmed.el) << c.what;
        EXPECT_EQ(range->m_nEndChar, c.trimmed.ec) << c.what;
        // The variants let go of the Range before its creator does, so the release below is the
        // last one. The fields have been read by then and mustn't be touched afterwards.
        args.clear();
        range->ExternalRelease();
    }
    EXPECT_EQ(DocumentText(), "  ab  \n\t\n--cd--");
    const auto noRange = script_values::Call(editor_, u"trim", {script_values::I(3)});
    EXPECT_NE(noRange.hr, S_OK);
    EXPECT_NE(noRange.error.find(u"Editor.trim()"), std::u16string::npos);
    EXPECT_EQ(Text(script_values::Call(editor_, u"getClientData", {script_values::I(2)})), u"--cd--");
    const auto noLine = script_values::Call(editor_, u"getClientData", {script_values::I(7)});
    EXPECT_EQ(V_VT(&noLine.value), VT_EMPTY);
}

// Settings of two owners are checked together: the code page is the document's, while the tab
// width is also read straight from the view's tab settings.
TEST_F(EditorObjectTest, FileSettingsReadAndChangeTheDocumentAndTheView)
{
    ASSERT_TRUE(Open("ab"));
    using script_values::I;
    // The program names the code pages of the machine as it starts.
    SetCodePageName(1252, u"1252 - Latin 1 (US, Western Europe)");
    const int codePage = doc_->m_nCodePage;
    EXPECT_EQ(script_values::Call(editor_, u"getFileEncoding").value.lVal, codePage);
    // setFileEncoding answers the code page that was in use before, so a script can put it back
    // later. A negative number is refused with -1 and no error, but a number that names no code
    // page raises; both leave the document's page as it was.
    EXPECT_EQ(script_values::Call(editor_, u"setFileEncoding", {I(1252)}).value.lVal, codePage);
    EXPECT_EQ(doc_->m_nCodePage, 1252);
    EXPECT_EQ(script_values::Call(editor_, u"setFileEncoding", {I(-5)}).value.lVal, -1);
    const auto bad = script_values::Call(editor_, u"setFileEncoding", {I(31999)});
    EXPECT_NE(bad.hr, S_OK);
    EXPECT_EQ(bad.error, u"File encoding 31999 is not valid on this machine.");
    EXPECT_EQ(doc_->m_nCodePage, 1252);

    // What is written and what is read back may differ: names are taken in any letter case and
    // read back in lower case, and "dos" is another word for "windows".
    struct LineEnds {
        const char16_t* set;
        const char16_t* get;
    } lineEnds[] = {{u"UNIX", u"unix"}, {u"Mac", u"mac"}, {u"windows", u"windows"}, {u"dos", u"windows"}};
    for (const LineEnds& c : lineEnds) {
        EXPECT_EQ(script_values::Call(editor_, u"OSFileType", {CComVariant(c.set)}, DISPATCH_PROPERTYPUT).hr, S_OK);
        EXPECT_EQ(Text(script_values::Call(editor_, u"OSFileType")), c.get) << vesk::Utf16ToUtf8(c.set);
    }

    // Widths from 1 to 36 are taken as they are and anything else becomes 4. The row before the
    // bad ones sets 36, so a width of 4 afterwards shows a fallback to the default and not a write
    // that was ignored.
    struct Widths {
        long set, got;
    } widths[] = {{8, 8}, {1, 1}, {36, 36}, {0, 4}, {37, 4}, {-2, 4}};
    for (const char16_t* member : {u"tabWidth", u"indentWidth"}) {
        for (const Widths& c : widths) {
            EXPECT_EQ(script_values::Call(editor_, member, {I(c.set)}, DISPATCH_PROPERTYPUT).hr, S_OK);
            EXPECT_EQ(script_values::Call(editor_, member).value.lVal, c.got)
                << vesk::Utf16ToUtf8(member) << " " << c.set;
        }
    }
    EXPECT_EQ(view_->GetTabSettings()[EditorTabSettings::tabWidth], 4);
    // The two widths are separate settings.
    script_values::Call(editor_, u"tabWidth", {I(6)}, DISPATCH_PROPERTYPUT);
    EXPECT_EQ(script_values::Call(editor_, u"indentWidth").value.lVal, 4);
    EXPECT_EQ(view_->GetTabSettings()[EditorTabSettings::tabWidth], 6);
}

// The answer is an empty Range, a caret position. Points outside the text go to the nearest place:
// x = 5000 on the first line gives its end at 0,5, and a point far below gives the end of the last
// line at 1,2.
TEST_F(EditorObjectTest, GetCharPositionAnswersAnEmptyRangeUnderAPoint)
{
    ASSERT_TRUE(Open("alpha\nbe"));
    struct Case {
        const char* what;
        long x, y;
        RangeValue range;
    } cases[] = {
        {"top left", 0, 0, {0, 0, 0, 0}},
        {"far right of the first line", 5000, 8, {0, 5, 0, 5}},
        {"far below the last line", 5000, 3000, {1, 2, 1, 2}},
    };
    for (const Case& c : cases) {
        auto* point = new CXPoint(c.x, c.y);
        std::vector<CComVariant> args{CComVariant(point->GetIDispatch(FALSE))};
        const RangeValue got = RangeOf(script_values::Call(editor_, u"getCharPosition", args));
        EXPECT_EQ(got.sl, c.range.sl) << c.what;
        EXPECT_EQ(got.sc, c.range.sc) << c.what;
        EXPECT_EQ(got.el, c.range.el) << c.what;
        EXPECT_EQ(got.ec, c.range.ec) << c.what;
        // As with trim, the variant's reference to the object goes first and the creator's
        // reference last.
        args.clear();
        point->ExternalRelease();
    }
    // Anything but a Point has no position.
    const auto none = script_values::Call(editor_, u"getCharPosition", {script_values::I(3)});
    EXPECT_EQ(V_VT(&none.value), VT_EMPTY);
}

namespace {
// Where a FindData's match and next start lie, as the scripts below write them.
const char16_t kJsAt[] = u"function at(d) { var r = d.range; return r.startLineIndex + ',' + r.startCharIndex + '-' +"
                         u" r.endLineIndex + ',' + r.endCharIndex; }\n"
                         u"function next(d) { return d.startLineIndex + ',' + d.startCharIndex; }\n";
// The VBScript form of `at`, put in front of each VBScript case. It has no counterpart of `next`,
// so those cases write the next start out themselves.
const char16_t kVbAt[] = u"Function At(d)\n Set r = d.range\n At = r.startLineIndex & \",\" & r.startCharIndex & \"-\" &"
                         u" r.endLineIndex & \",\" & r.endCharIndex\nEnd Function\n";
} // namespace

// A FindData carries a search from call to call: findFirst makes it, findNext moves it to the next
// match, and replace, remove and getNextWord both use and update it. The scripts write down the
// match and the place where the next search starts, since a wrong next start would find the same
// match again or skip one.
TEST_F(EditorObjectTest, SearchesFindGoOnAndEditTheirMatches)
{
    // The arguments of findFirst can be read off the rows: text, line, character, forward, match
    // case, expression, replacement. In findFirstEx the sixth argument asks for whole words, so
    // "foobar foo" is found at 0,7 and not at 0,0. The script loops also count to ten, so a search
    // that never ends fails with wrong output instead of hanging.
    struct Case {
        const char* what;
        std::string text;
        const char16_t* language;
        std::u16string code;
        // The items are compared as a whole list, so an extra match fails as surely as a missing
        // one. After a replace the next start lies behind the new text: "X" in place of the match
        // at 0,0 gives 0,1. After a remove it is the place of the removed text, 0,4.
        std::vector<std::string> out;
        std::string after;
    } cases[] = {
        {"forward, then findNext to the end", "foo bar\nfoo\nbaz foo", u"JScript",
         u"var d = editor.findFirst('foo', 0, 1); out.addTail(at(d)); var n = 0;"
         u" while (editor.findNext(d) && ++n < 10) out.addTail(at(d)); out.addTail(String(d.found));",
         {"1,0-1,3", "2,4-2,7", "false"}, "foo bar\nfoo\nbaz foo"},
        {"backward: the next start is the match's start", "foo bar\nfoo\nbaz foo", u"JScript",
         u"var d = editor.findFirst('foo', 2, 7, false); out.addTail(at(d) + ' ' + next(d)); var n = 0;"
         u" while (editor.findNext(d) && ++n < 10) out.addTail(at(d));",
         {"2,4-2,7 2,4", "1,0-1,3", "0,0-0,3"}, "foo bar\nfoo\nbaz foo"},
        // The expression layer reports no empty match: a pattern that could
        // match nothing finds text only, and the walk ends.
        {"patterns that could match nothing", "ab\nxx\ncx", u"JScript",
         u"var d = editor.findFirst('x*', 0, 0, true, true, true); out.addTail(at(d) + ' ' + next(d)); var n = 0;"
         u" while (editor.findNext(d) && ++n < 10) out.addTail(at(d)); out.addTail(String(editor.findFirst('^', 0, 0,"
         u" true, true, true)));",
         {"1,0-1,2 1,2", "2,1-2,2", "undefined"}, "ab\nxx\ncx"},
        {"whole words only", "foobar foo", u"JScript",
         u"out.addTail(at(editor.findFirstEx('foo', 0, 0, true, true, true)));", {"0,7-0,10"}, "foobar foo"},
        {"replace each match without case", "foo bar\nFoo\nbaz fOO", u"VBScript",
         u"Set d = editor.findFirst(\"FOO\", 0, 0, True, False)\n"
         u"Do While d.found\n"
         u" Set r = editor.replace(\"X\", d)\n"
         u" out.addTail r.startLineIndex & \",\" & r.startCharIndex & \" next \" & d.startLineIndex & \",\" & "
         u"d.startCharIndex\n"
         u" If Not editor.findNext(d) Then Exit Do\n"
         u"Loop",
         {"0,0 next 0,1", "1,0 next 1,1", "2,4 next 2,5"}, "X bar\nX\nbaz X"},
        {"remove a match; a spent FindData removes nothing", "foo bar\nfoo", u"VBScript",
         u"Set d = editor.findFirst(\"bar\", 0, 0)\n"
         u"out.addTail CStr(editor.remove(d))\n"
         u"out.addTail d.startLineIndex & \",\" & d.startCharIndex\n"
         u"out.addTail CStr(editor.findNext(d))\n"
         u"out.addTail CStr(editor.remove(d))\n"
         u"out.addTail TypeName(editor.replace(\"Y\", d))",
         {"True", "0,4", "False", "False", "Empty"}, "foo \nfoo"},
        {"an expression's groups and replacement", "mail ann@host now", u"JScript",
         u"var d = editor.findFirst('(\\\\w+)@(\\\\w+)', 0, 0, true, true, true, '$2 at $1');"
         u" out.addTail(d.getReplaceValue()); var s = d.getSubRange(2);"
         u" out.addTail(s.startCharIndex + '-' + s.endCharIndex); out.addTail(String(d.getSubRange(10)));"
         u" out.addTail(String(d.regularExpression)); editor.replace(d.getReplaceValue(), d);",
         {"host at ann", "9-13", "undefined", "true"}, "mail host at ann now"},
        {"next words with the default delimiters", "  foo  bar", u"VBScript",
         u"Set d = editor.findFirst(\"f\", 0, 0)\n"
         u"d.startCharIndex = 0\n"
         u"out.addTail editor.getNextWord(d)\n"
         u"out.addTail At(d) & \" \" & d.startCharIndex\n"
         u"out.addTail editor.getNextWord(d)\n"
         u"out.addTail TypeName(editor.getNextWord(d))",
         {"foo", "0,2-0,5 5", "bar", "Empty"}, "  foo  bar"},
        {"not found, anything but a FindData, huge positions", "foo bar\nfoo", u"JScript",
         u"out.addTail(String(editor.findFirst('zzz', 0, 0))); out.addTail(String(editor.findNext(42)));"
         u" out.addTail(String(editor.findFirst('foo', 99999999, -5)));"
         u" out.addTail(at(editor.findFirst('foo', 99999999, 99999999, false)));"
         u" out.addTail(at(editor.findFirst('foo', -7, -7)));",
         {"undefined", "false", "undefined", "1,0-1,3", "0,0-0,3"}, "foo bar\nfoo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Open(c.text));
        // The helper functions come first so that the case's code can call them. The type of the
        // first operand makes the two character arrays decay to pointers, which the conditional
        // needs because their lengths differ.
        const std::u16string code = (std::u16string(c.language) == u"JScript" ? kJsAt : kVbAt) + c.code;
        EXPECT_EQ(RunCollecting(c.language, code), c.out);
        EXPECT_EQ(DocumentText(), c.after);
        // The edits of the script call undo as one step.
        if (c.after != c.text) {
            // Cases that only search must not be undone, since there is no step of theirs to take
            // back.
            view_->SendMessage(WM_COMMAND, ID_EDIT_UNDO, 0);
            EXPECT_EQ(DocumentText(), c.text);
        }
        editor_->Release();
        editor_ = nullptr;
        CloseFrame();
    }
}

// The errors are compared in full, with the "error: " that RunScript puts in front. An empty key
// is reported under findFirstEx even when the script called findFirst, so the name in that message
// isn't always the name in the script.
TEST_F(EditorObjectTest, BadSearchesRaiseTheirErrors)
{
    ASSERT_TRUE(Open("foo(bar)"));
    struct Case {
        const char16_t* language;
        std::u16string code;
        std::string error;
    } cases[] = {
        {u"JScript", u"editor.findFirst('', 0, 0);", "error: Search key must not be empty in Editor.findFirstEx()"},
        {u"VBScript", u"editor.findFirstEx \"\", 0, 0", "error: Search key must not be empty in Editor.findFirstEx()"},
        {u"JScript", u"editor.findFirst('(', 0, 0, true, true, true);",
         "error: Invalid regular expression in Editor.findFirst()"},
        {u"JScript", u"editor.getNextWord(42);",
         "error: Invalid parameter 1 in call to Editor.getNextWord(). Expected FindData object."},
    };
    for (const Case& c : cases) EXPECT_EQ(RunScript(c.language, c.code), c.error) << vesk::Utf16ToUtf8(c.code);
    // A missing position names the parameter and the member.
    const std::string missing = RunScript(u"JScript", u"editor.findFirst('foo');");
    // Only the parameter's number and the member's name are looked for, as the position is the
    // second argument and was left out.
    EXPECT_NE(missing.find("2"), std::string::npos) << missing;
    EXPECT_NE(missing.find("Editor.findFirst()"), std::string::npos) << missing;
    EXPECT_EQ(DocumentText(), "foo(bar)");
}

// The Range covers the "(" at character 1. Its partner is the ")" at character 7, so the search
// must pass over the bracket pair at 3 and 5 that lies between them.
TEST_F(EditorObjectTest, MatchingDelimitersAnswerTheirPartner)
{
    ASSERT_TRUE(Open("a(b[c]d)e"));
    using script_values::I;
    auto* range = new CXRange(0, 1, 0, 2);
    const auto r = script_values::Call(editor_, u"findMatchingDelimiter", {CComVariant(range->GetIDispatch(FALSE))});
    // The argument's own reference ended with the statement above, so the test gives up the Range
    // here. The answer is another object and stays usable.
    range->ExternalRelease();
    const RangeValue got = RangeOf(r);
    EXPECT_EQ(got.sl, 0);
    EXPECT_EQ(got.sc, 7);
    const auto empty = script_values::Call(editor_, u"findMatchingDelimeter", {CComVariant(u"")});
    EXPECT_EQ(V_VT(&empty.value), VT_EMPTY);
}

namespace {
// Stands in for the main window: records the requests that reach it and
// answers them with 0.
class MainWindowStandIn : public CFrameWnd {
public:
    // The three numbers as they arrived. Pointers in them belong to the sender and may be dead
    // once the request has been answered, so tests compare them with known addresses and never
    // follow them.
    struct Request {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    // Messages from WM_APP upwards are recorded and answered with 0, and window messages below
    // that go to the frame as usual. The 0 matters to the tests: it reads as "no document opened",
    // "not renamed" or "no value given", which drives the failure and default paths of the Editor.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message >= WM_APP) {
            // Held for the whole block, so one lock covers the request and the text or rectangle
            // copied with it. Seen and Output take the same lock to read them.
            std::lock_guard lock(seenLock);
            seen.push_back({message, wParam, lParam});
            // Texts are the sender's: kept while it waits.
            if (message == UM_OPEN_DOCUMENT && lParam) openedPaths.emplace_back(reinterpret_cast<LPCTSTR>(lParam));
            // Copied by value for the same reason as the path above: the pointer in the recorded
            // request is of no use later.
            if (message == UM_SET_WINDOW_RECT && lParam) rects.push_back(*reinterpret_cast<const RECT*>(lParam));
            if (message == UM_APPEND_OUTPUT && lParam)
                output += vesk::Utf16ToUtf8(static_cast<LPCTSTR>(reinterpret_cast<const OutputRequest*>(lParam)->text));
            return 0;
        }
        return CFrameWnd::WindowProc(message, wParam, lParam);
    }
    // Gives a copy and leaves the record as it is, so asking twice gives the same answer. Tests
    // that count requests in a loop clear `seen` themselves between rounds.
    std::vector<Request> Seen(UINT message)
    {
        std::lock_guard lock(seenLock);
        std::vector<Request> out;
        for (const Request& r : seen)
            if (r.message == message) out.push_back(r);
        return out;
    }
    std::mutex seenLock;
    std::vector<Request> seen;
    std::vector<std::u16string> openedPaths;
    std::vector<RECT> rects; // of the window-rectangle requests
    std::string output; // the output lines that reached it
};

class EditorFileTest : public EditorObjectTest {
protected:
    // The main window is made after the base fixture is ready and is then published in
    // g_pMainFrame, where the code under test looks for it. Tests can then see what an Editor asks
    // of the main window without a real one.
    void SetUp() override
    {
        EditorObjectTest::SetUp();
        main_ = new MainWindowStandIn;
        ASSERT_TRUE(main_->Create(nullptr, u"Main", WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 200)));
        g_pMainFrame = main_;
        SetOutputSink([this](const OutputRequest& r, WPARAM) {
            std::lock_guard lock(outLock_);
            out_ += vesk::Utf16ToUtf8(static_cast<LPCTSTR>(r.text));
        });
    }
    void TearDown() override
    {
        // The sink holds a pointer to this fixture, so it is removed before the fixture goes. The
        // global pointer is cleared before the window is destroyed, so nothing can send to a
        // window that is on its way out. The frame isn't deleted here, since an MFC frame window
        // deletes itself when it is destroyed.
        SetOutputSink(nullptr);
        g_pMainFrame = nullptr;
        if (main_) main_->DestroyWindow();
        main_ = nullptr;
        EditorObjectTest::TearDown();
    }
    // Takes the collected lines and leaves the store empty, so the next read has only what was
    // written since. A test that wants to check a line must keep the result of its one call.
    std::string Output()
    {
        std::lock_guard lock(main_->seenLock);
        return std::exchange(main_->output, std::string());
    }
    // The C++ object behind the script pointer, borrowed: no reference is added, and it is valid
    // only while editor_ is.
    CXEditor* Object() const { return static_cast<CXEditor*>(CCmdTarget::FromIDispatch(editor_)); }
    MainWindowStandIn* main_ = nullptr;
    std::mutex outLock_;
    std::string out_;
};
} // namespace

// Both members detach the Editor from its window and keep the path. They differ in when the view
// is closed: close asks for it in every case, release only if no other Editor uses the view. The
// request carries "save" in the low word and "ask" in the high word, so close(true, true) sends
// MAKEWPARAM(1, 1).
TEST_F(EditorFileTest, CloseAndReleaseDetachAndCloseTheViewWhenNobodyElseUsesIt)
{
    // `otherClient` is a second Editor made for the same view. For a hidden window the "ask" flag
    // is dropped, because a question about a window the user can't see would make no sense, and
    // MAKEWPARAM(1, 0) is sent.
    struct Case {
        const char* what;
        const char16_t* member;
        std::vector<CComVariant> args;
        bool hidden;
        bool otherClient;
        bool closes;
        WPARAM wParam; // of the close request
    } cases[] = {
        {"close saves by default", u"close", {}, false, false, true, MAKEWPARAM(1, 0)},
        {"close without saving", u"close", {CComVariant(false)}, false, false, true, MAKEWPARAM(0, 0)},
        {"close asking", u"close", {CComVariant(true), CComVariant(true)}, false, false, true, MAKEWPARAM(1, 1)},
        {"a hidden window never asks", u"close", {CComVariant(true), CComVariant(true)}, true, false, true,
         MAKEWPARAM(1, 0)},
        {"close with another client", u"close", {}, false, true, true, MAKEWPARAM(1, 0)},
        {"release alone", u"release", {}, false, false, true, MAKEWPARAM(1, 0)},
        {"release with another client", u"release", {}, false, true, false, 0},
        {"release of a hidden window nobody else uses", u"release", {}, true, false, true, MAKEWPARAM(1, 0)},
        {"release of a hidden window another client uses", u"release", {}, true, true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Open("ab\ncd"));
        IDispatch* other = c.otherClient ? CXEditor::MakeForView(view_) : nullptr;
        // Hidden after the Editor objects exist, so only the state at the time of the call
        // decides.
        if (c.hidden) frame_->ShowWindow(SW_HIDE);
        const CString path = doc_->GetPathName();
        const auto r = script_values::Call(editor_, c.member, c.args);
        EXPECT_EQ(r.hr, S_OK);
        EXPECT_EQ(r.value.boolVal, VARIANT_TRUE);
        EXPECT_EQ(Object()->Window(), nullptr);
        EXPECT_EQ(Object()->GetPathName(), path);
        const auto closes = main_->Seen(UM_CLOSE_VIEW);
        ASSERT_EQ(closes.size(), c.closes ? 1u : 0u);
        if (c.closes) {
            EXPECT_EQ(closes[0].wParam, c.wParam);
            EXPECT_EQ(closes[0].lParam, reinterpret_cast<LPARAM>(view_));
        }
        // Detached: the same member again forgets the path and answers false.
        EXPECT_EQ(script_values::Call(editor_, c.member).value.boolVal, VARIANT_FALSE);
        EXPECT_EQ(Object()->GetPathName(), CString());
        // A repeated call on a detached object sends nothing. Without this a script calling close
        // twice could close a view that somebody else has opened in the meantime.
        EXPECT_EQ(main_->Seen(UM_CLOSE_VIEW).size(), closes.size());
        if (other) other->Release();
        // The count for the next round starts at zero. The second Editor was released just before,
        // so what its release may send isn't counted there either.
        main_->seen.clear();
        editor_->Release();
        editor_ = nullptr;
        CloseFrame();
    }
}

// The Editor the view hands its own event scripts is no user of the window:
// another script's Editor released as the last one closes it, shown or hidden.
TEST_F(EditorFileTest, TheViewsOwnEditorDoesNotKeepTheWindowInUse)
{
    for (const bool hidden : {false, true}) {
        SCOPED_TRACE(hidden ? "hidden" : "shown");
        ASSERT_TRUE(Open("ab\ncd")); // the view's own Editor, as its event scripts get it
        // This is the only Editor in the round that counts as a user of the window. Its release
        // must therefore close the view although the fixture still holds the view's own object.
        IDispatch* script = CXEditor::MakeForView(view_);
        if (hidden) frame_->ShowWindow(SW_HIDE);
        EXPECT_EQ(script_values::Call(script, u"release").value.boolVal, VARIANT_TRUE);
        EXPECT_EQ(main_->Seen(UM_CLOSE_VIEW).size(), 1u);
        // The view's own Editor still reaches the window.
        EXPECT_NE(Object()->Window(), nullptr);
        script->Release();
        main_->seen.clear();
        editor_->Release();
        editor_ = nullptr;
        CloseFrame();
    }
}

// Differs from the test after CloseFrame: here the script closed its Editor while the window still
// exists. A member that finds the window some other way than through the object would now change
// it, and the checks after the loop would show that.
TEST_F(EditorFileTest, AfterCloseEveryMemberAnswersItsDefaultAndSendsNothing)
{
    ASSERT_TRUE(Open("ab\ncd"));
    using script_values::I;
    ASSERT_EQ(script_values::Call(editor_, u"close", {CComVariant(false)}).value.boolVal, VARIANT_TRUE);
    // The window is still there (the stand-in closes nothing): nothing may reach it.
    ASSERT_TRUE(::IsWindow(view_->m_hWnd));
    // The undo top and the caret are taken before the calls. Together with the text, the modified
    // flag and the post-save action they cover what the members in the table could have changed.
    CSourceEditCommand* undoTop = view_->GetUndoTop();
    const TextPosition caret = view_->GetSelectionEndLine();
    // Drops the close request itself, so what is found at the end came from the table's calls
    // alone.
    main_->seen.clear();
    // Only success and the type are checked per row. The row for release comes last on purpose:
    // called on a detached object it also forgets the stored path, and the open after the loop
    // relies on having no file to go back to.
    struct Case {
        const char16_t* member;
        std::vector<CComVariant> args;
        VARTYPE type;
    } cases[] = {
        {u"insert", {I(0), I(0), CComVariant(u"x")}, VT_EMPTY},
        {u"replace", {CComVariant(u"x"), I(0)}, VT_EMPTY},
        {u"remove", {I(0), I(0), I(1), I(1)}, VT_BOOL},
        {u"append", {CComVariant(u"x")}, VT_EMPTY},
        {u"removeAll", {}, VT_EMPTY},
        {u"select", {I(1), I(1)}, VT_BOOL},
        {u"findFirst", {CComVariant(u"a"), I(0), I(0)}, VT_EMPTY},
        {u"findNext", {I(0)}, VT_BOOL},
        {u"getNextWord", {I(0)}, VT_EMPTY},
        {u"findMatchingDelimiter", {CComVariant(u"(")}, VT_EMPTY},
        {u"lock", {}, VT_BOOL},
        {u"rename", {CComVariant(u"other.txt")}, VT_BOOL},
        {u"save", {}, VT_EMPTY},
        {u"setActive", {}, VT_BOOL},
        {u"modified", {}, VT_BOOL},
        {u"isReadOnly", {}, VT_BOOL},
        {u"newBookmark", {I(1)}, VT_EMPTY},
        {u"getBookmarkCount", {}, VT_I4},
        {u"newBlock", {}, VT_EMPTY},
        {u"getBlockCount", {}, VT_I4},
        {u"getBlockList", {}, VT_EMPTY},
        {u"removeAllBlocks", {}, VT_EMPTY},
        {u"setBreakpoint", {I(1)}, VT_EMPTY},
        {u"getBreakpoint", {I(1)}, VT_EMPTY},
        {u"clearBreakpoint", {I(1)}, VT_BOOL},
        {u"addKeyword", {CComVariant(u"word")}, VT_EMPTY},
        {u"findNextDelimiters", {CComVariant(u"a"), CComVariant(u"b"), I(0), I(0)}, VT_EMPTY},
        {u"getSmartIndentLevel", {I(0)}, VT_I4},
        {u"getKeywordList", {I(0)}, VT_EMPTY},
        {u"exportData", {CComVariant(u"export.js")}, VT_BSTR},
        {u"getHtmlTag", {I(0), I(0)}, VT_EMPTY},
        {u"getXMLNodeRange", {I(0)}, VT_EMPTY},
        {u"oldPath", {}, VT_BSTR},
        {u"setPostSaveAction", {CComVariant(u"after.js")}, VT_EMPTY},
        {u"setWindowSize", {I(10), I(40)}, VT_EMPTY},
        {u"getDocumentTemplate", {}, VT_EMPTY},
        {u"release", {}, VT_BOOL},
    };
    for (const Case& c : cases) {
        const auto r = script_values::Call(editor_, c.member, c.args);
        EXPECT_EQ(r.hr, S_OK) << vesk::Utf16ToUtf8(c.member);
        EXPECT_EQ(V_VT(&r.value), c.type) << vesk::Utf16ToUtf8(c.member);
    }
    EXPECT_EQ(DocumentText(), "ab\ncd");
    EXPECT_TRUE(doc_->m_strMirrorTarget.IsEmpty());
    EXPECT_EQ(view_->GetUndoTop(), undoTop);
    EXPECT_TRUE(TextPosIsEqual(view_->GetSelectionEndLine(), caret));
    EXPECT_FALSE(doc_->IsModified());
    // Only release's idle request reaches the main window; no close, save or rename.
    for (const auto& request : main_->seen) EXPECT_EQ(request.message, UM_RUN_IDLE_UPDATE);
    // Nothing stored: open has no file to go back to.
    EXPECT_EQ(script_values::Call(editor_, u"open").value.boolVal, VARIANT_FALSE);
}

TEST_F(EditorFileTest, OpenGoesBackToTheStoredFileOrRaises)
{
    ASSERT_TRUE(Open("ab"));
    ASSERT_EQ(script_values::Call(editor_, u"close").value.boolVal, VARIANT_TRUE);
    // The stand-in opens no document: the member says so.
    const auto r = script_values::Call(editor_, u"open");
    EXPECT_NE(r.hr, S_OK);
    EXPECT_EQ(r.error, u"Too many files are open");
    const auto opens = main_->Seen(UM_OPEN_DOCUMENT);
    ASSERT_EQ(opens.size(), 1u);
    ASSERT_EQ(main_->openedPaths.size(), 1u);
    EXPECT_EQ(main_->openedPaths[0], std::u16string(doc_->GetPathName().View()));
    // A stored path that names no file opens nothing.
    std::filesystem::remove(Path("Edit.txt"));
    main_->seen.clear();
    // With the file gone the answer is a plain false and no error, and the main window isn't asked
    // at all. Scripts can tell this from the "too many files" case above by the missing error.
    EXPECT_EQ(script_values::Call(editor_, u"open").value.boolVal, VARIANT_FALSE);
    EXPECT_TRUE(main_->Seen(UM_OPEN_DOCUMENT).empty());
}

// lock may be repeated and stays true while the file is held, but it doesn't count: one unlock
// lets go after two locks, and a second unlock has nothing to release and answers false.
TEST_F(EditorFileTest, LockAnswersWhetherTheDocumentHoldsItsFile)
{
    ASSERT_TRUE(Open("ab"));
    EXPECT_EQ(script_values::Call(editor_, u"lock").value.boolVal, VARIANT_TRUE);
    EXPECT_EQ(script_values::Call(editor_, u"lock").value.boolVal, VARIANT_TRUE); // still held
    EXPECT_EQ(script_values::Call(editor_, u"unlock").value.boolVal, VARIANT_TRUE);
    EXPECT_EQ(script_values::Call(editor_, u"unlock").value.boolVal, VARIANT_FALSE);
    // A file that has gone cannot be held.
    std::filesystem::remove(Path("Edit.txt"));
    EXPECT_EQ(script_values::Call(editor_, u"lock").value.boolVal, VARIANT_FALSE);
}

// Which way a rename goes depends on the target. A change of letter case is done by the Editor
// itself, an existing target is refused, and a free name is handed to the main window. Since two
// names that differ only in case must be two files here, the test needs a file system that tells
// them apart.
TEST_F(EditorFileTest, RenameMovesTheFileOrRefusesWithItsLine)
{
    // `line` is a part of the expected output line, and an empty one means that nothing may be
    // written. A refusal comes as false plus an output line, never as a script error, so each row
    // expects S_OK.
    struct Case {
        const char* what;
        std::string target;     // the new name in the test folder
        std::string existing;   // a file there before, or ""
        bool missingCurrent;    // the document's file has gone
        bool renamed;
        std::string line;       // the output line
        bool asksMainWindow;
    } cases[] = {
        {"a change of case only", "EDIT.txt", "", false, true, "", false},
        {"a change of case onto another file", "EDIT.txt", "EDIT.txt", false, false, "already exists", false},
        {"onto another existing file", "Other.txt", "Other.txt", false, false, "already exists", false},
        {"a file that has gone", "New.txt", "", true, false, "Error: Cannot rename a file that does not exist\r\n",
         false},
        // The main window moves the document to a free name (the stand-in refuses).
        {"to a free name", "New.txt", "", false, false, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Open("text"));
        // Files left by earlier rounds would change which way a rename goes, so they are removed
        // before this case puts its own file in place. Opening comes first because it writes
        // Edit.txt anew.
        for (const char* name : {"EDIT.txt", "Other.txt", "New.txt"}) std::filesystem::remove(Path(name));
        if (!c.existing.empty()) WriteBytes(Path(c.existing), "theirs");
        if (c.missingCurrent) std::filesystem::remove(Path("Edit.txt"));
        // The document holds its file while the rename runs. The unlock at the end of the round
        // answers true only if the lock was taken again, also after a refused rename.
        script_values::Call(editor_, u"lock");
        const std::u16string target = vesk::Utf8ToUtf16(Path(c.target));
        const auto r = script_values::Call(editor_, u"rename", {CComVariant(target.c_str())});
        EXPECT_EQ(r.hr, S_OK);
        EXPECT_EQ(r.value.boolVal, c.renamed ? VARIANT_TRUE : VARIANT_FALSE);
        const std::string line = Output();
        if (c.line.empty()) EXPECT_EQ(line, "");
        else EXPECT_NE(line.find(c.line), std::string::npos) << line;
        if (c.renamed) {
            // The document must carry the new name, and the file under that name must have the old
            // contents. Either alone could be true after half a rename.
            EXPECT_EQ(std::u16string(doc_->GetPathName().View()), target);
            std::ifstream in(Path(c.target), std::ios::binary);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "text");
        }
        if (!c.existing.empty()) {
            // The other file is never overwritten.
            std::ifstream in(Path(c.existing), std::ios::binary);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "theirs");
        }
        EXPECT_EQ(main_->Seen(UM_RENAME_DOCUMENT).size(), c.asksMainWindow ? 1u : 0u);
        // The lock the document had comes back.
        if (!c.missingCurrent)
            EXPECT_EQ(script_values::Call(editor_, u"unlock").value.boolVal, VARIANT_TRUE);
        main_->seen.clear();
        editor_->Release();
        editor_ = nullptr;
        CloseFrame();
    }
}

namespace {
// The main window's mark requests, served for the one document of the
// fixture as the main window serves them for open documents.
class MarksStandIn : public MainWindowStandIn {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message) {
        case UM_ADD_BOOKMARK:
        case UM_SET_BOOKMARK: {
            // The sender hands the mark over with the request. If the document takes it, the
            // document owns it and the pointer is let go; if there is no document or the place is
            // refused, the mark is deleted here.
            std::unique_ptr<CBookmark> mark(reinterpret_cast<CBookmark*>(lParam));
            if (doc && mark && doc->PlaceBookmark(mark.get())) mark.release();
            return 1;
        }
        case UM_GET_BOOKMARK: {
            auto* mark = reinterpret_cast<CBookmark*>(lParam);
            // The name is copied out first, because the lookup gets the same mark by reference and
            // writes what it finds into it. The sender reads the result from its own mark after
            // the answer 1.
            const CString name = mark->m_strName;
            return doc && doc->GetBookmarkFromMaps(*mark, name) ? 1 : 0;
        }
        case UM_REMOVE_BOOKMARK:
        case UM_DELETE_BOOKMARK:
            if (doc && lParam) doc->RemoveBookmark(reinterpret_cast<LPCTSTR>(lParam), true);
            return 0;
        case UM_ADD_BLOCK: {
            const auto* r = reinterpret_cast<const CXRange*>(lParam);
            return doc ? doc->CheckNewBlock(r->m_nStartLine, r->m_nStartChar, r->m_nEndLine, r->m_nEndChar) : 0;
        }
        case UM_GET_BLOCK_COUNT:
            return doc ? doc->GetBlockCount() : 0;
        case UM_OPEN_DOCUMENT:
            // Whatever path is asked for, the answer is the one open document. With the view
            // answered below, the mark objects can go from a path to a document and from there to
            // its view.
            return reinterpret_cast<LRESULT>(doc);
        case UM_GET_SOURCE_VIEW:
            return reinterpret_cast<LRESULT>(view);
        default:
            return MainWindowStandIn::WindowProc(message, wParam, lParam);
        }
    }
    // Null until OpenMarked sets them, and every case above that uses the document copes with
    // null. The window doesn't own either of them.
    CSourceDoc* doc = nullptr;
    CView* view = nullptr;
};

// Like the file tests' fixture, but with a main window that really places and finds marks, because
// bookmarks, blocks and breakpoints reach the document through it. It installs no output sink.
class EditorMarksTest : public EditorObjectTest {
protected:
    void SetUp() override
    {
        EditorObjectTest::SetUp();
        main_ = new MarksStandIn;
        ASSERT_TRUE(main_->Create(nullptr, u"Main", WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 200)));
        g_pMainFrame = main_;
    }
    void TearDown() override
    {
        // The main window goes before the base fixture, whose document and view it points to. In
        // the other order a late mark request could reach a document that has gone.
        g_pMainFrame = nullptr;
        if (main_) main_->DestroyWindow();
        main_ = nullptr;
        EditorObjectTest::TearDown();
    }
    bool OpenMarked(const std::string& text)
    {
        if (!Open(text)) return false;
        main_->doc = doc_;
        main_->view = view_;
        return true;
    }
    MarksStandIn* main_ = nullptr;
};
} // namespace

// A bookmark made by a script lives as long as the script's object for it. Two bookmarks on the
// same line have different keys, so they are told apart by key and not by place. After remove the
// object still exists, but it is no longer valid and its line is undefined.
TEST_F(EditorMarksTest, AScriptsBookmarkGoesWithItsObject)
{
    ASSERT_TRUE(OpenMarked("l0\nl1\nl2\nl3\nl4\nl5\nl6\nl7\nl8\nl9\nl10"));
    struct Case {
        const char16_t* language;
        std::u16string code;
        std::vector<std::string> out;
    } cases[] = {
        {u"JScript",
         u"var b = editor.newBookmark(4); out.addTail(b.type + ' ' + (b.key != '') + ' ' + b.startLineIndex + ' ' +"
         u" b.endLineIndex + ' ' + b.valid());"
         u" var two = editor.newBookmark(4, 9); out.addTail(two.startLineIndex + '-' + two.endLineIndex);"
         u" out.addTail(String(b.key != two.key && b.hashKey != two.hashKey));"
         u" b.remove(); out.addTail(String(b.valid()) + ' ' + b.startLineIndex);",
         {"Bookmark true 4 4 true", "4-9", "true", "false undefined"}},
        {u"VBScript",
         u"Set b = editor.newBookmark(2)\n"
         u"b.set 6\n"
         u"out.addTail b.startLineIndex\n"
         u"b.description = \"d\"\n"
         u"out.addTail b.description & \" \" & CStr(b.valid())",
         {"6", "d True"}},
    };
    for (const Case& c : cases) EXPECT_EQ(RunCollecting(c.language, c.code), c.out) << vesk::Utf16ToUtf8(c.code);
    // Every script's bookmark was let go with its script: no mark is left.
    std::vector<CBookmark*> marks;
    // Asked after both scripts have ended and their engines have closed. The second script never
    // calls remove, so its mark can have gone only through the release of its object.
    doc_->CollectPersistentBookmarks(marks);
    EXPECT_TRUE(marks.empty()) << marks.size() << " marks left";
}

TEST_F(EditorMarksTest, BlocksAndBreakpointsFollowTheirMarks)
{
    ASSERT_TRUE(OpenMarked("zero\none\ntwo\nthree\nfour"));
    const std::vector<std::string> out = RunCollecting(
        u"JScript",
        u"var r = editor.getSelection(); r.startLineIndex = 1; r.startCharIndex = 1; r.endLineIndex = 3;"
        u" r.endCharIndex = 0; var k = editor.newBlock(r); var g = k.range;"
        u" out.addTail(g.startLineIndex + ',' + g.startCharIndex + '-' + g.endLineIndex + ',' + g.endCharIndex);"
        u" out.addTail(k.readValue()); k.setProperty('n', 7); out.addTail(k.getProperty('n') + ' ' +"
        u" k.getProperty('none', 'dflt') + ' ' + editor.getBlockCount());"
        u" out.addTail(String(k.writeValue('NE\\r\\nTW')));"
        u" var p = editor.setBreakpoint(3); out.addTail(p.type + ' ' + p.getLineIndex() + ' ' + p.active);"
        u" editor.insert(0, 0, 'new\\r\\n'); var q = editor.getBreakpoint(4);"
        u" out.addTail(q ? q.type + ' ' + q.getLineIndex() : 'lost');"
        u" out.addTail(String(editor.getBreakpoint(3)));"
        u" p.active = false; out.addTail(p.getLineIndex() + ' ' + p.active);"
        u" out.addTail(String(editor.clearBreakpoint(4)) + ' ' + p.getLineIndex() + ' ' + editor.getBreakpoint(4));"
        u" k.remove(); out.addTail(String(k.valid()) + ' ' + k.range);");
    // The last entries show what is left of cleared marks: the script's breakpoint object answers
    // line -1, a search on its line gives undefined, and a removed block is invalid and has no
    // range.
    EXPECT_EQ(out, (std::vector<std::string>{"1,1-2,3", "ne\r\ntwo", "7 dflt 1", "true", "Breakpoint 3 true", "Breakpoint 4",
                                             "undefined", "4 false", "true -1 undefined", "false undefined"}));
    // The text shows that writeValue replaced the block's own span only: the "o" before it stays,
    // "ne" and "two" became "NE" and "TW", and the new first line came from the insert.
    EXPECT_EQ(DocumentText(), "new\nzero\noNE\nTW\nthree\nfour");
}

// Writes a block, a breakpoint and the start of a record of a later version into one file and
// reads them back in the same order. Records have no names or lengths in this test, so the order
// of the Load calls must match that of the Store calls.
TEST(MarkObjects, BlocksAndBreakpointsKeepTheirStoredForm)
{
    auto* block = new CXBlock(u"/f/a.txt", u"s1", u"e1");
    script_values::Call(block, u"setProperty", {CComVariant(u"n"), script_values::I(7)});
    script_values::Call(block, u"setProperty", {CComVariant(u"t"), CComVariant(u"text")});
    auto* breakpoint = new CXBreakpoint(u"/f/a.txt", u"b1");
    breakpoint->m_strHandler = u"onBreak";
    breakpoint->m_useHandler = true;
    breakpoint->m_active = false;
    CMemFile file;
    {
        // The archive buffers what it is given and writes the rest when it is destroyed. The block
        // ends its life before the file is moved back to its start, or the reading archive would
        // find too little.
        CArchive ar(&file, CArchive::store);
        block->Store(ar);
        breakpoint->Store(ar);
        ar << static_cast<int32_t>(2); // a later breakpoint version
    }
    file.SeekToBegin();
    auto* block2 = new CXBlock(u"", u"", u"");
    auto* breakpoint2 = new CXBreakpoint(u"", u"");
    // Starts with values of its own so that the refused load can be checked: the path must still
    // be "kept" and the breakpoint still active afterwards.
    auto* later = new CXBreakpoint(u"kept", u"k");
    {
        CArchive ar(&file, CArchive::load);
        EXPECT_TRUE(block2->Load(ar));
        EXPECT_TRUE(breakpoint2->Load(ar));
        // A record with version 2 is refused and not read by guess. It comes last in the file
        // because nothing could be read reliably behind it.
        EXPECT_FALSE(later->Load(ar));
    }
    EXPECT_EQ(block2->m_strPath, CString(u"/f/a.txt"));
    EXPECT_EQ(block2->m_strEndName, CString(u"e1"));
    EXPECT_EQ(script_values::Call(block2, u"getProperty", {CComVariant(u"n")}).value.lVal, 7);
    EXPECT_EQ(Text(script_values::Call(block2, u"getProperty", {CComVariant(u"t")})), u"text");
    EXPECT_EQ(breakpoint2->m_strName, CString(u"b1"));
    EXPECT_EQ(breakpoint2->m_strHandler, CString(u"onBreak"));
    EXPECT_TRUE(breakpoint2->m_useHandler);
    EXPECT_FALSE(breakpoint2->m_active);
    EXPECT_EQ(later->m_strPath, CString(u"kept"));
    EXPECT_TRUE(later->m_active);
    // Damage: a cut record reads false and keeps the object usable.
    CMemFile cut;
    {
        CArchive ar(&cut, CArchive::store);
        // The start of a proper block record, a version and a path, with the names and properties
        // missing. Load runs into the end of the file and must answer false without letting an
        // archive error out.
        ar << static_cast<int32_t>(1) << CString(u"p");
    }
    cut.SeekToBegin();
    auto* damaged = new CXBlock(u"", u"", u"");
    {
        CArchive ar(&cut, CArchive::load);
        EXPECT_FALSE(damaged->Load(ar));
    }
    // The objects were made with one reference each and none was passed on, so one release per
    // object ends them, the one with the failed load included.
    for (DispatchObject* o : std::initializer_list<DispatchObject*>{block, block2, breakpoint, breakpoint2, later, damaged})
        o->Release();
}

TEST(MarkObjects, MarkNamesNeverRepeatAcrossThreads)
{
    // Names of one form (hexadecimal or decimal counter) never repeat.
    for (const bool decimal : {false, true}) {
        // All four lists exist before the first thread starts and the outer vector doesn't grow
        // after that, so the references the threads hold stay valid. Each thread fills only its
        // own list, so MakeMarkName is the only thing they share.
        std::vector<std::vector<CString>> names(4);
        std::vector<std::thread> threads;
        for (auto& list : names)
            threads.emplace_back([&list, decimal] {
                for (int i = 0; i < 2000; ++i) list.push_back(MakeMarkName(decimal));
            });
        for (auto& t : threads) t.join();
        std::set<std::u16string> all;
        for (const auto& list : names)
            for (const CString& name : list) all.insert(std::u16string(name.View()));
        // Four threads with 2000 names each make 8000. The set drops repeats, so a single repeated
        // name would make it smaller.
        EXPECT_EQ(all.size(), 8000u) << (decimal ? "decimal" : "hexadecimal");
    }
}

// Checks that a block made by a script can be seen on the rows it covers and on no others. Rows
// are found from the view's line height, with the first line as row 0.
TEST_F(EditorMarksTest, TheViewShowsAScriptsInsertSelectionBlockAndBookmark)
{
    ASSERT_TRUE(OpenMarked("first line\nsecond line\nthird line\nfourth line\nfifth line\n"));
    vesk::display::test::PumpUntilIdle();
    // Taken once after the view has settled. The insert and the marks don't change the font, so
    // the same height holds for the picture after the script.
    const int rowHeight = view_->GetLineHeight();
    // The pixels of a row's middle over its text that have the block's own
    // colour (neither the text's nor the paper's).
    const auto marked = [&](int row) {
        int count = 0;
        const int y = rowHeight * row + rowHeight / 2;
        // The paper colour is read at x = 400, to the right of the short lines' text. Pixels of
        // this colour aren't counted, so a row painted all in one colour gives 0.
        const COLORREF paper = test::PixelAt(view_->m_hWnd, 400, y);
        for (int x = 40; x < 140; ++x) {
            const COLORREF p = test::PixelAt(view_->m_hWnd, x, y);
            // Counts yellowish pixels: red and green above 128 and blue below it. Text and paper
            // fail this test, so an unmarked row gives 0, as the check before the script confirms.
            if (p != paper && GetRValue(p) > 128 && GetGValue(p) > 128 && GetBValue(p) < 128) ++count;
        }
        return count;
    };
    EXPECT_EQ(marked(2), 0);
    // The list keeps the script's bookmark alive until the picture is taken.
    auto* keep = new CXList;
    // The selection's Range serves only as a handy Range object to fill in. From 2,0 to 4,0 the
    // block covers rows 2 and 3 and ends before row 4 begins. The script's insert adds no line, so
    // these numbers are those of the original text.
    EXPECT_EQ(RunCollecting(u"JScript",
                            u"editor.insert(0, 0, 'INSERTED '); var r = editor.getSelection(); r.startLineIndex = 2;"
                            u" r.startCharIndex = 0; r.endLineIndex = 4; r.endCharIndex = 0;"
                            u" out.addTail(String(editor.newBlock(r).valid())); out.addTail(editor.newBookmark(1));"
                            u" editor.select(0, 0, 0, 8);",
                            keep)
                  .front(),
              "true");
    vesk::display::test::PumpUntilIdle();
    // The block's rows are painted apart from the rows outside it.
    EXPECT_GT(marked(2), 10);
    EXPECT_GT(marked(3), 10);
    EXPECT_EQ(marked(4), 0);
    const auto dir = std::filesystem::path(VESK_SOURCE_DIR) / "build" / "test" / "snapshots";
    std::filesystem::create_directories(dir);
    ASSERT_TRUE(test::SaveWindowPng(view_->m_hWnd, (dir / "EditorObjectScriptMarks.png").string()));
    // Gives up the last holder of the script's bookmark object, and the mark must leave the
    // document with it. This has to come before the marks are collected.
    keep->ExternalRelease();
    // The bookmark went with the last reference to it.
    std::vector<CBookmark*> marks;
    doc_->CollectPersistentBookmarks(marks);
    // Marks of other kinds may be left here, so only ordinary bookmarks are ruled out. The earlier
    // bookmark test, which makes no block, expects the list to be quite empty.
    for (CBookmark* mark : marks) EXPECT_NE(mark->m_nKind, CBookmark::kOrdinary);
}

// The member answers 1 when it set the level and 0 when it refused the request: a negative level
// or a line that doesn't exist. An argument that is missing or is no number raises instead.
// Whatever happened, at most one undo must bring back the original text and undo stack.
TEST_F(EditorObjectTest, SetIndentLevelIndentsALineAsOneStepAndRefusesBadRequests)
{
    const std::string original = "top\n  mid\nlow";
    struct Case {
        const char16_t* language;
        std::u16string code;
        std::string result; // what the member answered, or the error
        long level;         // line 1's indentation level afterwards; -9: as before
    } cases[] = {
        {u"JScript", u"out.addTail(String(editor.setIndentLevel(1, 3)));", "1", 3},
        {u"JScript", u"out.addTail(String(editor.setIndentLevel(1, 0)));", "1", 0},
        {u"JScript", u"out.addTail(String(editor.setIndentLevel(1, -2)));", "0", -9},
        {u"JScript", u"out.addTail(String(editor.setIndentLevel(7, 1)));", "0", -9},
        {u"JScript", u"out.addTail(String(editor.setIndentLevel(-1, 1)));", "0", -9},
        {u"VBScript", u"out.addTail CStr(editor.setIndentLevel(1, 2))", "1", 2},
        {u"VBScript", u"out.addTail CStr(editor.setIndentLevel(1))",
         "error: Wrong number of arguments or invalid property assignment", -9},
        {u"VBScript", u"out.addTail CStr(editor.setIndentLevel(\"x\", 1))",
         "error: Cannot comvert parameter 1 in call to Editor.setIndentLevel() to an integer", -9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(vesk::Utf16ToUtf8(c.code));
        ASSERT_TRUE(Open(original));
        using script_values::I;
        // Read from the view and not written into the table, because the level of two spaces
        // depends on the indentation settings.
        const long levelBefore = script_values::Call(editor_, u"getIndentLevel", {I(1)}).value.lVal;
        CSourceEditCommand* before = view_->GetUndoTop();
        const auto out = RunCollecting(c.language, c.code);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0], c.result);
        const long level = script_values::Call(editor_, u"getIndentLevel", {I(1)}).value.lVal;
        EXPECT_EQ(level, c.level == -9 ? levelBefore : c.level);
        // Only a successful call has a step to undo. After a refusal an undo would hide a step
        // pushed by mistake, so the stack is compared directly.
        if (c.result == "1") {
            ASSERT_NE(view_->GetUndoTop(), before);
            view_->SendMessage(WM_COMMAND, ID_EDIT_UNDO, 0);
            test::PumpUntilIdle();
        }
        EXPECT_EQ(view_->GetUndoTop(), before);
        EXPECT_EQ(DocumentText(), original);
        editor_->Release();
        editor_ = nullptr;
        CloseFrame();
    }
    // A document not enabled for editing raises and pushes nothing.
    ASSERT_TRUE(Open(original));
    doc_->SetEditable(FALSE);
    const auto r = script_values::Call(editor_, u"setIndentLevel", {script_values::I(1), script_values::I(4)});
    EXPECT_NE(r.hr, S_OK);
    EXPECT_EQ(r.error, u"Cannot modifiy a file that is not enabled for editing. See the context menu.");
    EXPECT_EQ(DocumentText(), original);
}

// Covers members that need another window or file: first with the window open, where the request
// and its arguments are checked, then after the close, where each gives its default and the main
// window hears nothing.
TEST_F(EditorFileTest, WindowFileAndPropertyMembersAskTheirWindowsAndAnswerDefaultsAfterClose)
{
    ASSERT_TRUE(Open("ab\ncd\nef"));
    using script_values::I;
    const std::string folder = std::filesystem::path(vesk::Utf16ToUtf8(doc_->GetPathName().View())).parent_path().string();

    // A folder that does not exist is an output line; an existing one goes to the main window with the view.
    script_values::Call(editor_, u"backupTo", {CComVariant(vesk::Utf8ToUtf16(folder + "/none").c_str())});
    EXPECT_EQ(Output(), "Error: to Folder path \"" + folder + "/none\" is not valid in call to Editor.backupTo\r\n");
    EXPECT_TRUE(main_->Seen(UM_BACKUP_EDITOR).empty());
    script_values::Call(editor_, u"backupTo", {CComVariant(vesk::Utf8ToUtf16(folder).c_str())});
    ASSERT_EQ(main_->Seen(UM_BACKUP_EDITOR).size(), 1u);
    // The pointer is cast to CView* before it becomes a number, since a request should carry the
    // address of that base class. A cast straight to a number would compare the address of the
    // derived object.
    EXPECT_EQ(main_->Seen(UM_BACKUP_EDITOR)[0].lParam, reinterpret_cast<LPARAM>(static_cast<CView*>(view_)));

    // Every line of the span keeps a copy of the value.
    script_values::Call(editor_, u"setMetadata", {I(1), I(2), CComVariant(u"meta")});
    for (int line = 0; line < 3; ++line) {
        auto* value = reinterpret_cast<const VARIANT*>(view_->SendMessage(UM_EDITOR_GET_LINE_METADATA, 0, line));
        if (line == 0) {
            EXPECT_EQ(value, nullptr);
        } else {
            ASSERT_NE(value, nullptr) << line;
            EXPECT_EQ(std::u16string(value->bstrVal), u"meta");
        }
    }
    // Read back as copies; a line without a value, or no line, gives nothing.
    EXPECT_EQ(Text(script_values::Call(editor_, u"getMetadata", {I(2)})), u"meta");
    EXPECT_EQ(script_values::Call(editor_, u"getMetadata", {I(0)}).value.vt, VT_EMPTY);
    EXPECT_EQ(script_values::Call(editor_, u"getMetadata", {I(99)}).value.vt, VT_EMPTY);
    EXPECT_EQ(script_values::Call(editor_, u"getMetadata", {I(-1)}).value.vt, VT_EMPTY);
    // The colour element under a character, and its span in a Range given along.
    {
        auto* range = new CXRange(7, 7, 7, 7);
        const auto style = script_values::Call(editor_, u"getSyntaxColorStyle", {I(1), I(1), CComVariant(range->GetIDispatch(FALSE))});
        // Either answer is accepted, because the colouring may or may not have an element at that
        // place. What is checked is that answer and Range agree: with a style the span must
        // contain character 1, and without one the Range stays untouched.
        if (style.value.vt == VT_BSTR) {
            EXPECT_EQ(range->m_nStartLine, 1);
            EXPECT_EQ(range->m_nEndLine, 1);
            EXPECT_LE(range->m_nStartChar, 1);
            EXPECT_GT(range->m_nEndChar, 1);
        } else {
            EXPECT_EQ(style.value.vt, VT_EMPTY);
            EXPECT_EQ(range->m_nStartLine, 7) << "an unanswered request leaves the Range alone";
        }
        range->ExternalRelease();
    }
    EXPECT_EQ(script_values::Call(editor_, u"getSyntaxColorStyle", {I(40), I(0)}).value.vt, VT_EMPTY);
    // The mouse in screen coordinates, or in the view's client coordinates.
    {
        // The mouse is asked for twice, so it must not move in between. The two answers may then
        // differ only by where the client area starts on the screen, which ClientToScreen gives
        // for the point 0,0.
        const auto screen = script_values::Call(editor_, u"getMousePosition");
        const auto client = script_values::Call(editor_, u"getMousePosition", {CComVariant(true)});
        ASSERT_EQ(screen.value.vt, VT_DISPATCH);
        ASSERT_EQ(client.value.vt, VT_DISPATCH);
        POINT origin{0, 0};
        ::ClientToScreen(view_->m_hWnd, &origin);
        EXPECT_EQ(script_values::Call(screen.value.pdispVal, u"x").value.lVal - script_values::Call(client.value.pdispVal, u"x").value.lVal,
                  origin.x);
        EXPECT_EQ(script_values::Call(screen.value.pdispVal, u"y").value.lVal - script_values::Call(client.value.pdispVal, u"y").value.lVal,
                  origin.y);
    }
    const auto badSpan = script_values::Call(editor_, u"setMetadata", {I(1), CComVariant(u"x"), CComVariant(1)});
    EXPECT_EQ(badSpan.error, u"Cannot comvert parameter 2 in call to Editor.setMetadata() to an integer");

    // The frame's rectangle, and a new one through the main window.
    const auto rect = script_values::Call(editor_, u"getWindowRect");
    ASSERT_EQ(V_VT(&rect.value), VT_DISPATCH);
    RECT frame{};
    ::GetWindowRect(frame_->m_hWnd, &frame);
    EXPECT_EQ(script_values::Call(rect.value.pdispVal, u"right").value.lVal - script_values::Call(rect.value.pdispVal, u"left").value.lVal,
              frame.right - frame.left);
    // Uses the object the Editor itself handed out, so what getWindowRect gives can go straight
    // back into setWindowRect. The request names the frame, not the view, because the frame is
    // what gets moved.
    script_values::Call(editor_, u"setWindowRect", {CComVariant(rect.value.pdispVal)});
    ASSERT_EQ(main_->Seen(UM_SET_WINDOW_RECT).size(), 1u);
    EXPECT_EQ(main_->Seen(UM_SET_WINDOW_RECT)[0].wParam, reinterpret_cast<WPARAM>(static_cast<CWnd*>(frame_)));
    script_values::Call(editor_, u"setWindowRect", {CComVariant(u"not a rect")});
    // The count is still 1: an argument that is no rectangle object sends nothing.
    EXPECT_EQ(main_->Seen(UM_SET_WINDOW_RECT).size(), 1u);

    // Named values go to the main window with the view; a value it does not give back is the default.
    EXPECT_EQ(script_values::Call(editor_, u"setProperty", {CComVariant(u"k"), CComVariant(5)}).value.boolVal, VARIANT_TRUE);
    ASSERT_EQ(main_->Seen(UM_SET_PROJECT_PROPERTY).size(), 1u);
    EXPECT_EQ(main_->Seen(UM_SET_PROJECT_PROPERTY)[0].wParam, reinterpret_cast<WPARAM>(static_cast<CView*>(view_)));
    // The main window keeps nothing in this test and answers 0, so the member falls back to the
    // caller's default although the same name was set just before.
    EXPECT_EQ(Text(script_values::Call(editor_, u"getProperty", {CComVariant(u"k"), CComVariant(u"dflt")})), u"dflt");
    EXPECT_EQ(script_values::Call(editor_, u"removeProperty", {CComVariant(u"k")}).value.vt, VT_EMPTY);

    // The file and its path relative to a folder, before and after the window goes.
    const std::u16string path(doc_->GetPathName().View());
    // The first pass asks with the window open and then closes it, and the second asks again from
    // the stored path. Both must give the same file and the same relative path.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        const auto file = script_values::Call(editor_, u"getFile");
        ASSERT_EQ(V_VT(&file.value), VT_DISPATCH);
        EXPECT_EQ(Text(script_values::Call(file.value.pdispVal, u"path")), path);
        EXPECT_EQ(Text(script_values::Call(editor_, u"getRelativePath", {CComVariant(vesk::Utf8ToUtf16(folder).c_str())})),
                  u"Edit.txt");
        if (pass == 0) {
            script_values::Call(editor_, u"close", {CComVariant(false)});
            CloseFrame();
            // From here on any recorded request is a failure, so what the open window sent, the
            // close included, is dropped.
            main_->seen.clear();
        }
    }
    // setProperty still answers true and getProperty still gives the caller's default, so scripts
    // that keep settings don't notice the missing window. The lines after the loop check these
    // values, as the table holds types only.
    struct Case {
        const char16_t* member;
        std::vector<CComVariant> args;
        VARTYPE type;
    } cases[] = {
        {u"print", {}, VT_EMPTY},
        {u"reload", {CComVariant(true)}, VT_BOOL},
        {u"backupTo", {CComVariant(vesk::Utf8ToUtf16(folder).c_str())}, VT_EMPTY},
        {u"setMetadata", {I(0), I(1), CComVariant(1)}, VT_EMPTY},
        {u"setSyntaxColorFlag", {I(0), I(1), CComVariant(true)}, VT_EMPTY},
        {u"showAutocompletePopup", {CComVariant(u"a"), CComVariant(u"b,c")}, VT_EMPTY},
        {u"getWindowRect", {}, VT_EMPTY},
        {u"setIndentLevel", {I(0), I(1)}, VT_I4},
        {u"getLines", {}, VT_EMPTY},
        {u"getMetadata", {I(1)}, VT_EMPTY},
        {u"getSyntaxColorStyle", {I(0), I(0)}, VT_EMPTY},
        {u"outline", {I(1), CComVariant(true)}, VT_EMPTY},
        {u"setProperty", {CComVariant(u"k"), I(1)}, VT_BOOL},
        {u"getProperty", {CComVariant(u"k"), CComVariant(u"dflt")}, VT_BSTR},
        {u"removeProperty", {CComVariant(u"k")}, VT_EMPTY},
    };
    for (const Case& c : cases) {
        const auto r = script_values::Call(editor_, c.member, c.args);
        EXPECT_EQ(r.hr, S_OK) << vesk::Utf16ToUtf8(c.member);
        EXPECT_EQ(V_VT(&r.value), c.type) << vesk::Utf16ToUtf8(c.member);
    }
    EXPECT_EQ(script_values::Call(editor_, u"setProperty", {CComVariant(u"k"), I(1)}).value.boolVal, VARIANT_TRUE);
    EXPECT_EQ(Text(script_values::Call(editor_, u"getProperty", {CComVariant(u"k"), CComVariant(u"dflt")})), u"dflt");
    EXPECT_EQ(script_values::Call(editor_, u"setIndentLevel", {I(0), I(1)}).value.lVal, 0);
    EXPECT_TRUE(main_->seen.empty()) << "nothing is sent without a window";
}

// The type of the answer carries the meaning: a date while the file exists, a plain number when it
// doesn't. The time comes from the file and not from the window, so closing the window alone
// doesn't change the type.
TEST_F(EditorObjectTest, LastModifiedIsADateWhileTheFileExistsAndANumberAfter)
{
    ASSERT_TRUE(Open("text"));
    const std::filesystem::path file(vesk::Utf16ToUtf8(doc_->GetPathName().View()));
    const auto date = script_values::Call(editor_, u"lastModified");
    EXPECT_EQ(date.value.vt, VT_DATE);
    // After 1 January 2020, as a file written now must be.
    EXPECT_GT(date.value.date, 43831.0);
    CloseFrame();
    // The stored path answers once the window has gone; a missing file is a number.
    EXPECT_EQ(script_values::Call(editor_, u"lastModified").value.vt, VT_DATE);
    std::filesystem::remove(file);
    EXPECT_EQ(script_values::Call(editor_, u"lastModified").value.vt, VT_R8);
}

// Only an argument that is a Breakpoint object may reach the main window. Other objects, numbers
// and empty values are dropped without a request, so the main window can rely on the type of the
// pointer it gets.
TEST_F(EditorFileTest, OnlyABreakpointGetsItsPropertiesShown)
{
    ASSERT_TRUE(Open("ab"));
    auto* breakpoint = new CXBreakpoint(u"/x/file.txt", u"name");
    auto* range = new CXRange(0, 0, 0, 1);
    struct Case {
        const char* what;
        // A breakpoint is a dispatch object itself and is cast, while a Range hands out its
        // dispatch pointer separately. The variants add references of their own, which last until
        // the table goes at the end of the test.
        CComVariant argument;
        size_t shown;
    } cases[] = {
        {"a Breakpoint", CComVariant(static_cast<IDispatch*>(breakpoint)), 1},
        {"a Range", CComVariant(range->GetIDispatch(FALSE)), 0},
        {"a number", CComVariant(5), 0},
        {"nothing", CComVariant(), 0},
    };
    for (const Case& c : cases) {
        main_->seen.clear();
        script_values::Call(editor_, u"displayBreakpointProperties", {c.argument});
        const auto shown = main_->Seen(UM_SHOW_BREAKPOINT_PROPERTIES);
        ASSERT_EQ(shown.size(), c.shown) << c.what;
        // The request carries the very object of the script and not a copy, so changes made
        // through the main window would show in the script's breakpoint.
        if (c.shown) EXPECT_EQ(shown[0].lParam, reinterpret_cast<LPARAM>(static_cast<IDispatch*>(breakpoint)));
    }
    // Without a window it works the same.
    script_values::Call(editor_, u"close", {CComVariant(false)});
    main_->seen.clear();
    script_values::Call(editor_, u"displayBreakpointProperties", {CComVariant(static_cast<IDispatch*>(breakpoint))});
    EXPECT_EQ(main_->Seen(UM_SHOW_BREAKPOINT_PROPERTIES).size(), 1u);
    range->ExternalRelease();
    breakpoint->Release();
}

// The answer is a list with the tag's name whose items pair a name with a value, each with its own
// place in the text. The first item is the tag itself with an empty value, placed at its "<". An
// attribute without a value gets an empty text placed at the attribute itself, as "c@0,23=@0,23"
// shows.
TEST_F(EditorObjectTest, GetHtmlTagReadsTheNameAndAttributesOfTheTagAtAPlace)
{
    ASSERT_TRUE(Open("x <a href=\"q\\\"r\" b='z' c>\n<p\n  id = one\n  class=\"\" >\n<no end"));
    // Every item as "name@line,char=value@line,char"; the list's name first.
    const std::u16string walk =
        u"var t = editor.getHtmlTag(L, C); if (t) { out.addTail(t.name); var p = t.getHeadPosition();"
        u" while (p.valid) { var a = t.getNext(p); out.addTail(a.key.string + '@' + a.key.lineIndex + ',' + a.key.charIndex"
        u" + '=' + a.value.string + '@' + a.value.lineIndex + ',' + a.value.charIndex); } } else out.addTail('none');";
    // The placeholder "L, C" is four characters long and is replaced by the two numbers, so at(0,
    // 2) runs the walk with getHtmlTag(0, 2). The walk is copied for each call and stays
    // unchanged.
    auto at = [&](int line, int character) {
        std::u16string code = walk;
        code.replace(code.find(u"L, C"), 4, vesk::Utf8ToUtf16(std::to_string(line) + ", " + std::to_string(character)));
        return RunCollecting(u"JScript", code);
    };
    using V = std::vector<std::string>;
    // The escaped quote stays in the value with its backslash; a value-less attribute has an empty one.
    EXPECT_EQ(at(0, 2), (V{"a", "a@0,2=@0,2", "href@0,5=q\\\"r@0,11", "b@0,17=z@0,20", "c@0,23=@0,23"}));
    // Places count lines across the tag; white space around "=" is passed
    // over; an empty quoted value is an empty text.
    EXPECT_EQ(at(1, 0), (V{"p", "p@1,0=@1,0", "id@2,2=one@2,7", "class@3,2=@3,9"}));
    // No ">" after the place, or no "<" at it: nothing.
    EXPECT_EQ(at(4, 0), V{"none"});
    EXPECT_EQ(at(0, 0), V{"none"});
    // The place is required, as a number.
    EXPECT_EQ(RunScript(u"VBScript", u"editor.getHtmlTag \"x\", 0"),
              "error: Cannot comvert parameter 1 in call to Editor.getHtmlTag() to an integer");
}

// In the first line the inner pair runs from 6 to 11 and the outer from 2 to 17. The "}" at 13
// lies in a string and the one at 21 in a comment, so neither closes anything. Starting at
// character 3 leaves the outer opening behind, and only the inner pair is found.
TEST_F(EditorObjectTest, FindNextDelimitersPairsDelimitersPastStringsAndComments)
{
    ASSERT_TRUE(Open("f { a { b } \"}\" } // }\n/* { */ BEGIN x end\n{ open"));
    // The fifth argument false stops at the first delimiter, so only the "{" itself at 2 to 3 is
    // answered. A range ends one character after the start of its closing delimiter: "end" starts
    // at 16 and the range ends at 17. Unbalanced or impossible requests give no list at all, not
    // an empty one.
    struct Case {
        const char* what;
        const char16_t* args;
        std::vector<std::string> ranges;
    } cases[] = {
        {"nested pairs, outer first", u"'{', '}', 0, 0", {"0,2-0,17", "0,6-0,11"}},
        {"from inside the outer pair", u"'{', '}', 0, 3", {"0,6-0,11"}},
        {"stop at the first", u"'{', '}', 0, 0, false", {"0,2-0,3"}},
        {"comments passed over, letter case ignored", u"'begin', 'END', 1, 0", {"1,8-1,17"}},
        {"an opening delimiter never closed", u"'{', '}', 2, 0", {"none"}},
        {"a closing one before any opening one", u"'{', '}', 0, 10", {"none"}},
        {"an empty delimiter", u"'', '}', 0, 0", {"none"}},
        {"a line past the end", u"'{', '}', 40, 0", {"none"}},
    };
    // Each range of the list is written on its own, and "none" stands for a missing list, so an
    // empty list would show as no output and fail.
    for (const Case& c : cases) {
        const std::u16string code =
            u"var l = editor.findNextDelimiters(" + std::u16string(c.args) +
            u"); if (!l) out.addTail('none'); else { var p = l.getHeadPosition(); while (p.valid) { var r = l.getNext(p);"
            u" out.addTail(r.startLineIndex + ',' + r.startCharIndex + '-' + r.endLineIndex + ',' + r.endCharIndex); } }";
        EXPECT_EQ(RunCollecting(u"JScript", code), c.ranges) << c.what;
    }
    // VBScript takes the same member.
    EXPECT_EQ(RunCollecting(u"VBScript", u"Set l = editor.findNextDelimiters(\"{\", \"}\", 0, 4)\nout.addTail l.getCount()"),
              std::vector<std::string>{"1"});
}

// Members whose values live in the document, the frame or the document's type. The old path is
// empty until the document has been given another path, and is then the one it had before.
TEST_F(EditorFileTest, DocumentTextsWindowSizeAndTemplateGoThroughTheWindow)
{
    ASSERT_TRUE(Open("ab\ncd"));
    using script_values::I;
    // The post-save action is the document's; the old path follows a rename of the document.
    EXPECT_EQ(RunScript(u"JScript", u"editor.setPostSaveAction('after.js')"), "");
    EXPECT_EQ(doc_->m_strMirrorTarget, CString(u"after.js"));
    EXPECT_EQ(Text(script_values::Call(editor_, u"oldPath")), u"");
    const CString before = doc_->GetPathName();
    const CString moved = WidePath("Moved.txt");
    // Changes the path as a rename would, but without moving any file, since only the remembered
    // old path is of interest here.
    view_->SendMessage(UM_EDITOR_SET_PATH, 0, reinterpret_cast<LPARAM>(moved.GetString()));
    EXPECT_EQ(Text(script_values::Call(editor_, u"oldPath")), std::u16string(before.View()));
    EXPECT_EQ(RunCollecting(u"VBScript", u"out.addTail editor.oldPath"), std::vector<std::string>{vesk::Utf16ToUtf8(before.View())});

    // The frame is sized for lines and columns from the view's metrics; the
    // main window keeps its place because left is negative.
    EXPECT_EQ(RunScript(u"VBScript", u"editor.setWindowSize 10, 40"), "");
    const auto sized = main_->Seen(UM_SET_WINDOW_RECT);
    ASSERT_EQ(sized.size(), 1u);
    EXPECT_EQ(sized[0].wParam, reinterpret_cast<WPARAM>(static_cast<CWnd*>(frame_)));
    ASSERT_EQ(main_->rects.size(), 1u);
    // The same border goes into width and height. For 40 columns the width is this border, 40
    // character widths and the left margin; for 10 lines the height is the border, the caption, 10
    // line heights and the top margin.
    const int border = 2 * ::GetSystemMetrics(SM_CYFRAME) + ::GetSystemMetrics(SM_CYVSCROLL);
    EXPECT_EQ(main_->rects[0].left, -1);
    EXPECT_EQ(main_->rects[0].top, -1);
    // right and bottom carry a width and a height here, not a corner, because left and top are -1
    // and give no place to measure from.
    EXPECT_EQ(main_->rects[0].right, border + 40 * view_->GetCharWidth() + view_->GetMargin());
    EXPECT_EQ(main_->rects[0].bottom,
              border + ::GetSystemMetrics(SM_CYCAPTION) + 10 * view_->GetLineHeight() + view_->GetTopMargin());

    // The smart level of a line that does not exist is -1.
    EXPECT_EQ(script_values::Call(editor_, u"getSmartIndentLevel", {I(40)}).value.lVal, -1);
    // A negative line gets the same answer as one past the end, and neither raises.
    EXPECT_EQ(script_values::Call(editor_, u"getSmartIndentLevel", {I(-3)}).value.lVal, -1);
    // A document without a type has no template object.
    EXPECT_EQ(script_values::Call(editor_, u"getDocumentTemplate").value.vt, VT_EMPTY);
    // A keyword map is required.
    EXPECT_EQ(RunScript(u"JScript", u"editor.getKeywordList(5)"),
              "error: Invalid parameter 1 in call to Editor.getKeywordList(). Expected Map object.");
}

// Places far outside the text must neither raise nor change anything. How they are treated differs
// by member and side: getHtmlTag clamps a negative character and finds "<a" at 0, but gives
// nothing for a negative line, while findNextDelimiters takes -7, -7 as the start of the document
// and finds the pair.
TEST_F(EditorObjectTest, LanguageMembersTakeBadPlacesWithoutHarm)
{
    ASSERT_TRUE(Open("<a b='c'> { x }\nend"));
    using script_values::I;
    CSourceEditCommand* undoTop = view_->GetUndoTop();
    // 0x7fffffff is the largest 32-bit signed number. It shows that no member adds to a position
    // before checking it, which would wrap to a negative one.
    struct Case {
        const char16_t* member;
        std::vector<CComVariant> args;
        VARTYPE type;
    } cases[] = {
        {u"getHtmlTag", {I(-5), I(0)}, VT_EMPTY},
        {u"getHtmlTag", {I(0), I(-5)}, VT_DISPATCH}, // the place is clamped to the line
        {u"getHtmlTag", {I(0x7fffffff), I(0)}, VT_EMPTY},
        {u"getHtmlTag", {I(0), I(0x7fffffff)}, VT_EMPTY},
        {u"findNextDelimiters", {CComVariant(u"{"), CComVariant(u"}"), I(-7), I(-7)}, VT_DISPATCH},
        {u"findNextDelimiters", {CComVariant(u"{"), CComVariant(u"}"), I(0), I(0x7fffffff)}, VT_EMPTY},
        {u"findNextDelimiters", {CComVariant(u"{"), CComVariant(u"}"), I(0x7fffffff), I(0)}, VT_EMPTY},
        {u"getSmartIndentLevel", {I(0x7fffffff)}, VT_I4},
        {u"exportData", {CComVariant(u"/no/such/export.script")}, VT_BSTR},
        {u"addKeyword", {CComVariant(u"")}, VT_EMPTY},
    };
    for (const Case& c : cases) {
        const auto r = script_values::Call(editor_, c.member, c.args);
        EXPECT_EQ(r.hr, S_OK) << vesk::Utf16ToUtf8(c.member);
        EXPECT_EQ(V_VT(&r.value), c.type) << vesk::Utf16ToUtf8(c.member) << " " << c.args[0].lVal;
    }
    EXPECT_EQ(DocumentText(), "<a b='c'> { x }\nend");
    EXPECT_EQ(view_->GetUndoTop(), undoTop);
}

// Scripts compare template objects with `Is`, so each call must answer the same object. The test
// holds `first` throughout; the VBScript run on the worker then shows that another thread gets one
// shared object too. "-1" is the number behind VBScript's True.
TEST_F(EditorFileTest, GetDocumentTemplateKeepsOneObjectForTheDocumentsType)
{
    ASSERT_TRUE(Open("ab"));
    auto* type = new CEditorMultiDocTemplate(0, RUNTIME_CLASS(CSourceDoc), nullptr, RUNTIME_CLASS(CSourceEdit), u"Text",
                                             u"Text", u"Text", u".txt", TRUE, nullptr);
    // Gives the document a type, which a document shown by the fixture doesn't have. The earlier
    // test relies on that lack to see an empty answer.
    type->AddDocument(doc_);
    InstallDocumentTemplateObjects();
    // Made on the first call, on the window's thread; every later call, from
    // any thread, answers the same object.
    const auto first = script_values::Call(editor_, u"getDocumentTemplate");
    ASSERT_EQ(V_VT(&first.value), VT_DISPATCH);
    EXPECT_EQ(Text(script_values::Call(first.value.pdispVal, u"type")), u"DocumentTemplate");
    EXPECT_EQ(script_values::Call(editor_, u"getDocumentTemplate").value.pdispVal, first.value.pdispVal);
    EXPECT_EQ(RunCollecting(u"VBScript", u"Set a = editor.getDocumentTemplate()\nSet b = editor.getDocumentTemplate()\n"
                                         u"out.addTail (a Is b)\nout.addTail a.type"),
              (std::vector<std::string>{"-1", "DocumentTemplate"}));
    // The document leaves the type before it is closed and before the type is deleted. Otherwise
    // the closing document would still point to a type that is being taken apart or has gone.
    type->RemoveDocument(doc_);
    CloseFrame();
    delete type;
}

// The type's colouring script, asked about a word of a line the view scans,
// gets the view's Editor and a FindData at the word; its answer is a rule
// (kept alive for the tag to be made), one span, spans, or nothing.
TEST_F(EditorObjectTest, TheTypesColourScriptAnswersARuleOrSpans)
{
    ASSERT_TRUE(Open("ab word"));
    // The hook runs its script on this thread and not on a worker, so COM must be ready here. At
    // the end the scripts kept for the thread are released first and COM is closed after them,
    // since releasing a script engine still needs COM.
    CoInitialize(nullptr);
    const std::filesystem::path folder = std::filesystem::path(vesk::Utf16ToUtf8(WidePath("types").View())) / "Colour";
    std::filesystem::create_directories(folder);
    // The stream is a temporary and closes with the statement, so the file is complete before the
    // hook reads it. The script picks its kind of answer by the word it was asked about, so one
    // file serves all the cases.
    std::ofstream(folder / "onSyntaxColor.script")
        << "!!script\nfunction OnEvent(e, find, text) {\n"
           "  var at = find.startLineIndex + ',' + find.startCharIndex + ',' + find.found + ',' + text + ',' + e.type;\n"
           "  if (find.key == 'rule') return e.newCustomMetaTag(function () { return 0; }, null, at);\n"
           "  if (find.key == 'span') return Host.newAssociation('quoted string', 4);\n"
           "  if (find.key == 'probe') return Host.newAssociation(at, 1);\n"
           "  if (find.key == 'spans') { var a = Host.newArray(); a.append(Host.newAssociation('comment', 2));\n"
           "    a.append(Host.newAssociation('line comment', 3)); return a; }\n"
           "  return at;\n"
           "}\n!!/script\n";
    InstallSyntaxColorScriptHook();
    ASSERT_NE(g_pfnSyntaxColorHook, nullptr);
    const CString eventFolder(vesk::Utf8ToUtf16(folder.string()).c_str());
    // The hook isn't given a view as an argument and takes it from this variable. It must be set
    // before the calls and is cleared after them, so no later call uses this test's view.
    t_pSyntaxHookView = view_;
    const SyntaxHookResult rule = g_pfnSyntaxColorHook(eventFolder, 0, 3, u"rule", u"ab rule");
    const SyntaxHookResult span = g_pfnSyntaxColorHook(eventFolder, 0, 3, u"span", u"ab span");
    const SyntaxHookResult spans = g_pfnSyntaxColorHook(eventFolder, 0, 3, u"spans", u"ab spans");
    const SyntaxHookResult other = g_pfnSyntaxColorHook(eventFolder, 0, 3, u"other", u"ab other");
    const SyntaxHookResult probe = g_pfnSyntaxColorHook(eventFolder, 4, 3, u"probe", u"ab probe");
    const SyntaxHookResult noScript = g_pfnSyntaxColorHook(CString(u"/no/such/folder"), 0, 3, u"rule", u"ab rule");
    t_pSyntaxHookView = nullptr;
    ASSERT_EQ(rule.kind, SyntaxHookResult::CustomTag);
    ASSERT_NE(rule.customTag, nullptr);
    // The script's own reference is gone: the answer's reference keeps the rule.
    EXPECT_TRUE(rule.customTag->HasColorFunction());
    // The answer came with a reference for the receiver, which would normally go to the tag made
    // from the rule. As no tag is made here, the test gives it back.
    rule.customTag->Release();
    // A single association comes as a list of one, so both kinds can be read the same way; the
    // kind still tells which the script gave.
    ASSERT_EQ(span.kind, SyntaxHookResult::Association);
    ASSERT_EQ(span.spans.size(), 1u);
    EXPECT_EQ(span.spans[0], std::make_pair(CString(u"quoted string"), 4));
    ASSERT_EQ(spans.kind, SyntaxHookResult::Array);
    EXPECT_EQ(spans.spans, (std::vector<std::pair<CString, int>>{{u"comment", 2}, {u"line comment", 3}}));
    // A script may answer something that is neither rule nor span, here a text. This counts as no
    // answer, just like a missing script in the last case.
    EXPECT_EQ(other.kind, SyntaxHookResult::None);
    ASSERT_EQ(probe.spans.size(), 1u);
    EXPECT_EQ(probe.spans[0].first, CString(u"4,3,true,ab probe,Editor"));
    EXPECT_EQ(noScript.kind, SyntaxHookResult::None);
    ReleaseThreadScripts();
    CoUninitialize();
}

namespace {

// A node of a small DOM tree, as a script's XML document hands nodes over.
// The test owns the tree; references are only counted.
class TreeNode final : public IXMLDOMNode {
public:
    // Links the new node behind its parent's last child so far. The order in which a test declares
    // its nodes is thus their order in the document, and swapping two declarations changes the
    // tree.
    TreeNode(std::u16string name, TreeNode* parent) : name_(std::move(name)), parent_(parent)
    {
        if (parent_) {
            previous_ = parent_->last_;
            parent_->last_ = this;
        }
    }
    // Answers one and the same pointer for all three interfaces and adds a reference, as COM asks.
    // The editor gets the node as a plain dispatch pointer and has to ask for the node interface
    // here.
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (IsEqualGUID(riid, IID_IUnknown) || IsEqualGUID(riid, IID_IDispatch) || IsEqualGUID(riid, IID_IXMLDOMNode)) {
            *ppv = static_cast<IXMLDOMNode*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs; }
    // Never deletes, since the nodes live on the test's stack. The count starts at 0 and must be 0
    // again at the end, which shows that the editor returned every reference it took.
    ULONG Release() override { return --refs; }
    HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    // Calls by name don't work on these nodes, so an editor that finds a range must have used the
    // typed node interface.
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }
    // The text is a new BSTR that the caller has to free, as with a real DOM node.
    HRESULT get_nodeName(BSTR* name) override
    {
        *name = SysAllocString(name_.c_str());
        return S_OK;
    }
    HRESULT get_parentNode(IXMLDOMNode** parent) override { return Hand(parent_, parent); }
    HRESULT get_previousSibling(IXMLDOMNode** sibling) override { return Hand(previous_, sibling); }
    long refs = 0;

private:
    // Shared by the two navigation members. With no such node the result is null and S_FALSE,
    // which still counts as success in COM, so the caller must look at the pointer too. Otherwise
    // the caller gets a reference to give back.
    static HRESULT Hand(TreeNode* node, IXMLDOMNode** out)
    {
        *out = node;
        if (!node) return S_FALSE;
        node->AddRef();
        return S_OK;
    }
    std::u16string name_;
    TreeNode* parent_ = nullptr;
    TreeNode* previous_ = nullptr;
    TreeNode* last_ = nullptr;
};

// The ranges an editor answers for nodes in each mode.
struct NodeRangeCase {
    // Mode 0 asks for the start tag, 1 for the content between the tags and 2 for the whole
    // element.
    const char* what;
    TreeNode* node;
    int mode;
    RangeValue range; // all -9: no range
};
// Takes the table by reference to an array, so its length N is worked out by the compiler and the
// loop can't run past the end.
template <size_t N>
void ExpectNodeRanges(IDispatch* editor, const NodeRangeCase (&cases)[N])
{
    for (const NodeRangeCase& c : cases) {
        const auto r = script_values::Call(editor, u"getXMLNodeRange",
                                           {CComVariant(static_cast<IDispatch*>(c.node)), script_values::I(c.mode)});
        // An empty answer becomes four times -9 here, so cases with and without a range go through
        // the same four comparisons.
        const RangeValue got = RangeOf(r);
        EXPECT_EQ(got.sl, c.range.sl) << c.what;
        EXPECT_EQ(got.sc, c.range.sc) << c.what;
        EXPECT_EQ(got.el, c.range.el) << c.what;
        EXPECT_EQ(got.ec, c.range.ec) << c.what;
    }
}

} // namespace

// The editor has no link from a DOM node to the text, only names and order, so it finds the
// element by walking the node's parents and earlier siblings. The tree below must therefore mirror
// the source line by line. In "  <a x='1'>text</a>" the start tag is 2 to 11, the content 11 to 15
// and the whole 2 to 19.
TEST_F(EditorObjectTest, GetXmlNodeRangeFindsTheElementOfADomNode)
{
    ASSERT_TRUE(ShowFile("Doc.xml",
                         "<?xml version=\"1.0\"?>\n<root>\n  <a x='1'>text</a>\n  <b/>\n  <ab>two</ab>\n  <a>three</a>\n</root>",
                         RUNTIME_CLASS(CHtmlEdit)));
    // This view is another class than the one Open makes, so its Editor is fetched by hand.
    // TearDown releases it as usual.
    ASSERT_TRUE(::SendMessage(view_->m_hWnd, UM_EDITOR_GET_SCRIPT_EDITOR, 0, reinterpret_cast<LPARAM>(&editor_)));
    TreeNode document(u"#document", nullptr);
    // The XML declaration is a node before the root, as in a real document. It must be passed over
    // when the root is looked for.
    TreeNode declaration(u"xml", &document);
    TreeNode root(u"root", &document);
    TreeNode a(u"a", &root), b(u"b", &root), ab(u"ab", &root), second(u"a", &root);
    const NodeRangeCase cases[] = {
        {"the root after the declaration: its start tag", &root, 0, {1, 0, 1, 6}},
        {"its content", &root, 1, {1, 6, 6, 0}},
        {"the whole element", &root, 2, {1, 0, 6, 7}},
        {"a child's start tag", &a, 0, {2, 2, 2, 11}},
        {"a child's content", &a, 1, {2, 11, 2, 15}},
        {"a whole child", &a, 2, {2, 2, 2, 19}},
        {"an empty element in every mode", &b, 1, {3, 2, 3, 6}},
        {"a name that starts another's", &ab, 1, {4, 6, 4, 9}},
        {"the second of a name: its own end tag", &second, 1, {5, 5, 5, 10}},
        {"a mode that does not exist", &a, 3, {-9, -9, -9, -9}},
        {"the document itself", &document, 0, {-9, -9, -9, -9}},
    };
    ExpectNodeRanges(editor_, cases);
    // Anything but a node gives nothing; every reference taken was given back.
    EXPECT_EQ(script_values::Call(editor_, u"getXMLNodeRange", {CComVariant(u"root")}).value.vt, VT_EMPTY);
    // Checked after all calls, so a reference lost on any path, the refused modes included, shows
    // up here.
    for (TreeNode* node : {&document, &declaration, &root, &a, &b, &ab, &second}) EXPECT_EQ(node->refs, 0);
}

// A page's document as the browser built it from an HTML text that leaves
// the body's and the paragraphs' tags to it: the browser's elements, the
// text between them and the doctype are no hindrance to finding the source's.
TEST_F(EditorObjectTest, GetXmlNodeRangeFindsAPagesElementsInTheHtmlTheyCameFrom)
{
    // Paragraphs without an end tag end where the next element starts. The first one, whole, runs
    // from 4,0 to the next "<p" at 5,0, and the content of the second runs from 5,11 to the table
    // at 6,0. In the table's line the cell's tag is 11 to 15, behind "<table>" and "<tr>".
    ASSERT_TRUE(ShowFile("Page.html",
                         "<!DOCTYPE html>\n<html>\n<head><title>T</title>\n<h1>Top</h1>\n<p>one\n<p class=x>two\n"
                         "<table><tr><td>cell</table>\n</html>\n",
                         RUNTIME_CLASS(CHtmlEdit)));
    ASSERT_TRUE(::SendMessage(view_->m_hWnd, UM_EDITOR_GET_SCRIPT_EDITOR, 0, reinterpret_cast<LPARAM>(&editor_)));
    TreeNode document(u"#document", nullptr);
    // The doctype has the same name as the html element but for letter case. It must not count as
    // an earlier element of that name, or the html element would be looked for one too far.
    TreeNode doctype(u"html", &document);
    TreeNode html(u"HTML", &document);
    TreeNode head(u"HEAD", &html);
    TreeNode title(u"TITLE", &head);
    // Stands in the tree but not in the source. Asked for directly it has no range, yet the search
    // for its children must go through it, as it must through TBODY below.
    TreeNode body(u"BODY", &html);
    TreeNode h1(u"H1", &body), text(u"#text", &body), p1(u"P", &body), p2(u"P", &body), table(u"TABLE", &body);
    TreeNode tbody(u"TBODY", &table);
    TreeNode tr(u"TR", &tbody);
    TreeNode td(u"TD", &tr);
    // The nodes' names are in capitals and the source's tags in small letters, so each range found
    // here also shows that names are matched without regard to case.
    const NodeRangeCase cases[] = {
        {"the second paragraph's start tag", &p2, 0, {5, 0, 5, 11}},
        {"its content, to the table that ends it", &p2, 1, {5, 11, 6, 0}},
        {"the first paragraph whole", &p1, 2, {4, 0, 5, 0}},
        {"a cell in the rows' added section", &td, 0, {6, 11, 6, 15}},
        {"the title in the head", &title, 1, {2, 13, 2, 14}},
        {"the html element after the doctype", &html, 0, {1, 0, 1, 6}},
        {"the body the browser added has no tags", &body, 0, {-9, -9, -9, -9}},
        {"text is no element", &text, 0, {-9, -9, -9, -9}},
    };
    ExpectNodeRanges(editor_, cases);
}
