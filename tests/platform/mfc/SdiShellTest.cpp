// A single-document program: the shell command of its command line, the
// one document reused, closing the main frame, and modal state.
#include "tests/platform/mfc/FrameworkTestSupport.h"

#include "platform/display/HeadlessTest.h"
#include "platform/mfc/CArchive.h"
#include "platform/base/stringtable.h"
#include "platform/mfc/CFile.h"

using namespace fwtest;

namespace {

// The template's strings come from the string table, as a program's do.
constexpr UINT IDR_SDI = 0x7A01;
// Seven fields parted by line feeds: window title, document name, new-file name, filter name,
// filter extension, and the two registry names. Empty fields still need their separator, or ".txt"
// would be read as another field.
const vesk::StringTableEntry kStrings[] = {{IDR_SDI, u"Sdi\nDraft\n\n\n.txt\n\n"}};
// The comma expression registers the table while static objects are built and then yields true.
// kStrings must stay above it, as objects in one file are built in order.
const bool kRegistered = (vesk::RegisterStringTable(kStrings, 1), true);

class CSdiFrame : public CFrameWnd {
    DECLARE_DYNCREATE(CSdiFrame)
};
IMPLEMENT_DYNCREATE(CSdiFrame, CFrameWnd)

class SdiShellTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Trail().clear();
        app = std::make_unique<CTestApp>();
        ASSERT_TRUE(kRegistered);
        // AddDocTemplate hands the template to the application, so tmpl is a borrowed pointer and
        // the fixture does not delete it.
        tmpl = new CSingleDocTemplate(IDR_SDI, RUNTIME_CLASS(CTextDoc), RUNTIME_CLASS(CSdiFrame),
                                      RUNTIME_CLASS(CTextView));
        app->AddDocTemplate(tmpl);  // loads the doc strings
        CString ext;
        EXPECT_TRUE(tmpl->GetDocString(ext, CDocTemplate::filterExt));
        EXPECT_EQ(Narrow(ext), ".txt");
    }
    // Clears up whatever a test left open. The IDNO answer stands ready for a save prompt of a
    // modified document, so that no box waits for a user.
    void TearDown() override
    {
        if (app->m_pMainWnd) {
            BoxAnswers no({IDNO});
            app->m_pMainWnd->DestroyWindow();
        }
        MSG msg;
        // Removes messages without dispatching them. This also takes out a WM_QUIT left by the
        // closed main frame, which would otherwise end a loop in the next test.
        while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
        CWnd::DeleteTempMap();
    }
    // Stores the text as an archived CString, not as plain characters. The archive is declared
    // after the file and so destroyed first, which lets it flush its buffer while the file is
    // still open.
    void Write(const std::string& name, const CString& text)
    {
        CFile f(dir.Path(name).c_str(), CFile::modeCreate | CFile::modeWrite);
        CArchive ar(&f, CArchive::store);
        ar << text;
    }
    ScratchDir dir;
    // Declared after dir and so destroyed before it: the scratch directory outlives the
    // application and its documents.
    std::unique_ptr<CTestApp> app;
    CSingleDocTemplate* tmpl = nullptr;
};

} // namespace

TEST_F(SdiShellTest, FileNewFromTheShellCommandMakesTheMainFrame)
{
    CCommandLineInfo info;
    app->ParseCommandLine(info);
    // Without a file name on the command line the shell command stays FileNew.
    ASSERT_EQ(info.m_nShellCommand, CCommandLineInfo::FileNew);
    EXPECT_TRUE(app->ProcessShellCommand(info));
    ASSERT_NE(app->m_pMainWnd, nullptr);
    auto* frame = static_cast<CFrameWnd*>(app->m_pMainWnd);
    EXPECT_TRUE(frame->IsWindowVisible());
    CDocument* doc = frame->GetActiveDocument();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(Narrow(doc->GetTitle()), "Draft");
    CString title;
    frame->GetWindowText(title);
    // The title joins the document name and the window title, the second and first fields of the
    // string.
    EXPECT_EQ(Narrow(title), "Draft - Sdi");
}

TEST_F(SdiShellTest, OpeningAnotherFileReusesTheDocumentAfterAsking)
{
    Write("one.txt", u"one");
    Write("two.txt", u"two");
    app->m_arguments = {CString(dir.Path("one.txt").c_str())};
    CCommandLineInfo info;
    app->ParseCommandLine(info);
    ASSERT_TRUE(app->ProcessShellCommand(info));
    auto* frame = static_cast<CFrameWnd*>(app->m_pMainWnd);
    auto* doc = static_cast<CTextDoc*>(frame->GetActiveDocument());
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(Narrow(doc->m_text), "one");
    // Only the flag changes, not the text; it is what makes the next open ask about saving.
    doc->SetModifiedFlag();
    {
        BoxAnswers cancel({IDCANCEL});
        // Cancelling the prompt abandons the open: the result is null and the old text stays
        // loaded.
        EXPECT_EQ(app->OpenDocumentFile(dir.Path("two.txt").c_str()), nullptr);
        EXPECT_EQ(Narrow(doc->m_text), "one");
    }
    {
        BoxAnswers no({IDNO});
        EXPECT_EQ(app->OpenDocumentFile(dir.Path("two.txt").c_str()), doc);  // the same object, new contents
        EXPECT_EQ(Narrow(doc->m_text), "two");
        EXPECT_EQ(app->m_pMainWnd, frame);
    }
}

TEST_F(SdiShellTest, ClosingTheMainFrameEndsTheLoopUnlessTheUserKeepsIt)
{
    // A null path asks for a new untitled document, which also creates the main frame.
    ASSERT_TRUE(tmpl->OpenDocumentFile(nullptr));
    auto* frame = static_cast<CFrameWnd*>(app->m_pMainWnd);
    ASSERT_NE(frame, nullptr);
    frame->GetActiveDocument()->SetModifiedFlag();
    {
        BoxAnswers cancel({IDCANCEL});
        frame->SendMessage(WM_CLOSE);
        EXPECT_EQ(app->m_pMainWnd, frame);
    }
    {
        BoxAnswers no({IDNO});
        // The frame is destroyed by this message, so the pointer must not be used after it; the
        // check below reads only the application's own member.
        frame->SendMessage(WM_CLOSE);
    }
    EXPECT_EQ(app->m_pMainWnd, nullptr);
    MSG msg;
    bool quit = false;
    // PeekMessage returns nonzero for WM_QUIT too, unlike GetMessage, so the loop can note it and
    // still empty the queue.
    while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
        if (msg.message == WM_QUIT) quit = true;
    EXPECT_TRUE(quit);
}

TEST_F(SdiShellTest, ModalStateDisablesTheFrameAndItsPopupsUntilItEnds)
{
    ASSERT_TRUE(tmpl->OpenDocumentFile(nullptr));
    auto* frame = static_cast<CFrameWnd*>(app->m_pMainWnd);
    CWnd palette;
    // The popup is owned by the frame, which is why modal state has to disable it along with the
    // frame.
    ASSERT_TRUE(palette.CreateEx(0, nullptr, u"palette", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, frame->m_hWnd, nullptr));
    frame->BeginModalState();
    // Modal state is counted: two begins need two ends, and only the second end enables the
    // windows again.
    frame->BeginModalState();  // nested
    EXPECT_FALSE(frame->IsWindowEnabled());
    EXPECT_FALSE(palette.IsWindowEnabled());
    EXPECT_TRUE(frame->InModalState());
    frame->EndModalState();
    EXPECT_FALSE(frame->IsWindowEnabled());  // the outer one still holds
    frame->EndModalState();
    EXPECT_TRUE(frame->IsWindowEnabled());
    EXPECT_TRUE(palette.IsWindowEnabled());
    // The window must go before its CWnd, a local object, leaves scope.
    palette.DestroyWindow();
}
