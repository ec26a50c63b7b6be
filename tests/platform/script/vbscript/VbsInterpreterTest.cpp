// The interpreter's budget of loop turns and calls: a host that runs text
// nobody wrote gets control back from every kind of endless program, and a
// program within its budget runs as it would without one. And what is left
// of a script when its engine closes: instances of its classes and
// dictionaries that refer to each other let go of what they hold.
#include "platform/script/vbscript/VbsInterpreter.h"
#include "platform/script/vbscript/VbsParser.h"
#include "tests/platform/script/vbscript/VBScriptFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

// A script left behind by its engine: the program runs after the
// declaration of class P (fields X and H) in an engine of its own, which then
// closes; only the test holds the Host object afterwards.
struct LeftScript {
    const char* what;
    const char16_t* program;
};

void ExpectTheHostReleasedWhenTheEngineCloses(const std::vector<LeftScript>& scripts)
{
    for (const LeftScript& c : scripts) {
        SCOPED_TRACE(c.what);
        vbstest::HostObject* host = nullptr;
        {
            vbstest::Engine engine;
            host = engine.host;
            host->AddRef();
            ASSERT_EQ(engine.Run(std::u16string(u"Class P\n  Public X, H\nEnd Class\n") + c.program), S_OK)
                << (engine.site.errors.empty() ? "" : vbstest::Narrow(engine.site.errors[0].description));
        }
        EXPECT_EQ(host->Release(), 0u);
    }
}

TEST(VbsClassInstances, InstancesThatReferToEachOtherLetGoOfWhatTheyHoldWhenTheEngineCloses)
{
    ExpectTheHostReleasedWhenTheEngineCloses({
        {"two instances", u"Set a = New P\nSet b = New P\nSet a.X = b\nSet b.X = a\nSet a.H = Host"},
        {"one holding itself", u"Set a = New P\nSet a.X = a\nSet a.H = Host"},
        {"a ring through an array", u"Set a = New P\nSet b = New P\nSet c = New P\nSet a.X = b\nSet b.X = c\n"
                                    u"c.X = Array(a, Host)"},
        {"no cycle", u"Set a = New P\nSet a.H = Host"},
    });
}

// Dictionaries that hold themselves or each other (directly, as keys, through
// arrays, through class instances) are emptied when the engine closes, so
// what they held is released: here the Host object, which only the test
// holds afterwards.
TEST(VbsDictionaries, DictionariesThatHoldEachOtherLetGoOfWhatTheyHoldWhenTheEngineCloses)
{
    ExpectTheHostReleasedWhenTheEngineCloses({
        {"one holding itself", u"Set d = CreateObject(\"Scripting.Dictionary\")\nd.Add \"me\", d\nd.Add \"h\", Host"},
        {"two holding each other", u"Set a = CreateObject(\"Scripting.Dictionary\")\n"
                                   u"Set b = CreateObject(\"Scripting.Dictionary\")\n"
                                   u"a.Add \"b\", b\nSet b(\"a\") = a\nb.Add \"h\", Host"},
        {"a ring through a key and an array", u"Set a = CreateObject(\"Scripting.Dictionary\")\n"
                                              u"Set b = CreateObject(\"Scripting.Dictionary\")\n"
                                              u"a.Add b, Host\nb(\"x\") = Array(1, Array(a))"},
        {"through a class instance", u"Set d = CreateObject(\"Scripting.Dictionary\")\nSet o = New P\n"
                                     u"Set o.X = d\nd.Add \"o\", o\nd.Add \"h\", Host"},
        {"left in the middle of the script's own variables", u"Set d = CreateObject(\"Scripting.Dictionary\")\n"
                                                            u"d.Add 1, d\nd.Add 2, Host\nSet d = Nothing\n"
                                                            u"Set e = CreateObject(\"Scripting.Dictionary\")\n"
                                                            u"e.Add 1, Host"},
        {"no cycle", u"Set d = CreateObject(\"Scripting.Dictionary\")\nd.Add \"h\", Host"},
    });
}

// A dictionary the host still holds when the engine closes keeps what it
// holds, and so does every dictionary it reaches, even in a cycle: only
// what nothing outside reaches is emptied.
TEST(VbsDictionaries, DictionariesTheHostStillReachesKeepTheirContents)
{
    auto* keeper = new vbstest::HostObject;
    {
        vbstest::Engine engine;
        engine.AddObject(u"Keeper", static_cast<IDispatchEx*>(keeper));
        ASSERT_EQ(engine.Run(u"Set a = CreateObject(\"Scripting.Dictionary\")\n"
                             u"Set b = CreateObject(\"Scripting.Dictionary\")\n"
                             u"a.Add \"b\", b\nSet b(\"a\") = a\nb.Add \"n\", 7\na.Add \"me\", a\n"
                             u"Set Keeper.Value = a"),
                  S_OK);
        EXPECT_TRUE(engine.site.errors.empty());
    }
    {
        vbstest::Engine engine;
        engine.AddObject(u"Keeper", static_cast<IDispatchEx*>(keeper));
        const CComVariant seen = engine.Eval(u"Keeper.Value.Count & \",\" & Keeper.Value(\"b\")(\"n\") & \",\" & "
                                             u"Keeper.Value(\"b\")(\"a\")(\"me\").Count");
        ASSERT_EQ(seen.vt, VT_BSTR);
        EXPECT_EQ(vbstest::Narrow(vesk::com::BstrView(seen.bstrVal)), "2,7,2");
        // The test's own cleaning: these dictionaries are no script's any more.
        ASSERT_EQ(engine.Run(u"Keeper.Value(\"b\").RemoveAll\nKeeper.Value.RemoveAll\nSet Keeper.Value = Nothing"),
                  S_OK);
        EXPECT_TRUE(engine.site.errors.empty());
    }
    EXPECT_EQ(keeper->Release(), 0u);
}

// Rnd with a negative number starts the same sequence again, for numbers of
// any size: one whose thousandfold is past the seed's range made the seed's
// conversion undefined (found by the fuzzer).
TEST(VbsBuiltins, RndRepeatsTheSequenceOfAnyNegativeNumber)
{
    for (const char16_t* seed : {u"-1", u"-1.22222E+15", u"-1E+300"}) {
        vbs::Interpreter interpreter(vbs::HostHooks {});
        const std::u16string s(seed);
        ASSERT_EQ(RunWithBudget(interpreter, u"a = Rnd(" + s + u")\nb = Rnd\nc = Rnd(" + s + u")\nd = Rnd", 100),
                  Ends::Finished);
        const auto value = [&](const char16_t* name) { return interpreter.ToReal(*interpreter.GlobalVariable(name)); };
        EXPECT_EQ(value(u"a"), value(u"c"));
        EXPECT_EQ(value(u"b"), value(u"d"));
        EXPECT_GE(value(u"a"), 0.0);
        EXPECT_LT(value(u"a"), 1.0);
    }
}

} // namespace
