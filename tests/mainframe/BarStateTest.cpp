// The bar layout kept between runs: what the store reads and writes, how a
// layout taken on another screen comes back, that damage costs only the
// damaged part, and the lasting ids of named bars.
#include "app/shared/CXMapFile.h"
#include "app/shell/AppFolders.h"
#include "mainframe/BarStateStore.h"
#include "mainframe/CDockStateEx.h"
#include "mainframe/MainFrameMessages.h"
#include "mainframe/ScriptRequestRecords.h"
#include "scriptobjects/ui/CXToolBar.h"
#include "app/shell/GlobalObjects.h"
#include "platform/base/wstring.h"
#include "platform/mfc/CDockBar.h"
#include "platform/mfc/CMiniDockFrameWnd.h"
#include "tests/mainframe/StartedMainFrameFixture.h"
#include "tests/platform/base/TempTree.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

namespace dt = vesk::display::test;

namespace {

constexpr const char16_t* kSummary = u"WorkspaceDockState-Summary";

CString Bar(int n)
{
    CString s;
    s.Format(u"WorkspaceDockState-Bar%d", n);
    return s;
}

class BarStateStoreTest : public TempTree {
protected:
    void SetUp() override
    {
        TempTree::SetUp();
        MakeDir("data");
        savedLog_ = g_logPath;
        g_logPath = P("data/log.txt").c_str();
    }
    void TearDown() override
    {
        g_logPath = savedLog_;
        TempTree::TearDown();
    }
    CString MapPath() const { return P("data/Vesk Pro ToolBarStates.map").c_str(); }
    // A store holding a summary saved on a screen of that size.
    void Summary(BarStateStore& store, int bars, int cx, int cy)
    {
        store.WriteInt(kSummary, u"Bars", bars);
        store.WriteInt(kSummary, u"ScreenCX", cx);
        store.WriteInt(kSummary, u"ScreenCY", cy);
    }

    CString savedLog_;
};

// A layout saved on 1600 x 1200 and read on 1024 x 768: panels follow the
// screen, toolbars keep their coordinates unless these lie off the screen.
TEST_F(BarStateStoreTest, PanelsScaleAndToolbarsOnlyStayOnScreen)
{
    struct Case {
        const char16_t* name;
        int scale;
        CPoint saved;
        CRect savedDock;
        CPoint wantPos;
        CRect wantDock;
    };
    const Case cases[] = {
        {u"Output Panel", 1, {800, 600}, {800, 600, 1200, 900}, {512, 384}, {512, 384, 912, 684}},
        {u"Main Toolbar", 0, {300, 10}, {300, 10, 700, 40}, {300, 10}, {300, 10, 700, 40}},
        {u"Script Toolbar", 0, {1500, 1100}, {1500, 1100, 1700, 1130}, {992, 736}, {992, 736, 1192, 766}},
        // A workspace panel dragged down to 20 pixels comes back 50 wide.
        {u"Workspace Panel", 1, {160, 0}, {160, 0, 180, 600}, {102, 0}, {102, 0, 152, 600}},
    };
    BarStateStore store;
    ASSERT_TRUE(store.Open(MapPath()));
    Summary(store, static_cast<int>(std::size(cases)), 1600, 1200);
    for (int n = 0; n < static_cast<int>(std::size(cases)); ++n) {
        const Case& c = cases[n];
        store.WriteInt(Bar(n), u"BarID", 59425 + n);
        store.WriteString(Bar(n), u"BarName", c.name);
        store.WriteInt(Bar(n), u"ScaleBar", c.scale);
        store.WriteInt(Bar(n), u"XPos", c.saved.x);
        store.WriteInt(Bar(n), u"YPos", c.saved.y);
        store.WriteInt(Bar(n), u"Docking", 1);
        store.WriteInt(Bar(n), u"MRUDockLeftPos", c.savedDock.left);
        store.WriteInt(Bar(n), u"MRUDockTopPos", c.savedDock.top);
        store.WriteInt(Bar(n), u"MRUDockRightPos", c.savedDock.right);
        store.WriteInt(Bar(n), u"MRUDockBottomPos", c.savedDock.bottom);
    }
    CDockStateEx state;
    state.SetDeviceSize(CSize(1024, 768));
    state.LoadState(store);
    ASSERT_EQ(state.m_records.size(), std::size(cases));
    for (size_t n = 0; n < std::size(cases); ++n) {
        const Case& c = cases[n];
        const CControlBarInfoEx& info = *state.m_records[n];
        SCOPED_TRACE(vesk::Utf16ToUtf8(std::u16string_view(c.name)));
        EXPECT_EQ(info.m_strBarName, c.name);
        EXPECT_EQ(info.m_pointPos, c.wantPos);
        EXPECT_EQ(info.m_rectMRUDockPos, c.wantDock);
    }
    EXPECT_EQ(state.FindBarInfo(u"Main Toolbar"), state.m_records[1].get());
    EXPECT_EQ(state.FindBarInfo(u"main toolbar"), nullptr) << "names compare with case";
}

// Dock bars with nothing in them are left out and the sections that are
// written are numbered without gaps; what is written reads back the same.
TEST_F(BarStateStoreTest, SavedSectionsHaveNoGapsAndReadBack)
{
    CDockStateEx state;
    state.SetDeviceSize(CSize(1280, 1024));
    const auto add = [&](UINT id, const char16_t* name, bool dockBar, std::vector<UINT> ids) {
        auto info = std::make_unique<CControlBarInfoEx>();
        info->m_nBarID = id;
        info->m_strBarName = name;
        info->m_bDockBar = dockBar;
        info->m_arrBarID = std::move(ids);
        state.m_records.push_back(std::move(info));
        return state.m_records.back().get();
    };
    add(0xE81B, u"", true, {});                       // empty top dock bar: not written
    CControlBarInfoEx* toolbar = add(0xE800 + 1, u"Main Toolbar", false, {});
    toolbar->m_pointPos = CPoint(4, 2);
    toolbar->m_nMRUWidth = 250;
    add(0xE81C, u"", true, {0xE801});                  // one bar, never moved: not written
    CControlBarInfoEx* floating = add(0xE8FF, u"", true, {0, 59425, 0});
    floating->m_bFloating = TRUE;
    floating->m_bHorz = FALSE;
    floating->m_pointPos = CPoint(300, 200);
    floating->m_nMRUFloatWidth = 420;
    floating->m_nMRUFloatHeight = 260;
    CControlBarInfoEx* panel = add(59425, u"Output Panel", false, {});
    panel->m_nScaleBar = 1;
    panel->m_bVisible = FALSE;
    panel->m_bDocking = TRUE;
    panel->m_uMRUDockID = 0xE81E;
    panel->m_rectMRUDockPos = CRect(0, 500, 1000, 700);
    panel->m_dwMRUFloatStyle = 0x2000;
    panel->m_ptMRUFloatPos = CPoint(50, 60);

    {
        BarStateStore store;
        ASSERT_TRUE(store.Open(MapPath()));
        state.SaveState(store);
        store.Close();
    }
    BarStateStore store;
    ASSERT_TRUE(store.Open(MapPath()));
    EXPECT_EQ(store.ReadInt(kSummary, u"Bars", -1), 3);
    EXPECT_EQ(store.ReadInt(kSummary, u"ScreenCX", -1), 1280);
    EXPECT_EQ(store.ReadInt(Bar(0), u"BarID", 0), 0xE801);
    EXPECT_EQ(store.ReadInt(Bar(1), u"BarID", 0), 0xE8FF);
    EXPECT_EQ(store.ReadInt(Bar(2), u"BarID", 0), 59425);
    EXPECT_EQ(store.ReadInt(Bar(3), u"BarID", -1), -1) << "no section past the count";
    EXPECT_EQ(store.ReadInt(Bar(0), u"Bars", -1), -1) << "a bar without contained ids writes no count";

    CDockStateEx back;
    back.SetDeviceSize(CSize(1280, 1024));
    back.LoadState(store);
    ASSERT_EQ(back.m_records.size(), 3u);
    const CControlBarInfoEx& t = *back.m_records[0];
    EXPECT_EQ(t.m_strBarName, u"Main Toolbar");
    EXPECT_EQ(t.m_pointPos, CPoint(4, 2));
    EXPECT_EQ(t.m_nMRUWidth, 250);
    const CControlBarInfoEx& f = *back.m_records[1];
    EXPECT_TRUE(f.m_bFloating);
    EXPECT_FALSE(f.m_bHorz);
    EXPECT_EQ(f.m_pointPos, CPoint(300, 200));
    EXPECT_EQ(f.m_nMRUFloatWidth, 420);
    EXPECT_EQ(f.m_nMRUFloatHeight, 260);
    EXPECT_EQ(f.m_arrBarID, (std::vector<UINT>{0, 59425, 0}));
    const CControlBarInfoEx& p = *back.m_records[2];
    EXPECT_EQ(p.m_nScaleBar, 1);
    EXPECT_FALSE(p.m_bVisible);
    EXPECT_EQ(p.m_pointPos, CPoint(-1, -1)) << "never placed stays never placed";
    EXPECT_EQ(p.m_uMRUDockID, 0xE81Eu);
    EXPECT_EQ(p.m_rectMRUDockPos, CRect(0, 500, 1000, 700));
    EXPECT_EQ(p.m_dwMRUFloatStyle, 0x2000u);
    EXPECT_EQ(p.m_ptMRUFloatPos, CPoint(50, 60));
    EXPECT_EQ(back.FindBarInfo(u""), nullptr) << "a dock bar's record is never a bar's";
}

// Saving empties the store and writes it again: until the new layout is
// complete the file on disk keeps the old one.
TEST_F(BarStateStoreTest, FileKeepsTheOldLayoutUntilTheNewOneIsComplete)
{
    {
        BarStateStore store;
        ASSERT_TRUE(store.Open(MapPath()));
        Summary(store, 0, 1000, 800);
        store.Close();
    }
    const std::string before = Read("data/Vesk Pro ToolBarStates.map");
    ASSERT_FALSE(before.empty());
    BarStateStore store;
    ASSERT_TRUE(store.Open(MapPath()));
    store.RemoveAll();
    EXPECT_EQ(Read("data/Vesk Pro ToolBarStates.map"), before);
    Summary(store, 0, 1600, 1200);
    EXPECT_EQ(Read("data/Vesk Pro ToolBarStates.map"), before);
    store.Close();
    EXPECT_NE(Read("data/Vesk Pro ToolBarStates.map"), before);
    BarStateStore again;
    ASSERT_TRUE(again.Open(MapPath()));
    EXPECT_EQ(again.ReadInt(kSummary, u"ScreenCX", 0), 1600);
}

// A damaged store: counts and sizes out of every reach are brought into
// range and logged; the valid records stay as they were.
TEST_F(BarStateStoreTest, DamagedCountsAndSizesKeepWhatIsValid)
{
    BarStateStore store;
    ASSERT_TRUE(store.Open(MapPath()));
    Summary(store, 1000000000, 1280, 1024);
    store.WriteInt(Bar(0), u"BarID", 59425);
    store.WriteString(Bar(0), u"BarName", u"Output Panel");
    store.WriteInt(Bar(0), u"XPos", 10);
    store.WriteInt(Bar(0), u"YPos", 20);
    store.WriteInt(Bar(1), u"BarID", 59426);
    store.WriteInt(Bar(1), u"Floating", 1);
    store.WriteInt(Bar(1), u"XPos", -2000000000);
    store.WriteInt(Bar(1), u"MRUFloatWidth", 2000000000);
    store.WriteInt(Bar(1), u"MRUFloatHeight", -7);
    store.WriteInt(Bar(1), u"MRUWidth", -100);
    store.WriteInt(Bar(1), u"Bars", 1000000000);
    store.WriteInt(Bar(1), u"Bar#0", 59425);

    CDockStateEx state;
    state.SetDeviceSize(CSize(1280, 1024));
    const auto start = std::chrono::steady_clock::now();
    state.LoadState(store);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    ASSERT_EQ(state.m_records.size(), static_cast<size_t>(CDockStateEx::kMaxBars));
    const CControlBarInfoEx& valid = *state.m_records[0];
    EXPECT_EQ(valid.m_nBarID, 59425u);
    EXPECT_EQ(valid.m_strBarName, u"Output Panel");
    EXPECT_EQ(valid.m_pointPos, CPoint(10, 20));
    const CControlBarInfoEx& damaged = *state.m_records[1];
    EXPECT_EQ(damaged.m_nBarID, 59426u);
    EXPECT_EQ(damaged.m_pointPos.x, -CDockStateEx::kMaxCoordinate);
    EXPECT_EQ(damaged.m_nMRUFloatWidth, CDockStateEx::kMaxCoordinate);
    EXPECT_EQ(damaged.m_nMRUFloatHeight, 0);
    EXPECT_EQ(damaged.m_nMRUWidth, 32767);
    EXPECT_EQ(damaged.m_arrBarID.size(), static_cast<size_t>(CDockStateEx::kMaxContainedIds));
    EXPECT_EQ(damaged.m_arrBarID[0], 59425u);
    EXPECT_EQ(state.m_records[2]->m_nBarID, 0u) << "records past the written ones name no bar";
    const std::string log = Read("data/log.txt");
    EXPECT_NE(log.find("WorkspaceDockState-Summary Bars = 1000000000"), std::string::npos) << log;
    EXPECT_NE(log.find("WorkspaceDockState-Bar1 MRUFloatWidth = 2000000000"), std::string::npos) << log;
}

// An install that kept its layout in the older INI form: it is read from
// there, the first save writes the map file and the INI file goes.
TEST_F(BarStateStoreTest, LegacyIniIsReadOnceThenReplaced)
{
    MakeFile("data/Vesk Pro ToolBarStates.ini",
             "[WorkspaceDockState-Summary]\nBars=1\nScreenCX=1280\nScreenCY=1024\n"
             "[WorkspaceDockState-Bar0]\nBarID=59425\nBarName=Output Panel\nScaleBar=1\nVisible=0\n");
    {
        BarStateStore store;
        ASSERT_TRUE(store.Open(MapPath()));
        EXPECT_FALSE(store.LegacyIniPath().IsEmpty());
        CDockStateEx state;
        state.SetDeviceSize(CSize(1280, 1024));
        state.LoadState(store);
        ASSERT_EQ(state.m_records.size(), 1u);
        EXPECT_EQ(state.m_records[0]->m_strBarName, u"Output Panel");
        EXPECT_FALSE(state.m_records[0]->m_bVisible);
        store.RemoveAll();
        state.SaveState(store);
        store.Close();
    }
    EXPECT_FALSE(std::filesystem::exists(N("data/Vesk Pro ToolBarStates.ini")));
    BarStateStore store;
    ASSERT_TRUE(store.Open(MapPath()));
    EXPECT_TRUE(store.LegacyIniPath().IsEmpty());
    EXPECT_EQ(store.ReadString(Bar(0), u"BarName"), u"Output Panel");
    EXPECT_EQ(store.ReadInt(Bar(0), u"Visible", 1), 0);
}

class BarStateFrameTest : public StartedMainFrameFixture {};

// Ids given to bar names last: the first name a new install asks for gets
// 59425, the next 59426, a name asked again keeps its id, and the file on
// disk knows the next one.
TEST_F(BarStateFrameTest, BarIdsAreGivenOnceAndKept)
{
    CMainFrame* frame = Frame();
    ASSERT_NE(frame, nullptr);
    // The window asked for its two panels while it was built.
    const struct {
        const char16_t* name;
        UINT id;
    } asks[] = {
        {u"Output Panel", 59425}, {u"Workspace Panel", 59426}, {u"InfoPanel:Find", 59427},
        {u"Output Panel", 59425}, {u"ToolBar.Build", 59428},   {u"InfoPanel:Find", 59427},
    };
    for (const auto& ask : asks)
        EXPECT_EQ(frame->GetBarId(ask.name), ask.id) << vesk::Utf16ToUtf8(std::u16string_view(ask.name));
    CXMapFile onDisk;
    ASSERT_TRUE(onDisk.ResolvePath(CXMapFile::MapFilePath(u"RestoreState.map")));
    VARIANT value;
    ::VariantInit(&value);
    ASSERT_TRUE(onDisk.GetValue(u"NextChildWindowID", value));
    EXPECT_EQ(V_I4(&value), 59429);
    ::VariantClear(&value);
    ASSERT_TRUE(onDisk.GetValue(u"ToolBar.Build", value));
    EXPECT_EQ(V_I4(&value), 59428);
    ::VariantClear(&value);
}

// Without RestoreState.map every bar would get the first id and the bars'
// windows would share it: the ids go on from the first for the run.
TEST_F(BarStateFrameTest, WithoutTheIdFileIdsGoOnForTheRun)
{
    CMainFrame* frame = Frame();
    ASSERT_NE(frame, nullptr);
    CXMapFile::Hooks noFiles;
    noFiles.openMapFile = [](const CString&) -> CXMapFile* { return nullptr; };
    CXMapFile::SetHooks(noFiles);
    const UINT left = frame->GetBarId(u"Left Panel");
    const UINT right = frame->GetBarId(u"Right Panel");
    const UINT leftAgain = frame->GetBarId(u"Left Panel");
    CXMapFile::SetHooks({});
    EXPECT_EQ(left, 59425u);
    EXPECT_EQ(right, 59426u);
    EXPECT_EQ(leftAgain, 59425u);
}

// The window's own layout through the file: a floating toolbar and a hidden
// panel come back so after the bars were put back in their first places.
TEST_F(BarStateFrameTest, FloatingToolbarAndHiddenPanelComeBack)
{
    CMainFrame* frame = Frame();
    ASSERT_NE(frame, nullptr);
    COXCoolToolBar& toolbar = frame->MainToolBar();
    frame->FloatControlBar(&toolbar, CPoint(200, 150));
    frame->ShowControlBar(&frame->m_wndOutputPanel, FALSE, FALSE);
    dt::PumpUntilIdle();
    ASSERT_TRUE(toolbar.IsFloating());
    CRect floatRect;
    toolbar.GetParentFrame()->GetWindowRect(&floatRect);

    BarStateStore store;
    ASSERT_TRUE(store.Open(P("saved.map").c_str()));
    {
        CDockStateEx saved;
        frame->GetDockStateEx(saved);
        store.RemoveAll();
        saved.SaveState(store);
        store.Save();
    }
    frame->DockControlBar(&toolbar);
    frame->ShowControlBar(&frame->m_wndOutputPanel, TRUE, FALSE);
    dt::PumpUntilIdle();
    ASSERT_FALSE(toolbar.IsFloating());

    CDockStateEx loaded;
    loaded.LoadState(store);
    frame->SetDockStateEx(loaded);
    dt::PumpUntilIdle();
    EXPECT_TRUE(toolbar.IsFloating());
    EXPECT_TRUE(toolbar.IsWindowVisible());
    CRect back;
    toolbar.GetParentFrame()->GetWindowRect(&back);
    EXPECT_EQ(back.TopLeft(), floatRect.TopLeft());
    EXPECT_EQ(back.Size(), floatRect.Size());
    EXPECT_FALSE(frame->IsOutputPanelVisible());
    EXPECT_NE(loaded.FindBarInfo(u"Main Toolbar"), nullptr);
}

// A damaged layout applied to the window: records of bars that do not exist
// are passed over, a dock bar listing thousands of unknown ids and a floating
// frame of absurd size leave the window working with its own bars in place.
TEST_F(BarStateFrameTest, DamagedLayoutLeavesTheWindowWorking)
{
    CMainFrame* frame = Frame();
    ASSERT_NE(frame, nullptr);
    BarStateStore store;
    ASSERT_TRUE(store.Open(P("damaged.map").c_str()));
    store.WriteInt(kSummary, u"Bars", 1000000000);
    store.WriteInt(kSummary, u"ScreenCX", 1600);
    store.WriteInt(kSummary, u"ScreenCY", 1200);
    store.WriteInt(Bar(0), u"BarID", 0xE81B); // the top dock bar
    store.WriteInt(Bar(0), u"XPos", 0);
    store.WriteInt(Bar(0), u"YPos", 0);
    store.WriteInt(Bar(0), u"Bars", 1000000000);
    for (int i = 0; i < 50; ++i) {
        CString key;
        key.Format(u"Bar#%d", i);
        store.WriteInt(Bar(0), key, 60000 + i);
    }
    store.WriteInt(Bar(1), u"BarID", 0xE8FF);
    store.WriteInt(Bar(1), u"Floating", 1);
    store.WriteInt(Bar(1), u"XPos", 2000000000);
    store.WriteInt(Bar(1), u"YPos", -2000000000);
    store.WriteInt(Bar(1), u"MRUFloatWidth", 2000000000);
    store.WriteInt(Bar(1), u"MRUFloatHeight", 2000000000);
    store.WriteInt(Bar(1), u"Bars", 3);
    store.WriteInt(Bar(1), u"Bar#1", 61234);
    store.WriteInt(Bar(2), u"BarID", 70000);
    CDockStateEx state;
    state.LoadState(store);
    frame->SetDockStateEx(state);
    dt::PumpUntilIdle();
    ASSERT_TRUE(::IsWindow(frame->m_hWnd));
    COXCoolToolBar& toolbar = frame->MainToolBar();
    EXPECT_TRUE(toolbar.IsWindowVisible());
    EXPECT_FALSE(toolbar.IsFloating());
    EXPECT_EQ(frame->FindControlBarById(70000), nullptr);
    EXPECT_EQ(frame->FindControlBarById(frame->GetBarId(u"Output Panel")), &frame->m_wndOutputPanel);
}

} // namespace

// The restore shows script toolbars again and tells the script of each one
// it shows (OnShow); a hidden one, and one whose toolbar object has gone,
// are not told.
TEST_F(BarStateFrameTest, ScriptToolbarsShownAgainTellTheirScripts)
{
    CMainFrame* frame = Frame();
    ASSERT_NE(frame, nullptr);
    const auto makeBar = [&](const char16_t* name) {
        ScriptToolBarRequest request;
        request.placement = 1;
        request.name = name;
        return reinterpret_cast<COXCoolToolBar*>(
            frame->SendMessage(UM_CREATE_SCRIPT_TOOLBAR, 0, reinterpret_cast<LPARAM>(&request)));
    };
    const auto script = [&](const std::string& name) {
        MakeFile("bars/" + name + ".script", "!!script\nfunction OnShow() { Host.newEditor(\"" + N("bars/" + name + ".shown") +
                                                  "\", false); return true; }\n!!/script\n");
        return CString(P("bars/" + name + ".script").c_str());
    };
    COXCoolToolBar* shownBar = makeBar(u"Shown Bar");
    COXCoolToolBar* hiddenBar = makeBar(u"Hidden Bar");
    COXCoolToolBar* goneBar = makeBar(u"Gone Bar");
    ASSERT_TRUE(shownBar && hiddenBar && goneBar);
    auto* shown = new CXToolBar(u"Shown Bar", shownBar, script("shown"));
    auto* hidden = new CXToolBar(u"Hidden Bar", hiddenBar, script("hidden"));
    auto* gone = new CXToolBar(u"Gone Bar", goneBar, script("gone"));
    frame->ShowControlBar(shownBar, TRUE, FALSE);
    frame->ShowControlBar(goneBar, TRUE, FALSE);
    frame->ShowControlBar(hiddenBar, FALSE, FALSE);
    dt::PumpUntilIdle();

    BarStateStore store;
    ASSERT_TRUE(store.Open(P("saved.map").c_str()));
    CDockStateEx saved;
    frame->GetDockStateEx(saved);
    store.RemoveAll();
    saved.SaveState(store);
    // The last reference goes: the object and its bar with it.
    gone->ExternalRelease();
    dt::PumpUntilIdle();
    CDockStateEx loaded;
    loaded.LoadState(store);
    frame->SetDockStateEx(loaded);
    dt::PumpUntilIdle();
    EXPECT_TRUE(std::filesystem::exists(N("bars/shown.shown")));
    EXPECT_FALSE(std::filesystem::exists(N("bars/hidden.shown")));
    EXPECT_FALSE(std::filesystem::exists(N("bars/gone.shown")));
    EXPECT_EQ(CXToolBar::FindRegistered(u"Gone Bar"), nullptr);
    CXToolBar* found = CXToolBar::FindRegistered(u"Shown Bar");
    EXPECT_EQ(found, shown);
    if (found) found->ExternalRelease();
    shown->ExternalRelease();
    hidden->ExternalRelease();
    dt::PumpUntilIdle();
    g_createdFiles.RemoveAll();
}
