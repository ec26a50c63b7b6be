// The order in which the session hands out commands, and the references
// that keep a command alive while lists and tables hold it.
#include "java/jdwp/CJPDASession.h"

#include "java/jdwp/CJDWChannel.h"
#include "java/jdwp/CJPDAEventCommand.h"
#include "java/jdwp/JDWPCommandTables.h"

#include "platform/base/synch.h"

#include <gtest/gtest.h>

namespace {

// Checks how CJPDASession chooses the next command from its urgent and normal queues, depending on
// what JDWPCommandTables holds as sent, deferred or waiting for an event. Commands are reference
// counted, and the destructors of the two test commands add to this counter, so a test can see
// when the last reference goes. The tables are one shared instance, which the fixture clears after
// each test.
int g_deleted = 0;

// The duplicate check compares class names, so the name is a parameter and one class can play
// several commands.
class Plain : public CJPDACommand {
public:
    explicit Plain(const char16_t* name = u"Plain") : m_name(name) {}
    ~Plain() override { ++g_deleted; }
    CString GetClassName() const override { return m_name; }
    CString m_name;
};

// The tables file events by request id and need a CJPDAEventCommand; handling one is of no
// interest here.
class Request : public CJPDAEventCommand {
public:
    ~Request() override { ++g_deleted; }
    int HandleEvent(CJDWChannel&, JDWPPacketReader&, int, int) override { return 0; }
};

class Session : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_deleted = 0;
        session.ReleaseHold();
    }
    void TearDown() override { JDWPCommandTables::Instance().Clear(); }

    CJPDASession session;
    CJDWChannel channel;
    JDWPCommandTables& tables = JDWPCommandTables::Instance();
};

TEST_F(Session, DuplicatesOfAQueuedClassAreRefused)
{
    auto* first = new Plain(u"CJPDAStepCommand");
    auto* second = new Plain(u"CJPDAStepCommand");
    auto* other = new Plain(u"CJPDAResumeVMCommand");
    EXPECT_TRUE(session.QueueCommand(first, true));
    EXPECT_FALSE(session.QueueCommand(second, true));
    EXPECT_EQ(WaitForSingleObject(session.m_duplicateEvent, 0), WAIT_OBJECT_0);
    // A refused command was given no reference by the queue. Taking one and dropping it brings the
    // count back to zero and deletes the object.
    second->AddRef();
    second->Release(); // the caller's to release
    EXPECT_EQ(g_deleted, 1);
    EXPECT_TRUE(session.QueueCommand(other, true));
    // Without the check the same class is queued again.
    auto* third = new Plain(u"CJPDAStepCommand");
    EXPECT_TRUE(session.QueueCommand(third, false));
}

TEST_F(Session, UrgentFirstAndNormalOnlyWhenNothingIsOutstanding)
{
    auto* normal = new Plain;
    auto* urgent = new Plain;
    auto* waiting = new Plain;
    session.QueueCommand(normal, false);
    session.QueueUrgentCommand(urgent);
    // The urgent command goes first although it was queued second.
    EXPECT_EQ(session.NextCommand(channel), urgent);

    // A reply is awaited: the normal command stays.
    tables.FileSent(waiting);
    EXPECT_EQ(session.NextCommand(channel), nullptr);
    // The table held the last reference to this command, so removing it deletes the command and
    // also lets the normal one go.
    tables.RemoveSent(waiting->m_commandId);
    EXPECT_EQ(g_deleted, 1);
    EXPECT_EQ(session.NextCommand(channel), normal);
    // NextCommand hands its reference to the caller, who has to release it.
    urgent->Release();
    normal->Release();
    EXPECT_EQ(g_deleted, 3);
}

TEST_F(Session, ParkedCommandsHoldBackNormalOnesUnlessTheVMWillWakeThem)
{
    auto* normal = new Plain;
    session.QueueCommand(normal, false);

    // Parked behind nothing the VM announces: normal commands wait.
    auto* parked = new Plain;
    tables.FileDeferred(parked);
    EXPECT_EQ(session.NextCommand(channel), nullptr);

    // Its chain starts at a set request (a class about to be prepared).
    auto* request = new Request;
    request->m_requestId = 5;
    tables.FileEvent(5, request);
    parked->m_targetId = -1;
    // Once the request's event arrives, it can wake the parked command; that is why the normal
    // command below is let through.
    request->m_targetId = parked->m_commandId;
    tables.FileDeferred(request);
    EXPECT_EQ(session.NextCommand(channel), normal);
    normal->Release();
}

TEST_F(Session, WakeUpsNewestFirstAndOneDeletionForTwoTables)
{
    tables.PushWakeUp({1, 10, 8, 1});
    tables.PushWakeUp({2, 20, 8, 1});
    // Wake-ups are taken as from a stack: 2 was pushed last and comes out first.
    EXPECT_EQ(tables.TakeWakeUp().commandId, 2);
    EXPECT_EQ(tables.TakeWakeUp().commandId, 1);
    EXPECT_FALSE(tables.HasWakeUps());

    auto* both = new Request;
    both->m_requestId = 3;
    tables.FileEvent(3, both);
    tables.FileDeferred(both);
    tables.Clear();
    // Both tables hold a reference of their own, so clearing them must end in one deletion, not
    // two or none.
    EXPECT_EQ(g_deleted, 1);
}

TEST_F(Session, NothingQueuedIsLostWhenTheSessionGoes)
{
    {
        // The inner scope ends the session with both queues filled; its destructor has to release
        // what was never handed out.
        CJPDASession gone;
        gone.QueueCommand(new Plain, false);
        gone.QueueUrgentCommand(new Plain);
    }
    EXPECT_EQ(g_deleted, 2);
}

} // namespace
