/*
 * Runs a small MFC application on a scratch folder so that tests can drive docking child frames.
 * Start builds the folder, application, template and main frame, and the helpers that open files
 * and frames rely on it having run; TearDown undoes this and checks that no document survives.
 * Documents report through statics shared by the whole process, and the main frames keep chosen
 * messages instead of acting on them, so a test can read afterwards what happened.
 */
#include "tests/framework/docking/DockChildFixture.h"

#include "framework/FrameworkMessageIds.h"
#include "platform/base/utf.h"
#include "platform/base/wstring.h"
#include "platform/display/HeadlessTest.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CFile.h"

#include <fstream>
#include <sstream>
#include <unistd.h>

namespace dockchild {

std::string Narrow(const CString& s) { return vesk::Utf16ToUtf8(static_cast<LPCTSTR>(s)); }

// --- Document, view, frames ------------------------------------------------------

IMPLEMENT_DYNCREATE(CLineDoc, COXDockDocument)
IMPLEMENT_DYNCREATE(CLineView, CView)
IMPLEMENT_DYNCREATE(CLineChild, COXMDIChildWndSizeDock)
IMPLEMENT_DYNCREATE(CSizeDockMain, COXMDIFrameWndSizeDock)
IMPLEMENT_DYNCREATE(CPlainMain, CMDIFrameWnd)

int CLineDoc::s_live = 0;
int CLineDoc::s_deleteContents = 0;
std::vector<CFrameWnd*> CLineDoc::s_preClosed;

CLineDoc::CLineDoc() { ++s_live; }
CLineDoc::~CLineDoc() { --s_live; }

// Bypasses the archive's own format and uses its file directly, so the file holds the bare UTF-8
// bytes with no length prefix and loading takes the file's whole length as the text.
void CLineDoc::Serialize(CArchive& ar)
{
    CFile* file = ar.GetFile();
    if (ar.IsStoring()) {
        const std::string bytes = Narrow(m_text);
        // Whatever the archive still buffers must reach the file before the direct write, or the
        // bytes would land out of order.
        ar.Flush();
        file->Write(bytes.data(), static_cast<UINT>(bytes.size()));
    } else {
        std::string bytes(static_cast<size_t>(file->GetLength()), '\0');
        file->Read(bytes.data(), static_cast<UINT>(bytes.size()));
        m_text = vesk::Utf8ToUtf16(bytes).c_str();
    }
}

void CLineDoc::DeleteContents()
{
    ++s_deleteContents;
    m_text.Empty();
}

// The frames may be destroyed later, so compare these pointers but don't dereference them.
void CLineDoc::PreCloseFrame(CFrameWnd* pFrame) { s_preClosed.push_back(pFrame); }

void CLineDoc::OnCloseDocument()
{
    if (m_bBusy) return;
    COXDockDocument::OnCloseDocument();
}

void CLineView::OnDraw(CDC* pDC)
{
    CRect rc;
    GetClientRect(&rc);
    pDC->FillSolidRect(&rc, RGB(255, 255, 255));
}

LRESULT CSizeDockMain::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == UM_CLOSE_VIEW) {
        m_closeViews.push_back({message, wParam, lParam});
        return 1;
    }
    // Takes ids 0x8F00 to 0x8FFF only; higher ones go on to the base class. LOWORD is needed
    // because the high word of WM_COMMAND carries the notification code.
    if (message == WM_COMMAND && LOWORD(wParam) >= ID_RECORDED_FIRST && LOWORD(wParam) < ID_RECORDED_FIRST + 0x100) {
        m_commands.push_back(LOWORD(wParam));
        return 0;
    }
    return COXMDIFrameWndSizeDock::WindowProc(message, wParam, lParam);
}

LRESULT CPlainMain::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == UM_CLOSE_VIEW) {
        m_closeViews.push_back({message, wParam, lParam});
        return 1;
    }
    return CMDIFrameWnd::WindowProc(message, wParam, lParam);
}

// The handler is global and captures this, so the object must stay in place while prompts can
// appear. Instances don't nest: the destructor clears the handler and does not restore an earlier
// one.
PromptAnswers::PromptAnswers(std::vector<int> answers) : answers_(std::move(answers))
{
    AfxSetMessageBoxHandler([this](HWND, LPCTSTR text, LPCTSTR, UINT) {
        texts.emplace_back(text ? text : u"");
        // The text is stored first, so a prompt raised inside whileAsking sees a size of 2 and
        // does not run it again. That inner prompt takes the earlier answer, as next_ has not
        // moved yet.
        if (texts.size() == 1 && whileAsking) whileAsking();
        return next_ < answers_.size() ? answers_[next_++] : IDNO;
    });
}

PromptAnswers::~PromptAnswers() { AfxSetMessageBoxHandler(nullptr); }

// --- Fixture -------------------------------------------------------------------------

void DockChildFixture::Start(bool bSizeDock)
{
    // Statics outlive a test, so the records of the previous one are dropped here.
    CLineDoc::s_deleteContents = 0;
    CLineDoc::s_preClosed.clear();
    // mkdtemp writes the final name over the X's, so this must be a writable array.
    char tmpl[] = "/tmp/vesk-dockchild-XXXXXX";
    dir = mkdtemp(tmpl);
    app = new CWinApp(u"DockChildTest");
    // MFC's application object frees this string itself, hence the heap copy.
    app->m_pszProfileName = _wcsdup(vesk::Utf8ToUtf16((dir / "test.ini").string()).c_str());
    docTemplate =
        new CMultiDocTemplate(0, RUNTIME_CLASS(CLineDoc), RUNTIME_CLASS(CLineChild), RUNTIME_CLASS(CLineView));
    // The template has resource id 0, so its newline-separated strings are set by hand. Their
    // order is fixed by MFC, and the empty first one is the window title.
    docTemplate->m_strDocStrings = u"\nLine\nLine file\nLine files (*.txt)\n.txt\nVesk.Line\nLine file";
    app->AddDocTemplate(docTemplate);
    if (bSizeDock) main = new CSizeDockMain;
    else main = new CPlainMain;
    main->m_strTitle = u"Vesk";
    ASSERT_TRUE(main->Create(nullptr, u"Vesk", WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, CRect(0, 0, 640, 420)));
    app->m_pMainWnd = main;
    main->ShowWindow(SW_SHOW);
    main->UpdateWindow();
    vesk::display::test::PumpUntilIdle();
}

void DockChildFixture::TearDown()
{
    if (app) {
        {
            // With no answers listed, each save prompt gets IDNO, so modified documents close
            // without writing.
            PromptAnswers no({});
            app->CloseAllDocuments(TRUE);
            if (app->m_pMainWnd) app->m_pMainWnd->DestroyWindow();
        }
        // The main window's end posts WM_QUIT: take it off the queue.
        MSG msg;
        while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
        CWnd::DeleteTempMap();
        delete app;
        app = nullptr;
    }
    std::error_code ec;
    if (!dir.empty()) std::filesystem::remove_all(dir, ec);
    EXPECT_EQ(CLineDoc::s_live, 0) << "a document was left behind";
    // Reset after the check, so that one leaked document fails its own test and not the following
    // ones.
    CLineDoc::s_live = 0;
}

CLineDoc* DockChildFixture::OpenFile(const std::string& name, const std::string& text)
{
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // document reads it.
    std::ofstream(dir / name, std::ios::binary) << text;
    CDocument* doc = app->OpenDocumentFile(vesk::Utf8ToUtf16((dir / name).string()).c_str());
    vesk::display::test::PumpUntilIdle();
    return dynamic_cast<CLineDoc*>(doc);
}

CLineChild* DockChildFixture::NewFrameFor(CLineDoc* doc)
{
    CFrameWnd* frame = docTemplate->CreateNewFrame(doc, nullptr);
    if (!frame) return nullptr;
    docTemplate->InitialUpdateFrame(frame, doc, TRUE);
    vesk::display::test::PumpUntilIdle();
    return dynamic_cast<CLineChild*>(frame);
}

// Goes by views, so a frame holding two views of the document would be listed twice; a view whose
// owner is no CLineChild is skipped.
std::vector<CLineChild*> DockChildFixture::FramesOf(CLineDoc* doc)
{
    std::vector<CLineChild*> frames;
    for (POSITION pos = doc->GetFirstViewPosition(); pos;) {
        CFrameWnd* f = COXDockDocument::FindOwningFrameOrDockView(doc->GetNextView(pos));
        if (auto* child = dynamic_cast<CLineChild*>(f)) frames.push_back(child);
    }
    return frames;
}

// A missing file gives an empty string, just as an empty file does.
std::string DockChildFixture::FileText(const std::string& name) const
{
    std::ifstream in(dir / name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string DockChildFixture::Title(CWnd* wnd) const
{
    CString text;
    wnd->GetWindowText(text);
    return Narrow(text);
}

// Returns the frame's own list, not a copy, so a test can clear it; it is valid only while the
// main frame exists.
std::vector<PostedToMain>& DockChildFixture::CloseViewsPosted()
{
    if (auto* m = dynamic_cast<CSizeDockMain*>(main)) return m->m_closeViews;
    return static_cast<CPlainMain*>(main)->m_closeViews;
}

} // namespace dockchild
