// The Go To command of the source editor view: its dialog typed into with
// injected keys, the number read as the run-time library reads it, the line
// clamped to the document, unfolded, selected and brought into view.
#include "tests/controls/ModalStep.h"
#include "tests/editor/view/SourceEditFixture.h"

#include "editor/dialogs/CGoToDialog.h"
#include "editor/document/CSourceDoc.h"
#include "editor/lines/CLineData.h"
#include "editor/view/CSourceEdit.h"

#include "platform/display/HeadlessTest.h"

#include <gtest/gtest.h>

#include <string>

namespace test = vesk::display::test;

namespace {

std::string Pos(TextPosition p) { return std::to_string(p.line) + ":" + std::to_string(p.character); }

HWND GoToDialogUp()
{
    const HWND dialog = ::GetForegroundWindow();
    char16_t title[40] = {};
    if (dialog) ::GetWindowText(dialog, title, 40);
    return std::u16string(title) == u"Go to line number" ? dialog : nullptr;
}

class GoToTest : public SourceEditFixture {
protected:
    void TearDown() override
    {
        modal_step::Disarm();
        SourceEditFixture::TearDown();
    }
    // Lines "line 1" .. "line n", the last without a line end.
    static std::string Numbered(int n)
    {
        std::string text;
        for (int i = 1; i <= n; ++i) text += "line " + std::to_string(i) + (i < n ? "\n" : "");
        return text;
    }
    // Runs Go To (Ctrl+G's command) typing `keys` into the dialog, then
    // Enter, or Escape when `cancel`; whether the field had the focus.
    bool GoTo(const std::u16string& keys, bool cancel = false)
    {
        bool fieldFocused = false;
        modal_step::WhenUp(GoToDialogUp, [&](HWND d) {
            fieldFocused = ::GetFocus() == ::GetDlgItem(d, CGoToDialog::IDC_LINE_NUMBER);
            test::Type(keys);
            test::Press(cancel ? VK_ESCAPE : VK_RETURN);
        });
        view_->SendMessage(WM_COMMAND, 40068, 0);
        test::PumpUntilIdle();
        return fieldFocused;
    }
    std::string SelectedLines() const
    {
        return Pos(view_->GetSelectionStartLine()) + "-" + Pos(view_->GetSelectionEndLine());
    }
};

TEST_F(GoToTest, TheTypedNumberSelectsItsLineClampedToTheDocument)
{
    ASSERT_NE(ShowFile("n.txt", Numbered(200), RUNTIME_CLASS(CSourceEdit)), nullptr);
    struct Case {
        const char16_t* typed;
        const char* selected;
    } const cases[] = {
        {u"150", "149:0-150:0"},
        {u"0", "0:0-1:0"},           // before the first line: the first
        {u"99999", "199:0-199:8"},   // beyond the last: the last, to its end
        {u"200", "199:0-199:8"},
        {u"abc", "0:0-1:0"},         // no digits: 0
        {u"12abc", "11:0-12:0"},     // the leading digits count
        {u"  7", "6:0-7:0"},         // leading blanks are passed
        {u"-5", "0:0-1:0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(vesk::Utf16ToUtf8(c.typed));
        view_->SetCaretLineChar(0, 0, false);
        EXPECT_TRUE(GoTo(c.typed)) << "the line-number field has the focus";
        EXPECT_EQ(SelectedLines(), c.selected);
    }
    // The selected line stands in the window.
    GoTo(u"150");
    EXPECT_LE(view_->GetTopRow(), 149);
    EXPECT_GT(view_->GetTopRow() + view_->GetRowsPerPage(), 149);
    // Cancel leaves the selection.
    view_->SetCaretLineChar(3, 2, false);
    GoTo(u"50", true);
    EXPECT_EQ(SelectedLines(), "3:2-3:2");
}

TEST_F(GoToTest, AFoldedLineIsUnfoldedToBeSelected)
{
    ASSERT_NE(ShowFile("f.txt", Numbered(10), RUNTIME_CLASS(CSourceEdit)), nullptr);
    doc_->m_lines.DemoteLines(2, 5);
    view_->FoldLine(2, true);
    ASSERT_LT(view_->FindRow(4), 0);
    GoTo(u"5");
    EXPECT_GE(view_->FindRow(4), 0);
    EXPECT_EQ(SelectedLines(), "4:0-5:0");
}

} // namespace
