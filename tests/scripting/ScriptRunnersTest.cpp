// The runners of the script cache: argument order and count, results,
// counters, shut-down, another thread's use of an entry, DoUpdate's enabled
// state and the macro lines of DoCommand.
#include "scripting/HostScriptData.h"
#include "scripting/CRecordMacro.h"

#include "app/shell/AppFolders.h"
#include "app/shared/OutputLines.h"
#include "platform/base/utf.h"
#include "platform/com/DispatchObject.h"
#include "platform/com/objbase.h"
#include "platform/com/oleauto.h"
#include "platform/mfc/CCmdUI.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;
using vesk::Utf16ToUtf8;
using vesk::Utf8ToUtf16;

namespace {

// What the hooks observed and the switches they answer with. The test sets the three flags at the
// end; the hooks fill in the rest.
struct Recorded {
    std::vector<std::u16string> macro;
    // Both depths are samples taken when the latest batch was opened; -1 means that none has been
    // opened yet.
    long depthInBatch = -1;
    long commandDepthInBatch = -1;
    int batches = 0;
    bool shutDown = false;
    bool recording = false;
    bool trace = false;
};
// The hooks take no captures and reach the running test's record through this pointer. It is valid
// from SetUp until TearDown has removed the hooks.
Recorded* g_rec = nullptr;

// A command-update request that remembers what it was told.
class TestCmdUI : public CCmdUI {
public:
    void Enable(BOOL on) override
    {
        // Sets the base class flag too, as the framework's own Enable does; it marks that somebody
        // has decided the state.
        enabled = on;
        m_bEnableChanged = TRUE;
    }
    // -1 means that Enable was not called, which differs from both TRUE and FALSE.
    int enabled = -1;
};

class CmdUIObject : public DispatchObject {
public:
    // Keeps the bare pointer, so the command UI must outlive this object and the scripts that call
    // it.
    explicit CmdUIObject(CCmdUI* ui)
    {
        Table().Method(u"enable", 1, VT_EMPTY, {DispParam{VT_BOOL}}, [ui](DispCall& c) { ui->Enable(c.ArgBool(0)); });
    }
};

// Stands in for the program's association object: a key and a value.
class Association : public DispatchObject {
public:
    std::u16string key;
    int value = -1;
    // Tells a key the script assigned from one it left alone, which the text by itself could not
    // show.
    bool keySet = false;
    Association()
    {
        Table()
            .Property(
                u"key", 1, VT_BSTR, [this](DispCall& c) { c.Return(key); },
                [this](DispCall& c) {
                    key = c.ArgStr(0);
                    keySet = true;
                })
            .Property(
                u"value", 2, VT_I4, [this](DispCall& c) { c.Return(static_cast<LONG>(value)); },
                [this](DispCall& c) { value = c.ArgI4(0); });
    }
};

// Fixture for the runners. It installs hooks that write to rec, so a test can see what happened
// around a call, and it gives scripts a folder and an output text.
class Runners : public ::testing::Test {
protected:
    void SetUp() override
    {
        CoInitialize(nullptr);
        dir = fs::temp_directory_path() / ("vesk_runners_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        g_toolsPath = CString(Utf8ToUtf16(dir.string()).c_str());
        g_rec = &rec;
        ScriptCallHooks h;
        h.scriptingShutDown = [] { return g_rec->shutDown; };
        h.beginEditBatch = [] {
            ++g_rec->batches;
            // The depth counters are read at the moment the batch opens, while the call is in
            // progress; by the time the runner returns they are back at 0.
            g_rec->depthInBatch = g_scriptCallDepth;
            g_rec->commandDepthInBatch = g_commandCallDepth;
        };
        h.endEditBatch = [] {};
        h.traceOn = [] { return g_rec->trace; };
        h.macroRecording = [] { return g_rec->recording; };
        h.addMacroLine = [](const std::u16string& line) { g_rec->macro.push_back(line); };
        h.newCmdUIObject = [](CCmdUI* ui, const std::u16string&, const VARIANT*) -> IDispatch* {
            return new CmdUIObject(ui);
        };
        h.newAssociation = []() -> IDispatch* { return new Association(); };
        h.readAssociation = [](IDispatch* d, std::u16string& key, int& value) {
            // The cast relies on d being an object made by the newAssociation hook above. The key
            // is left as it is when the script did not assign one, while the value is written in
            // either case.
            auto* a = static_cast<Association*>(d);
            if (a->keySet)
                key = a->key;
            value = a->value;
        };
        SetScriptCallHooks(h);
        SetOutputSink([this](const OutputRequest& r, WPARAM) { out += std::u16string(static_cast<LPCTSTR>(r.text)); });
    }
    void TearDown() override
    {
        // The thread's cached scripts go first, while the hooks, the output sink and COM are still
        // there for them. CoUninitialize comes last.
        ReleaseThreadScripts();
        SetScriptCallHooks({});
        SetOutputSink(nullptr);
        g_rec = nullptr;
        fs::remove_all(dir);
        CoUninitialize();
    }
    std::u16string Write(const std::string& name, const std::string& code)
    {
        std::ofstream(dir / name) << "!!script\n" << code << "\n!!/script\n";
        return Utf8ToUtf16((dir / name).string());
    }
    // The string belongs to the VARIANT returned, and the caller has to free it with VariantClear.
    static VARIANT Str(const char16_t* s)
    {
        VARIANT v;
        VariantInit(&v);
        V_VT(&v) = VT_BSTR;
        v.bstrVal = SysAllocString(s);
        return v;
    }
    static VARIANT Int(int n)
    {
        VARIANT v;
        VariantInit(&v);
        V_VT(&v) = VT_I4;
        v.lVal = n;
        return v;
    }
    static std::string Text(VARIANT& v)
    {
        VARIANT t;
        VariantInit(&t);
        if (FAILED(VariantChangeType(&t, &v, 0, VT_BSTR)))
            return "<none>";
        std::string s = Utf16ToUtf8(std::u16string(t.bstrVal, SysStringLen(t.bstrVal)));
        VariantClear(&t);
        return s;
    }

    fs::path dir;
    Recorded rec;
    std::u16string out;
};

// Writes down the number of arguments and then each one in brackets, for example
// "2:[undefined][2]". The log is a script global, so it survives from one call to the next as long
// as the same script instance is used.
const char kEcho[] = "var log = '';\n"
                     "function show(args) { var s = args.length + ':'; for (var i = 0; i < args.length; i++)"
                     " s += '[' + args[i] + ']'; return s; }\n"
                     "function OnEvent() { return show(arguments); }\n"
                     "function OnNotify() { log += 'N' + show(arguments); }\n"
                     "function Last() { return log; }\n"
                     "function Pair(a, b) { return a + '-' + b; }\n"
                     "function DoCommand(n, v) { log += 'D' + n + typeof v; }\n";

TEST_F(Runners, ArgumentsArriveInOrderWithTheCountEachRunnerGives)
{
    auto p = Write("echo.script", kEcho);
    VARIANT a = Str(u"a"), b = Int(2), c = Str(u"c"), r;
    VariantInit(&r);
    HostScriptData* e = GetHostScriptData(p);
    ASSERT_NE(e, nullptr);

    struct Case {
        const char* name;
        std::function<bool()> call;
        const char* expected;
    } cases[] = {
        {"OnEvent none", [&] { return e->CallOnEvent(&r); }, "0:"},
        {"OnEvent a", [&] { return e->CallOnEvent(&r, &a); }, "1:[a]"},
        // A missing second argument drops the third; a missing first is empty.
        {"OnEvent a,-,c", [&] { return e->CallOnEvent(&r, &a, nullptr, &c); }, "1:[a]"},
        {"OnEvent -,b", [&] { return e->CallOnEvent(&r, nullptr, &b); }, "2:[undefined][2]"},
        {"OnEvent a,b,c", [&] { return e->CallOnEvent(&r, &a, &b, &c); }, "3:[a][2][c]"},
        {"RunOnEventScript", [&] { return RunOnEventScript(p, &c, &r); }, "1:[c]"},
        {"CallScriptFunctionArgs", [&] { return CallScriptFunctionArgs(&a, p, u"OnEvent", &r); }, "1:[a]"},
        {"CallScriptFunctionArgs none", [&] { return CallScriptFunctionArgs(nullptr, p, u"OnEvent", &r); }, "0:"},
    };
    for (auto& k : cases) {
        // Frees the previous result, and makes sure that a call which sets nothing cannot pass
        // with an old value.
        VariantClear(&r);
        EXPECT_TRUE(k.call()) << k.name;
        EXPECT_EQ(Text(r), k.expected) << k.name;
    }

    // CallScriptFunction takes its array as dispatch calls do: last first.
    VARIANT pair[2] = {Str(u"second"), Str(u"first")};
    VariantClear(&r);
    EXPECT_TRUE(CallScriptFunction(p, u"Pair", &r, pair, 2));
    EXPECT_EQ(Text(r), "first-second");
    // A function the script does not have makes the call fail.
    EXPECT_FALSE(CallScriptFunction(p, u"Missing", &r, pair, 2));

    // OnNotify runners, then what they left in the script's log.
    EXPECT_TRUE(e->CallOnNotify(&a, &b));
    EXPECT_TRUE(RunOnNotifyScriptText(p, u"t"));
    // A null first argument keeps its place and reaches the script as undefined, so the count is
    // still 2.
    EXPECT_TRUE(RunOnNotifyScriptArgs(p, nullptr, &b));
    EXPECT_TRUE(RunOnNotifyScriptArgs(p, &a, &b, &c));
    VariantClear(&r);
    ASSERT_TRUE(CallScriptFunctionArgs(nullptr, p, u"Last", &r));
    // Four calls through three different runners left their marks in one log, so they all ran in
    // the same cached script.
    EXPECT_EQ(Text(r), "N2:[a][2]N1:[t]N2:[undefined][2]N3:[a][2][c]");

    for (VARIANT* v : {&a, &b, &c, &r, &pair[0], &pair[1]})
        VariantClear(v);
}

TEST_F(Runners, BooleanResultsCountersAndShutDown)
{
    auto p = Write("bool.script", "function OnEvent(x) { return x > 3; }\nfunction DoCommand() {}\n"
                                  "function OnClick(t) { return t; }");
    HostScriptData* e = GetHostScriptData(p);
    ASSERT_NE(e, nullptr);
    VARIANT five = Int(5), one = Int(1);
    EXPECT_TRUE(e->CallOnEventBool(&five));
    EXPECT_FALSE(e->CallOnEventBool(&one));
    // An event call raises the script counter alone and a command raises the command counter
    // alone; the next checks show the reverse for RunDoCommand.
    EXPECT_EQ(rec.depthInBatch, 1);
    EXPECT_EQ(rec.commandDepthInBatch, 0);
    EXPECT_TRUE(RunDoCommand(p, 1, nullptr));
    EXPECT_EQ(rec.commandDepthInBatch, 1);
    EXPECT_EQ(rec.depthInBatch, 0);
    // Two event calls and one command, each in a batch of its own.
    EXPECT_EQ(rec.batches, 3);
    EXPECT_EQ(g_scriptCallDepth, 0);
    EXPECT_EQ(g_commandCallDepth, 0);
    // A handler that returns nothing convertible answers false.
    EXPECT_FALSE(RunOnClickScript(p, u"not a boolean"));
    EXPECT_TRUE(RunOnClickScript(p, u"1"));

    // From here the runners must refuse before they open a batch. The two OnClick calls above
    // raised the count from 3 to 5, and it has to stay there.
    rec.shutDown = true;
    EXPECT_FALSE(e->CallOnEventBool(&five));
    EXPECT_FALSE(RunDoCommand(p, 1, nullptr));
    // Even an entry that is already in the cache is no longer handed out.
    EXPECT_EQ(GetHostScriptData(p), nullptr);
    EXPECT_EQ(rec.batches, 5);
}

TEST_F(Runners, VBScriptHandlersRunFromTheCacheAgainAndAgain)
{
    // Written directly, because Write puts in a script tag without a language.
    std::ofstream(dir / "vb.script") << "!!script language = VBScript\n"
                                        "Function OnEvent(x)\n  OnEvent = x * 2\nEnd Function\n!!/script\n";
    auto p = Utf8ToUtf16((dir / "vb.script").string());
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 1; i <= 3; i++) {
        VARIANT a = Int(i), r;
        VariantInit(&r);
        ASSERT_TRUE(RunOnEventScript(p, &a, &r)) << Utf16ToUtf8(out);
        EXPECT_EQ(Text(r), std::to_string(2 * i));
        VariantClear(&r);
    }
    // Each reuse reconnects the engine without waiting for a report it already gave.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(2));
}

TEST_F(Runners, AnEntryUsedOnAnotherThreadRunsInACopyOfItsScript)
{
    auto p = Write("count.script", "var n = 0;\nfunction OnEvent() { return ++n; }");
    // The entry belongs to this thread's cache and is then used on a second thread as well.
    HostScriptData* e = GetHostScriptData(p);
    VARIANT r;
    VariantInit(&r);
    ASSERT_TRUE(e->CallOnEvent(&r));
    EXPECT_EQ(Text(r), "1");
    std::string other;
    std::thread([&] {
        // COM is set up per thread. The thread's script copies must be released before its
        // CoUninitialize, the same order as in TearDown.
        CoInitialize(nullptr);
        VARIANT x;
        VariantInit(&x);
        // A fresh copy: it has not counted the main thread's call.
        if (e->CallOnEvent(&x))
            other = Text(x);
        VariantClear(&x);
        ReleaseThreadScripts();
        CoUninitialize();
    }).join();
    EXPECT_EQ(other, "1");
    VariantClear(&r);
    // The other thread's call did not touch this instance: its n went from 1 to 2, not to 3.
    ASSERT_TRUE(e->CallOnEvent(&r));
    EXPECT_EQ(Text(r), "2");
    VariantClear(&r);
}

TEST_F(Runners, OnClickGivesBackWhatTheHandlerPutIntoTheAssociation)
{
    auto p = Write("click.script", "function OnClick(t, a) { if (t == 'set') { a.key = 'k'; a.value = 7; }"
                                   " return t == 'set'; }");
    // The old text shows whether the runner passes on what the caller had in its variables.
    std::u16string key = u"stale";
    int value = 0;
    EXPECT_TRUE(RunOnClickScript(p, u"set", &key, &value));
    EXPECT_EQ(key, u"k");
    EXPECT_EQ(value, 7);
    // The handler assigns nothing here, so the defaults of a new association come back, replacing
    // "k" and 7. The results are written although the handler answered false.
    EXPECT_FALSE(RunOnClickScript(p, u"other", &key, &value));
    EXPECT_EQ(key, u"");
    EXPECT_EQ(value, -1);
}

TEST_F(Runners, DoUpdateEnablesTheCommandUnlessTheHandlerDecides)
{
    auto quiet = Write("quiet.script", "function DoUpdate(ui) {}");
    auto off = Write("off.script", "function DoUpdate(ui) { ui.enable(false); }");
    TestCmdUI a, b;
    EXPECT_TRUE(RunDoUpdate(quiet, &a, u"menu", nullptr));
    // The handler did nothing and enabled started at -1, so the TRUE comes from the runner itself.
    EXPECT_EQ(a.enabled, TRUE);
    EXPECT_TRUE(RunDoUpdate(off, &b, u"menu", nullptr));
    // Once the handler has called enable, the runner must not overwrite its choice.
    EXPECT_EQ(b.enabled, FALSE);
}

TEST_F(Runners, DoCommandIsRecordedAsAValidScriptLine)
{
    // The quotes in the file name have to be escaped in the recorded line, or it would not parse
    // when the macro is run.
    auto p = Write("Cmd \"q\".script", "function DoCommand(n, v) {}");
    auto plain = Write("plain.script", "function Other() {}");
    const std::string sep = "/";
    struct Case {
        // The path is recorded relative to the tools folder, with a leading separator. A value of
        // 0 without text is left out, 7 is appended as ", 7", and text is written after the value
        // with its quotes and backslashes escaped.
        int value;
        const char16_t* text; // null: no argument
        std::string expected;
    } cases[] = {
        {0, nullptr, "\tRunDoCommand(\"" + sep + "Cmd \\\"q\\\".script\");\n"},
        {7, nullptr, "\tRunDoCommand(\"" + sep + "Cmd \\\"q\\\".script\", 7);\n"},
        {0, u"", "\tRunDoCommand(\"" + sep + "Cmd \\\"q\\\".script\");\n"},
        {3, u"say \"hi\"\\n", "\tRunDoCommand(\"" + sep + "Cmd \\\"q\\\".script\", 3, \"say \\\"hi\\\"\\\\n\");\n"},
    };
    rec.recording = true;
    for (auto& k : cases) {
        rec.macro.clear();
        VARIANT v = Str(k.text ? k.text : u"");
        // The last argument is the record flag; the call below that passes false for it must leave
        // no line.
        EXPECT_TRUE(RunDoCommand(p, k.value, k.text ? &v : nullptr, false, true));
        VariantClear(&v);
        ASSERT_EQ(rec.macro.size(), 1u);
        EXPECT_EQ(Utf16ToUtf8(rec.macro[0]), k.expected);
    }
    // Not recorded: without the record flag, or for an excluded file.
    rec.macro.clear();
    RunDoCommand(p, 1, nullptr, false, false);
    // Applies to the path, so the next call is not recorded although it asks for it.
    ExcludeFromMacroRecording(p);
    RunDoCommand(p, 1, nullptr, false, true);
    EXPECT_TRUE(rec.macro.empty());

    // No DoCommand: the dispatch was obtained, and tracing says so.
    rec.trace = true;
    // A missing DoCommand still counts as success; the trace line is the only sign of it.
    EXPECT_TRUE(RunDoCommand(plain, 0, nullptr));
    EXPECT_NE(Utf16ToUtf8(out).find("\" does not have a DoCommand() function\r\n"), std::string::npos)
        << Utf16ToUtf8(out);
}

// The running program sets no recording hooks: a script command run by the
// user goes to the program's own recorder, in order with what was typed,
// and not while the recording is paused.
TEST_F(Runners, DoCommandGoesToTheProgramsRecorderWithoutHooks)
{
    auto p = Write("Tool.script", "function DoCommand(n, v) {}");
    ScriptCallHooks h = GetScriptCallHooks();
    // Without these two hooks the runner has to ask the program's recorder, both whether it is
    // recording and where the line goes.
    h.macroRecording = nullptr;
    h.addMacroLine = nullptr;
    SetScriptCallHooks(h);
    // Starts a recording, which the Pop below ends and turns into text.
    CRecordMacro::Push();
    CRecordMacro::RecordChar(u'a');
    EXPECT_TRUE(RunDoCommand(p, 2, nullptr, false, true));
    // The command with 3 still runs but leaves no step, because the recorder is paused. The one
    // with 4 is left out for lack of the record flag.
    CRecordMacro::Pause(true);
    EXPECT_TRUE(RunDoCommand(p, 3, nullptr, false, true));
    CRecordMacro::Pause(false);
    EXPECT_TRUE(RunDoCommand(p, 4, nullptr, false, false));
    std::u16string macro, library;
    bool outermost = false;
    ASSERT_TRUE(CRecordMacro::Pop(macro, library, outermost));
    // The typed character comes before the command, in the order in which they happened.
    EXPECT_EQ(Utf16ToUtf8(macro), "\tInsert(\"a\");\n\tRunDoCommand(\"/Tool.script\", 2);\n");
    EXPECT_TRUE(rec.macro.empty());

    // A command that starts the recording is no step of it: replayed, it
    // would start the recording again (its script runs inside the edit batch).
    ScriptCallHooks starting = h;
    starting.beginEditBatch = [] { CRecordMacro::Push(); };
    SetScriptCallHooks(starting);
    EXPECT_TRUE(RunDoCommand(p, 5, nullptr, false, true));
    SetScriptCallHooks(h);
    // Pop succeeds only because the recording was really started inside the batch, so the check
    // after it is about a recording that exists.
    ASSERT_TRUE(CRecordMacro::Pop(macro, library, outermost));
    EXPECT_EQ(Utf16ToUtf8(macro), "");
}

} // namespace
