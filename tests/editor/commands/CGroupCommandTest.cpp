// A group of commands: its texts, the order in which it executes, undoes
// and redoes its members, and that it owns them.
#include "editor/commands/CGroupCommand.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Writes each call, and its own deletion, into a log shared by all members, so one comparison
// shows both the order of the calls and who deletes the commands.
class LoggedCommand : public CSourceEditCommand {
public:
    // The log is held by reference and must outlive the command, whose destructor still writes to
    // it.
    LoggedCommand(std::vector<std::string>& log, std::string name) : m_log(log), m_name(std::move(name)) {}
    ~LoggedCommand() override { m_log.push_back("delete " + m_name); }
    bool CanRepeat(CSourceEdit*) override { return true; }
    CSourceEditCommand* CreateRepeat(CSourceEdit*) override { return nullptr; }
    LPCTSTR GetUndoText() override { return u"&Undo Logged"; }
    LPCTSTR GetRedoText() override { return u"&Redo Logged"; }
    int Execute(CSourceEdit*) override
    {
        m_log.push_back("execute " + m_name);
        // 0 reports that nothing was done; the group test relies on this to show that the group's
        // own result does not come from its members.
        return 0;
    }
    void Undo(CSourceEdit*) override { m_log.push_back("undo " + m_name); }
    void Redo(CSourceEdit*) override { m_log.push_back("redo " + m_name); }

private:
    std::vector<std::string>& m_log;
    std::string m_name;
};

using Log = std::vector<std::string>;

} // namespace

// A null description gives the same texts as an empty one: the bare prefix with its trailing
// space.
TEST(GroupCommandTest, TextsComeFromTheDescription)
{
    struct Case {
        const char16_t* description;
        const char16_t* undo;
        const char16_t* redo;
    };
    const Case cases[] = {
        {u"Reformat", u"&Undo Reformat", u"&Redo Reformat"},
        {nullptr, u"&Undo ", u"&Redo "},
        {u"", u"&Undo ", u"&Redo "},
    };
    for (const Case& c : cases) {
        CGroupCommand group(c.description);
        EXPECT_EQ(CString(group.GetUndoText()), CString(c.undo));
        EXPECT_EQ(CString(group.GetRedoText()), CString(c.redo));
        EXPECT_EQ(CString(group.GetRepeatText()), CString(u""));
        EXPECT_TRUE(group.IsGroup());
        EXPECT_FALSE(group.CanRepeat(nullptr));
        EXPECT_EQ(group.CreateRepeat(nullptr), nullptr);
        EXPECT_FALSE(group.CanMergeTyping());
    }
    // A later description replaces the one given at construction in both texts.
    CGroupCommand group(u"Group");
    group.SetDescription(u"Spell changes");
    EXPECT_EQ(CString(group.GetUndoText()), CString(u"&Undo Spell changes"));
    EXPECT_EQ(CString(group.GetRedoText()), CString(u"&Redo Spell changes"));
}

TEST(GroupCommandTest, MembersRunInOrderAndUndoBackwardsAndGoWithTheGroup)
{
    // Declared outside the block so that it is still there when the group's destructor deletes the
    // members.
    Log log;
    {
        CGroupCommand group(u"Replace All");
        // An empty group does nothing.
        EXPECT_EQ(group.Execute(nullptr), 1);
        group.Undo(nullptr);
        group.Redo(nullptr);
        EXPECT_TRUE(log.empty());
        for (const char* name : {"a", "b", "c"}) group.AddCommand(new LoggedCommand(log, name));
        // A null command is ignored: the count stays at 3 and the calls below never meet it.
        group.AddCommand(nullptr);
        EXPECT_EQ(group.GetCount(), 3);
        // Members whose Execute does nothing still leave the group done.
        EXPECT_EQ(group.Execute(nullptr), 1);
        group.Undo(nullptr);
        group.Redo(nullptr);
    }
    // Compared after the block has ended, so the deletions are included. Undo runs c, b, a because
    // each step has to find the state its command left behind; redo and deletion follow the order
    // of adding.
    EXPECT_EQ(log, (Log{"execute a", "execute b", "execute c", "undo c", "undo b", "undo a", "redo a", "redo b",
                        "redo c", "delete a", "delete b", "delete c"}));
}
