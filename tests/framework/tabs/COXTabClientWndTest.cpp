// Attaching the window tabs to an MDI frame and detaching them, with other
// procedures subclassed on the MDI client before or after; where the tabs
// and the MDI client are placed in each style; the tab state kept in the
// profile, bad values in it included.
#include "tests/framework/tabs/SampleMdiFrame.h"

#include "platform/mfc/CException.h"

using namespace tabtest;
namespace dt = vesk::display::test;

namespace {

class TabClientTest : public SampleMdiFixture {
protected:
    COXTabWorkspace& Ws() { return tabs_.m_workspace; }
    void OpenThree()
    {
        for (const char16_t* name : {u"A.txt", u"B.txt", u"C.txt"}) children_.push_back(OpenChild(name));
    }
    // A rectangle of a child window in the frame's client coordinates.
    CRect InFrame(HWND hwnd)
    {
        CRect rect;
        ::GetWindowRect(hwnd, &rect);
        ::MapWindowPoints(nullptr, frame_->m_hWnd, reinterpret_cast<POINT*>(&rect), 2);
        return rect;
    }
    void WriteProfile(const char16_t* key, const char16_t* value)
    {
        app_->WriteProfileString(u"Tabs", key, value);
    }
    int ReadProfile(const char16_t* key) { return static_cast<int>(app_->GetProfileInt(u"Tabs", key, -12345)); }
    std::vector<CSampleChild*> children_;
};

// A procedure subclassed on the MDI client after the tab client.
WNDPROC g_laterNext = nullptr;
int g_laterCount = 0;
LRESULT CALLBACK LaterProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_MDIACTIVATE) ++g_laterCount;
    return ::CallWindowProc(g_laterNext, hwnd, msg, wParam, lParam);
}

} // namespace

TEST_F(TabClientTest, AttachIsRefusedAndLeavesTheClientDetached)
{
    OpenThree();
    // A frame object whose window is gone.
    CMDIFrameWnd dead;
    HWND gone = ::CreateWindowEx(0, u"STATIC", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ::DestroyWindow(gone);
    dead.m_hWnd = gone;
    EXPECT_FALSE(tabs_.Attach(&dead, TCS_BOTTOM));
    dead.m_hWnd = nullptr;
    CMDIFrameWnd never;
    EXPECT_FALSE(tabs_.Attach(&never, TCS_BOTTOM));
    EXPECT_FALSE(tabs_.Attach(nullptr, TCS_BOTTOM));
    EXPECT_FALSE(tabs_.IsAttached());
    EXPECT_EQ(Ws().m_hWnd, nullptr);

    // The MDI client already belongs to another framework window object.
    ASSERT_TRUE(tabs_.Attach(frame_, TCS_BOTTOM));
    EXPECT_FALSE(tabs_.Attach(frame_, TCS_BOTTOM)) << "already attached";
    COXTabClientWnd second;
    EXPECT_FALSE(second.Attach(frame_, TCS_BOTTOM));
    EXPECT_FALSE(second.IsAttached());
    EXPECT_EQ(second.m_workspace.m_hWnd, nullptr);
    ASSERT_TRUE(tabs_.Detach());
    EXPECT_FALSE(tabs_.Detach()) << "not attached";
    CWnd owner;
    ASSERT_TRUE(owner.SubclassWindow(frame_->m_hWndMDIClient));
    EXPECT_FALSE(tabs_.Attach(frame_, TCS_BOTTOM));
    EXPECT_FALSE(tabs_.IsAttached());
    EXPECT_EQ(::GetDlgItem(frame_->m_hWnd, COXTabWorkspace::kControlId), nullptr);
    owner.UnsubclassWindow();
    // Attached again, every visible child has its tab once more.
    ASSERT_TRUE(tabs_.Attach(frame_, TCS_BOTTOM));
    EXPECT_EQ(TabTexts(), "A.txt|B.txt|C.txt");
    EXPECT_EQ(Ws().m_nBorder, 1);
    EXPECT_EQ(Ws().GetDlgCtrlID(), static_cast<int>(COXTabWorkspace::kControlId));
    EXPECT_EQ(Ws().GetParent(), frame_);
}

TEST_F(TabClientTest, TheClientChainsWithARawSubclassInEitherOrder)
{
    OpenThree();
    // The fixture's counting procedure came before the tab client.
    ASSERT_TRUE(tabs_.Attach(frame_, TCS_BOTTOM));
    int before = Activations();
    frame_->MDIActivate(children_[0]);
    EXPECT_EQ(Activations(), before + 1);
    EXPECT_EQ(Ws().GetCurSel(), 0) << "the tab client saw the activation too";

    // Another one after it: all three run.
    g_laterCount = 0;
    g_laterNext = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtr(frame_->m_hWndMDIClient, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&LaterProc)));
    before = Activations();
    frame_->MDIActivate(children_[1]);
    EXPECT_EQ(g_laterCount, 1);
    EXPECT_EQ(Activations(), before + 1);
    EXPECT_EQ(Ws().GetCurSel(), 1);
    // Detached under the later procedure, the chain still holds and the
    // client still works; attaching again takes up the tabs.
    ASSERT_TRUE(tabs_.Detach());
    EXPECT_EQ(::GetWindowLongPtr(frame_->m_hWndMDIClient, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&LaterProc));
    before = Activations();
    frame_->MDIActivate(children_[2]);
    EXPECT_EQ(frame_->MDIGetActive(), children_[2]);
    EXPECT_EQ(g_laterCount, 2);
    EXPECT_EQ(Activations(), before + 1);
    ASSERT_TRUE(tabs_.Attach(frame_, TCS_BOTTOM));
    frame_->MDIActivate(children_[0]);
    EXPECT_EQ(g_laterCount, 3);
    EXPECT_EQ(Ws().GetCurSel(), Ws().IndexOfWindow(children_[0]->m_hWnd));
    // A child destroyed goes from the tabs through the whole chain.
    children_[1]->MDIDestroy();
    dt::PumpUntilIdle();
    EXPECT_EQ(Ws().GetEntryCount(), 2);
    tabs_.Detach();
    ::SetWindowLongPtr(frame_->m_hWndMDIClient, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_laterNext));
}

TEST_F(TabClientTest, TheMdiClientLiesInsideTheTabsDisplayAreaInEveryStyle)
{
    const struct {
        const char* name;
        DWORD style;
        bool tabsBelow; // the tabs under the MDI client, else above it
    } cases[] = {
        {"top", 0, false},
        {"bottom", TCS_BOTTOM, true},
        {"several rows at the bottom", TCS_BOTTOM | TCS_MULTILINE | TCS_SCROLLOPPOSITE, true},
        {"buttons", TCS_BUTTONS, false},
        {"buttons at the bottom", TCS_BUTTONS | TCS_BOTTOM, true},
    };
    OpenThree();
    for (const auto& c : cases) {
        ASSERT_TRUE(tabs_.Attach(frame_, c.style)) << c.name;
        dt::PumpUntilIdle();
        const CRect tabs = InFrame(Ws().m_hWnd);
        const CRect client = InFrame(frame_->m_hWndMDIClient);
        CRect frameClient;
        frame_->GetClientRect(&frameClient);
        EXPECT_EQ(tabs, frameClient) << c.name << ": the tabs take the frame's client area";
        EXPECT_GE(client.left, tabs.left + 1) << c.name;
        EXPECT_LE(client.right, tabs.right - 1) << c.name;
        EXPECT_GE(client.top, tabs.top + 1) << c.name;
        EXPECT_LE(client.bottom, tabs.bottom - 1) << c.name;
        EXPECT_GT(client.Height(), frameClient.Height() / 2) << c.name;
        for (int i = 0; i < Ws().GetItemCount(); ++i) {
            CRect item;
            Ws().GetItemRect(i, &item);
            Ws().ClientToScreen(&item);
            ::MapWindowPoints(nullptr, frame_->m_hWnd, reinterpret_cast<POINT*>(&item), 2);
            CRect overlap;
            EXPECT_FALSE(overlap.IntersectRect(&item, &client)) << c.name << ": tab " << i << " under the client";
            if (c.tabsBelow) EXPECT_GE(item.top, client.bottom) << c.name;
            else EXPECT_LE(item.bottom, client.top) << c.name;
        }
        ASSERT_TRUE(tabs_.Detach());
        // Detached, the MDI client has the frame's client area back.
        EXPECT_EQ(InFrame(frame_->m_hWndMDIClient), frameClient) << c.name;
    }
}

TEST_F(TabClientTest, TheStateRoundTripsThroughTheProfile)
{
    OpenThree();
    // Detached: nothing to attach to when the profile asks for tabs.
    EXPECT_TRUE(tabs_.SaveState(u"Tabs"));
    EXPECT_EQ(ReadProfile(u"IsAttached"), 0);
    EXPECT_EQ(ReadProfile(u"Offset"), 5);
    EXPECT_EQ(ReadProfile(u"Style"), 579);
    WriteProfile(u"IsAttached", u"1");
    EXPECT_FALSE(tabs_.LoadState(u"Tabs"));
    WriteProfile(u"IsAttached", u"0");
    EXPECT_TRUE(tabs_.LoadState(u"Tabs"));
    EXPECT_FALSE(tabs_.IsAttached());

    ASSERT_TRUE(tabs_.Attach(frame_, TCS_BOTTOM));
    const DWORD attachedStyle = Ws().GetStyle();
    ASSERT_TRUE(tabs_.SaveState(u"Tabs"));
    EXPECT_EQ(ReadProfile(u"IsAttached"), 1);
    EXPECT_EQ(ReadProfile(u"Offset"), 1);
    EXPECT_EQ(static_cast<DWORD>(ReadProfile(u"Style")), attachedStyle);
    // Loading what was saved changes nothing: the same control stays.
    const HWND control = Ws().m_hWnd;
    EXPECT_TRUE(tabs_.LoadState(u"Tabs"));
    EXPECT_EQ(Ws().m_hWnd, control);
    // Another style and offset: attached again with them.
    WriteProfile(u"Style", u"256"); // buttons
    WriteProfile(u"Offset", u"3");
    EXPECT_TRUE(tabs_.LoadState(u"Tabs"));
    EXPECT_TRUE(tabs_.IsAttached());
    EXPECT_TRUE(Ws().GetStyle() & TCS_BUTTONS);
    EXPECT_EQ(Ws().m_nBorder, 3);
    EXPECT_EQ(TabTexts(), "A.txt|B.txt|C.txt");
    ASSERT_TRUE(tabs_.SaveState(u"Tabs"));
    EXPECT_EQ(ReadProfile(u"Offset"), 3);
    EXPECT_TRUE(static_cast<DWORD>(ReadProfile(u"Style")) & TCS_BUTTONS);
    // Asked to detach.
    WriteProfile(u"IsAttached", u"0");
    EXPECT_TRUE(tabs_.LoadState(u"Tabs"));
    EXPECT_FALSE(tabs_.IsAttached());
}

TEST_F(TabClientTest, BadStyleAndOffsetValuesGiveTheDefaultsAndVisibleTabs)
{
    const struct {
        const char16_t* style;
        const char16_t* offset;
        int border;
    } cases[] = {
        {nullptr, nullptr, 5}, {u"", u"", 5},           {u"tabs", u"wide", 5}, {u"-5", u"-5", 5},
        {u"100000", u"100000", 5}, {u"4294967295", u"2", 2}, {u"579", u"0", 0},
    };
    OpenThree();
    for (const auto& c : cases) {
        ASSERT_TRUE(tabs_.Attach(frame_, TCS_BOTTOM));
        app_->WriteProfileString(u"Tabs", nullptr, nullptr);
        WriteProfile(u"IsAttached", u"1");
        if (c.style) WriteProfile(u"Style", c.style);
        if (c.offset) WriteProfile(u"Offset", c.offset);
        const std::string label = c.style ? vesk::Utf16ToUtf8(c.style) : "absent";
        EXPECT_TRUE(tabs_.LoadState(u"Tabs")) << label;
        ASSERT_TRUE(tabs_.IsAttached()) << label;
        EXPECT_EQ(Ws().m_nBorder, c.border) << label;
        EXPECT_TRUE(Ws().IsWindowVisible()) << label;
        const DWORD style = Ws().GetStyle();
        EXPECT_EQ(style & (WS_POPUP | WS_DISABLED | WS_MINIMIZE), 0u) << label;
        EXPECT_TRUE(style & WS_CHILD) << label;
        CRect client;
        ::GetClientRect(frame_->m_hWndMDIClient, &client);
        EXPECT_FALSE(client.IsRectEmpty()) << label;
        EXPECT_GT(Ws().GetItemCount(), 0) << label;
        ASSERT_TRUE(tabs_.Detach());
    }
}

TEST_F(TabClientTest, LoadingTheStateReportsAnAttachThatFails)
{
    OpenThree();
    ASSERT_TRUE(tabs_.Attach(frame_, TCS_BOTTOM));
    WriteProfile(u"IsAttached", u"1");
    WriteProfile(u"Style", u"0");
    WriteProfile(u"Offset", u"2");
    // While the tabs are away another window object takes the MDI client.
    CWnd thief;
    frame_->onNextLayout = [&] { thief.SubclassWindow(frame_->m_hWndMDIClient); };
    EXPECT_FALSE(tabs_.LoadState(u"Tabs"));
    EXPECT_FALSE(tabs_.IsAttached());
    EXPECT_EQ(::GetDlgItem(frame_->m_hWnd, COXTabWorkspace::kControlId), nullptr);
    thief.UnsubclassWindow();
}

TEST_F(TabClientTest, ATabWindowOutsideTheTabsIsAnInvalidArgument)
{
    OpenThree();
    ASSERT_TRUE(tabs_.Attach(frame_, TCS_BOTTOM));
    EXPECT_EQ(tabs_.GetTabWindow(1), children_[1]);
    for (int index : {-1, 3, 100}) {
        bool thrown = false;
        try {
            tabs_.GetTabWindow(index);
        } catch (CInvalidArgException* e) {
            thrown = true;
            e->Delete();
        }
        EXPECT_TRUE(thrown) << index;
    }
}

TEST_F(TabClientTest, HidingTheMdiClientTakesTheTabsOutOfTheLayout)
{
    OpenThree();
    ASSERT_TRUE(tabs_.Attach(frame_, TCS_BOTTOM));
    ::ShowWindow(frame_->m_hWndMDIClient, SW_HIDE);
    EXPECT_FALSE(Ws().GetStyle() & WS_VISIBLE);
    ::ShowWindow(frame_->m_hWndMDIClient, SW_SHOW);
    EXPECT_TRUE(Ws().GetStyle() & WS_VISIBLE);
    frame_->RecalcLayout();
    EXPECT_TRUE(Ws().IsWindowVisible());
}

TEST_F(TabClientTest, TheMdiClientLiesBesideTheTabsDownEitherSide)
{
    const struct {
        const char* name;
        DWORD style;
        bool right; // the tabs right of the MDI client, else left of it
    } cases[] = {
        {"left", TCS_VERTICAL | TCS_MULTILINE, false},
        {"right", TCS_VERTICAL | TCS_MULTILINE | TCS_RIGHT, true},
        {"buttons on the left", TCS_VERTICAL | TCS_BUTTONS, false},
        {"buttons on the right", TCS_VERTICAL | TCS_BUTTONS | TCS_RIGHT, true},
    };
    OpenThree();
    for (const auto& c : cases) {
        ASSERT_TRUE(tabs_.Attach(frame_, c.style)) << c.name;
        dt::PumpUntilIdle();
        const CRect tabs = InFrame(Ws().m_hWnd);
        const CRect client = InFrame(frame_->m_hWndMDIClient);
        CRect frameClient;
        frame_->GetClientRect(&frameClient);
        EXPECT_EQ(tabs, frameClient) << c.name << ": the tabs take the frame's client area";
        EXPECT_EQ(Ws().GetStyle() & (TCS_VERTICAL | TCS_RIGHT), c.style & (TCS_VERTICAL | TCS_RIGHT)) << c.name;
        // The client is as high as the tabs less the borders, and keeps the
        // frame's width less one column of tabs.
        EXPECT_GE(client.top, tabs.top + 1) << c.name;
        EXPECT_LE(client.bottom, tabs.bottom - 1) << c.name;
        EXPECT_GT(client.Height(), tabs.Height() - 20) << c.name;
        EXPECT_GT(client.Width(), frameClient.Width() / 2) << c.name;
        ASSERT_EQ(Ws().GetItemCount(), 3) << c.name;
        int inner = c.right ? tabs.right : tabs.left; // the tabs' edge toward the client
        for (int i = 0; i < Ws().GetItemCount(); ++i) {
            CRect item;
            Ws().GetItemRect(i, &item);
            Ws().ClientToScreen(&item);
            ::MapWindowPoints(nullptr, frame_->m_hWnd, reinterpret_cast<POINT*>(&item), 2);
            EXPECT_GT(item.Height(), item.Width()) << c.name << ": tab " << i << " runs down the side";
            CRect overlap;
            EXPECT_FALSE(overlap.IntersectRect(&item, &client)) << c.name << ": tab " << i << " under the client";
            if (c.right) {
                EXPECT_GE(item.left, client.right) << c.name;
                inner = std::min<int>(inner, item.left);
            } else {
                EXPECT_LE(item.right, client.left) << c.name;
                inner = std::max<int>(inner, item.right);
            }
            // A tab is found where it is drawn.
            TCHITTESTINFO hit{};
            hit.pt = item.CenterPoint();
            ::MapWindowPoints(frame_->m_hWnd, Ws().m_hWnd, &hit.pt, 1);
            EXPECT_EQ(Ws().HitTest(&hit), i) << c.name;
        }
        // No strip is left between the tabs and the client, nor is the
        // column's room taken twice; the far side keeps only the borders.
        const int gap = c.right ? inner - client.right : client.left - inner;
        EXPECT_GE(gap, 0) << c.name;
        EXPECT_LE(gap, 8) << c.name;
        const int far = c.right ? client.left - tabs.left : tabs.right - client.right;
        EXPECT_LE(far, 10) << c.name;
        ASSERT_TRUE(tabs_.Detach());
        EXPECT_EQ(InFrame(frame_->m_hWndMDIClient), frameClient) << c.name;
    }
}

TEST_F(TabClientTest, SnapshotsOfTheTabsDownEitherSide)
{
    const struct {
        const char* name;
        DWORD style;
    } styles[] = {
        {"tabs-left.png", TCS_VERTICAL | TCS_MULTILINE},
        {"tabs-right.png", TCS_VERTICAL | TCS_MULTILINE | TCS_RIGHT},
    };
    for (const char16_t* name : {u"alpha.txt", u"beta.cpp", u"gamma.html"}) children_.push_back(OpenChild(name));
    for (const auto& s : styles) {
        ASSERT_TRUE(tabs_.Attach(frame_, s.style)) << s.name;
        frame_->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME);
        dt::PumpUntilIdle();
        EXPECT_TRUE(Ws().IsWindowVisible()) << s.name;
        CRect client;
        ::GetClientRect(frame_->m_hWndMDIClient, &client);
        EXPECT_GT(client.Width(), 300) << s.name;
        EXPECT_GT(client.Height(), 150) << s.name;
        // The selected tab's black label is turned to run down the tab.
        CRect selected;
        ASSERT_TRUE(Ws().GetItemRect(Ws().GetCurSel(), &selected)) << s.name;
        CRect ink(selected.right, selected.bottom, selected.left, selected.top);
        for (int y = selected.top; y < selected.bottom; ++y)
            for (int x = selected.left; x < selected.right; ++x)
                if (dt::PixelAt(Ws().m_hWnd, x, y) == RGB(0, 0, 0))
                    ink = CRect(std::min<int>(ink.left, x), std::min<int>(ink.top, y), std::max<int>(ink.right, x + 1),
                                std::max<int>(ink.bottom, y + 1));
        ASSERT_LT(ink.left, ink.right) << s.name << ": the label is drawn";
        EXPECT_GT(ink.Height(), 3 * ink.Width()) << s.name;
        std::printf("snapshot: %s\n", Snapshot(frame_->m_hWnd, s.name).c_str());
        ASSERT_TRUE(tabs_.Detach());
    }
}
