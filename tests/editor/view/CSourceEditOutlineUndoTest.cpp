// Undo and redo of cut, delete and paste over outline parents and children:
// every line comes back with its text, its depth, its fold state and its
// row, byte for byte.
#include "tests/editor/view/SourceEditFixture.h"

#include "app/shell/GlobalObjects.h"
#include "editor/commands/CFoldCommand.h"
#include "editor/commands/CMoveCommand.h"
#include "editor/commands/CSourceEditCommand.h"
#include "editor/commands/CUnfoldCommand.h"
#include "editor/commands/ClipboardBlocks.h"
#include "editor/document/CSourceDoc.h"
#include "editor/lines/CLineData.h"
#include "editor/lines/LineOutlineInfo.h"
#include "editor/view/CSourceEdit.h"

#include <string>
#include <vector>

namespace {

// The tests here compare whole-document strings from Snapshot, so a line that returns with the
// right text but the wrong parent, fold flag or row still fails. Each document is built by Show,
// edited through the view, and taken back and forth with undo and redo.
class OutlineUndoTest : public SourceEditFixture {
protected:
    // The lines of `text` nested by `depths` (one digit per line); the lines
    // listed in `folded` fold their children.
    CSourceEdit* Show(const std::string& text, const std::string& depths, const std::vector<int>& folded = {})
    {
        if (!ShowFile("Outline.txt", text, RUNTIME_CLASS(CSourceEdit))) return nullptr;
        // The outline holds depth changes from one line to the next, not depths. The digits
        // "01200" become 0, +1, +1, -2, 0, and the first line is measured against depth 0.
        LineOutlineInfo outline;
        int previous = 0;
        for (char d : depths) {
            outline.Append(1, (d - '0') - previous);
            previous = d - '0';
        }
        // Appending leaves the outline at its end, and relinking has to start from the entry of
        // the first line.
        outline.Rewind();
        CLineDataArray& lines = doc_->m_lines;
        lines.RelinkLines(0, lines.GetLastLineNumber(), &outline);
        // Deepest first, so that every fold has a row when it is made.
        for (auto it = folded.rbegin(); it != folded.rend(); ++it) lines.FoldRow(lines.FindRow(*it));
        // The links and folds were changed directly in the line array, so the view has to be told
        // before its rows are compared with the document's.
        doc_->UpdateAllViews(nullptr);
        // Cut and copy put the outline on the clipboard under this format, so it has to be set
        // before a test edits anything.
        g_lineStateClipboardFormat = LineStateClipboardFormat();
        return view_;
    }
    // Every line: text, depth, children-visible flag and row.
    std::string Snapshot() const
    {
        // A line "q" at depth 1 with flag 1 on row 2 gives "q |1 1 2". Markers in angle brackets
        // are added only when a check fails, and the random test finds them by searching for '<',
        // so the document texts must not contain that character.
        std::string out;
        for (CLineData* line = doc_->GetLine(0); line; line = line->NextInDocument()) {
            for (int i = 0; i < line->m_nLength; ++i)
                out += line->m_pText[i] < 0x80 ? static_cast<char>(line->m_pText[i]) : '?';
            out += " |" + std::to_string(line->AncestorCount()) + " " + std::to_string(line->m_nChildrenVisible) +
                   " " + std::to_string(line->m_nRow) + "\n";
        }
        if (!doc_->m_lines.CheckConsistency()) out += "<inconsistent>";
        if (doc_->m_lines.GetLastRow() != view_->GetLastRow()) out += "<rows>";
        return out;
    }
    // Takes rows, which folded lines do not occupy, whereas the positions in the case table below
    // are document lines.
    void SelectRows(TextPosition from, TextPosition to)
    {
        view_->SetSelectionRows(from, to);
        view_->FlushSelectCommand();
    }
};

enum class Command { cut, clear, move };

TEST_F(OutlineUndoTest, UndoOfARemovalPutsEveryLineBackAtItsDepthAndFoldState)
{
    struct Case {
        const char* name;
        const char* text;
        const char* depths;
        std::vector<int> folded;
        TextPosition from, to; // document lines
        Command command;
        TextPosition target{}; // of a move
    };
    // The digits decide which links an undo has to rebuild. In "00110", removing only "p" leaves
    // "q" and "r" without the parent they had, and undo must hang both under "p" again.
    const Case cases[] = {
        {"a child alone", "a\nb\nc", "010", {}, {1, 0}, {2, 0}, Command::clear},
        {"a parent with its shown child", "top\np\nq\nend", "0010", {}, {1, 0}, {3, 0}, Command::cut},
        {"a parent with its folded child", "top\np\nq\nend", "0010", {1}, {1, 0}, {3, 0}, Command::cut},
        {"a parent whose children stay", "top\np\nq\nr\nend", "00110", {}, {1, 0}, {2, 0}, Command::clear},
        {"from a deep line to a shallower one", "a\nb\nc\nd\ne", "01200", {}, {2, 0}, {4, 0}, Command::cut},
        {"the last child before a deeper line", "a\nb\nc\nd\ne", "01012", {}, {1, 0}, {2, 0}, Command::clear},
        {"from inside a line to a deeper line", "a1\nb\nc\nd", "0012", {}, {0, 1}, {2, 0}, Command::clear},
        {"from inside a line to a shallower one", "a\nb1\nc\nd", "0120", {}, {1, 1}, {3, 0}, Command::cut},
        {"ending inside a line", "a\nb\nc\nd", "0121", {}, {1, 0}, {2, 1}, Command::clear},
        {"from the document start", "a\nb\nc\nd", "0100", {0}, {0, 0}, {2, 0}, Command::cut},
        {"to the document end", "a\nb\nc", "011", {}, {1, 0}, {2, 1}, Command::cut},
        {"a child moved out from under its parent", "a\nb\nc\nd", "0120", {}, {1, 0}, {2, 0}, Command::move, {3, 0}},
        {"a move to a target past the text", "a\nb\nc\nd", "0120", {}, {1, 0}, {2, 0}, Command::move, {9, 0}},
        {"a parent moved before a folded one", "a\nb\nc\nd\ne", "01012", {3}, {0, 0}, {2, 0}, Command::move, {3, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(Show(c.text, c.depths, c.folded), nullptr);
        const std::string original = Snapshot();
        view_->SetSelection(c.from, c.to);
        if (c.command == Command::cut) {
            view_->OnEditCut();
        } else if (c.command == Command::clear) {
            view_->OnEditClear();
        } else {
            // A move is built by hand from document lines and pushed before it runs, so the view's
            // undo list already holds it when it changes the text.
            auto* move = new CMoveCommand(c.from, c.to, c.target);
            view_->PushEditCommand(move, true);
            move->Execute(view_);
        }
        const std::string removed = Snapshot();
        // Without a visible change the undo and redo checks below would pass without proving
        // anything.
        ASSERT_NE(removed, original);
        view_->OnEditUndo();
        EXPECT_EQ(Snapshot(), original);
        view_->OnEditRedo();
        EXPECT_EQ(Snapshot(), removed);
        // The second undo shows that the redo left the command able to restore the document once
        // more.
        view_->OnEditUndo();
        EXPECT_EQ(Snapshot(), original);
        CloseFrame();
    }
}

TEST_F(OutlineUndoTest, RandomEditsOverAnOutlineUndoneAndRedoneGiveEachStateBack)
{
    // Fixed seeds make every run repeat the same edits, so a failing step can be reached again.
    for (const unsigned start : {20261212u, 7u, 4242u}) {
        SCOPED_TRACE(start);
        // Line r9 has depth 0 with r10 and r11 at depths 1 and 2 below it. Folding it hides both,
        // so the 13 lines start on 11 rows.
        ASSERT_NE(Show("r0\nr1 parent\nr2\nr3 deep\nr4\nr5\nr6 parent\nr7\nr8\nr9 folded\nr10\nr11\nr12",
                       "0112210120120", {9}),
                  nullptr);
        unsigned seed = start;
        auto next = [&](int n) {
            // The unsigned product wraps by definition, and the upper bits are used because the
            // low bits of such a generator repeat quickly. The result lies in 0 to n - 1, so n
            // must be at least 1.
            seed = seed * 1103515245u + 12345u;
            return static_cast<int>((seed >> 16) % static_cast<unsigned>(n));
        };
        // Half the ends at a line start: whole lines are what outlines move.
        auto randomRowPos = [&] {
            const int row = next(view_->GetLastRow() + 1);
            return TextPosition{row, next(2) ? 0 : next(view_->RowLength(row) + 1)};
        };
        auto selectRandom = [&] {
            TextPosition a = randomRowPos(), b = randomRowPos();
            if (TextPosIsAfter(a, b)) std::swap(a, b);
            SelectRows(a, b);
        };
        auto run = [&](CSourceEditCommand* command) {
            view_->PushEditCommand(command, true);
            command->Execute(view_);
        };
        // Fills the clipboard first, so that a paste drawn before any copy inserts known lines.
        SelectRows({0, 0}, {3, 0});
        view_->OnEditCopy();
        std::vector<std::string> states{Snapshot()};
        for (int step = 0; step < 120; ++step) {
            // The top of the undo list is remembered to tell afterwards whether the step pushed a
            // command.
            CSourceEditCommand* top = view_->GetUndoTop();
            selectRandom();
            switch (next(6)) {
            case 0:
                view_->OnEditCopy();
                selectRandom();
                view_->OnEditPaste();
                break;
            case 1:
                if (view_->HasSelection()) view_->OnEditCut();
                break;
            case 2:
                if (view_->HasSelection()) view_->OnEditClear();
                break;
            case 3: {
                // A move to a place outside the moved text.
                const TextRange source = view_->GetSelectionLines();
                const TextPosition target = randomRowPos();
                // The target is drawn as a row. Selecting it and reading the selection back turns
                // it into the document line that the move command takes.
                SelectRows(target, target);
                const TextPosition at = view_->GetSelectionLines().start;
                if (TextPosIsBefore(source.start, source.end) &&
                    (TextPosIsAtOrBefore(at, source.start) || TextPosIsAtOrAfter(at, source.end)))
                    run(new CMoveCommand(source.start, source.end, at));
                break;
            }
            case 4: {
                const int row = next(view_->GetLastRow() + 1);
                CLineData* line = doc_->m_lines.GetAt(row);
                if (!line->HasChildren()) break;
                if (line->m_nChildrenVisible) run(new CFoldCommand(line->m_nLineNumber));
                else run(new CUnfoldCommand(line->m_nLineNumber));
                break;
            }
            default:
                view_->OnEditPaste();
                break;
            }
            // A step that pushed nothing, such as a cut without a selection, gets no state. This
            // keeps states[i] equal to the document after i commands, which the two loops below
            // rely on.
            if (view_->GetUndoTop() == top) continue;
            states.push_back(Snapshot());
            ASSERT_EQ(states.back().find('<'), std::string::npos) << "step " << step << "\n" << states.back();
        }
        // Skipped steps could leave the test nearly empty, so at least 60 of the 120 must have
        // pushed a command.
        ASSERT_GT(states.size(), 60u);
        for (size_t i = states.size() - 1; i > 0; --i) {
            view_->OnEditUndo();
            ASSERT_EQ(Snapshot(), states[i - 1]) << "undoing to state " << i - 1;
        }
        for (size_t i = 1; i < states.size(); ++i) {
            view_->OnEditRedo();
            ASSERT_EQ(Snapshot(), states[i]) << "redoing to state " << i;
        }
        CloseFrame();
    }
}

} // namespace
