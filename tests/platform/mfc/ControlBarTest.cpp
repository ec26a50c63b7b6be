// Control bars in an MDI frame: idle updates of toolbar buttons and status
// panes through the command route, the frame's layout around its bars,
// docking, floating and dragging, and the bar state written to the profile
// and read back.
#include "tests/platform/mfc/BarTestSupport.h"

#include "platform/base/profile.h"
#include "platform/base/utf.h"
#include "platform/base/wintime.h"
#include "platform/display/HeadlessTest.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CArchiveException.h"
#include "platform/mfc/CDialogBar.h"
#include "platform/mfc/CDockContext.h"
#include "platform/mfc/CDockState.h"
#include "platform/mfc/CFile.h"
#include "platform/mfc/CMemFile.h"
#include "platform/mfc/CMiniDockFrameWnd.h"
#include "platform/mfc/afxres.h"
#include "platform/win/commctrl/statusbar.h"
#include "platform/win/commctrl/toolbar.h"
#include "platform/win/commctrl/tooltips.h"

#include <fstream>
#include <sstream>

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

std::vector<void*> Slots(const CDockBar* dock)
{
    std::vector<void*> out;
    for (INT_PTR i = 0; i < dock->m_arrBars.GetSize(); ++i) out.push_back(dock->m_arrBars[i]);
    return out;
}

// A program's own floating frame class.
class CTintedDockFrame : public CMiniDockFrameWnd {
    DECLARE_DYNCREATE(CTintedDockFrame)
};
IMPLEMENT_DYNCREATE(CTintedDockFrame, CMiniDockFrameWnd)

} // namespace

class ControlBarTest : public MdiFixture {
protected:
    void SetUp() override
    {
        MdiFixture::SetUp();
        RegisterResources(dir.dir_.string());
    }

    // What the status bar control shows in a pane.
    std::string Shown(int pane)
    {
        WCHAR buf[256] = {};
        bars.status->SendMessage(SB_GETTEXTW, static_cast<WPARAM>(pane), reinterpret_cast<LPARAM>(buf));
        return vesk::Utf16ToUtf8(buf);
    }
    CDockBar* Dock(UINT id) { return static_cast<CDockBar*>(main->GetControlBar(id)); }
    CRect MdiRect() { return WindowRectIn(CWnd::FromHandle(main->m_hWndMDIClient), main); }
    int ProfileInt(const CString& section, LPCTSTR key, int def = -7)
    {
        return static_cast<int>(::GetPrivateProfileInt(section, key, def, app->m_pszProfileName));
    }
    // The number of the profile section "<name>-Bar<n>" whose BarID is `id`.
    int SectionOf(const std::u16string& name, UINT id)
    {
        const int count = ProfileInt(CString((name + u"-Summary").c_str()), u"Bars", 0);
        for (int i = 0; i < count; ++i) {
            CString section;
            section.Format(u"%s-Bar%d", name.c_str(), i);
            if (ProfileInt(section, u"BarID", 0) == static_cast<int>(id)) return i;
        }
        return -1;
    }
    CToolBar* MakeSecondBar(DWORD align)
    {
        auto* bar = new CToolBar;
        bar->m_bAutoDelete = TRUE;
        EXPECT_TRUE(bar->CreateEx(main, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | align | CBRS_GRIPPER, CRect(2, 2, 2, 2),
                                  AFX_IDW_TOOLBAR + 5));
        EXPECT_TRUE(bar->LoadToolBar(IDR_SECONDBAR));
        bar->EnableDocking(CBRS_ALIGN_ANY);
        return bar;
    }

    Bars bars;
};

TEST_F(ControlBarTest, IdleUpdateEnablesAndChecksButtonsAndSetsPanes)
{
    bars = MakeBars(main, true);
    WriteDocFile(dir.Path("a.txt"), u"text");
    ASSERT_NE(Open(dir.Path("a.txt")), nullptr);
    app->OnIdle(0);

    // Toolbar buttons through frame -> view -> document -> application.
    CToolBar* tb = bars.toolbar;
    auto enabled = [&](UINT id) { return tb->SendMessage(TB_ISBUTTONENABLED, id) != 0; };
    auto checked = [&](UINT id) { return tb->SendMessage(TB_ISBUTTONCHECKED, id) != 0; };
    EXPECT_TRUE(enabled(ID_FILE_NEW));
    EXPECT_FALSE(checked(ID_FILE_NEW));
    EXPECT_FALSE(enabled(ID_CMD_ALL)) << "the document's handler disables it after the view passes it on";
    EXPECT_TRUE(enabled(ID_CMD_APP));
    EXPECT_TRUE(checked(ID_CMD_APP)) << "the application's handler checks it";
    EXPECT_TRUE(enabled(ID_RANGE_FIRST + 2));
    EXPECT_TRUE(checked(ID_RANGE_FIRST + 2)) << "the view's range handler checks it";
    EXPECT_FALSE(enabled(ID_CMD_NONE)) << "nobody serves it";
    EXPECT_EQ(tb->GetButtonStyle(tb->CommandToIndex(ID_CMD_APP)), TBBS_CHECKBOX | TBBS_CHECKED);
    EXPECT_EQ(tb->GetButtonStyle(tb->CommandToIndex(ID_CMD_NONE)), TBBS_DISABLED);
    EXPECT_EQ(tb->GetButtonStyle(2), TBBS_SEPARATOR);

    // Without the document the view's command has no handler left.
    {
        BoxAnswers no({IDNO});
        app->CloseAllDocuments(FALSE);
    }
    ht::PumpUntilIdle();
    app->OnIdle(0);
    EXPECT_FALSE(enabled(ID_RANGE_FIRST + 2));
    EXPECT_TRUE(enabled(ID_CMD_ALL)) << "the application serves it alone now";

    // Status panes: the bar's own handler sets text, the frame's key
    // indicator shows while Caps Lock is on.
    EXPECT_EQ(Shown(1), "Ln 12");
    bars.status->m_line = 40;
    app->OnIdle(0);
    EXPECT_EQ(Shown(1), "Ln 40");
    EXPECT_EQ(Narrow(bars.status->GetPaneText(1)), "Ln 40");
    const bool capsOn = (::GetKeyState(VK_CAPITAL) & 1) != 0;
    EXPECT_EQ(Shown(2), capsOn ? "CAP" : "");
    ht::Press(VK_CAPITAL);
    ht::PumpUntilIdle();
    app->OnIdle(0);
    EXPECT_EQ(Shown(2), capsOn ? "" : "CAP");
    EXPECT_EQ((bars.status->GetPaneStyle(2) & SBPS_DISABLED) != 0, capsOn);
    ht::Press(VK_CAPITAL);
    ht::PumpUntilIdle();

    // The message pane: the idle text and a command's prompt (the part
    // before the newline), also as the bar's window text.
    main->SetMessageText(AFX_IDS_IDLEMESSAGE);
    EXPECT_EQ(Shown(0), "Ready");
    main->SendMessage(WM_SETMESSAGESTRING, ID_FILE_NEW);
    EXPECT_EQ(Shown(0), "Create a new document");
    CString text;
    bars.status->GetWindowText(text);
    EXPECT_EQ(Narrow(text), "Create a new document");

    // A tooltip asks the bar, which asks its frame: the part after the newline.
    HWND tips = reinterpret_cast<HWND>(tb->SendMessage(TB_GETTOOLTIPS));
    ASSERT_NE(tips, nullptr);
    NMTTDISPINFOW di{};
    di.hdr.hwndFrom = tips;
    di.hdr.idFrom = ID_FILE_NEW;
    di.hdr.code = TTN_GETDISPINFOW;
    tb->SendMessage(WM_NOTIFY, ID_FILE_NEW, reinterpret_cast<LPARAM>(&di));
    ASSERT_NE(di.lpszText, nullptr);
    EXPECT_EQ(vesk::Utf16ToUtf8(di.lpszText), "New");

    // Fly-by: the prompt of the button under the pointer, the idle text
    // once the pointer leaves the bar.
    main->SetMessageText(AFX_IDS_IDLEMESSAGE);
    CRect button;
    tb->GetItemRect(tb->CommandToIndex(ID_CMD_APP), &button);
    ht::MouseMove(tb->m_hWnd, button.CenterPoint());
    ht::PumpUntilIdle();
    EXPECT_EQ(Shown(0), "Run the application's command");
    ht::MouseMove(main->m_hWndMDIClient, POINT{200, 150});
    EXPECT_TRUE(ht::PumpUntil([&] { return Shown(0) == "Ready"; }, 3000)) << Shown(0);
}

TEST_F(ControlBarTest, FlyByAndTipsWaitForThePointerToLeaveWithoutPolling)
{
    // While the pointer rests on a button, the bar and its tip are told when
    // it leaves; nothing wakes the thread meanwhile to look where it is.
    bars = MakeBars(main, true);
    CToolBar* tb = bars.toolbar;
    HWND tips = reinterpret_cast<HWND>(tb->SendMessage(TB_GETTOOLTIPS));
    ASSERT_NE(tips, nullptr);
    main->SetMessageText(AFX_IDS_IDLEMESSAGE);
    CRect button;
    tb->GetItemRect(tb->CommandToIndex(ID_CMD_APP), &button);
    ht::MouseMove(tb->m_hWnd, button.CenterPoint());
    ASSERT_TRUE(ht::PumpUntil([&] { return Shown(0) == "Run the application's command"; }, 3000)) << Shown(0);
    // The tip comes up after its delay; from then on the thread may sleep.
    ASSERT_TRUE(ht::PumpUntil([&] { return ::IsWindowVisible(tips) != FALSE; }, 3000));
    ::SendMessage(tips, TTM_SETDELAYTIME, TTDT_AUTOPOP, 30000);
    int timers = 0;
    const DWORD start = ::GetTickCount();
    while (::GetTickCount() - start < 450) {
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 450 - (::GetTickCount() - start), QS_ALLINPUT);
        MSG m;
        while (::PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
            if (m.message == WM_TIMER && (m.hwnd == tb->m_hWnd || m.hwnd == tips)) ++timers;
            ::DispatchMessage(&m);
        }
    }
    EXPECT_EQ(timers, 0) << "timer messages while the pointer rested on the bar";
    EXPECT_EQ(Shown(0), "Run the application's command");
    EXPECT_TRUE(::IsWindowVisible(tips));
    // Leaving the bar ends both.
    ht::MouseMove(main->m_hWndMDIClient, POINT{200, 150});
    EXPECT_TRUE(ht::PumpUntil([&] { return Shown(0) == "Ready"; }, 3000)) << Shown(0);
    EXPECT_TRUE(ht::PumpUntil([&] { return !::IsWindowVisible(tips); }, 3000));
}

TEST_F(ControlBarTest, RecalcLayoutPutsBarsAndClientWhereExpected)
{
    bars = MakeBars(main, true);
    CToolBar* left = MakeSecondBar(CBRS_LEFT);
    main->DockControlBar(left, AFX_IDW_DOCKBAR_LEFT);
    main->RecalcLayout();

    CRect client;
    main->GetClientRect(&client);
    const CSize tb = bars.toolbar->CalcFixedLayout(FALSE, TRUE);
    const CSize sb = bars.status->CalcFixedLayout(TRUE, TRUE);
    const CSize lb = left->CalcFixedLayout(FALSE, FALSE);
    ASSERT_GT(tb.cy, 22);
    ASSERT_GT(lb.cx, 22);
    ASSERT_GT(lb.cy, 3 * 22);

    // Top and bottom span the frame; the left dock bar fills between; the
    // MDI client takes the rest.
    EXPECT_EQ(WindowRectIn(Dock(AFX_IDW_DOCKBAR_TOP), main), CRect(0, 0, client.right, tb.cy));
    EXPECT_EQ(WindowRectIn(bars.status, main), CRect(0, client.bottom - sb.cy, client.right, client.bottom));
    EXPECT_EQ(WindowRectIn(Dock(AFX_IDW_DOCKBAR_LEFT), main), CRect(0, tb.cy, lb.cx, client.bottom - sb.cy));
    EXPECT_EQ(WindowRectIn(Dock(AFX_IDW_DOCKBAR_BOTTOM), main).Height(), 0);
    EXPECT_EQ(WindowRectIn(Dock(AFX_IDW_DOCKBAR_RIGHT), main).Width(), 0);
    EXPECT_EQ(MdiRect(), CRect(lb.cx, tb.cy, client.right, client.bottom - sb.cy));
    EXPECT_EQ(WindowRectIn(bars.toolbar, Dock(AFX_IDW_DOCKBAR_TOP)), CRect(CPoint(0, 0), tb));
    EXPECT_EQ(WindowRectIn(left, Dock(AFX_IDW_DOCKBAR_LEFT)), CRect(CPoint(0, 0), lb));

    // Buttons run along a top bar and down a side bar.
    CRect b0, b1, s0, s2;
    bars.toolbar->GetItemRect(0, &b0);
    bars.toolbar->GetItemRect(1, &b1);
    EXPECT_EQ(b1.left, b0.right);
    EXPECT_EQ(b1.top, b0.top);
    left->GetItemRect(0, &s0);
    left->GetItemRect(2, &s2);
    EXPECT_EQ(s2.left, s0.left);
    EXPECT_GT(s2.top, s0.bottom);

    // The message pane stretches; the indicators keep their widths and
    // stay clear of the size grip.
    CRect p0, p1, p3, statusClient;
    bars.status->GetItemRect(0, &p0);
    bars.status->GetItemRect(1, &p1);
    bars.status->GetItemRect(3, &p3);
    bars.status->GetClientRect(&statusClient);
    EXPECT_GT(p0.Width(), client.Width() / 2);
    EXPECT_LT(p0.right, p1.left);
    EXPECT_LE(p3.right, statusClient.right - statusClient.Height());

    // A larger frame: the bars follow its edges.
    main->SetWindowPos(nullptr, 0, 0, 800, 500, SWP_NOMOVE | SWP_NOZORDER);
    main->GetClientRect(&client);
    EXPECT_EQ(WindowRectIn(bars.status, main), CRect(0, client.bottom - sb.cy, client.right, client.bottom));
    EXPECT_EQ(MdiRect(), CRect(lb.cx, tb.cy, client.right, client.bottom - sb.cy));
}

TEST_F(ControlBarTest, ShowingAndHidingBarsAndTheViewMenuItems)
{
    bars = MakeBars(main, true);
    const int tbHeight = bars.toolbar->CalcFixedLayout(FALSE, TRUE).cy;
    CRect client;
    main->GetClientRect(&client);
    auto menuCheck = [&](UINT id) {
        CTestCmdUI ui;
        ui.m_nID = id;
        main->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui, nullptr);
        return ui.m_nCheck;
    };
    EXPECT_EQ(menuCheck(ID_VIEW_TOOLBAR), 1);
    EXPECT_EQ(menuCheck(ID_VIEW_STATUS_BAR), 1);

    // View > Toolbar and View > Status Bar hide them and the client grows.
    main->SendMessage(WM_COMMAND, ID_VIEW_TOOLBAR);
    EXPECT_FALSE(bars.toolbar->IsWindowVisible());
    EXPECT_EQ(menuCheck(ID_VIEW_TOOLBAR), 0);
    EXPECT_EQ(MdiRect().top, 0);
    main->SendMessage(WM_COMMAND, ID_VIEW_STATUS_BAR);
    EXPECT_FALSE(bars.status->IsWindowVisible());
    EXPECT_EQ(MdiRect(), client);

    // A delayed show takes effect with the next idle layout.
    main->ShowControlBar(bars.toolbar, TRUE, TRUE);
    EXPECT_FALSE(bars.toolbar->IsWindowVisible());
    EXPECT_TRUE(bars.toolbar->IsVisible());
    EXPECT_EQ(MdiRect().top, 0);
    app->OnIdle(0);
    EXPECT_TRUE(bars.toolbar->IsWindowVisible());
    EXPECT_EQ(MdiRect().top, tbHeight);
    main->SendMessage(WM_COMMAND, ID_VIEW_STATUS_BAR);
    EXPECT_TRUE(bars.status->IsWindowVisible());
    EXPECT_EQ(menuCheck(ID_VIEW_STATUS_BAR), 1);
}

TEST_F(ControlBarTest, FloatingRedockingAndBarStateRoundTripThroughTheProfile)
{
    bars = MakeBars(main, true);
    CToolBar* tb = bars.toolbar;
    const CSize docked = tb->CalcFixedLayout(FALSE, TRUE);

    main->m_pFloatingFrameClass = RUNTIME_CLASS(CTintedDockFrame);
    main->FloatControlBar(tb, CPoint(300, 200));
    const CSize size = tb->CalcFixedLayout(FALSE, TRUE);
    EXPECT_LT(size.cx, docked.cx) << "no gripper while it floats";
    ASSERT_TRUE(tb->IsFloating());
    CFrameWnd* floating = tb->GetParentFrame();
    ASSERT_NE(floating, main);
    ASSERT_TRUE(floating->IsKindOf(RUNTIME_CLASS(CTintedDockFrame))) << "the frame's floating frame class";
    HWND floatingHwnd = floating->m_hWnd;
    EXPECT_TRUE(floating->IsWindowVisible());
    EXPECT_EQ(WindowRectIn(floating, nullptr).TopLeft(), CPoint(300, 200));
    CRect fc;
    floating->GetClientRect(&fc);
    EXPECT_EQ(fc.Size(), size) << "the floating frame fits its bar";
    EXPECT_EQ(Narrow([&] { CString t; floating->GetWindowText(t); return t; }()), "Standard");
    EXPECT_EQ(MdiRect().top, 0) << "the empty top dock bar takes no room";
    EXPECT_EQ(Dock(AFX_IDW_DOCKBAR_TOP)->GetDockedCount(), 0);

    // Its buttons still command the frame.
    CRect button;
    tb->GetItemRect(tb->CommandToIndex(ID_CMD_APP), &button);
    Trail().clear();
    ht::Click(tb->m_hWnd, button.CenterPoint());
    ht::PumpUntilIdle();
    EXPECT_EQ(Trail(), std::vector<std::string>{"app"});

    // A modal state of the frame disables its floating frames as well.
    main->BeginModalState();
    EXPECT_FALSE(floating->IsWindowEnabled());
    main->EndModalState();
    EXPECT_TRUE(floating->IsWindowEnabled());

    // Closing the floating frame hides the bar; View > Toolbar brings both back.
    floating->SendMessage(WM_CLOSE);
    EXPECT_TRUE(::IsWindow(floatingHwnd));
    EXPECT_FALSE(floating->IsWindowVisible());
    EXPECT_FALSE(tb->IsVisible());
    main->SendMessage(WM_COMMAND, ID_VIEW_TOOLBAR);
    EXPECT_TRUE(floating->IsWindowVisible());
    EXPECT_TRUE(tb->IsWindowVisible());

    const CPoint floatClient = WindowRectIn(&static_cast<CMiniDockFrameWnd*>(floating)->m_wndDockBar, nullptr).TopLeft();
    main->SaveBarState(u"Bars");

    // The profile as written: the summary, the toolbar and the floating dock bar.
    std::ifstream in(vesk::Utf16ToUtf8(app->m_pszProfileName));
    std::stringstream all;
    all << in.rdbuf();
    EXPECT_NE(all.str().find("[Bars-Summary]"), std::string::npos) << all.str();
    EXPECT_EQ(ProfileInt(u"Bars-Summary", u"Bars"), 3) << all.str();
    EXPECT_GT(ProfileInt(u"Bars-Summary", u"ScreenCX"), 0);
    const int tbSection = SectionOf(u"Bars", AFX_IDW_TOOLBAR);
    const int floatSection = SectionOf(u"Bars", AFX_IDW_DOCKBAR_FLOAT);
    ASSERT_GE(tbSection, 0) << all.str();
    ASSERT_GE(floatSection, 0) << all.str();
    CString tbName, floatName;
    tbName.Format(u"Bars-Bar%d", tbSection);
    floatName.Format(u"Bars-Bar%d", floatSection);
    EXPECT_EQ(ProfileInt(tbName, u"Docking"), 1);
    EXPECT_EQ(ProfileInt(tbName, u"MRUDockID"), static_cast<int>(AFX_IDW_DOCKBAR_TOP));
    EXPECT_EQ(ProfileInt(tbName, u"Visible"), -7) << "visible is the default, not written";
    EXPECT_EQ(ProfileInt(floatName, u"Floating"), 1);
    EXPECT_EQ(ProfileInt(floatName, u"Horz"), 1);
    EXPECT_EQ(ProfileInt(floatName, u"XPos"), floatClient.x);
    EXPECT_EQ(ProfileInt(floatName, u"YPos"), floatClient.y);
    EXPECT_EQ(ProfileInt(floatName, u"Bars"), 3);
    EXPECT_EQ(ProfileInt(floatName, u"Bar#0"), 0);
    EXPECT_EQ(ProfileInt(floatName, u"Bar#1"), static_cast<int>(AFX_IDW_TOOLBAR));
    EXPECT_EQ(ProfileInt(floatName, u"Bar#2"), 0);

    // Re-docked at the bottom: the floating frame goes; the bar sits above
    // the status bar.
    main->DockControlBar(tb, AFX_IDW_DOCKBAR_BOTTOM);
    main->RecalcLayout();
    ht::PumpUntilIdle();
    EXPECT_FALSE(::IsWindow(floatingHwnd));
    EXPECT_FALSE(tb->IsFloating());
    EXPECT_EQ(tb->m_pDockBar, Dock(AFX_IDW_DOCKBAR_BOTTOM));
    EXPECT_EQ(WindowRectIn(Dock(AFX_IDW_DOCKBAR_BOTTOM), main).bottom, WindowRectIn(bars.status, main).top);
    EXPECT_EQ(WindowRectIn(Dock(AFX_IDW_DOCKBAR_BOTTOM), main).Height(), docked.cy);

    // Loading puts it back in a floating frame where it was.
    main->LoadBarState(u"Bars");
    app->OnIdle(0);
    ASSERT_TRUE(tb->IsFloating());
    floating = tb->GetParentFrame();
    EXPECT_TRUE(floating->IsWindowVisible());
    EXPECT_EQ(WindowRectIn(floating, nullptr).TopLeft(), CPoint(300, 200));
    EXPECT_EQ(Dock(AFX_IDW_DOCKBAR_BOTTOM)->GetDockedCount(), 0);
    EXPECT_EQ(MdiRect().bottom, WindowRectIn(bars.status, main).top);

    // Toggling docks it where it was docked when the state was saved.
    floatingHwnd = floating->m_hWnd;
    tb->m_pDockContext->ToggleDocking();
    ht::PumpUntilIdle();
    EXPECT_FALSE(::IsWindow(floatingHwnd));
    EXPECT_EQ(tb->m_pDockBar, Dock(AFX_IDW_DOCKBAR_TOP));
    EXPECT_EQ(MdiRect().top, docked.cy);
}

TEST_F(ControlBarTest, RowsAndHiddenBarsSurviveSaveAndLoad)
{
    bars = MakeBars(main, true);
    CToolBar* second = MakeSecondBar(CBRS_TOP);
    CDockBar* top = Dock(AFX_IDW_DOCKBAR_TOP);
    // Dropped beside the first bar: the same row, after it.
    CRect beside = WindowRectIn(bars.toolbar, nullptr);
    beside.OffsetRect(beside.Width() + 40, 0);
    beside.right = beside.left + second->CalcFixedLayout(FALSE, TRUE).cx;
    main->DockControlBar(second, top, &beside);
    main->RecalcLayout();
    EXPECT_EQ(Slots(top), (std::vector<void*>{nullptr, bars.toolbar, second, nullptr}));
    const CRect firstRect = WindowRectIn(bars.toolbar, top), secondRect = WindowRectIn(second, top);
    EXPECT_EQ(secondRect.top, firstRect.top);
    EXPECT_GE(secondRect.left, firstRect.right);
    // Dropped below the row: a row of its own.
    CRect below = WindowRectIn(bars.toolbar, nullptr);
    below.OffsetRect(0, below.Height() + 5);
    main->DockControlBar(second, top, &below);
    main->RecalcLayout();
    EXPECT_EQ(Slots(top), (std::vector<void*>{nullptr, bars.toolbar, nullptr, second, nullptr}));
    EXPECT_EQ(WindowRectIn(second, top).top, WindowRectIn(bars.toolbar, top).bottom);
    main->ShowControlBar(bars.status, FALSE, FALSE);
    main->SaveBarState(u"Rows");

    // Rearranged, then restored.
    main->DockControlBar(second, AFX_IDW_DOCKBAR_LEFT);
    main->ShowControlBar(bars.status, TRUE, FALSE);
    main->RecalcLayout();
    EXPECT_EQ(Slots(top), (std::vector<void*>{nullptr, bars.toolbar, nullptr}));
    main->LoadBarState(u"Rows");
    app->OnIdle(0);
    EXPECT_EQ(Slots(top), (std::vector<void*>{nullptr, bars.toolbar, nullptr, second, nullptr}));
    EXPECT_EQ(Dock(AFX_IDW_DOCKBAR_LEFT)->GetDockedCount(), 0);
    EXPECT_EQ(second->m_dwStyle & CBRS_ALIGN_ANY, CBRS_ALIGN_TOP);
    EXPECT_FALSE(bars.status->IsWindowVisible());
    EXPECT_EQ(WindowRectIn(second, top).top, WindowRectIn(bars.toolbar, top).bottom);
    CRect client;
    main->GetClientRect(&client);
    EXPECT_EQ(MdiRect().bottom, client.bottom);
}

namespace {

std::vector<BYTE> StoreState(CDockState& state)
{
    CMemFile f;
    {
        CArchive ar(&f, CArchive::store);
        state.Serialize(ar);
        ar.Close();
    }
    const auto n = static_cast<size_t>(f.GetLength());
    BYTE* p = f.Detach();
    std::vector<BYTE> bytes(p, p + n);
    free(p);
    return bytes;
}

// Loads `bytes` into `state`; the archive exception's cause, or -1.
int LoadState(CDockState& state, std::vector<BYTE> bytes)
{
    CMemFile f(bytes.data(), static_cast<UINT>(bytes.size()));
    CArchive ar(&f, CArchive::load);
    try {
        state.Serialize(ar);
    } catch (CArchiveException* e) {
        const int cause = e->m_cause;
        e->Delete();
        return cause;
    }
    return -1;
}

} // namespace

TEST_F(ControlBarTest, DockStateRoundTripsThroughAnArchive)
{
    bars = MakeBars(main, true);
    CToolBar* second = MakeSecondBar(CBRS_TOP);
    CDockBar* top = Dock(AFX_IDW_DOCKBAR_TOP);
    CRect below = WindowRectIn(bars.toolbar, nullptr);
    below.OffsetRect(0, below.Height() + 5);
    main->DockControlBar(second, top, &below);
    main->ShowControlBar(bars.status, FALSE, FALSE);
    main->RecalcLayout();
    const std::vector<void*> saved = Slots(top);

    CDockState state;
    main->GetDockState(state);
    const std::vector<BYTE> bytes = StoreState(state);
    ASSERT_FALSE(bytes.empty());

    // Rearranged, then restored from the archive alone.
    main->DockControlBar(second, AFX_IDW_DOCKBAR_LEFT);
    main->ShowControlBar(bars.status, TRUE, FALSE);
    main->RecalcLayout();
    CDockState loaded;
    ASSERT_EQ(LoadState(loaded, bytes), -1);
    ASSERT_EQ(loaded.m_arrBarInfo.size(), state.m_arrBarInfo.size());
    EXPECT_EQ(loaded.m_sizeScreen, state.m_sizeScreen);
    for (size_t i = 0; i < state.m_arrBarInfo.size(); ++i) {
        const CControlBarInfo& a = *state.m_arrBarInfo[i];
        const CControlBarInfo& b = *loaded.m_arrBarInfo[i];
        EXPECT_EQ(a.m_nBarID, b.m_nBarID);
        EXPECT_EQ(a.m_bVisible, b.m_bVisible);
        EXPECT_EQ(a.m_bFloating, b.m_bFloating);
        EXPECT_EQ(a.m_pointPos, b.m_pointPos);
        EXPECT_EQ(a.m_uMRUDockID, b.m_uMRUDockID);
        EXPECT_EQ(a.m_rectMRUDockPos, b.m_rectMRUDockPos);
        EXPECT_EQ(a.m_arrBarID, b.m_arrBarID);
    }
    EXPECT_EQ(StoreState(loaded), bytes);
    main->SetDockState(loaded);
    app->OnIdle(0);
    EXPECT_EQ(Slots(top), saved);
    EXPECT_EQ(Dock(AFX_IDW_DOCKBAR_LEFT)->GetDockedCount(), 0);
    EXPECT_FALSE(bars.status->IsWindowVisible());

    // Damaged archives raise the archive exception and leave the state alone.
    struct Case {
        const char* what;
        std::vector<BYTE> bytes;
        int cause;
    };
    std::vector<BYTE> truncated(bytes.begin(), bytes.end() - 3);
    std::vector<BYTE> otherVersion = bytes;
    otherVersion[0] = 9;
    // The version, the screen size, then a bar count far past any frame.
    std::vector<BYTE> hugeCount(bytes.begin(), bytes.begin() + 10);
    for (BYTE b : {0xFF, 0xFF, 0x00, 0x00, 0x00, 0x40}) hugeCount.push_back(b);
    const Case cases[] = {
        {"truncated", truncated, CArchiveException::endOfFile},
        {"empty", {}, CArchiveException::endOfFile},
        {"other version", otherVersion, CArchiveException::badSchema},
        {"huge count", hugeCount, CArchiveException::badIndex},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LoadState(loaded, c.bytes), c.cause) << c.what;
        EXPECT_EQ(loaded.m_arrBarInfo.size(), state.m_arrBarInfo.size()) << c.what;
    }
}

TEST_F(ControlBarTest, DraggingDocksByOverlapAndCtrlKeepsItFloating)
{
    bars = MakeBars(main, true);
    CToolBar* tb = bars.toolbar;
    const CRect start = WindowRectIn(tb, nullptr);
    CRect inside;
    tb->GetClientRect(&inside);

    // Grabbed by the gripper and dropped over the MDI client: it floats
    // where the outline was.
    const POINT grip{-4, inside.Height() / 2};
    ht::MouseDown(tb->m_hWnd, grip);
    ht::MouseMove(tb->m_hWnd, POINT{100, 80});
    ht::MouseMove(tb->m_hWnd, POINT{200, 150});
    ht::MouseUp(tb->m_hWnd, POINT{200, 150});
    ht::PumpUntilIdle();
    ASSERT_TRUE(tb->IsFloating());
    auto* floating = static_cast<CMiniDockFrameWnd*>(tb->GetParentFrame());
    const CPoint moved(start.left + 204, start.top + 150 - grip.y);
    EXPECT_EQ(WindowRectIn(&floating->m_wndDockBar, nullptr).TopLeft(), moved);

    // Dragged by its floating frame's caption onto the left edge: the
    // vertical outline overlaps the left dock bar and it docks there, standing.
    ht::MouseDown(floating->m_hWnd, POINT{20, -6});
    ht::MouseMove(main->m_hWnd, POINT{30, 150});
    ht::MouseMove(main->m_hWnd, POINT{1, 150});
    ht::MouseUp(main->m_hWnd, POINT{1, 150});
    ht::PumpUntilIdle();
    ASSERT_FALSE(tb->IsFloating());
    EXPECT_EQ(tb->m_pDockBar, Dock(AFX_IDW_DOCKBAR_LEFT));
    EXPECT_EQ(tb->m_dwStyle & CBRS_ALIGN_ANY, CBRS_ALIGN_LEFT);
    CRect b0, b1;
    tb->GetItemRect(0, &b0);
    tb->GetItemRect(1, &b1);
    EXPECT_EQ(b1.left, b0.left);
    EXPECT_EQ(b1.top, b0.bottom);
    EXPECT_EQ(MdiRect().left, tb->CalcFixedLayout(FALSE, FALSE).cx);

    // Over the top edge with Ctrl held it floats instead.
    tb->GetClientRect(&inside);
    const POINT topGrip{inside.Width() / 2, -4};
    ht::KeyDown(VK_CONTROL);
    ht::MouseDown(tb->m_hWnd, topGrip);
    ht::MouseMove(main->m_hWnd, POINT{150, 0});
    ht::MouseUp(main->m_hWnd, POINT{150, 0});
    ht::KeyUp(VK_CONTROL);
    ht::PumpUntilIdle();
    ASSERT_TRUE(tb->IsFloating());
    EXPECT_EQ(tb->m_dwStyle & CBRS_ALIGN_ANY, CBRS_ALIGN_LEFT) << "it floats standing, as it was";

    // The same without Ctrl docks it along the top.
    ht::MouseDown(tb->m_hWnd, POINT{5, -2});
    ht::MouseMove(main->m_hWnd, POINT{150, 0});
    ht::MouseUp(main->m_hWnd, POINT{150, 0});
    ht::PumpUntilIdle();
    ASSERT_FALSE(tb->IsFloating());
    EXPECT_EQ(tb->m_pDockBar, Dock(AFX_IDW_DOCKBAR_TOP));
    EXPECT_EQ(tb->m_dwStyle & CBRS_ALIGN_ANY, CBRS_ALIGN_TOP);

    // Escape cancels a drag: nothing moves.
    const CRect before = WindowRectIn(tb, nullptr);
    ht::MouseDown(tb->m_hWnd, grip);
    ht::MouseMove(main->m_hWnd, POINT{300, 200});
    ht::Press(VK_ESCAPE);
    ht::MouseUp(main->m_hWnd, POINT{300, 200});
    ht::PumpUntilIdle();
    EXPECT_FALSE(tb->IsFloating());
    EXPECT_EQ(WindowRectIn(tb, nullptr), before);
}

TEST_F(ControlBarTest, DoubleClickTogglesBetweenDockedAndFloating)
{
    bars = MakeBars(main, true);
    CToolBar* tb = bars.toolbar;
    CRect inside;
    tb->GetClientRect(&inside);
    ht::DoubleClick(tb->m_hWnd, POINT{-4, inside.Height() / 2});
    ht::PumpUntilIdle();
    ASSERT_TRUE(tb->IsFloating());
    HWND floating = tb->GetParentFrame()->m_hWnd;
    // A click on the caption starts a drag that goes nowhere: the frame
    // stays under the pointer, where the second click of a double click
    // lands on the caption again.
    // (Away from the dock bars, which a frame over them would join.)
    main->FloatControlBar(tb, CPoint(300, 250));
    ht::PumpUntilIdle();
    ASSERT_EQ(tb->GetParentFrame()->m_hWnd, floating);
    CRect before, after;
    ::GetWindowRect(floating, &before);
    ht::Click(floating, POINT{20, -6});
    ht::PumpUntilIdle();
    ASSERT_TRUE(tb->IsFloating());
    ASSERT_EQ(tb->GetParentFrame()->m_hWnd, floating);
    ::GetWindowRect(floating, &after);
    EXPECT_EQ(after, before) << "a click on the caption moved the frame";
    // On the floating frame's caption.
    ht::DoubleClick(floating, POINT{20, -6});
    ht::PumpUntilIdle();
    EXPECT_FALSE(tb->IsFloating());
    EXPECT_FALSE(::IsWindow(floating));
    EXPECT_EQ(tb->m_pDockBar, Dock(AFX_IDW_DOCKBAR_TOP));
}

TEST_F(ControlBarTest, DamagedBarStateLeavesEveryBarInOnePlace)
{
    bars = MakeBars(main, true);
    CToolBar* second = MakeSecondBar(CBRS_TOP);
    main->DockControlBar(second, AFX_IDW_DOCKBAR_TOP);
    const LPCTSTR ini = app->m_pszProfileName;
    auto put = [&](LPCTSTR section, LPCTSTR key, UINT value) {
        CString v;
        v.Format(u"%u", value);
        ::WritePrivateProfileString(section, key, v, ini);
    };
    // A count past every section; the top dock bar naming itself, the
    // status bar and the toolbar twice; the bottom one naming the toolbar
    // again; a bar that does not exist; a floating frame of unknown bars.
    put(u"Bad-Summary", u"Bars", 99999999);
    put(u"Bad-Bar0", u"BarID", AFX_IDW_DOCKBAR_TOP);
    put(u"Bad-Bar0", u"Bars", 7);
    const UINT topIds[] = {0, AFX_IDW_DOCKBAR_TOP, AFX_IDW_STATUS_BAR, AFX_IDW_TOOLBAR, AFX_IDW_TOOLBAR, 0, 0};
    for (int i = 0; i < 7; ++i) {
        CString key;
        key.Format(u"Bar#%d", i);
        put(u"Bad-Bar0", key, topIds[i]);
    }
    put(u"Bad-Bar1", u"BarID", AFX_IDW_DOCKBAR_BOTTOM);
    put(u"Bad-Bar1", u"Bars", 3);
    put(u"Bad-Bar1", u"Bar#0", 0);
    put(u"Bad-Bar1", u"Bar#1", AFX_IDW_TOOLBAR);
    put(u"Bad-Bar1", u"Bar#2", 0);
    put(u"Bad-Bar2", u"BarID", 0x7777);
    put(u"Bad-Bar3", u"BarID", AFX_IDW_DOCKBAR_FLOAT);
    put(u"Bad-Bar3", u"Floating", 1);
    put(u"Bad-Bar3", u"XPos", 100);
    put(u"Bad-Bar3", u"YPos", 100);
    put(u"Bad-Bar3", u"Bars", 100000);
    put(u"Bad-Bar3", u"Bar#1", 0x7777);

    main->LoadBarState(u"Bad");
    app->OnIdle(0);
    CDockBar* top = Dock(AFX_IDW_DOCKBAR_TOP);
    EXPECT_EQ(Slots(top), (std::vector<void*>{nullptr, bars.toolbar, nullptr, second, nullptr}));
    EXPECT_EQ(Dock(AFX_IDW_DOCKBAR_BOTTOM)->GetDockedCount(), 0);
    EXPECT_EQ(bars.status->GetParent(), main);
    EXPECT_EQ(top->GetParent(), main);
    for (POSITION pos = main->m_listControlBars.GetHeadPosition(); pos;) {
        auto* bar = static_cast<CControlBar*>(main->m_listControlBars.GetNext(pos));
        EXPECT_FALSE(bar->IsDockBar() && static_cast<CDockBar*>(bar)->m_bFloating) << "an empty floating frame stayed";
    }
}

TEST_F(ControlBarTest, DialogBarFromATemplate)
{
    auto* bar = new CDialogBar;
    bar->m_bAutoDelete = TRUE;
    ASSERT_TRUE(bar->Create(main, IDD_TESTDIALOGBAR, CBRS_TOP, 0xE810));
    main->RecalcLayout();
    CRect client;
    main->GetClientRect(&client);
    ASSERT_GT(bar->m_sizeDefault.cy, 20);
    EXPECT_EQ(WindowRectIn(bar, main), CRect(0, 0, client.right, bar->m_sizeDefault.cy));
    EXPECT_EQ(MdiRect().top, bar->m_sizeDefault.cy);

    // Its push buttons follow the update handlers; a command nobody serves greys out.
    app->OnIdle(0);
    CWnd* served = bar->GetDlgItem(static_cast<int>(ID_DLGBAR_BUTTON));
    CWnd* orphan = bar->GetDlgItem(static_cast<int>(ID_DLGBAR_ORPHAN));
    ASSERT_TRUE(served && orphan);
    EXPECT_TRUE(served->IsWindowEnabled());
    EXPECT_FALSE(orphan->IsWindowEnabled());
    // A click commands the frame.
    Trail().clear();
    CRect r = WindowRectIn(served, bar);
    ht::Click(bar->m_hWnd, r.CenterPoint());
    ht::PumpUntilIdle();
    EXPECT_EQ(Trail(), std::vector<std::string>{"app"});

    CDialogBar missing;
    ::SetLastError(0);
    EXPECT_FALSE(missing.Create(main, 0x7999, CBRS_TOP, 0xE811));
    EXPECT_EQ(::GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
    EXPECT_EQ(missing.m_hWnd, nullptr);
}

TEST_F(ControlBarTest, ToolbarButtonsAndTheirImages)
{
    bars = MakeBars(main, false);
    CToolBar* tb = bars.toolbar;
    main->UpdateWindow();
    ht::PumpUntilIdle();
    CRect client;
    main->GetClientRect(&client);
    // Not docked: a direct child of the frame along its whole top.
    const CSize size = tb->CalcFixedLayout(FALSE, TRUE);
    EXPECT_EQ(WindowRectIn(tb, main), CRect(0, 0, client.right, size.cy));
    EXPECT_EQ(MdiRect().top, size.cy);

    EXPECT_EQ(tb->GetCount(), 6);
    EXPECT_EQ(tb->CommandToIndex(ID_CMD_APP), 3);
    EXPECT_EQ(tb->CommandToIndex(0x1234), -1);
    EXPECT_EQ(tb->GetItemID(2), ID_SEPARATOR);
    EXPECT_EQ(tb->GetItemID(5), ID_CMD_NONE);
    UINT id = 0, style = 0;
    int image = -1;
    tb->GetButtonInfo(3, id, style, image);
    EXPECT_EQ(id, ID_CMD_APP);
    EXPECT_EQ(style, TBBS_BUTTON);
    EXPECT_EQ(image, 2);

    // The pictures of the strip, in button order, on the buttons.
    for (int i : {0, 1, 3}) {
        CRect r;
        tb->GetItemRect(i, &r);
        CPoint c = r.CenterPoint();
        tb->MapWindowPoints(main, &c, 1);
        const int imageIndex = i < 2 ? i : i - 1;
        EXPECT_EQ(ht::PixelAt(main->m_hWnd, c.x, c.y), ImageColor(imageIndex)) << "button " << i;
    }

    tb->SetButtonInfo(3, ID_CMD_APP, TBBS_CHECKBOX, 4);
    tb->GetButtonInfo(3, id, style, image);
    EXPECT_EQ(style, TBBS_CHECKBOX);
    EXPECT_EQ(image, 4);
    tb->SetButtonInfo(2, ID_SEPARATOR, TBBS_SEPARATOR, 20);
    CRect sep;
    tb->GetItemRect(2, &sep);
    EXPECT_EQ(sep.Width(), 20);

    tb->SetSizes(CSize(30, 28), CSize(16, 15));
    CRect b1;
    tb->GetItemRect(1, &b1);
    EXPECT_EQ(b1.Size(), CSize(30, 28));
    EXPECT_TRUE(tb->SetButtonText(0, u"New"));
    EXPECT_EQ(Narrow(tb->GetButtonText(0)), "New");
    EXPECT_FALSE(tb->SetButtonText(40, u"x"));
    EXPECT_FALSE(tb->LoadToolBar(0x7FFF));
    EXPECT_EQ(tb->GetCount(), 6) << "a missing resource leaves the buttons";
}

TEST_F(ControlBarTest, DestroyingAFloatingBarTakesItsFloatingFrameAlong)
{
    bars = MakeBars(main, true);
    CToolBar* tb = bars.toolbar;
    main->FloatControlBar(tb, CPoint(200, 200));
    ASSERT_TRUE(tb->IsFloating());
    const HWND floating = tb->GetParentFrame()->m_hWnd;
    const HWND bar = tb->m_hWnd;
    EXPECT_TRUE(tb->DestroyWindow()); // the auto-deleting bar is gone after this
    bars.toolbar = nullptr;
    EXPECT_FALSE(::IsWindow(bar));
    EXPECT_FALSE(::IsWindow(floating)) << "an empty floating frame stayed";
    EXPECT_EQ(main->GetControlBar(AFX_IDW_TOOLBAR), nullptr);
}

TEST_F(ControlBarTest, DynamicToolbarWrapsIntoRowsWhileFloating)
{
    bars = MakeBars(main, true);
    CToolBar* tb = bars.toolbar;
    tb->SetBarStyle(tb->GetBarStyle() | CBRS_SIZE_DYNAMIC);
    main->FloatControlBar(tb, CPoint(200, 200));
    ASSERT_TRUE(tb->IsFloating());
    CFrameWnd* floating = tb->GetParentFrame();
    CRect b0;
    tb->GetItemRect(0, &b0);
    const int h = b0.Height();
    const CSize row = tb->CalcDynamicLayout(-1, LM_HORZ | LM_MRUWIDTH);

    // About half the width: two rows, and the width is remembered.
    const CSize two = tb->CalcDynamicLayout(row.cx / 2 + 10, LM_HORZ | LM_COMMIT);
    EXPECT_EQ(two.cy, row.cy + h);
    EXPECT_LE(two.cx, row.cx / 2 + 10);
    EXPECT_EQ(tb->m_nMRUWidth, two.cx);
    floating->RecalcLayout();
    CRect fc;
    floating->GetClientRect(&fc);
    EXPECT_EQ(fc.Size(), two) << "the floating frame takes the wrapped size";
    CRect last;
    tb->GetItemRect(tb->GetCount() - 1, &last);
    EXPECT_EQ(last.top, b0.bottom);

    // A length across: the narrowest rows that fit in it.
    const CSize tall = tb->CalcDynamicLayout(row.cy + 2 * h, LM_HORZ | LM_LENGTHY | LM_COMMIT);
    EXPECT_EQ(tall.cy, row.cy + 2 * h);
    EXPECT_LT(tall.cx, two.cx);
    EXPECT_GT(tb->CalcDynamicLayout(tall.cx - 8, LM_HORZ).cy, row.cy + 2 * h) << "any narrower needs more rows";
    floating->RecalcLayout();
    floating->GetClientRect(&fc);
    EXPECT_EQ(fc.Size(), tall) << "asking is not changing";

    // The user pulls the right edge of the floating frame: wider, one row;
    // back in, two rows. The left edge stays.
    auto pullRightEdge = [&](int dx) {
        const CRect fw = WindowRectIn(floating, nullptr);
        CPoint edge(fw.right - 2, fw.top + fw.Height() / 2);
        floating->ScreenToClient(&edge);
        ht::MouseDown(floating->m_hWnd, edge);
        ht::MouseMove(floating->m_hWnd, CPoint(edge.x + dx / 2, edge.y));
        ht::MouseMove(floating->m_hWnd, CPoint(edge.x + dx, edge.y));
        ht::MouseUp(floating->m_hWnd, CPoint(edge.x + dx, edge.y));
        ht::PumpUntilIdle();
        floating->GetClientRect(&fc);
        return fw.left;
    };
    const int left = pullRightEdge(200);
    EXPECT_EQ(fc.Size(), row);
    EXPECT_EQ(tb->m_nMRUWidth, row.cx);
    EXPECT_EQ(WindowRectIn(floating, nullptr).left, left);
    pullRightEdge(-(row.cx - (row.cx / 2 + 10)));
    EXPECT_EQ(fc.Size(), two);
    EXPECT_EQ(WindowRectIn(floating, nullptr).left, left);

    // Docked again it is one row.
    main->DockControlBar(tb, AFX_IDW_DOCKBAR_TOP);
    main->RecalcLayout();
    CRect b1;
    tb->GetItemRect(0, &b0);
    tb->GetItemRect(1, &b1);
    EXPECT_EQ(b1.left, b0.right);
    EXPECT_EQ(b1.top, b0.top);
    tb->GetItemRect(tb->GetCount() - 1, &last);
    EXPECT_EQ(last.top, b0.top);
}
