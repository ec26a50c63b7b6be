// The main window's own commands: their update rules, the panel and bar
// toggles, and deleting or archiving the active file (the backup on disk
// first, the file in the trash only once its document has closed).
#include "app/shared/FolderPrompts.h"
#include "app/shared/NamedFolders.h"
#include "mainframe/MainFrameMessages.h"
#include "app/shell/AppSettings.h"
#include "app/shell/GlobalObjects.h"
#include "editor/document/CSourceDoc.h"
#include "platform/mfc/CCmdUI.h"
#include "platform/mfc/CMDIChildWnd.h"
#include "platform/win/dialogs/dialogs.h"
#include "tests/mainframe/StartedMainFrameFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace dt = vesk::display::test;
namespace fs = std::filesystem;

namespace {

// What an update handler did to a command's item: -1 where it left the
// state alone.
struct UpdateState {
    // The -1 default lies outside what the probe writes for an enabled state (0 or 1), so a row
    // can tell "disabled" from "never touched". Expected {-1, 0} means the handler called
    // SetCheck(0) and did not call Enable.
    int enabled = -1;
    int check = -1;
};

// Runs commands against a started main window with the outside world replaced: the data folder
// lies in the test's own directory, message boxes are recorded and answered from answer_, and the
// archive folder comes from s_folder. Globals that the commands change are saved in SetUp and put
// back in TearDown, so the tests do not depend on their order.
class MainFrameMenuCommandsTest : public StartedMainFrameFixture {
protected:
    void SetUp() override
    {
        StartedMainFrameFixture::SetUp();
        const char* old = std::getenv("XDG_DATA_HOME");
        // Whether the variable existed is kept apart from its value, because an unset variable
        // must be unset again and not set to an empty text. The value is copied before setenv,
        // which may invalidate the pointer getenv returned.
        hadDataHome_ = old != nullptr;
        if (old) oldDataHome_ = old;
        setenv("XDG_DATA_HOME", N("xdg").c_str(), 1);
        // TearDown reads this list by index, so the order is a contract: 5 is the attached tabs, 6
        // the project panel, 7 the output panel. A flag inserted in the middle shifts the ones
        // after it.
        saved_ = {g_bSmartKeys, g_bCodeFolding, g_bResetAllData, g_bResetPanels, g_bResetSolutions, g_bMDITabsAttached, g_bShowProjectPanel, g_bShowOutputPanel};
        savedTabStyle_ = g_mdiTabStyle;
        vesk::dialogs::test::SetMessageBoxHook([this](HWND, LPCWSTR text, LPCWSTR, UINT type) {
            // The low four bits of the type select the button set, so the mask keeps icon flags
            // from hiding a yes/no box: 0x24 & 0xF is 4, which is MB_YESNO. Other boxes get IDOK
            // whatever answer_ says. The lambda holds `this`, so TearDown must clear the hook
            // before the fixture goes.
            boxes_.push_back(CString(text));
            return (type & 0xF) == MB_YESNO ? answer_ : IDOK;
        });
        // Captures nothing and talks to the test through the static members instead. An empty
        // s_folder plays the user cancelling the choice: it returns false and leaves `folder`
        // alone, though the title is still recorded.
        CMainFrame::s_pfnChooseArchiveFolder = [](LPCTSTR, LPCTSTR title, CString& folder, HWND) {
            s_title = title;
            if (s_folder.IsEmpty()) return false;
            folder = s_folder;
            return true;
        };
        // Static members outlive a fixture object, so the folder and title of an earlier test are
        // cleared here.
        s_folder.Empty();
        s_title.Empty();
    }
    void TearDown() override
    {
        // A deletion still under way has to end first, while XDG_DATA_HOME still names the test's
        // directory and the hooks are in place.
        CMainFrame::WaitForFileDeletion();
        vesk::dialogs::test::SetMessageBoxHook({});
        CMainFrame::s_pfnChooseArchiveFolder = ChooseFolder;
        g_bSmartKeys = saved_[0];
        g_bCodeFolding = saved_[1];
        g_bResetAllData = saved_[2];
        g_bResetPanels = saved_[3];
        g_bResetSolutions = saved_[4];
        g_mdiTabStyle = savedTabStyle_;
        g_bMDITabsAttached = saved_[5];
        g_bShowProjectPanel = saved_[6];
        g_bShowOutputPanel = saved_[7];
        StartedMainFrameFixture::TearDown();
        if (hadDataHome_) setenv("XDG_DATA_HOME", oldDataHome_.c_str(), 1);
        else unsetenv("XDG_DATA_HOME");
    }
    // Asks the frame for a command's state as a menu would, but with a probe in place of the menu
    // item. Enable and SetCheck are overridden to write into `seen`, so no real menu is needed; a
    // handler that calls neither leaves both fields at -1.
    UpdateState Update(UINT id)
    {
        class Probe : public CCmdUI {
        public:
            UpdateState* seen = nullptr;
            void Enable(BOOL on) override { seen->enabled = on ? 1 : 0; }
            void SetCheck(int check) override { seen->check = check; }
        };
        UpdateState seen;
        Probe probe;
        probe.seen = &seen;
        probe.m_nID = id;
        Frame()->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &probe, nullptr);
        return seen;
    }
    // Window tabs on or off with a style word.
    void SetTabs(bool on, DWORD style)
    {
        g_mdiTabStyle = style;
        // The command is a toggle, so it is sent just when the present state differs from the
        // wanted one; sending it regardless would flip tabs that are already right. The style is
        // stored beforehand so that it is in place when the tabs attach.
        if (on != (Frame()->m_wndTabClient.IsAttached() != FALSE)) Command(CMainFrame::kCmdWindowTabsEnable);
        ASSERT_EQ(Frame()->m_wndTabClient.IsAttached() != FALSE, on);
        EXPECT_EQ(g_bMDITabsAttached != 0, on);
    }
    void Command(UINT id)
    {
        Frame()->SendMessage(WM_COMMAND, id);
        // SendMessage returns once the handler has run; the pump then lets work the handler posted
        // finish before the caller checks the outcome.
        dt::PumpUntilIdle();
    }
    CSourceDoc* Open(const std::string& rel, const std::string& text)
    {
        MakeFile(rel, text);
        // The cast gives null both when nothing was opened and when the document is of another
        // class, so callers assert on the result before using it.
        auto* doc = dynamic_cast<CSourceDoc*>(app_->OpenDocumentFileEx(P(rel).c_str(), TRUE, TRUE, 0));
        dt::PumpUntilIdle();
        return doc;
    }
    bool IsOpen(const std::string& rel)
    {
        CDocManager* manager = AfxGetApp()->m_pDocManager;
        // Documents hang off their templates, so both levels are walked. The full path is compared
        // exactly, which works because Open passes the same P(rel) text.
        for (POSITION t = manager->GetFirstDocTemplatePosition(); t;) {
            CDocTemplate* tpl = manager->GetNextDocTemplate(t);
            for (POSITION d = tpl->GetFirstDocPosition(); d;)
                if (tpl->GetNextDoc(d)->GetPathName() == CString(P(rel).c_str())) return true;
        }
        return false;
    }
    static std::string Read(const std::string& path)
    {
        std::ifstream in(path);
        std::stringstream text;
        // A missing file yields an empty string and no error. Comparing with a non-empty text
        // therefore also proves that the file exists.
        text << in.rdbuf();
        return text.str();
    }
    // The freedesktop.org trash keeps the files in Trash/files and their origins in Trash/info,
    // below the data home that SetUp redirected.
    std::string Trashed(const std::string& name) const { return N("xdg/Trash/files/" + name); }

    static inline CString s_folder, s_title;
    std::vector<CString> boxes_;
    int answer_ = IDYES;
    std::vector<int> saved_;
    DWORD savedTabStyle_ = 0;
    bool hadDataHome_ = false;
    std::string oldDataHome_;
};

// The rows run in order on one window and build on each other. An empty setup reads the state the
// previous row left: "output tool button hidden" relies on the row before it having hidden the
// panel. Moving or removing a row can change what later rows see.
TEST_F(MainFrameMenuCommandsTest, UpdateRulesFollowTheStateEachCommandReads)
{
    struct Row {
        const char* what;
        UINT id;
        std::function<void()> setup;
        UpdateState expected;
    } rows[] = {
        {"smart keys off", 40228, [] { g_bSmartKeys = 0; }, {0, -1}},
        {"smart keys on", 40228, [] { g_bSmartKeys = 1; }, {1, -1}},
        {"folding off", 40226, [] { g_bCodeFolding = 0; }, {0, -1}},
        {"folding on", 40226, [] { g_bCodeFolding = 1; }, {1, -1}},
        {"reset all not asked", 40359, [] { g_bResetAllData = 0; }, {-1, 0}},
        {"reset all asked", 40359, [] { g_bResetAllData = 1; }, {-1, 1}},
        {"reset panels asked", 40360, [] { g_bResetPanels = 1; }, {-1, 1}},
        {"reset solutions", 40679, [] { g_bResetSolutions = 1; }, {0, -1}},
        {"configuration info untouched", 40361, [] {}, {-1, -1}},
        {"archive without a document", 40669, [] {}, {0, -1}},
        {"output panel shown", 40003, [this] { Frame()->SendMessage(UM_SHOW_OUTPUT_PANEL, 0, 1); }, {1, 1}},
        {"output panel hidden", 40003, [this] { Frame()->SendMessage(UM_SHOW_OUTPUT_PANEL, 0, 0); }, {1, 0}},
        {"output tool button hidden", 40195, [] {}, {1, 0}},
        {"workspace shown", 40095, [this] { Frame()->ShowWorkspacePanel(TRUE); }, {1, 1}},
        {"workspace tool button shown", 40194, [] {}, {1, 1}},
        {"workspace hidden", 40095, [this] { Frame()->ShowWorkspacePanel(FALSE); }, {1, 0}},
        {"tabs detached", 40317, [this] { SetTabs(false, TCS_BOTTOM); }, {-1, 0}},
        {"bottom while detached", 40348, [] {}, {0, 0}},
        {"single row while detached", 40349, [] {}, {0, 1}},
        {"tabs attached", 40317, [this] { SetTabs(true, TCS_BOTTOM); }, {-1, 1}},
        {"bottom attached", 40348, [] {}, {1, 1}},
        {"split needs several rows", 40351, [] {}, {0, 0}},
        {"several rows", 40349, [this] { Command(40349); }, {1, 0}},
        {"split with several rows", 40351, [] {}, {1, 0}},
        {"split on", 40351, [this] { Command(40351); }, {1, 1}},
        {"bottom off", 40348, [this] { Command(40348); }, {1, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        row.setup();
        dt::PumpUntilIdle();
        const UpdateState seen = Update(row.id);
        EXPECT_EQ(seen.enabled, row.expected.enabled);
        EXPECT_EQ(seen.check, row.expected.check);
    }
    // Bottom changed the attached tabs' own style.
    EXPECT_EQ(Frame()->m_wndTabClient.m_workspace.GetStyle() & TCS_BOTTOM, 0u);
    // The menu item remembers what it showed.
    EXPECT_EQ(g_bShowProjectPanel, 0);
    // An editor document enables archiving.
    ASSERT_NE(Open("a/one.txt", "text"), nullptr);
    // The same id was expected to be disabled in the table, when no document was open, so the open
    // document is what makes the difference.
    EXPECT_EQ(Update(40669).enabled, 1);
}

TEST_F(MainFrameMenuCommandsTest, ViewCommandsToggleThePanelsAndBarsButNeverTheMenuBar)
{
    Frame()->SendMessage(UM_SHOW_OUTPUT_PANEL, 0, 1);
    dt::PumpUntilIdle();
    // The starting state is read rather than assumed. The menu command must leave it and the tool
    // command, another id for the same panel, must bring it back.
    const bool shown = Frame()->IsOutputPanelVisible();
    Command(CMainFrame::kCmdViewOutputPanel);
    EXPECT_NE(Frame()->IsOutputPanelVisible() != FALSE, shown);
    EXPECT_EQ(g_bShowOutputPanel != 0, Frame()->IsOutputPanelVisible() != FALSE);
    Command(CMainFrame::kCmdToolOutputPanel);
    EXPECT_EQ(Frame()->IsOutputPanelVisible() != FALSE, shown);

    // The main window's menu bar, made here when the window has none.
    CControlBar* menuBar = Frame()->GetMenuBar();
    if (!menuBar->m_hWnd) {
        HMENU popup = ::CreatePopupMenu();
        ::AppendMenu(popup, MF_STRING, 1, u"&One");
        HMENU bar = ::CreateMenu();
        ::AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), u"&File");
        ASSERT_TRUE(Frame()->ShowMenuBar(bar, Frame(), WS_CHILD | WS_VISIBLE | CBRS_TOP, ID_OXMENUBAR));
    }
    dt::PumpUntilIdle();
    ASSERT_TRUE(menuBar->GetStyle() & WS_VISIBLE);
    const UINT menuBarId = static_cast<UINT>(menuBar->GetDlgCtrlID());
    // The id has to lie in the range of bar commands; outside it, the menu bar's row below could
    // pass without the bar toggle ever being asked.
    ASSERT_GE(menuBarId, CMainFrame::kFirstBarCommand);
    ASSERT_LE(menuBarId, CMainFrame::kLastBarCommand);
    CControlBar* toolbar = &Frame()->MainToolBar();
    struct Row {
        UINT id;
        bool toolbarVisible, menuBarVisible;
    } rows[] = {
        {AFX_IDW_TOOLBAR, false, true},
        {menuBarId, false, true},
        {AFX_IDW_TOOLBAR, true, true},
    };
    // Traced from a visible toolbar: the first command hides it, the menu bar's own command
    // changes neither bar, and the last shows the toolbar again. The middle row would fail if the
    // menu bar were toggled like the others.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        Command(row.id);
        EXPECT_EQ((toolbar->GetStyle() & WS_VISIBLE) != 0, row.toolbarVisible);
        EXPECT_EQ((menuBar->GetStyle() & WS_VISIBLE) != 0, row.menuBarVisible);
    }
}

TEST_F(MainFrameMenuCommandsTest, BackupNamesKeepTheFilesPathBelowTheChosenFolder)
{
    g_bNamedDirectoriesEnabled = 1;
    MakeDir("proj/a");
    SetNamedDirectory(u"Proj", P("proj").c_str(), 0);
    const CString root(P("").c_str());
    struct Row {
        CString folder, path, expected;
    } rows[] = {
        {u"/b", root + u"/proj/a/readme.txt", u"/b/@Proj/a/readme_txt.bak"},
        {u"/b/", root + u"/proj/a/readme.txt", u"/b/@Proj/a/readme_txt.bak"},
        {u"/b", u"/x/y.tar.gz", u"/b/x/y.tar_gz.bak"},
        {u"/b", u"/x.d/Makefile", u"/b/x.d/Makefile.bak"},
        {u"/b", u"C:\\dir\\f.c", u"/b/C\\dir\\f_c.bak"},
        {u"/b", u"\\\\server\\share\\g.h", u"/b/server\\share\\g_h.bak"},
    };
    // The rows pin the naming: a path below a named folder starts with @ and its name, a drive
    // colon and leading separators go, and the last dot of the file name becomes an underscore
    // before .bak. So /x/y.tar.gz gives y.tar_gz.bak, while the dot in the folder x.d stays and
    // Makefile just gains .bak.
    for (const Row& row : rows) {
        SCOPED_TRACE(vesk::Utf16ToUtf8(row.path.GetString()));
        EXPECT_EQ(CMainFrame::ArchiveTargetPath(row.folder, row.path), row.expected);
    }
    SetNamedDirectory(u"Proj", u"", 0);
}

TEST_F(MainFrameMenuCommandsTest, ArchiveWritesTheBackupClosesTheDocumentAndTrashesTheFile)
{
    ASSERT_NE(Open("work/notes.txt", "archived text\n"), nullptr);
    s_folder = P("backups").c_str();
    Command(CMainFrame::kCmdArchiveAndDelete);
    CMainFrame::WaitForFileDeletion();

    EXPECT_EQ(s_title, u"Choose a backup location for notes.txt");
    const std::string backup = vesk::Utf16ToUtf8(
        CMainFrame::ArchiveTargetPath(s_folder, CString(P("work/notes.txt").c_str())).GetString());
    EXPECT_EQ(Read(backup), "archived text\n");
    EXPECT_FALSE(IsOpen("work/notes.txt"));
    EXPECT_FALSE(fs::exists(N("work/notes.txt")));
    EXPECT_EQ(Read(Trashed("notes.txt")), "archived text\n");
    EXPECT_NE(Read(N("xdg/Trash/info/notes.txt.trashinfo")).find("Path=" + N("work/notes.txt")), std::string::npos);
    // Choosing the folder is the only question on a successful archive; no message box appears.
    // Delete File below must therefore add exactly one.
    EXPECT_TRUE(boxes_.empty());

    // Delete File asks first and names the file.
    ASSERT_NE(Open("work/other.txt", "other"), nullptr);
    Command(CMainFrame::kCmdDeleteFile);
    CMainFrame::WaitForFileDeletion();
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0], u"Are you sure that you want to close and then delete\n" + CString(P("work/other.txt").c_str()) + u"?");
    EXPECT_FALSE(IsOpen("work/other.txt"));
    EXPECT_EQ(Read(Trashed("other.txt")), "other");
}

TEST_F(MainFrameMenuCommandsTest, TheFileStaysWhileItsDocumentIsOpenOrItsBackupIsMissing)
{
    // A plain file takes the name of a needed parent folder, so "blocked/inside" cannot be created
    // and writing the backup must fail.
    MakeFile("blocked", "a file where the backup folder would be");
    struct Row {
        const char* what;
        UINT command;
        int answer;
        CString folder;
        bool refuseClose;
        bool stillOpen;
    } rows[] = {
        {"delete answered No", CMainFrame::kCmdDeleteFile, IDNO, u"", false, true},
        {"delete while the document refuses to close", CMainFrame::kCmdDeleteFile, IDYES, u"", true, true},
        {"archive cancelled", CMainFrame::kCmdArchiveAndDelete, IDYES, u"", false, true},
        {"archive whose backup cannot be written", CMainFrame::kCmdArchiveAndDelete, IDYES,
         CString(P("blocked/inside").c_str()), false, true},
        {"archive while the document refuses to close", CMainFrame::kCmdArchiveAndDelete, IDYES,
         CString(P("backups").c_str()), true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Each row expects the document to stay open, so from the second row on this asks for a
        // path that is open already.
        CSourceDoc* doc = Open("keep/kept.txt", "kept");
        ASSERT_NE(doc, nullptr);
        answer_ = row.answer;
        s_folder = row.folder;
        // The flag makes the document refuse to close. It is cleared at the end of the row so that
        // the next row and the teardown meet a document that can close.
        doc->m_bSaving = row.refuseClose ? TRUE : FALSE;
        Command(row.command);
        CMainFrame::WaitForFileDeletion();
        EXPECT_EQ(IsOpen("keep/kept.txt"), row.stillOpen);
        EXPECT_EQ(Read(N("keep/kept.txt")), "kept");
        EXPECT_FALSE(fs::exists(Trashed("kept.txt")));
        doc->m_bSaving = FALSE;
    }
    // The failed backup was said, not passed over.
    bool told = false;
    // Find returning 0 means the box begins with this sentence; whatever follows it is left free.
    for (const CString& box : boxes_) told = told || box.Find(u"The backup could not be written") == 0;
    EXPECT_TRUE(told);
}

TEST_F(MainFrameMenuCommandsTest, RepairQuestionsSetTheirFlagOnceAndOnlyOnYes)
{
    g_bResetAllData = 0;
    g_bResetPanels = 0;
    answer_ = IDNO;
    Command(CMainFrame::kCmdResetPanels);
    EXPECT_EQ(g_bResetPanels, 0);
    answer_ = IDYES;
    Command(CMainFrame::kCmdResetPanels);
    Command(CMainFrame::kCmdResetAllData);
    EXPECT_EQ(g_bResetPanels, 1);
    EXPECT_EQ(g_bResetAllData, 1);
    // The three boxes are the panel question answered No, the same question answered Yes, and the
    // all-data question, which is therefore at index 2. The No was asked but left its flag at 0.
    ASSERT_EQ(boxes_.size(), 3u);
    // Once set, the command asks no more.
    Command(CMainFrame::kCmdResetPanels);
    EXPECT_EQ(boxes_.size(), 3u);
    EXPECT_EQ(boxes_[2], u"Do you want to reset all your Vesk Pro configuration data and\npreferences by creating a "
                         u"new data folder when you exit Vesk Pro?");
    // The help command fails as a missing help engine does.
    Command(CMainFrame::kCmdEditorHelp);
    ASSERT_EQ(boxes_.size(), 4u);
    EXPECT_EQ(boxes_[3], u"Failed to launch help.");
}

} // namespace
