// The changes scripts make in an editor view: a replacement and a deletion
// with the selection following them, their undo and redo, and the one
// "Script" step that all the edits of a script call make.
#include "tests/editor/view/SourceEditFixture.h"

#include "app/shared/MainWndMessaging.h"
#include "editor/commands/CXDeleteCommand.h"
#include "editor/commands/CXReplaceCommand.h"
#include "editor/document/CSourceDoc.h"
#include "editor/lines/CLineData.h"
#include "platform/base/utf.h"

#include <string>

namespace {

std::string Pos(TextPosition p) { return std::to_string(p.line) + "," + std::to_string(p.character); }

class ScriptEditTest : public SourceEditFixture {
protected:
    CSourceEdit* Show(const std::string& text) { return ShowFile("Script.txt", text, RUNTIME_CLASS(CSourceEdit)); }
    std::string Text() const { return DocumentText(); }
    std::string Selection() const
    {
        const TextRange r = view_->GetSelectionLines();
        return Pos(r.start) + "-" + Pos(r.end);
    }
    std::string UndoText() const
    {
        CSourceEditCommand* top = view_->GetUndoTop();
        return top ? vesk::Utf16ToUtf8(top->GetUndoText()) : "";
    }
};

TEST_F(ScriptEditTest, AReplacementMovesTheSelectionAndUndoesAndRedoes)
{
    struct Case {
        TextPosition start, end;
        const char16_t* text;
        TextPosition selFrom, selTo; // before the edit
        const char* after;
        const char* result;
        const char* selection; // after the edit
    };
    const Case cases[] = {
        // A selection after the range moves with the text; one before stays.
        {{0, 1}, {1, 2}, u"X\nY", {1, 3}, {1, 3}, "oX\nYo\nthree", "1,1", "1,2-1,2"},
        {{1, 0}, {1, 3}, u"2", {0, 0}, {0, 2}, "one\n2\nthree", "1,1", "0,0-0,2"},
        // An insertion (empty range) before the caret on its line.
        {{2, 0}, {2, 0}, u">> ", {2, 5}, {2, 5}, "one\ntwo\n>> three", "2,3", "2,8-2,8"},
        // Text at the end of the document, past the selection.
        {{2, 5}, {2, 5}, u"\nfour", {0, 1}, {1, 1}, "one\ntwo\nthree\nfour", "3,4", "0,1-1,1"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Show("one\ntwo\nthree"));
        view_->SetSelection(c.selFrom, c.selTo);
        auto* command = new CXReplaceCommand(c.start, c.end, c.text);
        ASSERT_EQ(CXSourceEditCommand::Run(view_, command), 1);
        EXPECT_EQ(Text(), c.after);
        EXPECT_EQ(Pos(command->GetResultPosition()), c.result) << c.after;
        EXPECT_EQ(Selection(), c.selection) << c.after;
        // Alone, outside a script call's batch, the unit names itself.
        EXPECT_EQ(UndoText(), "&Undo XReplace");
        view_->OnEditUndo();
        EXPECT_EQ(Text(), "one\ntwo\nthree");
        // The replaced text comes back selected (a caret where text was only inserted).
        const bool inserted = TextPosIsEqual(c.start, c.end);
        EXPECT_EQ(Selection(), Pos(c.start) + "-" + Pos(inserted ? c.start : c.end)) << c.after;
        view_->OnEditRedo();
        EXPECT_EQ(Text(), c.after);
        EXPECT_EQ(Pos(command->GetResultPosition()), c.result);
        CloseFrame();
    }
}

TEST_F(ScriptEditTest, ADeletionUndoesToItsTextSelectedAndAnEmptyOneIsNoStep)
{
    ASSERT_TRUE(Show("alpha\nbeta\ngamma"));
    view_->SetSelection({2, 1}, {2, 3});
    ASSERT_EQ(CXSourceEditCommand::Run(view_, new CXDeleteCommand({0, 3}, {1, 2})), 1);
    EXPECT_EQ(Text(), "alpta\ngamma");
    EXPECT_EQ(Selection(), "1,1-1,3") << "the selection after the range moves up a line";
    EXPECT_EQ(UndoText(), "&Undo XDelete");
    view_->OnEditUndo();
    EXPECT_EQ(Text(), "alpha\nbeta\ngamma");
    EXPECT_EQ(Selection(), "0,3-1,2");
    view_->OnEditRedo();
    EXPECT_EQ(Text(), "alpta\ngamma");
    view_->OnEditUndo();
    // Nothing to delete, or a reversed range: no change and no undo step.
    for (TextRange r : {TextRange{{1, 2}, {1, 2}}, TextRange{{1, 2}, {0, 0}}})
        EXPECT_EQ(CXSourceEditCommand::Run(view_, new CXDeleteCommand(r.start, r.end)), 0);
    EXPECT_EQ(Text(), "alpha\nbeta\ngamma");
    EXPECT_EQ(view_->GetUndoTop(), nullptr);
}

TEST_F(ScriptEditTest, UndoGivesRemovedLinesBackTheirOutline)
{
    // Each line with the outline level it has (its depth below the first).
    const auto levels = [this] {
        std::string out;
        int depth = 0;
        for (CLineData* l = doc_->GetLine(0); l; l = l->NextInDocument()) {
            depth += CLineData::DepthChange(l->PrevInDocument(), l);
            out += vesk::Utf16ToUtf8(std::u16string_view(l->m_pText, l->m_nLength)) + std::to_string(depth) + " ";
        }
        return out;
    };
    struct Case {
        bool replace;
        const char* after;
    };
    for (const Case c : {Case{false, "a0 c0 d0 "}, Case{true, "ax0 c0 d0 "}}) {
        // b holds c; taking b's line out promotes c, and undo links it back.
        ASSERT_TRUE(Show("a\nb\nc\nd"));
        doc_->m_lines.DemoteLines(1, 2);
        const std::string shaped = levels();
        ASSERT_EQ(shaped, "a0 b0 c1 d0 ");
        CXSourceEditCommand* command = c.replace ? static_cast<CXSourceEditCommand*>(new CXReplaceCommand({0, 1}, {1, 1}, u"x"))
                                                 : new CXDeleteCommand({0, 1}, {1, 1});
        ASSERT_EQ(CXSourceEditCommand::Run(view_, command), 1);
        EXPECT_EQ(levels(), c.after);
        view_->OnEditUndo();
        EXPECT_EQ(levels(), shaped) << (c.replace ? "replace" : "delete");
        CloseFrame();
    }
}

TEST_F(ScriptEditTest, TheEditsOfOneScriptCallAreOneScriptStep)
{
    ASSERT_TRUE(Show("a\nb\nc"));
    BeginEditBatch();
    EXPECT_EQ(CXSourceEditCommand::Run(view_, new CXReplaceCommand({0, 0}, {0, 1}, u"A")), 1);
    EXPECT_EQ(CXSourceEditCommand::Run(view_, new CXDeleteCommand({1, 1}, {2, 0})), 1);
    EXPECT_EQ(CXSourceEditCommand::Run(view_, new CXReplaceCommand({1, 1}, {1, 1}, u"+")), 1);
    EndEditBatch();
    EXPECT_EQ(Text(), "A\nb+c");
    EXPECT_EQ(UndoText(), "&Undo Script");
    view_->OnEditUndo();
    EXPECT_EQ(Text(), "a\nb\nc");
    EXPECT_EQ(view_->GetUndoTop(), nullptr) << "one step";
    view_->OnEditRedo();
    EXPECT_EQ(Text(), "A\nb+c");
}

TEST_F(ScriptEditTest, AReadOnlyDocumentRefusesTheEditAndKeepsNoStep)
{
    ASSERT_TRUE(Show("fixed"));
    doc_->SetEditable(FALSE);
    EXPECT_EQ(CXSourceEditCommand::Run(view_, new CXReplaceCommand({0, 0}, {0, 5}, u"changed")), 0);
    EXPECT_EQ(CXSourceEditCommand::Run(view_, new CXDeleteCommand({0, 0}, {0, 2})), 0);
    EXPECT_EQ(Text(), "fixed");
    EXPECT_EQ(view_->GetUndoTop(), nullptr);
}

} // namespace
