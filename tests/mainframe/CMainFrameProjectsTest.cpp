// Requests about the bookmarks, marked blocks and named properties of
// documents and about the project, as script objects send them to the
// running main window: the right document and store is chosen, marks of a
// closed file are kept with the file, records handed over are never lost or
// freed twice, and a document pointer that no longer names an open document
// is ignored.
#include "app/shared/CPropertyValue.h"
#include "app/shared/CXBlock.h"
#include "app/shared/CXBookmark.h"
#include "app/shared/CXList.h"
#include "app/shared/CXRange.h"
#include "app/shell/AppFolders.h"
#include "app/shell/AppSettings.h"
#include "app/workspace/CWorkspaceDoc.h"
#include "editor/document/AuxInfo.h"
#include "editor/document/CSourceDoc.h"
#include "editor/lines/CBookmark.h"
#include "editor/lines/CLineData.h"
#include "editor/view/CSourceEdit.h"
#include "mainframe/MainFrameMessages.h"
#include "platform/base/wstring.h"
#include "platform/com/oleauto.h"
#include "tests/mainframe/DocumentMarks.h"
#include "tests/mainframe/StartedMainFrameFixture.h"

#include <filesystem>
#include <string>
#include <vector>

namespace dt = vesk::display::test;

namespace {

std::string U8(const CString& s) { return vesk::Utf16ToUtf8(s.View()); }

std::string Lines(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i) text += "line " + std::to_string(i) + "\n";
    return text;
}

class MainFrameProjectsTest : public StartedMainFrameFixture {
protected:
    void SetUp() override
    {
        StartedMainFrameFixture::SetUp();
        // The store of the marks of files that are not open.
        LoadAuxInfoMap();
        hwnd_ = Frame()->m_hWnd;
    }
    void TearDown() override
    {
        g_bShuttingDown = 0;
        CloseApp();
        SaveAuxInfoMap();
        StartedMainFrameFixture::TearDown();
    }
    LRESULT Send(UINT message, const void* w, const void* l)
    {
        return ::SendMessage(hwnd_, message, reinterpret_cast<WPARAM>(w), reinterpret_cast<LPARAM>(l));
    }
    CSourceDoc* Open(const std::string& name, int lines = 20)
    {
        if (!std::filesystem::exists(N("work/" + name))) MakeFile("work/" + name, Lines(lines));
        auto* doc = dynamic_cast<CSourceDoc*>(app_->OpenDocumentFileEx(Path(name), TRUE, TRUE, 0));
        dt::PumpUntilIdle();
        return doc;
    }
    CString Path(const std::string& name) { return P("work/" + name).c_str(); }
    // An ordinary bookmark placed through the main window.
    void AddBookmark(CSourceDoc* doc, const char16_t* name, int line)
    {
        Send(UM_ADD_BOOKMARK, doc, new CBookmark(name, line, CBookmark::kOrdinary));
    }
    // A block as the script objects make one: the range is checked, then
    // its two marks are placed.
    LRESULT AddBlock(CSourceDoc* doc, const CString& name, int startLine, int endLine)
    {
        auto* range = new CXRange(startLine, 0, endLine, 2);
        const LRESULT added = Send(UM_ADD_BLOCK, doc, range);
        range->ExternalRelease();
        if (!added) return 0;
        Send(UM_ADD_BOOKMARK, doc, new CBookmark(name + u"s", name + u"e", startLine, 0, CBookmark::kBlockStart));
        Send(UM_ADD_BOOKMARK, doc, new CBookmark(name + u"e", name + u"s", endLine, 2, CBookmark::kBlockEnd));
        return added;
    }
    template <class T>
    static T* ObjectOf(const VARIANT* item)
    {
        return static_cast<T*>(static_cast<DispatchObject*>(static_cast<IDispatchEx*>(item->pdispVal)));
    }
    // The names in a new list from the main window; the list is released.
    std::vector<std::string> ListedNames(CXList* list, bool blocks)
    {
        std::vector<std::string> names;
        if (!list) return names;
        for (int i = 0; i < list->GetCount(); ++i) {
            const VARIANT* item = list->GetAt(i);
            if (!item || V_VT(item) != VT_DISPATCH) continue;
            if (blocks) {
                auto* block = ObjectOf<CXBlock>(item);
                names.push_back(U8(block->m_strStartName) + "-" + U8(block->m_strEndName) + "@" +
                                std::to_string(block->m_nStartLine) + "-" + std::to_string(block->m_nEndLine));
            } else {
                auto* mark = ObjectOf<CXBookmark>(item);
                names.push_back(U8(mark->m_strName) + "@" + std::to_string(mark->m_nLine));
            }
        }
        list->ExternalRelease();
        return names;
    }
    int CaretLine(CSourceDoc* doc)
    {
        POSITION pos = doc->GetFirstViewPosition();
        auto* view = pos ? dynamic_cast<CSourceEdit*>(doc->GetNextView(pos)) : nullptr;
        return view ? view->GetCaretLinePosition().line : -100;
    }

    HWND hwnd_ = nullptr;
};

} // namespace

TEST_F(MainFrameProjectsTest, TheBookmarkCountLeavesOutTheMarksOfBlocksAndTheViewsAnchors)
{
    const struct {
        int bookmarks, blocks, anchors;
        LRESULT count;
    } cases[] = {
        {0, 0, 0, 0}, {1, 0, 0, 1},
        {1, 2, 0, 1}, // five marks in all
        {3, 1, 0, 3}, {0, 2, 0, 0},
        {2, 0, 1, 2}, // a split view's top-line anchor is no bookmark
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(n);
        CSourceDoc* doc = Open("Count" + std::to_string(n++) + ".java", 40);
        ASSERT_NE(doc, nullptr);
        std::vector<std::string> expected;
        for (int i = 0; i < c.bookmarks; ++i) {
            const CString name = CString(u"mark") + CString(std::to_string(i).c_str());
            AddBookmark(doc, name, 30 + i);
            expected.push_back(U8(name) + "@" + std::to_string(30 + i));
        }
        for (int i = 0; i < c.blocks; ++i)
            ASSERT_EQ(AddBlock(doc, CString(u"block") + CString(std::to_string(i).c_str()), 2 + 10 * i, 5 + 10 * i), 1);
        for (int i = 0; i < c.anchors; ++i) doc->AddLineMarker(u"anchor", 12);
        EXPECT_EQ(Send(UM_GET_BOOKMARK_COUNT, nullptr, doc), c.count);
        EXPECT_EQ(Send(UM_GET_BLOCK_COUNT, nullptr, doc), c.blocks);
        std::vector<std::string> listed =
            ListedNames(reinterpret_cast<CXList*>(Send(UM_GET_BOOKMARK_LIST, nullptr, doc)), false);
        std::sort(listed.begin(), listed.end());
        EXPECT_EQ(listed, expected);
    }
}

TEST_F(MainFrameProjectsTest, BlocksAreListedWithTheirMarksAndRefusedWhenTheyCrossOrRunBackwards)
{
    CSourceDoc* doc = Open("Blocks.java", 40);
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(AddBlock(doc, u"a", 4, 8), 1);
    const struct {
        int startLine, startChar, endLine, endChar;
        LRESULT added;
    } ranges[] = {
        {20, 5, 20, 5, 0},  // empty
        {20, 5, 19, 0, 0},  // end before start
        {6, 0, 12, 0, 0},   // starts inside block a
        {1, 0, 5, 0, 0},    // ends inside block a
        {10, 0, 12, 3, 1},  // after it
    };
    for (const auto& r : ranges) {
        auto* range = new CXRange(r.startLine, r.startChar, r.endLine, r.endChar);
        EXPECT_EQ(Send(UM_ADD_BLOCK, doc, range), r.added) << r.startLine << "," << r.endLine;
        range->ExternalRelease();
    }
    ASSERT_EQ(AddBlock(doc, u"b", 15, 16), 1);
    EXPECT_EQ(ListedNames(reinterpret_cast<CXList*>(Send(UM_GET_BLOCK_LIST, nullptr, doc)), true),
              (std::vector<std::string>{"as-ae@4-8", "bs-be@15-16"}));
    Send(UM_REMOVE_ALL_BLOCKS, nullptr, doc);
    EXPECT_EQ(Send(UM_GET_BLOCK_COUNT, nullptr, doc), 0);
    EXPECT_EQ(ListedNames(reinterpret_cast<CXList*>(Send(UM_GET_BLOCK_LIST, nullptr, doc)), true),
              std::vector<std::string>{});
}

TEST_F(MainFrameProjectsTest, ABookmarkSetOnAClosedFileIsKeptWithItAndComesWithTheOpenDocument)
{
    MakeFile("work/Closed.java", Lines(30));
    const CString path = Path("Closed.java");
    EXPECT_EQ(Send(UM_SET_BOOKMARK, LPCTSTR(path), new CBookmark(u"kept", 12, CBookmark::kOrdinary)), 1);
    // Only bookmarks and block ends are kept for a closed file.
    EXPECT_EQ(Send(UM_SET_BOOKMARK, LPCTSTR(path), new CBookmark(u"breakpoint", 3, CBookmark::kBreakpoint)), 1);
    CBookmark probe(u"kept", -1, CBookmark::kOrdinary);
    EXPECT_EQ(Send(UM_GET_BOOKMARK, LPCTSTR(path), &probe), 1);
    EXPECT_EQ(probe.m_nLine, 12);
    CBookmark breakpoint(u"breakpoint", -1, CBookmark::kBreakpoint);
    EXPECT_EQ(Send(UM_GET_BOOKMARK, LPCTSTR(path), &breakpoint), 0);

    CSourceDoc* doc = Open("Closed.java");
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(Send(UM_GET_BOOKMARK_COUNT, nullptr, doc), 1);
    EXPECT_EQ(doc->GetBookmarkLine(u"kept"), 12);
    // The same path, written another way, names the open document now.
    const CString other = P("work/../work/Closed.java").c_str();
    EXPECT_EQ(Send(UM_SET_BOOKMARK, LPCTSTR(other), new CBookmark(u"open", 2, CBookmark::kOrdinary)), 1);
    EXPECT_EQ(doc->GetBookmarkLine(u"open"), 2);
    // A line the document does not have is refused; the record is freed.
    EXPECT_EQ(Send(UM_SET_BOOKMARK, LPCTSTR(path), new CBookmark(u"beyond", 500, CBookmark::kOrdinary)), 0);
    Send(UM_REMOVE_BOOKMARK, LPCTSTR(path), u"kept");
    EXPECT_EQ(doc->GetBookmarkLine(u"kept"), -1);
    EXPECT_EQ(Send(UM_GET_BOOKMARK_COUNT, nullptr, doc), 1);
    Send(UM_DELETE_BOOKMARK, doc, u"open");
    EXPECT_EQ(Send(UM_GET_BOOKMARK_COUNT, nullptr, doc), 0);

    // Removing from a closed file's store.
    MakeFile("work/Other.java", Lines(5));
    const CString closed = Path("Other.java");
    Send(UM_SET_BOOKMARK, LPCTSTR(closed), new CBookmark(u"gone", 1, CBookmark::kOrdinary));
    Send(UM_REMOVE_BOOKMARK, LPCTSTR(closed), u"gone");
    CBookmark gone(u"gone", -1, CBookmark::kOrdinary);
    EXPECT_EQ(Send(UM_GET_BOOKMARK, LPCTSTR(closed), &gone), 0);
}

TEST_F(MainFrameProjectsTest, GoingToABookmarkMovesTheCaretOnlyWhenTheMarkExists)
{
    CSourceDoc* doc = Open("Go.java", 40);
    ASSERT_NE(doc, nullptr);
    AddBookmark(doc, u"here", 25);
    const CString path = Path("Go.java");
    MakeFile("work/notes.bin", std::string("\0\1\2", 3));
    const struct {
        const char16_t* path;
        const char16_t* name;
        LRESULT moved;
        int caretLine;
    } cases[] = {
        {path, u"missing", 0, 0},
        {path, u"here", 1, 25},
        {path, u"missing", 0, 25},
        {nullptr, u"here", 0, 25},
        {path, nullptr, 0, 25},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Send(UM_GO_TO_BOOKMARK, c.path, c.name), c.moved) << (c.name ? U8(c.name) : "null");
        dt::PumpUntilIdle();
        EXPECT_EQ(CaretLine(doc), c.caretLine);
    }
}

// Showing a program counter brings its line into view with the caret at the
// line's start; the arrow is the counter's own mark, so none is left behind
// when that mark goes.
TEST_F(MainFrameProjectsTest, ShowingTheProgramCounterMovesTheCaretAndLeavesNoArrowOfItsOwn)
{
    CSourceDoc* doc = Open("Run.java", 40);
    ASSERT_NE(doc, nullptr);
    Send(UM_ADD_BOOKMARK, doc, new CBookmark(u"pc", 30, CBookmark::kExecutionLine));
    AddBookmark(doc, u"first", 5);
    const CString path = Path("Run.java");
    const auto arrows = [doc] { return LinesMarkedAs(doc, CBookmark::kExecutionLine); };
    const struct {
        const char16_t* name;
        LRESULT shown;
        int caretLine;
    } cases[] = {
        {u"missing", 0, 0},
        {u"pc", 1, 30},
        {u"first", 1, 5},
        {nullptr, 0, 5},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Send(UM_SHOW_PROGRAM_COUNTER, LPCTSTR(path), c.name), c.shown) << (c.name ? U8(c.name) : "null");
        dt::PumpUntilIdle();
        EXPECT_EQ(CaretLine(doc), c.caretLine) << (c.name ? U8(c.name) : "null");
        EXPECT_EQ(arrows(), std::vector<int>{30}) << (c.name ? U8(c.name) : "null");
    }
    Send(UM_REMOVE_BOOKMARK, LPCTSTR(path), u"pc");
    EXPECT_EQ(arrows(), std::vector<int>{});
    // The arrow is no bookmark of the user's: it is not counted or stored.
    EXPECT_EQ(Send(UM_GET_BOOKMARK_COUNT, nullptr, doc), 1);
}

TEST_F(MainFrameProjectsTest, PropertiesGoToTheStoreOfTheDocumentViewOrProject)
{
    CSourceDoc* doc = Open("Props.java");
    ASSERT_NE(doc, nullptr);
    POSITION pos = doc->GetFirstViewPosition();
    CView* view = doc->GetNextView(pos);
    MakeFile("work/App.pxv", std::string(4, '\0'));
    app_->LoadProject(P("work/App.pxv").c_str());
    ASSERT_NE(g_currentProject, nullptr);
    CSourceDoc gone; // never opened: no store of an open document
    const struct {
        const char* what;
        const void* target;
        bool stored;
    } targets[] = {
        {"document", doc, true}, {"view", view, true}, {"project", g_currentProject, true},
        {"unopened document", &gone, false}, {"none", nullptr, false},
    };
    int n = 0;
    for (const auto& t : targets) {
        SCOPED_TRACE(t.what);
        const CString name = CString(u"key") + CString(std::to_string(n++).c_str());
        CPropertyValue set(name);
        V_VT(&set.m_value) = VT_I4;
        set.m_value.lVal = 42;
        EXPECT_EQ(Send(UM_SET_PROJECT_PROPERTY, t.target, &set) != 0, t.stored);
        CPropertyValue get(name);
        EXPECT_EQ(Send(UM_GET_PROJECT_PROPERTY, t.target, &get) != 0, t.stored);
        EXPECT_EQ(V_VT(&get.m_value), t.stored ? VT_I4 : VT_EMPTY);
        CPropertyValue removed(name);
        EXPECT_EQ(Send(UM_REMOVE_PROJECT_PROPERTY, t.target, &removed) != 0, t.stored);
        EXPECT_EQ(Send(UM_GET_PROJECT_PROPERTY, t.target, &get) != 0, false);
    }
    // The view and its document share one store.
    CPropertyValue shared(u"shared");
    V_VT(&shared.m_value) = VT_BOOL;
    shared.m_value.boolVal = VARIANT_TRUE;
    Send(UM_SET_PROJECT_PROPERTY, view, &shared);
    CPropertyValue read(u"shared");
    EXPECT_NE(Send(UM_GET_PROJECT_PROPERTY, doc, &read), 0);
    // An empty name is answered at once, the record untouched.
    CPropertyValue empty(u"");
    V_VT(&empty.m_value) = VT_I4;
    empty.m_value.lVal = 7;
    EXPECT_EQ(Send(UM_GET_PROJECT_PROPERTY, doc, &empty), 0);
    EXPECT_EQ(V_VT(&empty.m_value), VT_I4);
    EXPECT_EQ(empty.m_value.lVal, 7);
}

TEST_F(MainFrameProjectsTest, WhileTheProgramClosesAProjectIsNotOpenedButANewOneIs)
{
    MakeFile("work/App.pxv", std::string(4, '\0'));
    const CString path = Path("App.pxv");
    g_bShuttingDown = 1;
    Send(UM_OPEN_PROJECT, nullptr, LPCTSTR(path));
    EXPECT_EQ(g_currentProject, nullptr);
    Send(UM_OPEN_SOLUTION, nullptr, LPCTSTR(path));
    EXPECT_EQ(g_currentProject, nullptr);
    Send(UM_NEW_PROJECT, nullptr, LPCTSTR(path));
    EXPECT_NE(g_currentProject, nullptr);
    g_bShuttingDown = 0;

    // Saving the workspace writes the modified project.
    const auto before = std::filesystem::file_size(N("work/App.pxv"));
    CPropertyValue value(u"saved");
    V_VT(&value.m_value) = VT_I4;
    value.m_value.lVal = 1;
    ASSERT_NE(Send(UM_SET_PROJECT_PROPERTY, g_currentProject, &value), 0);
    ASSERT_TRUE(g_currentProject->IsModified());
    Send(UM_SAVE_WORKSPACE_2, nullptr, nullptr);
    EXPECT_FALSE(g_currentProject->IsModified());
    EXPECT_GT(std::filesystem::file_size(N("work/App.pxv")), before);
}

TEST_F(MainFrameProjectsTest, RecordsHandedOverWithBadTargetsAreFreedAndAnsweredWithZero)
{
    // Under the leak checker: every record below is freed by the window.
    CSourceDoc gone;
    CSourceDoc* doc = Open("Bad.java");
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(Send(UM_SET_BOOKMARK, nullptr, new CBookmark(u"a", 1, CBookmark::kOrdinary)), 0);
    EXPECT_EQ(Send(UM_SET_BOOKMARK, u"", new CBookmark(u"a", 1, CBookmark::kOrdinary)), 0);
    EXPECT_EQ(Send(UM_ADD_BOOKMARK, &gone, new CBookmark(u"a", 1, CBookmark::kOrdinary)), 0);
    EXPECT_EQ(Send(UM_ADD_BOOKMARK, doc, new CBookmark(u"a", 999, CBookmark::kOrdinary)), 0);
    AddBookmark(doc, u"twice", 3);
    AddBookmark(doc, u"twice", 3); // a second mark of that name on the line is refused
    EXPECT_EQ(Send(UM_GET_BOOKMARK_COUNT, nullptr, doc), 1);
    // Requests about a document that is not open change nothing.
    EXPECT_EQ(Send(UM_GET_BOOKMARK_COUNT, nullptr, &gone), 0);
    EXPECT_EQ(Send(UM_GET_BLOCK_LIST, nullptr, &gone), 0);
    auto* range = new CXRange(1, 0, 2, 0);
    EXPECT_EQ(Send(UM_ADD_BLOCK, &gone, range), 0);
    range->ExternalRelease();
    // A list for a document of another kind is empty, and the caller's.
    EXPECT_EQ(ListedNames(reinterpret_cast<CXList*>(Send(UM_GET_BOOKMARK_LIST, nullptr, &gone)), false),
              std::vector<std::string>{});
    EXPECT_EQ(Send(UM_GET_BOOKMARK, doc, nullptr), 0);
    EXPECT_EQ(Send(UM_SHOW_BREAKPOINT_PROPERTIES, nullptr, nullptr), 0);
    EXPECT_EQ(Send(UM_CREATE_MSJDEBUG_PANEL, nullptr, nullptr), 0);
}

// File/Close Project: off without a project; with one it saves and closes
// it and the next start does not reopen it; a project that cannot be saved
// stays open. The request of scripts takes the same road.
TEST_F(MainFrameProjectsTest, CloseProjectClosesTheOpenProjectOrIsOff)
{
    constexpr UINT kCloseProject = 40069;
    const auto enabled = [this] {
        class Probe : public CCmdUI {
        public:
            int state = -1;
            void Enable(BOOL on) override { state = on ? 1 : 0; }
        } probe;
        probe.m_nID = kCloseProject;
        Frame()->OnCmdMsg(kCloseProject, CN_UPDATE_COMMAND_UI, &probe, nullptr);
        return probe.state;
    };
    // The failed save's report is answered as a user would.
    std::vector<std::string> reports;
    const AfxMessageBoxHandler previous = AfxSetMessageBoxHandler([&](HWND, LPCTSTR text, LPCTSTR, UINT) {
        reports.push_back(U8(text));
        return IDOK;
    });
    ASSERT_EQ(g_currentProject, nullptr);
    EXPECT_EQ(enabled(), 0);
    Frame()->SendMessage(WM_COMMAND, kCloseProject); // nothing to close

    // Its file has a folder in its place: the save fails, the project stays.
    MakeFile("work/Stuck.pxv", std::string(4, '\0'));
    app_->LoadProject(P("work/Stuck.pxv").c_str());
    ASSERT_NE(g_currentProject, nullptr);
    g_currentProject->SetModifiedFlag(TRUE);
    std::filesystem::remove(P("work/Stuck.pxv"));
    MakeDir("work/Stuck.pxv");
    EXPECT_EQ(enabled(), 1);
    Frame()->SendMessage(WM_COMMAND, kCloseProject);
    dt::PumpUntilIdle();
    ASSERT_NE(g_currentProject, nullptr) << "a project whose save failed stays open";
    EXPECT_FALSE(reports.empty()) << "the failed save is reported";
    g_currentProject->SetModifiedFlag(FALSE);
    std::filesystem::remove(P("work/Stuck.pxv"));
    MakeFile("work/Stuck.pxv", std::string(4, '\0'));

    for (const UINT message : {UINT(WM_COMMAND), UM_CLOSE_PROJECT}) {
        if (!g_currentProject) app_->LoadProject(P("work/Stuck.pxv").c_str());
        ASSERT_NE(g_currentProject, nullptr);
        g_reloadWorkspacePath = P("work/Stuck.pxv").c_str();
        Frame()->SendMessage(message, message == WM_COMMAND ? kCloseProject : 0);
        dt::PumpUntilIdle();
        EXPECT_EQ(g_currentProject, nullptr);
        EXPECT_TRUE(g_reloadWorkspacePath.IsEmpty()) << "the next start does not reopen it";
        EXPECT_EQ(enabled(), 0);
    }
    AfxSetMessageBoxHandler(previous);
}
