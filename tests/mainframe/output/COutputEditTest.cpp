// The output editor and the Results writer: what each kind appends and
// counts and where it leaves the caret, event counting, the log file byte
// for byte, the scroll rule, clearing, and the located-text limit.
#include "app/shell/AppSettings.h"
#include "mainframe/output/COutput3.h"
#include "mainframe/output/COutputEdit.h"
#include "platform/base/wintime.h"
#include "tests/editor/view/SourceEditFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class OutputEditTest : public SourceEditFixture {
protected:
    COutputEdit* Show(const std::string& text)
    {
        return dynamic_cast<COutputEdit*>(ShowFile("out.output", text, RUNTIME_CLASS(COutputEdit)));
    }
    static std::string Caret(CSourceEdit* view)
    {
        const TextPosition p = view->GetSelectionEnd();
        return std::to_string(p.line) + "," + std::to_string(p.character);
    }
};

struct KindCase {
    const char* before;
    int kind;
    const char* after;   // the document's lines joined by "\n"
    int writes, typed;
    const char* caret;   // where the caret stands afterwards (it starts at 0,0)
};

// Kinds 1 and -2 write a line, 0 a counted typed line, -1 and -4 the text as
// it is, -3 a line of its own; -3 and -4 take the caret along; other kinds
// do nothing.
const KindCase kKinds[] = {
    {"x", 1, "xa\n", 1, 0, "0,0"},     {"x", -2, "xa\n", 1, 0, "0,0"},  {"x", 0, "xa\n", 0, 1, "0,0"},
    {"x", -1, "xa", 1, 0, "0,0"},      {"x", -4, "xa", 1, 0, "0,2"},    {"x", -3, "x\na", 1, 0, "1,1"},
    {"", -3, "a", 1, 0, "0,1"},        {"x", 5, "x", 0, 0, "0,0"},      {"x", -5, "x", 0, 0, "0,0"},
};

TEST_F(OutputEditTest, EachKindAppendsCountsAndMovesTheCaretAsItSays)
{
    for (const KindCase& c : kKinds) {
        SCOPED_TRACE(std::string("kind ") + std::to_string(c.kind) + " after \"" + c.before + "\"");
        COutputEdit* edit = Show(c.before);
        ASSERT_NE(edit, nullptr);
        ASSERT_EQ(::GetFocus(), edit->m_hWnd);
        edit->AppendText(u"a", c.kind);
        EXPECT_EQ(DocumentText(), c.after);
        EXPECT_EQ(edit->GetWriteCount(), c.writes);
        EXPECT_EQ(edit->GetTypedInsertCount(), c.typed);
        EXPECT_EQ(Caret(edit), c.caret);
        EXPECT_FALSE(doc_->IsModified());
        CloseFrame();
    }
}

TEST_F(OutputEditTest, TheWriterKeepsItsOwnCountsAndTakesTheCaretWithoutTheFocus)
{
    for (const KindCase& c : kKinds) {
        SCOPED_TRACE(std::string("kind ") + std::to_string(c.kind) + " after \"" + c.before + "\"");
        COutputEdit* edit = Show(c.before);
        ASSERT_NE(edit, nullptr);
        edit->CountEvent(u"a");
        // The frame would hand the focus on to its view: nobody keeps it.
        ::SetFocus(nullptr);
        ASSERT_NE(::GetFocus(), edit->m_hWnd);
        COutput3 writer(edit);
        writer.Write(u"a", c.kind);
        EXPECT_EQ(DocumentText(), c.after);
        EXPECT_EQ(writer.GetWriteCount(), c.writes);
        EXPECT_EQ(writer.GetTypedInsertCount(), c.typed);
        // The editor's own counts and its event counts stay untouched.
        EXPECT_EQ(edit->GetWriteCount(), 0);
        EXPECT_EQ(edit->GetTypedInsertCount(), 0);
        EXPECT_EQ(edit->GetEventCount(u"a"), 0);
        EXPECT_EQ(Caret(edit), c.caret);
        CloseFrame();
    }
}

TEST_F(OutputEditTest, EventNamesCountNonOverlappingMatchesWhileCountingIsOn)
{
    COutputEdit* edit = Show("");
    ASSERT_NE(edit, nullptr);
    edit->CountEvent(u"aa");
    edit->CountEvent(u"err");
    edit->AppendText(u"aaa", -1);
    EXPECT_EQ(edit->GetEventCount(u"aa"), 1);
    edit->AppendText(u"err: x err: y (terrible)", -2);
    EXPECT_EQ(edit->GetEventCount(u"err"), 3);
    edit->EnableEventCounts(false);
    edit->AppendText(u"err", -2);
    EXPECT_EQ(edit->GetEventCount(u"err"), 3);
    // A name nobody counts answers -1, so that a script tells it from a count of 0.
    EXPECT_EQ(edit->GetEventCount(u"never"), -1);
    // A count a script sets goes on from there and turns counting back on.
    edit->SetEventCount(u"err", 0);
    edit->AppendText(u"err err", -2);
    EXPECT_EQ(edit->GetEventCount(u"err"), 2);
}

TEST_F(OutputEditTest, TheLogFileHoldsTheMarkThenEveryPieceInUtf16LittleEndian)
{
    COutputEdit* edit = Show("");
    ASSERT_NE(edit, nullptr);
    ASSERT_TRUE(edit->OpenLog(WidePath("out.log")));
    edit->AppendText(u"ab", -2);
    edit->AppendText(u"\u00e9", -3);   // the last line is empty: no line end first
    edit->AppendText(u"c", -3);        // a line end, then the text
    edit->AppendText(u"z", 7);         // nothing
    edit->CloseLog();
    const std::string expected("\xFF\xFE"
                               "a\0b\0\r\0\n\0"
                               "\xE9\0"
                               "\r\0\n\0c\0",
                               18);
    EXPECT_EQ(ReadBytes(Path("out.log")), expected);
    // A log that cannot be made leaves none open.
    EXPECT_FALSE(edit->OpenLog(WidePath("missing/folder/out.log")));
    EXPECT_FALSE(edit->IsLogOpen());
}

TEST_F(OutputEditTest, AnOutputScrolledUpStaysUnlessAlwaysScrollingOrTheKindFollows)
{
    std::string text;
    for (int i = 0; i < 200; ++i) text += "line " + std::to_string(i) + "\n";
    const int saved = g_bAlwaysAutoScrollOutput;
    struct Case {
        int kind, always;
        bool scrolls;
    } cases[] = {{-1, 0, false}, {-2, 0, false}, {-2, 1, true}, {-3, 0, true}, {-4, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + (c.always ? " always" : ""));
        COutputEdit* edit = Show(text);
        ASSERT_NE(edit, nullptr);
        ASSERT_GT(edit->GetRowsPerPage(), 3);
        edit->ScrollByLines(-1000, 0);
        ASSERT_EQ(edit->GetTopRow(), 0);
        g_bAlwaysAutoScrollOutput = c.always;
        edit->AppendText(u"more\r\nand more", c.kind);
        g_bAlwaysAutoScrollOutput = saved;
        // The view follows once the waiting messages are handled.
        vesk::display::test::PumpUntilIdle();
        if (c.scrolls) EXPECT_GT(edit->GetTopRow() + edit->GetRowsPerPage(), 200);
        else EXPECT_EQ(edit->GetTopRow(), 0);
        CloseFrame();
    }
    // At the bottom the output follows whatever the kind.
    COutputEdit* edit = Show("x");
    ASSERT_NE(edit, nullptr);
    for (int i = 0; i < 200; ++i) edit->AppendText(u"line", -2);
    vesk::display::test::PumpUntilIdle();
    EXPECT_FALSE(edit->IsFollowPending());
    EXPECT_GT(edit->GetTopRow() + edit->GetRowsPerPage(), 200);
}

// A flood of lines at the bottom: the view follows the end, but scrolls (and
// paints what the scroll brings in) at most once per interval, not once per
// line; the last lines still come into view when the flood stops, and a
// scroll up by the user while a follow-up waits is kept.
TEST_F(OutputEditTest, AFloodOfLinesFollowsTheEndWithoutScrollingPerLine)
{
    COutputEdit* edit = Show("x");
    ASSERT_NE(edit, nullptr);
    constexpr int kLines = 300;
    const ULONGLONG start = ::GetTickCount64();
    int scrolls = 0;
    int top = edit->GetTopRow();
    for (int i = 0; i < kLines; ++i) {
        edit->AppendText(u"line", -2);
        vesk::display::test::PumpUntilIdle();
        if (edit->GetTopRow() != top) {
            ++scrolls;
            top = edit->GetTopRow();
        }
    }
    const ULONGLONG elapsed = ::GetTickCount64() - start;
    ASSERT_GT(kLines, 2 * edit->GetRowsPerPage());
    EXPECT_LE(static_cast<ULONGLONG>(scrolls), elapsed / COutputEdit::kFollowInterval + 2) << elapsed << " ms";
    EXPECT_TRUE(vesk::display::test::PumpUntil([&] { return !edit->IsFollowPending(); }, 5000));
    EXPECT_GT(edit->GetTopRow() + edit->GetRowsPerPage(), kLines);

    // Scrolled up by the user while a follow-up waits: the view stays put.
    edit->AppendText(u"one more", -2);
    ASSERT_TRUE(edit->IsFollowPending());
    edit->ScrollByLines(-50, 0);
    const int scrolledTo = edit->GetTopRow();
    EXPECT_TRUE(vesk::display::test::PumpUntil([&] { return !edit->IsFollowPending(); }, 5000));
    EXPECT_EQ(edit->GetTopRow(), scrolledTo);
}

TEST_F(OutputEditTest, ClearingEmptiesForGoodAndResetsTheCounts)
{
    COutputEdit* edit = Show("");
    ASSERT_NE(edit, nullptr);
    edit->AppendText(u"one", -2);
    edit->AppendText(u"two", 0);
    edit->ClearText();
    EXPECT_EQ(DocumentText(), "");
    EXPECT_EQ(edit->GetWriteCount(), 0);
    EXPECT_EQ(edit->GetTypedInsertCount(), 0);
    EXPECT_EQ(edit->GetUndoTop(), nullptr);
    EXPECT_EQ(Caret(edit), "0,0");
}

TEST_F(OutputEditTest, LocatedTextOf1000CharactersIsDroppedByTheEditorButNotByTheWriter)
{
    COutputEdit* edit = Show("");
    ASSERT_NE(edit, nullptr);
    const std::u16string near(999, u'n'), over(1000, u'o'), long2000(2000, u'w');
    edit->AppendLocatedText(u"/tmp/A.java", 12, near.c_str(), -1);
    EXPECT_EQ(DocumentText(), "File \"/tmp/A.java\" Line 12: " + std::string(999, 'n'));
    edit->ClearText();
    edit->AppendLocatedText(u"/tmp/A.java", 12, over.c_str(), -1);
    EXPECT_EQ(DocumentText(), "");
    COutput3 writer(edit);
    // A path far longer than any fixed prefix buffer is written whole.
    const std::u16string path = u"/tmp/" + std::u16string(1500, u'p') + u".java";
    writer.WriteLocated(path.c_str(), 3, long2000.c_str(), -1);
    EXPECT_EQ(DocumentText(), "File \"" + vesk::Utf16ToUtf8(path) + "\" Line 3: " + std::string(2000, 'w'));
}

} // namespace
