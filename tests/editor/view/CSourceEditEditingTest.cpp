// The editing core of the editor view: insertion with its line-break kinds
// and outline cases, the two shapes of a deletion, the tags of deleted lines,
// tab insertion, folding with a selection, and the refusal to change a
// document that is not enabled for editing.
#include "tests/editor/view/SourceEditFixture.h"

#include "app/shared/AppServices.h"
#include "app/shared/MainWndMessaging.h"
#include "editor/document/CSourceDoc.h"
#include "editor/lines/CLineData.h"
#include "editor/lines/CLinesPromotedList.h"
#include "editor/lines/LineOutlineInfo.h"
#include "editor/seams/CTag.h"
#include "editor/view/CSourceEdit.h"
#include "platform/base/utf.h"
#include "platform/display/HeadlessTest.h"
#include "platform/mfc/afxwin.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace test = vesk::display::test;

namespace {

// The length is passed explicitly, so a line's text is cut at its m_nLength and the conversion
// does not depend on a terminating zero.
std::string U8(LPCTSTR text, int length) { return vesk::Utf16ToUtf8(std::u16string_view(text, length)); }

std::string Pos(TextPosition p) { return std::to_string(p.line) + ":" + std::to_string(p.character); }

// Stands in for the main window: keeps the status texts it is sent.
class CStatusRecorder : public CWnd {
public:
    // WM_SETMESSAGESTRING carries its text as a pointer in lParam. Each one is copied into a
    // CString, so the record stays valid after the sender's buffer goes. A null pointer is kept as
    // an empty string, so the number of entries still equals the number of messages. Other
    // messages take the normal CWnd path.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_SETMESSAGESTRING) {
            statusTexts.push_back(lParam ? CString(reinterpret_cast<LPCTSTR>(lParam)) : CString());
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    std::vector<CString> statusTexts;
};

// A tag that counts the live ones.
class CountedTag : public CTag {
public:
    // The tag enters the chain right behind `after`, so a test has to create tags in document
    // order and pass the previous one. Column, chain position and line are all set before the line
    // is offered the tag as its first. Nothing here owns the tag: either the editor deletes it or
    // the test does, by way of the chain.
    CountedTag(CLineData* line, int column, CTag* after)
    {
        m_nColumn = column;
        InsertAfter(after);
        m_pLine = line;
        line->SetFirstTagIfEarlier(this);
        ++alive;
    }
    ~CountedTag() override { --alive; }
    // Shared by all tags and lowered by the destructor, so it also notices tags that the editor
    // deletes itself. The tag test sets it to 0 at the start of each case.
    static int alive;
};
int CountedTag::alive = 0;

// Fixture for edits on an outlined document. The results are read back as plain strings and
// numbers (Lines, Shape, TagColumns), so a case can state the whole expected document instead of
// probing single records.
class EditingTest : public SourceEditFixture {
protected:
    void SetUp() override
    {
        SourceEditFixture::SetUp();
        // The window must exist before g_pMainFrame points at it, since status texts arrive as
        // window messages.
        recorder_.CreateEx(0, AfxRegisterWndClass(0), u"main", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0);
        g_pMainFrame = &recorder_;
    }
    void TearDown() override
    {
        // Tags left on lines go before the lines do.
        while (head_.m_pNext) delete head_.m_pNext;
        // The frame closes while g_pMainFrame still names a live window. Only then is the pointer
        // cleared, and the recorder is destroyed last, so the global never refers to a destroyed
        // window.
        CloseFrame();
        g_pMainFrame = nullptr;
        recorder_.DestroyWindow();
        SourceEditFixture::TearDown();
    }
    // Returns null when the file could not be shown, which callers check with ASSERT_NE. The tab
    // option is written for both values of `tabsAsSpaces`, so a case does not depend on the
    // setting the view came up with.
    CSourceEdit* Show(const std::string& text, bool tabsAsSpaces = false, CSize size = CSize(600, 400))
    {
        if (!ShowFile("Edit.txt", text, RUNTIME_CLASS(CSourceEdit), size)) return nullptr;
        EditorTabSettings tabs = view_->GetTabSettings();
        tabs[EditorTabSettings::useSpacesForTab] = tabsAsSpaces ? 1 : 0;
        view_->SetTabSettings(tabs);
        return view_;
    }
    // Every line of the document in order, folded ones too.
    std::vector<std::string> Lines() const
    {
        std::vector<std::string> out;
        // GetLastLineNumber is an index, not a count, hence the <=. A line number without a record
        // becomes "<missing>", so a damaged list fails the comparison with a readable text instead
        // of crashing the test.
        for (int i = 0; i <= doc_->m_lines.GetLastLineNumber(); ++i) {
            CLineData* line = doc_->GetLine(i);
            out.push_back(line ? U8(line->m_pText, line->m_nLength) : "<missing>");
        }
        return out;
    }
    // Each line's outline depth, "-" after a folded parent: "0 0 1 1 0".
    std::string Shape() const
    {
        std::string out;
        for (int i = 0; i <= doc_->m_lines.GetLastLineNumber(); ++i) {
            CLineData* line = doc_->GetLine(i);
            if (!out.empty()) out += ' ';
            out += std::to_string(line->AncestorCount());
            // The dash needs both children and a cleared flag, so a childless line never gets one
            // whatever its flag says. A folded parent with two children and a line after it reads
            // "0- 1 1 0", the same tree expanded "0 1 1 0".
            if (line->HasChildren() && !line->m_nChildrenVisible) out += '-';
        }
        return out;
    }
    CLineData* Line(int n) const { return doc_->GetLine(n); }
    // The lines after `line` through `last` become its children, shown.
    void MakeParent(int line, int last)
    {
        Line(line)->m_nChildrenVisible = 1;
        doc_->m_lines.DemoteLines(line, last);
    }
    // Follows the tags of one line only, in chain order. A tag fixed to the end of the line
    // appears as CTag::kEndOfLine, not as a real column.
    std::vector<int> TagColumns(int line) const
    {
        std::vector<int> out;
        CLineData* record = Line(line);
        for (CTag* t = record->GetFirstTag(); t; t = record->NextTagOfLine(t)) out.push_back(t->m_nColumn);
        return out;
    }

    CStatusRecorder recorder_;
    // Start of the tag chain, itself on no line. Tests hang their tags behind it. The clean-up
    // loops delete head_.m_pNext until it is null, which works because a deleted tag takes itself
    // out of the chain.
    CTag head_;
};

using Strings = std::vector<std::string>;

} // namespace

// Each case inserts into the same five lines and states the whole document afterwards. In the
// first, position 3:2 splits "xyz" into "xy" and "z": "a" joins the front part, "b" goes before
// the rest, and the result is "xya" and "bz".
TEST_F(EditingTest, InsertTextSplitsLinesAtEveryKindOfBreak)
{
    struct Case {
        const char* name;
        const char16_t* text;
        TextPosition at;
        bool tabsAsSpaces;
        Strings lines;
        const char* end;
    };
    const Case cases[] = {
        {"CR LF", u"a\r\nb", {3, 2}, false, {"0", "1", "2", "xya", "bz", "4\tz"}, "4:1"},
        {"LF CR is one break", u"a\n\rb", {3, 1}, false, {"0", "1", "2", "xa", "byz", "4\tz"}, "4:1"},
        {"CR CR are two", u"a\r\rb", {3, 1}, false, {"0", "1", "2", "xa", "", "byz", "4\tz"}, "5:1"},
        {"LF LF are two", u"\n\n", {0, 1}, false, {"0", "", "", "1", "2", "xyz", "4\tz"}, "2:0"},
        {"ending with a break", u"a\n", {3, 1}, false, {"0", "1", "2", "xa", "yz", "4\tz"}, "4:0"},
        {"one line", u"ab", {3, 1}, false, {"0", "1", "2", "xabyz", "4\tz"}, "3:3"},
        {"past the end is clamped", u"q\nr", {99, 99}, false, {"0", "1", "2", "xyz", "4\tzq", "r"}, "5:1"},
        // The split-off rest keeps its tab although typed tabs become spaces.
        {"the moved rest keeps its tabs", u"-\n", {4, 1}, true, {"0", "1", "2", "xyz", "4-", "\tz"}, "5:0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(Show("0\n1\n2\nxyz\n4\tz", c.tabsAsSpaces), nullptr);
        const TextPosition end = view_->InsertText(c.text, nullptr, nullptr, true, c.at);
        EXPECT_EQ(Lines(), c.lines);
        EXPECT_EQ(Pos(end), c.end);
        EXPECT_TRUE(doc_->IsModified());
        EXPECT_TRUE(doc_->m_lines.CheckConsistency());
        CloseFrame();
    }
}

// A break inserted at column 0 of a parent must push the parent's record down together with its
// children, or c1 and c2 would end up under the new line. The second case also fixes that "b"
// keeps a line of its own in front of the parent, with the end at 2:1 right behind it.
TEST_F(EditingTest, InsertingBeforeAParentLeavesItItsChildren)
{
    struct Case {
        const char16_t* text;
        Strings lines;
        const char* shape;
        const char* end;
    };
    const Case cases[] = {
        {u"a\n", {"top", "a", "parent", "c1", "c2", "after"}, "0 0 0 1 1 0", "2:0"},
        {u"a\nb", {"top", "a", "b", "parent", "c1", "c2", "after"}, "0 0 0 0 1 1 0", "2:1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.end);
        ASSERT_NE(Show("top\nparent\nc1\nc2\nafter"), nullptr);
        MakeParent(1, 3);
        ASSERT_EQ(Shape(), "0 0 1 1 0");
        const TextPosition end = view_->InsertText(c.text, nullptr, nullptr, true, {1, 0});
        EXPECT_EQ(Lines(), c.lines);
        EXPECT_EQ(Shape(), c.shape);
        EXPECT_EQ(Pos(end), c.end);
        EXPECT_TRUE(doc_->m_lines.CheckConsistency());
        CloseFrame();
    }
}

// Each pair holds the children-visible flag and the change of depth from the line before. In the
// second case "top" is at 0, "child" at 0 + 1 = 1 and "grand" at 1 + 1 = 2; the rest returns to 0.
// The insertion point 0:3 is the end of "top", so that line gains no text.
TEST_F(EditingTest, OutlineInfoGivesTheNewLinesTheirDepthAndTheRestItsOwn)
{
    struct Case {
        const char16_t* text;
        std::vector<std::pair<int, int>> pairs;
        Strings lines;
        const char* shape;
    };
    const Case cases[] = {
        // The split line keeps its own state: the first pair is skipped. A
        // text that ends with a break gives the rest a line back at the
        // depth where the info started.
        {u"\r\nchild\r\n", {{1, 0}, {1, 1}}, {"top", "child", "", "end"}, "0 1 0 0"},
        {u"\r\nchild\r\ngrand\r\n", {{1, 0}, {1, 1}, {0, 1}}, {"top", "child", "grand", "", "end"}, "0 1 2 0 0"},
        // Without a break at the end the rest joins the last new line.
        {u"\r\nchild", {{1, 0}, {1, 1}}, {"top", "child", "end"}, "0 1 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shape);
        ASSERT_NE(Show("top\nend"), nullptr);
        // The first pair is not applied to the split line, so its flag has to be set here;
        // otherwise "top" would show as folded once "child" is under it.
        Line(0)->m_nChildrenVisible = 1;
        LineOutlineInfo outline;
        for (const auto& [visible, change] : c.pairs) outline.Append(visible, change);
        // Appending and reading share one position in the list, so it goes back to the first pair
        // before InsertText reads it.
        outline.Rewind();
        view_->InsertText(c.text, &outline, nullptr, true, {0, 3});
        EXPECT_EQ(Lines(), c.lines);
        EXPECT_EQ(Shape(), c.shape);
        EXPECT_TRUE(doc_->m_lines.CheckConsistency());
        CloseFrame();
    }
}

TEST_F(EditingTest, DeleteTextJoinsOrDropsLinesByWhereTheRangeStarts)
{
    struct Case {
        const char* name;
        TextPosition from, to;
        bool tabsAsSpaces;
        Strings lines;
    };
    const Case cases[] = {
        {"inside a line", {1, 5}, {4, 0}, false, {"l0", "l1abcl4xyz", "l5\tq"}},
        {"at a line start", {1, 0}, {4, 3}, false, {"l0", "yz", "l5\tq"}},
        {"within one line", {1, 2}, {1, 4}, false, {"l0", "l1cdef", "l2", "l3", "l4xyz", "l5\tq"}},
        {"reversed changes nothing", {3, 0}, {1, 0}, false, {"l0", "l1abcdef", "l2", "l3", "l4xyz", "l5\tq"}},
        {"the joined rest keeps its tab", {4, 1}, {5, 2}, true, {"l0", "l1abcdef", "l2", "l3", "l\tq"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(Show("l0\nl1abcdef\nl2\nl3\nl4xyz\nl5\tq", c.tabsAsSpaces), nullptr);
        // The caller owns the returned list. It is null here because no deleted line had children
        // that needed promoting.
        std::unique_ptr<CLinesPromotedList> removed(view_->DeleteText(true, c.from, c.to));
        EXPECT_EQ(removed, nullptr);
        EXPECT_EQ(Lines(), c.lines);
        EXPECT_TRUE(doc_->m_lines.CheckConsistency());
        CloseFrame();
    }
}

// Deleting a parent's line promotes its children to the parent's level. The returned list
// remembers who they were and whether they were folded, and handing it to InsertText puts them
// back under the reinserted line.
TEST_F(EditingTest, ADeletedParentComesBackWithItsChildrenThroughTheDemotionList)
{
    for (const bool folded : {true, false}) {
        SCOPED_TRACE(folded ? "folded" : "expanded");
        ASSERT_NE(Show("p\nc1\nc2\nq"), nullptr);
        MakeParent(0, 2);
        if (folded) doc_->m_lines.FoldRow(0);
        const std::string shape = folded ? "0- 1 1 0" : "0 1 1 0";
        ASSERT_EQ(Shape(), shape);
        std::unique_ptr<CLinesPromotedList> removed(view_->DeleteText(true, {0, 0}, {1, 0}));
        ASSERT_NE(removed, nullptr);
        EXPECT_EQ(Lines(), (Strings{"c1", "c2", "q"}));
        EXPECT_EQ(Shape(), "0 0 0");
        // The children came out of the fold and are shown.
        EXPECT_EQ(view_->GetLastRow(), 2);

        // The list is only lent to InsertText; `removed` still owns it and frees it at the end of
        // the round.
        view_->InsertText(u"p\n", nullptr, removed.get(), true, {0, 0});
        EXPECT_EQ(Lines(), (Strings{"p", "c1", "c2", "q"}));
        EXPECT_EQ(Shape(), shape);
        // Rows count visible lines only: folded, just "p" and "q" show, so the last row is 1;
        // expanded, all four lines show and it is 3.
        EXPECT_EQ(view_->GetLastRow(), folded ? 1 : 3);
        EXPECT_TRUE(doc_->m_lines.CheckConsistency());
        CloseFrame();
    }
}

TEST_F(EditingTest, TagsOfDeletedLinesMoveToTheLineBeforeOrGoAtTheEnd)
{
    struct Case {
        const char* name;
        int first, last;
        int home;                     // the line that gets the tags, -1 when they go
        std::vector<int> homeTags;    // its tag columns afterwards
        int alive;
        std::vector<int> afterTyping; // its tag columns after "zz" at its start
    };
    const int end = CTag::kEndOfLine;
    const Case cases[] = {
        {"middle", 2, 3, 1, {0, end, end}, 3, {0, end, end}},
        {"start", 0, 1, 0, {0, 3}, 3, {0, 5}},
        {"end", 2, 4, -1, {}, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(Show("l0\nl1\nl2abc\nl3\nl4"), nullptr);
        CountedTag::alive = 0;
        // Line 1 has a tag at 0; lines 2 and 3 have one each; line 0 and 4 none.
        CTag* a = new CountedTag(Line(1), 0, &head_);
        CTag* b = new CountedTag(Line(2), 3, a);
        new CountedTag(Line(3), 0, b);
        std::unique_ptr<CLinesPromotedList> removed(view_->DeleteLines(c.first, c.last, true));
        EXPECT_EQ(CountedTag::alive, c.alive);
        if (c.home >= 0) {
            EXPECT_EQ(TagColumns(c.home), c.homeTags);
        }
        // The chain still runs through every live tag in document order.
        int chained = 0;
        for (CTag* t = head_.m_pNext; t; t = t->m_pNext) {
            ++chained;
            ASSERT_NE(t->m_pLine, nullptr);
        }
        // Equal counts mean that no living tag was cut out of the chain when its line went.
        EXPECT_EQ(chained, c.alive);
        // Typing in the line moves its tags after the text; those at its end stay there.
        if (c.home >= 0) {
            view_->InsertText(u"zz", nullptr, nullptr, true, {c.home, 0});
            // A tag exactly at the insertion column stays where it is, while one behind it moves
            // by the inserted length: with "zz" at column 0, 0 stays 0 and 3 becomes 5.
            EXPECT_EQ(TagColumns(c.home), c.afterTyping);
        }
        while (head_.m_pNext) delete head_.m_pNext;
        CloseFrame();
    }
}

// A range that exists only in part is refused as a whole, not cut to fit. Null is also the result
// of a successful deletion without parents, so the text and the modified flag have to show that
// nothing happened.
TEST_F(EditingTest, DeleteLinesRefusesLinesThatDoNotExist)
{
    ASSERT_NE(Show("a\nb"), nullptr);
    EXPECT_EQ(view_->DeleteLines(1, 5, true), nullptr);
    EXPECT_EQ(view_->DeleteLines(-1, 0, true), nullptr);
    EXPECT_EQ(Lines(), (Strings{"a", "b"}));
    EXPECT_FALSE(doc_->IsModified());
}

// The number of spaces is the width minus the index modulo the width: 4 - 2 % 4 = 2 at index 2,
// and 4 - 5 % 4 = 3 at index 5. Index 2, directly before the "x", still counts as leading white
// space. A real tab counts as one inserted character.
TEST_F(EditingTest, InsertTabCountsFromTheCharacterIndex)
{
    struct Case {
        int indentSpaces, tabsAsSpaces, tabSize, indentSize;
        TextPosition at;
        int inserted;
        const char* line;
    };
    const Case cases[] = {
        // Within the leading white space: to the next indentation stop.
        {1, 0, 8, 4, {0, 2}, 2, "    x\tab"},
        {1, 0, 8, 4, {0, 0}, 4, "      x\tab"},
        // After it, or without the option: a tab, or spaces to the next tab stop.
        {1, 0, 8, 4, {0, 3}, 1, "  x\t\tab"},
        {0, 0, 8, 4, {0, 2}, 1, "  \tx\tab"},
        // The remainder is of the character index, not of the tab's column.
        {0, 1, 4, 4, {0, 5}, 3, "  x\ta   b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Pos(c.at) + " " + c.line);
        ASSERT_NE(Show("  x\tab"), nullptr);
        EditorTabSettings tabs = view_->GetTabSettings();
        tabs[EditorTabSettings::useSpacesForIndent] = c.indentSpaces;
        tabs[EditorTabSettings::useSpacesForTab] = c.tabsAsSpaces;
        tabs[EditorTabSettings::tabWidth] = c.tabSize;
        tabs[EditorTabSettings::indentWidth] = c.indentSize;
        view_->SetTabSettings(tabs);
        EXPECT_EQ(view_->InsertTab(c.at), c.inserted);
        EXPECT_EQ(Lines()[0], c.line);
        EXPECT_TRUE(doc_->IsModified());
        CloseFrame();
    }
}

TEST_F(EditingTest, FoldingKeepsTheSelectionOnItsLines)
{
    ASSERT_NE(Show("p\nc1\nc2\nq\nr"), nullptr);
    MakeParent(0, 2);
    // A caret below the fold moves up with its line.
    view_->SetCaretLineChar(4, 1, false);
    EXPECT_EQ(view_->FoldRow(0, true), 3);
    // Selection positions are in rows, not document lines. Hiding the two children takes the caret
    // from row 4 to row 2, still on "r", and unfolding takes it back.
    EXPECT_EQ(Pos(view_->GetSelectionStart()), "2:1");
    EXPECT_EQ(view_->UnfoldRow(0), 2);
    EXPECT_EQ(Pos(view_->GetSelectionStart()), "4:1");
    // A selection that ends in the fold ends at the folded line afterwards.
    view_->SetSelectionRows({0, 0}, {2, 1});
    view_->FoldRow(0, true);
    EXPECT_EQ(Pos(view_->GetSelectionStart()) + "-" + Pos(view_->GetSelectionEnd()), "0:0-0:0");
    // A selection over the folded line grows with the rows that appear.
    view_->SetSelectionRows({0, 0}, {1, 1});
    view_->UnfoldRow(0);
    // While folded, row 1 is "q". After c1 and c2 appear, the same line is row 3, so the end moves
    // with it.
    EXPECT_EQ(Pos(view_->GetSelectionStart()) + "-" + Pos(view_->GetSelectionEnd()), "0:0-3:1");
}

// The refusal count decides how the user is told: the first refusal writes a status text, later
// ones open a message box. Four refused edits therefore give one status text and three boxes.
TEST_F(EditingTest, ADocumentNotEnabledForEditingRefusesFirstQuietlyThenWithAMessage)
{
    ASSERT_NE(Show("abc\ndef"), nullptr);
    doc_->SetEditable(FALSE);
    const TextPosition at{0, 1};
    // A refused insertion returns the position it was given, so the caller's caret stays in place.
    EXPECT_EQ(Pos(view_->InsertText(u"x", nullptr, nullptr, true, at)), "0:1");
    EXPECT_EQ(view_->GetRefusalCount(), 1);
    EXPECT_TRUE(boxes.empty());
    ASSERT_EQ(recorder_.statusTexts.size(), 1u);
    EXPECT_EQ(recorder_.statusTexts[0], CString(u"Cannot modify a file that is not enabled for editing."));

    EXPECT_EQ(view_->DeleteText(true, {0, 0}, {1, 1}), nullptr);
    EXPECT_EQ(view_->DeleteLines(0, 1, true), nullptr);
    EXPECT_EQ(view_->InsertTab({0, 0}), 0);
    EXPECT_EQ(view_->GetRefusalCount(), 4);
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_TRUE(SawBoxContaining(u"choose the 'Edit File' command in the\ncontext menu."));
    EXPECT_EQ(recorder_.statusTexts.size(), 1u);
    EXPECT_EQ(Lines(), (Strings{"abc", "def"}));
    EXPECT_FALSE(doc_->IsModified());

    // Enabled again the edits go through; the count is not reset.
    doc_->SetEditable(TRUE);
    view_->InsertText(u"x", nullptr, nullptr, true, at);
    EXPECT_EQ(Lines()[0], "axbc");
    doc_->SetEditable(FALSE);
    view_->InsertText(u"y", nullptr, nullptr, true, at);
    // The fifth refusal goes straight to a box, since the successful edit between them did not
    // start the count again.
    EXPECT_EQ(boxes.size(), 4u);
    EXPECT_EQ(recorder_.statusTexts.size(), 1u);
}

TEST_F(EditingTest, RandomInsertionsAndDeletionsUndoneInReverseGiveTheTextBack)
{
    ASSERT_NE(Show("alpha\n\tbeta\ngamma\n\ndelta\nepsilon"), nullptr);
    // Part of the text lies in a fold.
    MakeParent(1, 3);
    doc_->m_lines.FoldRow(1);
    const Strings original = Lines();
    const char16_t* pieces[] = {u"x", u"\t", u"yz", u"\r\n", u"\n", u"\r", u"\n\r", u"\r\r", u"\n\n", u"long piece"};
    // The fixed seed makes every run perform the same edits, so a failing step number can be
    // reproduced.
    unsigned seed = 12345;
    auto next = [&](int n) {
        seed = seed * 1103515245u + 12345u;
        // The higher bits are used because the low bits of such a generator repeat after very few
        // steps.
        return static_cast<int>((seed >> 16) % static_cast<unsigned>(n));
    };
    auto randomPos = [&] {
        const int line = next(doc_->m_lines.GetLastLineNumber() + 1);
        // The + 1 lets the column be the end of the line too, and keeps the argument of next above
        // zero for an empty line.
        return TextPosition{line, next(Line(line)->m_nLength + 1)};
    };
    // What undoes one step. With `reinsert` the deleted `text` goes back in at `a`, together with
    // the promoted children in `removed`; without it the inserted range from `a` to `b` is
    // deleted.
    struct Inverse {
        bool reinsert;
        TextPosition a, b;
        std::u16string text;
        std::unique_ptr<CLinesPromotedList> removed;
    };
    std::vector<Inverse> inverses;
    std::vector<Strings> before;
    for (int step = 0; step < 200; ++step) {
        before.push_back(Lines());
        if (next(2) == 0) {
            std::u16string text;
            // One to three pieces are joined, so breaks also form across pieces: "\r" followed by
            // "\r\n" is two breaks, "\r" followed by "\n" only one.
            for (int n = 1 + next(3); n > 0; --n) text += pieces[next(std::size(pieces))];
            const TextPosition at = randomPos();
            const TextPosition end = view_->InsertText(text.c_str(), nullptr, nullptr, true, at);
            inverses.push_back({false, at, end, {}, nullptr});
        } else {
            TextPosition a = randomPos(), b = randomPos();
            if (TextPosIsAfter(a, b)) std::swap(a, b);
            // The text is fetched before the deletion, which is the last moment it exists in the
            // document.
            const std::unique_ptr<TCHAR[]> saved = doc_->GetTextRange(a, b, nullptr);
            CLinesPromotedList* removed = view_->DeleteText(true, a, b);
            inverses.push_back({true, a, b, saved.get(), std::unique_ptr<CLinesPromotedList>(removed)});
        }
        ASSERT_TRUE(doc_->m_lines.CheckConsistency()) << "step " << step;
    }
    // Newest first, because each stored position is valid only in the document as it stood right
    // after its own step.
    for (int step = static_cast<int>(inverses.size()) - 1; step >= 0; --step) {
        Inverse& inverse = inverses[step];
        if (inverse.reinsert) view_->InsertText(inverse.text.c_str(), nullptr, inverse.removed.get(), true, inverse.a);
        else delete view_->DeleteText(true, inverse.a, inverse.b);
        ASSERT_EQ(Lines(), before[step]) << "undoing step " << step;
        ASSERT_TRUE(doc_->m_lines.CheckConsistency()) << "undoing step " << step;
    }
    EXPECT_EQ(Lines(), original);
}

namespace {

// Every pixel of the view's client area.
std::vector<COLORREF> ClientPixels(HWND hwnd)
{
    CRect client;
    ::GetClientRect(hwnd, &client);
    std::vector<COLORREF> out;
    out.reserve(static_cast<size_t>(client.Width()) * client.Height());
    // A client rectangle starts at 0,0, so right and bottom are its width and height. Pixels are
    // stored row by row, which makes two pictures of the same size comparable element by element.
    for (int y = 0; y < client.bottom; ++y)
        for (int x = 0; x < client.right; ++x) out.push_back(test::PixelAt(hwnd, x, y));
    return out;
}

} // namespace

// An edit invalidates only what it believes has changed. The picture after that partial paint must
// equal one painted from scratch; a region the edit forgot would keep old pixels and differ.
TEST_F(EditingTest, WhatAnEditRepaintsMatchesAFullRepaint)
{
    struct Case {
        const char* name;
        std::function<void(CSourceEdit*)> edit;
    };
    const Case cases[] = {
        {"one line", [](CSourceEdit* v) { v->InsertText(u"inserted", nullptr, nullptr, true, {2, 3}); }},
        {"three lines", [](CSourceEdit* v) { v->InsertText(u"a\r\nbb\r\nccc", nullptr, nullptr, true, {2, 3}); }},
        {"a line record", [](CSourceEdit* v) { v->InsertLineRecord(nullptr, 4, true); }},
        {"within a line", [](CSourceEdit* v) { delete v->DeleteText(true, {3, 1}, {3, 4}); }},
        {"over lines", [](CSourceEdit* v) { delete v->DeleteText(true, {1, 2}, {5, 1}); }},
        {"whole lines", [](CSourceEdit* v) { delete v->DeleteLines(0, 2, true); }},
        {"a fold", [](CSourceEdit* v) { v->FoldRow(1, true); }},
        {"a tab", [](CSourceEdit* v) { v->InsertTab({6, 0}); }},
    };
    std::string text;
    // Sixty lines overfill the small window, so an edit that removes lines has to bring up text
    // from below the visible part.
    for (int i = 0; i < 60; ++i) text += "line number " + std::to_string(i) + " with\ttext\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(Show(text, false, CSize(360, 240)), nullptr);
        MakeParent(1, 3);
        // No caret blinks between the pictures.
        ::SetFocus(nullptr);
        // The whole view is painted before the edit, so that nothing is left invalid and the next
        // paint covers only what the edit itself asks for.
        view_->Invalidate();
        test::PumpUntilIdle();
        view_->UpdateWindow();
        c.edit(view_);
        test::PumpUntilIdle();
        view_->UpdateWindow();
        const std::vector<COLORREF> edited = ClientPixels(view_->m_hWnd);
        // Kept beside the test's temporary files for a look by eye.
        const auto shots = std::filesystem::temp_directory_path() / "vesk-editing-snapshots";
        std::filesystem::create_directories(shots);
        EXPECT_TRUE(test::SaveWindowPng(view_->m_hWnd, (shots / (std::string(c.name) + ".png")).string()));
        // UpdateWindow paints at once, so the second picture is read after the full repaint has
        // finished.
        view_->Invalidate();
        view_->UpdateWindow();
        EXPECT_TRUE(ClientPixels(view_->m_hWnd) == edited);
        CloseFrame();
    }
}
