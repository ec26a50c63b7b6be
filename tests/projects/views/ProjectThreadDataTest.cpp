// The rules and tree services of the project trees' workers: which files a
// filter takes, where an item sorts, which folders count as having content,
// the sweep after a rescan, and a real worker filling a tree from a folder
// and following a change on disk.
#include "projects/views/ProjectThreadData.h"

#include "projects/views/CProjectInsertView.h"
#include "projects/views/ProjectTreeData.h"

#include "tests/platform/base/TempTree.h"

#include "platform/base/utf.h"
#include "platform/mfc/CFrameWnd.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/winuser.h"

#include "tests/projects/views/TreeChecks.h"

#include <chrono>
#include <functional>
#include <map>
#include <filesystem>
#include <string>
#include <thread>

using namespace treechecks;

namespace {

} // namespace

TEST(ProjectTreeRules, FilterTakesFilesByLowerCaseExtension)
{
    const struct {
        const char16_t* filter;
        const char16_t* path;
        bool taken;
    } cases[] = {
        {u"", u"/a/Makefile", true},          {u".java.", u"/a/Makefile", false},
        {u"", u"/a/x.java", false},           {u".*.", u"/a/x.anything", true},
        {u".java.", u"/a/X.JAVA", true},      {u".java.html.", u"/a/x.html", true},
        {u".java.", u"/a/x.jav", false},      {u".java.", u"/a/x.j", false},
        {u".java.", u"/a/x.ja", false},       {u".txt.", u"/a/x.class-template", true},
        {u".txt.", u"/a/x.note-document", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProjectThreadData::FilterMatches(c.filter, c.path), c.taken) << U8(c.filter) << " " << U8(c.path);
}

TEST(ProjectTreeRules, RequestPathsUseDotsBelowTheRootLabel)
{
    const struct {
        const char16_t *label, *root, *path, *request;
    } cases[] = {
        {u"Tools", u"/t", u"/t/a/b.script", u"Tools.a.b.script"},
        {u"Tools", u"/t/", u"/t/a\\b.txt", u"Tools.a.b.txt"},
        {u"src", u"/w/src", u"/w/src", u"src"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(U8(ProjectThreadData::RequestPathBelow(c.label, c.root, c.path)), U8(c.request)) << U8(c.path);
}

class ProjectTreeFolders : public TempTree {};

TEST_F(ProjectTreeFolders, ContentIsAnyFileBelowOutsideHiddenFolders)
{
    MakeFile("full/deep/er/x.txt");
    MakeDir("empty/deep/er");
    MakeFile("hidden/.secret/x.txt");
    MakeFile("own/x.txt");
    MakeDir("own/sub");
    ASSERT_EQ(symlink(N("full").c_str(), N("viaLink.lnk").c_str()), 0);
    MakeDir("linked");
    ASSERT_EQ(symlink(N("full").c_str(), N("linked/to-full.lnk").c_str()), 0);
    MakeDir("loop");
    ASSERT_EQ(symlink(N("loop").c_str(), N("loop/self.lnk").c_str()), 0);
    ProjectThreadData worker;
    const struct {
        const char* folder;
        bool content, ownFile;
    } cases[] = {
        {"full", true, false},  {"empty", false, false}, {"hidden", false, false},
        {"own", true, true},    {"linked", true, false}, {"loop", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(worker.FolderHasContent(P(c.folder).c_str()), c.content) << c.folder;
        EXPECT_EQ(worker.FolderHasFile(P(c.folder).c_str()), c.ownFile) << c.folder;
    }
}

// The listing tells shortcuts by their names only: a folder of the same name
// in the working folder must not turn a link into a plain entry.
TEST_F(ProjectTreeFolders, ShortcutsAreToldByNameWhateverTheWorkingFolderHolds)
{
    MakeDir("target");
    MakeDir("listed");
    ASSERT_EQ(symlink(N("target").c_str(), N("listed/Docs.lnk").c_str()), 0);
    MakeFile("listed/Notes.LNK");
    MakeFile("listed/plain.txt");
    MakeDir("cwd/Docs.lnk");
    MakeDir("cwd/plain.txt");
    const auto before = std::filesystem::current_path();
    std::filesystem::current_path(N("cwd"));
    ProjectThreadData worker;
    const auto entries = worker.ListFolder(P("listed").c_str());
    std::filesystem::current_path(before);
    std::map<std::string, std::pair<bool, bool>> seen;
    for (const auto& e : entries) seen[U8(e.name)] = {e.shortcut, e.folder};
    EXPECT_EQ(seen["Docs.lnk"], std::make_pair(true, false));
    EXPECT_EQ(seen["Notes.LNK"], std::make_pair(true, false));
    EXPECT_EQ(seen["plain.txt"], std::make_pair(false, false));
}

// Items on a real tree, on this thread.
class ProjectTreeItems : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame_ = new CFrameWnd;
        ASSERT_TRUE(frame_->Create(nullptr, u"Trees", WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 300)));
        ASSERT_TRUE(tree_.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 200), frame_, 1));
        worker_.m_hwndView = tree_.m_hWnd;
        worker_.m_scanTime = FILETIME{0, 100};
    }
    void TearDown() override
    {
        for (HTREEITEM item = tree_.GetRootItem(); item; item = tree_.GetNextSiblingItem(item)) worker_.ReleaseSubtree(item);
        tree_.DestroyWindow();
        frame_->DestroyWindow();
    }
    HTREEITEM Add(HTREEITEM parent, const char16_t* label, int kind, const char16_t* path = nullptr)
    {
        auto* data = new ProjectTreeData(label, worker_.m_scanTime, nullptr, kind);
        if (path) data->m_path = path;
        data->AddRef();
        HTREEITEM item = worker_.InsertSorted(parent, data, 0);
        if (item && path) worker_.MapPath(data, path, item);
        data->Release();
        return item;
    }

    CWinApp app_{u"ProjectTreeItems"};
    CFrameWnd* frame_ = nullptr;
    CTreeCtrl tree_;
    ProjectThreadData worker_;
};

TEST_F(ProjectTreeItems, SiblingsSortByKindAndLabelAsText)
{
    HTREEITEM root = Add(TVI_ROOT, u"root", 1);
    // Kind and label compare as one text, without case: "12a" > "110b".
    Add(root, u"2a", 1);
    Add(root, u"10b", 1);
    Add(root, u"Zeta.java", 0);
    Add(root, u"alpha.java", 0);
    Add(root, u"Beta", 1);
    EXPECT_EQ(Children(tree_, root), "alpha.java Zeta.java 10b 2a Beta");
    EXPECT_EQ(worker_.FindInsertPosition(u"0", root, 0), TVI_FIRST);
    EXPECT_EQ(worker_.FindInsertPosition(u"zz", root, 9), TVI_LAST);
    // After a deletion, and in a new round after the tree changed
    // elsewhere, the places are found among the children there are now.
    auto child = [&](const char* label) {
        HTREEITEM c = tree_.GetChildItem(root);
        while (c && U8(tree_.GetItemText(c)) != label) c = tree_.GetNextSiblingItem(c);
        return c;
    };
    worker_.DeleteItem(child("10b"), nullptr);
    Add(root, u"10a", 1);
    Add(root, u"2b", 1);
    EXPECT_EQ(Children(tree_, root), "alpha.java Zeta.java 10a 2a 2b Beta");
    HTREEITEM outside = tree_.InsertItem(u"1m", root, child("Beta"));
    worker_.ForgetSiblings();
    Add(root, u"Mid", 0);
    Add(root, u"Omega", 1);
    EXPECT_EQ(Children(tree_, root), "alpha.java Mid Zeta.java 10a 2a 2b Beta 1m Omega");
    tree_.DeleteItem(outside);
}

TEST_F(ProjectTreeItems, TheSweepTakesOnlyWhatTheScanDidNotSee)
{
    HTREEITEM root = Add(TVI_ROOT, u"root", 1);
    HTREEITEM kept = Add(root, u"kept", 1, u"/r/kept");
    Add(kept, u"gone-inside", 0, u"/r/kept/gone-inside");
    Add(kept, u"seen-inside", 0, u"/r/kept/seen-inside");
    Add(root, u"gone", 1, u"/r/gone");
    // The next scan starts later and sees "kept" and "seen-inside" again.
    worker_.m_scanTime = FILETIME{0, 200};
    for (const char16_t* seen : {u"/r/kept", u"/r/kept/seen-inside"}) worker_.LookupItemData(seen)->m_stamp = worker_.m_scanTime;
    worker_.m_changed = false;
    EXPECT_TRUE(worker_.RemoveStale(root));
    EXPECT_EQ(Children(tree_, root), "kept");
    EXPECT_EQ(Children(tree_, kept), "seen-inside");
    EXPECT_TRUE(worker_.m_changed.load());
    EXPECT_EQ(worker_.LookupItem(u"/r/gone"), nullptr);
    EXPECT_EQ(worker_.LookupItem(u"/r/kept/gone-inside"), nullptr);
    EXPECT_NE(worker_.LookupItem(u"/r/kept/seen-inside"), nullptr);
    // A sweep with nothing stale changes nothing.
    worker_.m_changed = false;
    EXPECT_TRUE(worker_.RemoveStale(root));
    EXPECT_FALSE(worker_.m_changed.load());
}

// A tools tree over a folder: its worker fills the tree once the view is
// shown, files before folders, folders read when first expanded, and a file
// made on disk afterwards appears without any request.
class ProjectTreeWorker : public TempTree {};

TEST_F(ProjectTreeWorker, FillsTheTreeLazilyAndFollowsTheDisk)
{
    CWinApp app(u"ProjectTreeWorker");
    MakeFile("tools/b.script", "x");
    MakeFile("tools/a.txt", "x");
    MakeFile("tools/ignored.bin", "x");
    MakeFile("tools/sub/inner.insert", "x");
    auto* frame = new CFrameWnd;
    ASSERT_TRUE(frame->Create(nullptr, u"Trees", WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 300)));
    auto* view = new CProjectInsertView;
    ASSERT_TRUE(view->Create(CProjectView::kTreeStyle, CRect(0, 0, 200, 200), frame, 1));
    ASSERT_EQ(view->Initialize(u"Mine", u"", P("tools").c_str(), 0), 1);
    HTREEITEM root = view->GetRootItem();
    ASSERT_NE(root, nullptr);
    // Nothing is read while the view is hidden.
    EXPECT_EQ(Children(*view, root), "");
    view->ShowWindow(SW_SHOW);
    EXPECT_TRUE(PumpUntil([&] { return Children(*view, root) == "a b sub"; })) << Children(*view, root);
    HTREEITEM sub = view->GetNextSiblingItem(view->GetNextSiblingItem(view->GetChildItem(root)));
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(Children(*view, sub), "") << "a folder is read when first expanded";
    view->Expand(sub, TVE_EXPAND);
    // The busy mark goes once the folder is read, after its children came.
    EXPECT_TRUE(PumpUntil([&] { return Children(*view, sub) == "inner" && U8(view->GetItemText(sub)) == "sub"; }))
        << Children(*view, sub) << " under " << U8(view->GetItemText(sub));

    MakeFile("tools/sub/new.script", "x");
    EXPECT_TRUE(PumpUntil([&] { return Children(*view, sub) == "inner new"; })) << Children(*view, sub);
    unlink(N("tools/a.txt").c_str());
    EXPECT_TRUE(PumpUntil([&] { return Children(*view, root) == "b sub"; })) << Children(*view, root);

    view->DestroyWindow();
    delete view;
    frame->DestroyWindow();
    EXPECT_TRUE(WaitForProjectWorkers(5000));
}

// A folder reached through a link lies outside the root's watch: its own
// watch thread wakes the worker, so a file made there shows by itself. The
// thread ends with the worker.
TEST_F(ProjectTreeWorker, ALinkedFolderIsWatchedOnItsOwn)
{
    CWinApp app(u"ProjectTreeWorker");
    MakeFile("tools/a.script", "x");
    MakeFile("elsewhere/first.script", "x");
    ASSERT_EQ(symlink(N("elsewhere").c_str(), N("tools/Docs.lnk").c_str()), 0);
    auto* frame = new CFrameWnd;
    ASSERT_TRUE(frame->Create(nullptr, u"Trees", WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 300)));
    auto* view = new CProjectInsertView;
    ASSERT_TRUE(view->Create(CProjectView::kTreeStyle | WS_VISIBLE, CRect(0, 0, 200, 200), frame, 1));
    ASSERT_EQ(view->Initialize(u"Mine", u"", P("tools").c_str(), 0), 1);
    HTREEITEM root = view->GetRootItem();
    ASSERT_TRUE(PumpUntil([&] { return Children(*view, root) == "a Docs"; })) << Children(*view, root);
    HTREEITEM docs = view->GetNextSiblingItem(view->GetChildItem(root));
    view->Expand(docs, TVE_EXPAND);
    ASSERT_TRUE(PumpUntil([&] { return Children(*view, docs) == "first"; })) << Children(*view, docs);
    MakeFile("elsewhere/second.script", "x");
    EXPECT_TRUE(PumpUntil([&] { return Children(*view, docs) == "first second"; })) << Children(*view, docs);

    view->DestroyWindow();
    delete view;
    frame->DestroyWindow();
    EXPECT_TRUE(WaitForProjectWorkers(5000)) << "the watch thread outlived its worker";
}

// Links lead from folder to folder outside the root: one whose target is a
// folder shown above it on the way down (reached through another link), or
// a folder holding one, is not shown, so no expansion shows a folder again
// below itself.
TEST_F(ProjectTreeWorker, ALinkBackToAFolderAboveAlongTheLinksIsNotShown)
{
    CWinApp app(u"ProjectTreeWorker");
    MakeFile("tools/a.script", "x");
    MakeFile("x/in-x.script", "x");
    MakeFile("y/in-y.script", "x");
    ASSERT_EQ(symlink(N("x").c_str(), N("tools/A.lnk").c_str()), 0);
    ASSERT_EQ(symlink(N("y").c_str(), N("x/B.lnk").c_str()), 0);
    ASSERT_EQ(symlink(N("x").c_str(), N("y/Back.lnk").c_str()), 0);
    ASSERT_EQ(symlink(N("").c_str(), N("y/Top.lnk").c_str()), 0);
    ASSERT_EQ(symlink(N("tools").c_str(), N("y/Root.lnk").c_str()), 0);
    auto* frame = new CFrameWnd;
    ASSERT_TRUE(frame->Create(nullptr, u"Trees", WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 300)));
    auto* view = new CProjectInsertView;
    ASSERT_TRUE(view->Create(CProjectView::kTreeStyle | WS_VISIBLE, CRect(0, 0, 200, 200), frame, 1));
    ASSERT_EQ(view->Initialize(u"Mine", u"", P("tools").c_str(), 0), 1);
    HTREEITEM root = view->GetRootItem();
    ASSERT_TRUE(PumpUntil([&] { return Children(*view, root) == "a A"; })) << Children(*view, root);
    HTREEITEM a = view->GetNextSiblingItem(view->GetChildItem(root));
    view->Expand(a, TVE_EXPAND);
    ASSERT_TRUE(PumpUntil([&] { return Children(*view, a) == "in-x B"; })) << Children(*view, a);
    HTREEITEM b = view->GetNextSiblingItem(view->GetChildItem(a));
    view->Expand(b, TVE_EXPAND);
    ASSERT_TRUE(PumpUntil([&] { return Children(*view, b) == "in-y" && U8(view->GetItemText(b)) == "B"; }))
        << Children(*view, b);

    view->DestroyWindow();
    delete view;
    frame->DestroyWindow();
    EXPECT_TRUE(WaitForProjectWorkers(5000));
}
