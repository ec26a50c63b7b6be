// A script's stop entry: Tools/Stop ends the script's operation through
// its owner and leaves the owner alive; an owner that is cleared first
// detaches and deletes its entry, and nothing is deleted twice.
#include "tests/app/TestMainFrame.h"

#include "editor/dialogs/CXStop.h"

#include <gtest/gtest.h>

namespace {

// Stands for the script's stop-command object: it goes on while it holds
// its entry.
class Owner : public IXStopOwner {
public:
    void Start(LPCTSTR key) { entry = new CXStop(u"Script operation", key, this); }
    bool ContinueOperation() const { return entry != nullptr; }
    void ForgetStopEntry(CXStop* stopped) override
    {
        ++forgotten;
        if (stopped == entry) entry = nullptr;
    }
    // Clearing the object: an entry still held is detached and deleted.
    void Clear()
    {
        if (!entry) return;
        entry->Detach();
        if (CStopCommand::Withdraw(entry)) delete entry;
        entry = nullptr;
    }
    CXStop* entry = nullptr;
    int forgotten = 0;
};

TEST(XStop, ToolsStopEndsTheOperationThroughItsOwnerWhichLivesOn)
{
    TestMainFrame frame;
    Owner owner;
    owner.Start(u"job");
    ASSERT_TRUE(CStopCommand::IsRegistered(owner.entry));
    EXPECT_EQ(FindStopCommand(u"job"), owner.entry);
    EXPECT_TRUE(owner.ContinueOperation());

    ASSERT_TRUE(StopNewestCommand()); // stops and deletes the entry
    EXPECT_FALSE(owner.ContinueOperation());
    EXPECT_EQ(owner.forgotten, 1);
    EXPECT_EQ(GetStopCommandAt(0), nullptr);
    owner.Clear(); // nothing left to delete
    EXPECT_EQ(owner.forgotten, 1);
}

TEST(XStop, AClearedOwnerDetachesItsEntryAndIsNotCalledAgain)
{
    TestMainFrame frame;
    Owner owner;
    owner.Start(u"job");
    CXStop* entry = owner.entry;
    ASSERT_EQ(entry->GetOwner(), &owner);
    owner.Clear();
    EXPECT_EQ(GetStopCommandAt(0), nullptr);
    EXPECT_FALSE(StopNewestCommand());
    EXPECT_EQ(owner.forgotten, 0);

    // A detached entry that is stopped calls nobody.
    Owner other;
    other.Start(u"");
    other.entry->Detach();
    CXStop* orphan = other.entry;
    other.entry = nullptr;
    ASSERT_TRUE(StopRegisteredCommand(orphan));
    EXPECT_EQ(other.forgotten, 0);
}

} // namespace
