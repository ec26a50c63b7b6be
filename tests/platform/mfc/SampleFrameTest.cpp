// A small MDI program rendered headless: a bar at the top and a message
// bar at the bottom laid out by RecalcLayout, two documents in tiled MDI
// children. Saved to build/test/snapshots/mfc_mdi_sample.png for a look.
#include "tests/platform/mfc/FrameworkTestSupport.h"

#include "platform/display/HeadlessTest.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CFile.h"
#include "platform/win/mdi.h"

#include <filesystem>
#include <fstream>

using namespace fwtest;

namespace {

// A bar that takes a strip of its frame through WM_SIZEPARENT and paints
// its text; the message bar is the one with AFX_IDW_STATUS_BAR.
class CStripBar : public CWnd {
public:
    bool top = true;
    int height = 24;
    COLORREF color = RGB(220, 220, 220);
    void PostNcDestroy() override { delete this; }

protected:
    afx_msg LRESULT OnSizeParent(WPARAM, LPARAM lParam)
    {
        auto* layout = reinterpret_cast<AFX_SIZEPARENTPARAMS*>(lParam);
        CRect r = layout->rect;
        if (top) {
            r.bottom = r.top + height;
            layout->rect.top += height;
        } else {
            r.top = r.bottom - height;
            layout->rect.bottom -= height;
        }
        AfxRepositionWindow(layout, m_hWnd, &r);
        return 0;
    }
    afx_msg void OnPaint()
    {
        CPaintDC dc(this);
        CRect rc;
        GetClientRect(&rc);
        dc.FillSolidRect(&rc, color);
        dc.Draw3dRect(&rc, RGB(255, 255, 255), RGB(128, 128, 128));
        CString text;
        GetWindowText(text);
        dc.SetBkMode(TRANSPARENT);
        rc.DeflateRect(6, 0);
        dc.DrawText(text, &rc, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    }
    afx_msg LRESULT OnSetText(WPARAM, LPARAM)
    {
        const LRESULT r = Default();
        Invalidate();
        return r;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CStripBar, CWnd)
    ON_MESSAGE(WM_SIZEPARENT, OnSizeParent)
    ON_WM_PAINT()
    ON_MESSAGE(WM_SETTEXT, OnSetText)
END_MESSAGE_MAP()

void WriteDocFile(const std::u16string& path, const CString& text)
{
    CFile f(path.c_str(), CFile::modeCreate | CFile::modeWrite);
    CArchive ar(&f, CArchive::store);
    ar << text;
}

} // namespace

class SampleFrameTest : public MdiFixture {};

TEST_F(SampleFrameTest, TwoChildrenWithBarsRenderHeadless)
{
    using namespace vesk::display::test;
    auto* toolbar = new CStripBar;
    ASSERT_TRUE(toolbar->Create(nullptr, u"File  Edit  View  Window", WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), main,
                                AFX_IDW_TOOLBAR));
    auto* status = new CStripBar;
    status->top = false;
    status->color = RGB(200, 210, 230);
    ASSERT_TRUE(status->Create(nullptr, u"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), main, AFX_IDW_STATUS_BAR));
    main->RecalcLayout();

    WriteDocFile(dir.Path("first.txt"), u"The first document, in its own MDI child.");
    WriteDocFile(dir.Path("second.note"), u"A second document of another type.");
    ASSERT_NE(Open(dir.Path("first.txt")), nullptr);
    ASSERT_NE(Open(dir.Path("second.note")), nullptr);
    main->MDITile(MDITILE_VERTICAL);
    main->SetMessageText(u"Ready");
    PumpUntilIdle();

    // Layout: the bars at the edges, the MDI client between them.
    CRect client, bar, mdi, st;
    main->GetClientRect(&client);
    toolbar->GetWindowRect(&bar);
    status->GetWindowRect(&st);
    ::GetWindowRect(main->m_hWndMDIClient, &mdi);
    main->ScreenToClient(&bar);
    main->ScreenToClient(&st);
    main->ScreenToClient(&mdi);
    EXPECT_EQ(bar, CRect(0, 0, client.right, 24));
    EXPECT_EQ(st, CRect(0, client.bottom - 24, client.right, client.bottom));
    EXPECT_EQ(mdi, CRect(0, 24, client.right, client.bottom - 24));
    CString text;
    status->GetWindowText(text);
    EXPECT_EQ(Narrow(text), "Ready");

    // Two children side by side, the second active.
    HWND first = nullptr, second = nullptr;
    for (HWND h = ::GetWindow(main->m_hWndMDIClient, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
        CString t;
        CWnd::FromHandle(h)->GetWindowText(t);
        if (Narrow(t) == "first.txt") first = h;
        if (Narrow(t) == "second.note") second = h;
    }
    ASSERT_TRUE(first && second);
    EXPECT_EQ(main->MDIGetActive()->m_hWnd, second);
    CRect r1, r2;
    ::GetWindowRect(first, &r1);
    ::GetWindowRect(second, &r2);
    EXPECT_EQ(r1.top, r2.top);
    EXPECT_NE(r1.left, r2.left);
    CString title;
    main->GetWindowText(title);
    EXPECT_EQ(Narrow(title), "second.note - Vesk");

    // The views painted white with their text; the MDI client shows between.
    CWnd* view = CWnd::FromHandle(::GetDlgItem(second, AFX_IDW_PANE_FIRST));
    ASSERT_NE(view, nullptr);
    CRect vr;
    view->GetWindowRect(&vr);
    main->ScreenToClient(&vr);
    EXPECT_EQ(PixelAt(main->m_hWnd, vr.right - 4, vr.bottom - 4), RGB(255, 255, 255));
    EXPECT_EQ(PixelAt(main->m_hWnd, 3, 10), RGB(220, 220, 220));

    // Ctrl+F6 goes to the other child.
    KeyDown(VK_CONTROL);
    Press(VK_F6);
    KeyUp(VK_CONTROL);
    // Through the application's own loop step, which translates MDI keys.
    MSG msg;
    while (::PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE) && msg.message != WM_QUIT) app->PumpMessage();
    EXPECT_EQ(main->MDIGetActive()->m_hWnd, first);

    const std::string dirPath = std::string(VESK_SOURCE_DIR) + "/build/test/snapshots";
    std::filesystem::create_directories(dirPath);
    const std::string png = dirPath + "/mfc_mdi_sample.png";
    ASSERT_TRUE(SaveWindowPng(main->m_hWnd, png));
    EXPECT_GT(std::filesystem::file_size(png), 1000u);
}
