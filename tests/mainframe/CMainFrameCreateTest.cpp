// The main window as it builds itself: its status bar's ten panes, the
// main toolbar with and without the browser control, the bar ids by name,
// the panels at their saved sizes, the four-part title, the saved placement
// and its first showing, and what goes with the window object.
#include "app/shared/EventScripts.h"
#include "app/shell/CTheApp.h"
#include "app/shell/MainFrameSeam.h"
#include "framework/statusbar/CBmpInfo.h"
#include "editor/view/EditorViewClasses.h"
#include "mainframe/CMainFrame.h"
#include "mainframe/MainFrameMessages.h"
#include "mainframe/frames/CPadFrame.h"
#include "platform/base/profile.h"
#include "platform/base/utf.h"
#include "platform/com/DispatchObject.h"
#include "platform/com/objbase.h"
#include "platform/com/oleauto.h"
#include "platform/display/HeadlessTest.h"
#include "platform/mfc/CDockBar.h"
#include "platform/mfc/afxres.h"
#include "platform/win/commctrl/statusbar.h"
#include "platform/win/commctrl/toolbar.h"
#include "platform/win/commctrl/tooltips.h"
#include "tests/app/AppInstallFixture.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace dt = vesk::display::test;

namespace {

// Expectations compare against narrow literals, so the UTF-16 text is turned into UTF-8 first; a
// failed check then also prints readable text.
std::string U8(const CString& s) { return vesk::Utf16ToUtf8(s.View()); }

// Toolbar items from left to right as GetItemID reports them, where 0 is a separator. 35 entries
// in all: 29 commands and 6 separators.
const std::vector<UINT> kToolbarWithBrowser = {
    57600, 57601, 57603, 57607, 0,     57635, 57634, 57637, 57643, 57644, 0,     40062,
    40066, 40067, 57636, 40180, 0,     40311, 40312, 0,     32910, 32915, 40010, 40091,
    32916, 40166, 0,     40254, 0,     40194, 40195, 40221, 40392, 40430, 40431,
};

// A fresh install whose settings file a test fills before the start.
class MainFrameStartFixture : public AppInstallFixture {
protected:
    // Has to run before Start, which reads this file back and keeps its lines. An empty argument
    // leaves a [Settings] section with no entries.
    void Seed(const std::string& settingsLines)
    {
        MakeFile("inst/Ide/Data/Vesk Pro.ini", "[Settings]\n" + settingsLines);
    }
    // Brings the application up to a settled main window. Returns null when InitInstance fails or
    // the main window is not a CMainFrame, so each test asserts on the result before using it.
    CMainFrame* Start()
    {
        // The layout checks measure the documents' room without the
        // workspace panel, which a first start would show at the left.
        const std::string settings = Exists("inst/Ide/Data/Vesk Pro.ini") ? Read("inst/Ide/Data/Vesk Pro.ini") : "";
        // The preference is appended to what Seed wrote, so seeded sizes survive. The leading
        // newline keeps the section header on its own line even when the seeded text lacks a final
        // one. A test that names ShowProjectPanel itself keeps its own value.
        if (settings.find("ShowProjectPanel") == std::string::npos)
            MakeFile("inst/Ide/Data/Vesk Pro.ini", settings + "\n[Preferences]\nShowProjectPanel=0\n");
        // Both registrations come before InitInstance, because the main window already exists when
        // that call returns.
        InstallEditorViewClasses();
        RegisterPadFrameClass();
        if (!app_->InitInstance()) return nullptr;
        app_->DestroySplash();
        // Lets posted messages and idle work finish, so the tests measure a window whose layout
        // has settled.
        dt::PumpUntilIdle();
        return dynamic_cast<CMainFrame*>(app_->m_pMainWnd);
    }
    // Reads the bar by position and keeps the separators as 0, so one comparison covers the order,
    // the grouping and the number of items.
    static std::vector<UINT> ToolbarIds(CToolBar& bar)
    {
        std::vector<UINT> ids;
        for (int i = 0; i < bar.GetCount(); ++i) ids.push_back(bar.GetItemID(i));
        return ids;
    }
};

} // namespace

// --- Bars -------------------------------------------------------------------------------

TEST_F(MainFrameStartFixture, TheStatusBarHasTheTenPanesWithTheirIdsWidthsStylesTipsAndGlyphs)
{
    // The arrow of the encoding and line-end panes comes from the install's images.
    std::filesystem::create_directories(N("inst/Images"));
    // Must happen before Start, since the bar is built there and its glyphs are checked
    // afterwards. copy_file throws if the source is missing or the target already exists, which
    // ends the test at once.
    std::filesystem::copy_file(VESK_SOURCE_DIR "/res/Images/PaneArrow.png", N("inst/Images/PaneArrow.png"));
    CMainFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->IsKindOf(g_mainFrameSeam.frameClass)) << "made through its run-time class";
    CEditorStatusBar& bar = frame->StatusBar();
    EXPECT_EQ(bar.GetDlgCtrlID(), 59393);
    // Only the upper half of the style word is compared: it holds the general window styles, while
    // the lower half belongs to the control. The equality also rules out extras such as a border.
    EXPECT_EQ(bar.GetStyle() & 0xFFFF0000u, static_cast<DWORD>(WS_CHILD | WS_VISIBLE));
    EXPECT_EQ(bar.GetBarStyle() & CBRS_ALIGN_ANY, CBRS_ALIGN_BOTTOM);
    // Fatal on mismatch, because the loop below indexes panes 0 to 9 without asking again.
    ASSERT_EQ(bar.GetCount(), 10);

    // What is expected of one pane. Five of the ten share id 0, so a pane is identified by its
    // position and not by its id.
    struct Row {
        UINT id;
        int width; // -1: the indicator's own
        bool ownerDrawn;
        const char* tip;
        bool glyph;
    };
    const Row rows[10] = {
        {0, -1, true, "", false},
        {0, 200, false, "File Encoding", true},
        {0, 100, false, "Insertion Caret Line Number and Column", false},
        {0, 40, false, "Operating System File Type", true},
        {59137, -1, true, "Caps Shift Lock Status", false},
        {59138, -1, true, "Num Shift Lock Status", false},
        {59139, -1, true, "Scroll Lock Status", false},
        {59140, -1, true, "Overwrite/Insert Key Status", false},
        {32771, -1, true, "File Read Only Status", false},
        {0, 30, true, "Record Macro Status", false},
    };
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE("pane " + std::to_string(i));
        UINT id = 0, style = 0;
        int width = 0;
        bar.GetPaneInfo(i, id, style, width);
        EXPECT_EQ(id, rows[i].id);
        // Rows with -1 leave the width unchecked; the indicator panes size themselves.
        if (rows[i].width >= 0) {
            EXPECT_EQ(width, rows[i].width);
        }
        EXPECT_EQ((style & SBPS_OWNERDRAW) != 0, rows[i].ownerDrawn);
        EXPECT_EQ(U8(bar.GetPaneTip(i)), rows[i].tip);
        // The bar's hit test gives the same tip over the pane.
        CRect rect;
        bar.GetItemRect(i, &rect);
        // The hit test below aims at the centre of this rectangle; an empty one would give a point
        // that lies in no pane.
        ASSERT_FALSE(rect.IsRectEmpty());
        // Zeroed so that lpszText stays null if the bar supplies no text.
        TTTOOLINFOW ti{};
        ti.cbSize = sizeof ti;
        // A miss would be -1, so even the panes with id 0 prove that the point was found: the
        // expected result there is 0.
        EXPECT_EQ(bar.OnToolHitTest(rect.CenterPoint(), &ti), static_cast<INT_PTR>(rows[i].id));
        // A null text and an empty one both count as no tip, which is what pane 0 expects.
        EXPECT_EQ(ti.lpszText ? vesk::Utf16ToUtf8(ti.lpszText) : std::string(), rows[i].tip);
        // The hit test hands over an allocated string that the caller must free; freeing null does
        // nothing.
        std::free(ti.lpszText);
        EXPECT_EQ(bar.GetPaneBitmapInfo(i) != nullptr, rows[i].glyph);
        // The StatusPane values run in the same order as the panes. Inserting a pane in the middle
        // without moving the enumerators breaks this.
        EXPECT_EQ(CMainFrame::PaneIndex(static_cast<CMainFrame::StatusPane>(i)), i);
    }
    // The two panes marked with a glyph in the table, file encoding and file type, show the same
    // picture.
    for (int pane : {1, 3}) {
        const COXStatusBar::CBmpInfo* glyph = bar.GetPaneBitmapInfo(pane);
        ASSERT_NE(glyph, nullptr);
        EXPECT_EQ(glyph->m_nBitmapID, 399u);
        EXPECT_EQ(glyph->m_nWidth, 13);
        EXPECT_EQ(glyph->m_nHeight, 11);
    }
    // The text is there even while nothing is recorded; the off state is carried by SBPS_DISABLED,
    // not by an empty text.
    EXPECT_EQ(U8(bar.GetPaneText(CMainFrame::kPaneRecord)), "REC");
    EXPECT_TRUE(bar.GetPaneStyle(CMainFrame::kPaneRecord) & SBPS_DISABLED) << "not recording at start";
    EXPECT_TRUE(bar.GetPaneStyle(CMainFrame::kPaneOverwrite) & SBPS_DISABLED) << "inserting at start";
    EXPECT_NE(CWnd::GetToolTipWindow(), nullptr) << "the tips are on";
}

// Ids are handed out in the order in which names are first asked for, so the first requests made
// while the frame is created decide the panels' numbers.
TEST_F(MainFrameStartFixture, BarsGetIdsByNameAndThePanelsTheirs)
{
    CMainFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    // The output and workspace panels asked first, in that order.
    EXPECT_EQ(frame->GetBarId(u"Output Panel"), 59425u);
    EXPECT_EQ(frame->GetBarId(u"Workspace Panel"), 59426u);
    // A name not seen before takes the next number, 59427 after 59426. The repeated requests below
    // return the old numbers and use up none.
    EXPECT_EQ(frame->GetBarId(u"Script Toolbar"), 59427u);
    EXPECT_EQ(frame->GetBarId(u"Output Panel"), 59425u) << "a name keeps its id";
    EXPECT_EQ(frame->GetBarId(u"Script Toolbar"), 59427u);

    CProjectPanel& panel = frame->m_wndProjectPanel;
    ASSERT_NE(panel.m_hWnd, nullptr);
    // The same number GetBarId gave for "Workspace Panel": the panel window is created with the id
    // of its name.
    EXPECT_EQ(panel.GetDlgCtrlID(), 59426);
    CString text;
    panel.GetWindowText(text);
    EXPECT_EQ(U8(text), "Workspace Panel");
    // Docked and visible are separate states: the panel has its dock bar although it is hidden.
    EXPECT_NE(panel.m_pDockBar, nullptr) << "docked";
    EXPECT_FALSE(frame->IsProjectPanelVisible()) << "hidden as the preference says";
    EXPECT_TRUE(frame->IsOutputPanelVisible());
    // The documents' room: the window tabs lie around the MDI client.
    ASSERT_TRUE(frame->m_wndTabClient.IsAttached());
    // The window around the MDI client is measured, since the client itself is smaller by the room
    // the tabs take.
    const HWND documentsArea = frame->m_wndTabClient.m_workspace.m_hWnd;
    CRect documents;
    ::GetWindowRect(documentsArea, &documents);
    // In the frame's client coordinates a left edge of 0 means that nothing stands between the
    // documents and the frame's side.
    frame->ScreenToClient(&documents);
    EXPECT_EQ(documents.left, 0) << "the documents have the room";
    // Shown on request, it takes its room at the side.
    EXPECT_EQ(frame->SendMessage(UM_SHOW_WORKSPACE_PANEL, 0, 1), 1);
    EXPECT_TRUE(frame->IsProjectPanelVisible());
    ::GetWindowRect(documentsArea, &documents);
    frame->ScreenToClient(&documents);
    // The docked panel is 200 wide when no size is saved, so 150 is a loose lower bound that
    // leaves the exact borders open.
    EXPECT_GE(documents.left, 150);
}

// The layout pass: the toolbar on top, the documents, the output area
// under them and the status bar at the bottom, at any size of the frame.
TEST_F(MainFrameStartFixture, TheLayoutStacksToolbarDocumentsOutputAndStatusBar)
{
    CMainFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    // Puts every window into the frame's client coordinates, so that edges of windows with
    // different parents can be compared directly.
    auto rectOf = [&](HWND hwnd) {
        CRect r;
        ::GetWindowRect(hwnd, &r);
        frame->ScreenToClient(&r);
        return r;
    };
    // The frame first shrinks and then grows past its first size, so the layout has to work in
    // both directions on the same window.
    for (const CSize size : {CSize(900, 700), CSize(640, 420), CSize(1100, 820)}) {
        SCOPED_TRACE(std::to_string(size.cx) + "x" + std::to_string(size.cy));
        // This sets the outer size with borders and caption, which is why the client rectangle is
        // read afterwards instead of being worked out from these numbers.
        frame->SetWindowPos(nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER);
        frame->UpdateWindow();
        dt::PumpUntilIdle();
        CRect client;
        frame->GetClientRect(&client);
        const CRect toolbar = rectOf(frame->MainToolBar().m_hWnd);
        // The window tabs lie around the MDI client and take the documents' room.
        ASSERT_TRUE(frame->m_wndTabClient.IsAttached());
        const CRect documents = rectOf(frame->m_wndTabClient.m_workspace.m_hWnd);
        const CRect mdiClient = rectOf(frame->m_hWndMDIClient);
        // The MDI client must overlap the tabs' window and fill more than half of its height; the
        // rest is left to the tabs.
        EXPECT_TRUE(CRect().IntersectRect(&mdiClient, &documents) && mdiClient.Height() > documents.Height() / 2);
        const CRect output = rectOf(frame->OutputPanelWindow());
        const CRect status = rectOf(frame->StatusWindow());
        EXPECT_GT(toolbar.Height(), 15);
        // A gap is allowed here, while the edges further down must meet exactly.
        EXPECT_LE(toolbar.bottom, documents.top);
        EXPECT_GT(documents.Height(), 0);
        // The output panel's row splitter (8 pixels) lies between.
        EXPECT_EQ(documents.bottom + 8, output.top);
        EXPECT_EQ(output.left, documents.left);
        EXPECT_EQ(output.right, documents.right);
        // A rectangle's bottom is exclusive, so equal numbers mean that the two windows touch with
        // neither gap nor overlap.
        EXPECT_EQ(output.bottom, status.top);
        EXPECT_EQ(status.bottom, client.bottom);
        EXPECT_EQ(status.Width(), client.Width());
    }
    // The first painted window, kept where VESK_SNAPSHOT_DIR names.
    frame->SetWindowPos(nullptr, 0, 0, 900, 700, SWP_NOMOVE | SWP_NOZORDER);
    frame->UpdateWindow();
    dt::PumpUntilIdle();
    const char* keep = std::getenv("VESK_SNAPSHOT_DIR");
    // Without the variable the picture goes into the test's own folder.
    const std::string png = keep ? std::string(keep) + "/main-window-headless.png" : N("main-window.png");
    EXPECT_TRUE(dt::SaveWindowPng(frame->m_hWnd, png));
    // A crude check that the file holds a real picture; file_size throws if nothing was written.
    EXPECT_GT(std::filesystem::file_size(png), 1000u);
}

// The main toolbar with and without the browser control installed.
class MainToolbarTest : public MainFrameStartFixture, public ::testing::WithParamInterface<bool> {};

// Whether the browser control is registered while the frame is created decides if commands 40311
// and 40312 get their buttons.
TEST_P(MainToolbarTest, HoldsItsEntriesAndDropsTheBrowserButtonsWithoutTheControl)
{
    const bool browser = GetParam();
    const CLSID browserClass = {0x8856F961, 0x340A, 0x11D0, {0xA9, 0x6B, 0x00, 0xC0, 0x4F, 0xD7, 0x05, 0xA2}};
    DWORD cookie = 0;
    if (browser) {
        // The factory creates nothing and only reports E_NOTIMPL. The buttons are still expected,
        // so being registered is what counts, not a control that can be created.
        ASSERT_EQ(ComRegisterClass(browserClass, u"Test.BrowserControl.1",
                                   [](IUnknown*, REFIID, void**) -> HRESULT { return E_NOTIMPL; }, &cookie), S_OK);
    }
    CMainFrame* frame = Start();
    // Revoked before the assertion, which would leave the test on failure and keep the class
    // registered for the tests that follow.
    if (browser) ComRevokeClass(cookie);
    ASSERT_NE(frame, nullptr);

    CToolBar& bar = frame->MainToolBar();
    EXPECT_EQ(bar.GetDlgCtrlID(), 59392);
    CString name;
    bar.GetWindowText(name);
    EXPECT_EQ(U8(name), "Main Toolbar");
    // The cool toolbar clips the windows that stand on its buttons.
    EXPECT_EQ(bar.GetStyle() & 0xFFFF0000u, static_cast<DWORD>(WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN));
    EXPECT_EQ(bar.GetBarStyle() & (CBRS_TOOLTIPS | CBRS_FLYBY), CBRS_TOOLTIPS | CBRS_FLYBY);
    EXPECT_TRUE(bar.GetStyle() & TBSTYLE_FLAT);
    ASSERT_NE(bar.m_pDockBar, nullptr) << "docked";
    // The parent's id tells which side the bar is docked at, here the top.
    EXPECT_EQ(bar.m_pDockBar->GetDlgCtrlID(), static_cast<int>(AFX_IDW_DOCKBAR_TOP));

    std::vector<UINT> expected = kToolbarWithBrowser;
    // Only the two buttons go; the separators on both sides stay. The sequence 40180, 0, 40311,
    // 40312, 0, 32910 becomes 40180, 0, 0, 32910, and 35 items become 33.
    if (!browser) std::erase_if(expected, [](UINT id) { return id == 40311 || id == 40312; });
    EXPECT_EQ(ToolbarIds(bar), expected);
    EXPECT_EQ(bar.GetCount(), browser ? 35 : 33);
    for (UINT id : {40194u, 40195u}) {
        const int index = bar.CommandToIndex(id);
        // CommandToIndex gives -1 for a command that is not on the bar, which must not reach
        // GetButtonStyle.
        ASSERT_GE(index, 0);
        EXPECT_TRUE(bar.GetButtonStyle(index) & TBBS_CHECKBOX) << id;
    }
    // Every button has its own picture; the first two differ.
    UINT id = 0, style = 0;
    int first = -1, second = -1;
    bar.GetButtonInfo(0, id, style, first);
    bar.GetButtonInfo(1, id, style, second);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    CRect openButton;
    bar.GetItemRect(1, &openButton);
    // Searches for a single pixel of the exact folder colour, 3 pixels in from each edge to keep
    // clear of the button's border. Where the picture sits inside the button does not matter.
    bool drawn = false;
    for (int x = openButton.left + 3; x < openButton.right - 3 && !drawn; ++x)
        for (int y = openButton.top + 3; y < openButton.bottom - 3 && !drawn; ++y)
            drawn = dt::PixelAt(bar.m_hWnd, x, y) == RGB(240, 210, 60);
    EXPECT_TRUE(drawn) << "the open button shows its yellow folder";
}

// The names replace the bare parameter index, so a failure reads as Missing or Installed.
INSTANTIATE_TEST_SUITE_P(BrowserControl, MainToolbarTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Installed" : "Missing"; });

// The output and workspace panels take their saved sizes only when both
// numbers are there.
struct PanelSizeCase {
    const char* name;
    const char* settings;
    bool applied; // the output panel 120 high
    // The workspace panel's expected docked size; 200 by 200 is what it has when no saved size is
    // taken.
    CSize workspace;
};

class PanelSizeTest : public MainFrameStartFixture, public ::testing::WithParamInterface<PanelSizeCase> {};

TEST_P(PanelSizeTest, SavedSizesApplyOnlyWhenBothAreNonZero)
{
    // Start then appends its own preference to these settings, so the workspace panel stays hidden
    // in every case here.
    Seed(GetParam().settings);
    CMainFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    // A fixed frame size gives the output panel the same room in each case, with space for 120
    // pixels.
    frame->SetWindowPos(nullptr, 0, 0, 900, 800, SWP_NOMOVE | SWP_NOZORDER);
    dt::PumpUntilIdle();
    CRect output;
    ::GetWindowRect(frame->OutputPanelWindow(), &output);
    // Compares two truth values: where the size is not applied, any height other than 120 passes.
    EXPECT_EQ(output.Height() == 120, GetParam().applied) << output.Height();
    // Read from the docked size and not from the window, because the panel is hidden during this
    // test.
    EXPECT_EQ(frame->m_wndProjectPanel.m_sizeDocked, GetParam().workspace);
}

// In OneZero both widths are 0 while the heights are 120 and 300. Neither height may be taken
// alone: the output panel must not be 120 high and the workspace panel keeps 200 by 200.
INSTANTIATE_TEST_SUITE_P(
    Settings, PanelSizeTest,
    ::testing::Values(PanelSizeCase{"None", "", false, CSize(200, 200)},
                      PanelSizeCase{"Both", "OutputWindowWidth=500\nOutputWindowHeight=120\nProjectWindowWidth=250\n"
                                            "ProjectWindowHeight=300\n",
                                    true, CSize(250, 300)},
                      PanelSizeCase{"OneZero", "OutputWindowWidth=0\nOutputWindowHeight=120\nProjectWindowWidth=0\n"
                                               "ProjectWindowHeight=300\n",
                                    false, CSize(200, 200)}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Title ------------------------------------------------------------------------------

TEST_F(MainFrameStartFixture, TitlePartsJoinIntoTheWindowText)
{
    CMainFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    const HWND hwnd = frame->m_hWnd;
    // Asks the window itself, so the checks see what was really set and not only the stored parts.
    auto windowText = [&] {
        WCHAR text[256] = {};
        ::GetWindowText(hwnd, text, 256);
        return vesk::Utf16ToUtf8(text);
    };
    EXPECT_EQ(windowText(), "Vesk Pro");
    EXPECT_EQ(U8(frame->GetTitlePart(0)), "Vesk Pro");

    // The rows build on each other: every row changes one part and leaves the other three as the
    // rows before it set them, so their order matters.
    struct Case {
        int index;
        const char16_t* text;
        const char* title; // the window text after the message
    };
    // Part 1 loses its first two characters whatever they are: "::Tools" becomes "Tools" just as
    // "- Demo" becomes "Demo". The last row replaces part 0 only, so "Other" + "Tools" + " -
    // Project" + "" gives the final title.
    const Case cases[] = {
        {1, u"- Demo", "Vesk ProDemo"},            // part 1 drops its two-character lead-in
        {1, u"ab", "Vesk Pro"},                    // too short to keep anything
        {1, u"- x", "Vesk Prox"},                  // three characters keep the last
        {2, u" - Project", "Vesk Prox - Project"}, // part 2 as it comes
        {3, u" [busy]", "Vesk Prox - Project [busy]"},
        {1, u"::Tools", "Vesk ProTools - Project [busy]"},
        {4, u"outside", "Vesk ProTools - Project [busy]"},  // only four parts
        {-1, u"outside", "Vesk ProTools - Project [busy]"},
        {3, nullptr, "Vesk ProTools - Project"},   // a null text empties the part
        {0, u"Other", "OtherTools - Project"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.index) + " " + (c.text ? vesk::Utf16ToUtf8(c.text) : "(null)"));
        // The answer is 0 for an index outside 0 to 3 as well, so the sender is not told that its
        // text was ignored. The -1 arrives as a very large WPARAM.
        EXPECT_EQ(frame->SendMessage(UM_SET_TITLE_PART, static_cast<WPARAM>(c.index), reinterpret_cast<LPARAM>(c.text)),
                  0);
        EXPECT_EQ(windowText(), c.title);
    }
    // Reading past the last part gives an empty string instead of failing.
    EXPECT_TRUE(frame->GetTitlePart(4).IsEmpty());

    // The same part again sets no text: what stands there stays.
    ::SetWindowText(hwnd, u"set behind its back");
    // The new text is compared with the stored part and not with the window, so an unchanged part
    // leaves the foreign title alone.
    frame->SendMessage(UM_SET_TITLE_PART, 2, reinterpret_cast<LPARAM>(u" - Project"));
    EXPECT_EQ(windowText(), "set behind its back");
    // A changed part rebuilds the whole title from all four parts, which wipes out the text set
    // from outside.
    frame->SendMessage(UM_SET_TITLE_PART, 2, reinterpret_cast<LPARAM>(u" - Other"));
    EXPECT_EQ(windowText(), "OtherTools - Other");
}

// --- Placement --------------------------------------------------------------------------

TEST_F(MainFrameStartFixture, PlacementStringsAreTenNumbersOrNothing)
{
    // The ten numbers are the flags, the show command, the minimised point, the maximised point
    // and then left, top, right and bottom of the normal rectangle.
    struct Case {
        const char16_t* text;
        bool loads;
    };
    // The last two rows have ten proper numbers and still fail: right 100 lies left of left 600,
    // and left and right are both 40. A rectangle needs a positive width and height to be taken.
    const Case cases[] = {
        {u"0,1,-1,-1,-1,-1,40,50,640,530", true},
        {u"2,3,-1,-1,-8,-8,0,0,800,600", true},
        {u" 0, 1, 0, 0, 0, 0, 10, 20, 300, 400 ", true}, // blanks around the numbers
        {u"0,1,-1,-1,-1,-1,40,50,640", false},           // nine numbers
        {u"0,1,-1,-1,-1,-1,40,50,640,530,7", false},     // eleven
        {u"0,1,-1,-1,-1,-1,40,50,640,530x", false},      // trailing garbage
        {u"0,1,-1,-1,-1,-1,40,,640,530", false},         // an empty field
        {u"flags,show,a,b,c,d,e,f,g,h", false},
        {u"", false},
        {u"0,1,0,0,0,0,600,500,100,80", false}, // inside out: no window to grab
        {u"0,1,0,0,0,0,40,50,40,530", false},   // no width
    };
    CMainFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(vesk::Utf16ToUtf8(c.text));
        app_->WriteProfileString(u"Settings", u"Main", c.text);
        WINDOWPLACEMENT wp{};
        // A deliberately wrong length: the 44 below can then only come from LoadMainPlacement.
        wp.length = 7;
        EXPECT_EQ(CMainFrame::LoadMainPlacement(wp) != FALSE, c.loads);
        if (c.loads) {
            // The size of WINDOWPLACEMENT: three 4-byte numbers, two points of 8 bytes and a
            // rectangle of 16 make 12 + 16 + 16 = 44.
            EXPECT_EQ(wp.length, 44u);
            CString compact(c.text);
            // FormatPlacement writes no blanks, so they are taken out of the input before the two
            // are compared.
            compact.Replace(u" ", u"");
            EXPECT_EQ(U8(CMainFrame::FormatPlacement(wp)), U8(compact)) << "written back as read";
        }
    }
    // What is saved reads back the same.
    WINDOWPLACEMENT saved{sizeof(WINDOWPLACEMENT), 2, 3, {-1, -1}, {-8, -8}, {12, 34, 812, 634}};
    CMainFrame::SaveMainPlacement(saved);
    EXPECT_EQ(U8(app_->GetProfileString(u"Settings", u"Main", u"")), "2,3,-1,-1,-8,-8,12,34,812,634");
    WINDOWPLACEMENT back{};
    ASSERT_TRUE(CMainFrame::LoadMainPlacement(back));
    EXPECT_EQ(back.flags, 2u);
    EXPECT_EQ(back.showCmd, 3u);
    EXPECT_EQ(back.ptMaxPosition.x, -8);
    EXPECT_EQ(CRect(back.rcNormalPosition), CRect(12, 34, 812, 634));
}

TEST_F(MainFrameStartFixture, TheFirstShowingTakesTheSavedPlacementUnlessAskedToMinimiseOrMaximise)
{
    // The state the window must end up in, checked below through its visible, zoomed and iconic
    // flags.
    enum Shown { Normal, Maximised, Minimised, Hidden };
    struct Case {
        const char16_t* stored;
        int requested;
        Shown shown;
        CRect normal; // empty: the rectangle the window had
    };
    // The 600 by 500 rectangle each case starts from; it must still be there when the stored text
    // is not usable.
    const CRect before(10, 10, 610, 510);
    // A request to minimise, maximise or hide wins over the stored show command, but the stored
    // rectangle is taken even then. With a plain request the stored command decides, except that a
    // stored 0 does not keep the window hidden.
    const Case cases[] = {
        {u"", SW_SHOWNORMAL, Normal, {}},
        {u"0,1,-1,-1,-1,-1,40,50,640,530", SW_SHOWNORMAL, Normal, {40, 50, 640, 530}},
        {u"0,1,-1,-1,-1,-1,40,50,640", SW_SHOWNORMAL, Normal, {}},          // nine numbers: none stored
        {u"0,1,-1,-1,-1,-1,40,50,640,530,9", SW_SHOWNORMAL, Normal, {}},    // eleven
        {u"garbage", SW_SHOWNORMAL, Normal, {}},
        {u"0,1,0,0,0,0,600,500,100,80", SW_SHOWNORMAL, Normal, {}},         // inside out
        {u"2,3,-1,-1,-8,-8,40,50,640,530", SW_SHOWNORMAL, Maximised, {40, 50, 640, 530}},
        {u"0,1,-1,-1,-1,-1,40,50,640,530", SW_SHOWMINIMIZED, Minimised, {40, 50, 640, 530}}, // asked wins
        {u"2,3,-1,-1,-8,-8,40,50,640,530", SW_SHOWMINIMIZED, Minimised, {40, 50, 640, 530}},
        {u"0,1,-1,-1,-1,-1,40,50,640,530", SW_SHOWMAXIMIZED, Maximised, {40, 50, 640, 530}},
        {u"0,0,-1,-1,-1,-1,40,50,640,530", SW_SHOWNORMAL, Normal, {40, 50, 640, 530}}, // stored hidden
        {u"", SW_SHOWMAXIMIZED, Maximised, {}},
        {u"0,1,-1,-1,-1,-1,40,50,640,530", SW_HIDE, Hidden, {40, 50, 640, 530}}, // a start that shows nothing
    };
    CMainFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(vesk::Utf16ToUtf8(c.stored) + " asked " + std::to_string(c.requested));
        // One frame serves all cases, so the state left by the last one is undone first. Restoring
        // has to come before the sizing, so that the new rectangle becomes the normal one and is
        // not applied to a maximised or minimised window.
        frame->ShowWindow(SW_RESTORE);
        frame->SetWindowPos(nullptr, before.left, before.top, before.Width(), before.Height(), SWP_NOZORDER);
        dt::PumpUntilIdle();
        app_->WriteProfileString(u"Settings", u"Main", c.stored);
        frame->ShowWithPlacement(c.requested);
        dt::PumpUntilIdle();
        // A minimised window still counts as visible, so only the hidden case expects false.
        EXPECT_EQ(frame->IsWindowVisible() != FALSE, c.shown != Hidden);
        EXPECT_EQ(frame->IsZoomed() != FALSE, c.shown == Maximised);
        EXPECT_EQ(frame->IsIconic() != FALSE, c.shown == Minimised);
        WINDOWPLACEMENT wp{};
        // GetWindowPlacement needs the length filled in beforehand.
        wp.length = sizeof wp;
        ASSERT_TRUE(frame->GetWindowPlacement(&wp));
        // The normal rectangle is checked for maximised and minimised windows too: it is where a
        // later restore puts them. An all-zero entry in the table stands for the starting
        // rectangle.
        EXPECT_EQ(CRect(wp.rcNormalPosition), c.normal.IsRectNull() ? before : c.normal);
    }
}

// --- The main menu's script --------------------------------------------------------------

namespace {

// The script's view of the main menu: it records what the script adds.
class RecordingMenu : public DispatchObject {
public:
    RecordingMenu()
    {
        // The script's call by name arrives here with one string argument. The handler holds this,
        // so the object must stay where it was created.
        Table().Method(u"Add", 1, VT_EMPTY, {DispParam{VT_BSTR}}, [this](DispCall& c) {
            // The length comes from the BSTR itself and not from a search for a terminating zero.
            added.push_back(vesk::Utf16ToUtf8(std::u16string(c.Arg(0).bstrVal, SysStringLen(c.Arg(0).bstrVal))));
        });
    }
    std::vector<std::string> added;
};

} // namespace

TEST_F(MainFrameStartFixture, TheLoadMenuScriptSeesTheMainMenuBeforeTheWindowShows)
{
    // The handler file must be in place before Start, because the script runs while the frame is
    // being built.
    MakeFile("inst/Tools/EventHandlers/File/onLoadMenu.script",
             "!!script\nfunction OnNotify(menu) { menu.Add('Scripts'); }\n!!/script\n");
    // Created on the heap with the test's own reference, which is given back on the last line of
    // the test.
    auto* menuObject = new RecordingMenu;
    HMENU wrapped = nullptr;
    // The label starts as "?" so that the empty label expected below can only come from a call to
    // the wrapper.
    std::u16string label = u"?", menuSet;
    // Starts as true for the same reason: a wrapper that is never called makes the check below
    // fail.
    bool visibleThen = true;
    // The wrapper captures this test's locals by reference, so it must not outlive them.
    SetScriptMenuWrapper({[&](HMENU menu, LPCTSTR l, LPCTSTR set) {
                              wrapped = menu;
                              label = l;
                              menuSet = set;
                              // No main window yet counts as not visible.
                              visibleThen = app_->m_pMainWnd && app_->m_pMainWnd->IsWindowVisible();
                              // The returned pointer carries a reference of its own for the
                              // caller, so the test's object can still be read after the script
                              // has finished.
                              menuObject->AddRef();
                              return static_cast<IDispatch*>(menuObject);
                          },
                          {}});
    CMainFrame* frame = Start();
    // Taken away before the assertion, which could leave the test with a wrapper that points at
    // dead locals.
    SetScriptMenuWrapper({});
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(wrapped, frame->GetMenu()->GetSafeHmenu());
    EXPECT_EQ(label, u"");
    EXPECT_EQ(menuSet, u".main");
    EXPECT_FALSE(visibleThen) << "the script runs before the first showing";
    EXPECT_EQ(menuObject->added, std::vector<std::string>{"Scripts"});
    menuObject->Release();
}

// --- Destruction ------------------------------------------------------------------------

TEST_F(MainFrameStartFixture, FilesLeftToDeleteGoWithTheWindowObject)
{
    CMainFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    MakeFile("leftover/a.tmp");
    MakeFile("leftover/b.tmp");
    frame->m_filesToDelete.AddTail(CString(P("leftover/a.tmp").c_str()));
    // A name with no file behind it stands between two real ones: b.tmp must still go, so a failed
    // deletion may not end the pass through the list.
    frame->m_filesToDelete.AddTail(CString(P("leftover/missing.tmp").c_str()));
    frame->m_filesToDelete.AddTail(CString(P("leftover/b.tmp").c_str()));
    // The frame pointer must not be used after this, so the checks look only at the disk.
    CloseApp();
    EXPECT_FALSE(std::filesystem::exists(N("leftover/a.tmp")));
    EXPECT_FALSE(std::filesystem::exists(N("leftover/b.tmp")));
    EXPECT_TRUE(std::filesystem::exists(N("leftover"))) << "only the files named";
}
