// Error navigation over the output panel's Results tab: Next and Previous
// Error open each located line's file at its place and select the line in
// the output, pass over lines that name nothing, start over at the other end
// with a note in the status bar; a double click on a located line opens it
// too, and one on any other line selects a word as before.
#include "app/shell/CTheApp.h"
#include "editor/view/CSourceEdit.h"
#include "editor/view/EditorViewClasses.h"
#include "mainframe/frames/CPadFrame.h"
#include "mainframe/CMainFrame.h"
#include "mainframe/MainFrameMessages.h"
#include "mainframe/output/COutput3.h"
#include "mainframe/output/COutputEdit.h"
#include "mainframe/output/COutputTabPanel.h"
#include "platform/base/utf.h"
#include "platform/display/HeadlessTest.h"
#include "platform/win/controls/stdctrls.h"
#include "tests/app/AppInstallFixture.h"

#include <string>
#include <utility>

namespace dt = vesk::display::test;

namespace {

class OutputErrorsTest : public AppInstallFixture {
protected:
    void SetUp() override
    {
        InstallEditorViewClasses();
        RegisterPadFrameClass();
        RegisterOutputClasses();
        AppInstallFixture::SetUp();
    }
    CMainFrame* Start()
    {
        if (!app_->InitInstance()) return nullptr;
        app_->DestroySplash();
        return dynamic_cast<CMainFrame*>(app_->m_pMainWnd);
    }
    static COutputEdit* Results() { return g_pOutputWriter ? g_pOutputWriter->GetEditor() : nullptr; }
    // The Results tab holding exactly `text`.
    static void SetOutput(const std::string& text)
    {
        Results()->ClearText();
        Results()->AppendText(vesk::Utf8ToUtf16(text).c_str(), -1);
    }
    // The selection of the Results tab as "line,character-line,character".
    static std::string OutputSelection(CMainFrame*)
    {
        const TextPosition a = Results()->GetSelectionStart(), b = Results()->GetSelectionEnd();
        return std::to_string(a.line) + "," + std::to_string(a.character) + "-" + std::to_string(b.line) + "," +
               std::to_string(b.character);
    }
    // A point inside the character at (line, character) of the Results tab.
    static POINT PointAt(int line, int character)
    {
        const CPoint at = Results()->PositionToPoint(TextPosition{line, character});
        return POINT{at.x + 2, at.y + 3};
    }
    static std::string Status(CMainFrame* frame)
    {
        return vesk::Utf16ToUtf8(frame->StatusBar().GetPaneText(CMainFrame::kPaneMessage).GetString());
    }
    // The active editor's document file name and its selection as
    // "line,character-line,character" (from 0).
    struct Place {
        std::string file, selection;
    };
    static Place ActivePlace(CMainFrame* frame)
    {
        dt::PumpUntilIdle();
        CSourceEdit* view = frame->GetActiveSourceEdit();
        if (!view || !view->GetDocument()) return {};
        const std::string path = vesk::Utf16ToUtf8(view->GetDocument()->GetPathName().GetString());
        const TextPosition a = view->GetSelectionStart(), b = view->GetSelectionEnd();
        return {path.substr(path.rfind('/') + 1), std::to_string(a.line) + "," + std::to_string(a.character) + "-" +
                                                      std::to_string(b.line) + "," + std::to_string(b.character)};
    }
};

TEST_F(OutputErrorsTest, NextAndPreviousErrorWalkTheLocatedLinesAndStartOver)
{
    CMainFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(Results(), nullptr);
    MakeFile("Fault.java", "aaaa\nbbbb\ncccc\n");
    SetOutput("build started\r\n" + N("Fault.java") + ":2: error: x\r\nnothing here\r\n" + N("Fault.java") +
              ":3:1:3:2: warning: y\r\n");
    // The caret stands on the empty last line.
    Results()->SetCaretLineChar(4, 0, false);

    // Below the last line: nothing opens, the caret goes to the top.
    EXPECT_FALSE(frame->GoToOutputError(true));
    EXPECT_EQ(Status(frame), "Continuing with first error");
    EXPECT_EQ(OutputSelection(frame), "0,0-0,0");
    EXPECT_EQ(frame->GetActiveSourceEdit(), nullptr);

    // The first located line: line 2 of the file selected whole.
    EXPECT_TRUE(frame->GoToOutputError(true));
    Place p = ActivePlace(frame);
    EXPECT_EQ(p.file, "Fault.java");
    EXPECT_EQ(p.selection, "1,0-2,0");
    EXPECT_EQ(OutputSelection(frame), "1,0-2,0");

    // The next one passes over "nothing here": columns 1 to 2 of line 3.
    EXPECT_TRUE(frame->GoToOutputError(true));
    p = ActivePlace(frame);
    EXPECT_EQ(p.selection, "2,1-2,3");
    EXPECT_EQ(OutputSelection(frame), "3,0-4,0");

    // Back up through the message (the Results writer's navigation).
    EXPECT_EQ(frame->SendMessage(UM_OUTPUT_GO_TO_ERROR, 0, 0), 1);
    EXPECT_EQ(ActivePlace(frame).selection, "1,0-2,0");
    EXPECT_EQ(OutputSelection(frame), "1,0-2,0");

    // Above the first: the caret goes to the start of the last line, from
    // where the previous error is the last located line.
    EXPECT_EQ(frame->SendMessage(UM_OUTPUT_GO_TO_ERROR, 0, 0), 0);
    EXPECT_EQ(Status(frame), "Continuing with last error");
    EXPECT_EQ(OutputSelection(frame), "4,0-4,0");
    EXPECT_TRUE(frame->GoToOutputError(false));
    EXPECT_EQ(ActivePlace(frame).selection, "2,1-2,3");

    // Past the end once more, then the first again.
    EXPECT_FALSE(frame->GoToOutputError(true));
    EXPECT_TRUE(frame->GoToOutputError(true));
    EXPECT_EQ(ActivePlace(frame).selection, "1,0-2,0");
}

TEST_F(OutputErrorsTest, ADoubleClickOpensALocatedLineAndSelectsAWordElsewhere)
{
    CMainFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(Results(), nullptr);
    MakeFile("Fault.java", "aaaa\nbbbb\ncccc\n");
    SetOutput("nothing here\r\n" + N("Fault.java") + ":3: error\r\n");
    dt::PumpUntilIdle();

    dt::DoubleClick(Results()->m_hWnd, PointAt(0, 1));
    dt::PumpUntilIdle();
    EXPECT_EQ(frame->GetActiveSourceEdit(), nullptr);
    EXPECT_EQ(OutputSelection(frame), "0,0-0,7"); // the word "nothing"

    dt::DoubleClick(Results()->m_hWnd, PointAt(1, 1));
    const Place p = ActivePlace(frame);
    EXPECT_EQ(p.file, "Fault.java");
    EXPECT_EQ(p.selection.substr(0, 4), "2,0-");
    EXPECT_EQ(OutputSelection(frame), "1,0-2,0");
}

TEST_F(OutputErrorsTest, ADoubleClickFindsItsLineFarDownALongOutput)
{
    CMainFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(Results(), nullptr);
    MakeFile("Fault.java", "aaaa\nbbbb\ncccc\n");
    // 2,500 lines naming nothing, then a located line.
    std::string out;
    for (int i = 0; i < 2500; ++i) out += "plain line of build output\r\n";
    out += N("Fault.java") + ":2: error\r\nlast\r\n";
    SetOutput(out);
    Results()->SetCaretLineChar(2500, 0, true);
    dt::PumpUntilIdle();
    dt::DoubleClick(Results()->m_hWnd, PointAt(2500, 1));
    const Place p = ActivePlace(frame);
    EXPECT_EQ(p.file, "Fault.java");
    EXPECT_EQ(p.selection, "1,0-2,0");
}

} // namespace
