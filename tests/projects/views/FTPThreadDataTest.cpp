// The FTP tab's worker: what a listed entry becomes, the paths of remote
// items, and a real worker filling an FTP tree from a ProFTPD on loopback:
// files before folders, links told apart by entering them, folders listed
// only when first opened, and a rescan that takes in new files and sweeps
// away the ones gone.
#include "projects/views/FTPThreadData.h"

#include "projects/ftp/SiteTable.h"
#include "projects/views/CProjectFTPView.h"
#include "projects/views/FTPTreeData.h"

#include "app/shell/AppFolders.h"
#include "platform/base/file.h"
#include "platform/base/utf.h"
#include "platform/mfc/CFrameWnd.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/winuser.h"
#include "tests/program/FtpServer.h"
#include "tests/projects/views/TreeChecks.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>

using namespace treechecks;
namespace fs = std::filesystem;

TEST(FtpTreeRules, EntriesBecomeFoldersFilesOrLinksToTry)
{
    using K = FTPThreadData::EntryKind;
    const struct {
        const char16_t* name;
        DWORD attributes;
        K kind;
    } cases[] = {
        {u"docs", FILE_ATTRIBUTE_DIRECTORY, K::Folder}, {u"a.html", FILE_ATTRIBUTE_NORMAL, K::File},
        {u".", FILE_ATTRIBUTE_DIRECTORY, K::Skip},      {u"..", FILE_ATTRIBUTE_DIRECTORY, K::Skip},
        {u"", FILE_ATTRIBUTE_NORMAL, K::Skip},          {u"link", 0, K::Unknown},
        {u"..", FILE_ATTRIBUTE_NORMAL, K::File},        {u".hidden", FILE_ATTRIBUTE_DIRECTORY, K::Folder},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FTPThreadData::KindOfEntry(c.name, c.attributes), c.kind) << U8(c.name) << " " << c.attributes;
    EXPECT_EQ(U8(FTPThreadData::ChildPath(u"/docs", u"a b")), "/docs/a b");
    EXPECT_EQ(U8(FTPThreadData::ChildPath(u"/", u"x")), "/x");
    EXPECT_EQ(U8(FTPThreadData::ChildPath(u"", u"x")), "/x");
    EXPECT_EQ(U8(FTPThreadData::ChildPath(u"\\w\\", u"x")), "\\w\\x");
}

TEST(FtpTreeRules, TheRootLabelAndTheStatusText)
{
    EXPECT_EQ(U8(CProjectFTPView::RootLabel(u"@web", u"/docs")), "@web/docs");
    EXPECT_EQ(U8(CProjectFTPView::RootLabel(u"@web/", u"docs")), "@web/docs");
    EXPECT_EQ(U8(CProjectFTPView::RootLabel(u"web\\", u"\\")), "web/");
    EXPECT_EQ(U8(CProjectFTPView::StatusText(0, FILETIME{})), "File size: 0 - no write time available");
    // Sizes past 4 GB as they are; 2020-01-01 in some local form.
    const FILETIME written{0xE4B3C000u, 0x01D5C03Cu};
    const std::string text = U8(CProjectFTPView::StatusText(5368709120LL, written));
    EXPECT_EQ(text.rfind("File size: 5368709120 - last write: ", 0), 0u) << text;
    EXPECT_NE(text.find("20"), std::string::npos) << text;
}

class FtpTreeWorker : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/vesk-ftptree.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        server_ = std::make_unique<FtpServer>(folder_ / "server");
        docs_ = server_->Site() / "docs";
        // The trees remember their opened folders in the data folder.
        savedDataPath_ = g_dataPath;
        g_dataPath = CString(vesk::Utf8ToUtf16((folder_ / "data").string()).c_str());
        SiteSessionData site;
        site.m_strName = u"web";
        site.m_strAddress = u"127.0.0.1";
        site.m_strUserName = u"bob";
        site.m_strPassword = u"pw";
        site.m_bPassive = TRUE;
        site.m_nPort = 0;
        site_ = site;
    }
    void TearDown() override
    {
        g_sites.Clear();
        g_dataPath = savedDataPath_;
        server_.reset();
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }
    void Write(const std::string& relative, const std::string& text)
    {
        fs::create_directories((docs_ / relative).parent_path());
        FILE* f = fopen((docs_ / relative).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        fwrite(text.data(), 1, text.size(), f);
        fclose(f);
    }
    bool Start(const std::string& extra = {})
    {
        if (!server_->Start(extra)) return false;
        site_.m_nPort = static_cast<unsigned short>(server_->Port());
        g_sites.Put(site_);
        return true;
    }

    fs::path folder_, docs_;
    std::unique_ptr<FtpServer> server_;
    SiteSessionData site_;
    CString savedDataPath_;
};

TEST_F(FtpTreeWorker, FillsTheTreeFromTheSiteAndFollowsIt)
{
    CWinApp app(u"FtpTreeWorker");
    Write("index.html", "<p>index</p>\n");
    Write("caf\xC3\xA9.html", "cafe\n");
    Write("zero.txt", "");
    Write("a/b/c.txt", "deep\n");
    Write("..\\..\\escape.txt", "x");
    fs::create_directories(docs_ / "empty");
    // Past 4 GB, without taking the room: a sparse file.
    Write("big.bin", "");
    fs::resize_file(docs_ / "big.bin", 5368709120ull);
    fs::create_directory_symlink("a", docs_ / "linkdir");
    fs::create_symlink("index.html", docs_ / "linkfile");
    fs::create_symlink("nowhere", docs_ / "dangling");
    ASSERT_TRUE(Start()) << server_->Logs();

    auto* frame = new CFrameWnd;
    ASSERT_TRUE(frame->Create(nullptr, u"Trees", WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 300)));
    auto* view = new CProjectFTPView;
    ASSERT_TRUE(view->Create(CProjectView::kTreeStyle, CRect(0, 0, 200, 200), frame, 1));
    ASSERT_EQ(view->Initialize(u"Site", u"@web", u"/docs", 200), 1);
    EXPECT_EQ(view->Initialize(u"Site", u"@web", u"/docs", 200), 0);
    HTREEITEM root = view->GetRootItem();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(U8(view->GetItemText(root)), "@web/docs");
    view->ShowWindow(SW_SHOW);
    // A link that leads nowhere is no folder and no file: not shown.
    const std::string listed = "big.bin|caf\xC3\xA9|escape|index|linkfile|zero|a|empty|linkdir";
    EXPECT_TRUE(PumpUntil([&] { return Children(*view, root, "|") == listed; }, std::chrono::seconds(20))) << Children(*view, root, "|") << server_->Logs();

    // Pictures by type; a folder reached through a link has its own.
    const std::pair<const char*, int> images[] = {{"caf\xC3\xA9", 5}, {"zero", 2}, {"linkfile", 4}, {"a", 0}, {"linkdir", 9}};
    for (const auto& [label, expected] : images) {
        int image = -1, selected = -1;
        HTREEITEM item = Child(*view, root, label);
        ASSERT_NE(item, nullptr) << label;
        view->GetItemImage(item, image, selected);
        EXPECT_EQ(image, expected) << label;
    }
    auto* index = dynamic_cast<FTPTreeData*>(view->ItemData(Child(*view, root, "index")));
    ASSERT_NE(index, nullptr);
    EXPECT_EQ(U8(index->m_path), "/docs/index.html");
    EXPECT_EQ(index->m_size, 13);
    EXPECT_NE(index->m_lastWrite.dwHighDateTime, 0u);
    auto* big = dynamic_cast<FTPTreeData*>(view->ItemData(Child(*view, root, "big.bin")));
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->m_size, 5368709120LL);
    auto* escape = dynamic_cast<FTPTreeData*>(view->ItemData(Child(*view, root, "escape")));
    ASSERT_NE(escape, nullptr);
    EXPECT_EQ(U8(escape->m_path), "/docs/..\\..\\escape.txt");

    // A folder is listed when first opened, behind a busy mark meanwhile;
    // an empty one loses its button.
    HTREEITEM a = Child(*view, root, "a");
    EXPECT_EQ(Children(*view, a, "|"), "");
    view->Expand(a, TVE_EXPAND);
    EXPECT_EQ(U8(view->GetItemText(a)), "a [Processing...]");
    EXPECT_TRUE(PumpUntil([&] { return Children(*view, a, "|") == "b" && U8(view->GetItemText(a)) == "a"; }))
        << Children(*view, a, "|") << " under " << U8(view->GetItemText(a));
    HTREEITEM empty = Child(*view, root, "empty");
    EXPECT_TRUE(view->ItemHasChildren(empty));
    view->Expand(empty, TVE_EXPAND);
    EXPECT_TRUE(PumpUntil([&] { return !view->ItemHasChildren(empty) && U8(view->GetItemText(empty)) == "empty"; }));

    // The rescans follow the server: a new file comes, a removed one goes,
    // also inside an opened folder.
    Write("new.txt", "new\n");
    Write("a/b2.txt", "x");
    fs::remove(docs_ / "zero.txt");
    EXPECT_TRUE(PumpUntil([&] {
        return Children(*view, root, "|") == "big.bin|caf\xC3\xA9|escape|index|linkfile|new|a|empty|linkdir" &&
               Children(*view, a, "|") == "b2|b";
    })) << Children(*view, root, "|") << " / " << Children(*view, a, "|");

    view->DestroyWindow();
    delete view;
    frame->DestroyWindow();
    EXPECT_TRUE(WaitForProjectWorkers(5000));
}

// The server drops the idle connection between two rescans: the next wake
// connects again without a word, and the rescan still takes in a new file.
TEST_F(FtpTreeWorker, ADroppedConnectionIsMadeAgainSilently)
{
    CWinApp app(u"FtpTreeWorker");
    Write("first.txt", "1");
    ASSERT_TRUE(Start("TimeoutIdle 2\n")) << server_->Logs();
    auto* frame = new CFrameWnd;
    ASSERT_TRUE(frame->Create(nullptr, u"Trees", WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 300)));
    auto* view = new CProjectFTPView;
    ASSERT_TRUE(view->Create(CProjectView::kTreeStyle, CRect(0, 0, 200, 200), frame, 1));
    ASSERT_EQ(view->Initialize(u"Site", u"web", u"/docs", 3500), 1);
    HTREEITEM root = view->GetRootItem();
    view->ShowWindow(SW_SHOW);
    EXPECT_TRUE(PumpUntil([&] { return Children(*view, root, "|") == "first"; }, std::chrono::seconds(30))) << server_->Logs();
    Write("second.txt", "2");
    EXPECT_TRUE(PumpUntil([&] { return Children(*view, root, "|") == "first|second"; }, std::chrono::seconds(30)))
        << Children(*view, root, "|");
    // The worker is still there: the tree is its, not handed back.
    EXPECT_EQ(view->WorkerCount(), 1);
    view->DestroyWindow();
    delete view;
    frame->DestroyWindow();
    EXPECT_TRUE(WaitForProjectWorkers(5000));
}

// A site nobody defined: the worker ends at once and hands its root back,
// and the tab says so.
TEST_F(FtpTreeWorker, ASiteNotDefinedLeavesOnlyTheEmptyText)
{
    CWinApp app(u"FtpTreeWorker");
    auto* frame = new CFrameWnd;
    ASSERT_TRUE(frame->Create(nullptr, u"Trees", WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 300)));
    auto* view = new CProjectFTPView;
    ASSERT_TRUE(view->Create(CProjectView::kTreeStyle, CRect(0, 0, 200, 200), frame, 1));
    ASSERT_EQ(view->Initialize(u"Site", u"@nosuch", u"/", 0), 1);
    EXPECT_EQ(Children(*view, nullptr), "@nosuch/");
    view->ShowWindow(SW_SHOW);
    EXPECT_TRUE(PumpUntil([&] { return Children(*view, nullptr) == "FTP site not found"; })) << Children(*view, nullptr);
    EXPECT_EQ(view->WorkerCount(), 0);
    view->DestroyWindow();
    delete view;
    frame->DestroyWindow();
    EXPECT_TRUE(WaitForProjectWorkers(5000));
}
