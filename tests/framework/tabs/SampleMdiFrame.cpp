/*
 * Builds a small MDI application around the tab workspace and records what the tabs do to it.
 * SetUp creates the application object, document template and main frame, then puts a counting
 * procedure on the MDI client; the tests attach the tabs themselves. OpenChild goes through the
 * template to get a document, view and child frame together. Message handlers store menu items and
 * status texts in public members, and activations go to a process-wide counter, so tests can
 * compare them after pumping messages. TearDown detaches the tabs before the windows go, and
 * deletes the application object last.
 */
#include "tests/framework/tabs/SampleMdiFrame.h"

#include "app/shared/MainWndMessaging.h"
#include "framework/FrameworkMessageIds.h"
#include "platform/base/utf.h"
#include "platform/base/wstring.h"
#include "platform/mfc/CMultiDocTemplate.h"

#include <unistd.h>

namespace tabtest {

// The document template creates the document, view and child frame from their runtime classes, so
// these need dynamic creation.
IMPLEMENT_DYNCREATE(CSampleDoc, CDocument)
IMPLEMENT_DYNCREATE(CSampleView, CView)
IMPLEMENT_DYNCREATE(CSampleChild, CMDIChildWnd)
IMPLEMENT_DYNCREATE(CSampleFrame, CMDIFrameWnd)

BEGIN_MESSAGE_MAP(CSampleView, CView)
    ON_COMMAND_RANGE(40342, 40346, OnTabCommand)
    ON_COMMAND_RANGE(57602, 57602, OnTabCommand)
    ON_WM_INITMENUPOPUP()
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CSampleChild, CMDIChildWnd)
    ON_MESSAGE(UM_FRAME_GET_TAB_TEXT, OnGetTabText)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CSampleFrame, CMDIFrameWnd)
    ON_MESSAGE(UM_SET_STATUS_TEXT, OnSetStatusText)
END_MESSAGE_MAP()

std::string Narrow(const CString& s) { return vesk::Utf16ToUtf8(s.View()); }

void CSampleView::OnDraw(CDC* pDC)
{
    CRect rect;
    GetClientRect(&rect);
    pDC->FillSolidRect(&rect, RGB(255, 255, 255));
}

void CSampleView::OnInitMenuPopup(CMenu* menu, UINT, BOOL)
{
    // Cleared at each popup, so the list describes the latest menu only and can still be read
    // after that menu has closed.
    menuItems.clear();
    for (UINT i = 0; i < menu->GetMenuItemCount(); ++i) {
        CString text;
        menu->GetMenuString(i, text, MF_BYPOSITION);
        menuItems.push_back(Narrow(text) + "=" + std::to_string(menu->GetMenuItemID(static_cast<int>(i))));
    }
}

LRESULT CSampleChild::OnGetTabText(WPARAM, LPARAM)
{
    // The answer is the address of a member, valid only while this child lives; 0 means no caption
    // is offered.
    return answersCaption ? reinterpret_cast<LRESULT>(&caption) : 0;
}

void CSampleFrame::RecalcLayout(BOOL bNotify)
{
    // The hook is taken out and the member emptied before the call, so a layout caused by the hook
    // itself does not run it again, and the hook may set a new one.
    if (auto hook = std::move(onNextLayout)) {
        onNextLayout = nullptr;
        hook();
    }
    CMDIFrameWnd::RecalcLayout(bNotify);
}

LRESULT CSampleFrame::OnSetStatusText(WPARAM, LPARAM lParam)
{
    const auto* text = reinterpret_cast<LPCTSTR>(lParam);
    // A null text is kept as "<null>" so that a test can tell it from the empty string that clears
    // the status.
    statusTexts.push_back(text ? text : u"<null>");
    return 0;
}

int& SampleMdiFixtureActivations();

namespace {

WNDPROC g_clientNext = nullptr;

LRESULT CALLBACK CountingClientProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Counted on arrival, before the next procedure acts, so a request for the child that is
    // already active counts too.
    if (msg == WM_MDIACTIVATE) ++SampleMdiFixtureActivations();
    return ::CallWindowProc(g_clientNext, hwnd, msg, wParam, lParam);
}

} // namespace

int& SampleMdiFixtureActivations()
{
    static int count = 0;
    return count;
}

int& SampleMdiFixture::Activations() { return SampleMdiFixtureActivations(); }

void SampleMdiFixture::SetUp()
{
    dir_ = std::filesystem::temp_directory_path() / ("vesk-tabs-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    app_ = new CWinApp(u"TabsTest");
    // The path string is a temporary that dies with this statement, hence the duplicate.
    app_->m_pszProfileName = _wcsdup(vesk::Utf8ToUtf16((dir_ / "tabs.ini").string()).c_str());
    template_ = new CMultiDocTemplate(0, RUNTIME_CLASS(CSampleDoc), RUNTIME_CLASS(CSampleChild),
                                      RUNTIME_CLASS(CSampleView));
    app_->AddDocTemplate(template_);
    frame_ = new CSampleFrame;
    ASSERT_TRUE(frame_->Create(nullptr, u"Sample", WS_OVERLAPPEDWINDOW, CRect(0, 0, 640, 420)));
    app_->m_pMainWnd = frame_;
    g_pMainFrame = frame_;
    frame_->ShowWindow(SW_SHOW);
    frame_->UpdateWindow();
    // A procedure subclassed before the tab client's: both must run.
    g_clientNext = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtr(frame_->m_hWndMDIClient, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CountingClientProc)));
    // The counter outlives each fixture, so every test has to start it from zero.
    Activations() = 0;
    vesk::display::test::PumpUntilIdle();
}

void SampleMdiFixture::TearDown()
{
    tabs_.Detach();
    g_pMainFrame = nullptr;
    if (frame_ && ::IsWindow(frame_->m_hWnd)) {
        app_->CloseAllDocuments(TRUE);
        frame_->DestroyWindow();
    }
    vesk::display::test::PumpUntilIdle();
    // The main window's end posted a quit; left in the queue it would keep
    // every later test of this process from seeing a timer.
    MSG quit;
    while (::PeekMessage(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
    delete app_;
    app_ = nullptr;
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
}

CSampleChild* SampleMdiFixture::OpenChild(const std::u16string& name)
{
    CDocument* doc = template_->OpenDocumentFile(nullptr);
    if (!doc) return nullptr;
    // FALSE keeps the scratch path out of the recent file list.
    doc->SetPathName(vesk::Utf8ToUtf16((dir_ / vesk::Utf16ToUtf8(name)).string()).c_str(), FALSE);
    POSITION pos = doc->GetFirstViewPosition();
    CView* view = doc->GetNextView(pos);
    auto* child = dynamic_cast<CSampleChild*>(view->GetParentFrame());
    child->SetWindowText(name.c_str());
    vesk::display::test::PumpUntilIdle();
    return child;
}

void SampleMdiFixture::SetDocTitle(CSampleChild* child, const std::u16string& title)
{
    child->GetActiveDocument()->SetTitle(title.c_str());
}

CSampleView* SampleMdiFixture::ViewOf(CWnd* child)
{
    auto* frame = dynamic_cast<CMDIChildWnd*>(child);
    // Null comes back for a null window, one that is not an MDI child, or a view of another class.
    return frame ? dynamic_cast<CSampleView*>(frame->GetActiveView()) : nullptr;
}

std::string SampleMdiFixture::TabTexts()
{
    std::string out;
    COXTabWorkspace& ws = tabs_.m_workspace;
    for (int i = 0; i < ws.GetItemCount(); ++i) {
        // A fresh zeroed buffer for each tab keeps one tab's text from showing up under the next.
        // With no tabs the result is an empty string.
        TCHAR text[256] = {};
        TCITEM item{};
        item.mask = TCIF_TEXT;
        item.pszText = text;
        item.cchTextMax = 256;
        ws.GetItem(i, &item);
        if (i) out += "|";
        out += vesk::Utf16ToUtf8(std::u16string_view(text));
    }
    return out;
}

POINT SampleMdiFixture::TabCenter(int index)
{
    CRect rect;
    EXPECT_TRUE(tabs_.m_workspace.GetItemRect(index, &rect)) << index;
    return rect.CenterPoint();
}

std::string SampleMdiFixture::Snapshot(HWND hwnd, const std::string& name)
{
    // The test programs stand in <build>/tests; the pictures go to <build>/snapshots.
    const auto build = std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path();
    const auto folder = build / "snapshots";
    std::filesystem::create_directories(folder);
    const std::string path = (folder / name).string();
    // A failed save marks the test as failed but does not stop it; the path is returned either
    // way.
    EXPECT_TRUE(vesk::display::test::SaveWindowPng(hwnd, path)) << path;
    return path;
}

} // namespace tabtest
