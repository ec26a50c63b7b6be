/*
 * Exercises script files end to end: text with "!!" tags is written to a temporary folder, loaded,
 * and then run on the calling thread through Start or on a worker through RunAsync. The ScriptHost
 * fixture supplies the folder, the captured output and a ProgObject, which scripts call as Prog
 * and which keeps the values they report. A worker test follows a fixed order: Load, RunAsync,
 * which takes the script over, WaitForScriptThreads, and then the checks. The reported values and
 * the output are shared between worker and test thread, so a mutex guards each. Two tests put
 * their own factory in place of the JScript engine, and the last two call the decoder and the
 * parser directly, without the fixture.
 */
#include "scripting/CXParseScript.h"
#include "scripting/CXScript.h"
#include "scripting/HostScriptData.h"

#include "app/shell/AppFolders.h"
#include "app/shared/OutputLines.h"
#include "platform/base/utf.h"
#include "app/shared/AppServices.h"
#include "app/shared/ScriptParams.h"
#include "platform/com/DispatchObject.h"
#include "platform/com/EnumVariant.h"
#include "platform/com/objbase.h"
#include "platform/win/winuser.h"
#include "platform/script/ScriptEngines.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

namespace fs = std::filesystem;
using vesk::Utf16ToUtf8;
using vesk::Utf8ToUtf16;

namespace {

// The edit batches open now, as the program's batch hooks count them.
std::atomic<int> g_batchDepth{0};
// Counts openings and is not lowered when a batch closes, so it tells two batches in a row from
// one, which the depth alone cannot.
std::atomic<int> g_batchesOpened{0};

// A program object the scripts reach as the named item "Prog".
class ProgObject : public DispatchObject {
public:
    // The handlers run on whichever thread the script runs on, usually a worker, while the test
    // thread polls or reads the same members.
    ProgObject()
    {
        Table()
            .Method(u"Report", 1, VT_EMPTY, {DispParam{VT_VARIANT}},
                    [this](DispCall& c) {
                        // The caller's argument belongs to the call, so a deep copy is kept.
                        // VariantInit has to come first because VariantCopy clears its destination
                        // before writing.
                        std::lock_guard lock(m);
                        VARIANT v;
                        VariantInit(&v);
                        VariantCopy(&v, &c.Arg(0));
                        // The vector takes the raw VARIANT bits and with them the ownership of a
                        // string or object inside; the destructor frees it.
                        got.push_back(v);
                    })
            .Method(u"Get", 2, VT_VARIANT, {DispParam{VT_I4}},
                    [](DispCall& c) {
                        // Gives back a different VARIANT type for each index, so that one loop in
                        // a script can check how the engine converts them. Indexes 0 to 3 are
                        // numeric, 4 is a boolean, and the rest fall to the string.
                        VARIANT& r = c.Result();
                        VariantInit(&r);
                        switch (c.Arg(0).lVal) {
                        case 0: V_VT(&r) = VT_I2; r.iVal = -7; break;
                        case 1: V_VT(&r) = VT_R4; r.fltVal = 0.5f; break;
                        // A currency value is an integer scaled by 10000, so 25000 stands for
                        // 25000 / 10000.
                        case 2: V_VT(&r) = VT_CY; r.cyVal.int64 = 25000; break; // 2.5
                        case 3: V_VT(&r) = VT_UI1; r.bVal = 200; break;
                        case 4: V_VT(&r) = VT_BOOL; r.boolVal = VARIANT_FALSE; break;
                        // The string is newly allocated and passes to the caller with the result.
                        default: V_VT(&r) = VT_BSTR; r.bstrVal = SysAllocString(u"text"); break;
                        }
                    })
            .Method(u"Started", 3, VT_EMPTY, {}, [this](DispCall&) { started = true; })
            .Method(u"Fail", 4, VT_EMPTY, {}, [](DispCall&) { throw DispatchException(1000, u"Member refused"); })
            .Method(u"MakeWindow", 5, VT_EMPTY, {}, [this](DispCall&) {
                // The window has no parent and belongs to the thread that runs the script. Nothing
                // here destroys it, so whether it is still there afterwards depends on the host.
                window = ::CreateWindowEx(0, u"STATIC", u"left open", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                          nullptr, nullptr);
            })
            .Method(u"BatchDepth", 6, VT_I4, {}, [](DispCall& c) { c.Return(static_cast<LONG>(g_batchDepth.load())); });
    }
    ~ProgObject() override
    {
        // Frees what the Report handler copied. No script may still be calling at this point,
        // since the list is walked without the lock.
        for (auto& v : got)
            VariantClear(&v);
    }
    // Guards got, which a worker appends to and the test thread reads.
    std::mutex m;
    std::vector<VARIANT> got;
    std::atomic<bool> started{false};
    // Keeps the handle value even after the window itself is gone, so a test can ask IsWindow
    // about it later.
    std::atomic<HWND> window{nullptr};
};

// A program collection of strings: Count, Item(i) as default, _NewEnum.
class Names : public DispatchObject {
public:
    std::vector<std::u16string> names{u"alpha", u"beta", u"gamma"};
    Names()
    {
        Table()
            .Property(u"Count", 1, VT_I4, [this](DispCall& c) { c.Return(static_cast<LONG>(names.size())); })
            .Property(u"Item", DISPID_VALUE, VT_BSTR, [this](DispCall& c) { c.Return(names.at(c.ArgI4(0))); }, {},
                      {DispParam{VT_I4}})
            .Method(u"_NewEnum", DISPID_NEWENUM, VT_UNKNOWN, {}, [this](DispCall& c) {
                // The enumerator gets a snapshot of the names, so a walk in progress does not
                // depend on the vector.
                std::vector<VARIANT> items;
                for (const auto& n : names) {
                    VARIANT v;
                    VariantInit(&v);
                    V_VT(&v) = VT_BSTR;
                    // Allocated with an explicit length. The strings go with the moved vector, so
                    // they are not freed here.
                    v.bstrVal = SysAllocStringLen(n.data(), static_cast<UINT>(n.size()));
                    items.push_back(v);
                }
                IEnumVARIANT* e = nullptr;
                CreateEnumVariant(std::move(items), &e);
                c.Return(static_cast<IUnknown*>(e));
                // Drops the reference from CreateEnumVariant, and does so after Return has been
                // given the pointer. Releasing first could destroy the enumerator before it
                // becomes the result.
                e->Release();
            });
    }
};

// Fixture for tests that load and run scripts. SetUp prepares COM, a folder for the script files,
// the output sink and the Prog object; TearDown undoes this once the workers are idle.
class ScriptHost : public ::testing::Test {
protected:
    void SetUp() override
    {
        CoInitialize(nullptr);
        // Process id and test name together keep test processes running side by side, and tests
        // within one process, out of each other's files.
        dir = fs::temp_directory_path() / ("vesk_scripthost_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
        // Includes such as "lib.script" are written without a folder, and the tools path is
        // pointed at the folder that holds them.
        g_toolsPath = CString(Utf8ToUtf16(dir.string()).c_str());
        // A worker can report output while the test thread reads it, hence the lock. The newline
        // added after each request lets tests look for whole lines.
        SetOutputSink([this](const OutputRequest& r, WPARAM) {
            std::lock_guard lock(outLock);
            out += std::u16string(static_cast<LPCTSTR>(r.text));
            out += u"\n";
        });
        // The fixture owns the initial reference and gives it up in TearDown.
        prog = new ProgObject();
    }
    void TearDown() override
    {
        // Must come first: a worker still running could call the sink, which captures this
        // fixture, or use prog after its release.
        EXPECT_TRUE(WaitForScriptThreads(5000));
        SetOutputSink(nullptr);
        prog->Release();
        fs::remove_all(dir);
        CoUninitialize();
    }
    // Binary mode keeps "\n" and "\r\n" exactly as the test wrote them. The temporary stream is
    // closed at the end of its statement, so the file is complete before its path is returned.
    std::u16string Write(const std::string& name, const std::string& text)
    {
        std::ofstream(dir / name, std::ios::binary) << text;
        return Utf8ToUtf16((dir / name).string());
    }
    std::string Output()
    {
        // Returns a converted copy made under the lock, so the caller can search it while a worker
        // goes on writing.
        std::lock_guard lock(outLock);
        return Utf16ToUtf8(out);
    }
    CXScriptPtr NewScript()
    {
        // The qualifier is needed: without it the call would find this member again and recurse
        // without end.
        auto s = ::NewScript();
        s->AddNamedObject(u"Prog", prog);
        return s;
    }
    // Polls about once a millisecond. The condition is tested before the deadline, so it is looked
    // at at least once, even with a limit of 0. A timeout gives false, which callers assert on.
    bool WaitFor(const std::function<bool()>& done, int ms = 5000)
    {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    fs::path dir;
    std::mutex outLock;
    // Guarded by outLock.
    std::u16string out;
    ProgObject* prog = nullptr;
};

TEST_F(ScriptHost, ScriptWithIncludesRunsOnWorkerAndPassesValuesBothWays)
{
    // The function twice exists just in the included file, so the reported 42 proves that included
    // code and main code share one script.
    Write("lib.script", "!!script\nfunction twice(x) { return x * 2; }\n!!/script\n");
    auto path = Write("main.script",
                      "!!include lib.script\n"
                      "!!script language = jscript\n"
                      "function DoCommand(n, v) {\n"
                      "  Prog.Report(twice(n)); Prog.Report(v); Prog.Report(true); Prog.Report(1.25);\n"
                      "  Prog.Report(null);\n"
                      "  for (var i = 0; i < 6; i++) Prog.Report(Prog.Get(i));\n"
                      "}\n"
                      "!!/script\n");
    auto s = NewScript();
    ASSERT_TRUE(s->Load(path)) << Output();
    VARIANT arg;
    VariantInit(&arg);
    V_VT(&arg) = VT_BSTR;
    arg.bstrVal = SysAllocString(u"arg");
    ASSERT_TRUE(CXScript::RunAsync(std::move(s), u"", 21, &arg));
    // The argument is freed while the worker may not have read it yet. That g[1] still holds "arg"
    // below shows that the run works on its own copy.
    VariantClear(&arg);
    // The values may be checked only after the worker has finished; before that the list could
    // still grow.
    ASSERT_TRUE(WaitForScriptThreads(5000));
    EXPECT_EQ(Output(), "");

    std::lock_guard lock(prog->m);
    // Four reports on the first line of the script, one null, and six from the loop: 4 + 1 + 6 =
    // 11.
    ASSERT_EQ(prog->got.size(), 11u);
    auto& g = prog->got;
    VARIANT n;
    VariantInit(&n);
    // An engine may hand over a script number as an integer or as a double, so it is converted
    // before the comparison: 21 * 2 = 42.
    ASSERT_EQ(VariantChangeType(&n, &g[0], 0, VT_I4), S_OK);
    EXPECT_EQ(n.lVal, 42);
    EXPECT_EQ(V_VT(&g[1]), VT_BSTR);
    EXPECT_EQ(std::u16string(g[1].bstrVal), u"arg");
    EXPECT_EQ(V_VT(&g[2]), VT_BOOL);
    EXPECT_EQ(g[2].boolVal, VARIANT_TRUE);
    EXPECT_EQ(V_VT(&g[3]), VT_R8);
    EXPECT_EQ(g[3].dblVal, 1.25);
    // A script null arrives as VT_NULL, which is not the same as the VT_EMPTY of an undefined
    // value.
    EXPECT_EQ(V_VT(&g[4]), VT_NULL);
    // What Prog.Get(0) to Prog.Get(3) gave, after the trip into the script and back. They follow
    // five earlier reports, so they sit at indexes 5 to 8, with the boolean at 9 and the string at
    // 10.
    const double numbers[] = {-7, 0.5, 2.5, 200};
    for (int i = 0; i < 4; i++) {
        VARIANT d;
        VariantInit(&d);
        ASSERT_EQ(VariantChangeType(&d, &g[5 + i], 0, VT_R8), S_OK) << i;
        EXPECT_EQ(d.dblVal, numbers[i]) << i;
    }
    EXPECT_EQ(V_VT(&g[9]), VT_BOOL);
    EXPECT_EQ(g[9].boolVal, VARIANT_FALSE);
    EXPECT_EQ(V_VT(&g[10]), VT_BSTR);
}

TEST_F(ScriptHost, WorkerWalksAProgramCollectionAndReachesHostAndApplication)
{
    // Here the loop over a program collection yields its items, not indexes or member names. The
    // function lives in the included file and receives the collection as an argument.
    Write("lib.script", "!!script\nfunction walk(c) { var s = []; for (var x in c) s.push(x); return s.join(','); }\n"
                        "!!/script\n");
    auto path = Write("walk.script", "!!param width = 20\n!!data block\nline one\n!!/data\n"
                                     "!!include lib.script\n!!script\nfunction DoCommand(n, v) {\n"
                                     "  Prog.Report(walk(Items));\n"
                                     "  var s = []; for (var en = new Enumerator(Items); !en.atEnd(); en.moveNext())"
                                     " s.push(en.item().toUpperCase());\n"
                                     "  Prog.Report(s.join(','));\n"
                                     "  Prog.Report(Host.type + ' ' + getParameter('width') + ' ' + getData('block'));\n"
                                     "  Prog.Report(Application.type);\n"
                                     "}\n!!/script\n");
    // The test keeps its own reference until the worker has finished, and releases it only after
    // the wait below.
    auto* items = new Names();
    auto s = NewScript();
    s->AddNamedObject(u"Items", items);
    ASSERT_TRUE(s->Load(path)) << Output();
    ASSERT_TRUE(CXScript::RunAsync(std::move(s), u"", 0, nullptr));
    ASSERT_TRUE(WaitForScriptThreads(5000));
    items->Release();
    EXPECT_EQ(Output(), "");
    std::lock_guard lock(prog->m);
    ASSERT_EQ(prog->got.size(), 4u);
    // The third text joins the host's type, the param value 20 and the data block. The block's
    // line was written with "\n" and comes back ending in "\r\n".
    const char16_t* expected[] = {u"alpha,beta,gamma", u"ALPHA,BETA,GAMMA", u"Host 20 line one\r\n", u"Application"};
    for (int i = 0; i < 4; i++) {
        ASSERT_EQ(V_VT(&prog->got[i]), VT_BSTR) << i;
        EXPECT_EQ(std::u16string(prog->got[i].bstrVal), expected[i]) << i;
    }
}

// What an asynchronous run's function changes in the editors undoes as one
// step: the call runs inside one edit batch, closed when it returns, also
// when it fails.
TEST_F(ScriptHost, AnAsynchronousCallRunsInOneEditBatch)
{
    // The hooks are global to the process, so the previous set is kept and put back after the
    // runs.
    const ScriptCallHooks saved = GetScriptCallHooks();
    ScriptCallHooks hooks = saved;
    // Called from the worker, which is why the counters are atomic.
    hooks.beginEditBatch = [] {
        ++g_batchDepth;
        ++g_batchesOpened;
    };
    hooks.endEditBatch = [] { --g_batchDepth; };
    SetScriptCallHooks(hooks);
    // Reset because the counter is global and the check below expects the exact number.
    g_batchesOpened = 0;
    const auto ok = Write("ok.script", "!!script\nfunction DoCommand() { Prog.Report(Prog.BatchDepth()); }\n!!/script\n");
    // Reports the depth before failing, so that this run too leaves a value to check. The
    // exception from Fail then ends the function early.
    const auto bad = Write("bad.script", "!!script\nfunction DoCommand() { Prog.Report(Prog.BatchDepth()); Prog.Fail(); }\n"
                                         "!!/script\n");
    for (const auto& path : {ok, bad}) {
        auto s = NewScript();
        ASSERT_TRUE(s->Load(path)) << Output();
        ASSERT_TRUE(CXScript::RunAsync(std::move(s), u"", 0, nullptr));
        // One run ends before the next begins. With two at once the depth seen by a script could
        // be 2, and the check for 1 would fail.
        ASSERT_TRUE(WaitForScriptThreads(5000));
    }
    SetScriptCallHooks(saved);
    // One opening for each of the two scripts.
    EXPECT_EQ(g_batchesOpened.load(), 2);
    EXPECT_EQ(g_batchDepth.load(), 0) << "every batch was closed";
    std::lock_guard lock(prog->m);
    ASSERT_EQ(prog->got.size(), 2u);
    for (VARIANT& depth : prog->got) {
        ASSERT_EQ(V_VT(&depth), VT_I4);
        EXPECT_EQ(depth.lVal, 1) << "the function ran inside the batch";
    }
}

TEST_F(ScriptHost, ScriptIsAnAutomationObjectThatCanInterruptItself)
{
    auto path = Write("obj.script", "!!script\nfunction OnEvent() { return 1; }\n!!/script\n");
    auto s = NewScript();
    // FALSE asks for the pointer without a reference for the caller: there is no matching Release,
    // and the test calls AddRef itself before it lets the script go.
    IDispatch* d = s->GetIDispatch(FALSE);
    // The dispatch leads back to the very C++ object it was obtained from.
    EXPECT_EQ(DispatchToObject(d), s.get());
    LPOLESTR names[] = {const_cast<LPOLESTR>(u"TYPE"), const_cast<LPOLESTR>(u"interrupt")};
    DISPID ids[2];
    for (int i = 0; i < 2; i++)
        ASSERT_EQ(d->GetIDsOfNames(IID_NULL, &names[i], 1, 0x400, &ids[i]), S_OK) << i;
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    VARIANT r;
    VariantInit(&r);
    ASSERT_EQ(d->Invoke(ids[0], IID_NULL, 0x400, DISPATCH_PROPERTYGET, &none, &r, nullptr, nullptr), S_OK);
    EXPECT_EQ(std::u16string(r.bstrVal), u"Script");
    VariantClear(&r);
    // Without an engine there is nothing to stop: success.
    ASSERT_EQ(d->Invoke(ids[1], IID_NULL, 0x400, DISPATCH_METHOD, &none, &r, nullptr, nullptr), S_OK);
    EXPECT_EQ(r.boolVal, VARIANT_TRUE);
    // The file reader is one too.
    CXParseScript parser;
    IDispatch* pd = parser.GetIDispatch(FALSE);
    EXPECT_EQ(DispatchToObject(pd), &parser);
    DISPID typeId = 0;
    ASSERT_EQ(pd->GetIDsOfNames(IID_NULL, &names[0], 1, 0x400, &typeId), S_OK);
    ASSERT_EQ(pd->Invoke(typeId, IID_NULL, 0x400, DISPATCH_PROPERTYGET, &none, &r, nullptr, nullptr), S_OK);
    EXPECT_EQ(std::u16string(r.bstrVal), u"ParseScript");
    VariantClear(&r);

    // A holder of the dispatch keeps the script alive after its creator lets go.
    d->AddRef();
    ASSERT_TRUE(s->Load(path));
    // Drops the creator's hold. The Invoke below then reaches an object that is kept alive solely
    // by the reference taken on d.
    s.reset();
    ASSERT_EQ(d->Invoke(ids[0], IID_NULL, 0x400, DISPATCH_PROPERTYGET, &none, &r, nullptr, nullptr), S_OK);
    VariantClear(&r);
    d->Release();
}

TEST_F(ScriptHost, RunningScriptTakesMoreCodeAndAnswersForItsWindow)
{
    auto path = Write("more.script", "!!script\nvar base = 3;\n!!/script\n");
    auto s = NewScript();
    ASSERT_TRUE(s->Load(path));
    // Start runs the script on this thread, so its functions can be called here directly without a
    // worker.
    s->Start();
    // The new function sees the globals of the code already running: base is 3, so Added(2) gives
    // 6.
    ASSERT_TRUE(s->ParseText(u"function Added(x) { return x * base; }"));
    IDispatch* d = s->GetScriptDispatch();
    ASSERT_NE(d, nullptr);
    LPOLESTR name = const_cast<LPOLESTR>(u"Added");
    DISPID id = 0;
    ASSERT_EQ(d->GetIDsOfNames(IID_NULL, &name, 1, 0x400, &id), S_OK);
    VARIANT a, r;
    VariantInit(&a);
    VariantInit(&r);
    V_VT(&a) = VT_I4;
    a.lVal = 2;
    // One positional argument and no named ones.
    DISPPARAMS p{&a, nullptr, 1, 0};
    ASSERT_EQ(d->Invoke(id, IID_NULL, 0x400, DISPATCH_METHOD, &p, &r, nullptr, nullptr), S_OK);
    // Converted in place, because the product may come back as an integer or as a double.
    VariantChangeType(&r, &r, 0, VT_I4);
    EXPECT_EQ(r.lVal, 6);
    // GetScriptDispatch hands out a reference that the caller must release, unlike
    // GetIDispatch(FALSE).
    d->Release();
    // Text that does not parse gives false, and the error also goes to the output like one from a
    // file.
    EXPECT_FALSE(s->ParseText(u"function ("));
    EXPECT_NE(Output().find("Script Error"), std::string::npos) << Output();

    IActiveScriptSiteWindow* w = nullptr;
    ASSERT_EQ(s->QueryInterface(IID_IActiveScriptSiteWindow, reinterpret_cast<void**>(&w)), S_OK);
    // Starts as a value that is not null, so the check below proves that GetWindow wrote the null.
    HWND h = reinterpret_cast<HWND>(1);
    EXPECT_EQ(w->GetWindow(&h), S_OK);
    EXPECT_EQ(h, nullptr); // no main window in this test
    EXPECT_EQ(w->EnableModeless(FALSE), S_OK);
}

TEST_F(ScriptHost, WindowsARunLeavesOpenEndWithTheRun)
{
    auto path = Write("win.script", "!!script\nfunction DoCommand() { Prog.MakeWindow(); }\n!!/script\n");
    auto s = NewScript();
    ASSERT_TRUE(s->Load(path));
    ASSERT_TRUE(CXScript::RunAsync(std::move(s), u"", 0, nullptr));
    ASSERT_TRUE(WaitForScriptThreads(5000));
    // Makes sure that a window was really created. Otherwise the check after it would pass for a
    // handle that never existed.
    ASSERT_NE(prog->window.load(), nullptr) << Output();
    // The worker lives on for the next run, but the run's window went with the run.
    EXPECT_FALSE(::IsWindow(prog->window));
}

TEST_F(ScriptHost, HandlerResultDecidesTheOutcome)
{
    auto path = Write("ev.script", "!!script\nfunction OnEvent(x) { return x > 3; }\n!!/script\n");
    auto s = NewScript();
    ASSERT_TRUE(s->Load(path));
    s->Start();
    IDispatch* d = s->GetScriptDispatch();
    ASSERT_NE(d, nullptr);
    LPOLESTR name = const_cast<LPOLESTR>(u"OnEvent");
    DISPID id = 0;
    ASSERT_EQ(d->GetIDsOfNames(IID_NULL, &name, 1, 0x400, &id), S_OK);
    // One value on either side of the limit in the script: 1 > 3 is false and 5 > 3 is true.
    for (int x : {1, 5}) {
        VARIANT a, r;
        VariantInit(&a);
        VariantInit(&r);
        V_VT(&a) = VT_I4;
        a.lVal = x;
        DISPPARAMS p{&a, nullptr, 1, 0};
        ASSERT_EQ(d->Invoke(id, IID_NULL, 0x400, DISPATCH_METHOD, &p, &r, nullptr, nullptr), S_OK);
        // The handler's boolean must arrive as VT_BOOL, not as a number, so that it can be
        // compared with VARIANT_TRUE, which is -1.
        EXPECT_EQ(V_VT(&r), VT_BOOL);
        EXPECT_EQ(r.boolVal == VARIANT_TRUE, x > 3);
    }
    d->Release();
}

TEST_F(ScriptHost, ErrorInIncludedFileNamesThatFileAndLine)
{
    auto lib = Write("lib.script", "// lib\n!!script\nvar a = 1;\nfunction bad() { undefinedThing(); }\n!!/script\n");
    auto path = Write("main.script", "!!include lib.script\n!!script\nfunction DoCommand() { bad(); }\n!!/script\n");
    auto s = NewScript();
    ASSERT_TRUE(s->Load(path));
    ASSERT_TRUE(CXScript::RunAsync(std::move(s), u"", 0, nullptr));
    ASSERT_TRUE(WaitForScriptThreads(5000));
    std::string o = Output();
    EXPECT_NE(o.find(Utf16ToUtf8(lib)), std::string::npos) << o;
    // The quote that opens the searched text is the one that closes the file name, so the line
    // number is tied to that name.
    EXPECT_NE(o.find("\" Line 4: Script Error"), std::string::npos) << o;
    EXPECT_NE(o.find("Script Error"), std::string::npos) << o;
    // The calling file must not be named, although the run started there.
    EXPECT_EQ(o.find(Utf16ToUtf8(path)), std::string::npos) << o;
}

TEST_F(ScriptHost, ErrorLineExpandsTabsByTheFilesTabWidthUnderItsPointer)
{
    // Answers for the script extension alone and gives nullopt for others, meaning that no width
    // is known.
    AppServices::SetTabSizeHandler([](const CString& ext) -> std::optional<int> {
        if (ext == u".script")
            return 3;
        return std::nullopt;
    });
    auto path = Write("tabs.script", "!!script\nfunction f() {\n\t\tvar x = ;\n}\n!!/script\n");
    auto s = NewScript();
    ASSERT_TRUE(s->Load(path));
    // The syntax error appears here, when the engine parses the text; Load accepts the file.
    s->Start();
    // The handler is global. It can go now because the error line has already been written, with
    // its tabs expanded.
    AppServices::SetTabSizeHandler(nullptr);
    const std::string o = Output();
    // Two tabs of width 3 are six spaces; the pointer stands over the ';'.
    const std::string shown = "      var x = ;";
    // The ';' has six spaces and the eight characters of "var x = " before it, so it is at index
    // 14: fourteen dashes and then the "v". The pointer line is printed above the source line, so
    // the "v" points down at it.
    const std::string pointer = std::string(shown.find(';'), '-') + "v";
    EXPECT_NE(o.find("\" Line 3: Script Error"), std::string::npos) << o;
    EXPECT_NE(o.find("\n" + pointer + "\n" + shown), std::string::npos) << o;
}

TEST_F(ScriptHost, EndlessLoopIsStoppedByItsStopEntry)
{
    auto path = Write("loop.script", "!!script\nfunction DoCommand() { Prog.Started(); for (;;) {} }\n!!/script\n");
    auto s = NewScript();
    ASSERT_TRUE(s->Load(path));
    ASSERT_TRUE(CXScript::RunAsync(std::move(s), u"", 0, nullptr));
    // Stopping before the script has begun would test something else, so the test waits until the
    // function has reported in.
    ASSERT_TRUE(WaitFor([&] { return prog->started.load(); }));
    EXPECT_TRUE(IsScriptRunRegistered(path));

    // A second run of the same file while the first is registered does nothing.
    auto again = NewScript();
    ASSERT_TRUE(again->Load(path));
    // Runs are registered by path, so a second script object for the same file is refused as well.
    EXPECT_FALSE(CXScript::RunAsync(std::move(again), u"", 0, nullptr));

    auto t0 = std::chrono::steady_clock::now();
    ASSERT_TRUE(StopScriptRun(path));
    // The Stop returns once the run has ended.
    EXPECT_TRUE(WaitForScriptThreads(0));
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
    // The 100 ms target is measured by the script host benchmark; here a
    // busy test machine only has to show that the loop was cut short.
    EXPECT_LT(ms, 2000);
    EXPECT_FALSE(IsScriptRunRegistered(path));

    // The file runs again, and that run's entry is its own to end.
    prog->started = false;
    auto third = NewScript();
    ASSERT_TRUE(third->Load(path));
    ASSERT_TRUE(CXScript::RunAsync(std::move(third), u"", 0, nullptr));
    ASSERT_TRUE(WaitFor([&] { return prog->started.load(); }));
    EXPECT_TRUE(IsScriptRunRegistered(path));
    ASSERT_TRUE(StopScriptRun(path));
    EXPECT_TRUE(WaitForScriptThreads(0));
    EXPECT_NE(Output().find("Script terminated by user"), std::string::npos);
    // Nothing is reported as an error after the interrupt.
    EXPECT_EQ(Output().find("Script Error"), std::string::npos) << Output();
}

TEST_F(ScriptHost, DispatchException1000IsCatchableInTheScript)
{
    // Had Fail not thrown, "not thrown" would be reported and the count of two values would not
    // hold.
    auto path = Write("catch.script",
                      "!!script\nfunction DoCommand() {\n"
                      "  try { Prog.Fail(); Prog.Report('not thrown'); }\n"
                      "  catch (e) { Prog.Report(e.description); Prog.Report(e.number & 0xffff); }\n}\n!!/script\n");
    auto s = NewScript();
    ASSERT_TRUE(s->Load(path));
    ASSERT_TRUE(CXScript::RunAsync(std::move(s), u"", 0, nullptr));
    ASSERT_TRUE(WaitForScriptThreads(5000));
    std::lock_guard lock(prog->m);
    ASSERT_EQ(prog->got.size(), 2u) << Output();
    EXPECT_EQ(std::u16string(prog->got[0].bstrVal), u"Member refused");
    VARIANT n;
    VariantInit(&n);
    ASSERT_EQ(VariantChangeType(&n, &prog->got[1], 0, VT_I4), S_OK);
    // The script masks the error number with 0xffff, which leaves the 1000 passed to
    // DispatchException without the upper bits of the error code.
    EXPECT_EQ(n.lVal, 1000);
    // An exception the script catches is its own affair and produces no output.
    EXPECT_EQ(Output(), "");
}

TEST_F(ScriptHost, WorkerThatCannotStartGivesBackItsStopEntry)
{
    auto path = Write("w.script", "!!script\nfunction DoCommand() {}\n!!/script\n");
    auto s = NewScript();
    ASSERT_TRUE(s->Load(path));
    // Makes the start of a worker thread fail. RunAsync has then to undo the registration of the
    // path, or the file would count as running from then on.
    SetScriptThreadStarterForTest([] { return false; });
    EXPECT_FALSE(CXScript::RunAsync(std::move(s), u"", 0, nullptr));
    // Back to the normal starter, which the second run needs.
    SetScriptThreadStarterForTest(nullptr);
    EXPECT_FALSE(IsScriptRunRegistered(path));
    // The file can run again at once.
    auto t = NewScript();
    ASSERT_TRUE(t->Load(path));
    // TearDown waits for this run to finish.
    EXPECT_TRUE(CXScript::RunAsync(std::move(t), u"", 0, nullptr));
}

TEST_F(ScriptHost, BadScriptsGiveErrorLinesAndNeverHang)
{
    struct Case {
        const char* name;
        // A std::string, because the case with the long line is put together at run time: 4100
        // characters after the "// ".
        std::string text;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"syntax", "!!script\nfunction DoCommand( {\n!!/script\n", "Script Error"},
        {"missing include", "!!include nothere.script\n!!script\n!!/script\n", "is not a valid script file"},
        {"not a script include", "!!include util.js\n!!script\n!!/script\n", "\"util.js\" is not a valid script file"},
        {"unknown language", "!!script language = cobol\nx\n!!/script\n", "not recognized"},
        {"engine refuses php", "!!script language = php\nx\n!!/script\n", "Language \"php not recognized"},
        {"long line", "!!script\n// " + std::string(4100, 'x') + "\n!!/script\n", "Line too long."},
        {"missing end", "!!script\nvar a;\n", "Missing '/script' tag."},
        {"two script tags", "!!script\n!!/script\n!!script\n!!/script\n", ""},
        {"data without name", "!!data\n", "Data tag requires a name."},
        {"invalid utf-8", "!!script\nvar s = '\xe9\xff';\nfunction DoCommand() {}\n!!/script\n", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // The cases share the fixture's output, so it is emptied first; a message left by an
            // earlier case could otherwise satisfy a later one.
            std::lock_guard lock(outLock);
            out.clear();
        }
        // The same file is overwritten for each case, so a case must be done with it before the
        // next begins.
        auto path = Write("bad.script", c.text);
        auto s = NewScript();
        // Some faults are found while the file is read and others by the engine, so Start follows
        // only when Load succeeded and the message may come from either.
        if (s->Load(path))
            s->Start();
        // A case that names no message has passed when Load and Start have returned.
        if (*c.expected) {
            EXPECT_NE(Output().find(c.expected), std::string::npos) << Output();
        }
    }
}

TEST_F(ScriptHost, EngineThatCannotBeMadeIsReportedByItsKind)
{
    // Follows the COM rule for a failed creation: the out pointer is set to null and an error is
    // returned. This code is the 8007000e expected in the first message.
    const ScriptEngineFactory refuse = [](IActiveScript** out) {
        *out = nullptr;
        return E_OUTOFMEMORY;
    };
    // Registration holds for the whole process, so both names are unregistered at the end; tests
    // that follow need a working JScript engine.
    ASSERT_EQ(RegisterScriptEngine(u"JScript", refuse), S_OK);
    ASSERT_EQ(RegisterScriptEngine(u"VBScript", refuse), S_OK);
    struct Case {
        const char* file;
        const char* text;
        const char* expected;
    } cases[] = {
        {"tool.script", "!!script\n!!/script\n", "Cannot create a JScript instance. Try again (Error: 8007000e)\r\n"},
        {"onStartup.script", "!!script\n!!/script\n",
         "The attempt to execute the onStartup script automatically was not successful"},
        {"vb.script", "!!script language = VBScript\n!!/script\n",
         "Language \"VBScript is not available on this machine"},
        {"pl.script", "!!script language = perl\n!!/script\n", "Cannot create a perl script instance\r\n"},
    };
    for (auto& k : cases) {
        {
            std::lock_guard lock(outLock);
            out.clear();
        }
        auto s = NewScript();
        // Loading has to succeed without an engine. The failure shows after Start, as a message
        // and a null script dispatch.
        ASSERT_TRUE(s->Load(Write(k.file, k.text))) << k.file;
        s->Start();
        EXPECT_EQ(s->GetScriptDispatch(), nullptr) << k.file;
        EXPECT_NE(Output().find(k.expected), std::string::npos) << k.file << ": " << Output();
    }
    UnregisterScriptEngine(u"JScript");
    UnregisterScriptEngine(u"VBScript");
}

// An engine that reports the connected state only when the thread dispatches
// the message it posts for that, as an engine with work to do first would.
class LateEngine final : public IActiveScript, public IActiveScriptParse {
public:
    // A private message number in the range that begins at WM_APP, which carries the engine's
    // address in its LPARAM.
    static constexpr UINT kConnect = WM_APP + 7;
    // Tells the test whether the connect message was dispatched. It is static so that it can be
    // read without access to the engine the host created.
    static inline std::atomic<bool> reported{false};
    explicit LateEngine(HWND w) : window_(w) {}
    // Both bases derive from IUnknown, so the cast has to name one of them. IUnknown is answered
    // with the IActiveScript pointer each time, as COM identity requires.
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IUnknown || riid == IID_IActiveScript)
            *ppv = static_cast<IActiveScript*>(this);
        else if (riid == IID_IActiveScriptParse)
            *ppv = static_cast<IActiveScriptParse*>(this);
        else
            return (*ppv = nullptr), E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override
    {
        // The count is copied first, because refs_ must not be read once the object has deleted
        // itself.
        const ULONG left = --refs_;
        if (!left)
            delete this;
        return left;
    }
    HRESULT SetScriptSite(IActiveScriptSite* site) override
    {
        // Kept without a reference; Close clears it, so a message handled later does not call a
        // site that may be gone.
        site_ = site;
        return S_OK;
    }
    HRESULT GetScriptSite(REFIID, void**) override { return E_NOTIMPL; }
    // The connected state is announced by a posted message, not by a direct call, so a caller that
    // does not dispatch messages does not hear of it. Other states are accepted in silence.
    HRESULT SetScriptState(SCRIPTSTATE state) override
    {
        if (state == SCRIPTSTATE_CONNECTED)
            ::PostMessage(window_, kConnect, 0, reinterpret_cast<LPARAM>(this));
        return S_OK;
    }
    // Answers "initialized" whatever has happened, so the connection can be learned only from
    // OnStateChange.
    HRESULT GetScriptState(SCRIPTSTATE* state) override
    {
        *state = SCRIPTSTATE_INITIALIZED;
        return S_OK;
    }
    HRESULT Close() override
    {
        site_ = nullptr;
        return S_OK;
    }
    HRESULT AddNamedItem(LPCOLESTR, DWORD) override { return S_OK; }
    HRESULT AddTypeLib(REFGUID, DWORD, DWORD, DWORD) override { return E_NOTIMPL; }
    HRESULT GetScriptDispatch(LPCOLESTR, IDispatch**) override { return E_NOTIMPL; }
    HRESULT GetCurrentScriptThreadID(SCRIPTTHREADID*) override { return E_NOTIMPL; }
    HRESULT GetScriptThreadID(DWORD, SCRIPTTHREADID*) override { return E_NOTIMPL; }
    HRESULT GetScriptThreadState(SCRIPTTHREADID, SCRIPTTHREADSTATE* state) override
    {
        *state = SCRIPTTHREADSTATE_NOTINSCRIPT;
        return S_OK;
    }
    HRESULT InterruptScriptThread(SCRIPTTHREADID, const EXCEPINFO*, DWORD) override { return S_OK; }
    HRESULT Clone(IActiveScript**) override { return E_NOTIMPL; }
    HRESULT InitNew() override { return S_OK; }
    HRESULT AddScriptlet(LPCOLESTR, LPCOLESTR, LPCOLESTR, LPCOLESTR, LPCOLESTR, LPCOLESTR, DWORD_PTR, ULONG, DWORD,
                         BSTR*, EXCEPINFO*) override
    {
        return E_NOTIMPL;
    }
    // Accepts the text without running it, so the start depends on nothing but the state report.
    HRESULT ParseScriptText(LPCOLESTR, LPCOLESTR, IUnknown*, LPCOLESTR, DWORD_PTR, ULONG, DWORD, VARIANT*,
                            EXCEPINFO*) override
    {
        return S_OK;
    }
    static LRESULT CALLBACK WndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
    {
        if (msg == kConnect) {
            auto* engine = reinterpret_cast<LateEngine*>(lp);
            // The site is missing before SetScriptSite and after Close; the flag is set even then,
            // since it records the dispatch and not the report.
            if (engine->site_)
                engine->site_->OnStateChange(SCRIPTSTATE_CONNECTED);
            reported = true;
            return 0;
        }
        return ::DefWindowProc(hwnd, msg, wp, lp);
    }

private:
    // Private, so that the object can be destroyed only through Release.
    ~LateEngine() = default;
    HWND window_;
    IActiveScriptSite* site_ = nullptr;
    // Begins at 1: that is the reference the factory hands out with the pointer.
    std::atomic<ULONG> refs_{1};
};

TEST_F(ScriptHost, StartingDispatchesTheThreadsMessagesUntilTheEngineIsConnected)
{
    WNDCLASS wc{};
    wc.lpfnWndProc = LateEngine::WndProc;
    wc.lpszClassName = u"VeskLateEngineTest";
    ::RegisterClass(&wc);
    // Static so that the factory lambda below can name it without a capture.
    static HWND window;
    // A message-only window is enough. It belongs to this thread, so the engine's message lands in
    // the queue that Start may or may not pump.
    window = ::CreateWindowEx(0, u"VeskLateEngineTest", u"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(RegisterScriptEngine(u"JScript",
                                   [](IActiveScript** out) {
                                       *out = new LateEngine(window);
                                       return S_OK;
                                   }),
              S_OK);
    auto path = Write("late.script", "!!script\nvar a;\n!!/script\n");
    // The first round serves the message during Start, the second leaves it in the queue; both
    // have to return quickly.
    for (bool pump : {true, false}) {
        LateEngine::reported = false;
        g_pumpWhileStarting = pump;
        auto s = NewScript();
        ASSERT_TRUE(s->Load(path));
        const auto t0 = std::chrono::steady_clock::now();
        s->Start();
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
        // Pumping, the engine's message is served and the wait ends with it;
        // without, waiting input ends each of the waits at once.
        EXPECT_EQ(LateEngine::reported.load(), pump);
        EXPECT_LT(ms, 2000) << pump;
        s->Close();
        MSG m;
        // Messages are removed but not dispatched. In the round without pumping the connect
        // message is still queued and carries a bare pointer to the engine, which must not be
        // followed after the script is gone.
        while (::PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
        }
    }
    // The switch is global, and the round before left it off.
    g_pumpWhileStarting = true;
    UnregisterScriptEngine(u"JScript");
    ::DestroyWindow(window);
}

TEST_F(ScriptHost, IncludeCycleIsReportedNotFollowed)
{
    Write("a.script", "!!include b.script\n!!script\n!!/script\n");
    Write("b.script", "!!include a.script\n!!script\n!!/script\n");
    // The cycle does not pass through the top file: top includes a, a includes b, and b includes a
    // again. A check against the first file alone would miss it.
    auto path = Write("top.script", "!!include a.script\n!!script\n!!/script\n");
    auto s = NewScript();
    // The cycle is found while loading, so no engine has to be started.
    EXPECT_FALSE(s->Load(path));
    EXPECT_NE(Output().find("includes itself"), std::string::npos) << Output();
}

TEST(ScriptText, DecodedAsUtf8WhenMarkedOrValidElseInTheSystemCodePage)
{
    // The literal is split because a hex escape takes in as many hex digits as follow, and the "a"
    // would become part of the last byte. The mark itself is not part of the decoded text.
    EXPECT_EQ(DecodeScriptBytes("\xEF\xBB\xBF" "a\xC3\xA9"), u"a\u00e9");
    EXPECT_EQ(DecodeScriptBytes("a\xC3\xA9"), u"a\u00e9");
    // E9 announces a sequence of three bytes in UTF-8, but nothing follows it, so the text is not
    // valid and the code page is used. What that makes of the byte varies from system to system,
    // so just the first character is compared.
    std::u16string acp = DecodeScriptBytes("a\xE9");
    ASSERT_FALSE(acp.empty());
    EXPECT_EQ(acp[0], u'a');
}

TEST(ScriptFile, TagsIncludesAndUnitsFollowTheFileFormat)
{
    fs::path d = fs::temp_directory_path() / ("vesk_parse_" + std::to_string(::getpid()));
    fs::create_directories(d);
    // The fixture is not used here, so the test points the include folder at its own directory.
    g_toolsPath = CString(Utf8ToUtf16(d.string()).c_str());
    // The last line has no line break, so the end tag must also be recognized at the end of the
    // file.
    std::ofstream(d / "b.script", std::ios::binary) << "!!script\nb();\n!!/script";
    std::ofstream(d / "a.script", std::ios::binary) << "!!include b.script\n!!script\na();\n!!/script\n";
    std::ofstream(d / "m.script", std::ios::binary)
        << "!!include 'a.script'\n!!param width = 20\n!!data Block\nline\n!!/data\n!!Script\nm1\r\nm2\n!!/Script\n";
    CXParseScript p;
    // The file mixes forms on purpose of the format: a quoted include name, "!!Script" with a
    // capital letter, and both kinds of line end.
    ASSERT_TRUE(p.Parse(Utf8ToUtf16((d / "m.script").string()), nullptr));
    EXPECT_EQ(p.StartLine, 7);
    EXPECT_EQ(p.Language, u"");
    // Both line ends come out as "\r\n", whichever of the two the file had.
    EXPECT_EQ(p.ScriptText, u"m1\r\nm2\r\n");
    EXPECT_EQ(p.Params[u"width"], u"20");
    EXPECT_EQ(p.Data[u"Block"], u"line\r\n");
    // An include is listed under the file that names it: a.script is under m.script, and b.script
    // under a.script.
    ASSERT_EQ(p.Includes.size(), 1u);
    ASSERT_EQ(p.Includes[0]->Includes.size(), 1u);
    EXPECT_EQ(p.Includes[0]->Includes[0]->ScriptText, u"b();\r\n");

    // A language tag after the closed script block must not make the parse fail.
    std::ofstream(d / "l.script", std::ios::binary) << "!!script language=vbscript\n!!/script\n!!language=vbscript\n";
    CXParseScript l;
    ASSERT_TRUE(l.Parse(Utf8ToUtf16((d / "l.script").string()), nullptr));
    EXPECT_EQ(l.Language, u"vbscript");
    fs::remove_all(d);
}

} // namespace
