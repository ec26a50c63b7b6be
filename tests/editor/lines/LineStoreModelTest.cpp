// The line store under random edits, checked after each step against a plain
// model: a list of lines with their text, outline depth and fold flag.
#include "tests/editor/LineFakes.h"

#include "editor/lines/CLinesPromotedList.h"
#include "editor/lines/LineWalker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <random>

namespace {

// The tree is not stored: a line's parent is the nearest earlier line with a smaller depth.
// `visible` tells whether the line's children are shown, not the line itself, and it is kept for
// lines without children too, so it takes effect once they gain some.
struct ModelLine {
    std::u16string text;
    int depth;
    int visible;
};

class Model {
public:
    std::vector<ModelLine> lines;

    std::vector<int> Parents() const
    {
        std::vector<int> parent(lines.size(), -1);
        std::vector<int> stack;
        // The stack holds the chain of open ancestors. Popping lines that are as deep or deeper
        // leaves the parent on top: depths 0, 1, 2, 1 give parents -1, 0, 1, 0.
        for (size_t i = 0; i < lines.size(); ++i) {
            while (!stack.empty() && lines[stack.back()].depth >= lines[i].depth) stack.pop_back();
            parent[i] = stack.empty() ? -1 : stack.back();
            stack.push_back(static_cast<int>(i));
        }
        return parent;
    }

    std::vector<bool> Shown() const
    {
        std::vector<int> parent = Parents();
        std::vector<bool> shown(lines.size());
        for (size_t i = 0; i < lines.size(); ++i) {
            const int p = parent[i];
            // A parent comes before its children, so shown[p] is already final here. One folded
            // ancestor thereby hides its whole subtree, even where lines inside it are expanded.
            shown[i] = p < 0 || (shown[p] && lines[p].visible);
        }
        return shown;
    }

    bool HasChildren(int i) const
    {
        // In document order a first child directly follows its parent, so looking at one line is
        // enough.
        return i + 1 < static_cast<int>(lines.size()) && lines[i + 1].depth == lines[i].depth + 1;
    }

    // Mirrors where the store links a line inserted with a depth change.
    void Insert(int n, int depthChange, const std::u16string& text)
    {
        const int size = static_cast<int>(lines.size());
        if (n == 0) {
            // The first line has nothing to hang under, so the depth change is ignored and it goes
            // in at the top level.
            lines.insert(lines.begin(), ModelLine{text, 0, 0});
            return;
        }
        const int p = n - 1;
        int depth;
        // When line n is already the first child of p, the new line takes that place whatever
        // change was asked for, and the old first child becomes its next sibling.
        if (depthChange > 0 || (n < size && lines[n].depth == lines[p].depth + 1)) {
            depth = lines[p].depth + 1;
        } else {
            depth = std::max(lines[p].depth + depthChange, 0);
            // Lines deeper than the new one that followed it become its
            // descendants: chain heads one level below it.
            int root = INT_MAX;
            int rootDepth = 0;
            for (int j = n; j < size && lines[j].depth > depth; ++j) {
                if (lines[j].depth <= root) {
                    root = lines[j].depth;
                    rootDepth = lines[j].depth;
                }
                // Each line that is no deeper than the current head starts a new chain and lands
                // directly below the new line; deeper ones keep their distance to their head. With
                // a new depth of 0, following depths 2, 3, 1 become 1, 2, 1.
                lines[j].depth = depth + 1 + lines[j].depth - rootDepth;
            }
        }
        lines.insert(lines.begin() + n, ModelLine{text, depth, 0});
    }

    // Lines after `line` up to `last` move under it with their subtrees.
    void Demote(int line, int last)
    {
        const int size = static_cast<int>(lines.size());
        for (int j = line + 1; j <= last && j < size; ++j) {
            // Lines already below `line` stay as they are. This also skips descendants that an
            // earlier pass of this loop has moved, which would otherwise be shifted twice.
            if (lines[j].depth > lines[line].depth) continue;
            const int old = lines[j].depth;
            const int delta = lines[line].depth + 1 - old;
            lines[j].depth += delta;
            // The subtree moves by the same delta, even past `last`. The end is found with the old
            // depth, since lines[j] has changed by now: under a line of depth 1, following depths
            // 0, 1 become 2, 3.
            for (int k = j + 1; k < size && lines[k].depth > old; ++k) lines[k].depth += delta;
        }
    }

    void Delete(int first, int last)
    {
        // Parents are taken before any depth changes or lines are erased, because the walk below
        // needs the old indexes.
        std::vector<int> parent = Parents();
        for (int j = last + 1; j < static_cast<int>(lines.size()); ++j) {
            int removed = 0;
            for (int k = parent[j]; k >= 0; k = parent[k])
                if (k >= first && k <= last) ++removed;
            // A surviving line rises one level for each deleted ancestor. Deleting only the middle
            // line of depths 0, 1, 2 leaves 0, 1.
            lines[j].depth -= removed;
        }
        lines.erase(lines.begin() + first, lines.begin() + last + 1);
    }
};

class LineStoreModelTest : public ::testing::Test {
protected:
    // A fixed seed gives the same edits on each run of the same build, so a failure can be
    // repeated.
    void SetUp() override { rng.seed(20261212); }

    int Random(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }

    std::u16string NewText()
    {
        // The letter moves on with each call, so lines made one after the other differ even when
        // their digits agree.
        std::u16string text = u"L" + std::u16string(1, char16_t(u'a' + (counter % 26)));
        for (int i = 0, n = Random(0, 6); i < n; ++i) text += char16_t(u'0' + Random(0, 9));
        ++counter;
        return text;
    }

    void Load(int count)
    {
        CLineData* previous = nullptr;
        int depth = 0;
        for (int i = 0; i < count; ++i) {
            // The draw lies between -2 and 1 and is cut so that depth never falls below 0: at
            // depth 1 a draw of -2 becomes -1.
            const int change = i == 0 ? 0 : std::max(-depth, Random(-1, 1) + (Random(0, 3) == 0 ? -1 : 0));
            depth += change;
            const int visible = Random(0, 4) != 0;
            const std::u16string text = NewText();
            CLineData* line = MakeLine(text, change, visible);
            store->AppendLine(line, previous);
            previous = line;
            model.lines.push_back({text, depth, visible});
        }
    }

    void Check(const char* step)
    {
        SCOPED_TRACE(step);
        const int size = static_cast<int>(model.lines.size());
        ASSERT_EQ(store->GetLastLineNumber(), size - 1);
        std::vector<bool> shown = model.Shown();
        std::vector<int> rowOf(size, -1);
        int rows = 0;
        // Shown lines are numbered without gaps and hidden ones keep -1: shown, shown, hidden,
        // shown gives rows 0, 1, -1, 2.
        for (int i = 0; i < size; ++i)
            if (shown[i]) rowOf[i] = rows++;
        ASSERT_EQ(store->GetLastRow(), rows - 1);

        // Every line by number, forward through document order and back.
        CLineData* record = size ? store->GetLine(0) : nullptr;
        for (int i = 0; i < size; ++i) {
            ASSERT_NE(record, nullptr) << "line " << i;
            // `record` arrives here through the document links, so this compares lookup by number
            // with walking the links.
            ASSERT_EQ(store->GetLine(i), record) << "line " << i;
            ASSERT_EQ(record->m_nLineNumber, i);
            ASSERT_EQ(TextOf(record), model.lines[i].text) << "line " << i;
            ASSERT_EQ(record->AncestorCount(), model.lines[i].depth) << "line " << i;
            ASSERT_EQ(record->m_nChildrenVisible, model.lines[i].visible) << "line " << i;
            ASSERT_EQ(record->m_nRow, rowOf[i]) << "line " << i;
            ASSERT_EQ(store->FindRow(i), rowOf[i]) << "line " << i;
            ASSERT_EQ(record->ColorRangeTotal(), record->m_nLength);
            if (rowOf[i] >= 0) {
                ASSERT_EQ(store->GetAt(rowOf[i]), record);
                ASSERT_EQ(store->GetLineNumber(rowOf[i]), i);
            } else {
                ++hiddenSeen;
            }
            if (model.lines[i].depth > 0) ++nestedSeen;
            CLineData* next = record->NextInDocument();
            if (next) {
                ASSERT_EQ(next->PrevInDocument(), record);
            }
            record = next;
        }
        ASSERT_EQ(record, nullptr);
        // Rows past the last one must go on counting from the last line, not the last row, so
        // hidden lines are included.
        for (int extra = 1; extra <= 2 && size; ++extra)
            ASSERT_EQ(store->GetLineNumber(rows - 1 + extra), size - 1 + extra);
        EXPECT_EQ(store->GetLine(size), nullptr);
        EXPECT_EQ(store->GetLine(-1), nullptr);

        // A hidden line maps to the shown line whose fold holds it.
        int lastShownRow = -1;
        for (int i = 0; i < size; ++i) {
            if (rowOf[i] >= 0) lastShownRow = rowOf[i];
            ASSERT_EQ(store->FindRowOrPrevious(i), lastShownRow) << "line " << i;
        }

        // Walkers: the whole document, and the shown part of one subtree.
        if (size) {
            LineWalker walker;
            walker.Start(store->GetLine(0));
            int n = 0;
            while (CLineData* r = walker.Next()) ASSERT_EQ(r->m_nLineNumber, n++);
            ASSERT_EQ(n, size);

            // This draws from the same generator as the edits, so changing how often Check runs
            // also changes the edits that follow.
            const int top = Random(0, size - 1);
            std::vector<int> parent = model.Parents();
            std::vector<int> expected;
            for (int j = top + 1; j < size && model.lines[j].depth > model.lines[top].depth; ++j) {
                bool reachable = true;
                // The climb stops below `top`, so the fold flag of `top` itself does not count:
                // its direct children are expected even when it is folded.
                for (int k = parent[j]; k != top; k = parent[k]) reachable = reachable && model.lines[k].visible;
                if (reachable) expected.push_back(j);
            }
            walker.StartSubtree(store->GetLine(top), true);
            std::vector<int> walked;
            while (CLineData* r = walker.Next()) walked.push_back(r->m_nLineNumber);
            ASSERT_EQ(walked, expected) << "subtree of " << top;

            // Walking from a line in the middle continues to the end.
            walker.Start(store->GetLine(top));
            n = top;
            while (CLineData* r = walker.Next()) ASSERT_EQ(r->m_nLineNumber, n++);
            ASSERT_EQ(n, size);
        }
    }

    // `description` must have room for 96 characters. Each branch makes the same edit on the store
    // and on the model.
    void RandomStep(char* description)
    {
        const int size = static_cast<int>(model.lines.size());
        // Below five lines the step always inserts, so the other branches can count on a line, a
        // row and a following line to work on.
        const int kind = size < 5 ? 0 : Random(0, 9);
        if (kind <= 2) {
            const int n = Random(0, size);
            const int change = Random(-2, 1);
            const std::u16string text = NewText();
            std::snprintf(description, 96, "insert line %d change %d", n, change);
            store->InsertLine(n, MakeLine(text, change, 0));
            model.Insert(n, change, text);
        } else if (kind == 3 && Random(0, 1)) {
            const int row = Random(0, store->GetLastRow() + 1);
            const int change = Random(-2, 1);
            const std::u16string text = NewText();
            std::snprintf(description, 96, "insert at row %d change %d", row, change);
            std::vector<bool> shown = model.Shown();
            std::vector<int> rowLines;
            for (int i = 0; i < size; ++i)
                if (shown[i]) rowLines.push_back(i);
            // A row past the last one means the end of the document, behind any hidden lines
            // there.
            const int n = row < static_cast<int>(rowLines.size()) ? rowLines[row] : size;
            store->InsertAtRow(MakeLine(text, change, 0), row);
            if (row == 0) {
                model.Insert(0, 0, text);
            } else {
                const int previous = rowLines[row - 1];
                if (model.HasChildren(previous) && !model.lines[previous].visible) {
                    // The store counts the change from the folded line, but Insert counts from
                    // line n - 1, the last hidden one. With the fold at depth 0, that line at
                    // depth 2 and a change of 1, this passes -2, and the new line lands at depth 0
                    // after the fold.
                    model.Insert(n, std::min(change, 0) + model.lines[previous].depth - model.lines[n - 1].depth, text);
                } else {
                    // A first child put under a childless line must be shown at its row, so the
                    // parent's flag is set.
                    if (change > 0 && !model.HasChildren(previous)) model.lines[previous].visible = 1;
                    model.Insert(n, change, text);
                }
            }
        } else if (kind == 4 && Random(0, 2) == 0) {
            const int line = Random(0, size - 2);
            const int last = std::min(size - 1, line + Random(1, 5));
            std::snprintf(description, 96, "demote lines %d-%d under %d", line + 1, last, line);
            store->DemoteLines(line, last);
            model.Demote(line, last);
        } else if (kind <= 4) {
            const int first = Random(0, size - 1);
            const int last = std::min(size - 1, first + Random(0, 6));
            std::snprintf(description, 96, "delete lines %d-%d", first, last);
            std::unique_ptr<CLinesPromotedList> promoted(store->DeleteLines(first, last, &view.document));
            model.Delete(first, last);
        } else if (kind <= 6) {
            const int row = Random(0, store->GetLastRow());
            const int line = store->GetLineNumber(row);
            if (Random(0, 1)) {
                std::snprintf(description, 96, "fold row %d", row);
                store->FoldRow(row);
                // Folding a line without children leaves its flag alone, while unfolding sets it
                // either way.
                if (model.HasChildren(line)) model.lines[line].visible = 0;
            } else {
                std::snprintf(description, 96, "unfold row %d", row);
                store->UnfoldRow(row);
                model.lines[line].visible = 1;
            }
        } else if (kind <= 8) {
            const int line = Random(0, size - 1);
            CLineData* record = store->GetLine(line);
            const int at = Random(0, record->m_nLength);
            const std::u16string text = NewText();
            std::snprintf(description, 96, "insert text on line %d at %d", line, at);
            record->InsertText(static_cast<int>(text.size()), text.c_str(), at, 4, &view, Random(0, 1));
            model.lines[line].text.insert(at, text);
        } else {
            const int line = Random(0, size - 1);
            CLineData* record = store->GetLine(line);
            const int from = Random(0, record->m_nLength);
            // `to` is exclusive and may equal `from`, so empty ranges are tried as well.
            const int to = Random(from, record->m_nLength);
            std::snprintf(description, 96, "delete text on line %d %d-%d", line, from, to);
            record->DeleteRange(from, to, &view, Random(0, 1));
            model.lines[line].text.erase(from, to - from);
        }
    }

    void Run(int initial, int steps, int checkEvery)
    {
        Load(initial);
        Check("load");
        char description[96] = "";
        for (int step = 0; step < steps; ++step) {
            RandomStep(description);
            // The last step is checked even when it is no multiple of checkEvery. With sparse
            // checks the description names only the latest edit, though an earlier one may have
            // caused the mismatch.
            if (step % checkEvery == 0 || step == steps - 1) {
                Check(description);
                // A failed ASSERT leaves only Check, so without this the run would go on with
                // store and model out of step.
                if (HasFatalFailure()) return;
            }
        }
    }

    std::mt19937 rng;
    int counter = 0;
    // Both counters add up over all checks, so a line that stays hidden or nested is counted again
    // each time.
    long hiddenSeen = 0;
    long nestedSeen = 0;
    FakeLineView view;
    Model model;
    // Declared last, the store is destroyed first, while the view handed to its records still
    // exists.
    std::unique_ptr<CLineDataArray> store = std::make_unique<CLineDataArray>();
};

TEST_F(LineStoreModelTest, RandomEditsOfASmallOutline)
{
    Run(60, 3000, 1);
    // The walk went through folds and nesting, not only a flat list.
    EXPECT_GT(hiddenSeen, 1000);
    EXPECT_GT(nestedSeen, 1000);
}

TEST_F(LineStoreModelTest, RandomEditsAcrossPoolBlocks)
{
    // More records than one pool block holds, so that neighbours in the
    // document come from different blocks.
    Run(kLinePoolBlockSize + 2500, 400, 50);
}

TEST_F(LineStoreModelTest, ReleasedRecordsAndNodesReturnToThePools)
{
    Load(500);
    char description[96];
    for (int i = 0; i < 500; ++i) RandomStep(description);
    // The store has to go before counting, as the records it holds are not free until then.
    store.reset();
    EXPECT_EQ(CountFreeLineData(), CountPooledLineData());
    EXPECT_EQ(CountFreeColorRanges(), CountPooledColorRanges());
}

} // namespace
