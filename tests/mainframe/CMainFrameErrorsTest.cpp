// Error navigation over the main window's output area: Next and Previous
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
        AppInstallFixture::SetUp();
    }
    CMainFrame* Start()
    {
        if (!app_->InitInstance()) return nullptr;
        app_->DestroySplash();
        return dynamic_cast<CMainFrame*>(app_->m_pMainWnd);
    }
    static std::pair<int, int> OutputSelection(CMainFrame* frame)
    {
        DWORD a = 0, b = 0;
        ::SendMessage(frame->OutputWindow(), EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
        return {static_cast<int>(a), static_cast<int>(b)};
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
    MakeFile("Fault.java", "aaaa\nbbbb\ncccc\n");
    const std::string out = "build started\r\n" + N("Fault.java") + ":2: error: x\r\nnothing here\r\n" +
                            N("Fault.java") + ":3:1:3:2: warning: y\r\n";
    const std::u16string text = vesk::Utf8ToUtf16(out);
    ::SetWindowText(frame->OutputWindow(), text.c_str());
    const int end = static_cast<int>(text.size());
    const int line1 = static_cast<int>(text.find(u"\r\n")) + 2;
    const int line2 = static_cast<int>(text.find(u"nothing"));
    const int line3 = line2 + 14;
    ::SendMessage(frame->OutputWindow(), EM_SETSEL, end, end);

    // Below the last line: nothing opens, the caret goes to the top.
    EXPECT_FALSE(frame->GoToOutputError(true));
    EXPECT_EQ(Status(frame), "Continuing with first error");
    EXPECT_EQ(OutputSelection(frame), std::make_pair(0, 0));
    EXPECT_EQ(frame->GetActiveSourceEdit(), nullptr);

    // The first located line: line 2 of the file selected whole.
    EXPECT_TRUE(frame->GoToOutputError(true));
    Place p = ActivePlace(frame);
    EXPECT_EQ(p.file, "Fault.java");
    EXPECT_EQ(p.selection, "1,0-2,0");
    EXPECT_EQ(OutputSelection(frame), std::make_pair(line1, line2));

    // The next one passes over "nothing here": columns 1 to 2 of line 3.
    EXPECT_TRUE(frame->GoToOutputError(true));
    p = ActivePlace(frame);
    EXPECT_EQ(p.selection, "2,1-2,3");
    EXPECT_EQ(OutputSelection(frame), std::make_pair(line3, end));

    // Back up through the message: the previous one is line 2 again.
    EXPECT_EQ(frame->SendMessage(UM_OUTPUT_GO_TO_ERROR, 0, 0), 1);
    EXPECT_EQ(ActivePlace(frame).selection, "1,0-2,0");
    EXPECT_EQ(OutputSelection(frame), std::make_pair(line1, line2));

    // Above the first: the caret goes to the start of the last line, from
    // where the previous error is the last located line.
    EXPECT_EQ(frame->SendMessage(UM_OUTPUT_GO_TO_ERROR, 0, 0), 0);
    EXPECT_EQ(Status(frame), "Continuing with last error");
    EXPECT_EQ(OutputSelection(frame), std::make_pair(end, end));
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
    MakeFile("Fault.java", "aaaa\nbbbb\ncccc\n");
    const std::u16string text = vesk::Utf8ToUtf16("nothing here\r\n" + N("Fault.java") + ":3: error\r\n");
    ::SetWindowText(frame->OutputWindow(), text.c_str());
    dt::PumpUntilIdle();
    auto pointAt = [&](int index) {
        const LRESULT pos = ::SendMessage(frame->OutputWindow(), EM_POSFROMCHAR, static_cast<WPARAM>(index), 0);
        return POINT{static_cast<short>(LOWORD(pos)) + 2, static_cast<short>(HIWORD(pos)) + 3};
    };
    const int located = static_cast<int>(text.find(u"\r\n")) + 2;

    dt::DoubleClick(frame->OutputWindow(), pointAt(1));
    dt::PumpUntilIdle();
    EXPECT_EQ(frame->GetActiveSourceEdit(), nullptr);
    EXPECT_EQ(OutputSelection(frame), std::make_pair(0, 7)); // the word "nothing"

    dt::DoubleClick(frame->OutputWindow(), pointAt(located + 1));
    const Place p = ActivePlace(frame);
    EXPECT_EQ(p.file, "Fault.java");
    EXPECT_EQ(p.selection.substr(0, 4), "2,0-");
    EXPECT_EQ(OutputSelection(frame), std::make_pair(located, static_cast<int>(text.size())));
}

TEST_F(OutputErrorsTest, ADoubleClickFindsItsLineBeyondTheFirst65536Characters)
{
    CMainFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    MakeFile("Fault.java", "aaaa\nbbbb\ncccc\n");
    // 70,000 characters of lines naming nothing, then a located line.
    std::string out;
    while (out.size() < 70000) out += "plain line of build output\r\n";
    out += N("Fault.java") + ":2: error\r\nlast\r\n";
    const std::u16string text = vesk::Utf8ToUtf16(out);
    ::SetWindowText(frame->OutputWindow(), text.c_str());
    const int located = static_cast<int>(text.find(u"Fault.java"));
    ::SendMessage(frame->OutputWindow(), EM_SETSEL, located, located);
    ::SendMessage(frame->OutputWindow(), EM_SCROLLCARET, 0, 0);
    dt::PumpUntilIdle();
    const LRESULT pos = ::SendMessage(frame->OutputWindow(), EM_POSFROMCHAR, static_cast<WPARAM>(located), 0);
    ASSERT_NE(pos, -1);
    dt::DoubleClick(frame->OutputWindow(),
                    POINT{static_cast<short>(LOWORD(pos)) + 2, static_cast<short>(HIWORD(pos)) + 3});
    const Place p = ActivePlace(frame);
    EXPECT_EQ(p.file, "Fault.java");
    EXPECT_EQ(p.selection, "1,0-2,0");
}

} // namespace
