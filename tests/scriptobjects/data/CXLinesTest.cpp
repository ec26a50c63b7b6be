// The Lines script object against a real editor view on the headless
// display: scripts run on a worker thread while this (the user-interface)
// thread pumps, as in the program.
#include "scriptobjects/data/CXLines.h"

#include "tests/app/shared/ScriptValueCalls.h"
#include "tests/editor/view/SourceEditFixture.h"

#include "app/shared/MainWndMessaging.h"
#include "editor/commands/CGroupCommand.h"
#include "editor/commands/CSourceEditCommand.h"
#include "editor/view/EditorMessages.h"
#include "editor/view/ScriptEditRequest.h"
#include "platform/base/utf.h"

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>

namespace test = vesk::display::test;
using script_values::ScriptRun;

namespace {

// The fixture owns one reference on the view's Editor object, in editor_. Scripts run on a worker
// thread through RunScript, while outline questions, direct demotions and undo go to the view from
// the test's own thread. A test that opens a second file must first release editor_ and set it to
// null, because Open writes a new pointer over it.
class LinesObjectTest : public SourceEditFixture {
protected:
    void TearDown() override
    {
        // The pointer is null when Open failed or when a looping test has already released it, so
        // the check prevents a second release.
        if (editor_) editor_->Release();
        editor_ = nullptr;
        SourceEditFixture::TearDown();
    }
    // Lines "l0" to "l<count-1>" in a view, and the view's Editor object.
    bool Open(int count = 9)
    {
        std::string text;
        // The newline goes before every line but the first, so nine lines give nine entries in
        // Shape, without an empty tenth. The inner parentheses make a std::string first; a literal
        // plus a literal would not compile.
        for (int i = 0; i < count; ++i) text += (i ? "\n" : "") + ("l" + std::to_string(i));
        if (!ShowFile("Lines.txt", text, RUNTIME_CLASS(CSourceEdit))) return false;
        doc_->SetPathName(WidePath("Lines.txt"), FALSE);
        // The view writes the interface pointer through lParam. Open succeeds only when the
        // message answers nonzero and the pointer is set, and the reference then belongs to the
        // fixture.
        return ::SendMessage(view_->m_hWnd, UM_EDITOR_GET_SCRIPT_EDITOR, 0, reinterpret_cast<LPARAM>(&editor_)) &&
               editor_;
    }
    // Runs the script on a worker thread while this thread pumps; with
    // `batch` as one script call of the program (one edit batch). "" or
    // "error: " and the script's error.
    std::string RunScript(const char16_t* language, const std::u16string& code, bool batch = true)
    {
        // The flag is atomic because the worker sets it while the pump reads it. The plain string
        // beside it is read only after the join.
        std::atomic<bool> done{false};
        std::string answer;
        std::thread worker([&] {
            {
                // The inner block destroys the script engine before done is set, so whatever its
                // teardown needs from the user-interface thread still finds that thread pumping.
                ScriptRun run(language);
                run.Add(u"editor", editor_);
                if (batch) BeginEditBatch();
                const bool ok = run.Run(code);
                if (batch) EndEditBatch();
                // A failed run without a recorded error still answers "error: ", so it cannot pass
                // for success. With several errors the last one counts.
                answer = ok ? "" : "error: " + vesk::Utf16ToUtf8(run.errors.empty() ? u"" : run.errors.back());
            }
            done = true;
        });
        // Pumping has to come before the join: a message the worker sends to a window of this
        // thread is handled only while this thread pumps, so joining first could leave both
        // waiting for each other.
        const bool finished = test::PumpUntil([&] { return done.load(); }, 20000);
        worker.join();
        EXPECT_TRUE(finished) << "the script did not finish";
        return answer;
    }
    LRESULT Send(UINT message, LPARAM lParam) { return view_->SendMessage(message, 0, lParam); }
    // The outline as text: each line's parent, then "+" for a line whose
    // children show and "-" for a folded one.
    std::string Shape()
    {
        std::string out;
        const int count = static_cast<int>(Send(UM_EDITOR_GET_LINE_COUNT, 0));
        for (int i = 0; i < count; ++i) {
            if (i) out += ' ';
            out += std::to_string(Send(UM_EDITOR_GET_PARENT_LINE, i));
            if (Send(UM_EDITOR_GET_FIRST_CHILD_LINE, i) >= 0) out += Send(UM_EDITOR_CHILDREN_VISIBLE, i) ? "+" : "-";
        }
        return out;
    }
    // Demotes lines directly, as a user's command would (no undo step).
    void Demote(int first, int last, bool fold)
    {
        OutlineSpanRequest request{first, last, {}};
        // The request's flag is the negative of the parameter, so fold = true must send 0.
        request.doNotFold = fold ? 0 : 1;
        // The answer is an object on the heap that the caller owns. Deleting it at once is fine
        // here, also when it is null, since the tests look at the outline itself.
        delete reinterpret_cast<LineOutlineInfo*>(Send(UM_EDITOR_DEMOTE_LINES, reinterpret_cast<LPARAM>(&request)));
    }
    void Undo()
    {
        // Undo goes through the view's command handler, as from the menu, and the pump lets posted
        // follow-up work finish before a test looks at the outline.
        view_->SendMessage(WM_COMMAND, ID_EDIT_UNDO, 0);
        test::PumpUntilIdle();
    }
    IDispatch* editor_ = nullptr;
};

// The names are compared as strings, since equal literals need not share an address. Any language
// other than JScript gets the VBScript text.
const char16_t* Code(const char16_t* language, const char16_t* js, const char16_t* vbs)
{
    return std::u16string(language) == u"JScript" ? js : vbs;
}

} // namespace

// Each language runs twice on a fresh file: first without update, to show that the outline changes
// at once while the undo stack stays as it was, then with update, to show that the same steps
// become one undo entry.
TEST_F(LinesObjectTest, StepsWaitForUpdateThenUndoAsOneNamedStep)
{
    for (const char16_t* language : {u"JScript", u"VBScript"}) {
        SCOPED_TRACE(vesk::Utf16ToUtf8(language));
        ASSERT_TRUE(Open());
        const std::string flat = Shape();
        CSourceEditCommand* before = view_->GetUndoTop();
        // Three steps and no update: the outline changes, the undo stack does not.
        EXPECT_EQ(RunScript(language, Code(language,
                                           u"var l = editor.getLines(); l.demoteLines(4, 8, false);"
                                           u" l.demoteLines(1, 3); l.foldLine(1);",
                                           u"Set l = editor.getLines()\nl.demoteLines 4, 8, False\n"
                                           u"l.demoteLines 1, 3\nl.foldLine 1")),
                  "");
        const std::string shaped = Shape();
        EXPECT_EQ(shaped, "-1 -1- 1 1 -1+ 4 4 4 4");
        EXPECT_EQ(view_->GetUndoTop(), before);
        editor_->Release();
        editor_ = nullptr;
        CloseFrame();

        // The first run left its changes in the outline without an undo entry, so the second one
        // needs a new file to start flat again.
        ASSERT_TRUE(Open());
        before = view_->GetUndoTop();
        EXPECT_EQ(RunScript(language, Code(language,
                                           u"var l = editor.getLines(); l.demoteLines(4, 8, false);"
                                           u" l.demoteLines(1, 3); l.foldLine(1); l.update('Indent');"
                                           u" l.update('Nothing left');",
                                           u"Set l = editor.getLines()\nl.demoteLines 4, 8, False\n"
                                           u"l.demoteLines 1, 3\nl.foldLine 1\nl.update \"Indent\"\n"
                                           u"l.update \"Nothing left\"")),
                  "");
        EXPECT_EQ(Shape(), shaped);
        ASSERT_NE(view_->GetUndoTop(), before);
        EXPECT_EQ(CString(view_->GetUndoTop()->GetUndoText()), CString(u"&Undo Indent"));
        // The entry directly below the new one is the old top, so exactly one was added: the three
        // steps share it, and the second update, with no steps waiting, added none.
        EXPECT_EQ(view_->GetUndoTop()->m_pNext, before);
        // A single undo must take back both demotions and the fold, and bring the stack back to
        // its old top.
        Undo();
        EXPECT_EQ(Shape(), flat);
        EXPECT_EQ(view_->GetUndoTop(), before);
        editor_->Release();
        editor_ = nullptr;
        CloseFrame();
    }
}

// With batch off there is no surrounding edit batch, so the entry left on the stack is the group
// itself, and the name given to update shows in both its undo and its redo text.
TEST_F(LinesObjectTest, OutsideAScriptCallUpdateGivesTheGroupItsName)
{
    ASSERT_TRUE(Open());
    EXPECT_EQ(RunScript(u"JScript", u"var l = editor.getLines(); l.demoteLines(0, 2); l.update('Nest');", false), "");
    ASSERT_NE(view_->GetUndoTop(), nullptr);
    EXPECT_TRUE(view_->GetUndoTop()->IsGroup());
    EXPECT_EQ(CString(view_->GetUndoTop()->GetUndoText()), CString(u"&Undo Nest"));
    EXPECT_EQ(CString(view_->GetUndoTop()->GetRedoText()), CString(u"&Redo Nest"));
    // Without a name the group keeps its own.
    EXPECT_EQ(RunScript(u"JScript", u"var l = editor.getLines(); l.promoteLines(0); l.update();", false), "");
    EXPECT_EQ(CString(view_->GetUndoTop()->GetUndoText()), CString(u"&Undo Script"));
}

TEST_F(LinesObjectTest, EachOutlineStepDoesAndUndoesItsChange)
{
    struct Case {
        const char* what;
        int demoteFirst, demoteLast; // set up directly before the script; -1 none
        bool foldSetUp;
        const char16_t* js;
        const char16_t* vbs;
        std::string after;
    } cases[] = {
        {"demote collapsing a line without children", -1, -1, false, u"l.demoteLines(4, 8, true);",
         u"l.demoteLines 4, 8, True", "-1 -1 -1 -1 -1- 4 4 4 4"},
        {"demote leaving it open", -1, -1, false, u"l.demoteLines(4, 8, false);", u"l.demoteLines 4, 8, False",
         "-1 -1 -1 -1 -1+ 4 4 4 4"},
        {"demote refused across levels", 2, 4, false, u"l.demoteLines(3, 5, true);", u"l.demoteLines 3, 5, True",
         "-1 -1 -1+ 2 2 -1 -1 -1 -1"},
        {"fold", 2, 4, false, u"l.foldLine(2);", u"l.foldLine 2", "-1 -1 -1- 2 2 -1 -1 -1 -1"},
        // Folding a folded line is refused; its undo leaves the line folded.
        {"fold a folded line", 2, 4, true, u"l.foldLine(2);", u"l.foldLine 2", "-1 -1 -1- 2 2 -1 -1 -1 -1"},
        {"unfold", 2, 4, true, u"l.unfoldLine(2);", u"l.unfoldLine 2", "-1 -1 -1+ 2 2 -1 -1 -1 -1"},
        {"promote", 2, 4, false, u"l.promoteLines(2);", u"l.promoteLines 2", "-1 -1 -1 -1 -1 -1 -1 -1 -1"},
        // A folded line opens first; its undo folds it again.
        {"promote a folded line", 2, 4, true, u"l.promoteLines(2);", u"l.promoteLines 2",
         "-1 -1 -1 -1 -1 -1 -1 -1 -1"},
        // One child: the undo needs a one-line demotion.
        {"promote a line with one child", 6, 7, false, u"l.promoteLines(6);", u"l.promoteLines 6",
         "-1 -1 -1 -1 -1 -1 -1 -1 -1"},
        {"promote a folded line with one child", 6, 7, true, u"l.promoteLines(6);", u"l.promoteLines 6",
         "-1 -1 -1 -1 -1 -1 -1 -1 -1"},
        {"promote all", 2, 4, true, u"l.promoteAllLines();", u"l.promoteAllLines", "-1 -1 -1 -1 -1 -1 -1 -1 -1"},
    };
    for (const char16_t* language : {u"JScript", u"VBScript"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what + std::string(" ") + vesk::Utf16ToUtf8(language));
            ASSERT_TRUE(Open());
            // The setup leaves no undo step, so the later undo can only concern what the script
            // did.
            if (c.demoteFirst >= 0) Demote(c.demoteFirst, c.demoteLast, c.foldSetUp);
            const std::string start = Shape();
            // The closing update is what puts the steps on the undo stack; without it Undo would
            // have nothing of the script to take back. VBScript needs line breaks where JScript
            // has semicolons.
            const std::u16string code = std::u16string(language) == u"JScript"
                                            ? u"var l = editor.getLines(); " + std::u16string(c.js) + u" l.update();"
                                            : u"Set l = editor.getLines()\n" + std::u16string(c.vbs) + u"\nl.update";
            EXPECT_EQ(RunScript(language, code), "");
            EXPECT_EQ(Shape(), c.after);
            // Shape shows just parents and fold marks, so the document's own check of its line
            // structure is run as well, here and after the undo.
            EXPECT_TRUE(doc_->m_lines.CheckConsistency());
            Undo();
            EXPECT_EQ(Shape(), start);
            EXPECT_TRUE(doc_->m_lines.CheckConsistency());
            // Redo does it again.
            view_->SendMessage(WM_COMMAND, ID_EDIT_REDO, 0);
            EXPECT_EQ(Shape(), c.after);
            editor_->Release();
            editor_ = nullptr;
            CloseFrame();
        }
    }
}

TEST_F(LinesObjectTest, QuestionsAnswerTheOutlineAndFoldMembersAnswerFalse)
{
    ASSERT_TRUE(Open());
    Demote(1, 5, false); // l1 { l2 l3 l4 l5 }
    Demote(3, 4, true);  // l1 { l2 l3 { l4 } l5 }, l3 folded
    using script_values::I;
    const auto got = script_values::Call(editor_, u"getLines"); // holds the object
    // This pointer is borrowed from the variant in got and has no reference of its own, so got
    // must outlive it.
    IDispatch* lines = got.value.pdispVal;
    ASSERT_NE(lines, nullptr);
    struct Case {
        const char16_t* member;
        std::vector<CComVariant> args;
        VARTYPE type;
        long value;
    } cases[] = {
        {u"getParentLineIndex", {I(4)}, VT_I4, 3},
        {u"getParentLineIndex", {I(1)}, VT_I4, -1},
        {u"getParentLineIndex", {I(99)}, VT_I4, -1},
        {u"getParentLineIndex", {I(-3)}, VT_I4, -1},
        {u"getFirstChildLineIndex", {I(1)}, VT_I4, 2},
        {u"getFirstChildLineIndex", {I(2)}, VT_I4, -1},
        // The previous sibling, not the last one.
        {u"getLastSiblingLineIndex", {I(5)}, VT_I4, 3},
        {u"getLastSiblingLineIndex", {I(2)}, VT_I4, -1},
        {u"getNextSiblingLineIndex", {I(2)}, VT_I4, 3},
        {u"getNextSiblingLineIndex", {I(5)}, VT_I4, -1},
        {u"childrenVisible", {I(1)}, VT_BOOL, 1},
        {u"childrenVisible", {I(3)}, VT_BOOL, 0},
        {u"childrenVisible", {I(99)}, VT_BOOL, 0},
        {u"isVisible", {I(4)}, VT_BOOL, 0},
        {u"isVisible", {I(5)}, VT_BOOL, 1},
        {u"isVisible", {I(99)}, VT_BOOL, 0},
        {u"anyChildLines", {}, VT_BOOL, 1},
        // The fold members answer false even when the fold took place.
        {u"unfoldLine", {I(3)}, VT_BOOL, 0},
        {u"foldLine", {I(1)}, VT_BOOL, 0},
    };
    for (const Case& c : cases) {
        const auto r = script_values::Call(lines, c.member, c.args);
        SCOPED_TRACE(vesk::Utf16ToUtf8(c.member));
        EXPECT_EQ(r.hr, S_OK);
        // The type is asserted first because the checks below read a member of the variant's
        // union, which means something only for the matching type.
        ASSERT_EQ(V_VT(&r.value), c.type);
        if (c.type == VT_I4) EXPECT_EQ(r.value.lVal, c.value);
        else EXPECT_EQ(r.value.boolVal, c.value ? VARIANT_TRUE : VARIANT_FALSE);
    }
    EXPECT_EQ(Shape(), "-1 -1- 1 1+ 3 1 -1 -1 -1");
    // Lines has no type member.
    EXPECT_NE(script_values::Call(lines, u"type").hr, S_OK);
}

// A missing argument and one that cannot become an integer raise different errors, each giving the
// position counted from 1 and the member's name. The outline must be the same after every failed
// call.
TEST_F(LinesObjectTest, BadLinesRaiseWithTheMembersName)
{
    ASSERT_TRUE(Open());
    struct Case {
        const char16_t* language;
        std::u16string code;
        std::string error;
    } cases[] = {
        {u"JScript", u"editor.getLines().foldLine();", "error: Invalid parameter 1 in call to Lines.foldLine"},
        {u"JScript", u"editor.getLines().demoteLines(1);", "error: Invalid parameter 2 in call to Lines.demoteLines"},
        {u"VBScript", u"editor.getLines().promoteLines \"x\"",
         "error: Cannot comvert parameter 1 in call to Lines.promoteLines to an integer"},
        {u"VBScript", u"editor.getLines().unfoldLine Nothing",
         "error: Cannot comvert parameter 1 in call to Lines.unfoldLine to an integer"},
    };
    const std::string shape = Shape();
    for (const auto& c : cases) {
        EXPECT_EQ(RunScript(c.language, c.code), c.error) << vesk::Utf16ToUtf8(c.code);
        EXPECT_EQ(Shape(), shape);
    }
    // Huge and negative lines change nothing.
    EXPECT_EQ(RunScript(u"JScript", u"var l = editor.getLines(); l.foldLine(-5); l.promoteLines(2147483647);"
                                    u" l.demoteLines(-4, 2147483647, true); l.demoteLines(3, 1); l.update('x');"),
              "");
    // The reversed span 3 to 1 is ignored too. None of these calls raises, so the script ends
    // normally and its update has no change to record.
    EXPECT_EQ(Shape(), shape);
}

// A script can keep the Lines object longer than its window lives. Every member must then still
// succeed with S_OK and answer the value of its type for nothing found: empty, false or -1.
TEST_F(LinesObjectTest, AfterTheWindowClosedEveryMemberAnswersItsDefault)
{
    ASSERT_TRUE(Open());
    Demote(1, 3, false);
    const auto got = script_values::Call(editor_, u"getLines"); // holds the object
    IDispatch* lines = got.value.pdispVal;
    ASSERT_NE(lines, nullptr);
    // A step waiting in the group when the window goes goes with the object.
    script_values::Call(lines, u"foldLine", {script_values::I(1)});
    // The variant in got and the fixture's editor_ keep both script objects alive past this point,
    // which is what lets the calls below reach them.
    CloseFrame();
    EXPECT_EQ(static_cast<CXLines*>(CCmdTarget::FromIDispatch(lines))->Window(), nullptr);
    EXPECT_EQ(script_values::Call(editor_, u"getLines").value.vt, VT_EMPTY);
    using script_values::I;
    struct Case {
        const char16_t* member;
        std::vector<CComVariant> args;
        VARTYPE type;
        long value;
    } cases[] = {
        {u"demoteLines", {I(0), I(2)}, VT_EMPTY, 0},   {u"promoteAllLines", {}, VT_EMPTY, 0},
        {u"promoteLines", {I(1)}, VT_EMPTY, 0},        {u"foldLine", {I(1)}, VT_BOOL, 0},
        {u"unfoldLine", {I(1)}, VT_BOOL, 0},           {u"update", {CComVariant(u"x")}, VT_EMPTY, 0},
        {u"prepareToUpdate", {}, VT_EMPTY, 0},         {u"getParentLineIndex", {I(2)}, VT_I4, -1},
        {u"getFirstChildLineIndex", {I(1)}, VT_I4, -1}, {u"getLastSiblingLineIndex", {I(3)}, VT_I4, -1},
        {u"getNextSiblingLineIndex", {I(2)}, VT_I4, -1}, {u"childrenVisible", {I(1)}, VT_BOOL, 0},
        {u"isVisible", {I(0)}, VT_BOOL, 0},            {u"anyChildLines", {}, VT_BOOL, 0},
        {u"debugCheck", {}, VT_EMPTY, 0},
    };
    for (const Case& c : cases) {
        const auto r = script_values::Call(lines, c.member, c.args);
        SCOPED_TRACE(vesk::Utf16ToUtf8(c.member));
        EXPECT_EQ(r.hr, S_OK);
        // For rows of type VT_EMPTY this is the whole check; the value column counts only for the
        // integer rows.
        ASSERT_EQ(V_VT(&r.value), c.type);
        if (c.type == VT_I4) EXPECT_EQ(r.value.lVal, c.value);
        if (c.type == VT_BOOL) EXPECT_EQ(r.value.boolVal, VARIANT_FALSE);
    }
    // The path stays readable without the window. Only the file name is compared, so the folder
    // the test file lies in does not matter.
    EXPECT_EQ(std::filesystem::path(vesk::Utf16ToUtf8(static_cast<CXLines*>(CCmdTarget::FromIDispatch(lines))
                                                           ->StoredPath()
                                                           .View()))
                  .filename(),
              "Lines.txt");
}

// The worker is started here by hand rather than through RunScript, because this thread must close
// the window in the middle of the script, and RunScript returns only after the script has ended.
TEST_F(LinesObjectTest, AWorkerFoldingWhileTheWindowClosesGetsDefaults)
{
    ASSERT_TRUE(Open());
    Demote(1, 3, false);
    std::atomic<bool> done{false};
    std::string error;
    std::thread worker([&] {
        {
            ScriptRun run(u"JScript");
            run.Add(u"editor", editor_);
            // Runs until the window has gone: then the questions answer -1.
            if (!run.Run(u"var l = editor.getLines(); for (var i = 0; i < 1000000; ++i) {"
                         u" l.foldLine(1); l.unfoldLine(1); if (l.getFirstChildLineIndex(1) == -1) break;"
                         u" editor.insert(0, 0, 'x'); } l.update();"))
                error = vesk::Utf16ToUtf8(run.errors.back());
        }
        done = true;
    });
    // Let the worker take some steps, then close the window under it.
    test::PumpUntil([&] { return doc_->GetLine(0) && doc_->GetLine(0)->m_nLength > 20; }, 20000);
    CloseFrame();
    const bool finished = test::PumpUntil([&] { return done.load(); }, 20000);
    worker.join();
    EXPECT_TRUE(finished);
    // The string is read after the join, so the worker no longer writes it. Empty means that no
    // call raised, including the update after the window had gone.
    EXPECT_EQ(error, "");
}
