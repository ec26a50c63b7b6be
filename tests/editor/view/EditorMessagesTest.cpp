// The editor view's private messages as other threads use them: every
// message here is sent from a worker thread while the user-interface thread
// pumps, and the records live in the worker's frame.
#include "tests/editor/view/SourceEditFixture.h"

#include "app/shared/OutputLines.h"
#include "editor/commands/CGroupCommand.h"
#include "editor/document/CSourceDoc.h"
#include "editor/lines/CLineData.h"
#include "editor/lines/CLinesPromotedList.h"
#include "editor/view/CSourceEdit.h"
#include "editor/view/EditorMessages.h"
#include "editor/lines/CSyntaxColorItem.h"
#include "editor/lines/SyntaxColors.h"

#include "platform/com/oleauto.h"
#include "platform/display/HeadlessTest.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CMemFile.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <memory>
#include <thread>

namespace test = vesk::display::test;

namespace {

std::string Narrow(LPCTSTR text)
{
    std::string out;
    for (; text && *text; ++text) out += static_cast<char>(*text);
    return out;
}
std::string Narrow(const CString& text) { return Narrow(static_cast<LPCTSTR>(text)); }
std::string Pos(TextPosition p) { return std::to_string(p.line) + ":" + std::to_string(p.character); }

class EditorMessagesTest : public SourceEditFixture {
protected:
    void SetUp() override
    {
        SourceEditFixture::SetUp();
        savedTrace_ = g_bTraceScripts;
        SetOutputSink([this](const OutputRequest& request, WPARAM) { output_ += Narrow(request.text); });
    }
    void TearDown() override
    {
        SetOutputSink({});
        g_bTraceScripts = savedTrace_;
        SourceEditFixture::TearDown();
    }
    CSourceEdit* Show(const std::string& text) { return ShowFile("Messages.txt", text, RUNTIME_CLASS(CSourceEdit)); }

    // Runs `body` on a worker thread while this thread pumps its messages;
    // a worker that does not finish within 10 s fails the test.
    void OnWorker(const std::function<void()>& body)
    {
        auto done = std::make_shared<std::atomic<bool>>(false);
        std::thread worker([body, done] {
            body();
            *done = true;
        });
        const bool finished = test::PumpUntil([&] { return done->load(); }, 10000);
        EXPECT_TRUE(finished) << "the worker's messages were not answered";
        if (finished) worker.join();
        else worker.detach();
    }
    // One message sent from a worker thread.
    LRESULT Send(UINT message, WPARAM wParam, LPARAM lParam)
    {
        LRESULT result = -12345;
        const HWND hwnd = view_->m_hWnd;
        OnWorker([&] { result = ::SendMessage(hwnd, message, wParam, lParam); });
        return result;
    }
    template <class Record> LRESULT Send(UINT message, Record& record)
    {
        return Send(message, 0, reinterpret_cast<LPARAM>(&record));
    }
    std::string Text() const { return Narrow(doc_->GetSaveText().c_str()); }
    std::string Selection()
    {
        TextPosition start, end;
        Send(UM_EDITOR_GET_SELECTION, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        return Pos(start) + "-" + Pos(end);
    }
    void Select(TextPosition start, TextPosition end)
    {
        Send(UM_EDITOR_SET_SELECTION, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    }

    int savedTrace_ = 0;
    std::string output_;
};

TEST_F(EditorMessagesTest, GetTextCopiesClampedRangesAndAnswersBadRangesWithZeroAndATrace)
{
    ASSERT_NE(Show("alpha\r\nbeta\r\n\tgamma\r\nlast"), nullptr);
    const std::string invalid = "Trace: OnGetText - invalid copy range\r\n";
    struct Case {
        int startLine, startChar, endLine, endChar;
        LRESULT result;
        std::string text;  // "keep": the request's text as sent
        std::string trace; // written with the trace option on
    } cases[] = {
        {0, 1, 1, 2, 1, "lpha\r\nbe", ""},
        {1, 0, -1, 99, 1, "beta\r\n\tgamma\r\nlast", ""}, // -1: to the last line; a char past the end: its end
        {2, -5, 2, 3, 1, "\tga", ""},                     // a negative char: from the line start
        {1, 2, 1, 2, 1, "keep", ""},                      // an empty range copies nothing
        {2, 0, 1, 0, 0, "keep", "Trace: GetText - end line number less than start line number\r\n"},
        {0, 0, 9, 0, 0, "keep", invalid},
        {-2, 0, 1, 0, 0, "keep", invalid},
        {1, 3, 1, 1, 0, "keep", invalid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.startLine) + ":" + std::to_string(c.startChar) + "-" +
                     std::to_string(c.endLine) + ":" + std::to_string(c.endChar));
        for (int trace : {0, 1}) {
            g_bTraceScripts = trace;
            output_.clear();
            TextRangeRequest request;
            request.startLine = c.startLine;
            request.startChar = c.startChar;
            request.endLine = c.endLine;
            request.endChar = c.endChar;
            request.text = u"keep";
            EXPECT_EQ(Send(UM_EDITOR_GET_TEXT, request), c.result);
            EXPECT_EQ(Narrow(request.text), c.text);
            EXPECT_EQ(output_, trace ? c.trace : "");
        }
    }
    EXPECT_EQ(Send(UM_EDITOR_GET_TEXT, 0, 0), 0);
}

TEST_F(EditorMessagesTest, LineQueriesAnswerNoneForLinesThatDoNotExist)
{
    ASSERT_NE(Show("alpha\r\n\tbeta\r\n\r\n        x"), nullptr);
    EXPECT_EQ(Send(UM_EDITOR_GET_LINE_COUNT, 0, 0), 4);
    CString data = u"sent";
    EXPECT_EQ(Send(UM_EDITOR_GET_CLIENT_DATA, 1, reinterpret_cast<LPARAM>(&data)), 1);
    EXPECT_EQ(Narrow(data), "\tbeta");
    EXPECT_EQ(Send(UM_EDITOR_GET_CLIENT_DATA, 4, reinterpret_cast<LPARAM>(&data)), 0);
    EXPECT_EQ(Narrow(data), "\tbeta");
    EXPECT_EQ(Send(UM_EDITOR_GET_CLIENT_DATA, 0, 0), 0);
    struct Case {
        LPARAM line;
        LRESULT length, indent;
    } cases[] = {{0, 5, 0}, {1, 5, 1}, {2, 0, 0}, {3, 9, 2}, {4, -1, -1}, {-1, -1, -1}, {1 << 20, -1, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(Send(UM_EDITOR_GET_LINE_LENGTH, 0, c.line), c.length);
        EXPECT_EQ(Send(UM_EDITOR_GET_INDENT_LEVEL, 0, c.line), c.indent);
    }
}

TEST_F(EditorMessagesTest, StepPositionWrapsAroundTheDocumentBothWays)
{
    ASSERT_NE(Show("ab\r\n\r\nxyz"), nullptr);
    struct Case {
        int forward;
        TextPosition from, to;
    } cases[] = {
        {1, {0, 0}, {0, 1}}, {1, {0, 1}, {1, 0}}, {1, {1, 0}, {2, 0}},
        {1, {2, 1}, {2, 2}}, {1, {2, 2}, {0, 0}}, // the last character of the last line wraps to the start
        {0, {0, 1}, {0, 0}}, {0, {2, 0}, {1, 0}}, // an empty line has only char 0
        {0, {1, 0}, {0, 1}},                      // back from char 0: the previous line's last character
        {0, {0, 0}, {2, 2}},                      // back from the start wraps to the end
    };
    for (const Case& c : cases) {
        StepPositionRequest request{c.forward, c.from.line, c.from.character};
        EXPECT_EQ(Send(UM_EDITOR_FIND_FIRST, request), 1);
        EXPECT_EQ(Pos({request.line, request.character}), Pos(c.to)) << c.forward << " from " << Pos(c.from);
    }
}

TEST_F(EditorMessagesTest, GetPathCopiesOnlyAPathThatFitsWithItsZero)
{
    ASSERT_NE(Show("x"), nullptr);
    TCHAR buffer[MAX_PATH + 8];
    EXPECT_EQ(Send(UM_EDITOR_GET_PATH, 0, reinterpret_cast<LPARAM>(buffer)), 1);
    EXPECT_EQ(Narrow(buffer), Narrow(doc_->GetPathName()));
    EXPECT_EQ(Send(UM_EDITOR_GET_PATH, 0, 0), 0);

    // MAX_PATH - 1 characters and the zero fit; one more does not, and no cut path comes back.
    for (int length : {MAX_PATH - 1, MAX_PATH}) {
        SCOPED_TRACE(length);
        const std::u16string path = u"/tmp/" + std::u16string(size_t(length - 5), u'p');
        ASSERT_EQ(Send(UM_EDITOR_SET_PATH, 0, reinterpret_cast<LPARAM>(path.c_str())), 1);
        ASSERT_EQ(doc_->GetPathName().GetLength(), length);
        std::fill(std::begin(buffer), std::end(buffer), u'#');
        const bool fits = length < MAX_PATH;
        EXPECT_EQ(Send(UM_EDITOR_GET_PATH, 0, reinterpret_cast<LPARAM>(buffer)), fits ? 1 : 0);
        EXPECT_EQ(std::u16string(buffer), fits ? path : u"");
        EXPECT_EQ(buffer[MAX_PATH], u'#');
    }
    // A caller that names a larger buffer gets a longer path whole, and one
    // unit short of it nothing.
    const std::u16string longPath = u"/tmp/" + std::u16string(395, u'q');
    ASSERT_EQ(Send(UM_EDITOR_SET_PATH, 0, reinterpret_cast<LPARAM>(longPath.c_str())), 1);
    std::vector<TCHAR> large(longPath.size() + 1, u'#');
    EXPECT_EQ(Send(UM_EDITOR_GET_PATH, large.size(), reinterpret_cast<LPARAM>(large.data())), 1);
    EXPECT_EQ(std::u16string(large.data()), longPath);
    EXPECT_EQ(Send(UM_EDITOR_GET_PATH, large.size() - 1, reinterpret_cast<LPARAM>(large.data())), 0);
}

TEST_F(EditorMessagesTest, SetSelectionClampsToTheDocumentAndGetSelectionAnswersDocumentLines)
{
    ASSERT_NE(Show("one\r\ntwo\r\nthree\r\nfour\r\nfive"), nullptr);
    struct Case {
        TextPosition start, end;
        std::string selection;
    } cases[] = {
        {{1, 1}, {3, 2}, "1:1-3:2"},
        {{2, 9}, {2, 9}, "2:5-2:5"},   // equal ends: the caret, clamped to the line
        {{1, -3}, {40, 1}, "1:0-4:1"}, // a missing line becomes the last one
        {{3, 1}, {1, 1}, "3:1-3:1"},   // an end before the start: the caret at the start
    };
    for (const Case& c : cases) {
        Select(c.start, c.end);
        EXPECT_EQ(Selection(), c.selection);
    }
    // Lines hidden in a fold count: selecting one unfolds it.
    doc_->m_lines.DemoteLines(0, 2);
    doc_->m_lines.FoldRow(0);
    doc_->UpdateAllViews(nullptr);
    Select({2, 1}, {3, 2});
    EXPECT_EQ(Selection(), "2:1-3:2");
    EXPECT_EQ(Send(UM_EDITOR_IS_LINE_VISIBLE, 0, 2), 1);
    EXPECT_EQ(Send(UM_EDITOR_SET_SELECTION, 0, 0), 0);
}

TEST_F(EditorMessagesTest, OutlineQueriesFollowTheLineStore)
{
    ASSERT_NE(Show("a\r\nb\r\nc\r\nd\r\ne"), nullptr);
    // a { b { c } d } e, every parent open but b. A line read from a file
    // starts with its children-visible flag clear.
    for (int i = 0; i < 5; ++i) doc_->m_lines.GetLine(i)->m_nChildrenVisible = 1;
    doc_->m_lines.DemoteLines(0, 3);
    doc_->m_lines.DemoteLines(1, 2);
    doc_->m_lines.FoldRow(1);
    doc_->UpdateAllViews(nullptr);
    struct Case {
        LPARAM line;
        LRESULT parent, firstChild, previous, next, childrenVisible, visible;
    } cases[] = {
        {0, -1, 1, -1, 4, 1, 1}, {1, 0, 2, -1, 3, 0, 1}, {2, 1, -1, -1, -1, 1, 0},
        {3, 0, -1, 1, -1, 1, 1}, {4, -1, -1, 0, -1, 1, 1}, {5, -1, -1, -1, -1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(Send(UM_EDITOR_GET_PARENT_LINE, 0, c.line), c.parent);
        EXPECT_EQ(Send(UM_EDITOR_GET_FIRST_CHILD_LINE, 0, c.line), c.firstChild);
        EXPECT_EQ(Send(UM_EDITOR_GET_PREV_SIBLING_LINE, 0, c.line), c.previous);
        EXPECT_EQ(Send(UM_EDITOR_GET_NEXT_SIBLING_LINE, 0, c.line), c.next);
        EXPECT_EQ(Send(UM_EDITOR_CHILDREN_VISIBLE, 0, c.line), c.childrenVisible);
        EXPECT_EQ(Send(UM_EDITOR_IS_LINE_VISIBLE, 0, c.line), c.visible);
    }
    EXPECT_EQ(Send(UM_EDITOR_ANY_CHILD_LINES, 0, 0), 1);
    // Nothing to fold or unfold answers -1.
    EXPECT_EQ(Send(UM_EDITOR_UNFOLD_LINE, 0, 0), -1); // not folded
    EXPECT_EQ(Send(UM_EDITOR_FOLD_LINE, 0, 4), -1);   // no children
    EXPECT_EQ(Send(UM_EDITOR_FOLD_LINE, 0, 2), -1);   // not shown
    EXPECT_NE(Send(UM_EDITOR_FOLD_LINE, 0, 0), -1);
    EXPECT_EQ(Send(UM_EDITOR_IS_LINE_VISIBLE, 0, 3), 0);
    EXPECT_EQ(doc_->m_lines.GetLastRow(), 1); // rows: a, e
    EXPECT_EQ(Send(UM_EDITOR_FOLD_LINE, 0, 0), -1); // folded already
    EXPECT_NE(Send(UM_EDITOR_UNFOLD_LINE, 0, 0), -1);
    EXPECT_EQ(Send(UM_EDITOR_IS_LINE_VISIBLE, 0, 3), 1);
    EXPECT_EQ(doc_->m_lines.GetLastRow(), 3); // c stays folded under b
}

TEST_F(EditorMessagesTest, TrimAndNextWordWalkTheText)
{
    ASSERT_NE(Show("  ab, cd  \r\n\r\n   \r\nef;gh"), nullptr);
    struct Trim {
        TextPosition start, end;
        std::string result;
    } trims[] = {
        {{0, 0}, {0, 10}, "0:2-0:8"},
        {{0, 8}, {3, 5}, "3:0-3:5"}, // line ends belong to the set
        {{1, 0}, {2, 3}, "2:3-2:3"}, // nothing but the set: both ends meet
    };
    for (const Trim& t : trims) {
        TrimRangeRequest request{t.start.line, t.start.character, t.end.line, t.end.character, u" \t"};
        EXPECT_EQ(Send(UM_EDITOR_TRIM_LINES, request), 0);
        EXPECT_EQ(Pos({request.startLine, request.startChar}) + "-" + Pos({request.endLine, request.endChar}),
                  t.result);
    }
    EXPECT_EQ(Send(UM_EDITOR_TRIM_LINES, 0, 0), 0);

    struct Word {
        int line, start, multiLine;
        LRESULT found;
        std::string word; // with its line and span
    } words[] = {
        {0, 0, 0, 1, "ab 0:2-4"},  {0, 4, 0, 1, "cd 0:6-8"}, {0, 8, 0, 0, ""},
        {0, 8, 1, 1, "ef 3:0-2"},  // on through the following lines
        {3, 2, 0, 1, "gh 3:3-5"}, {9, 0, 1, 0, ""},
    };
    for (const Word& w : words) {
        NextWordRequest request;
        request.line = w.line;
        request.startChar = w.start;
        request.skipSet = u" ,;";
        request.stopSet = u" ,;";
        request.multiLine = w.multiLine;
        CString word;
        EXPECT_EQ(Send(UM_EDITOR_GET_NEXT_WORD, reinterpret_cast<WPARAM>(&word), reinterpret_cast<LPARAM>(&request)),
                  w.found);
        if (w.found) {
            EXPECT_EQ(Narrow(word) + " " + std::to_string(request.line) + ":" + std::to_string(request.startChar) +
                          "-" + std::to_string(request.endChar),
                      w.word);
        }
    }
}

TEST_F(EditorMessagesTest, SetLineIndentMovesTheCaretOnThatLineAndMarksTheDocument)
{
    ASSERT_NE(Show("    x = 1;\r\nnext"), nullptr);
    Select({0, 6}, {0, 6});
    LineIndentRequest request{0, 1, {}};
    EXPECT_NE(Send(UM_EDITOR_SET_LINE_INDENT, request), 0);
    EXPECT_EQ(Text(), "\tx = 1;\r\nnext"); // the view indents with tabs
    EXPECT_EQ(Narrow(request.oldIndent), "    ");
    EXPECT_EQ(Selection(), "0:3-0:3"); // 6 less the three characters the indentation lost
    EXPECT_EQ(Send(UM_EDITOR_IS_MODIFIED, 0, 0), 1);

    LineIndentRequest negative{1, -1, {}};
    EXPECT_EQ(Send(UM_EDITOR_SET_LINE_INDENT, negative), 0);
    LineIndentRequest huge{1, 1 << 30, {}};
    EXPECT_EQ(Send(UM_EDITOR_SET_LINE_INDENT, huge), 0);
    LineIndentRequest missing{7, 1, {}};
    EXPECT_EQ(Send(UM_EDITOR_SET_LINE_INDENT, missing), 0);
    EXPECT_EQ(Send(UM_EDITOR_SET_LINE_INDENT, 0, 0), 0);
    EXPECT_EQ(Text(), "\tx = 1;\r\nnext");
}

TEST_F(EditorMessagesTest, ChangesAreRefusedWhenTheDocumentIsReadOnlyAndTheRecordsStayAsSent)
{
    ASSERT_NE(Show("alpha\r\nbeta"), nullptr);
    doc_->SetEditable(FALSE);
    auto* sentinelText = reinterpret_cast<TCHAR*>(0x10);
    auto* sentinelList = reinterpret_cast<CLinesPromotedList*>(0x20);

    ReplaceTextRequest replace{0, 1, 1, 2, 77, 78, u"new", sentinelText, nullptr, sentinelList};
    EXPECT_EQ(Send(UM_EDITOR_REPLACE_TEXT, replace), 0);
    EXPECT_EQ(replace.newEndLine, 77);
    EXPECT_EQ(replace.newEndChar, 78);
    EXPECT_EQ(replace.replacedText, sentinelText);
    EXPECT_EQ(replace.deleteResult, sentinelList);

    DeleteTextRequest remove{0, 1, 1, 2, sentinelText, nullptr, sentinelList};
    EXPECT_EQ(Send(UM_EDITOR_DELETE_TEXT, remove), 0);
    EXPECT_EQ(remove.deletedText, sentinelText);
    EXPECT_EQ(remove.result, sentinelList);

    LineIndentRequest indent{0, 2, {}};
    indent.oldIndent = u"sent";
    EXPECT_EQ(Send(UM_EDITOR_SET_LINE_INDENT, indent), 0);
    EXPECT_EQ(Narrow(indent.oldIndent), "sent");

    EXPECT_EQ(Send(UM_EDITOR_INSERT_LINES, 0, reinterpret_cast<LPARAM>(u"more")), -1);
    EXPECT_EQ(Send(UM_EDITOR_WRITE_TEXT, 1, reinterpret_cast<LPARAM>(u"more")), 0);
    EXPECT_EQ(Text(), "alpha\r\nbeta");
    EXPECT_EQ(Send(UM_EDITOR_IS_MODIFIED, 0, 0), 0);
}

TEST_F(EditorMessagesTest, ViewMessagesScrollAndMapPoints)
{
    std::string text;
    for (int i = 0; i < 200; ++i) text += "line " + std::to_string(i) + "\r\n";
    ASSERT_NE(Show(text), nullptr);
    EXPECT_EQ(Send(UM_EDITOR_SCROLL_TO, 0, 50), 1);
    EXPECT_EQ(Send(UM_EDITOR_GET_SCROLL_POS, 0, 1), 50);
    EXPECT_EQ(Send(UM_EDITOR_IS_LINE_ON_SCREEN, 0, 50), 1);
    EXPECT_EQ(Send(UM_EDITOR_IS_LINE_ON_SCREEN, 0, 49), 0);
    EXPECT_EQ(Send(UM_EDITOR_IS_LINE_ON_SCREEN, 0, 199), 0);
    // A line past the end shows the last line at the top, as far as the view scrolls.
    EXPECT_EQ(Send(UM_EDITOR_SCROLL_TO, 0, 100000), 1);
    const LRESULT lastLine = Send(UM_EDITOR_GET_LINE_COUNT, 0, 0) - 1;
    EXPECT_EQ(Send(UM_EDITOR_IS_LINE_ON_SCREEN, 0, lastLine), 1) << Send(UM_EDITOR_GET_SCROLL_POS, 0, 1) << " " << lastLine;
    EXPECT_EQ(Send(UM_EDITOR_GET_SCROLL_POS, 0, 0), 0);

    Send(UM_EDITOR_SCROLL_TO, 0, 10);
    const CPoint client = view_->PositionToPoint({12, 3});
    POINT screen{};
    TextPosition at{12, 3};
    EXPECT_EQ(Send(UM_EDITOR_SHOW_POPUP_LIST, reinterpret_cast<WPARAM>(&screen), reinterpret_cast<LPARAM>(&at)), 1);
    CPoint expected = client;
    view_->ClientToScreen(&expected);
    EXPECT_EQ(screen.x, expected.x);
    EXPECT_EQ(screen.y, expected.y);
    POINT inside{client.x + 1, client.y + 1};
    TextPosition under{};
    EXPECT_EQ(Send(UM_EDITOR_POINT_TO_POSITION, reinterpret_cast<WPARAM>(&inside), reinterpret_cast<LPARAM>(&under)),
              1);
    EXPECT_EQ(Pos(under), "12:3");

    EXPECT_EQ(Send(UM_EDITOR_SHOW_SELECTION, 0, 0), 0);
    EXPECT_EQ(Send(UM_EDITOR_SHOW_SELECTION, 0, 1), 1);
}

} // namespace

namespace {

TEST_F(EditorMessagesTest, DemotePromoteAndRelinkReshapeTheOutlineAndHandBackTheOldShape)
{
    ASSERT_NE(Show("a\r\nb\r\nc\r\nd\r\ne\r\nf"), nullptr);
    for (int i = 0; i < 6; ++i) doc_->m_lines.GetLine(i)->m_nChildrenVisible = 1;
    auto demote = [&](int first, int last, int doNotFold) {
        OutlineSpanRequest request{first, last, {}};
        request.doNotFold = doNotFold;
        return reinterpret_cast<LineOutlineInfo*>(Send(UM_EDITOR_DEMOTE_LINES, request));
    };
    // No run after the first line, a missing line or a run across levels: none.
    EXPECT_EQ(demote(1, 1, 0), nullptr);
    EXPECT_EQ(demote(2, 1, 0), nullptr);
    EXPECT_EQ(demote(4, 9, 0), nullptr);
    EXPECT_EQ(Send(UM_EDITOR_DEMOTE_LINES, 0, 0), 0);

    std::unique_ptr<LineOutlineInfo> flat(demote(1, 3, 1)); // b { c d }, left open
    ASSERT_NE(flat, nullptr);
    EXPECT_EQ(Send(UM_EDITOR_GET_PARENT_LINE, 0, 3), 1);
    EXPECT_EQ(Send(UM_EDITOR_IS_LINE_VISIBLE, 0, 3), 1);
    EXPECT_EQ(demote(2, 4, 0), nullptr); // c d e: e is not under c's parent

    std::unique_ptr<LineOutlineInfo> beforeFold(demote(0, 4, 0)); // a { b { c d } e }: a had no children, folds
    ASSERT_NE(beforeFold, nullptr);
    EXPECT_EQ(Send(UM_EDITOR_GET_PARENT_LINE, 0, 4), 0);
    EXPECT_EQ(Send(UM_EDITOR_IS_LINE_VISIBLE, 0, 1), 0);
    EXPECT_EQ(doc_->m_lines.GetLastRow(), 1); // rows: a, f

    // Promoting b (hidden under folded a) is not possible by row: promote a's children instead.
    EXPECT_EQ(Send(UM_EDITOR_PROMOTE_LINE, 0, 5), 5); // no children: the line itself
    EXPECT_EQ(Send(UM_EDITOR_PROMOTE_LINE, 0, 0), 4); // a is unfolded first; e was its last child
    EXPECT_EQ(Send(UM_EDITOR_GET_PARENT_LINE, 0, 4), -1);
    EXPECT_EQ(Send(UM_EDITOR_GET_PARENT_LINE, 0, 2), 1);
    EXPECT_TRUE(doc_->m_lines.CheckConsistency());

    std::unique_ptr<LineOutlineInfo> shape(reinterpret_cast<LineOutlineInfo*>(Send(UM_EDITOR_PROMOTE_ALL, 0, 0)));
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(Send(UM_EDITOR_ANY_CHILD_LINES, 0, 0), 0);
    // Re-applying the shape PROMOTE_ALL handed back brings b { c d } back.
    OutlineSpanRequest relink{0, 5, {}};
    relink.outline = shape.get();
    EXPECT_EQ(Send(UM_EDITOR_RELINK_LINES, relink), 0);
    EXPECT_EQ(Send(UM_EDITOR_GET_PARENT_LINE, 0, 2), 1);
    EXPECT_EQ(Send(UM_EDITOR_GET_PARENT_LINE, 0, 3), 1);
    EXPECT_EQ(Send(UM_EDITOR_GET_PARENT_LINE, 0, 4), -1);
    EXPECT_TRUE(doc_->m_lines.CheckConsistency());
}

} // namespace

namespace {

TEST(EditorMessagesPositionRule, PositionsFollowAReplacedRange)
{
    // The range (1,4)-(2,3) replaced by text ending at (1,7).
    const TextPosition s{1, 4}, e{2, 3}, n{1, 7};
    struct Case {
        TextPosition p;
        std::string moved;
    } cases[] = {
        {{0, 9}, "0:9"}, {{1, 3}, "1:3"}, // before the range: unchanged
        {{1, 4}, "1:7"}, {{2, 0}, "1:7"}, {{2, 2}, "1:7"}, // inside: the end of the new text
        {{2, 3}, "1:7"},                  // exactly at the old end: follows like the text after it
        {{2, 5}, "1:9"},                  // after, on the end's line: by the change of the end characters
        {{4, 1}, "3:1"},                  // later lines: by the change of the line count
    };
    for (const Case& c : cases) EXPECT_EQ(Pos(CSourceEdit::FollowEdit(c.p, s, e, n)), c.moved) << Pos(c.p);
    // A pure deletion (n = s) and a pure insertion (e = s).
    EXPECT_EQ(Pos(CSourceEdit::FollowEdit({2, 5}, s, e, s)), "1:6");
    EXPECT_EQ(Pos(CSourceEdit::FollowEdit({1, 4}, s, s, {3, 2})), "3:2");
    EXPECT_EQ(Pos(CSourceEdit::FollowEdit({1, 6}, s, s, {3, 2})), "3:4");
}

} // namespace

namespace {

const char* const kThreeLines = "0123456789\r\nabcdefghij\r\nKLMNO";

// The selection after `edit` ran on a fresh view of kThreeLines whose
// selection was start..end.
class EditorMessagesEditTest : public EditorMessagesTest {
protected:
    std::string SelectionAfterEdit(TextPosition start, TextPosition end, const std::function<void()>& edit)
    {
        if (!Show(kThreeLines)) return "no view";
        Select(start, end);
        edit();
        const std::string after = Selection();
        CloseFrame();
        return after;
    }
};

TEST_F(EditorMessagesEditTest, ReplaceAndDeleteHandBackTheOldTextAndTheSelectionFollows)
{
    // (0,2)-(0,5) "234" replaced by "XY\r\nZ", which ends at (1,1).
    const std::function<void()> replace = [&] {
        ReplaceTextRequest request{0, 2, 0, 5, 0, 0, u"XY\r\nZ", nullptr, nullptr, nullptr};
        EXPECT_EQ(Send(UM_EDITOR_REPLACE_TEXT, request), 1);
        EXPECT_EQ(Text(), "01XY\r\nZ56789\r\nabcdefghij\r\nKLMNO");
        EXPECT_EQ(Pos({request.newEndLine, request.newEndChar}), "1:1");
        EXPECT_EQ(Narrow(request.replacedText), "234");
        delete[] request.replacedText;
        delete request.deleteResult;
    };
    // (0,8)-(1,2) "89\r\nab" deleted.
    const std::function<void()> remove = [&] {
        DeleteTextRequest request{0, 8, 1, 2, nullptr, nullptr, nullptr};
        EXPECT_EQ(Send(UM_EDITOR_DELETE_TEXT, request), 0);
        EXPECT_EQ(Text(), "01234567cdefghij\r\nKLMNO");
        EXPECT_EQ(Narrow(request.deletedText), "89\r\nab");
        delete[] request.deletedText;
        delete request.result;
    };
    struct Case {
        const std::function<void()>* edit;
        TextPosition start, end;
        std::string after;
    } cases[] = {
        {&replace, {0, 0}, {0, 1}, "0:0-0:1"}, // before the range
        {&replace, {0, 3}, {0, 4}, "0:2-0:2"}, // inside: collapses at the range start
        {&replace, {0, 1}, {0, 3}, "0:1-0:2"}, // across the start: cut back to it
        {&replace, {0, 5}, {0, 8}, "1:1-1:4"}, // from the old end: keeps covering "567"
        {&replace, {0, 9}, {0, 9}, "1:5-1:5"}, // a caret after the range moves with its text
        {&replace, {0, 2}, {0, 2}, "0:2-0:2"}, // a caret at the range start stays
        {&replace, {1, 2}, {2, 4}, "2:2-3:4"}, // later lines move down
        {&remove, {1, 4}, {2, 2}, "0:10-1:2"}, // after the range: back by the removed span
        {&remove, {1, 2}, {1, 2}, "0:8-0:8"},  // a caret exactly at the old end
        {&remove, {0, 9}, {1, 1}, "0:8-0:8"},  // inside: collapses at the start
        {&remove, {0, 1}, {0, 3}, "0:1-0:3"},  // before
    };
    for (const Case& c : cases)
        EXPECT_EQ(SelectionAfterEdit(c.start, c.end, *c.edit), c.after)
            << (c.edit == &replace ? "replace " : "delete ") << Pos(c.start) << "-" << Pos(c.end);
}

TEST_F(EditorMessagesTest, ReplaceTextOverAnEmptyRangeOnlyInsertsAndLeavesTheOutFieldsAsSent)
{
    ASSERT_NE(Show(kThreeLines), nullptr);
    auto* sentText = reinterpret_cast<TCHAR*>(0x10);
    auto* sentList = reinterpret_cast<CLinesPromotedList*>(0x20);
    // A reversed range counts as empty at its start; chars are clamped.
    ReplaceTextRequest request{1, 99, 1, 3, 0, 0, u"++", sentText, nullptr, sentList};
    EXPECT_EQ(Send(UM_EDITOR_REPLACE_TEXT, request), 1);
    EXPECT_EQ(Text(), "0123456789\r\nabcdefghij++\r\nKLMNO");
    EXPECT_EQ(Pos({request.newEndLine, request.newEndChar}), "1:12");
    EXPECT_EQ(request.replacedText, sentText);
    EXPECT_EQ(request.deleteResult, sentList);
}

TEST_F(EditorMessagesTest, BadRecordsChangeNothing)
{
    ASSERT_NE(Show(kThreeLines), nullptr);
    g_bTraceScripts = 1;
    ReplaceTextRequest replace{0, 0, 5, 0, 0, 0, u"x", nullptr, nullptr, nullptr};
    EXPECT_EQ(Send(UM_EDITOR_REPLACE_TEXT, replace), 0);
    DeleteTextRequest remove{-1, 0, 1, 0, nullptr, nullptr, nullptr};
    EXPECT_EQ(Send(UM_EDITOR_DELETE_TEXT, remove), 0);
    EXPECT_EQ(remove.deletedText, nullptr);
    EXPECT_EQ(output_, "Trace: OnReplaceText - invalid line number(s)\r\nTrace: OnDeleteText - invalid line number(s)\r\n");
    for (UINT message : {UM_EDITOR_REPLACE_TEXT, UM_EDITOR_DELETE_TEXT, UM_EDITOR_GET_TEXT, UM_EDITOR_FIND_FIRST,
                         UM_EDITOR_SET_LINE_INDENT, UM_EDITOR_TRIM_LINES, UM_EDITOR_GET_SYNTAX_COLOR_STYLE,
                         UM_EDITOR_DEMOTE_LINES, UM_EDITOR_RELINK_LINES, UM_EDITOR_SET_SYNTAX_COLOR_FLAG,
                         UM_EDITOR_GET_PATH, UM_EDITOR_SET_PATH, UM_EDITOR_SHOW_POPUP_LIST,
                         UM_EDITOR_POINT_TO_POSITION, UM_EDITOR_STORE_VIEW_STATE, UM_EDITOR_RESTORE_VIEW_STATE})
        EXPECT_EQ(Send(message, 0, 0), 0) << message;
    EXPECT_EQ(Send(UM_EDITOR_GET_NEXT_WORD, 0, 0), 0);
    // Extreme numbers are clamped, never overflowed.
    constexpr int kMin = std::numeric_limits<int>::min(), kMax = std::numeric_limits<int>::max();
    EXPECT_EQ(Send(UM_EDITOR_SCROLL_TO, WPARAM(-1), kMax), 1);
    EXPECT_EQ(Send(UM_EDITOR_SCROLL_TO, WPARAM(kMax), kMin), 1);
    for (int forward : {0, 1}) {
        for (TextPosition p : {TextPosition{kMin, kMin}, TextPosition{kMax, kMax}, TextPosition{kMax, kMin}}) {
            StepPositionRequest step{forward, p.line, p.character};
            EXPECT_EQ(Send(UM_EDITOR_FIND_FIRST, step), 1);
            EXPECT_TRUE(step.line >= 0 && step.line <= 2 && step.character >= 0) << Pos({step.line, step.character});
        }
    }
    POINT screen{};
    TextPosition far{kMax, kMax};
    EXPECT_EQ(Send(UM_EDITOR_SHOW_POPUP_LIST, reinterpret_cast<WPARAM>(&screen), reinterpret_cast<LPARAM>(&far)), 1);
    TextRangeRequest wide{kMin / 2, kMin, -1, kMax, {}, nullptr, 0};
    EXPECT_EQ(Send(UM_EDITOR_GET_TEXT, wide), 0);
    TextRangeRequest all{0, kMin, -1, kMax, {}, nullptr, 0};
    EXPECT_EQ(Send(UM_EDITOR_GET_TEXT, all), 1);
    EXPECT_EQ(Narrow(all.text), kThreeLines);
    EXPECT_EQ(Text(), kThreeLines);
    EXPECT_EQ(Send(UM_EDITOR_IS_MODIFIED, 0, 0), 0);
}

TEST_F(EditorMessagesTest, InsertLinesAndWriteTextAddText)
{
    ASSERT_NE(Show(kThreeLines), nullptr);
    Select({1, 3}, {1, 3});
    EXPECT_EQ(Send(UM_EDITOR_INSERT_LINES, 1, reinterpret_cast<LPARAM>(u"mid")), 1);
    EXPECT_EQ(Selection(), "2:3-2:3"); // the caret stays on its text
    EXPECT_EQ(Send(UM_EDITOR_INSERT_LINES, 99, reinterpret_cast<LPARAM>(u"end")), 4);
    EXPECT_EQ(Text(), "0123456789\r\nmid\r\nabcdefghij\r\nKLMNO\r\nend");
    EXPECT_EQ(Send(UM_EDITOR_WRITE_TEXT, 0, reinterpret_cast<LPARAM>(u"!")), 0);
    EXPECT_EQ(Text(), "0123456789\r\nmid\r\nabcdefghij\r\nKLMNO\r\nend!");
    // A step on the undo stack refers to the text that a clear removes.
    EXPECT_EQ(Send(UM_EDITOR_ADD_UNDO_COMMAND, 0, reinterpret_cast<LPARAM>(new CGroupCommand(u"step"))), 1);
    ASSERT_NE(view_->GetUndoTop(), nullptr);
    EXPECT_EQ(Send(UM_EDITOR_WRITE_TEXT, 1, reinterpret_cast<LPARAM>(u"fresh\r\ntext")), 0);
    EXPECT_EQ(Text(), "fresh\r\ntext");
    EXPECT_EQ(view_->GetUndoTop(), nullptr);
    EXPECT_EQ(Send(UM_EDITOR_IS_MODIFIED, 0, 0), 1);

    // A view that inserts spaces for tabs writes the new line's tabs as spaces.
    EditorTabSettings tabs = view_->GetTabSettings();
    tabs[EditorTabSettings::useSpacesForTab] = 1;
    tabs[EditorTabSettings::tabWidth] = 4;
    view_->SetTabSettings(tabs);
    EXPECT_EQ(Send(UM_EDITOR_INSERT_LINES, 0, reinterpret_cast<LPARAM>(u"\tx\ty")), 0);
    EXPECT_EQ(Text(), "    x   y\r\nfresh\r\ntext");
}

} // namespace

namespace {

TEST_F(EditorMessagesTest, LinesKeepTheirOwnCopyOfAScriptValue)
{
    ASSERT_NE(Show("a\r\nb\r\nc"), nullptr);
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_BSTR;
    value.bstrVal = SysAllocString(u"mark");
    LineSpanRequest request{1, 5, reinterpret_cast<LPARAM>(&value)}; // past the last line: up to it
    EXPECT_EQ(Send(UM_EDITOR_SET_LINE_METADATA, request), 0);
    VariantClear(&value);
    EXPECT_EQ(Send(UM_EDITOR_GET_LINE_METADATA, 0, 0), 0);
    for (LPARAM line : {1, 2}) {
        auto* kept = reinterpret_cast<VARIANT*>(Send(UM_EDITOR_GET_LINE_METADATA, 0, line));
        ASSERT_NE(kept, nullptr);
        ASSERT_EQ(kept->vt, VT_BSTR);
        EXPECT_EQ(Narrow(kept->bstrVal), "mark");
    }
    // A second value replaces the first; the old copy is freed (the leak check sees it).
    VARIANT number;
    VariantInit(&number);
    number.vt = VT_I4;
    number.lVal = 7;
    LineSpanRequest again{2, 2, reinterpret_cast<LPARAM>(&number)};
    Send(UM_EDITOR_SET_LINE_METADATA, again);
    EXPECT_EQ(reinterpret_cast<VARIANT*>(Send(UM_EDITOR_GET_LINE_METADATA, 0, 2))->lVal, 7);
    EXPECT_EQ(Send(UM_EDITOR_SET_LINE_METADATA, 0, 0), 0);
}

} // namespace

namespace {

TEST_F(EditorMessagesTest, ReloadAtAViewPassesTheForceFlagToItsDocument)
{
    ASSERT_NE(Show("old text"), nullptr);
    const CString path = WidePath("Messages.txt");
    EXPECT_EQ(Send(UM_EDITOR_SET_PATH, 0, reinterpret_cast<LPARAM>(static_cast<LPCTSTR>(path))), 1);
    WriteBytes(Path("Messages.txt"), "new text");
    // Unforced, a modified document is not compared with its file.
    doc_->SetModifiedFlag(TRUE);
    EXPECT_EQ(Send(UM_RELOAD_DOCUMENT, 0, 0), 0);
    EXPECT_EQ(Text(), "old text");
    EXPECT_NE(Send(UM_RELOAD_DOCUMENT, 0, 1), 0);
    EXPECT_EQ(Text(), "new text");
}

} // namespace

namespace {

TEST_F(EditorMessagesTest, AttachedClientsAreHeldOnceAndCountWithTheVisibleViews)
{
    ASSERT_NE(Show("x"), nullptr);
    // A client of the window's: the plain automation object (the Editor the
    // view hands its own scripts keeps nobody's use of the window).
    IDispatch* client = view_->CEditorsView::GetAutomationDispatch(FALSE);
    const ULONG before = client->AddRef() - 1;
    client->Release();
    const auto lp = reinterpret_cast<LPARAM>(client);
    EXPECT_EQ(Send(UM_EDITOR_ATTACH_CLIENT, 0, lp), 0);
    EXPECT_EQ(Send(UM_EDITOR_ATTACH_CLIENT, 0, lp), 0); // already there: no second reference
    EXPECT_EQ(view_->GetAttachedClients().GetCount(), 1);
    EXPECT_EQ(client->AddRef() - 1, before + 1);
    client->Release();
    // One client and one visible view: detaching something else leaves 1 + 1 - 1.
    int other = 0;
    EXPECT_EQ(Send(UM_EDITOR_DETACH_CLIENT, 0, reinterpret_cast<LPARAM>(&other)), 1);
    EXPECT_EQ(Send(UM_EDITOR_DETACH_CLIENT, 0, lp), 0);
    EXPECT_EQ(client->AddRef() - 1, before);
    client->Release();
    // Still attached when the view goes: the view gives its reference back (the leak check sees it).
    Send(UM_EDITOR_ATTACH_CLIENT, 0, lp);
}

} // namespace

namespace {

TEST_F(EditorMessagesTest, ViewSettingsStateAndFlagsThroughMessages)
{
    ASSERT_NE(Show("\tab\r\ncd"), nullptr);
    // 0 keeps a width.
    EXPECT_EQ(Send(UM_EDITOR_SET_TAB_WIDTHS, 8, 0), 1);
    EXPECT_EQ(view_->GetTabSettings()[EditorTabSettings::indentWidth], 8);
    EXPECT_EQ(Send(UM_EDITOR_SET_TAB_WIDTHS, 0, 2), 1);
    EXPECT_EQ(view_->GetTabSettings()[EditorTabSettings::tabWidth], 2);
    EXPECT_EQ(view_->GetTabSettings()[EditorTabSettings::indentWidth], 8);
    EXPECT_EQ(Send(UM_EDITOR_SET_TAB_WIDTHS, 1 << 30, 1 << 30), 1); // no real width: both kept
    EXPECT_EQ(view_->GetTabSettings()[EditorTabSettings::tabWidth], 2);
    EXPECT_EQ(view_->GetTabSettings()[EditorTabSettings::indentWidth], 8);

    // A state written by one message is read back by the other.
    Select({1, 1}, {1, 2});
    CMemFile file;
    {
        CArchive out(&file, CArchive::store);
        EXPECT_EQ(Send(UM_EDITOR_STORE_VIEW_STATE, 0, reinterpret_cast<LPARAM>(&out)), 0);
    }
    Select({0, 0}, {0, 0});
    file.SeekToBegin();
    {
        CArchive in(&file, CArchive::load);
        EXPECT_EQ(Send(UM_EDITOR_RESTORE_VIEW_STATE, 0, reinterpret_cast<LPARAM>(&in)), 0);
    }
    EXPECT_EQ(Selection(), "1:1-1:2");
    // A short archive restores nothing and throws nothing at the sender.
    CMemFile shortFile;
    shortFile.Write("\1\0\0\0", 4);
    shortFile.SeekToBegin();
    {
        CArchive in(&shortFile, CArchive::load);
        EXPECT_EQ(Send(UM_EDITOR_RESTORE_VIEW_STATE, 0, reinterpret_cast<LPARAM>(&in)), 0);
    }
    EXPECT_EQ(Selection(), "1:1-1:2");

    ColorStyleRequest style{1, 1, -1, -1, {}};
    EXPECT_EQ(Send(UM_EDITOR_GET_SYNTAX_COLOR_STYLE, style), 1);
    EXPECT_EQ(style.rangeStart, 0);
    EXPECT_EQ(style.rangeEnd, 2);
    EXPECT_EQ(Narrow(style.elementName), Narrow(SyntaxPlainText()->m_strName));
    ColorStyleRequest missing{5, 0, -1, -1, {}};
    EXPECT_EQ(Send(UM_EDITOR_GET_SYNTAX_COLOR_STYLE, missing), 0);
    EXPECT_EQ(missing.rangeStart, -1);

    EXPECT_EQ(Send(UM_EDITOR_REFORMAT_ON_LOAD, 0, 0), 0);
    EXPECT_EQ(Send(UM_EDITOR_REINDENT_ON_LOAD, 0, 0), 0);
    EXPECT_EQ(view_->m_bReformatOnLoad, 1);
    EXPECT_EQ(view_->m_bReindentOnLoad, 1);
    EXPECT_EQ(Send(UM_EDITOR_IS_MODIFIED, 0, 0), 0);
    doc_->SetModifiedFlag(TRUE);
    EXPECT_EQ(Send(UM_EDITOR_IS_MODIFIED, 0, 0), 1);
    EXPECT_EQ(Send(UM_EDITOR_CHECK_LINES, 0, 0), 0);
}

} // namespace

namespace {

TEST_F(EditorMessagesTest, GetTextHandsTheOutlineShapeOfTheCopiedLinesToARecordThatAsks)
{
    ASSERT_NE(Show("a\r\nb\r\nc\r\nd"), nullptr);
    for (int i = 0; i < 4; ++i) doc_->m_lines.GetLine(i)->m_nChildrenVisible = 1;
    doc_->m_lines.DemoteLines(0, 2); // a { b c } d
    LineOutlineInfo outline;
    TextRangeRequest request;
    request.startLine = 0;
    request.endLine = 3;
    request.endChar = 1;
    request.outline = &outline;
    EXPECT_EQ(Send(UM_EDITOR_GET_TEXT, request), 1);
    EXPECT_EQ(Narrow(request.text), "a\r\nb\r\nc\r\nd");
    // (children visible, depth change) for every line but the last: b one level in.
    ASSERT_EQ(outline.m_nCount, 6);
    EXPECT_EQ(std::vector<int>(outline.m_pData, outline.m_pData + 6), (std::vector<int>{1, 0, 1, 1, 1, 0}));
    EXPECT_TRUE(outline.m_bHasOutline);
}

} // namespace

namespace {

TEST_F(EditorMessagesTest, TwoWorkersEditingAtOnceAreServedOneMessageAtATime)
{
    ASSERT_NE(Show("end"), nullptr);
    const HWND hwnd = view_->m_hWnd;
    constexpr int kEach = 150;
    auto inserter = [hwnd](LPCTSTR text) {
        return [hwnd, text] {
            for (int i = 0; i < kEach; ++i) {
                ReplaceTextRequest request{0, 0, 0, 0, 0, 0, text, nullptr, nullptr, nullptr};
                ::SendMessage(hwnd, UM_EDITOR_REPLACE_TEXT, 0, reinterpret_cast<LPARAM>(&request));
                TextRangeRequest read;
                read.startLine = 0;
                read.endChar = 1;
                ::SendMessage(hwnd, UM_EDITOR_GET_TEXT, 0, reinterpret_cast<LPARAM>(&read));
            }
        };
    };
    std::thread other(inserter(u"b"));
    OnWorker(inserter(u"a"));
    // The second worker may still be sending: pump until it is done too.
    const LRESULT expected = 2 * kEach + 3;
    const bool done =
        test::PumpUntil([&] { return view_->SendMessage(UM_EDITOR_GET_LINE_LENGTH, 0, 0) == expected; }, 10000);
    if (!done) {
        other.detach();
        FAIL() << "the second worker's messages were not all answered";
    }
    other.join();
    const std::string text = Text();
    EXPECT_EQ(std::count(text.begin(), text.end(), 'a'), kEach);
    EXPECT_EQ(std::count(text.begin(), text.end(), 'b'), kEach);
    EXPECT_EQ(text.substr(text.size() - 3), "end");
}

} // namespace
