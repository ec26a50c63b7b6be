// The sample MDI program with a menu, a docked toolbar with its bitmap, a
// status bar with indicators and two documents in tiled children, rendered
// headless and on an X server through the GTK back end. Saved to
// build/test/snapshots/mfc_bars_sample.png and mfc_bars_sample_gtk.png for
// a look.
#include "tests/platform/mfc/BarTestSupport.h"
#include "tests/platform/display/XServerFixture.h"

#include "platform/display/GtkDisplay.h"
#include "platform/display/HeadlessTest.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CFile.h"
#include "platform/mfc/afxres.h"
#include "platform/win/commctrl/statusbar.h"
#include "platform/win/commctrl/toolbar.h"
#include "platform/win/mdi.h"
#include "platform/win/menus/menus.h"

#include <gtk/gtk.h>

#include <cairo.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <cstdlib>
#include <filesystem>
#include <memory>

using namespace fwtest;
using namespace bartest;
namespace ht = vesk::display::test;

namespace {

void WriteDocFile(const std::u16string& path, const CString& text)
{
    CFile f(path.c_str(), CFile::modeCreate | CFile::modeWrite);
    CArchive ar(&f, CArchive::store);
    ar << text;
}

std::string SnapshotPath(const std::string& name)
{
    const std::string dirPath = std::string(VESK_SOURCE_DIR) + "/build/test/snapshots";
    std::filesystem::create_directories(dirPath);
    return dirPath + "/" + name;
}

// A shell command run on a thread of its own while this thread pumps, so
// that it can drive our windows; its exit status.
int RunWhilePumping(const std::string& cmd, DWORD timeoutMs = 15000)
{
    std::atomic<bool> done{false};
    int status = -1;
    std::thread t([&] {
        status = std::system(cmd.c_str());
        done.store(true);
    });
    ht::PumpUntil([&] { return done.load(); }, timeoutMs);
    t.join();
    return status;
}

} // namespace

class BarSampleFrame : public MdiFixture {
protected:
    void SetUp() override
    {
        MdiFixture::SetUp();
        RegisterResources(dir.dir_.string());
    }

    // The program's frame: menu, bars, two documents side by side, idle.
    void Build()
    {
        HMENU menu = ::LoadMenu(AfxGetResourceHandle(), MAKEINTRESOURCE(IDR_SAMPLEMENU));
        ASSERT_NE(menu, nullptr);
        ::SetMenu(main->m_hWnd, menu);
        bars = MakeBars(main, true);
        WriteDocFile(dir.Path("first.txt"), u"The first document, in its own MDI child.");
        WriteDocFile(dir.Path("second.note"), u"A second document of another type.");
        ASSERT_NE(Open(dir.Path("first.txt")), nullptr);
        ASSERT_NE(Open(dir.Path("second.note")), nullptr);
        main->MDITile(MDITILE_VERTICAL);
        main->SetMessageText(AFX_IDS_IDLEMESSAGE);
        app->OnIdle(0);
        main->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
        ht::PumpUntilIdle();
    }

    // Checks shared by both renderings: where things are.
    void CheckLayout()
    {
        CRect client;
        main->GetClientRect(&client);
        CRect window;
        main->GetWindowRect(&window);
        CPoint origin(0, 0);
        main->ClientToScreen(&origin);
        EXPECT_GT(origin.y - window.top, ::GetSystemMetrics(SM_CYCAPTION)) << "the menu bar sits above the client";
        const CRect tb = WindowRectIn(bars.toolbar, main);
        const CRect sb = WindowRectIn(bars.status, main);
        const CRect mdi = WindowRectIn(CWnd::FromHandle(main->m_hWndMDIClient), main);
        EXPECT_EQ(tb.top, 0);
        EXPECT_EQ(mdi.top, tb.bottom);
        EXPECT_EQ(mdi.bottom, sb.top);
        EXPECT_EQ(sb.bottom, client.bottom);
        // The children tile the MDI client without overlapping.
        std::vector<CRect> children;
        for (HWND h = ::GetWindow(main->m_hWndMDIClient, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT))
            children.push_back(WindowRectIn(CWnd::FromHandle(h), CWnd::FromHandle(main->m_hWndMDIClient)));
        ASSERT_EQ(children.size(), 2u);
        CRect overlap;
        EXPECT_FALSE(overlap.IntersectRect(&children[0], &children[1]));
        EXPECT_EQ(Narrow(bars.status->GetPaneText(0)), "Ready");
        EXPECT_EQ(Narrow(bars.status->GetPaneText(1)), "Ln 12");
    }

    // Where the first button's picture is, in window coordinates of the frame.
    CPoint FirstButtonCentre()
    {
        CRect r;
        bars.toolbar->GetItemRect(0, &r);
        CPoint c = r.CenterPoint();
        bars.toolbar->ClientToScreen(&c);
        CRect window;
        main->GetWindowRect(&window);
        return CPoint(c.x - window.left, c.y - window.top);
    }

    Bars bars;
};

TEST_F(BarSampleFrame, RendersHeadless)
{
    Build();
    CheckLayout();
    const CPoint c = FirstButtonCentre();
    EXPECT_EQ(ht::WindowPixelAt(main->m_hWnd, c.x, c.y), ImageColor(0));
    const std::string png = SnapshotPath("mfc_bars_sample.png");
    ASSERT_TRUE(ht::SaveWindowPng(main->m_hWnd, png));
    EXPECT_GT(std::filesystem::file_size(png), 1000u);
}

// The same program on an X server (tools/run-tests starts Xvfb and names it
// in VESK_TEST_DISPLAY; without one the test skips).
class BarSampleFrameGtk : public BarSampleFrame {
protected:
    void SetUp() override
    {
        const char* d = std::getenv("VESK_TEST_DISPLAY");
        if (!d || !*d) GTEST_SKIP() << "no X server for display tests (VESK_TEST_DISPLAY unset)";
        turn_ = std::make_unique<XServerTurn>(d);
        setenv("DISPLAY", d, 1);
        setenv("GTK_IM_MODULE", "gtk-im-context-simple", 1);
        setenv("NO_AT_BRIDGE", "1", 1);
        previous_ = vesk::CurrentDisplayBackend();
        ASSERT_TRUE(vesk::InstallGtkDisplayIfAvailable());
        gtk_ = vesk::display::GtkDisplay::Instance();
        ASSERT_NE(gtk_, nullptr);
        vesk::SetDisplayBackend(gtk_);
        BarSampleFrame::SetUp();
    }
    void TearDown() override
    {
        if (!gtk_) return;
        if (app) BarSampleFrame::TearDown();
        ht::PumpUntilIdle();
        vesk::SetDisplayBackend(previous_);
        ::SetCursor(nullptr);
    }

    vesk::display::GtkDisplay* gtk_ = nullptr;
    vesk::DisplayBackend* previous_ = nullptr;
    std::unique_ptr<XServerTurn> turn_;
};

TEST_F(BarSampleFrameGtk, RendersOnTheXServer)
{
    Build();
    ht::PumpUntil([&] {
        GtkWidget* w = gtk_->WidgetOf(main->m_hWnd);
        return w && gtk_widget_get_mapped(w);
    });
    // Let the first exposure paint before reading the screen.
    ht::PumpUntil([] { return false; }, 500);
    CheckLayout();

    CRect window;
    main->GetWindowRect(&window);
    GdkWindow* gw = gtk_widget_get_window(gtk_->WidgetOf(main->m_hWnd));
    ASSERT_NE(gw, nullptr);
    GdkPixbuf* shot = gdk_pixbuf_get_from_window(gw, 0, 0, window.Width(), window.Height());
    ASSERT_NE(shot, nullptr);
    const CPoint c = FirstButtonCentre();
    const int channels = gdk_pixbuf_get_n_channels(shot);
    const guchar* p = gdk_pixbuf_read_pixels(shot) + c.y * gdk_pixbuf_get_rowstride(shot) + c.x * channels;
    EXPECT_EQ(RGB(p[0], p[1], p[2]), ImageColor(0)) << "the toolbar's picture is on the screen";
    cairo_surface_t* png = cairo_image_surface_create(CAIRO_FORMAT_RGB24, window.Width(), window.Height());
    cairo_t* cr = cairo_create(png);
    gdk_cairo_set_source_pixbuf(cr, shot, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    EXPECT_EQ(cairo_surface_write_to_png(png, SnapshotPath("mfc_bars_sample_gtk.png").c_str()), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(png);
    g_object_unref(shot);
}

// A bar standing at the left edge and one floating in its own frame, for a
// look at both shapes.
TEST_F(BarSampleFrame, StandingAndFloatingBarsRenderHeadless)
{
    Build();
    auto* side = new CToolBar;
    side->m_bAutoDelete = TRUE;
    ASSERT_TRUE(side->CreateEx(main, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_LEFT | CBRS_GRIPPER, CRect(2, 2, 2, 2),
                               AFX_IDW_TOOLBAR + 5));
    ASSERT_TRUE(side->LoadToolBar(IDR_SECONDBAR));
    side->SetWindowText(u"Second");
    side->EnableDocking(CBRS_ALIGN_ANY);
    main->DockControlBar(side, AFX_IDW_DOCKBAR_LEFT);
    main->FloatControlBar(bars.toolbar, CPoint(360, 120));
    main->RecalcLayout();
    main->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    CFrameWnd* floating = bars.toolbar->GetParentFrame();
    floating->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    ht::PumpUntilIdle();

    // The side bar's pictures stand in a column; the floating one keeps its row.
    CRect s0, s2;
    side->GetItemRect(0, &s0);
    side->GetItemRect(2, &s2);
    EXPECT_EQ(s0.left, s2.left);
    EXPECT_GT(s2.top, s0.bottom);
    CPoint c = s0.CenterPoint();
    side->MapWindowPoints(main, &c, 1);
    EXPECT_EQ(ht::PixelAt(main->m_hWnd, c.x, c.y), ImageColor(5));
    // The gap between its groups is a line lying across the column.
    CRect s1, sideClient;
    side->GetItemRect(1, &s1);
    side->GetClientRect(&sideClient);
    for (int x : {4, sideClient.Width() / 2, sideClient.Width() - 4}) {
        CPoint p(x, (s1.top + s1.bottom) / 2 - 1);
        side->MapWindowPoints(main, &p, 1);
        EXPECT_EQ(ht::PixelAt(main->m_hWnd, p.x, p.y), ::GetSysColor(COLOR_BTNSHADOW)) << "at x " << x;
    }
    CRect f0;
    bars.toolbar->GetItemRect(0, &f0);
    CPoint fc = f0.CenterPoint();
    bars.toolbar->MapWindowPoints(floating, &fc, 1);
    EXPECT_EQ(ht::PixelAt(floating->m_hWnd, fc.x, fc.y), ImageColor(0));
    CString caption;
    floating->GetWindowText(caption);
    EXPECT_EQ(Narrow(caption), "Standard");

    ASSERT_TRUE(ht::SaveWindowPng(main->m_hWnd, SnapshotPath("mfc_bars_side.png")));
    ASSERT_TRUE(ht::SaveWindowPng(floating->m_hWnd, SnapshotPath("mfc_bars_floating.png")));
}

// Real pointer input on the X server drags the toolbar off its dock bar
// and back: the drag loop runs on the display's own events.
TEST_F(BarSampleFrameGtk, DraggingTheToolbarWithTheRealPointer)
{
    Build();
    ht::PumpUntil([&] {
        GtkWidget* w = gtk_->WidgetOf(main->m_hWnd);
        return w && gtk_widget_get_mapped(w);
    });
    ht::PumpUntil([] { return false; }, 300);
    CToolBar* tb = bars.toolbar;
    CRect inside;
    tb->GetClientRect(&inside);
    CPoint grip(-4, inside.Height() / 2);
    tb->ClientToScreen(&grip);
    CPoint drop(300, 200);
    main->ClientToScreen(&drop);
    auto xy = [](CPoint p) { return std::to_string(p.x) + " " + std::to_string(p.y); };
    const std::string drag = "timeout 10 xdotool mousemove " + xy(grip) + " mousedown 1 mousemove " +
                             xy(CPoint(grip.x + 40, grip.y + 40)) + " sleep 0.2 mousemove " + xy(drop) +
                             " sleep 0.2 mouseup 1";
    ASSERT_EQ(RunWhilePumping(drag), 0);
    ht::PumpUntil([&] { return tb->IsFloating() != FALSE; }, 3000);
    ASSERT_TRUE(tb->IsFloating());
    CFrameWnd* floating = tb->GetParentFrame();
    ht::PumpUntil([&] { return floating->IsWindowVisible() != FALSE; }, 3000);
    EXPECT_TRUE(floating->IsWindowVisible());

    // Back by its caption to the top edge.
    CPoint caption(20, -6);
    floating->ClientToScreen(&caption);
    CPoint top(300, 0);
    main->ClientToScreen(&top);
    const std::string back = "timeout 10 xdotool mousemove " + xy(caption) + " mousedown 1 mousemove " +
                             xy(CPoint(caption.x + 10, caption.y + 10)) + " sleep 0.2 mousemove " + xy(top) +
                             " sleep 0.2 mouseup 1";
    ASSERT_EQ(RunWhilePumping(back), 0);
    ht::PumpUntil([&] { return !tb->IsFloating(); }, 3000);
    EXPECT_FALSE(tb->IsFloating());
    EXPECT_EQ(tb->m_pDockBar, main->GetControlBar(AFX_IDW_DOCKBAR_TOP));
}
