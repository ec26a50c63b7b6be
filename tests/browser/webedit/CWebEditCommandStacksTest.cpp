// The undo and redo stacks of a page's commands: what Undo, Redo and Repeat
// run, the texts the Edit menu shows, and where the file stands among the
// commands (the document is modified exactly when the commands done differ
// from those of the last save or load).
#include "browser/webedit/CWebEditCommandStacks.h"

#include "browser/webedit/CWebEditCommand.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A command that writes what runs into a shared log.
class Logged : public CWebEditCommand {
public:
    Logged(std::vector<std::string>* log, const char* name, BOOL repeatable)
        : CWebEditCommand(CString(std::u16string(name, name + std::char_traits<char>::length(name)).c_str()),
                          repeatable),
          log_(log), name_(name)
    {
    }
    CWebEditCommand* Clone() const override { return new Logged(log_, (name_ + "'").c_str(), m_bRepeatable); }
    BOOL Do(CWebEdit*) override
    {
        log_->push_back("do " + name_);
        return TRUE;
    }
    void Undo(CWebEdit*) override { log_->push_back("undo " + name_); }
    void Redo(CWebEdit*) override { log_->push_back("redo " + name_); }

private:
    std::vector<std::string>* log_;
    std::string name_;
};

std::string U8(const CString& s) { return std::string(s.GetString(), s.GetString() + s.GetLength()); }

TEST(CWebEditCommandStacksTest, UndoRedoAndRepeatRunTheRightCommands)
{
    std::vector<std::string> log;
    CWebEditCommandStacks stacks;
    EXPECT_FALSE(stacks.CanUndo());
    EXPECT_FALSE(stacks.CanRedo());
    EXPECT_FALSE(stacks.Undo(nullptr));
    stacks.Push(new Logged(&log, "a", TRUE));
    stacks.Push(new Logged(&log, "b", TRUE));
    // Pushed commands were done by the page: nothing runs.
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(U8(stacks.UndoText()), "&Undo b");
    // Nothing undone: Redo repeats the last command.
    EXPECT_EQ(U8(stacks.RedoText()), "&Repeat b");

    EXPECT_TRUE(stacks.Undo(nullptr));
    EXPECT_EQ(U8(stacks.RedoText()), "&Redo b");
    EXPECT_EQ(U8(stacks.UndoText()), "&Undo a");
    EXPECT_TRUE(stacks.Redo(nullptr));
    EXPECT_TRUE(stacks.Redo(nullptr)); // the redo stack is empty: b is repeated
    EXPECT_TRUE(stacks.Repeat(nullptr));
    EXPECT_EQ(log, (std::vector<std::string>{"undo b", "redo b", "do b'", "do b''"}));
    EXPECT_EQ(stacks.UndoCount(), 4);
    EXPECT_EQ(stacks.RedoCount(), 0);

    // A new command empties the redo stack.
    stacks.Undo(nullptr);
    stacks.Undo(nullptr);
    EXPECT_EQ(stacks.RedoCount(), 2);
    stacks.Push(new Logged(&log, "c", TRUE));
    EXPECT_EQ(stacks.RedoCount(), 0);
    EXPECT_EQ(U8(stacks.RedoText()), "&Repeat c");
}

TEST(CWebEditCommandStacksTest, ACommandThatCannotRepeatLeavesRedoAndRepeatOff)
{
    std::vector<std::string> log;
    CWebEditCommandStacks stacks;
    stacks.Push(new Logged(&log, "once", FALSE));
    EXPECT_TRUE(stacks.CanUndo());
    EXPECT_FALSE(stacks.CanRedo());
    EXPECT_FALSE(stacks.CanRepeat());
    EXPECT_EQ(U8(stacks.RedoText()), "");
    EXPECT_EQ(U8(stacks.RepeatText()), "");
    EXPECT_FALSE(stacks.Redo(nullptr));
    EXPECT_FALSE(stacks.Repeat(nullptr));
    EXPECT_TRUE(log.empty());
    // Undone, it can be redone again.
    stacks.Undo(nullptr);
    EXPECT_TRUE(stacks.CanRedo());
    EXPECT_EQ(U8(stacks.RedoText()), "&Redo once");
}

TEST(CWebEditCommandStacksTest, TheDocumentIsUnmodifiedExactlyAtTheSavedCommands)
{
    std::vector<std::string> log;
    // Each step, then whether the stacks stand where the file was saved.
    struct Step {
        const char* what;
        bool atSaved;
    };
    CWebEditCommandStacks stacks;
    const auto run = [&](const std::vector<Step>& steps) {
        for (const Step& s : steps) {
            const std::string w = s.what;
            if (w == "push") stacks.Push(new Logged(&log, "x", TRUE));
            else if (w == "undo") stacks.Undo(nullptr);
            else if (w == "redo") stacks.Redo(nullptr);
            else if (w == "repeat") stacks.Repeat(nullptr);
            else if (w == "save") stacks.MarkSaved();
            else if (w == "clear") stacks.Clear();
            EXPECT_EQ(stacks.AtSavedState(), s.atSaved) << "after " << w << " (step list of " << steps.size() << ")";
        }
    };
    // Loaded, edited, undone back to the load.
    run({{"push", false}, {"push", false}, {"undo", false}, {"undo", true}, {"redo", false}, {"undo", true}});
    stacks.Clear();
    // Saved in the middle: undoing every command leaves it modified, since
    // the file holds the edits; back at the save it is unmodified.
    run({{"push", false}, {"push", false}, {"save", true}, {"undo", false}, {"undo", false}, {"redo", false},
         {"redo", true}, {"repeat", false}, {"undo", true}});
    stacks.Clear();
    // An untitled page saved under a name: the same rule.
    run({{"push", false}, {"save", true}, {"undo", false}, {"redo", true}});
    stacks.Clear();
    // The saved state undone and then replaced by a new command cannot come back.
    run({{"push", false}, {"save", true}, {"undo", false}, {"push", false}, {"undo", false}, {"redo", false}});
    // A reload empties the stacks: the file and the page agree again.
    run({{"clear", true}, {"push", false}, {"undo", true}});
}

} // namespace
