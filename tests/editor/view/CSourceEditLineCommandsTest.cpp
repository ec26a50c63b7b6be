// New lines, blank-line removal, tab lines, line indentation, folding from
// the margin and Reindent in a focused editor view, each with its undo.
#include "tests/editor/view/SourceEditFixture.h"

#include "app/shared/CXDebugger.h"
#include "app/shared/EventScripts.h"
#include "app/templates/CEditorMultiDocTemplate.h"
#include "editor/commands/CSetLineIndentCommand.h"
#include "editor/commands/CSourceEditCommand.h"
#include "editor/document/CSourceDoc.h"
#include "editor/lines/CLineData.h"
#include "editor/lines/CLinesPromotedList.h"
#include "editor/lines/LineOutlineInfo.h"
#include "editor/view/CSourceEdit.h"
#include "editor/view/EditorMessages.h"
#include "editor/view/LanguageEditViews.h"

#include "platform/base/wstring.h"
#include "platform/com/objbase.h"
#include "scripting/HostScriptData.h"
#include "platform/display/HeadlessTest.h"
#include "platform/mfc/CCmdUI.h"

#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace test = vesk::display::test;

namespace {

// The tests send these two numbers as WM_COMMAND, which goes through the enabled check. A direct
// call of TabLines, the path of the Tab key, goes around it.
constexpr UINT kIndent = 32840;
constexpr UINT kUnindent = 32841;

// Each UTF-16 unit is cut to one char, so this suits only the ASCII text these tests use.
std::string Narrow(const std::u16string& s) { return std::string(s.begin(), s.end()); }

// A debugger object entered as "Debugger" for as long as this lives.
struct EnteredDebugger {
    // The constructor gives up the creating reference, so this pointer is good only while the name
    // entry holds the object, that is, until the destructor clears the entry.
    CXDebugger* debugger = new CXDebugger;
    EnteredDebugger()
    {
        CXDebugger::SetNamed(debugger);
        debugger->ExternalRelease(); // the table keeps it
    }
    ~EnteredDebugger() { CXDebugger::SetNamed(nullptr); }
    // A copy's destructor would clear the "Debugger" entry while the first object still counts on
    // it.
    EnteredDebugger(const EnteredDebugger&) = delete;
    EnteredDebugger& operator=(const EnteredDebugger&) = delete;
};

// A Java view whose smart indentation fails on one line after it changed
// the lines before it.
class CFailingIndentEdit : public CJavaSourceEdit {
    DECLARE_DYNCREATE(CFailingIndentEdit)
public:
    // The throw comes before the call to the base class, so the failing line is untouched while
    // the lines handled earlier already carry their new white space.
    void SmartIndent(int lineNumber, int column, CLineData* line, TCHAR typed, int typedFlag) override
    {
        if (lineNumber == failOn) throw std::runtime_error("indentation failed");
        CJavaSourceEdit::SmartIndent(lineNumber, column, line, typed, typedFlag);
    }
    // Static because the view is made through its runtime class, so a test has no instance to set
    // up beforehand. It outlives the view: a test that sets it has to put back -1, which matches
    // no line.
    static int failOn;
};
int CFailingIndentEdit::failOn = -1;
IMPLEMENT_DYNCREATE(CFailingIndentEdit, CJavaSourceEdit)

// Text typed at a position through the editing core, undone by deleting it.
class CInsertedText : public CSourceEditCommand {
public:
    CInsertedText(TextPosition at, std::u16string text) : m_at(at), m_text(std::move(text)) {}
    bool CanRepeat(CSourceEdit*) override { return false; }
    CSourceEditCommand* CreateRepeat(CSourceEdit*) override { return nullptr; }
    LPCTSTR GetUndoText() override { return u"&Undo Typing"; }
    LPCTSTR GetRedoText() override { return u"&Redo Typing"; }
    // The end of the inserted text is known only after the insertion. Undo deletes from m_at to
    // m_end, so it can run only after Execute; Redo runs Execute again and so sets the end anew.
    int Execute(CSourceEdit* view) override
    {
        m_end = view->InsertText(m_text.c_str(), &m_outline, nullptr, true, m_at);
        return 1;
    }
    // The caller owns what DeleteText returns, and nothing here needs it, so it is deleted at
    // once.
    void Undo(CSourceEdit* view) override { delete view->DeleteText(true, m_at, m_end); }
    void Redo(CSourceEdit* view) override { Execute(view); }

private:
    TextPosition m_at, m_end;
    std::u16string m_text;
    LineOutlineInfo m_outline;
};

// Shows one file at a time in a view of a chosen class and turns the text, outline, caret and undo
// stack into strings and numbers that can be compared. A test that shows several files in a loop
// closes the frame after each round, and drops the template too if it used one, so that every
// round starts with a fresh document and an empty undo stack.
class LineCommandsTest : public SourceEditFixture {
protected:
    // The order matters: the frame takes the document with it, and the document may belong to
    // template_, so the template can go only after the frame.
    void TearDown() override
    {
        CloseFrame();
        DropTemplate();
        SourceEditFixture::TearDown();
    }
    // After the frame went, and its document with it.
    void DropTemplate()
    {
        // Clearing the pointer lets a test drop the template itself at the end of a round; the
        // later call from TearDown then deletes null, which does nothing.
        delete template_;
        template_ = nullptr;
    }
    // The text in a view with these indentation settings: IndentSize 4,
    // TabSize 4, the auto-indent option and indentation with tabs unless
    // `spaces`.
    CSourceEdit* Show(const std::string& text, int autoIndent, bool spaces = false,
                      CRuntimeClass* viewClass = RUNTIME_CLASS(CSourceEdit))
    {
        CSourceEdit* view = ShowFile("t.txt", text, viewClass);
        if (!view) return nullptr;
        EditorTabSettings settings;
        // As the tests below show, 0 gives a new line no indentation, 1 gives it that of the line
        // above, and 2 is smart indentation, which takes the level from the language.
        settings[EditorTabSettings::autoIndentOption] = autoIndent;
        settings[EditorTabSettings::useSpacesForIndent] = spaces ? 1 : 0;
        view->SetTabSettings(settings);
        return view;
    }
    // A Java document of a Java type, smart indentation on.
    CSourceEdit* ShowJava(const std::string& text, CRuntimeClass* viewClass = RUNTIME_CLASS(CJavaSourceEdit))
    {
        template_ = new CEditorMultiDocTemplate(0, RUNTIME_CLASS(CSourceDoc), nullptr, viewClass, u"Java", u"Java",
                                                u"Java", u".java", TRUE, nullptr);
        CSourceEdit* view = ShowFile("T.java", text, viewClass);
        if (!view) return nullptr;
        // The document exists only once ShowFile has run, so it joins the type here and not
        // earlier. The default settings that follow turn smart indentation on; Reindent does
        // nothing without it.
        template_->AddDocument(doc_);
        view->SetTabSettings(EditorTabSettings{});
        return view;
    }
    std::string Text() const { return DocumentText(); }
    // Every line's text with its outline depth change and, for a line with
    // children, whether they are shown ("+") or folded ("-").
    std::string Shape() const
    {
        // A line "b" on the same depth as the one before it, without children, gives "b|0;".
        // Comparing two of these strings checks text, nesting and fold state at once, which Text
        // alone would not.
        std::string all;
        for (CLineData* l = doc_->GetLine(0); l; l = l->NextInDocument())
            all += Narrow(std::u16string(l->m_pText, l->m_nLength)) + "|" +
                   std::to_string(CLineData::DepthChange(l->PrevInDocument(), l)) +
                   (l->HasChildren() ? (l->m_nChildrenVisible ? "+" : "-") : "") + ";";
        return all;
    }
    // Gives the start of the selection, as line and character and not as a shown row. With a
    // non-empty selection it says nothing about the other end.
    std::string Caret() const
    {
        const TextPosition p = view_->GetSelectionStartLine();
        return std::to_string(p.line) + ":" + std::to_string(p.character);
    }
    // Counts the undo stack by following the links down from its top. Steps that were undone are
    // not on it, so the number falls with each OnEditUndo.
    int UndoDepth() const
    {
        int n = 0;
        for (CSourceEditCommand* c = view_->GetUndoTop(); c; c = c->m_pNext) ++n;
        return n;
    }
    std::string UndoText() const
    {
        CSourceEditCommand* top = view_->GetUndoTop();
        return top ? Narrow(top->GetUndoText()) : "";
    }
    // SendMessage returns after the command was handled, so a test can check the result on its
    // next line.
    void Command(UINT id) { view_->SendMessage(WM_COMMAND, id, 0); }
    // Asks the view the way a menu does before it is shown: the view's update handler sets the
    // state and nothing is carried out.
    bool Enabled(UINT id)
    {
        CTestCmdUI state;
        state.m_nID = id;
        view_->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &state, nullptr);
        return state.m_bEnabled;
    }
    void Select(int fromLine, int fromChar, int toLine, int toChar)
    {
        view_->SetSelection({fromLine, fromChar}, {toLine, toChar});
    }

    // Owned by the fixture and null for plain text views made by Show. It has to outlive the frame
    // whose document was added to it.
    CEditorMultiDocTemplate* template_ = nullptr;
};

// --- Tab lines, Indent and Unindent --------------------------------------------------

TEST_F(LineCommandsTest, EditIndentTakesTheLineOfAnEndAtCharacterZeroAndTabLeavesItOut)
{
    struct Case {
        bool menu;
        const char* expected;
    };
    for (const Case c : {Case{true, "0\n1\n\t2\n\t3\n\t4\n\t5\n6"}, Case{false, "0\n1\n\t2\n\t3\n\t4\n5\n6"}}) {
        SCOPED_TRACE(c.menu ? "Edit/Indent" : "Tab");
        ASSERT_TRUE(Show("0\n1\n2\n3\n4\n5\n6", 0));
        Select(2, 0, 5, 0);
        if (c.menu) Command(kIndent);
        else view_->TabLines(false);
        EXPECT_EQ(Text(), c.expected);
        EXPECT_TRUE(doc_->IsModified());
        EXPECT_EQ(UndoText(), "&Undo Tab Lines Right");
        // The shifted lines stay selected, from the first line's start.
        EXPECT_EQ(view_->GetSelectionStartLine().line, 2);
        EXPECT_EQ(view_->GetSelectionStartLine().character, 0);
        view_->OnEditUndo();
        EXPECT_EQ(Text(), "0\n1\n2\n3\n4\n5\n6");
        view_->OnEditRedo();
        EXPECT_EQ(Text(), c.expected);
        CloseFrame();
    }
}

TEST_F(LineCommandsTest, UnindentTakesUpToOneStepFromEachLineAndUndoGivesBackExactlyThat)
{
    // IndentSize 4: a tab ends a line's turn; blanks count one each; a
    // letter stops it; a line without white space loses nothing.
    const std::string before = "\t    a\n  \tb\n      c\nd\n\t\te";
    // Line by line this takes away a tab; two blanks and the tab after them; four of six blanks;
    // nothing; and one of two tabs. The amounts differ, so Undo cannot just add one step to every
    // line: it has to give back what each line lost.
    const std::string after = "    a\nb\n  c\nd\n\te";
    for (bool menu : {true, false}) {
        SCOPED_TRACE(menu ? "Edit/Unindent" : "Shift+Tab");
        ASSERT_TRUE(Show(before + "\nrest", 0));
        Select(0, 0, 4, 3);
        if (menu) Command(kUnindent);
        else view_->TabLines(true);
        EXPECT_EQ(Text(), after + "\nrest");
        EXPECT_EQ(UndoText(), "&Undo Tab Lines Left");
        view_->OnEditUndo();
        EXPECT_EQ(Text(), before + "\nrest") << "the line without indentation stays without";
        view_->OnEditRedo();
        EXPECT_EQ(Text(), after + "\nrest");
        CloseFrame();
    }
}

TEST_F(LineCommandsTest, IndentAndUnindentNeedLinesSelectedFromTheirStart)
{
    ASSERT_TRUE(Show("ab\ncd\nef", 0));
    struct Case {
        TextPosition from, to;
        bool enabled;
    };
    // In order: an empty selection; one that starts inside a line; a whole line with its line
    // break; a whole line without it. Only a non-empty selection that starts at character 0
    // enables the commands, wherever it ends.
    for (const Case c : {Case{{0, 0}, {0, 0}, false}, Case{{0, 1}, {1, 1}, false}, Case{{0, 0}, {1, 0}, true},
                         Case{{1, 0}, {1, 2}, true}}) {
        Select(c.from.line, c.from.character, c.to.line, c.to.character);
        EXPECT_EQ(Enabled(kIndent), c.enabled) << c.from.line << ":" << c.from.character;
        EXPECT_EQ(Enabled(kUnindent), c.enabled);
    }
    // Commands that are not enabled do nothing when sent anyway.
    Select(0, 1, 1, 1);
    Command(kIndent);
    EXPECT_EQ(Text(), "ab\ncd\nef");
    EXPECT_EQ(UndoDepth(), 0);
    // A document not enabled for editing disables them.
    Select(0, 0, 1, 0);
    doc_->SetEditable(FALSE);
    EXPECT_FALSE(Enabled(kIndent));
    EXPECT_FALSE(Enabled(kUnindent));
    Command(kUnindent);
    EXPECT_EQ(UndoDepth(), 0);
    doc_->SetEditable(TRUE);
}

TEST_F(LineCommandsTest, IndentWritesSpacesWhenTheViewIndentsWithSpacesAndRepeatShiftsTheSameLines)
{
    ASSERT_TRUE(Show("a\nb\nc", 0, true));
    Select(0, 0, 1, 1);
    Command(kIndent);
    EXPECT_EQ(Text(), "    a\n    b\nc");
    Select(2, 0, 2, 0);
    view_->OnEditRepeat();
    EXPECT_EQ(Text(), "        a\n        b\nc");
}

// --- One line's indentation -----------------------------------------------------------

TEST_F(LineCommandsTest, SettingALinesLevelKeepsTheCaretAfterTheSameText)
{
    ASSERT_TRUE(Show("\t\tword rest\nx", 0));
    // Character 6 is two tabs and the four letters of "word". On level 1 a tab is gone, so the
    // same place in the text is character 5.
    view_->GoToPosition(0, 6, false); // after "word"
    auto* command = new CSetLineIndentCommand(0, 1);
    ASSERT_EQ(command->Execute(view_), 1);
    // The command was made with new because the view's undo stack takes it over. The two commands
    // below live on the stack of this function and so must not be pushed.
    view_->PushEditCommand(command, true);
    EXPECT_EQ(Text(), "\tword rest\nx");
    EXPECT_EQ(Caret(), "0:5");
    EXPECT_EQ(UndoText(), "&Undo Indent Line");
    view_->OnEditUndo();
    EXPECT_EQ(Text(), "\t\tword rest\nx");
    EXPECT_EQ(Caret(), "0:6");
    // A caret inside the white space goes to its new end.
    view_->GoToPosition(0, 1, false);
    // Undo has put back two tabs and the caret stands between them, at character 1. With three
    // tabs it moves to character 3, right before "word".
    CSetLineIndentCommand deeper(0, 3);
    ASSERT_EQ(deeper.Execute(view_), 1);
    EXPECT_EQ(Caret(), "0:3");
    // Nothing to do on a line already on that level.
    CSetLineIndentCommand same(0, 3);
    // An answer of 0 means that nothing changed. Such a command does not belong on the undo stack,
    // or an Undo would seem to do nothing.
    EXPECT_EQ(same.Execute(view_), 0);
}

// --- New lines ---------------------------------------------------------------------------

TEST_F(LineCommandsTest, EnterSplitsTheLineAndIndentsTheNewOneAsItsOwnUndoStep)
{
    struct Case {
        const char* name;
        int autoIndent;
        const char* text;
        int character;
        const char* split;
        const char* caret;
        int steps; // undo steps Enter made
    };
    // Splitting "\tab cd" at 3 leaves " cd" for the new line. With option 1 the blank is then
    // replaced by a tab, which is a second undo step. With option 0 the blank stays and the split
    // is the only step. In "\tab\tcd" the rest starts with a tab already, so there is nothing to
    // indent and again one step. At the end of a line the rest is empty but still gets the tab, so
    // two steps.
    const Case cases[] = {
        {"copies the tab", 1, "\tab cd\nz", 3, "\tab\n\tcd\nz", "1:1", 2},
        {"mid-word", 1, "\tabcd\nz", 3, "\tab\n\tcd\nz", "1:1", 2},
        {"no indentation", 0, "\tab cd\nz", 3, "\tab\n cd\nz", "1:1", 1},
        {"rest already on the level", 1, "\tab\tcd\nz", 3, "\tab\n\tcd\nz", "1:1", 1},
        {"at the end", 1, "\tab\nz", 3, "\tab\n\t\nz", "1:1", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Show(c.text, c.autoIndent));
        view_->GoToPosition(0, c.character, false);
        view_->InsertNewLineAtCaret();
        EXPECT_EQ(Text(), c.split);
        EXPECT_EQ(Caret(), c.caret) << "after the new line's white space";
        EXPECT_EQ(UndoDepth(), c.steps);
        // The indentation lies on top of the stack, so the first Undo takes back just the white
        // space and leaves the split in place.
        if (c.steps == 2) {
            EXPECT_EQ(UndoText(), "&Undo Indent Line");
            view_->OnEditUndo();
            EXPECT_EQ(UndoText(), "&Undo Insert New Line");
        }
        view_->OnEditUndo();
        EXPECT_EQ(Text(), c.text);
        EXPECT_EQ(Caret(), "0:" + std::to_string(c.character));
        view_->OnEditRedo();
        // One Redo repeats the split but not the indentation. For "\tab cd" at 3 the expected text
        // is "\tab\n" from the split text joined to " cd\nz" from the original, with the blank
        // still there.
        EXPECT_EQ(Text(), std::string(c.split).substr(0, std::string(c.split).find('\n') + 1) +
                              std::string(c.text).substr(c.character));
        CloseFrame();
    }
}

TEST_F(LineCommandsTest, EnterBeforeTheTextOfAnOutlineParentPutsAnEmptyLineAboveIt)
{
    ASSERT_TRUE(Show("top\n\tparent\n\t\tchild\nend", 1));
    // The first line given becomes the parent of the lines after it up to the last one given; here
    // "child" goes under "parent".
    doc_->m_lines.DemoteLines(1, 2);
    const std::string shape = Shape();
    view_->GoToPosition(1, 1, false);
    view_->InsertNewLineAtCaret();
    EXPECT_EQ(Text(), "top\n\t\n\tparent\n\t\tchild\nend");
    EXPECT_EQ(Caret(), "2:1") << "the caret stays on the parent's text";
    view_->OnEditUndo();
    view_->OnEditUndo();
    // Comparing the shape and not only the text also shows that "child" is back under "parent"
    // with the same fold state.
    EXPECT_EQ(Shape(), shape);
    EXPECT_EQ(Caret(), "1:1");
}

// --- Backspace below a blank line ----------------------------------------------------------

TEST_F(LineCommandsTest, BackspaceBelowABlankLineRemovesItAndUndoGivesItBackWithItsSpacesAndChildren)
{
    struct Case {
        const char* name;
        const char* text;
        int parent, lastChild; // the outline made before
        bool folded;
        int line; // where Backspace is pressed at character 0
        const char* removed;
    };
    const Case cases[] = {
        // The blank line owns the two lines below it; Backspace on the first child.
        {"blank parent", "a\n   \n  x\n  y\nb", 1, 3, false, 2, "a\n  x\n  y\nb"},
        // The blank line is the last child of a folded parent.
        {"in a fold", "p\n  c\n \t\nb", 0, 2, true, 3, "p\n  c\nb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Show(c.text, 0));
        // DemoteLines leaves the new parent folded. The first case unfolds it again because
        // Backspace is pressed on one of its children, which has to be visible. No line above the
        // parent is hidden, so its line number also serves as its row.
        doc_->m_lines.DemoteLines(c.parent, c.lastChild);
        if (!c.folded) doc_->m_lines.UnfoldRow(c.parent);
        // The outline was changed directly in the line list, not by a command of the view, so the
        // view has to be told before it is used.
        doc_->UpdateAllViews(nullptr);
        const std::string shape = Shape();
        view_->GoToPosition(c.line, 0, false);
        EXPECT_FALSE(view_->DeleteBlankLineBefore(c.line - 2)) << "no blank line above";
        EXPECT_TRUE(view_->DeleteBlankLineBefore(c.line));
        EXPECT_EQ(Text(), c.removed);
        EXPECT_EQ(Caret(), std::to_string(c.line - 1) + ":0");
        EXPECT_EQ(UndoText(), "&Undo Delete");
        // The removed line was a parent in one case and a last child in the other, so the links of
        // its neighbours had to be rebuilt. The text alone would not show a broken link.
        EXPECT_TRUE(doc_->m_lines.CheckConsistency());
        view_->OnEditUndo();
        EXPECT_EQ(Text(), c.text) << "the white space comes back";
        EXPECT_EQ(Shape(), shape) << "and the line's place in the outline";
        EXPECT_EQ(Caret(), std::to_string(c.line) + ":0");
        EXPECT_TRUE(doc_->m_lines.CheckConsistency());
        view_->OnEditRedo();
        EXPECT_EQ(Text(), c.removed);
        CloseFrame();
    }
}

// --- Folding from the margin ---------------------------------------------------------------

TEST_F(LineCommandsTest, TheFoldGlyphFoldsAndUnfoldsAsUndoSteps)
{
    ASSERT_TRUE(Show("p\n c1\n c2\nq", 0));
    // The two lines become the first one's children, folded.
    doc_->m_lines.DemoteLines(0, 2);
    doc_->UpdateAllViews(nullptr);
    test::PumpUntilIdle();
    // Rows count only what is shown, from 0: "p" and "q" are rows 0 and 1. Unfolded, the four
    // lines give a last row of 3.
    ASSERT_EQ(view_->GetLastRow(), 1);
    auto clickGlyph = [&] {
        test::Click(view_->m_hWnd, CPoint(5, view_->PositionToPoint({0, 0}).y + view_->GetLineHeight() / 2));
        test::PumpUntilIdle();
    };
    clickGlyph();
    EXPECT_EQ(view_->GetLastRow(), 3) << "the children are shown";
    EXPECT_EQ(UndoText(), "&Undo Unfold");
    view_->OnEditUndo();
    EXPECT_EQ(view_->GetLastRow(), 1);
    view_->OnEditRedo();
    EXPECT_EQ(view_->GetLastRow(), 3);
    clickGlyph();
    EXPECT_EQ(view_->GetLastRow(), 1);
    EXPECT_EQ(UndoText(), "&Undo Fold");
    view_->OnEditUndo();
    EXPECT_EQ(view_->GetLastRow(), 3) << "Undo shows the children again";
    view_->OnEditRedo();
    EXPECT_EQ(view_->GetLastRow(), 1) << "Redo hides them";
}

TEST_F(LineCommandsTest, RemoveCodeFoldingFlattensTheOutlineAsOneUndoStep)
{
    ASSERT_TRUE(ShowJava("a\n b\n  c\n d\ne"));
    EXPECT_FALSE(Enabled(40267)) << "nothing to remove";
    // First "c" goes under "b", then "b", "c" and "d" go under "a". That makes two nested levels,
    // so the command has to flatten more than the outermost one.
    doc_->m_lines.DemoteLines(1, 2);
    doc_->m_lines.DemoteLines(0, 3);
    doc_->UpdateAllViews(nullptr);
    const std::string shape = Shape();
    ASSERT_TRUE(Enabled(40267));
    Command(40267);
    EXPECT_EQ(Shape(), "a|0; b|0;  c|0; d|0;e|0;");
    // Five lines on one depth give rows 0 to 4: lines that were folded away are shown once no
    // parent is left.
    EXPECT_EQ(view_->GetLastRow(), 4);
    EXPECT_FALSE(Enabled(40267));
    view_->OnEditUndo();
    EXPECT_EQ(Shape(), shape);
    view_->OnEditRedo();
    EXPECT_EQ(Shape(), "a|0; b|0;  c|0; d|0;e|0;");
}

// --- Reindent and Reformat -----------------------------------------------------------------

const char* const kJavaUnindented = "class A {\nvoid f() {\nint x;\n}\n}";
// One tab for each open brace: the levels are 0, 1, 2, 1, 0, and a closing brace stands on the
// level of the line that opened it.
const char* const kJavaIndented = "class A {\n\tvoid f() {\n\t\tint x;\n\t}\n}";

TEST_F(LineCommandsTest, ReindentAndReformatAreOneUndoStepEach)
{
    for (UINT id : {32901u, 32900u}) {
        const std::string name = id == 32901 ? "Reindent" : "Reformat";
        SCOPED_TRACE(name);
        ASSERT_TRUE(ShowJava(kJavaUnindented));
        EXPECT_TRUE(Enabled(id));
        // Hiding and showing the caret is counted, so a command that hides it has to show it the
        // same number of times. Comparing the count before and after finds a missing or an extra
        // call.
        const int caretShown = view_->GetCaretShowCount();
        Command(id);
        EXPECT_EQ(Text(), kJavaIndented);
        EXPECT_EQ(view_->GetCaretShowCount(), caretShown) << "the caret is shown again";
        EXPECT_TRUE(doc_->IsModified());
        EXPECT_EQ(UndoDepth(), 1);
        EXPECT_EQ(UndoText(), "&Undo " + name);
        view_->OnEditUndo();
        EXPECT_EQ(Text(), kJavaUnindented);
        view_->OnEditRedo();
        EXPECT_EQ(Text(), kJavaIndented);
        CloseFrame();
        DropTemplate();
    }
}

TEST_F(LineCommandsTest, TheSmartLevelOfALineComesFromItsTagWithoutChangingIt)
{
    ASSERT_TRUE(ShowJava(kJavaUnindented));
    EXPECT_EQ(view_->GetSmartIndentLevel(2, 0, doc_->GetLine(2), 0, 0), 2);
    EXPECT_EQ(view_->GetSmartIndentLevel(3, 0, doc_->GetLine(3), 0, 0), 1);
    EXPECT_EQ(Text(), kJavaUnindented);
    EditorTabSettings settings;
    settings[EditorTabSettings::autoIndentOption] = 1;
    view_->SetTabSettings(settings);
    EXPECT_EQ(view_->GetSmartIndentLevel(2, 0, doc_->GetLine(2), 0, 0), 0) << "below smart indentation";
    CloseFrame();
    // A view without a language has no tag to ask.
    ASSERT_TRUE(Show("a\nb", 2));
    // -1 says that there is no language to answer, which callers must keep apart from 0, a real
    // level that is also the answer when smart indentation is off.
    EXPECT_EQ(view_->GetSmartIndentLevel(1, 0, doc_->GetLine(1), 0, 0), -1);
}

TEST_F(LineCommandsTest, ATypedCharacterReindentsItsLineOnlyWhenTheTagAsksForIt)
{
    const std::string text = "class A {\n\tvoid f() {\n\t\tint x;\n\t\t}\n}";
    struct Case {
        TCHAR typed;
        const char* line3;
    };
    for (const Case c : {Case{u'}', "\t}"}, Case{u' ', "\t\t}"}, Case{u'\t', "\t\t}"}}) {
        ASSERT_TRUE(ShowJava(text));
        view_->SmartIndent(3, 2, doc_->GetLine(3), c.typed, 1);
        CLineData* line = doc_->GetLine(3);
        EXPECT_EQ(Narrow(std::u16string(line->m_pText, line->m_nLength)), c.line3) << int(c.typed);
        EXPECT_EQ(UndoDepth(), c.typed == u'}' ? 1 : 0);
        CloseFrame();
        DropTemplate();
    }
}

TEST_F(LineCommandsTest, ReindentDoesNothingWithoutSmartIndentation)
{
    ASSERT_TRUE(ShowJava(kJavaUnindented));
    EditorTabSettings settings;
    settings[EditorTabSettings::autoIndentOption] = 1;
    view_->SetTabSettings(settings);
    EXPECT_FALSE(Enabled(32901));
    // The pair -1, -1 names no particular lines. The answer is 1 when the pass was carried out and
    // 0 when it was not.
    EXPECT_EQ(view_->Reindent(-1, -1), 0);
    EXPECT_EQ(Text(), kJavaUnindented);
    EXPECT_EQ(UndoDepth(), 0);
    EXPECT_FALSE(doc_->IsModified());
}

TEST_F(LineCommandsTest, ReindentOfASelectionEndingAtColumnZeroLeavesThatLine)
{
    ASSERT_TRUE(ShowJava(kJavaUnindented));
    Select(1, 0, 3, 0);
    Command(32901);
    EXPECT_EQ(Text(), "class A {\n\tvoid f() {\n\t\tint x;\n}\n}");
}

TEST_F(LineCommandsTest, AFailingIndentationLeavesTheTextAsItWas)
{
    CFailingIndentEdit::failOn = 3;
    ASSERT_TRUE(ShowJava(kJavaUnindented, RUNTIME_CLASS(CFailingIndentEdit)));
    EXPECT_EQ(view_->Reindent(-1, -1), 0);
    // Put back before the second pass below, which would otherwise fail on the same line.
    CFailingIndentEdit::failOn = -1;
    EXPECT_EQ(Text(), kJavaUnindented);
    EXPECT_EQ(UndoDepth(), 0);
    // Taking back the half-done pass must not leave it as a Redo step, or the user could bring
    // back the broken state.
    EXPECT_EQ(view_->GetRedoTop(), nullptr);
    // The view still works.
    EXPECT_EQ(view_->Reindent(-1, -1), 1);
    EXPECT_EQ(Text(), kJavaIndented);
}

// --- Indentation scripts of the file type ------------------------------------------------

class IndentScriptsTest : public LineCommandsTest {
protected:
    void SetUp() override
    {
        LineCommandsTest::SetUp();
        CoInitialize(nullptr);
        std::filesystem::create_directories(folder / "handlers");
        // Every document is given the test's own handlers folder, whatever its type. The lambda
        // keeps a pointer to this fixture, so TearDown has to remove it before the fixture goes.
        SetDocumentEventFolderLookup([this](CDocument*, CString& path) {
            path = WidePath("handlers");
            return true;
        });
    }
    void TearDown() override
    {
        // The frame and its view close first, while the scripts they may use still exist. The
        // scripts are released next, and COM is closed last because script objects depend on it.
        LineCommandsTest::TearDown();
        ReleaseThreadScripts();
        SetDocumentEventFolderLookup({});
        CoUninitialize();
    }
    // The file name decides which event or command the script serves. The body is wrapped in the
    // script markers, so a test passes only the function.
    void Handler(const std::string& name, const std::string& body)
    {
        WriteBytes(Path("handlers/" + name), "!!script\n" + body + "\n!!/script\n");
    }
};

TEST_F(IndentScriptsTest, TheSmartIndentScriptGetsFiveArgumentsAndTakesTheLinesItAnswersTrueFor)
{
    Handler("onSmartIndent.script",
            "function OnEvent(editor, text, isNew, line, tag) {\n"
            "  return arguments.length == 5 && typeof text == 'string' && text == 'int x;' &&\n"
            "         isNew === false && line === 2;\n"
            "}");
    ASSERT_TRUE(ShowJava(kJavaUnindented));
    EXPECT_EQ(view_->Reindent(-1, -1), 1);
    EXPECT_EQ(Text(), "class A {\n\tvoid f() {\nint x;\n\t}\n}") << "line 2 is the script's";
}

TEST_F(IndentScriptsTest, TheSmartIndentScriptSeesTheTagInEffect)
{
    // Line 2 is the script's only when its tag object names the block that
    // holds it: the method's brace on line 1 (already indented by then),
    // closed on line 3, inside the method's own construct on line 1.
    Handler("onSmartIndent.script",
            "function OnEvent(editor, text, isNew, line, tag) {\n"
            "  if (line != 2) return false;\n"
            "  var r = tag.range;\n"
            "  var parent = tag.getParent();\n"
            "  return tag.type == 'Tag' && tag.getTagName() == '{' && r.startLineIndex == 1 &&\n"
            "         r.startCharIndex == 10 && r.endLineIndex == 3 && r.endCharIndex == 0 &&\n"
            "         parent.type == 'Tag' && parent.range.startLineIndex == 1;\n"
            "}");
    ASSERT_TRUE(ShowJava(kJavaUnindented));
    EXPECT_EQ(view_->Reindent(-1, -1), 1);
    EXPECT_EQ(Text(), "class A {\n\tvoid f() {\nint x;\n\t}\n}");
}

TEST_F(IndentScriptsTest, AFailingSmartIndentScriptLeavesTheLinesToTheLanguage)
{
    Handler("onSmartIndent.script", "function OnEvent() { throw new Error('no level'); }");
    ASSERT_TRUE(ShowJava(kJavaUnindented));
    EXPECT_EQ(view_->Reindent(-1, -1), 1);
    EXPECT_EQ(Text(), kJavaIndented);
    // The script fails for every line, but the pass goes on with the language's own levels and
    // still makes a single undo step.
    EXPECT_EQ(UndoDepth(), 1);
}

TEST_F(IndentScriptsTest, AReindentScriptThatAnswersTrueReplacesTheBuiltInPass)
{
    Handler("onReindent.script", "function OnEvent(editor) { return true; }");
    ASSERT_TRUE(ShowJava(kJavaUnindented));
    EXPECT_FALSE(doc_->IsModified());
    // The answer is 1 as for a built-in pass, although the text stays as it was. The view makes no
    // undo step of its own, since it did not do the work.
    EXPECT_EQ(view_->Reindent(-1, -1), 1);
    EXPECT_EQ(Text(), kJavaUnindented);
    EXPECT_TRUE(doc_->IsModified()) << "the script is taken to have changed the text";
    EXPECT_EQ(UndoDepth(), 0);
}

TEST_F(IndentScriptsTest, RefreshFoldingAndSetBreakpointFollowTheTypesScripts)
{
    ASSERT_TRUE(ShowJava("class A {}"));
    EXPECT_FALSE(Enabled(40265));
    EXPECT_FALSE(Enabled(40254));
    Handler("onFoldCode.script", "function OnNotify(editor) {}");
    Handler("onSetBreakpoint.script", "function DoCommand() {}");
    // The scripts were written after the view was opened. The state follows the folder as it is
    // when the command is asked for, so no reopening is needed.
    EXPECT_TRUE(Enabled(40265));
    EXPECT_TRUE(Enabled(40254)) << "a Java type with the script";
    Command(40265);
    Command(40254);
    CloseFrame();
    DropTemplate();
    // Not a Java type: no breakpoints, also with a debugger.
    template_ = new CEditorMultiDocTemplate(0, RUNTIME_CLASS(CSourceDoc), nullptr, RUNTIME_CLASS(CSourceEdit), u"Text",
                                            u"Text", u"Text", u".txt", TRUE, nullptr);
    ASSERT_TRUE(ShowFile("t.txt", "x", RUNTIME_CLASS(CSourceEdit)));
    template_->AddDocument(doc_);
    {
        EnteredDebugger entered;
        entered.debugger->SetHandler(u"setBreakpointHandler", u"some.script");
        // A handler named on the debugger is not enough, as the document is not of a Java type.
        // Command 40259 is enabled in the same place, which shows that the debugger itself is
        // found.
        EXPECT_FALSE(Enabled(40254));
        EXPECT_TRUE(Enabled(40259));
    }
    // Refresh Folding depends only on the script in the folder, so it is enabled for a text type
    // and after the debugger is gone.
    EXPECT_TRUE(Enabled(40265));
}

// --- The view's other line and script commands ---------------------------------------------

TEST_F(LineCommandsTest, AutoIndentSwitchesOffAndBackToTheTypesSetting)
{
    struct Case {
        int typeSetting;
        int afterFirst, afterSecond;
    };
    // With a type setting of 2 the command switches to 0 and then back to 2. With a type setting
    // of 0 there is nothing to go back to, so both presses leave 0.
    for (const Case c : {Case{2, 0, 2}, Case{0, 0, 0}}) {
        ASSERT_TRUE(ShowJava("x"));
        template_->m_tabSettings[EditorTabSettings::autoIndentOption] = c.typeSetting;
        // The type's setting was changed after the view was opened, so the view has to load it
        // again before the check mark and the command can follow it.
        view_->LoadLanguageSettings();
        CTestCmdUI state;
        state.m_nID = 338;
        view_->OnCmdMsg(338, CN_UPDATE_COMMAND_UI, &state, nullptr);
        EXPECT_EQ(state.m_nCheck, c.typeSetting != 0);
        Command(338);
        EXPECT_EQ(view_->GetAutoIndentOption(), c.afterFirst);
        Command(338);
        EXPECT_EQ(view_->GetAutoIndentOption(), c.afterSecond);
        CloseFrame();
        DropTemplate();
    }
}

TEST_F(IndentScriptsTest, DebuggerCommandsNeedTheDebuggerObjectAndBlockCommandsAreNeverEnabled)
{
    ASSERT_TRUE(ShowJava("class A {}"));
    const UINT stepping[] = {40255, 40256, 40257, 40258, 40259, 40262, 40263, 40264};
    for (UINT id : stepping) EXPECT_FALSE(Enabled(id)) << id << " without a debugger";
    Handler("step.script", "function DoCommand() {}");
    Handler("continue.script", "function DoCommand() {}");
    Handler("stepin.script", "function DoCommand() {}");
    // The third script exists on disk but is not given to the debugger. It is the counterexample
    // for the lookups at the end: a file in the folder does not run just by being there.
    const CString step = WidePath("handlers/step.script"), cont = WidePath("handlers/continue.script"),
                  stepIn = WidePath("handlers/stepin.script");
    {
        EnteredDebugger entered;
        entered.debugger->SetHandler(u"stepHandler", step);
        entered.debugger->SetHandler(u"continueHandler", cont);
        for (UINT id : stepping) EXPECT_TRUE(Enabled(id)) << id;
        // Some commands depend on the kind of debugger as well as on its presence, so the flag is
        // switched only after all of them were seen enabled.
        entered.debugger->m_bOverJdwp = TRUE;
        // Dump and the stack moves are the jdb debugger's only.
        for (UINT id : {40255u, 40262u, 40263u}) EXPECT_FALSE(Enabled(id)) << id;
        EXPECT_TRUE(Enabled(40259));
        Command(40259);
        Command(40264);
        Command(40258); // no handler: nothing runs
        // Setting a breakpoint needs the type's script, also with a debugger.
        EXPECT_FALSE(Enabled(40254));
    }
    HostScriptData* entry = nullptr;
    // Running a script leaves an entry for its path in the host's script data. The handlers have
    // empty bodies, so this entry is the only trace they leave.
    EXPECT_TRUE(FindHostScriptData(std::u16string(step), entry) && entry) << "the step handler ran";
    EXPECT_TRUE(FindHostScriptData(std::u16string(cont), entry) && entry) << "the continue handler ran";
    EXPECT_FALSE(FindHostScriptData(std::u16string(stepIn), entry)) << "a script no handler names";
    for (UINT id : stepping) EXPECT_FALSE(Enabled(id)) << id << " after the session";
    for (UINT id : {40275u, 40279u, 40280u, 40281u, 40282u}) EXPECT_FALSE(Enabled(id)) << id;
}

TEST_F(LineCommandsTest, FocusOnContentAndTheModifiedFlagMessage)
{
    ASSERT_TRUE(Show("x", 0));
    EXPECT_FALSE(view_->HasFocusOnContent());
    EXPECT_TRUE(Enabled(40693));
    // The command is a toggle: the first use turns the state on, the second turns it off again.
    Command(40693);
    EXPECT_TRUE(view_->HasFocusOnContent());
    Command(40693);
    EXPECT_FALSE(view_->HasFocusOnContent());
    // Focus on code is for pages that mix code and content.
    EXPECT_FALSE(Enabled(40691));
    // The last argument is the new state of the flag: 1 marks the document as modified and 0
    // clears the mark, without any edit of the text.
    EXPECT_EQ(view_->SendMessage(UM_EDITOR_SET_MODIFIED, 0, 1), 0);
    EXPECT_TRUE(doc_->IsModified());
    view_->SendMessage(UM_EDITOR_SET_MODIFIED, 0, 0);
    EXPECT_FALSE(doc_->IsModified());
}

// --- Everything together ---------------------------------------------------------------------

TEST_F(LineCommandsTest, RandomEditsOverFoldedTextUndoToTheOriginalAndRedoToTheEnd)
{
    ASSERT_TRUE(ShowJava("class A {\nint a;\nvoid f() {\nint b;\nint c;\n}\n}\n"));
    doc_->m_lines.DemoteLines(2, 5);
    doc_->m_lines.DemoteLines(0, 6);
    doc_->m_lines.FoldRow(doc_->m_lines.FindRow(2));
    view_->UpdateLayout();
    EditorTabSettings settings;
    settings[EditorTabSettings::autoIndentOption] = 1;
    view_->SetTabSettings(settings);
    const std::string originalText = Text(), originalShape = Shape();
    // The fixed seed makes each run draw the same numbers, so the step named in a failure can be
    // reached again. Adding or removing a draw changes everything after it.
    std::mt19937 random(1234);
    int steps = 0;
    for (int i = 0; i < 120; ++i) {
        const int lastRow = view_->GetLastRow();
        const int row = std::uniform_int_distribution<int>(0, lastRow)(random);
        const int length = view_->RowLength(row);
        const int at = std::uniform_int_distribution<int>(0, length)(random);
        // The place is drawn as a row, so an edit starts on a line that is shown. Below a fold the
        // row and the line number differ, and the commands take the line number.
        const int line = doc_->m_lines.GetLineNumber(row);
        switch (std::uniform_int_distribution<int>(0, 7)(random)) {
        case 7: {
            static const char16_t kTyped[] = u"ab {}\t;";
            std::u16string typed;
            for (int k = std::uniform_int_distribution<int>(1, 4)(random); k > 0; --k)
                typed += kTyped[std::uniform_int_distribution<int>(0, 6)(random)];
            // The seven characters have indices 0 to 6, which leaves out the closing null. This
            // command can be pushed before it runs because its Execute always makes a step; the
            // indentation command in case 0 may change nothing and so runs first.
            auto* typing = new CInsertedText({line, at}, typed);
            view_->PushEditCommand(typing, true);
            typing->Execute(view_);
            break;
        }
        case 0: {
            view_->GoToPosition(line, at, false);
            auto* typed = new CSetLineIndentCommand(line, std::uniform_int_distribution<int>(0, 3)(random));
            // Only a command that changed the line goes to the undo stack, which then owns it.
            // Otherwise nobody else holds it and it is deleted here.
            if (typed->Execute(view_)) view_->PushEditCommand(typed, true);
            else delete typed;
            break;
        }
        case 1:
            view_->GoToPosition(line, at, false);
            view_->InsertNewLineAtCaret();
            break;
        case 2:
        case 3: {
            const int other = std::uniform_int_distribution<int>(0, lastRow)(random);
            const int from = std::min(row, other), to = std::max(row, other);
            // Over several rows the selection ends at character 0 of the last one. On a single row
            // it ends at the end of the row; an empty row then gives no selection and the step is
            // passed over.
            view_->SetSelectionRows({from, 0}, {to, to > from ? 0 : view_->RowLength(to)});
            if (view_->HasSelection()) view_->TabLines(i % 2 == 0);
            break;
        }
        case 4:
            if (line > 0) view_->DeleteBlankLineBefore(line);
            break;
        case 5:
            if (CLineData* record = doc_->GetLine(line); record && record->HasChildren()) {
                const int y = view_->GetTopMargin() + (row - view_->GetTopRow()) * view_->GetLineHeight() + 2;
                view_->EnsureLineVisible({row, 0});
                view_->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, y));
                view_->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, y));
            }
            break;
        default:
            view_->SetSelectionRows({0, 0}, {0, 0});
            // Reindent works only with smart indentation, so the default settings are in force for
            // this one call. Then option 1 returns, so that Enter in later steps copies the
            // indentation of the line above.
            view_->SetTabSettings(EditorTabSettings{});
            view_->Reindent(-1, -1);
            view_->SetTabSettings(settings);
            break;
        }
        // Checked after every step, so that the failure names the edit that broke the line list
        // and not a later one that ran into the damage.
        ASSERT_TRUE(doc_->m_lines.CheckConsistency()) << "step " << i;
    }
    const std::string finalText = Text(), finalShape = Shape();
    // The number of undo steps is not the number of rounds: a round may make none, and Enter can
    // make two. Counting while undoing gives exactly the number of Redo calls needed to come back
    // to the end.
    for (steps = 0; view_->GetUndoTop(); ++steps) view_->OnEditUndo();
    EXPECT_EQ(Text(), originalText);
    EXPECT_EQ(Shape(), originalShape);
    for (int i = 0; i < steps; ++i) view_->OnEditRedo();
    EXPECT_EQ(Text(), finalText);
    EXPECT_EQ(Shape(), finalShape);
}

} // namespace
