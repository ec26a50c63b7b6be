// The class trees' worker: the sort ranks of the item types, the order of a
// class's children, items reused by label and file, which file types get an
// item, the Open Windows labels, the path-request walk over dotted paths,
// and a real worker filling a tree from Java sources (bad ones included)
// and following a change on disk.
#include "projects/views/ClassThreadData.h"

#include "projects/views/CProjectClassView.h"
#include "projects/views/ClassTreeData.h"
#include "projects/views/ProjectViewHost.h"

#include "tests/platform/base/TempTree.h"

#include "app/shell/AppSettings.h"
#include "platform/base/utf.h"
#include "platform/mfc/CFrameWnd.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/winuser.h"

#include "tests/projects/views/TreeChecks.h"

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>

using namespace treechecks;

namespace {

// Preferences the test sets; the others keep their defaults.
struct Preferences {
    // Installs a whole new host in which only the preference callback is set. The callback holds
    // its own copy of the map, so it does not depend on the caller's values staying alive.
    explicit Preferences(std::map<std::u16string, bool> values)
    {
        ProjectViewHost host;
        host.preference = [values](LPCTSTR name, bool fallback) {
            auto it = values.find(name);
            return it == values.end() ? fallback : it->second;
        };
        SetProjectViewHost(host);
    }
    // Installs an empty host, not the one before, so these objects cannot be nested. One must also
    // outlive the view and the worker that ask for preferences; the tests call Finish before it
    // goes out of scope.
    ~Preferences() { SetProjectViewHost({}); }
};

} // namespace

TEST(ClassTreeRules, SortRanksFollowTheModeForEveryType)
{
    using Mode = ClassThreadData::RankMode;
    // Each entry is 100 plus its index, so a rank in custom mode shows which entry was read: type
    // 3 must give 103.
    int custom[kClassSortGroupCount];
    for (int i = 0; i < kClassSortGroupCount; ++i) custom[i] = 100 + i;
    // type: default, by access
    const int expected[][3] = {
        {0, 8, 9},   {1, 8, 9},   {2, 5, 4},   {3, 5, 4},   {4, 5, 4},   {5, 5, 4},   {6, 2, 4},
        {7, 2, 4},   {8, 2, 4},   {9, 2, 4},   {10, 2, 4},  {11, 2, 4},  {12, 2, 2},  {13, 2, 2},
        {14, 2, 3},  {15, 2, 3},  {16, 2, 4},  {17, 2, 4},  {18, 8, 9},  {19, 5, 4},  {20, 5, 4},
        {21, 5, 4},  {26, 5, 4},  {27, 2, 2},  {40, 2, 2},
    };
    // One row gives the ranks of one type. The custom array is passed in all three modes, but the
    // first two must ignore it, as none of their expected ranks reaches 100.
    for (const auto& e : expected) {
        EXPECT_EQ(ClassThreadData::SortRank(e[0], Mode::Default, custom), e[1]) << "type " << e[0];
        EXPECT_EQ(ClassThreadData::SortRank(e[0], Mode::ByAccess, custom), e[2]) << "type " << e[0];
        // Custom: the type's own entry, 0 for types without one below 32.
        EXPECT_EQ(ClassThreadData::SortRank(e[0], Mode::Custom, custom), e[0] < kClassSortGroupCount ? 100 + e[0] : e[0] < 32 ? 0 : 2)
            << "type " << e[0];
    }
}

TEST(ClassTreeRules, FileTypesQualifyByExtensionTemplateOrScript)
{
    // A template or a script alone is enough for an extension that would not qualify by itself, as
    // .txt and .xyz show. No extension at all qualifies, and so do three of the extensions without
    // either; .template does not.
    const struct {
        const char16_t* extension;
        bool hasTemplate, hasScript, qualifies;
    } cases[] = {
        {u"", false, false, true},          {u".txt", true, false, true},        {u".xyz", false, true, true},
        {u".xyz", false, false, false},     {u".PXV", false, false, true},       {u".class-template", false, false, true},
        {u".note-Document", false, false, true}, {u".template", false, false, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClassThreadData::TypeQualifies(c.extension, c.hasTemplate, c.hasScript), c.qualifies) << U8(c.extension);
}

TEST(ClassTreeRules, OpenWindowLabelsNameTheFolderOfARepeatedFile)
{
    // Only earlier entries count: the first Util.java stays bare and the later two get "(b)" and
    // "(c)". x.java and x.html do not clash, because the extension is part of the comparison. The
    // endings .url and .lnk are dropped, and the second string of a pair is put after the name.
    const std::vector<std::pair<CString, CString>> files = {
        {u"/w/a/Util.java", u""}, {u"/w/b/Util.java", u""},    {u"/w/a/x.java", u""},
        {u"/w/a/x.html", u""},    {u"/w/c/Site.url", u""},      {u"/w/d/Link.lnk", u" [alias]"},
        {u"/w/c/Util.java", u""}, {u"/w/e/Makefile", u""},
    };
    const std::vector<std::string> expected = {"Util.java", "Util.java (b)", "x.java", "x.html",
                                               "Site",      "Link [alias]",  "Util.java (c)", "Makefile"};
    const std::vector<CString> labels = ClassThreadData::OpenWindowLabels(files);
    // Stops the test here on a wrong count, because the loop uses one index for both lists.
    ASSERT_EQ(labels.size(), expected.size());
    for (std::size_t i = 0; i < labels.size(); ++i) EXPECT_EQ(U8(labels[i]), expected[i]) << i;
}

namespace {

// A tree in memory for the walk: items are indexes; 0 is none.
struct MemoryWalkTree : ClassThreadData::WalkTree {
    // The parent is an index into nodes, with 0 for a top-level item. lazyChildren holds label and
    // path of the children that appear only once the folder is loaded.
    struct Node {
        std::string label, path;
        int parent = 0;
        bool notLoaded = false;
        std::vector<std::pair<std::string, std::string>> lazyChildren;
    };
    // Slot 0 is a placeholder, so a real item never has index 0 and its handle is never null.
    std::vector<Node> nodes{Node{}};
    std::vector<std::string> loaded;

    // Appends and returns the new index. Indexes stay good for the life of the tree, but
    // references into nodes do not, since the vector may move. Siblings are ordered by the time
    // they were added.
    int Add(int parent, const std::string& label, const std::string& path = "")
    {
        nodes.push_back(Node{label, path, parent, false, {}});
        return static_cast<int>(nodes.size() - 1);
    }
    static HTREEITEM H(int i) { return reinterpret_cast<HTREEITEM>(static_cast<intptr_t>(i)); }
    static int I(HTREEITEM h) { return static_cast<int>(reinterpret_cast<intptr_t>(h)); }
    // The highest index with this parent is the last child. A null item stands for index 0 and so
    // gives the last top-level item. The loop starts at 1, because the placeholder also has parent
    // 0 and would count as its own child.
    HTREEITEM LastChild(HTREEITEM item) override
    {
        int last = 0;
        for (int i = 1; i < static_cast<int>(nodes.size()); ++i)
            if (nodes[i].parent == I(item)) last = i;
        return H(last);
    }
    // Goes down from the item to the nearest lower index with the same parent, and ends in null
    // before it reaches the placeholder.
    HTREEITEM Previous(HTREEITEM item) override
    {
        const int at = I(item);
        for (int i = at - 1; i > 0; --i)
            if (nodes[i].parent == nodes[at].parent) return H(i);
        return nullptr;
    }
    CString Label(HTREEITEM item) override { return CString(vesk::Utf8ToUtf16(nodes[I(item)].label)); }
    CString Path(HTREEITEM item) override { return CString(vesk::Utf8ToUtf16(nodes[I(item)].path)); }
    // Clears the mark first, so a folder is loaded once only, and records its label for the test
    // to check what the walk had to open.
    void LoadIfNeeded(HTREEITEM item) override
    {
        Node& n = nodes[I(item)];
        if (!n.notLoaded) return;
        n.notLoaded = false;
        loaded.push_back(n.label);
        // A copy is needed: Add appends to nodes, which may move them and leave n, and any list
        // reached through it, dangling.
        const auto lazy = n.lazyChildren;
        for (const auto& [label, path] : lazy) Add(I(item), label, path);
    }
};

} // namespace

TEST(ClassTreeRules, ThePathWalkFollowsDottedPathsAndLoadsFoldersOnTheWay)
{
    // Nested folders: root "src" over /p/src, "com" never expanded.
    MemoryWalkTree nested;
    const int src = nested.Add(0, "src", "/p/src");
    const int com = nested.Add(src, "com", "/p/src/com");
    nested.Add(src, "Main", "/p/src/Main.java");
    nested.nodes[com].notLoaded = true;
    nested.nodes[com].lazyChildren = {{"acme", "/p/src/com/acme"}};
    // A second top-level item after src. The walk starts here in the nested cases, so it has to go
    // back over its siblings to find src.
    const int later = nested.Add(0, "zzz", "/p/zzz");
    (void)later;
    // Flattened: dotted package labels below the root, files without a file item.
    MemoryWalkTree flat;
    const int root = flat.Add(0, "lib", "/q/lib");
    flat.Add(root, "Top", "/q/lib/Top.java");
    // Both packages are direct children of the root, and the label of one is the beginning of the
    // other. A walk to com.acme.util.Util.java must not settle for com.acme, while
    // com.acme.Tool.java has to end there.
    const int comAcme = flat.Add(root, "com.acme", "/q/lib/com/acme");
    const int comAcmeUtil = flat.Add(root, "com.acme.util", "/q/lib/com/acme/util");
    flat.Add(comAcme, "Tool", "/q/lib/com/acme/Tool.java");
    const int util = flat.Add(comAcmeUtil, "Util", "/q/lib/com/acme/util/Util.java");

    // The dotted path begins with the label of the top-level item and, for a file, ends in its
    // extension, although the item's label has none: "src.Main.java" finds "Main". Labels are
    // compared without regard to case, as "SRC.com" shows.
    const struct {
        MemoryWalkTree* tree;
        int start;
        const char* dotted;
        const char* full;
        const char* found; // label, or "" for none
    } cases[] = {
        {&nested, later, "src.Main.java", "/p/src/Main.java", "Main"},
        {&nested, later, "SRC.com", "/p/src/com", "com"},
        {&nested, later, "src.nothere.java", "/p/src/nothere.java", ""},
        {&flat, root, "lib.com.acme.util.Util.java", "/q/lib/com/acme/util/Util.java", "Util"},
        {&flat, root, "lib.com.acme.Tool.java", "/q/lib/com/acme/Tool.java", "Tool"},
        {&flat, root, "lib.Top.java", "/q/lib/Top.java", "Top"},
    };
    for (const auto& c : cases) {
        // The cases share the two trees, so a folder loaded by one walk stays loaded for the
        // following ones.
        HTREEITEM found = ClassThreadData::WalkRequestPath(*c.tree, MemoryWalkTree::H(c.start), CString(vesk::Utf8ToUtf16(c.dotted)),
                                                           CString(vesk::Utf8ToUtf16(c.full)));
        EXPECT_EQ(found ? c.tree->nodes[MemoryWalkTree::I(found)].label : std::string(), c.found) << c.dotted;
    }
    (void)util;
    // A folder never expanded on the way is read; the walk then finds below it.
    HTREEITEM acme = ClassThreadData::WalkRequestPath(nested, MemoryWalkTree::H(later), u"src.com.acme", u"/p/src/com/acme");
    // Must stop the test on null, because the handle is used as an index in the next line.
    ASSERT_NE(acme, nullptr);
    EXPECT_EQ(nested.nodes[MemoryWalkTree::I(acme)].label, "acme");
    // The list covers all walks over this tree, those of the table included: com was loaded
    // exactly once and nothing else was.
    EXPECT_EQ(nested.loaded, std::vector<std::string>{"com"});
}

// The parser-facing operations on a real tree, on this thread.
class ClassTreeItems : public ::testing::Test {
protected:
    // The worker is tied to the tree by its window handle, and the test calls its item functions
    // directly. The scan time is set by hand, so the stamps on the items are known values.
    void SetUp() override
    {
        frame_ = new CFrameWnd;
        ASSERT_TRUE(frame_->Create(nullptr, u"Trees", WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 300)));
        ASSERT_TRUE(tree_.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 200), frame_, 1));
        worker_ = std::make_unique<ClassThreadData>(false, false);
        worker_->m_hwndView = tree_.m_hWnd;
        worker_->m_scanTime = FILETIME{0, 100};
        root_ = tree_.InsertItem(u"root");
    }
    // The order matters: the items' data are released while the tree still exists, then the worker
    // goes, then the tree and at last the frame that is its parent.
    void TearDown() override
    {
        // The tree's references go through the tree itself: a stopped worker no longer touches it.
        ReleaseAll(tree_.GetRootItem());
        worker_.reset();
        tree_.DestroyWindow();
        frame_->DestroyWindow();
    }
    // Takes siblings in a loop and children by recursion; a null item ends both. The item's data
    // is set to 0 before the release, so the tree never holds a pointer that may be gone. Items
    // without data, such as the root made in SetUp, are passed over.
    void ReleaseAll(HTREEITEM item)
    {
        for (; item; item = tree_.GetNextSiblingItem(item)) {
            if (auto* data = reinterpret_cast<ProjectTreeData*>(tree_.GetItemData(item))) {
                tree_.SetItemData(item, 0);
                data->Release();
            }
            ReleaseAll(tree_.GetChildItem(item));
        }
    }
    // Item data is stored as a ProjectTreeData pointer, so it is turned back into that type before
    // the dynamic cast. The result is null for an item without data or with data of another class.
    ClassTreeData* Data(HTREEITEM item) { return dynamic_cast<ClassTreeData*>(reinterpret_cast<ProjectTreeData*>(tree_.GetItemData(item))); }

    CWinApp app_{u"ClassTreeItems"};
    CFrameWnd* frame_ = nullptr;
    CTreeCtrl tree_;
    std::unique_ptr<ClassThreadData> worker_;
    HTREEITEM root_ = nullptr;
};

TEST_F(ClassTreeItems, AClassListsFieldsConstructorsMembersNestedClassesThenOtherGroups)
{
    // The type is -1 for folders. The last argument is the file or folder under which the item can
    // be looked up again.
    HTREEITEM folder = worker_->AddClassItem(-1, root_, u"pkg", u"/s/pkg", u"/s/pkg");
    HTREEITEM file = worker_->AddClassItem(ClassThreadData::kFile, folder, u"A.java", u"/s/pkg/A.java", u"/s/pkg/A.java");
    HTREEITEM sub = worker_->AddClassItem(-1, folder, u"sub", u"/s/pkg/sub", u"/s/pkg/sub");
    EXPECT_EQ(Children(tree_, folder), "A.java sub") << "files and classes before folders";
    // From here on the items are added out of order, so their final order can come only from
    // sorting: Zeta goes in before the members it ends up behind, and run before apply.
    HTREEITEM cls = worker_->AddMemberItem(u"A", ClassThreadData::kPublicClass, file, 2);
    worker_->AddMemberItem(u"Inner", 4, cls, 9);
    worker_->AddGroupItem(u"Zeta", cls);
    worker_->AddMemberItem(u"run(): void", 16, cls, 5);
    worker_->AddGroupItem(u"Constructors", cls);
    worker_->AddMemberItem(u"apply(): int", 12, cls, 4);
    worker_->AddGroupItem(u"Fields", cls);
    // The groups Fields and Constructors stand first, then the members by name, then the nested
    // class. A group with any other name goes to the end.
    EXPECT_EQ(Children(tree_, cls), "Fields Constructors apply(): int run(): void Inner Zeta");
    (void)sub;
}

TEST_F(ClassTreeItems, ItemsOfTheSameLabelAreReusedAndStamped)
{
    HTREEITEM folder = worker_->AddClassItem(-1, root_, u"pkg", u"/s/pkg", u"/s/pkg");
    // Made at scan time 100. The stamp checked further down is 200, so it can only come from the
    // later calls that found this item again.
    HTREEITEM a = worker_->AddClassItem(3, folder, u"A", u"", u"/s/pkg/A.java");
    worker_->m_scanTime = FILETIME{0, 200};
    // Same label and file (case of the path ignored), any file, another file.
    EXPECT_EQ(worker_->AddClassItem(3, folder, u"A", u"", u"/S/PKG/a.java"), a);
    // An empty file name matches the item whatever its file is, so the caller need not know the
    // file.
    EXPECT_EQ(worker_->AddClassItem(3, folder, u"A", u"", u""), a);
    // With the same label but another file a second item is made beside the first, as two files
    // may each declare a class A.
    HTREEITEM other = worker_->AddClassItem(3, folder, u"A", u"", u"/s/pkg/B.java");
    EXPECT_NE(other, a);
    EXPECT_EQ(Data(a)->m_stamp.dwHighDateTime, 200u);
    EXPECT_EQ(worker_->LookupItem(u"/s/pkg"), folder) << "made items are mapped under their key";
    // A label differing in case is another item.
    EXPECT_NE(worker_->AddGroupItem(u"fields", a), worker_->AddGroupItem(u"Fields", a));
    // The item labelled "Fields" was already made by the comparison above, so both calls here find
    // that one.
    HTREEITEM fields = worker_->AddGroupItem(u"Fields", a);
    EXPECT_EQ(worker_->AddGroupItem(u"Fields", a), fields);
    HTREEITEM m = worker_->AddMemberItem(u"f(): int", 12, a, 3);
    EXPECT_EQ(worker_->AddMemberItem(u"f(): int", 13, a, 7), m);
    EXPECT_EQ(Data(m)->m_line, 7);
    EXPECT_EQ(Data(m)->m_image, 13);
    EXPECT_EQ(Data(m)->m_fileFlag, 1);
    // The item shows text and suffix joined. Like a member it is found again by that label and
    // gets the new line, 12 instead of 11, but it is marked as a leaf and has no file flag.
    HTREEITEM leaf = worker_->AddOutlineItem(a, 11, 5, u"section", u" (x)");
    EXPECT_EQ(U8(tree_.GetItemText(leaf)), "section (x)");
    EXPECT_EQ(Data(leaf)->m_leaf, 1);
    EXPECT_EQ(Data(leaf)->m_fileFlag, 0);
    EXPECT_EQ(worker_->AddOutlineItem(a, 12, 6, u"section", u" (x)"), leaf);
    EXPECT_EQ(Data(leaf)->m_line, 12);
    // Everything answers null once the worker is stopping.
    worker_->Stop();
    // Stop comes at the very end, because the worker makes no more items afterwards. TearDown
    // still works, as it releases the data through the tree.
    EXPECT_EQ(worker_->AddMemberItem(u"g(): int", 12, a, 3), nullptr);
    EXPECT_EQ(worker_->AddGroupItem(u"Other", a), nullptr);
    EXPECT_EQ(worker_->AddOutlineItem(a, 1, 1, u"t", u""), nullptr);
}

// A class tree over a folder of Java sources, filled by its worker.
class ClassTreeWorker : public TempTree {
protected:
    // The caller must hand the returned view to Finish. The label "Lib" is given here and is
    // independent of the folder's name. A second scan request returns false and must not disturb
    // the first.
    CProjectClassView* Start(const std::string& folder)
    {
        frame_ = new CFrameWnd;
        EXPECT_TRUE(frame_->Create(nullptr, u"Trees", WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 300)));
        auto* view = new CProjectClassView;
        EXPECT_TRUE(view->Create(CProjectView::kTreeStyle, CRect(0, 0, 200, 200), frame_, 1));
        EXPECT_TRUE(view->ScanFolder(u"Lib", u"", P(folder).c_str(), 0, 0));
        EXPECT_FALSE(view->ScanFolder(u"Again", u"", P(folder).c_str(), 0, 0)) << "only the first call counts";
        view->ShowWindow(SW_SHOW);
        return view;
    }
    // The window is destroyed before the view object is deleted. The wait makes sure that no
    // worker is still reading files or preferences when the test's own objects and its temporary
    // folder go away.
    void Finish(CProjectClassView* view)
    {
        view->DestroyWindow();
        delete view;
        frame_->DestroyWindow();
        EXPECT_TRUE(WaitForProjectWorkers(5000));
    }
    CWinApp app_{u"ClassTreeWorker"};
    CFrameWnd* frame_ = nullptr;
};

TEST_F(ClassTreeWorker, FillsFoldersFilesAndMembersAndFollowsAChangeOnDisk)
{
    // The method run stands on the fifth line of this source, which the location check below
    // expects.
    MakeFile("lib/p/A.java",
             "package p;\npublic class A {\n  private int n;\n  public A() {}\n  public void run() {}\n"
             "  static class In {}\n}\n");
    // Neither this file nor the folder of the next line gets an item: a folder without a file that
    // qualifies is left out, so the root shows only "bad" and "p".
    MakeFile("lib/p/notes.xyz", "not shown");
    MakeFile("lib/empty/readme.bin", "no sources");
    // Bad sources: each keeps its file item without members.
    MakeFile("lib/bad/garbage.java", std::string("\x01\xff\x00\x13{{}}class", 14));
    // The byte E9 followed by a space is not valid UTF-8, so the text cannot be decoded as such.
    MakeFile("lib/bad/latin1.java", "class L\xe9 { void f() {} }");
    // Ten thousand nested blocks would use up the stack of a parser that recursed once for each
    // brace without a limit.
    MakeFile("lib/bad/nested.java", "class N { void f() " + std::string(10000, '{') + std::string(10000, '}') + " }");
    MakeFile("lib/bad/locked.java", "class Locked {}", 0000);
    // Ten megabytes of blanks between two valid parts test a file that is large but otherwise
    // correct.
    MakeFile("lib/bad/long.java", "class Long { int a; " + std::string(10 * 1024 * 1024, ' ') + "}");
    // Made before the view, so the worker finds the preference when it starts, and still alive
    // when Finish has waited for the worker.
    Preferences prefs({{u"Parse class views incrementally", true}});
    CProjectClassView* view = Start("lib");
    HTREEITEM root = view->GetRootItem();
    ASSERT_NE(root, nullptr);
    // The tree is filled by the worker while this thread goes on, so the test waits for a state
    // instead of looking once. The text after the check shows what was there when the wait ran
    // out.
    EXPECT_TRUE(PumpUntil([&] { return Children(*view, root) == "bad p"; })) << Children(*view, root);
    HTREEITEM p = Child(*view, root, "p");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(Children(*view, p), "") << "a folder is read when first expanded";
    view->Expand(p, TVE_EXPAND);
    EXPECT_TRUE(PumpUntil([&] { return Children(*view, p) == "A.java"; })) << Children(*view, p);
    HTREEITEM file = view->GetChildItem(p);
    // The file's item appears before the file has been parsed, so its class needs a wait of its
    // own.
    EXPECT_TRUE(PumpUntil([&] { return Child(*view, file, "A") != nullptr; }));
    HTREEITEM a = Child(*view, file, "A");
    ASSERT_NE(a, nullptr);
    // The field n and the constructor do not show directly: they are in the groups Fields and
    // Constructors. The nested class comes after the method.
    EXPECT_TRUE(PumpUntil([&] { return Children(*view, a) == "Fields Constructors run(): void In"; })) << Children(*view, a);
    CString path;
    int line = 0;
    ASSERT_TRUE(view->ItemLocation(Child(*view, a, "run(): void"), path, line));
    EXPECT_EQ(U8(path), N("lib/p/A.java"));
    EXPECT_EQ(line, 5);

    HTREEITEM bad = Child(*view, root, "bad");
    view->Expand(bad, TVE_EXPAND);
    // All five files appear in the order of their names, whatever their contents, so one bad file
    // does not keep the others out.
    EXPECT_TRUE(PumpUntil([&] { return Children(*view, bad) == "garbage.java latin1.java locked.java long.java nested.java"; }))
        << Children(*view, bad);
    // (An unreadable file is read all the same by a test run as root.)
    for (const char* name : {"garbage.java", "latin1.java"})
        EXPECT_EQ(Children(*view, Child(*view, bad, name)), "") << name;


    // A method added on disk shows up; the file's other members stay.
    MakeFile("lib/p/A.java",
             "package p;\npublic class A {\n  private int n;\n  public A() {}\n  public void run() {}\n"
             "  public int added() { return 1; }\n  static class In {}\n}\n");
    // The handle a was taken before the change and is still used here, so the class item must be
    // kept and only its children updated. The new method is sorted in before run.
    EXPECT_TRUE(PumpUntil([&] { return Children(*view, a) == "Fields Constructors added(): int run(): void In"; }))
        << Children(*view, a);
    // Deleting the file takes its items away.
    unlink(N("lib/p/A.java").c_str());
    // Only the file's item goes; the item of the folder p is still asked for its children here.
    EXPECT_TRUE(PumpUntil([&] { return Children(*view, p) == ""; })) << Children(*view, p);
    Finish(view);
}

TEST_F(ClassTreeWorker, FlattenedPackagesAreOneLevelOfDottedNames)
{
    // Sources lie at the top, in com/acme and in com/acme/util, while com itself has none of its
    // own.
    MakeFile("src/Top.java", "class Top {}");
    MakeFile("src/com/acme/Tool.java", "package com.acme; class Tool {}");
    MakeFile("src/com/acme/util/Util.java", "package com.acme.util; class Util {}");
    // With incremental parsing off, the packages are filled without being expanded first, so this
    // test never calls Expand.
    Preferences prefs({{u"Flatten the package structure in the class view", true}, {u"Parse class views incrementally", false}});
    frame_ = new CFrameWnd;
    ASSERT_TRUE(frame_->Create(nullptr, u"Trees", WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 300)));
    auto* view = new CProjectClassView;
    ASSERT_TRUE(view->Create(CProjectView::kTreeStyle, CRect(0, 0, 200, 200), frame_, 1));
    // Unlike ScanFolder this call takes no label; the root gets the folder's name.
    view->AddDirectory(P("src").c_str());
    view->ShowWindow(SW_SHOW);
    HTREEITEM root = view->GetRootItem();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(U8(view->GetItemText(root)), "src");
    // There is no item "com", since that folder holds only another folder. The two packages are
    // siblings although one lies inside the other on disk, and the file comes before them.
    EXPECT_TRUE(PumpUntil([&] { return Children(*view, root) == "Top.java com.acme com.acme.util"; })) << Children(*view, root);
    // The child is looked up again on each try, and the file has to be under its own package, not
    // under com.acme.
    EXPECT_TRUE(PumpUntil([&] { return Children(*view, Child(*view, root, "com.acme.util")) == "Util.java"; }));
    Finish(view);
}
