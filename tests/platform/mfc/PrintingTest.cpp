// The view's print procedure over the PDF printer: the calls a view gets and
// their order, the pages the PDF file ends up with (SetMaxPage, an early stop,
// a page range chosen in the dialog), and the jobs that print nothing: a
// cancelled dialog, an unwritable PDF file, Cancel pressed while printing.
#include "tests/platform/mfc/FrameworkTestSupport.h"

#include "platform/display/HeadlessTest.h"
#include "platform/mfc/CPrintDialog.h"
#include "platform/mfc/CPrintInfo.h"
#include "platform/mfc/CScrollView.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <regex>
#include <sstream>

using namespace fwtest;
namespace dt = vesk::display::test;

namespace {

std::string g_output;
std::string ResolveOutput(LPCWSTR, LPCWSTR) { return g_output; }

// The print dialog, answered by a script once it shows.
class CScriptedPrintDialog : public CPrintDialog {
public:
    using CPrintDialog::CPrintDialog;
    std::function<void(HWND)> answer;
    int shown = 0;

protected:
    BOOL OnInitDialog() override
    {
        ++shown;
        CPrintDialog::OnInitDialog();
        SetTimer(1, 5);
        return TRUE;
    }
    afx_msg void OnTimer(UINT_PTR)
    {
        KillTimer(1);
        if (answer) answer(m_hWnd);
        else ::SendMessage(m_hWnd, WM_COMMAND, IDCANCEL, 0);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CScriptedPrintDialog, CPrintDialog)
    ON_WM_TIMER()
END_MESSAGE_MAP()

// Records the print calls; prints "Page n" on every page.
class CPrintedView : public CView {
    DECLARE_DYNCREATE(CPrintedView)
public:
    UINT maxPage = 0;       // 0: the document's length stays unknown
    UINT stopBefore = 0;    // OnPrepareDC ends the job at this page
    UINT cancelOnPage = 0;  // presses the status window's Cancel while printing it
    std::function<void(HWND)> dialogAnswer;
    int dialogShown = 0;
    std::vector<std::string> calls;
    CRect drawRect;
    bool dcWasPrinting = false;

    void OnDraw(CDC*) override { calls.push_back("draw"); }

    BOOL OnPreparePrinting(CPrintInfo* pInfo) override
    {
        calls.push_back("prepare");
        auto* dialog = new CScriptedPrintDialog(FALSE, PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOSELECTION);
        dialog->answer = dialogAnswer;
        dialog->m_pd.nMinPage = pInfo->m_pPD->m_pd.nMinPage;
        dialog->m_pd.nMaxPage = pInfo->m_pPD->m_pd.nMaxPage;
        delete pInfo->m_pPD;
        pInfo->m_pPD = dialog;
        if (maxPage) pInfo->SetMaxPage(maxPage);
        const BOOL ok = DoPreparePrinting(pInfo);
        dialogShown = dialog->shown;
        calls.push_back(ok ? "prepared" : "not prepared");
        return ok;
    }
    void OnBeginPrinting(CDC* pDC, CPrintInfo*) override
    {
        dcWasPrinting = pDC->IsPrinting();
        calls.push_back("begin");
    }
    void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo) override
    {
        CView::OnPrepareDC(pDC, pInfo);
        if (!pInfo) return;
        if (stopBefore && pInfo->m_nCurPage >= stopBefore) pInfo->m_bContinuePrinting = FALSE;
        calls.push_back("dc" + std::to_string(pInfo->m_nCurPage));
    }
    void OnPrint(CDC* pDC, CPrintInfo* pInfo) override
    {
        calls.push_back("print" + std::to_string(pInfo->m_nCurPage));
        drawRect = pInfo->m_rectDraw;
        const std::string text = "Page " + std::to_string(pInfo->m_nCurPage);
        const std::u16string wide(text.begin(), text.end());
        pDC->TextOut(100, 100, wide.c_str(), static_cast<int>(wide.size()));
        if (cancelOnPage && pInfo->m_nCurPage == cancelOnPage) {
            HWND status = ::FindWindow(nullptr, u"Printing");
            calls.push_back(status && ::IsWindowVisible(status) ? "status shown" : "no status");
            if (status) ::PostMessage(status, WM_COMMAND, IDCANCEL, 0);
        }
    }
    void OnEndPrinting(CDC*, CPrintInfo*) override { calls.push_back("end"); }

    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CPrintedView, CView)

BEGIN_MESSAGE_MAP(CPrintedView, CView)
    ON_COMMAND(ID_FILE_PRINT, CView::OnFilePrint)
    ON_COMMAND(ID_FILE_PRINT_DIRECT, CView::OnFilePrint)
END_MESSAGE_MAP()

// A tall scroll view that notes where the DC it draws into starts.
class CPrintedScrollView : public CScrollView {
    DECLARE_DYNCREATE(CPrintedScrollView)
public:
    void OnInitialUpdate() override
    {
        CScrollView::OnInitialUpdate();
        SetScrollSizes(MM_TEXT, CSize(1000, 3000));
    }
    void OnDraw(CDC* pDC) override
    {
        if (pDC->IsPrinting()) printedOrigin = pDC->GetViewportOrg();
    }
    CPoint printedOrigin {-1, -1};
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CPrintedScrollView, CScrollView)

BEGIN_MESSAGE_MAP(CPrintedScrollView, CScrollView)
    ON_COMMAND(ID_FILE_PRINT_DIRECT, CView::OnFilePrint)
END_MESSAGE_MAP()

class CPrintFrame : public CFrameWnd {
    DECLARE_DYNCREATE(CPrintFrame)
};
IMPLEMENT_DYNCREATE(CPrintFrame, CFrameWnd)

// The pages of a PDF file: its page objects (not the page tree's).
int PdfPages(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return -1;
    const std::string pdf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::regex page(R"(/Type\s*/Page[^s])");
    return static_cast<int>(std::distance(std::sregex_iterator(pdf.begin(), pdf.end(), page), std::sregex_iterator()));
}

void ChoosePages(HWND dialog, int from, int to)
{
    ::CheckRadioButton(dialog, PRINT_ALL, PRINT_PAGES, PRINT_PAGES);
    ::SetDlgItemInt(dialog, PRINT_FROM, from, FALSE);
    ::SetDlgItemInt(dialog, PRINT_TO, to, FALSE);
    ::SendMessage(dialog, WM_COMMAND, IDOK, 0);
}

void PressOk(HWND dialog) { ::SendMessage(dialog, WM_COMMAND, IDOK, 0); }

class PrintingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        app = std::make_unique<CTestApp>();
        g_output = dir.Native("out.pdf");
        vesk::gdi::SetPrintOutputResolver(&ResolveOutput);
        CCreateContext ctx;
        ctx.m_pNewViewClass = RUNTIME_CLASS(CPrintedView);
        frame = new CPrintFrame;
        ASSERT_TRUE(frame->Create(nullptr, u"print", WS_OVERLAPPEDWINDOW, CRect(0, 0, 400, 300), nullptr, nullptr, 0, &ctx));
        frame->InitialUpdateFrame(nullptr, TRUE);
        app->m_pMainWnd = frame;
        view = static_cast<CPrintedView*>(frame->GetActiveView());
        ASSERT_NE(view, nullptr);
        dt::PumpUntilIdle();
        view->calls.clear();
    }
    void TearDown() override
    {
        vesk::gdi::SetPrintOutputResolver(nullptr);
        // Not as the main window, whose end would post the quit message.
        app->m_pMainWnd = nullptr;
        if (frame) frame->DestroyWindow();
        dt::PumpUntilIdle();
    }
    void Print(UINT command = ID_FILE_PRINT) { view->SendMessage(WM_COMMAND, command); }
    std::vector<std::string> Pages() const
    {
        std::vector<std::string> printed;
        for (const auto& c : view->calls)
            if (c.rfind("print", 0) == 0) printed.push_back(c);
        return printed;
    }

    std::unique_ptr<CTestApp> app;
    ScratchDir dir;
    CPrintFrame* frame = nullptr;
    CPrintedView* view = nullptr;
};

using Calls = std::vector<std::string>;

TEST_F(PrintingTest, CallsTheViewInTheFrameworksOrderAndWritesOnePdfPagePerPage)
{
    view->maxPage = 2;
    view->dialogAnswer = PressOk;
    Print();
    EXPECT_EQ(view->dialogShown, 1);
    // Before every page and again after StartPage, which resets the DC.
    EXPECT_EQ(view->calls, (Calls{"prepare", "prepared", "begin", "dc1", "dc1", "print1", "dc2", "dc2", "print2", "end"}));
    EXPECT_TRUE(view->dcWasPrinting);
    EXPECT_EQ(PdfPages(g_output), 2);
    // The drawing rectangle is the printable page.
    CDC info;
    info.Attach(::CreateIC(nullptr, u"PDF", nullptr, nullptr));
    EXPECT_EQ(view->drawRect, CRect(0, 0, info.GetDeviceCaps(HORZRES), info.GetDeviceCaps(VERTRES)));
    info.DeleteDC();
    EXPECT_TRUE(frame->IsWindowEnabled());
    EXPECT_EQ(::FindWindow(nullptr, u"Printing"), nullptr);
}

TEST_F(PrintingTest, PagesFollowTheMaximumTheStopAndTheChosenRange)
{
    struct Case {
        const char* name;
        UINT maxPage;
        UINT stopBefore;
        std::function<void(HWND)> answer;
        Calls pages;
    };
    const Case cases[] = {
        // A view that never tells its length prints one page.
        {"unknown length", 0, 0, PressOk, {"print1"}},
        {"maximum", 4, 0, PressOk, {"print1", "print2", "print3", "print4"}},
        {"stopped before page 3", 5, 3, PressOk, {"print1", "print2"}},
        {"pages 2 to 3", 5, 0, [](HWND d) { ChoosePages(d, 2, 3); }, {"print2", "print3"}},
        {"page 4 of a stop at 3", 5, 3, [](HWND d) { ChoosePages(d, 4, 5); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(g_output);
        view->calls.clear();
        view->maxPage = c.maxPage;
        view->stopBefore = c.stopBefore;
        view->dialogAnswer = c.answer;
        Print();
        EXPECT_EQ(Pages(), c.pages);
        // A job that ends before its first page leaves no file, as a
        // spooler drops an empty job.
        EXPECT_EQ(PdfPages(g_output), c.pages.empty() ? -1 : static_cast<int>(c.pages.size()));
        EXPECT_EQ(view->calls.back(), "end");
    }
}

TEST_F(PrintingTest, PrintDirectUsesTheDefaultPrinterWithoutTheDialog)
{
    view->maxPage = 3;
    Print(ID_FILE_PRINT_DIRECT);
    EXPECT_EQ(view->dialogShown, 0);
    EXPECT_EQ(Pages(), (Calls{"print1", "print2", "print3"}));
    EXPECT_EQ(PdfPages(g_output), 3);
}

// What Print Setup chose is the application's printer: the next job, with
// or without the print dialog, prints on that paper; Cancel keeps it.
TEST_F(PrintingTest, PrintSetupsChoiceIsThePrinterOfTheNextJobs)
{
    auto setUp = [&](bool landscape, bool ok) {
        CScriptedPrintDialog setup(TRUE);
        setup.answer = [&](HWND dialog) {
            ::CheckRadioButton(dialog, SETUP_PORTRAIT, SETUP_LANDSCAPE, landscape ? SETUP_LANDSCAPE : SETUP_PORTRAIT);
            ::SendMessage(dialog, WM_COMMAND, ok ? IDOK : IDCANCEL, 0);
        };
        return app->DoPrintDialog(&setup);
    };
    ASSERT_EQ(setUp(true, true), IDOK);
    view->maxPage = 1;
    view->dialogAnswer = PressOk;
    Print();
    EXPECT_GT(view->drawRect.Width(), view->drawRect.Height()) << "the dialog's job prints across";
    view->calls.clear();
    Print(ID_FILE_PRINT_DIRECT);
    EXPECT_GT(view->drawRect.Width(), view->drawRect.Height()) << "so does a job without the dialog";

    EXPECT_EQ(setUp(false, false), IDCANCEL);
    Print(ID_FILE_PRINT_DIRECT);
    EXPECT_GT(view->drawRect.Width(), view->drawRect.Height()) << "a cancelled setup changes nothing";
    ASSERT_EQ(setUp(false, true), IDOK);
    Print(ID_FILE_PRINT_DIRECT);
    EXPECT_LT(view->drawRect.Width(), view->drawRect.Height());
}

TEST_F(PrintingTest, JobsThatPrintNothing)
{
    // The dialog cancelled: the view is not asked to print at all.
    view->maxPage = 2;
    view->dialogAnswer = nullptr;
    Print();
    EXPECT_EQ(view->dialogShown, 1);
    EXPECT_EQ(view->calls, (Calls{"prepare", "not prepared"}));
    EXPECT_FALSE(std::filesystem::exists(g_output));

    // The PDF file cannot be written: the user is told, the view cleans up.
    view->calls.clear();
    view->dialogAnswer = PressOk;
    g_output = dir.Native("missing/folder/out.pdf");
    {
        BoxAnswers boxes({IDOK});
        Print();
        ASSERT_EQ(boxes.texts.size(), 1u);
        EXPECT_EQ(boxes.texts[0], u"Failed to start print job.");
    }
    EXPECT_EQ(view->calls, (Calls{"prepare", "prepared", "begin", "end"}));
    EXPECT_FALSE(std::filesystem::exists(g_output));
    EXPECT_TRUE(frame->IsWindowEnabled());
    EXPECT_EQ(::FindWindow(nullptr, u"Printing"), nullptr);

    // Cancel in the status window: the page being printed is the last, and
    // the document is abandoned.
    view->calls.clear();
    g_output = dir.Native("cancelled.pdf");
    view->maxPage = 4;
    view->cancelOnPage = 2;
    Print();
    EXPECT_EQ(Pages(), (Calls{"print1", "print2"}));
    EXPECT_NE(std::find(view->calls.begin(), view->calls.end(), "status shown"), view->calls.end());
    EXPECT_EQ(view->calls.back(), "end");
    EXPECT_FALSE(std::filesystem::exists(g_output));
    EXPECT_TRUE(frame->IsWindowEnabled());
}

// The page starts at the top of the document however far the window is
// scrolled; a view that never told its length prints its one page.
TEST_F(PrintingTest, ScrollViewPrintsFromTheDocumentsOrigin)
{
    CCreateContext ctx;
    ctx.m_pNewViewClass = RUNTIME_CLASS(CPrintedScrollView);
    auto* scrollFrame = new CPrintFrame;
    ASSERT_TRUE(scrollFrame->Create(nullptr, u"scroll", WS_OVERLAPPEDWINDOW, CRect(0, 0, 400, 300), nullptr, nullptr, 0, &ctx));
    scrollFrame->InitialUpdateFrame(nullptr, TRUE);
    auto* scroll = static_cast<CPrintedScrollView*>(scrollFrame->GetActiveView());
    ASSERT_NE(scroll, nullptr);
    dt::PumpUntilIdle();
    scroll->ScrollToPosition(CPoint(0, 700));
    ASSERT_EQ(scroll->GetScrollPosition(), CPoint(0, 700));
    scroll->SendMessage(WM_COMMAND, ID_FILE_PRINT_DIRECT);
    EXPECT_EQ(scroll->printedOrigin, CPoint(0, 0));
    EXPECT_EQ(PdfPages(g_output), 1);
    scrollFrame->DestroyWindow();
}

} // namespace
