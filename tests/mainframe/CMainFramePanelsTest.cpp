// Requests about the workspace panel and its tabs, the information panels,
// the window tabs and window placement, sent to the running main window:
// a tab added never takes the place of the current one, names are matched
// as the panel knows them, moving a window tab keeps the application's list
// of open documents in tab order, and windows that are maximised, gone or
// not the main window's are left alone.
#include "scriptobjects/ui/CXWindow.h"
#include "app/shared/MainWndMessaging.h"
#include "app/shell/AppSettings.h"
#include "editor/document/CSourceDoc.h"
#include "mainframe/MainFrameMessages.h"
#include "platform/base/wstring.h"
#include "platform/mfc/CMDIChildWnd.h"
#include "platform/mfc/CView.h"
#include "platform/win/sysparams.h"
#include "projects/WorkspaceTabInfo.h"
#include "scriptobjects/ui/CInfoPanel.h"
#include "tests/mainframe/StartedMainFrameFixture.h"

#include <algorithm>
#include <string>
#include <vector>

namespace dt = vesk::display::test;

namespace {

std::string U8(const CString& s) { return vesk::Utf16ToUtf8(s.View()); }

class MainFramePanelsTest : public StartedMainFrameFixture {
protected:
    void SetUp() override
    {
        StartedMainFrameFixture::SetUp();
        hwnd_ = Frame()->m_hWnd;
        g_nTabContextMenuIndex = -1;
    }
    void TearDown() override
    {
        g_nTabContextMenuIndex = -1;
        StartedMainFrameFixture::TearDown();
    }
    LRESULT Send(UINT message, const void* w, const void* l)
    {
        return ::SendMessage(hwnd_, message, reinterpret_cast<WPARAM>(w), reinterpret_cast<LPARAM>(l));
    }
    LRESULT SendIndex(UINT message, const void* w, int index)
    {
        return ::SendMessage(hwnd_, message, reinterpret_cast<WPARAM>(w), static_cast<LPARAM>(index));
    }
    // The workspace panel, made here when the window was built without it.
    bool standardTabsRemoved_ = false;
    CProjectPanel& Panel()
    {
        CProjectPanel& panel = Frame()->m_wndProjectPanel;
        if (!panel.m_hWnd) EXPECT_TRUE(panel.Create(Frame(), 59500));
        // These checks work on the tabs scripts add: the standard ones go.
        if (!standardTabsRemoved_) {
            standardTabsRemoved_ = true;
            while (panel.GetTabCount() > 0) panel.RemoveTab(0);
        }
        return panel;
    }
    int AddTab(const char16_t* name, int kind = CProjectPanel::kFilesTab)
    {
        WorkspaceTabInfo info;
        info.name = name;
        info.tabType = kind;
        return static_cast<int>(Send(UM_ADD_WORKSPACE_TAB, nullptr, &info));
    }
    COXTabClientWnd& Tabs() { return Frame()->m_wndTabClient; }
    // Puts the tabs in the order of the frames given.
    void ArrangeTabs(const std::vector<CMDIChildWnd*>& frames)
    {
        for (int i = 0; i < static_cast<int>(frames.size()); ++i)
            for (int j = i; j < Tabs().m_workspace.GetEntryCount(); ++j)
                if (Tabs().GetTabWindow(j) == frames[static_cast<size_t>(i)]) {
                    Tabs().MoveTab(j, i);
                    break;
                }
    }
    // The frames of the tabs, in tab order.
    std::vector<CMDIChildWnd*> TabFrames()
    {
        std::vector<CMDIChildWnd*> frames;
        for (int i = 0; i < Tabs().m_workspace.GetEntryCount(); ++i)
            frames.push_back(dynamic_cast<CMDIChildWnd*>(Tabs().GetTabWindow(i)));
        return frames;
    }
    // Opens documents A.txt, B.txt, ... each in its own frame, with the
    // window tabs on over those frames in that order.
    void OpenTabs(int count)
    {
        ASSERT_TRUE(Tabs().IsAttached()) << "window tabs are on by default";
        for (int i = 0; i < count; ++i) {
            const std::string name = std::string(1, char('A' + i)) + ".txt";
            MakeFile("work/" + name, name + "\n");
            CDocument* doc = app_->OpenDocumentFileEx(P("work/" + name).c_str(), TRUE, TRUE, 0);
            ASSERT_NE(doc, nullptr);
            POSITION pos = doc->GetFirstViewPosition();
            auto* frame = dynamic_cast<CMDIChildWnd*>(doc->GetNextView(pos)->GetParentFrame());
            ASSERT_NE(frame, nullptr);
            frames_.push_back(frame);
        }
        dt::PumpUntilIdle();
        ASSERT_EQ(Tabs().m_workspace.GetEntryCount(), count);
        ArrangeTabs(frames_);
        ASSERT_EQ(TabFrames(), frames_);
    }
    // A command of the tabs' context menu, which the tab client hands to the
    // main window's own handlers.
    void Command(UINT id) { EXPECT_TRUE(Frame()->CCmdTarget::OnCmdMsg(id, CN_COMMAND, nullptr, nullptr)) << id; }
    // The first letter of the document's file name.
    static std::string Title(CDocument* doc)
    {
        const std::string path = U8(doc->GetPathName());
        return path.substr(path.rfind('/') + 1, 1);
    }
    // The open-document list and the tabs' documents, as letters.
    std::string DocumentOrder()
    {
        std::string order;
        CPtrList& docs = DocumentsInTabOrder();
        for (POSITION pos = docs.GetHeadPosition(); pos;) order += Title(static_cast<CDocument*>(docs.GetNext(pos)));
        return order;
    }
    std::string TabOrder()
    {
        std::string order;
        for (CMDIChildWnd* frame : TabFrames()) order += Title(frame->GetActiveView()->GetDocument());
        return order;
    }

    HWND hwnd_ = nullptr;
    std::vector<CMDIChildWnd*> frames_; // in the order they were opened
};

} // namespace

TEST_F(MainFramePanelsTest, MovingAWindowTabKeepsTheOpenDocumentListInTabOrder)
{
    const struct {
        int from, to;
        const char* order;
    } cases[] = {
        {3, 1, "ADBC"},  // the last of four to position 1
        {0, 3, "BCDA"},  {1, -1, "ACDB"}, {1, 9, "ACDB"}, {2, 0, "CABD"},
        {0, 2, "BCAD"},  // towards the end: after the target's document
        {3, 2, "ABDC"},  // towards the front: before it
        {2, 2, "ABCD"},  {-1, 2, "ABCD"}, {4, 0, "ABCD"},
    };
    OpenTabs(4);
    ASSERT_EQ(DocumentOrder(), "ABCD");
    const std::vector<CMDIChildWnd*> initial = frames_;
    for (const auto& c : cases) {
        Frame()->MoveWindowTab(c.from, c.to);
        EXPECT_EQ(TabOrder(), c.order) << c.from << " to " << c.to;
        EXPECT_EQ(DocumentOrder(), c.order) << c.from << " to " << c.to;
        // Back to the start for the next case.
        ArrangeTabs(initial);
        CPtrList& docs = DocumentsInTabOrder();
        docs.RemoveAll();
        for (CMDIChildWnd* frame : initial) docs.AddTail(frame->GetActiveView()->GetDocument());
    }
}

TEST_F(MainFramePanelsTest, TheTabContextCommandsMoveTheTabWhoseMenuWasOpened)
{
    const struct {
        UINT command;
        int context;
        const char* order;
    } cases[] = {
        {40342, 2, "CABD"}, // Move First
        {40343, 1, "ACDB"}, // Move Last
        {40344, 1, "ACBD"}, // Move Next
        {40345, 2, "ACBD"}, // Move Previous
        {40345, 0, "ABCD"}, // the first tab has no place before it
        {40344, 3, "ABCD"}, // nor the last one after it
        {40342, -1, "ABCD"}, // no menu opened yet
    };
    OpenTabs(4);
    const std::vector<CMDIChildWnd*> initial = frames_;
    for (const auto& c : cases) {
        g_nTabContextMenuIndex = c.context;
        Command(c.command);
        EXPECT_EQ(DocumentOrder(), c.order) << c.command << " at " << c.context;
        EXPECT_EQ(TabOrder(), c.order) << c.command << " at " << c.context;
        ArrangeTabs(initial);
        CPtrList& docs = DocumentsInTabOrder();
        docs.RemoveAll();
        for (CMDIChildWnd* frame : initial) docs.AddTail(frame->GetActiveView()->GetDocument());
    }
    // Without window tabs nothing moves.
    ASSERT_TRUE(Tabs().Detach());
    g_nTabContextMenuIndex = 3;
    Command(40342);
    EXPECT_EQ(DocumentOrder(), "ABCD");
}

TEST_F(MainFramePanelsTest, AWindowObjectNamesItsTabAndMovesIt)
{
    OpenTabs(3);
    Tabs().ActivateChild(frames_[1], FALSE, FALSE);
    dt::PumpUntilIdle();
    ASSERT_EQ(Frame()->MDIGetActive(), frames_[1]);
    EXPECT_EQ(SendIndex(UM_GET_WINDOW_AT_TAB, nullptr, 3), 0);
    EXPECT_EQ(SendIndex(UM_GET_WINDOW_AT_TAB, nullptr, -1), 0);
    auto* window = reinterpret_cast<IDispatch*>(SendIndex(UM_GET_WINDOW_AT_TAB, nullptr, 2));
    ASSERT_NE(window, nullptr);
    auto* object = static_cast<CXWindow*>(static_cast<DispatchObject*>(static_cast<IDispatchEx*>(window)));
    EXPECT_EQ(U8(object->m_strPath), N("work/C.txt"));
    EXPECT_EQ(SendIndex(UM_MOVE_WINDOW_TO_TAB, window, 0), 0);
    EXPECT_EQ(DocumentOrder(), "CAB");
    // An index past the last tab moves nothing.
    SendIndex(UM_MOVE_WINDOW_TO_TAB, window, 3);
    EXPECT_EQ(DocumentOrder(), "CAB");
    window->Release();

    // The current tab's frame is the active one; without tabs every frame is.
    // The tab moved with its window: the current tab is still frame 1's.
    CMDIChildWnd* current = frames_[1];
    EXPECT_EQ(Send(UM_IS_ACTIVE_WINDOW_TAB, nullptr, current), 1);
    EXPECT_EQ(Send(UM_IS_ACTIVE_WINDOW_TAB, nullptr, frames_[0]), 0);
    // A frame's tab is brought up to date only while the frame exists.
    CMDIChildWnd* closing = frames_[2];
    ::PostMessage(hwnd_, UM_UPDATE_WINDOW_TAB, reinterpret_cast<WPARAM>(closing), 1);
    dt::PumpUntilIdle();
    EXPECT_EQ(Frame()->MDIGetActive(), closing);
    EXPECT_EQ(Send(UM_IS_ACTIVE_WINDOW_TAB, nullptr, closing), 1);
    // Posted for a frame that goes before the message is handled.
    Tabs().ActivateChild(current, FALSE, FALSE);
    ::PostMessage(hwnd_, UM_UPDATE_WINDOW_TAB, reinterpret_cast<WPARAM>(closing), 1);
    closing->DestroyWindow();
    dt::PumpUntilIdle();
    EXPECT_EQ(Tabs().m_workspace.GetEntryCount(), 2);
    EXPECT_EQ(Frame()->MDIGetActive(), current);
    ASSERT_TRUE(Tabs().Detach());
    EXPECT_EQ(Send(UM_IS_ACTIVE_WINDOW_TAB, nullptr, frames_[0]), 1);
}

TEST_F(MainFramePanelsTest, WorkspaceTabsAreAddedWithoutSwitchingAndFoundByName)
{
    Panel();
    EXPECT_EQ(AddTab(u"Tools", CProjectPanel::kToolsTab), 0);
    EXPECT_EQ(AddTab(u"Class", CProjectPanel::kClassTab), 1);
    EXPECT_EQ(AddTab(u"Files"), 2);
    EXPECT_EQ(SendIndex(UM_ACTIVATE_WORKSPACE_TAB, nullptr, 2), 1);
    EXPECT_EQ(AddTab(u"Package", CProjectPanel::kPackageTab), 3);
    EXPECT_EQ(Send(UM_GET_WORKSPACE_TAB, nullptr, nullptr), 2) << "adding switched tabs";
    EXPECT_EQ(AddTab(u"Strange", 7), -1);

    const struct {
        const char16_t* path;
        int index;
        LRESULT answer;
        int current;
    } activations[] = {
        {u"class", -1, 1, 1},          // names match case-insensitively
        {u"Files/Documents", -1, 1, 2}, // the tab's name is the part before "/"
        {u"Nowhere", -1, 0, 2},
        {nullptr, 0, 1, 0},
        {nullptr, -1, 1, 0},           // no index: only the focus
    };
    for (const auto& a : activations) {
        EXPECT_EQ(SendIndex(UM_ACTIVATE_WORKSPACE_TAB, a.path, a.index), a.answer) << (a.path ? U8(a.path) : "index");
        EXPECT_EQ(Send(UM_GET_WORKSPACE_TAB, nullptr, nullptr), a.current) << (a.path ? U8(a.path) : "index");
    }
    // The information tab and its page.
    EXPECT_EQ(SendIndex(UM_ACTIVATE_WORKSPACE_TAB, u"Info/Search", -1), 0);
    EXPECT_TRUE(Panel().IsInfoTabActive());
    EXPECT_EQ(U8(Panel().GetInfoPage()), "Search");

    const struct {
        const char16_t* name;
        int index;
        LRESULT answer;
    } updates[] = {{u"FILES", -1, 1}, {u"Nowhere", 3, 0}, {nullptr, 3, 1}, {nullptr, -1, 0}};
    for (const auto& u : updates) EXPECT_EQ(SendIndex(UM_UPDATE_WORKSPACE_TAB, u.name, u.index), u.answer);

    // Up to 32 tabs.
    for (int i = Panel().GetTabCount(); i < CProjectPanel::kMaxTabs; ++i)
        EXPECT_EQ(AddTab(CString(u"T") + CString(std::to_string(i).c_str())), i);
    EXPECT_EQ(AddTab(u"One too many"), -1);
}

TEST_F(MainFramePanelsTest, WorkspaceTabsAreClosedHiddenAndWatchFolders)
{
    Panel();
    for (const char16_t* name : {u"Tools", u"Class", u"Files", u"Package"}) AddTab(name);
    // By name: 0 when removed, 1 when no tab has it; by index: 1.
    EXPECT_EQ(SendIndex(UM_CLOSE_WORKSPACE_TAB, u"class", -1), 0);
    EXPECT_EQ(Panel().FindTab(u"Class"), -1);
    EXPECT_EQ(SendIndex(UM_CLOSE_WORKSPACE_TAB, u"Class", -1), 1);
    EXPECT_EQ(SendIndex(UM_CLOSE_WORKSPACE_TAB, nullptr, 0), 1);
    EXPECT_EQ(Panel().GetTabCount(), 2);
    EXPECT_EQ(U8(Panel().GetTabName(0)), "Files");
    EXPECT_EQ(SendIndex(UM_CLOSE_WORKSPACE_TAB, nullptr, -1), 1);
    EXPECT_EQ(Panel().GetTabCount(), 2);

    const struct {
        const char16_t* name;
        int request;
        LRESULT answer;
    } visibility[] = {
        {u"Files", -1, 1}, {u"Files", 0, -1}, {u"files", -1, 0}, {u"Files", 1, -1},
        {u"Files", -1, 1}, {u"Nowhere", -1, -1}, {nullptr, -1, -1},
    };
    for (const auto& v : visibility)
        EXPECT_EQ(SendIndex(UM_WORKSPACE_TAB_VISIBLE, v.name, v.request), v.answer)
            << (v.name ? U8(v.name) : "null") << " " << v.request;

    // A hidden tab stays hidden in the next session.
    SendIndex(UM_WORKSPACE_TAB_VISIBLE, u"Package", 0);
    Panel().SaveTabVisibility();
    Panel().RemoveTab(Panel().FindTab(u"Package"));
    AddTab(u"Package");
    EXPECT_EQ(SendIndex(UM_WORKSPACE_TAB_VISIBLE, u"Package", -1), 0);

    Send(UM_ADD_WATCHED_PATH, u"Files", u"/tmp/one");
    Send(UM_ADD_WATCHED_PATH, u"FILES", u"/tmp/one");
    Send(UM_ADD_WATCHED_PATH, u"Files", u"/tmp/two");
    Send(UM_ADD_WATCHED_PATH, u"Nowhere", u"/tmp/three");
    Send(UM_REMOVE_WATCHED_PATH, u"Files", u"/tmp/one");
    const CStringList* folders = Panel().GetTabDirectories(Panel().FindTab(u"Files"));
    ASSERT_NE(folders, nullptr);
    ASSERT_EQ(folders->GetCount(), 1);
    EXPECT_EQ(U8(folders->GetHead()), "/tmp/two");
}

TEST_F(MainFramePanelsTest, TheWorkspacePanelIsShownAndHiddenAndItsStateRemembered)
{
    Panel();
    const struct {
        int show;
        bool visible;
    } steps[] = {{1, true}, {0, false}, {0, false}, {1, true}, {1, true}, {0, false}};
    for (const auto& s : steps) {
        EXPECT_EQ(SendIndex(UM_SHOW_WORKSPACE_PANEL, nullptr, s.show), 1);
        EXPECT_EQ(Frame()->IsProjectPanelVisible() != 0, s.visible);
        EXPECT_EQ(g_bShowProjectPanel != 0, s.visible);
    }
}

TEST_F(MainFramePanelsTest, AnInformationPanelIsMadeOncePerNameAndShown)
{
    app_->WriteProfileInt(u"InfoPanel:Search", u"TabButtonsAreaWidth", 120);
    auto* panel = reinterpret_cast<CInfoPanel*>(Send(UM_NEW_INFO_PANEL, u"Search", nullptr));
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(reinterpret_cast<LRESULT>(panel), -1);
    EXPECT_EQ(reinterpret_cast<CInfoPanel*>(Send(UM_NEW_INFO_PANEL, u"SEARCH", nullptr)), panel);
    EXPECT_EQ(reinterpret_cast<CInfoPanel*>(Send(UM_GET_INFO_PANEL, u"search", nullptr)), panel);
    EXPECT_EQ(Send(UM_GET_INFO_PANEL, u"Other", nullptr), 0);
    CString text;
    panel->GetWindowText(text);
    EXPECT_EQ(U8(text), "InfoPanel:Search");
    EXPECT_EQ(panel->GetTabButtonsAreaWidth(), 120);
    EXPECT_EQ(::GetParent(panel->m_hWnd) != nullptr, true);

    auto* other = reinterpret_cast<CInfoPanel*>(Send(UM_NEW_INFO_PANEL, u"Other", nullptr));
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, panel);
    EXPECT_NE(other->GetDlgCtrlID(), panel->GetDlgCtrlID());

    Frame()->ShowControlBar(panel, FALSE, FALSE);
    EXPECT_FALSE(panel->GetStyle() & WS_VISIBLE);
    Send(UM_SHOW_INFO_PANEL, nullptr, panel);
    EXPECT_TRUE(panel->GetStyle() & WS_VISIBLE);
    EXPECT_EQ(g_pShowingInfoPanel, nullptr);
    // A panel this window did not make is not shown.
    CInfoPanel stranger(u"InfoPanel:Stranger");
    EXPECT_EQ(Send(UM_SHOW_INFO_PANEL, nullptr, &stranger), 0);
}

TEST_F(MainFramePanelsTest, PlacingAWindowLeavesMaximisedAndForeignWindowsAlone)
{
    OpenTabs(2);
    CMDIChildWnd* frame = frames_[0];
    frame->ShowWindow(SW_RESTORE);
    dt::PumpUntilIdle();
    const struct {
        RECT rect;
        RECT expected; // in the MDI client
    } cases[] = {
        {{10, 20, 310, 220}, {10, 20, 310, 220}},
        {{-1, 5, 199, 105}, {10, 20, 210, 120}}, // a negative side: only the size
        {{50, 50, 40, 40}, {10, 20, 210, 120}},  // inside out: nothing
    };
    for (const auto& c : cases) {
        Send(UM_SET_WINDOW_RECT, frame, &c.rect);
        CRect placed;
        frame->GetWindowRect(&placed);
        ::MapWindowPoints(nullptr, ::GetParent(frame->m_hWnd), reinterpret_cast<POINT*>(&placed), 2);
        EXPECT_EQ(placed, CRect(c.expected)) << c.rect.left << "," << c.rect.top;
    }
    // A maximised window keeps its place.
    frame->ShowWindow(SW_MAXIMIZE);
    dt::PumpUntilIdle();
    CRect before, after;
    frame->GetWindowRect(&before);
    const RECT elsewhere{5, 5, 105, 105};
    Send(UM_SET_WINDOW_RECT, frame, &elsewhere);
    frame->GetWindowRect(&after);
    EXPECT_EQ(after, before);
    // A window that is no child frame of this window is not touched.
    CWnd* bar = &Frame()->StatusBar();
    CRect mainBefore, mainAfter;
    bar->GetWindowRect(&mainBefore);
    Send(UM_SET_WINDOW_RECT, &Frame()->StatusBar(), &elsewhere);
    bar->GetWindowRect(&mainAfter);
    EXPECT_EQ(mainAfter, mainBefore);
    // The main window itself: moved, and maximised for the maximised size.
    const RECT main{30, 40, 630, 540};
    Send(UM_SET_WINDOW_RECT, nullptr, &main);
    Frame()->GetWindowRect(&mainAfter);
    EXPECT_EQ(mainAfter, CRect(main));
    EXPECT_FALSE(Frame()->GetStyle() & WS_MAXIMIZE);
    const RECT full{0, 0, ::GetSystemMetrics(SM_CXMAXIMIZED) - 2 * ::GetSystemMetrics(SM_CXSIZEFRAME),
                    ::GetSystemMetrics(SM_CYMAXIMIZED) - 2 * ::GetSystemMetrics(SM_CYSIZEFRAME)};
    Send(UM_SET_WINDOW_RECT, nullptr, &full);
    EXPECT_TRUE(Frame()->GetStyle() & WS_MAXIMIZE);
    Send(UM_SET_WINDOW_RECT, nullptr, &main);
    EXPECT_FALSE(Frame()->GetStyle() & WS_MAXIMIZE);
}
