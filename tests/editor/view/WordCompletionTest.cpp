// Word completion with Escape: each press offers the next word of the
// document that the identifier before the caret begins, each word once per
// cycle, over the shown rows only; the end of the candidates puts the
// prefix back and says so in the status bar.
#include "tests/editor/view/SourceEditFixture.h"

#include "editor/document/CSourceDoc.h"
#include "editor/lines/CLineData.h"
#include "editor/view/CSourceEdit.h"
#include "framework/FrameworkMessageIds.h"

#include "app/shared/MainWndMessaging.h"
#include "platform/display/HeadlessTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace test = vesk::display::test;

namespace {

// Stands in for the main window: keeps the status texts it is sent.
class CStatusRecorder : public CWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == UM_SET_STATUS_TEXT) {
            const CString text(reinterpret_cast<LPCTSTR>(lParam));
            texts.push_back(vesk::Utf16ToUtf8(std::u16string_view(text.GetString(), text.GetLength())));
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    std::vector<std::string> texts;
};

class WordCompletionTest : public SourceEditFixture {
protected:
    void SetUp() override
    {
        SourceEditFixture::SetUp();
        recorder_.CreateEx(0, AfxRegisterWndClass(0), u"main", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0);
        g_pMainFrame = &recorder_;
    }
    void TearDown() override
    {
        CloseFrame();
        g_pMainFrame = nullptr;
        recorder_.DestroyWindow();
        SourceEditFixture::TearDown();
    }
    std::string Line(int n) const
    {
        const CLineData* line = doc_->GetLine(n);
        return line ? vesk::Utf16ToUtf8(std::u16string_view(line->m_pText, line->m_nLength)) : "<none>";
    }
    // Escape as the keyboard gives it: the key, then its character.
    void Escape()
    {
        test::Press(VK_ESCAPE);
        test::PumpUntilIdle();
    }
    std::string LastStatus() const { return recorder_.texts.empty() ? "" : recorder_.texts.back(); }

    CStatusRecorder recorder_;
};

TEST_F(WordCompletionTest, EscapeOffersEachWordOnceThenGivesThePrefixBack)
{
    ASSERT_NE(ShowFile("w.txt", "counter = 1;\nx.count_all(counter);\n\ncou", RUNTIME_CLASS(CSourceEdit)), nullptr);
    view_->SetCaretLineChar(3, 3, false);
    struct Step {
        const char* line;
        const char* status;
    } const steps[] = {
        {"counter", ""},
        {"count_all", ""},   // "counter" again on line 1 is not offered twice
        {"cou", "No more auto completion matches"},
        {"counter", ""},     // the cycle ended: the next press starts over
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.line);
        recorder_.texts.clear();
        Escape();
        EXPECT_EQ(Line(3), s.line);
        EXPECT_EQ(LastStatus(), s.status);
        EXPECT_EQ(view_->GetSelectionStart().character, int(std::string(s.line).size())) << "the caret follows";
    }
    // Each completion is an edit of its own.
    view_->SendMessage(WM_COMMAND, ID_EDIT_UNDO, 0);
    EXPECT_EQ(Line(3), "cou");
}

TEST_F(WordCompletionTest, PrefixesWordsAndKeysThatEndTheCycle)
{
    struct Case {
        const char* what;
        const char* text;
        int row, character;
        const char* line; // the caret's line after one Escape
        const char* status;
    } const cases[] = {
        {"no such word", "alpha\nzz", 1, 2, "zz", "No auto completion match found"},
        {"no prefix before the caret", "alpha\nx ", 1, 2, "x ", ""},
        {"a '$' in the prefix is matched as itself", "$value = 1;\n$va", 1, 3, "$value", ""},
        {"a word part of a longer one is not a start", "precount\ncou", 1, 3, "cou", "No auto completion match found"},
        {"digits and '_' belong to the word", "v_2x + 1\nv", 1, 1, "v_2x", ""},
        {"the prefix ends at the caret", "alpha\nal beta", 1, 2, "alpha beta", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(ShowFile("p.txt", c.text, RUNTIME_CLASS(CSourceEdit)), nullptr);
        view_->SetCaretLineChar(c.row, c.character, false);
        recorder_.texts.clear();
        Escape();
        EXPECT_EQ(Line(c.row), c.line);
        EXPECT_EQ(LastStatus(), c.status);
        CloseFrame();
    }

    // A key of the tables ends the cycle: the next Escape completes what is
    // before the caret now.
    ASSERT_NE(ShowFile("k.txt", "apple avocado\nap\nav", RUNTIME_CLASS(CSourceEdit)), nullptr);
    view_->SetCaretLineChar(1, 2, false);
    Escape();
    EXPECT_EQ(Line(1), "apple");
    test::Press(VK_DOWN);
    test::Press(VK_END);
    Escape();
    EXPECT_EQ(Line(2), "avocado");
    EXPECT_EQ(Line(1), "apple");
}

TEST_F(WordCompletionTest, WordsInsideAFoldedBlockAreNotOffered)
{
    ASSERT_NE(ShowFile("f.txt", "top\n  hidden_word\nhi", RUNTIME_CLASS(CSourceEdit)), nullptr);
    doc_->m_lines.DemoteLines(0, 1);
    view_->FoldLine(0, true);
    ASSERT_LT(view_->FindRow(1), 0);
    const int row = view_->FindRow(2);
    view_->SetCaretLineChar(row, 2, false);
    Escape();
    EXPECT_EQ(Line(2), "hi");
    EXPECT_EQ(LastStatus(), "No auto completion match found");
    view_->FoldLine(0, false);
    view_->SetCaretLineChar(view_->FindRow(2), 2, false);
    Escape();
    EXPECT_EQ(Line(2), "hidden_word");
}

} // namespace
