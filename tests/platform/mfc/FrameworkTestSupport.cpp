/*
 * Builds a small MDI application whose command handlers append a name to one shared list, so a
 * test can read back the route a command took. MdiFixture::SetUp empties that list, then creates
 * the application, two document templates and the main frame, in that order. TearDown closes the
 * documents and the frame, drains the message queue and deletes the application last. BoxAnswers
 * replaces the message-box handler for as long as it lives, which lets prompts be answered without
 * a user.
 */
#include "tests/platform/mfc/FrameworkTestSupport.h"

#include "platform/base/utf.h"
#include "platform/base/wstring.h"
#include "platform/display/HeadlessTest.h"
#include "platform/mfc/CArchive.h"

#include <unistd.h>

namespace fwtest {

std::vector<std::string>& Trail()
{
    static std::vector<std::string> trail;
    return trail;
}

std::string Narrow(const CString& s) { return vesk::Utf16ToUtf8(static_cast<LPCTSTR>(s)); }

BEGIN_MESSAGE_MAP(CTestApp, CWinApp)
    ON_COMMAND(ID_CMD_ALL, OnAppCmd)
    ON_COMMAND(ID_CMD_DOC, OnAppCmd)
    ON_COMMAND(ID_CMD_TEMPLATE, OnAppCmd)
    ON_COMMAND(ID_CMD_APP, OnAppCmd)
    ON_UPDATE_COMMAND_UI(ID_CMD_APP, OnUpdateAppCmd)
    ON_COMMAND(ID_FILE_NEW, CWinApp::OnFileNew)
END_MESSAGE_MAP()

ScratchDir::ScratchDir()
{
    // mkdtemp overwrites the X's in place, so this has to be a writable array.
    char tmpl[] = "/tmp/vesk-fw-XXXXXX";
    dir_ = mkdtemp(tmpl);
}

ScratchDir::~ScratchDir()
{
    std::error_code ec;
    // The error_code overload reports a failed removal instead of throwing out of the destructor.
    std::filesystem::remove_all(dir_, ec);
}

std::u16string ScratchDir::Path(const std::string& name) const { return vesk::Utf8ToUtf16((dir_ / name).string()); }

BoxAnswers::BoxAnswers(std::vector<int> answers) : answers_(std::move(answers))
{
    // The handler keeps this pointer, so the object must stay where it is while installed. With
    // answers {IDNO}, the first box gets IDNO and the second IDOK.
    AfxSetMessageBoxHandler([this](HWND, LPCTSTR text, LPCTSTR, UINT type) {
        texts.emplace_back(text ? text : u"");
        types.push_back(type);
        return next_ < answers_.size() ? answers_[next_++] : IDOK;
    });
}

// Clears the handler rather than restoring an earlier one, so the lifetimes of two such objects
// should not overlap.
BoxAnswers::~BoxAnswers() { AfxSetMessageBoxHandler(nullptr); }

// --- Document, view, frames ----------------------------------------------------------

IMPLEMENT_DYNCREATE(CTextDoc, CDocument)
IMPLEMENT_DYNCREATE(COtherDoc, CTextDoc)
IMPLEMENT_DYNCREATE(CTextView, CView)
IMPLEMENT_DYNCREATE(CChildFrame, CMDIChildWnd)
IMPLEMENT_DYNCREATE(CMainFrame, CMDIFrameWnd)

BEGIN_MESSAGE_MAP(CTextDoc, CDocument)
    ON_COMMAND(ID_CMD_ALL, OnAll)
    ON_COMMAND(ID_CMD_DOC, OnDoc)
    ON_COMMAND_EX(ID_CMD_EX, OnEx)
    ON_UPDATE_COMMAND_UI(ID_CMD_ALL, OnUpdateDoc)
END_MESSAGE_MAP()

void CTextDoc::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) ar << m_text;
    else ar >> m_text;
}

// For ID_CMD_EX the view's handler returns FALSE, which passes the command on to the document: the
// list reads view-ex, doc-ex. The range takes in both of its end ids.
BEGIN_MESSAGE_MAP(CTextView, CView)
    ON_COMMAND(ID_CMD_ALL, OnAll)
    ON_COMMAND_EX(ID_CMD_EX, OnEx)
    ON_COMMAND_RANGE(ID_RANGE_FIRST, ID_RANGE_LAST, OnRange)
    ON_UPDATE_COMMAND_UI(ID_CMD_ALL, OnUpdateAll)
    ON_UPDATE_COMMAND_UI_RANGE(ID_RANGE_FIRST, ID_RANGE_LAST, OnUpdateRange)
END_MESSAGE_MAP()

void CTextView::OnDraw(CDC* pDC)
{
    CRect rc;
    GetClientRect(&rc);
    // Painted before the document check, so a view without a document still gets a clean
    // background.
    pDC->FillSolidRect(&rc, RGB(255, 255, 255));
    auto* doc = static_cast<CTextDoc*>(GetDocument());
    if (!doc) return;
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(RGB(0, 0, 128));
    rc.DeflateRect(6, 4);
    pDC->DrawText(doc->m_text, &rc, DT_LEFT | DT_TOP | DT_WORDBREAK);
}

void CTextView::OnInitialUpdate()
{
    ++m_initialUpdates;
    CView::OnInitialUpdate();
}

BEGIN_MESSAGE_MAP(CTextTemplate, CMultiDocTemplate)
    ON_COMMAND(ID_CMD_ALL, OnTemplateCmd)
    ON_COMMAND(ID_CMD_DOC, OnTemplateCmd)
    ON_COMMAND(ID_CMD_TEMPLATE, OnTemplateCmd)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CChildFrame, CMDIChildWnd)
    ON_COMMAND(ID_CMD_FRAME, OnFrameCmd)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CMainFrame, CMDIFrameWnd)
    ON_COMMAND(ID_CMD_FRAME, OnMainCmd)
END_MESSAGE_MAP()

void MdiFixture::SetUp()
{
    Trail().clear();
    app = new CTestApp;
    // Path returns a temporary string, so the name is copied to the heap to outlast this
    // statement.
    app->m_pszProfileName = _wcsdup(dir.Path("test.ini").c_str());
    textTemplate = new CTextTemplate(0, RUNTIME_CLASS(CTextDoc), RUNTIME_CLASS(CChildFrame), RUNTIME_CLASS(CTextView));
    // Newlines separate the seven fields of an MFC document string; the empty first one is the
    // window title, and the fifth, .txt, is the extension.
    textTemplate->m_strDocStrings = u"\nText\nText file\nText files (*.txt)\n.txt\nVesk.Text\nText file";
    otherTemplate =
        new CTextTemplate(0, RUNTIME_CLASS(COtherDoc), RUNTIME_CLASS(CChildFrame), RUNTIME_CLASS(CTextView));
    // Two extensions share the fifth field, separated by a semicolon.
    otherTemplate->m_strDocStrings = u"\nNote\nNote\nNotes (*.note)\n.note;.nt\nVesk.Note\nNote";
    app->AddDocTemplate(textTemplate);
    app->AddDocTemplate(otherTemplate);
    main = new CMainFrame;
    main->m_strTitle = u"Vesk";
    ASSERT_TRUE(main->Create(nullptr, u"Vesk", WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, CRect(0, 0, 640, 420)));
    app->m_pMainWnd = main;
    main->ShowWindow(SW_SHOW);
    main->UpdateWindow();
    vesk::display::test::PumpUntilIdle();
}

void MdiFixture::TearDown()
{
    {
        // No to a save prompt lets a modified document close unsaved. Four answers are supplied; a
        // fifth box would get IDOK.
        BoxAnswers no({IDNO, IDNO, IDNO, IDNO});
        app->CloseAllDocuments(TRUE);
        // Null if SetUp stopped at its assertion, because TearDown runs even then.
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

CTextDoc* MdiFixture::Open(const std::u16string& path)
{
    CDocument* doc = app->OpenDocumentFile(path.c_str());
    vesk::display::test::PumpUntilIdle();
    // A failed open stays null through the cast. Documents of both templates are CTextDoc or
    // derived from it.
    return static_cast<CTextDoc*>(doc);
}

} // namespace fwtest
