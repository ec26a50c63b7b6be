/*
 * Exercises the list of running operations that the user can stop. Entries link themselves in
 * while they are built, are found by key or position, and unlink when destroyed. RecordingStop
 * logs stops and deletions and the fixture's frame counts toolbar requests, so the tests compare
 * both with the state of the list. Entries of a worker thread are linked through the main window,
 * so the user-interface thread must keep handling messages while it waits. The side that takes an
 * entry out of the list, by stopping or by withdrawing it, is the one that gets it deleted.
 */
#include "tests/app/TestMainFrame.h"

#include "app/shared/MainWndMessaging.h"
#include "app/shell/CStopCommand.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

std::string U8(const CString& s) { return vesk::Utf16ToUtf8(s.View()); }

// Records its stops; deleted by whoever stopped it.
class RecordingStop : public CStopCommand {
public:
    // DeferRegistration keeps the base constructor from linking the entry while this class is
    // still unbuilt.
    RecordingStop(LPCTSTR name, LPCTSTR key, std::vector<std::string>* log)
        : CStopCommand(name, key, DeferRegistration{}), log_(log)
    {
        Register(); // only now can another thread's Stop reach this class's Stop
    }
    ~RecordingStop() override { log_->push_back("deleted " + U8(m_name)); }
    void Stop() override
    {
        // Logged before the base's Stop, because the entry may be deleted by then and its members
        // gone.
        log_->push_back("stopped " + U8(m_name));
        CStopCommand::Stop();
    }

private:
    std::vector<std::string>* log_;
};

class StopCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Claims only the toolbar message; false leaves the others to the frame's usual handling.
        frame.handler = [this](UINT msg, WPARAM, LPARAM, LRESULT&) {
            if (msg != UM_UPDATE_MAIN_TOOLBAR) return false;
            ++toolbarUpdates;
            return true;
        };
    }
    // Lists the entries from the newest on, until GetStopCommandAt returns null behind the last
    // one.
    std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        for (int i = 0; CStopCommand* c = GetStopCommandAt(i); ++i) names.push_back(U8(c->m_name));
        return names;
    }
    TestMainFrame frame;
    int toolbarUpdates = 0;
    std::vector<std::string> log;
};

TEST_F(StopCommandsTest, RegistersNewestFirstAndLooksUpKeysExactly)
{
    // These three live on the heap because stopping an entry deletes it.
    auto* ftp = new RecordingStop(u"Upload", u"FTP", &log);
    auto* find = new RecordingStop(u"Find in files", u"find", &log);
    auto* script = new RecordingStop(u"Script", nullptr, &log);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Script", "Find in files", "Upload"}));
    EXPECT_TRUE(IsStopCommandRegistered(u"FTP"));
    EXPECT_FALSE(IsStopCommandRegistered(u"Ftp")) << "keys compare with case";
    EXPECT_EQ(FindStopCommand(u""), script) << "an absent key is an empty one";
    EXPECT_EQ(FindStopCommand(u"find"), find);
    EXPECT_TRUE(CStopCommand::IsRegistered(ftp));

    // The list's own edge cases: twice in, one entry; out when not in, no change.
    EXPECT_EQ(LinkStopCommand(1, reinterpret_cast<LPARAM>(find)), 0);
    EXPECT_EQ(Names().size(), 3u);
    RecordingStop outsider(u"Outsider", u"x", &log);
    // 0 as the first argument unlinks and 1 links; the result says whether the list changed, so
    // the second removal gives 0.
    EXPECT_EQ(LinkStopCommand(0, reinterpret_cast<LPARAM>(&outsider)), 1);
    EXPECT_EQ(LinkStopCommand(0, reinterpret_cast<LPARAM>(&outsider)), 0);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Script", "Find in files", "Upload"}));

    // Removing from the middle keeps both neighbours linked.
    delete find;
    EXPECT_EQ(Names(), (std::vector<std::string>{"Script", "Upload"}));
    // The list is linked both ways, so the gap must be closed in both directions.
    EXPECT_EQ(script->m_next, ftp);
    EXPECT_EQ(ftp->m_previous, script);

    // Tools/Stop takes the newest; closing stops the rest, newest first.
    EXPECT_TRUE(StopNewestCommand());
    StopAllCommands();
    EXPECT_FALSE(StopNewestCommand());
    EXPECT_EQ(log, (std::vector<std::string>{"deleted Find in files", "stopped Script", "deleted Script",
                                             "stopped Upload", "deleted Upload"}));
    // Requests may still wait in the queue; they are delivered before being counted.
    PumpPendingMessages(TRUE);
    // Four entries were built, the outsider among them, and three destroyed. The outsider lives
    // until the test ends, and the direct LinkStopCommand calls ask for no update.
    EXPECT_EQ(toolbarUpdates, 4 + 3) << "each creation and destruction so far asked for the Stop button's state";
}

TEST_F(StopCommandsTest, WhileClosingEntriesRegisterWithoutToolbarUpdates)
{
    // The flag stays set until the inner block has ended, so both the constructor and the
    // destructor of the entry run while closing.
    g_bShuttingDown = 1;
    {
        RecordingStop entry(u"Late", u"late", &log);
        EXPECT_TRUE(IsStopCommandRegistered(u"late"));
    }
    g_bShuttingDown = 0;
    PumpPendingMessages(TRUE);
    EXPECT_EQ(toolbarUpdates, 0);
    EXPECT_EQ(g_stopCommands, nullptr);
}

TEST_F(StopCommandsTest, WorkerEntriesRegisterThroughTheWindowAndExactlyOneSideDeletes)
{
    // A worker's operation registers from its own thread (the constructor
    // waits for the user-interface thread), then either ends by itself or is
    // stopped by the user; the entry is deleted exactly once either way.
    for (bool userStops : {false, true}) {
        // Shared between the worker and this thread, hence atomic. entry is set only after the
        // constructor has returned, when the registration is complete.
        std::atomic<CStopCommand*> entry{nullptr};
        std::atomic<bool> finish{false};
        std::atomic<bool> deletedByWorker{false};
        std::atomic<bool> workerDone{false};
        std::thread worker([&] {
            entry = new RecordingStop(u"Transfer", u"FTP", &log);
            while (!finish) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            // True only while the entry is still listed, which makes the worker its owner. After a
            // stop by the user the pointer is stale, and the false result keeps the worker from
            // deleting it again.
            if (CStopCommand::Withdraw(entry)) {
                delete entry.load();
                deletedByWorker = true;
            }
            workerDone = true;
        });
        while (!entry || !IsStopCommandRegistered(u"FTP")) WaitWithMessages(1);
        if (userStops) {
            // Happens before finish is set, so the worker is still waiting and the outcome of this
            // round is certain.
            EXPECT_TRUE(StopNewestCommand());
        }
        finish = true;
        while (!workerDone) WaitWithMessages(1); // its destructor's unregistering is served here
        // Joined only once the worker is done. Joining earlier would block this thread while the
        // worker waits for it to unlink the entry, and neither would go on.
        worker.join();
        PumpPendingMessages(TRUE);
        EXPECT_EQ(deletedByWorker, !userStops);
        EXPECT_EQ(g_stopCommands, nullptr);
    }
    // The first round deletes without a stop, the second stops and then deletes: one deletion
    // each.
    EXPECT_EQ(log, (std::vector<std::string>{"deleted Transfer", "stopped Transfer", "deleted Transfer"}));
}

TEST(StopCommandsNoWindow, WithoutMainWindowNothingRegisters)
{
    // Declared outside the block, so that it outlives the entry, whose destructor still writes to
    // it.
    std::vector<std::string> log;
    {
        RecordingStop entry(u"Alone", u"alone", &log);
        // Without a main window the entry is built and destroyed normally but never enters the
        // list, so there is nothing to stop.
        EXPECT_FALSE(CStopCommand::IsRegistered(&entry));
        EXPECT_FALSE(StopNewestCommand());
    }
    EXPECT_EQ(log, std::vector<std::string>{"deleted Alone"});
}

} // namespace
