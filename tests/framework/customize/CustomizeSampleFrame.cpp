/*
 * Builds a small MDI program around the Customize dialog and takes it down again after a test.
 * SetUp registers menus, strings and the picture lookup, then makes the application and its two
 * document templates. MakeFrame, RegisterPages and OpenDialog follow in that order, because the
 * frame is handed to a page as it is made and is the dialog's parent. The page table drives the
 * registration; the fixture owns the pages while the manager works with plain pointers to them.
 * TearDown therefore removes the dialog and manager first, then the pages, the frame and the
 * application.
 */
#include "tests/framework/customize/CustomizeSampleFrame.h"

#include "framework/customize/COXCustomizeCommandsPage.h"
#include "framework/customize/COXCustomizeInstanceManagerPage.h"
#include "framework/customize/COXCustomizeTabbedMDIPage.h"
#include "framework/customize/COXCustomizeShortkeysPage.h"
#include "framework/customize/COXCustomizeToolbarsPage.h"
#include "framework/customize/COXCustomizeWorkspaceStatePage.h"
#include "framework/menus/COXMenuBar.h"
#include "platform/base/registry.h"
#include "platform/base/stringtable.h"
#include "platform/base/utf.h"
#include "platform/gdi/icon.h"
#include "platform/mfc/CDC.h"
#include "platform/mfc/CDocument.h"
#include "platform/mfc/CMDIChildWnd.h"
#include "platform/mfc/CView.h"
#include "platform/win/commctrl/toolbar.h"
#include "platform/win/menus/menus.h"

namespace customize_sample {

namespace {

class CSampleDoc : public CDocument {
    DECLARE_DYNCREATE(CSampleDoc)
};
IMPLEMENT_DYNCREATE(CSampleDoc, CDocument)

class CSampleView : public CView {
    DECLARE_DYNCREATE(CSampleView)
public:
    void OnDraw(CDC*) override {}
};
IMPLEMENT_DYNCREATE(CSampleView, CView)

// The dialog's pictures as the program ships them: page pictures and the
// option trees' group pictures as bitmaps, the Commands tree's as icons.
std::string SourcePicture(HINSTANCE, LPCWSTR name, UINT type)
{
    if (!IS_INTRESOURCE(name)) {
        // The option trees' check boxes and radio buttons.
        const auto images = std::filesystem::path(VESK_SOURCE_DIR) / "res" / "Images";
        // The name is known to be a real string here. Copying it before the test above would read
        // memory at an address that is only a number.
        const std::u16string n(name);
        if (n == u"OXOPTIONTREE_IMAGELIST") return (images / "OptionTree.png").string();
        if (n == u"OXOPTIONTREE_HIGHCONTRAST_IMAGELIST") return (images / "OptionTreeHighContrast.png").string();
        return {};
    }
    const int id = static_cast<int>(reinterpret_cast<uintptr_t>(name));
    const auto folder = std::filesystem::path(VESK_SOURCE_DIR) / "res" / "Images" / "Customize";
    // Icons are looked up as Tree files only; a bitmap with the number 5 tries Page5.png and then
    // Group5.png, so the page picture wins where both exist.
    for (const char* kind : type == IMAGE_ICON ? std::vector<const char*>{"Tree"}
                                               : std::vector<const char*>{"Page", "Group"}) {
        const auto file = folder / (std::string(kind) + std::to_string(id) + ".png");
        if (std::filesystem::exists(file)) return file.string();
    }
    return {};
}

// The menus overlap: New is in 128 and in the text menu, Save in the text and the draw menu. File
// is spelt in three ways, differing in capitals and in the place of the ampersand, so it matches
// only when both are ignored.
void RegisterResources()
{
    RegisterMenuTemplate(128, {{MF_POPUP, 0, u"&File",
                                {{MF_STRING, ID_NEW, u"&New\tCtrl+N"},
                                 {MF_STRING, ID_OPEN, u"&Open..."},
                                 {MF_SEPARATOR},
                                 {MF_STRING, kRecentFile, u"1 recent.txt"}}},
                               {MF_POPUP, 0, u"&Help", {{MF_STRING, ID_ABOUT, u"&About"}}}});
    RegisterMenuTemplate(kTextMenu, {{MF_POPUP, 0, u"&file",
                                      {{MF_STRING, ID_NEW, u"&New\tCtrl+N"},
                                       {MF_STRING, ID_SAVE, u"&Save"}}},
                                     {MF_POPUP, 0, u"&Edit",
                                      {{MF_STRING, ID_COPY, u"&Copy"},
                                       {MF_STRING, ID_PASTE, u"&Paste"},
                                       {MF_POPUP, 0, u"&Format",
                                        {{MF_STRING, ID_BOLD, u"&Bold"}, {MF_STRING, ID_ITALIC, u"&Italic"}}}}},
                                     {MF_POPUP, 0, u"&Window", {{MF_STRING, kWindowList, u"1 Text1"}}}});
    RegisterMenuTemplate(kDrawMenu, {{MF_POPUP, 0, u"F&ile",
                                      {{MF_STRING, ID_SAVE, u"&Save"}, {MF_STRING, ID_ERASE, u"&Erase"}}},
                                     {MF_POPUP, 0, u"&View",
                                      {{MF_STRING, ID_GRID, u"&Grid"},
                                       {MF_STRING, ID_NO_PICTURE, u"&Plain"}}}});
    // The text before the line break is the description and the text after it the short name.
    // Paste, Italic, About, Erase and Plain have no entry. The table is static, so it outlives
    // this call.
    static const vesk::StringTableEntry strings[] = {
        {ID_NEW, u"Makes a new document\nNew"},
        {ID_OPEN, u"Opens a document\nOpen"},
        {ID_SAVE, u"Saves the document\nSave"},
        {ID_COPY, u"Copies the selection\nCopy"},
        {ID_BOLD, u"Makes the selection bold\nBold"},
        {ID_GRID, u"Shows the grid\nGrid"},
    };
    vesk::RegisterStringTable(strings, std::size(strings));
}

// Solid pictures, one colour each, for a toolbar's buttons.
void SolidImages(CImageList& list, const std::vector<COLORREF>& colours)
{
    list.Create(16, 16, ILC_COLOR24 | ILC_MASK, 0, 4);
    CClientDC screen(nullptr);
    for (COLORREF colour : colours) {
        CDC dc;
        dc.CreateCompatibleDC(&screen);
        CBitmap bitmap;
        bitmap.CreateCompatibleBitmap(&screen, 16, 16);
        CBitmap* old = dc.SelectObject(&bitmap);
        dc.FillSolidRect(0, 0, 16, 16, colour);
        // The bitmap must be out of the device context before the list reads it, since a bitmap
        // can be selected into only one at a time.
        dc.SelectObject(old);
        // Magenta is the see-through colour; none of the colours passed in here is magenta, so the
        // squares come out solid.
        list.Add(&bitmap, RGB(255, 0, 255));
    }
}

std::unique_ptr<COXCustomizePage> MakeCommandsPage(CustomizeSampleFixture&)
{
    auto page = std::make_unique<COXCustomizeCommandsPage>();
    page->InitializeCommands(0, RGB(192, 192, 192), FALSE, FALSE, u"Commands");
    return page;
}

std::unique_ptr<COXCustomizePage> MakeToolbarsPage(CustomizeSampleFixture&)
{
    auto page = std::make_unique<COXCustomizeToolbarsPage>();
    page->InitializeToolbars(TRUE, TRUE, TRUE, 0, u"Toolbars");
    return page;
}

std::unique_ptr<COXCustomizePage> MakeInstanceManagerPage(CustomizeSampleFixture&)
{
    auto page = std::make_unique<COXCustomizeInstanceManagerPage>();
    page->InitializeInstanceManager(1000, nullptr);
    return page;
}

std::unique_ptr<COXCustomizePage> MakeTabbedMDIPage(CustomizeSampleFixture&)
{
    auto page = std::make_unique<COXCustomizeTabbedMDIPage>();
    page->InitializeTabbedMDI(COXCustomizeTabbedMDIPage::kDetachedStyle, 5, nullptr, FALSE);
    return page;
}

// The one maker that uses the fixture: it hands over the frame, so MakeFrame has to run before
// RegisterPages, or the page gets a null frame.
std::unique_ptr<COXCustomizePage> MakeShortkeysPage(CustomizeSampleFixture& fixture)
{
    auto page = std::make_unique<COXCustomizeShortkeysPage>();
    page->InitializeShortkeys(fixture.frame_, u"Shortkeys");
    return page;
}

std::unique_ptr<COXCustomizePage> MakeWorkspaceStatePage(CustomizeSampleFixture&)
{
    auto page = std::make_unique<COXCustomizeWorkspaceStatePage>();
    page->InitializeWorkspaceState(TRUE, TRUE, TRUE, TRUE, u"WorkspaceState");
    return page;
}

} // namespace

// One line per page.
const std::vector<SamplePage>& SamplePages()
{
    // The order here is the order of registration and not alphabetical, so the dialog's sorting
    // has something to do.
    static const std::vector<SamplePage> pages = {
        {1, MakeCommandsPage},
        {2, MakeToolbarsPage},
        {3, MakeShortkeysPage},
        {4, MakeInstanceManagerPage},
        {5, MakeTabbedMDIPage},
        {6, MakeWorkspaceStatePage},
    };
    return pages;
}

LRESULT CSampleToolBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITMENUPOPUP) {
        ++popups;
        // The list describes the latest popup only, while the counter goes on. It is filled before
        // the base class handles the message.
        popupItems.clear();
        HMENU menu = reinterpret_cast<HMENU>(wParam);
        for (int i = 0, n = ::GetMenuItemCount(menu); i < n; ++i) {
            char16_t text[64] = {};
            ::GetMenuString(menu, static_cast<UINT>(i), text, 64, MF_BYPOSITION);
            popupItems.push_back(text);
        }
    }
    // The owner gets this message when the menu has nothing left to do but wait for input. Ending
    // the menu here lets its modal loop return, where a test without a user would hang.
    if (message == WM_ENTERIDLE) ::EndMenu();
    return COXCoolToolBar::WindowProc(message, wParam, lParam);
}

BEGIN_MESSAGE_MAP(CSampleCustomizeFrame, COXMDIFrameWndSizeDock)
    ON_WM_CREATE()
END_MESSAGE_MAP()

CSampleCustomizeFrame::CSampleCustomizeFrame() = default;

int CSampleCustomizeFrame::OnCreate(LPCREATESTRUCT lpcs)
{
    if (SampleFrameBase::OnCreate(lpcs) == -1) return -1;
    ::SetMenu(m_hWnd, ::LoadMenu(nullptr, MAKEINTRESOURCE(128)));
    if (!tabs.Attach(this, TCS_BOTTOM)) return -1;
    CreateDockBar(CBRS_ALIGN_ANY);
    struct Bar {
        CSampleToolBar& bar;
        UINT id;
        const char16_t* title;
        std::vector<UINT> buttons;
        CImageList& images;
        std::vector<COLORREF> colours;
    };
    // Copy is on both bars with pictures of different colours.
    Bar bars[] = {
        {standardBar, kStandardBar, u"Standard", {ID_NEW, ID_OPEN, ID_SEPARATOR, ID_SAVE, ID_COPY}, standardImages,
         {RGB(200, 40, 40), RGB(40, 160, 40), RGB(40, 40, 200), RGB(220, 180, 0)}},
        {formatBar, kFormatBar, u"Format", {ID_BOLD, ID_ITALIC, ID_SEPARATOR, ID_COPY}, formatImages,
         {RGB(140, 0, 160), RGB(0, 140, 140), RGB(90, 90, 90)}},
    };
    for (Bar& b : bars) {
        if (!b.bar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS, b.id)) return -1;
        b.bar.SetButtons(b.buttons.data(), static_cast<int>(b.buttons.size()));
        SolidImages(b.images, b.colours);
        // The separator takes no picture: buttons after it use the next one.
        int image = 0;
        // On the standard bar New, Open, Save and Copy get pictures 0, 1, 2 and 3; on the format
        // bar Bold, Italic and Copy get 0, 1 and 2. Copy is therefore yellow on one and grey on
        // the other.
        for (int i = 0; i < b.bar.GetCount(); ++i) {
            UINT id = 0, style = 0;
            int old = 0;
            b.bar.GetButtonInfo(i, id, style, old);
            if (!(style & TBBS_SEPARATOR)) b.bar.SetButtonInfo(i, id, style, image++);
        }
        // The toolbar uses the list without owning it, so the list must live as long as the bar;
        // both are members of the frame.
        b.bar.SendMessage(TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(b.images.GetSafeHandle()));
        b.bar.SetWindowText(b.title);
        b.bar.EnableDocking(CBRS_ALIGN_ANY);
        DockControlBar(&b.bar);
    }
    return 0;
}

// Process 1234 gives VeskCustomizeSample-1234. Tests that run one after another in a process share
// the key, so SetUp and TearDown both delete it.
CString CustomizeSampleFixture::RegistryKey()
{
    CString key;
    key.Format(u"VeskCustomizeSample-%lu", static_cast<unsigned long>(::GetCurrentProcessId()));
    return key;
}

void CustomizeSampleFixture::SetUp()
{
    ::InitCommonControls();
    RegisterResources();
    vesk::gdi::SetImageResourceLookup(&SourcePicture);
    app_ = new CWinApp(u"CustomizeSample");
    app_->SetRegistryKey(RegistryKey());
    ::RegDeleteTree(HKEY_CURRENT_USER, RegistryPath());
    textTemplate_ = new CMultiDocTemplate(kTextMenu, RUNTIME_CLASS(CSampleDoc), RUNTIME_CLASS(CMDIChildWnd),
                                          RUNTIME_CLASS(CSampleView));
    textTemplate_->m_hMenuShared = ::LoadMenu(nullptr, MAKEINTRESOURCE(kTextMenu));
    app_->AddDocTemplate(textTemplate_);
    drawTemplate_ = new CMultiDocTemplate(kDrawMenu, RUNTIME_CLASS(CSampleDoc), RUNTIME_CLASS(CMDIChildWnd),
                                          RUNTIME_CLASS(CSampleView));
    drawTemplate_->m_hMenuShared = ::LoadMenu(nullptr, MAKEINTRESOURCE(kDrawMenu));
    app_->AddDocTemplate(drawTemplate_);
}

void CustomizeSampleFixture::MakeFrame()
{
    // Made with new and not deleted in TearDown: an MFC frame window deletes itself when its
    // window is destroyed.
    frame_ = new CSampleCustomizeFrame;
    ASSERT_TRUE(frame_->Create(nullptr, u"Customize sample", WS_OVERLAPPEDWINDOW, CRect(0, 0, 900, 650)));
    app_->m_pMainWnd = frame_;
    frame_->ShowWindow(SW_SHOW);
    frame_->RecalcLayout();
    vesk::display::test::PumpUntilIdle();
}

void CustomizeSampleFixture::RegisterPages()
{
    // RegisterPages and OpenDialog both make the manager if it is missing, so a test can open the
    // dialog with no pages.
    if (!manager_) manager_ = std::make_unique<COXCustomizeManager>();
    for (const SamplePage& entry : SamplePages()) {
        // The vector owns the page and the manager gets a plain pointer. As the vector holds
        // unique pointers, its growth does not move the pages.
        pages_.push_back(entry.make(*this));
        manager_->RegisterPage(pages_.back().get(), entry.id);
    }
}

void CustomizeSampleFixture::OpenDialog()
{
    if (!manager_) manager_ = std::make_unique<COXCustomizeManager>();
    ASSERT_TRUE(manager_->Create(COXCustomizeManager::IDD, frame_));
    manager_->ShowWindow(SW_SHOW);
    vesk::display::test::PumpUntilIdle();
}

void CustomizeSampleFixture::CloseDialog()
{
    if (manager_ && ::IsWindow(manager_->m_hWnd)) manager_->DestroyWindow();
    vesk::display::test::PumpUntilIdle();
}

void CustomizeSampleFixture::TearDown()
{
    CloseDialog();
    manager_.reset();
    // Pages go before the frame: the Toolbars page destroys the toolbars it
    // made and the Commands page lets go of the frame's menus.
    pages_.clear();
    if (frame_ && ::IsWindow(frame_->m_hWnd)) frame_->DestroyWindow();
    if (app_) app_->m_pMainWnd = nullptr;
    vesk::display::test::PumpUntilIdle();
    MSG quit;
    // Closing the main window can leave a quit message in the queue, and the next test in this
    // process could stop on it.
    while (::PeekMessage(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
    // Temporary CWnd objects may still refer to windows that are now destroyed, and the system can
    // give their handles out again.
    CWnd::DeleteTempMap();
    ::RegDeleteTree(HKEY_CURRENT_USER, RegistryPath());
    vesk::gdi::SetImageResourceLookup(nullptr);
    delete app_;
    app_ = nullptr;
}

std::string CustomizeSampleFixture::Snapshot(HWND hwnd, const std::string& name)
{
    const auto folder = std::filesystem::path(VESK_SOURCE_DIR) / "build" / "test" / "snapshots";
    std::filesystem::create_directories(folder);
    const std::string path = (folder / name).string();
    // EXPECT and not ASSERT, which cannot be used in a function that returns a value. The path is
    // returned even when saving failed.
    EXPECT_TRUE(vesk::display::test::SaveWindowPng(hwnd, path)) << path;
    return path;
}

} // namespace customize_sample
