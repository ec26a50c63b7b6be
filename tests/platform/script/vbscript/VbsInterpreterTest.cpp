// The interpreter's budget of loop turns and calls: a host that runs text
// nobody wrote gets control back from every kind of endless program, and a
// program within its budget runs as it would without one. And what is left
// of a script when its engine closes: instances of its classes that refer to
// each other let go of what they hold.
#include "platform/script/vbscript/VbsInterpreter.h"
#include "platform/script/vbscript/VbsParser.h"
#include "tests/platform/script/vbscript/VBScriptFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

enum class Ends { Finished, Stopped };

Ends RunWithBudget(vbs::Interpreter& interpreter, const std::u16string& text, unsigned long long steps)
{
    interpreter.SetStepLimit(steps);
    try {
        interpreter.Run(vbs::Parse(text));
    } catch (const vbs::Interrupted&) {
        return Ends::Stopped;
    }
    return Ends::Finished;
}

TEST(VbsStepLimit, EndlessProgramsStopAndBoundedOnesFinish)
{
    struct Case {
        const char16_t* program;
        unsigned long long steps;
        Ends ends;
    } cases[] = {
        {u"Do\nLoop", 1000, Ends::Stopped},
        {u"While True\nWend", 1000, Ends::Stopped},
        {u"For i = 1 To 2 Step 0\nNext", 1000, Ends::Stopped},
        {u"Sub S()\n  Do\n  Loop\nEnd Sub\nS", 1000, Ends::Stopped},
        // Error trapping does not swallow the stop.
        {u"On Error Resume Next\nDo\nLoop\nx = 1", 1000, Ends::Stopped},
        // Calls count: recursion that would run out of stack space much
        // later, and text run through Execute.
        {u"Function F(n)\n  F = F(n + 1)\nEnd Function\nOn Error Resume Next\nF 0", 50, Ends::Stopped},
        {u"Execute \"Do : Loop\"", 1000, Ends::Stopped},
        // Within the budget: 100 turns and a call per turn.
        {u"Function G(n)\n  G = n\nEnd Function\nFor i = 1 To 100\n  s = s + G(i)\nNext", 1000, Ends::Finished},
        {u"For i = 1 To 100000\nNext", 0, Ends::Finished},
    };
    for (const Case& c : cases) {
        vbs::Interpreter interpreter(vbs::HostHooks {});
        EXPECT_EQ(RunWithBudget(interpreter, c.program, c.steps), c.ends)
            << std::string(c.program, c.program + std::char_traits<char16_t>::length(c.program));
    }
}

TEST(VbsStepLimit, ANewBudgetLetsTheSameInterpreterRunAgain)
{
    vbs::Interpreter interpreter(vbs::HostHooks {});
    EXPECT_EQ(RunWithBudget(interpreter, u"n = 0\nDo\n  n = n + 1\nLoop", 50), Ends::Stopped);
    // The spent budget stops everything until a new one is given.
    EXPECT_EQ(RunWithBudget(interpreter, u"For i = 1 To 10\nNext", 50), Ends::Finished);
    EXPECT_EQ(RunWithBudget(interpreter, u"For i = 1 To 10\nNext", 5), Ends::Stopped);
    EXPECT_EQ(RunWithBudget(interpreter, u"For i = 1 To 100\nNext", 0), Ends::Finished);
    // The loop counted to where its budget ran out.
    const vbs::Value* n = interpreter.GlobalVariable(u"n");
    ASSERT_NE(n, nullptr);
    EXPECT_GE(interpreter.ToLong(*n), 45);
    EXPECT_LE(interpreter.ToLong(*n), 51);
}

TEST(VbsClassInstances, InstancesThatReferToEachOtherLetGoOfWhatTheyHoldWhenTheEngineCloses)
{
    struct Case {
        const char* what;
        const char16_t* program;
    } cases[] = {
        {"two instances", u"Set a = New P\nSet b = New P\nSet a.X = b\nSet b.X = a\nSet a.H = Host"},
        {"one holding itself", u"Set a = New P\nSet a.X = a\nSet a.H = Host"},
        {"a ring through an array", u"Set a = New P\nSet b = New P\nSet c = New P\nSet a.X = b\nSet b.X = c\n"
                                    u"c.X = Array(a, Host)"},
        {"no cycle", u"Set a = New P\nSet a.H = Host"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        vbstest::HostObject* host = nullptr;
        {
            vbstest::Engine engine;
            host = engine.host;
            host->AddRef();
            ASSERT_EQ(engine.Run(std::u16string(u"Class P\n  Public X, H\nEnd Class\n") + c.program), S_OK);
            EXPECT_TRUE(engine.site.errors.empty());
        }
        // Only this test holds the host object now.
        EXPECT_EQ(host->Release(), 0u);
    }
}

} // namespace
