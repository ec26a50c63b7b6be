// The editor view's private messages as other threads use them: every
// message here is sent from a worker thread while the user-interface thread
// pumps, and the records live in the worker's frame.
#include "tests/editor/view/SourceEditFixture.h"

#include "app/shared/OutputLines.h"
#include "editor/document/CSourceDoc.h"
#include "editor/lines/CLineData.h"
#include "editor/view/CSourceEdit.h"
#include "editor/view/EditorMessages.h"

#include "platform/display/HeadlessTest.h"

#include <atomic>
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
}

} // namespace
