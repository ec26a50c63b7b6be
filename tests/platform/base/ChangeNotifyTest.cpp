/*
 * Checks folder change notifications against real files: which changes signal a handle, how long
 * the signal lasts and how a subtree watch follows folders that come and go. Each test builds a
 * small tree, opens a handle through the fixture's Watch, makes a change and then asks Signalled
 * with a wait of no time. The signal stays until FindNextChangeNotification re-arms the handle, so
 * tests that make several changes must re-arm between them. The fixture keeps the open handles and
 * closes them after the test. Watch counts show that folders are taken on and given back one by
 * one.
 */
#include "platform/base/changenotify.h"
#include "platform/base/fileops.h"
#include "platform/base/handle.h"
#include "platform/base/synch.h"
#include "platform/base/sysinfo.h"
#include "platform/base/thread.h"

#include "TempTree.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

namespace {

constexpr DWORD kNames = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME;
// Long enough for a signal that is due, from a change another thread makes.
constexpr DWORD kDue = 5000;

class ChangeNotifyTest : public TempTree {
protected:
    // Handles are closed before the base class tears its part down. The watch limit outlives a
    // test, so it is reset here: one test lowers it to 2, while the deep tree test needs 221
    // watches.
    void TearDown() override
    {
        for (HANDLE h : handles_) FindCloseChangeNotification(h);
        vesk::SetChangeNotificationWatchLimit(0);
        TempTree::TearDown();
    }

    HANDLE Watch(const std::string& rel, bool subtree, DWORD filter = kNames)
    {
        HANDLE h = FindFirstChangeNotification(P(rel).c_str(), subtree, filter);
        // A failed open is not recorded, so TearDown does not try to close INVALID_HANDLE_VALUE.
        if (h != INVALID_HANDLE_VALUE) handles_.push_back(h);
        return h;
    }

    void Close(HANDLE h)
    {
        // The handle leaves the list first so that TearDown does not close it a second time. It
        // must have come from Watch: erasing the end iterator is undefined.
        handles_.erase(std::find(handles_.begin(), handles_.end(), h));
        EXPECT_TRUE(FindCloseChangeNotification(h));
    }

    // The kernel queues an event before the call that caused it returns, so
    // a wait of no time already sees every change made so far.
    static bool Signalled(HANDLE h) { return WaitForSingleObject(h, 0) == WAIT_OBJECT_0; }

private:
    std::vector<HANDLE> handles_;
};

// Each change is made after the watch; the table says whether a watch of
// the root alone, and one of the subtree, with the given filter, sees it.
struct ChangeCase {
    // Goes into the trace message, so a failing row can be told from the others.
    const char* what;
    DWORD filter;
    std::function<void()> change;
    bool rootSees;
    bool subtreeSees;
};

} // namespace

TEST_F(ChangeNotifyTest, FiltersAndDepthDecideWhatSignals)
{
    const ChangeCase cases[] = {
        {"file made at the top", FILE_NOTIFY_CHANGE_FILE_NAME, [this] { MakeFile("w/new.txt"); }, true, true},
        {"file made two levels down", FILE_NOTIFY_CHANGE_FILE_NAME, [this] { MakeFile("w/a/b/new.txt"); },
         false, true},
        {"file renamed below", FILE_NOTIFY_CHANGE_FILE_NAME,
         [this] { std::rename(N("w/a/old.txt").c_str(), N("w/a/renamed.txt").c_str()); }, false, true},
        {"file deleted below", FILE_NOTIFY_CHANGE_FILE_NAME, [this] { unlink(N("w/a/old.txt").c_str()); },
         false, true},
        {"folder made, file filter only", FILE_NOTIFY_CHANGE_FILE_NAME, [this] { MakeDir("w/d"); }, false,
         true /* a new folder may already hold files: look */},
        {"folder made, folder filter", FILE_NOTIFY_CHANGE_DIR_NAME, [this] { MakeDir("w/d"); }, true, true},
        {"file made, folder filter", FILE_NOTIFY_CHANGE_DIR_NAME, [this] { MakeFile("w/f"); }, false, false},
        {"content written, names filter", kNames, [this] { std::ofstream(N("w/a/old.txt")) << "more"; },
         false, false},
        {"content written below, last write", FILE_NOTIFY_CHANGE_LAST_WRITE,
         [this] { std::ofstream(N("w/a/old.txt")) << "more"; }, false, true},
        {"attributes changed", FILE_NOTIFY_CHANGE_ATTRIBUTES, [this] { chmod(N("w/top.txt").c_str(), 0600); },
         true, true},
        {"attributes changed, names filter", kNames, [this] { chmod(N("w/top.txt").c_str(), 0600); }, false,
         false},
    };
    for (const auto& c : cases) {
        // Each change runs twice, once per depth, and may delete or rename a file. The tree is
        // therefore rebuilt from nothing each time, before the watch opens.
        for (bool subtree : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (subtree ? " (subtree)" : " (root only)"));
            std::filesystem::remove_all(N("w"));
            MakeFile("w/top.txt");
            MakeFile("w/a/old.txt");
            MakeDir("w/a/b");
            HANDLE h = Watch("w", subtree, c.filter);
            ASSERT_NE(h, INVALID_HANDLE_VALUE);
            // Quiet at first: the files just made for the setup must not count as changes, or the
            // check after the change would prove nothing.
            EXPECT_FALSE(Signalled(h));
            c.change();
            EXPECT_EQ(Signalled(h), subtree ? c.subtreeSees : c.rootSees);
            Close(h);
        }
    }
}

TEST_F(ChangeNotifyTest, StaysSignalledUntilRearmedAndRearmingKeepsLaterChanges)
{
    MakeDir("w");
    HANDLE h = Watch("w", FALSE);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    MakeFile("w/1");
    ASSERT_EQ(WaitForSingleObject(h, kDue), WAIT_OBJECT_0);
    // A wait does not consume the signal: only the re-arm does.
    EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_OBJECT_0);
    ASSERT_TRUE(FindNextChangeNotification(h));
    EXPECT_FALSE(Signalled(h));

    // Changes between the signal and the re-arm must not be lost: the caller
    // may have read the folder before they happened.
    MakeFile("w/2");
    ASSERT_EQ(WaitForSingleObject(h, kDue), WAIT_OBJECT_0);
    MakeFile("w/3");
    EXPECT_TRUE(Signalled(h));
    // This re-arm answers the signal for w/2, but w/3 came before it and is still unreported, so
    // the handle signals again at once. Only the next re-arm, with nothing new behind it, leaves
    // it quiet.
    ASSERT_TRUE(FindNextChangeNotification(h));
    EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_OBJECT_0);
    ASSERT_TRUE(FindNextChangeNotification(h));
    EXPECT_FALSE(Signalled(h));
}

TEST_F(ChangeNotifyTest, SubtreeFollowsFoldersMadeAndMovedInLater)
{
    MakeDir("w");
    MakeDir("outside/x/y");
    HANDLE h = Watch("w", TRUE, FILE_NOTIFY_CHANGE_FILE_NAME);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // One watch per folder: w is still empty, and the tree under outside does not count.
    EXPECT_EQ(vesk::ChangeNotificationWatchCount(h), 1u);

    MakeDir("w/new/deeper");
    ASSERT_TRUE(Signalled(h));
    FindNextChangeNotification(h);
    EXPECT_FALSE(Signalled(h));
    MakeFile("w/new/deeper/f.txt");
    EXPECT_TRUE(Signalled(h)) << "a file in a folder made after the watch";
    FindNextChangeNotification(h);

    // The move is a single rename of x, made outside the watched tree. The folder y inside it is
    // reported by no event of its own, so it has to be found by looking into x.
    ASSERT_EQ(std::rename(N("outside/x").c_str(), N("w/x").c_str()), 0);
    ASSERT_TRUE(Signalled(h));
    FindNextChangeNotification(h);
    EXPECT_FALSE(Signalled(h));
    MakeFile("w/x/y/g.txt");
    EXPECT_TRUE(Signalled(h)) << "a file in a folder moved in after the watch";
    // The five are w, new, new/deeper, x and x/y. Removing new takes two away, which leaves the
    // three expected below.
    EXPECT_EQ(vesk::ChangeNotificationWatchCount(h), 5u);

    // Removed folders give their watches back.
    FindNextChangeNotification(h);
    std::filesystem::remove_all(N("w/new"));
    EXPECT_TRUE(Signalled(h));
    EXPECT_EQ(vesk::ChangeNotificationWatchCount(h), 3u);
}

TEST_F(ChangeNotifyTest, SubtreeDoesNotWalkThroughLinks)
{
    MakeDir("w/a/b");
    MakeDir("elsewhere/c");
    ASSERT_EQ(symlink(N("elsewhere").c_str(), N("w/a/link.lnk").c_str()), 0);
    ASSERT_EQ(symlink(N("w").c_str(), N("w/a/b/loop.lnk").c_str()), 0); // back to an ancestor
    HANDLE h = Watch("w", TRUE);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // Only w, a and b are counted. The two links add nothing, and following loop.lnk would lead
    // back to w without end.
    EXPECT_EQ(vesk::ChangeNotificationWatchCount(h), 3u);
    MakeFile("elsewhere/c/f");
    EXPECT_FALSE(Signalled(h)) << "a change behind a link is not the tree's";
    // A root given as a link is followed: it is the folder asked for.
    ASSERT_EQ(symlink(N("elsewhere").c_str(), N("rootlink").c_str()), 0);
    HANDLE viaLink = Watch("rootlink", TRUE);
    ASSERT_NE(viaLink, INVALID_HANDLE_VALUE);
    MakeFile("elsewhere/c/g");
    EXPECT_TRUE(Signalled(viaLink));
}

TEST_F(ChangeNotifyTest, DeepTreeIsWatchedWithoutRecursion)
{
    std::string rel = "w";
    for (int i = 0; i < 220; ++i) rel += "/d";
    MakeDir(rel);
    HANDLE h = Watch("w", TRUE, FILE_NOTIFY_CHANGE_FILE_NAME);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // The root and its 220 nested folders each hold one watch.
    EXPECT_EQ(vesk::ChangeNotificationWatchCount(h), 221u);
    MakeFile(rel + "/bottom.txt");
    EXPECT_TRUE(Signalled(h));
}

TEST_F(ChangeNotifyTest, RootGoingAwaySignals)
{
    MakeDir("w/sub");
    // The filter asks for last writes only, yet losing the root must signal all the same. The
    // handle stays open with no watches left, and TearDown still closes it.
    HANDLE h = Watch("w", TRUE, FILE_NOTIFY_CHANGE_LAST_WRITE);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    std::filesystem::remove_all(N("w"));
    EXPECT_TRUE(Signalled(h));
    EXPECT_EQ(vesk::ChangeNotificationWatchCount(h), 0u);
}

TEST_F(ChangeNotifyTest, WakesMessageWaitsAndWaitsForSeveralHandles)
{
    MakeDir("w");
    HANDLE h = Watch("w", FALSE);
    // This event is never set and stands first in the array, so a result of WAIT_OBJECT_0 + 1 can
    // only come from the change handle.
    HANDLE quiet = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    // The file may appear before or during the wait. Either order works, because the watch is
    // already open and the signal stays set.
    std::thread maker([&] { MakeFile("w/late"); });
    HANDLE both[2] = {quiet, h};
    EXPECT_EQ(MsgWaitForMultipleObjects(2, both, FALSE, kDue, QS_ALLINPUT), WAIT_OBJECT_0 + 1);
    maker.join();
    CloseHandle(quiet);
}

TEST_F(ChangeNotifyTest, FailuresSetTheLastError)
{
    MakeFile("plain.txt");
    MakeDir("w/a/b");
    struct Case {
        std::u16string path;
        DWORD filter;
        DWORD error;
    } const cases[] = {
        {P("missing"), kNames, ERROR_PATH_NOT_FOUND},
        {P("missing/deeper"), kNames, ERROR_PATH_NOT_FOUND},
        {P("plain.txt"), kNames, ERROR_DIRECTORY},
        {P("w"), 0, ERROR_INVALID_PARAMETER},
        {u"", kNames, ERROR_PATH_NOT_FOUND},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(vesk::Utf16ToUtf8(c.path));
        // Clearing the code first keeps one left by an earlier row from passing as this row's
        // result.
        SetLastError(0);
        EXPECT_EQ(FindFirstChangeNotification(c.path.c_str(), TRUE, c.filter), INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), c.error);
    }
    // Counted before the event is made. The refused call must leave the event to CloseHandle,
    // after which the count is back where it began.
    const std::size_t before = vesk::OpenHandleCount();
    EXPECT_FALSE(FindNextChangeNotification(reinterpret_cast<HANDLE>(0x5555)));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    HANDLE event = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    EXPECT_FALSE(FindCloseChangeNotification(event)) << "not a change handle";
    CloseHandle(event);
    EXPECT_EQ(vesk::OpenHandleCount(), before);
}

TEST_F(ChangeNotifyTest, WatchLimitFailsTheWholeTreeAndLaterFoldersSignal)
{
    MakeDir("w/a/b");
    MakeDir("v");
    // Watching w takes three watches (w, a and b), one over the limit, so the whole call fails.
    // w/a takes exactly two, which fits only if the failed call kept none.
    vesk::SetChangeNotificationWatchLimit(2);
    SetLastError(0);
    EXPECT_EQ(FindFirstChangeNotification(P("w").c_str(), TRUE, kNames), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_QUOTA);
    // The failed attempt gave back what it held.
    HANDLE h = Watch("w/a", TRUE, FILE_NOTIFY_CHANGE_FILE_NAME);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(vesk::ChangeNotificationWatchCount(h), 2u);
    // A folder made now cannot be watched: the handle says so by signalling,
    // so the caller looks instead of missing what happens there.
    MakeDir("w/a/b/c");
    EXPECT_TRUE(Signalled(h));
    // The views put the error's text in their warning line.
    char16_t text[256];
    ASSERT_GT(FormatMessage(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, ERROR_NOT_ENOUGH_QUOTA, 0, text, 256, nullptr), 0u);
    EXPECT_NE(std::u16string(text).find(u"quota"), std::u16string::npos);
}

TEST(UniversalName, LocalFoldersAreNotConnected)
{
    struct Case {
        const char16_t* path;
        DWORD result;
    } const cases[] = {{u"/", ERROR_NOT_CONNECTED}, {u"/proc", ERROR_NOT_CONNECTED},
                       {u"/no/such/folder/here", ERROR_BAD_DEVICE}};
    for (const auto& c : cases) {
        char buffer[512];
        // The size is in bytes and is passed by address, so it is set afresh for each row.
        DWORD size = sizeof buffer;
        EXPECT_EQ(WNetGetUniversalName(c.path, UNIVERSAL_NAME_INFO_LEVEL, buffer, &size), c.result)
            << vesk::Utf16ToUtf8(c.path);
    }
    DWORD size = 0;
    // An unsupported level is reported as a bad parameter, even though the missing buffer and zero
    // size would also stop the call.
    EXPECT_EQ(WNetGetUniversalName(u"/", 2, nullptr, &size), ERROR_INVALID_PARAMETER);
}
