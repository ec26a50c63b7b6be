// The size-dock MDI frame in the sample program: the bars' sizes and places
// kept in the profile and a damaged section refused whole, the frame's close
// and its commands, and a docked child served before the frame.
#include "tests/framework/docking/SampleDockFrame.h"

#include "app/shell/AppFolders.h"
#include "app/shell/CEditorsModule.h"
#include "framework/docking/COXMDIChildWndSizeDock.h"

#include "platform/display/HeadlessTest.h"
#include "platform/mfc/CDockState.h"

#include <fstream>
#include <sstream>

namespace ht = vesk::display::test;
using namespace dockfix;

namespace {

constexpr LPCTSTR kSection = u"Layout";

// A file that does not exist gives an empty string, so a search for a log line in it simply fails
// instead of raising an error.
std::string ReadAll(const std::filesystem::path& p)
{
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Two letters a byte, as the profile keeps binary data.
CString Letters(const std::vector<BYTE>& bytes)
{
    // The low four bits come first, each half counted from 'A': the byte 0x1C becomes "MB", and
    // 0x01 becomes "BA".
    CString s;
    for (BYTE b : bytes) {
        s += static_cast<char16_t>(u'A' + (b & 0xF));
        s += static_cast<char16_t>(u'A' + (b >> 4));
    }
    return s;
}

// Each value becomes four bytes, lowest first: 40000 (0x9C40) gives 40 9C 00 00, and -5 gives FB
// FF FF FF. The cast to unsigned keeps the shifts well defined for negative values. Seven values
// make the 28 bytes of a whole entry.
std::vector<BYTE> Sizes(std::initializer_list<int32_t> values)
{
    std::vector<BYTE> out;
    for (int32_t v : values)
        for (int k = 0; k < 4; ++k) out.push_back(static_cast<BYTE>(static_cast<uint32_t>(v) >> (8 * k)));
    return out;
}

// Points the program's log at a scratch file for the length of each test, so that a refusal can be
// checked by its log line. The path is a global and must be put back for the tests that follow.
class SizeDockFrameTest : public SampleDockFrame {
protected:
    void SetUp() override
    {
        SampleDockFrame::SetUp();
        savedLog = g_logPath;
        g_logPath = CString(Utf16(scratch / "test.log").c_str());
    }
    void TearDown() override
    {
        g_logPath = savedLog;
        SampleDockFrame::TearDown();
    }

    // Bars are looked up by id and not by member, so the same call works on a second frame with
    // other bar objects. A bar that is not there adds an empty rectangle, which keeps the
    // positions in two lists comparable.
    std::vector<CRect> BarRects(COXMDIFrameWndSizeDock* f)
    {
        std::vector<CRect> rects;
        for (UINT id : {ID_BAR_OUTPUT, ID_BAR_INFO, ID_BAR_WORKSPACE, ID_BAR_TOOLS}) {
            CControlBar* bar = f->GetControlBar(id);
            rects.push_back(bar ? RectIn(bar, f) : CRect());
        }
        return rects;
    }

    CString savedLog;
};

TEST_F(SizeDockFrameTest, SavedSizesAndPlacesComeBackInAFreshFrame)
{
    Build();
    // The Info panel moves to the left side, under Workspace.
    frame->DockControlBar(&info, AFX_IDW_DOCKBAR_LEFT);
    frame->RecalcLayout();
    ht::PumpUntilIdle();
    EXPECT_EQ(info.m_pDockBar, DockBar(AFX_IDW_DOCKBAR_LEFT));
    EXPECT_EQ(RectIn(&info, frame).Width(), info.m_sizeVert.cx) << "docked left at its vertical size";
    // Set on the member without floating the panel, so the saved pair must come from m_sizeFloat
    // itself.
    info.m_sizeFloat = CSize(300, 200);
    frame->SaveSizeBarState(kSection);

    // Seven values, little-endian, and the version.
    LPBYTE data = nullptr;
    UINT bytes = 0;
    // The entry is named by the bar's id in decimal. The buffer is allocated for the caller, who
    // frees it with delete[] once the values are read.
    ASSERT_TRUE(ReadProfileBinary(kSection, u"BarSize_28418", &data, &bytes)); // ID_BAR_INFO
    ASSERT_EQ(bytes, 28u);
    // Puts value i together from bytes 4i to 4i+3, lowest first: 300 is stored as 2C 01 00 00. The
    // order is floating size, horizontal size, vertical size and then the MDI flag, which is 0 for
    // a bar that is docked.
    auto at = [&](int i) {
        return static_cast<int>(data[4 * i] | data[4 * i + 1] << 8 | data[4 * i + 2] << 16 | data[4 * i + 3] << 24);
    };
    EXPECT_EQ(CSize(at(0), at(1)), CSize(300, 200));
    EXPECT_EQ(CSize(at(2), at(3)), info.m_sizeHorz);
    EXPECT_EQ(CSize(at(4), at(5)), info.m_sizeVert);
    EXPECT_EQ(at(6), 0);
    delete[] data;
    EXPECT_EQ(app->GetProfileInt(kSection, u"Version", 0), 2u);
    // The dock state names the left dock bar with Info in it.
    CDockState state;
    state.LoadState(kSection);
    bool infoOnLeft = false;
    for (const auto& bi : state.m_arrBarInfo)
        if (bi->m_nBarID == AFX_IDW_DOCKBAR_LEFT)
            for (UINT id : bi->m_arrBarID) infoOnLeft = infoOnLeft || id == ID_BAR_INFO;
    EXPECT_TRUE(infoOnLeft);

    // Everything to be compared is copied before the first frame goes, since the layout can no
    // longer be measured afterwards.
    const std::vector<CRect> saved = BarRects(frame);
    const CSize outputHorz = output.m_sizeHorz, infoVert = info.m_sizeVert, infoFloat = info.m_sizeFloat;
    frame->DestroyWindow();
    // The application still points at the destroyed frame and must forget it before another is
    // made.
    app->m_pMainWnd = nullptr;
    ht::PumpUntilIdle();

    // A fresh frame built the first way, then the saved state.
    CToolBar tb2;
    // These bars are locals, so the second frame has to be destroyed before the test returns;
    // otherwise it would outlive the bars it refers to.
    CSamplePanel output2, info2, workspace2;
    frame = MakeFrame();
    // Bars with the same ids must exist before the state is loaded: the saved docking names bars
    // by id, and an entry for a bar the frame lacks is refused.
    AddBars(frame, tb2, output2, info2, workspace2);
    frame->ShowWindow(SW_SHOW);
    ht::PumpUntilIdle();
    ASSERT_TRUE(frame->LoadSizeBarState(kSection));
    ht::PumpUntilIdle();
    EXPECT_EQ(BarRects(frame), saved);
    EXPECT_EQ(output2.m_sizeHorz, outputHorz);
    EXPECT_EQ(info2.m_sizeVert, infoVert);
    EXPECT_EQ(info2.m_sizeFloat, infoFloat);
    frame->DestroyWindow();
    app->m_pMainWnd = nullptr;
    ht::PumpUntilIdle();
}

TEST_F(SizeDockFrameTest, ADamagedSectionIsRefusedWholeAndTheLayoutStays)
{
    Build();
    frame->SaveSizeBarState(kSection);
    // Shows that the entry really exists under this name, so the cases below damage something that
    // was saved rather than add a stray value.
    const CString good = app->GetProfileString(kSection, u"BarSize_28417", nullptr); // ID_BAR_OUTPUT
    ASSERT_FALSE(good.IsEmpty());
    struct Case {
        const char* name;
        std::function<void()> damage;
    };
    const Case cases[] = {
        {"version 1", [&] { app->WriteProfileInt(kSection, u"Version", 1); }},
        {"no version", [&] { app->WriteProfileString(kSection, u"Version", nullptr); }},
        {"27 bytes",
         [&] { app->WriteProfileString(kSection, u"BarSize_28417", Letters(std::vector<BYTE>(27, 1))); }},
        {"40 bytes",
         [&] { app->WriteProfileString(kSection, u"BarSize_28417", Letters(std::vector<BYTE>(40, 1))); }},
        {"a size out of range",
         [&] {
             // Only the third value, the horizontal width, is beyond the limit; the length is a
             // correct 28 bytes. The refusal must therefore come from checking the values and not
             // from the size of the entry.
             app->WriteProfileString(kSection, u"BarSize_28417", Letters(Sizes({10, 10, 40000, 150, 150, 400, 0})));
         }},
        {"a negative size",
         [&] { app->WriteProfileString(kSection, u"BarSize_28417", Letters(Sizes({10, 10, -5, 150, 150, 400, 0}))); }},
        {"an MDI flag of 2",
         [&] { app->WriteProfileString(kSection, u"BarSize_28417", Letters(Sizes({10, 10, 50, 150, 150, 400, 2}))); }},
        {"not two letters a byte", [&] { app->WriteProfileString(kSection, u"BarSize_28417", u"ABCDXYZ!"); }},
        {"an odd number of letters", [&] { app->WriteProfileString(kSection, u"BarSize_28417", u"ABC"); }},
        {"a dock entry naming a missing bar", [&] {
             // The size entries stay valid here and only the docking part is wrong. As the sizes
             // must not change either, both parts have to be checked before anything is applied.
             CString key;
             key.Format(u"%s-Bar0", kSection);
             app->WriteProfileInt(key, u"BarID", 0x6FFF);
         }},
    };
    for (const Case& c : cases) {
        // Saving again replaces what the previous case damaged, so each case has a single fault.
        frame->SaveSizeBarState(kSection);
        // What the bars were given after the save must stay.
        output.m_sizeHorz.cy += 20;
        frame->RecalcLayout();
        ht::PumpUntilIdle();
        const std::vector<CRect> before = BarRects(frame);
        const CSize sizeBefore = output.m_sizeHorz;
        // Without this, a "refused" line from the previous case would satisfy the check for this
        // one.
        std::filesystem::remove(scratch / "test.log");
        c.damage();
        EXPECT_FALSE(frame->LoadSizeBarState(kSection)) << c.name;
        ht::PumpUntilIdle();
        EXPECT_EQ(BarRects(frame), before) << c.name;
        EXPECT_EQ(output.m_sizeHorz, sizeBefore) << c.name;
        EXPECT_NE(ReadAll(scratch / "test.log").find("refused"), std::string::npos) << c.name << ": a log line";
    }
    // A wrong version deletes the section.
    frame->SaveSizeBarState(kSection);
    // Only the version is changed, yet the size entry must be gone afterwards: the whole section
    // is dropped, not just the value that did not match.
    app->WriteProfileInt(kSection, u"Version", 1);
    EXPECT_FALSE(frame->LoadSizeBarState(kSection));
    EXPECT_TRUE(app->GetProfileString(kSection, u"BarSize_28417", nullptr).IsEmpty());
}

TEST_F(SizeDockFrameTest, ASecondCloseWhileTheFirstRunsIsIgnoredAndAStayingWindowMayCloseLater)
{
    Build();
    // A close already under way: the second request does nothing.
    frame->m_bClosing = TRUE;
    frame->SendMessage(WM_CLOSE);
    ASSERT_TRUE(::IsWindow(frame->m_hWnd));
    frame->m_bClosing = FALSE;

    // Objects held by clients keep the window; it can be closed again later.
    AfxOleLockApp();
    // With the application locked by clients the window may not be destroyed. The close instead
    // gives up user control, and it must reset m_bClosing, or every later close would be ignored.
    frame->SendMessage(WM_CLOSE);
    ASSERT_TRUE(::IsWindow(frame->m_hWnd));
    EXPECT_FALSE(frame->m_bClosing) << "a window that stays takes the next close";
    EXPECT_FALSE(AfxOleGetUserCtrl());
    AfxOleUnlockApp();
    // User control is global state that the close switched off, so it is switched on again for
    // whatever runs next.
    AfxOleSetUserCtrl(TRUE);
}

TEST_F(SizeDockFrameTest, NewWindowWithoutADocumentSaysCommandFailed)
{
    Build();
    std::vector<std::u16string> boxes;
    // The handler writes to a local vector by reference, so it must be removed before the test
    // returns. The low four bits of the type hold the choice of buttons, which must be OK alone.
    AfxSetMessageBoxHandler([&](HWND, LPCTSTR text, LPCTSTR, UINT type) {
        boxes.emplace_back(text ? text : u"");
        EXPECT_EQ(type & 0xF, static_cast<UINT>(MB_OK));
        return IDOK;
    });
    // The children show no document; with none at all the same.
    frame->SendMessage(WM_COMMAND, ID_WINDOW_NEW);
    EXPECT_EQ(boxes.size(), 1u) << "with children but no document";
    for (CMDIChildWnd* child : children) child->DestroyWindow();
    ht::PumpUntilIdle();
    // With no child left the main frame is its own active frame, so the second command takes the
    // path without any child.
    EXPECT_EQ(frame->GetActiveFrame(), frame);
    frame->SendMessage(WM_COMMAND, ID_WINDOW_NEW);
    AfxSetMessageBoxHandler(nullptr);
    EXPECT_EQ(boxes, (std::vector<std::u16string>{u"Command failed.", u"Command failed."}));
}

// A child frame that records what reaches it.
class CRecordingChild : public COXMDIChildWndSizeDock {
    // The frame creates its children from a runtime class, which needs the dynamic-creation macros
    // and a default constructor.
    DECLARE_DYNCREATE(CRecordingChild)
public:
    std::vector<std::string> trail;
    // Claims only command 0x7001; for others it returns FALSE, which lets the caller look for
    // another handler.
    BOOL OnCommand(WPARAM wParam, LPARAM) override
    {
        trail.push_back("command " + std::to_string(LOWORD(wParam)));
        return LOWORD(wParam) == 0x7001;
    }
    BOOL PreTranslateMessage(MSG* pMsg) override
    {
        if (pMsg->message == WM_KEYDOWN) trail.push_back("key " + std::to_string(pMsg->wParam));
        return FALSE;
    }
    // Accepts only the context 77. Any other value is recorded but declined, which lets the test
    // see the frame step in after the child.
    afx_msg LRESULT OnCommandHelp(WPARAM, LPARAM lParam)
    {
        trail.push_back("help " + std::to_string(lParam));
        return lParam == 77;
    }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CRecordingChild, COXMDIChildWndSizeDock)
BEGIN_MESSAGE_MAP(CRecordingChild, COXMDIChildWndSizeDock)
    ON_MESSAGE(WM_COMMANDHELP, OnCommandHelp)
END_MESSAGE_MAP()

TEST_F(SizeDockFrameTest, ADockedActiveChildIsServedBeforeTheFrame)
{
    Build();
    auto* docked = static_cast<CRecordingChild*>(frame->CreateNewChild(RUNTIME_CLASS(CRecordingChild), 0));
    ASSERT_NE(docked, nullptr);
    frame->MDIActivate(children[0]);
    ht::PumpUntilIdle();
    // Docked by flag alone, without ToggleDockState, after another child was made active. The MDI
    // client and the frame's own record therefore name different children, and the frame must
    // prefer its docked one.
    docked->m_bDocked = TRUE;
    frame->MDIActivateChild(docked);
    EXPECT_EQ(frame->m_pActiveDockChild, docked);
    EXPECT_EQ(frame->MDIGetActive(), children[0]) << "the MDI client still names another child";
    EXPECT_EQ(frame->MDIGetActiveChild(), docked);
    EXPECT_EQ(frame->GetActiveFrame(), docked);

    frame->SendMessage(WM_COMMAND, 0x7001);
    MSG key{frame->m_hWnd, WM_KEYDOWN, 'Q', 0, 0, {}};
    EXPECT_FALSE(frame->PreTranslateMessage(&key));
    EXPECT_EQ(frame->SendMessage(WM_COMMANDHELP, 0, 77), TRUE);
    const int before = app->m_nHelpRequests;
    // The child sees 55 first and declines it, so the frame asks the application for help. The
    // request count is compared with the value taken just before, so earlier requests do not
    // matter.
    EXPECT_EQ(frame->SendMessage(WM_COMMANDHELP, 0, 55), TRUE) << "the frame asks for help with the context";
    EXPECT_EQ(app->m_nHelpRequests, before + 1);
    EXPECT_EQ(app->m_dwLastHelpData, 55u);
    EXPECT_EQ(app->m_nLastHelpCmd, static_cast<UINT>(HELP_CONTEXT));
    // The trail also proves the order of arrival. The numbers are decimal: 0x7001 is 28673 and 'Q'
    // is 81.
    EXPECT_EQ(docked->trail,
              (std::vector<std::string>{"command 28673", "key 81", "help 77", "help 55"}));

    // A dead docked child counts as none.
    docked->DestroyWindow();
    ht::PumpUntilIdle();
    EXPECT_EQ(frame->MDIGetActiveChild(), frame->MDIGetActive());
}

TEST_F(SizeDockFrameTest, FloatingWindowsAreArrangedFromTheAskedCorner)
{
    Build();
    frame->FloatControlBar(&info, CPoint(500, 400));
    frame->FloatControlBar(&workspace, CPoint(600, 300));
    ht::PumpUntilIdle();
    ASSERT_TRUE(info.IsFloating());
    ASSERT_TRUE(workspace.IsFloating());
    frame->ArrangeFloatingBars(0x1 | 0x2 | 0x4); // from the top left
    ht::PumpUntilIdle();
    // ClientToScreen converts a single point, here the left and top of the rectangle. Right and
    // bottom keep their client values, so only the corner may be compared with screen positions.
    CRect client;
    ::GetClientRect(frame->m_hWndMDIClient, &client);
    ::ClientToScreen(frame->m_hWndMDIClient, reinterpret_cast<POINT*>(&client));
    CRect big, small;
    info.GetParentFrame()->GetWindowRect(&big);
    workspace.GetParentFrame()->GetWindowRect(&small);
    // Either panel may have the larger window, so they are ordered by area before the corner is
    // checked.
    if (big.Width() * big.Height() < small.Width() * small.Height()) std::swap(big, small);
    EXPECT_EQ(big.TopLeft(), CPoint(client.left, client.top)) << "the largest at the corner";
    EXPECT_FALSE(CRect().IntersectRect(&big, &small)) << "none over another";
}

TEST_F(SizeDockFrameTest, ABarFloatedAsMDIChildStaysInsideTheClientAndAnOversizedOneKeepsToTheLeftAndTop)
{
    Build();
    CRect client;
    ::GetClientRect(frame->m_hWndMDIClient, &client);
    // The cases that expect the asked point to be kept rely on this room: a 120 by 80 bar at (30,
    // 40) reaches to (150, 120) and must fit inside.
    ASSERT_GT(client.Width(), 200);
    ASSERT_GT(client.Height(), 200);
    struct Case {
        const char* name;
        CSize barSize;   // the bar's window before it floats
        CPoint at;       // the asked point in the client's co-ordinates
        bool flushRight; // expected x: flush with the right edge, else `x`
        int x;
        bool flushBottom;
        int y;
    };
    const Case cases[] = {
        {"inside: the point is kept", {120, 80}, {30, 40}, false, 30, false, 40},
        {"far right and low: flush with both far edges", {120, 80}, {5000, 5000}, true, 0, true, 0},
        {"left of and above the client: at the near edges", {120, 80}, {-300, -200}, false, 0, false, 0},
        {"wider than the client, far right: at the left edge", {client.Width() + 300, 80}, {5000, 20}, false, 0, false, 20},
        {"taller than the client, low: at the top edge", {120, client.Height() + 300}, {25, 5000}, false, 25, false, 0},
        {"larger both ways: the top left corner", {client.Width() + 50, client.Height() + 50}, {5000, 5000}, false, 0, false, 0},
    };
    for (const Case& c : cases) {
        CSamplePanel bar;
        ASSERT_TRUE(bar.Create(nullptr, u"Float", WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, CRect(CPoint(0, 0), c.barSize),
                               frame, ID_BAR_OUTPUT + 0x20))
            << c.name;
        bar.EnableDocking(CBRS_ALIGN_ANY);
        bar.SetWindowPos(nullptr, 0, 0, c.barSize.cx, c.barSize.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        // The client size is measured after the resize because the far-edge positions expected
        // below are worked out from it and not from the outer size.
        CRect barClient;
        bar.GetClientRect(&barClient);
        // The table gives client co-ordinates, while the floating call takes a screen point, so
        // the point is converted on a copy.
        CPoint screen = c.at;
        ::ClientToScreen(frame->m_hWndMDIClient, &screen);
        frame->FloatBarAsMDIChild(&bar, screen, TRUE);
        ht::PumpUntilIdle();
        CWnd* floatWnd = bar.GetParentFrame();
        ASSERT_NE(floatWnd, nullptr) << c.name;
        ASSERT_NE(floatWnd, static_cast<CWnd*>(frame)) << c.name << ": the bar floats";
        CRect r;
        floatWnd->GetWindowRect(&r);
        ::ScreenToClient(frame->m_hWndMDIClient, reinterpret_cast<POINT*>(&r));
        // In a client 800 wide, a bar 120 wide asked for at 5000 must start at 680. One 300 wider
        // than the client would start at -300 by the same sum, so the near edge wins and 0 is
        // expected. Only left and top of r were converted.
        EXPECT_EQ(r.left, c.flushRight ? client.right - barClient.Width() : c.x) << c.name;
        EXPECT_EQ(r.top, c.flushBottom ? client.bottom - barClient.Height() : c.y) << c.name;
        floatWnd->DestroyWindow(); // the bar's window goes with it
        ht::PumpUntilIdle();
    }
}

} // namespace

// The panel that had the focus when the frame was last active takes it
// back when the frame is activated again, unless it was closed meanwhile:
// then the frame keeps the input (a hidden panel's window would take it).
TEST_F(SizeDockFrameTest, AClosedPanelDoesNotTakeTheFocusBackWhenTheFrameIsActivated)
{
    Build();
    // A second top-level window is needed to take the activation away, so that the frame can be
    // activated again.
    HWND other = ::CreateWindowEx(0, u"Static", u"other", WS_POPUP | WS_VISIBLE, 700, 10, 100, 50, nullptr, nullptr,
                                  nullptr, nullptr);
    ASSERT_NE(other, nullptr);
    for (bool closed : {false, true}) {
        SCOPED_TRACE(closed ? "closed" : "shown");
        frame->ShowControlBar(&output, TRUE, FALSE);
        frame->RecalcLayout();
        ::SetActiveWindow(frame->m_hWnd);
        // Makes the panel the one the frame remembers in m_pActiveSizeBar; without that there
        // would be no focus to hand back.
        output.SetActive(TRUE, TRUE);
        ASSERT_EQ(frame->m_pActiveSizeBar, &output);
        ::SetActiveWindow(other);
        // Closed while the frame is inactive, so the remembered panel is already hidden when the
        // frame becomes active again.
        if (closed) frame->ShowControlBar(&output, FALSE, FALSE);
        ::SetActiveWindow(frame->m_hWnd);
        ht::PumpUntilIdle();
        EXPECT_EQ(::GetActiveWindow(), frame->m_hWnd);
        const HWND focus = ::GetFocus();
        // The focus may sit in a window inside the panel, so its children count as the panel too.
        const bool inPanel = focus == output.m_hWnd || ::IsChild(output.m_hWnd, focus);
        EXPECT_EQ(inPanel, !closed);
    }
    ::DestroyWindow(other);
}
