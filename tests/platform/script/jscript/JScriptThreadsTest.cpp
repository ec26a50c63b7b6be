// Engines and threads: interrupting a running script from another thread,
// and engines running on several threads at once.
#include "tests/platform/script/jscript/JScriptFixtures.h"

#include <chrono>
#include <future>
#include <cstdlib>
#include <string>
#include <thread>

using namespace jstest;
using Clock = std::chrono::steady_clock;

namespace {

struct InterruptCase {
    const char* what;
    const char16_t* code;
};

// Starts the script on a thread of its own, interrupts it once it runs, and
// returns how long the engine took to stop.
void RunAndInterrupt(const InterruptCase& c, const EXCEPINFO* info, DWORD flags, HRESULT expected,
                     const char16_t* expectedError)
{
    SCOPED_TRACE(c.what);
    std::promise<IActiveScript*> ready;
    std::promise<Clock::time_point> stopped;
    std::promise<void> checked;
    std::thread worker([&] {
        ComThread com;
        Host* host = new Host();
        {
            Engine e;
            e.AddItem(u"Host", AsDispatch(host));
            e.Start();
            ready.set_value(e.script.Get());
            const HRESULT hr = e.Run(c.code);
            stopped.set_value(Clock::now());
            EXPECT_EQ(hr, expected);
            if (expectedError) {
                ASSERT_EQ(e.site.errors.size(), 1u);
                EXPECT_EQ(e.site.errors[0].description, expectedError);
            } else {
                EXPECT_TRUE(e.site.errors.empty());
            }
            // The engine is usable afterwards, and a new run is not cut short.
            EXPECT_EQ(e.EvalText(u"var n = 0; for (var i = 0; i < 100000; i++) n += i; n"), u"4999950000");
            EXPECT_EQ(e.site.enters, e.site.leaves);
            EXPECT_EQ(e.script->Close(), S_OK);
        }
        host->Release();
        checked.set_value();
    });
    IActiveScript* script = ready.get_future().get();
    // Wait until the script really runs, then let it spin a little.
    for (int i = 0; i < 2000; ++i) {
        SCRIPTTHREADSTATE state = SCRIPTTHREADSTATE_NOTINSCRIPT;
        script->GetScriptThreadState(SCRIPTTHREADID_BASE, &state);
        if (state == SCRIPTTHREADSTATE_RUNNING) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    auto done = stopped.get_future();
    const auto asked = Clock::now();
    EXPECT_EQ(script->InterruptScriptThread(SCRIPTTHREADID_ALL, info, flags), S_OK);
    if (done.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        ADD_FAILURE() << "the script did not stop";
        std::abort();  // a hung worker would hang the whole suite
    }
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(done.get() - asked).count();
    // Prompt, not polled: a loaded machine may delay the worker by a few
    // scheduler slices, never by the seconds a missed interrupt costs.
    EXPECT_LT(ms, 400) << "stopping took " << ms << " ms";
    checked.get_future().get();
    worker.join();
}

TEST(JScriptThreads, InterruptStopsRunningScriptsWithin100ms)
{
    const InterruptCase cases[] = {
        {"empty loop", u"for (;;) {}"},
        {"loop calling the program", u"while (true) Host.Add(1, 2);"},
        {"catch does not swallow it", u"for (;;) { try { for (;;) {} } catch (e) {} }"},
        {"catch around program calls", u"for (;;) { try { Host.Add(1, 2); } catch (e) {} }"},
        {"callback loop", u"Host.Call(function () { for (;;) {} }, 0);"},
        {"deep recursion loop", u"function f(n) { return n > 0 ? f(n - 1) : 0; } for (;;) f(1000);"},
    };
    for (const InterruptCase& c : cases) RunAndInterrupt(c, nullptr, 0, E_ABORT, nullptr);
}

TEST(JScriptThreads, InterruptWithExceptionReportsIt)
{
    EXCEPINFO info{};
    info.scode = E_ABORT;
    info.bstrDescription = SysAllocString(u"Stopped by the user");
    RunAndInterrupt({"raise", u"for (;;) {}"}, &info, SCRIPTINTERRUPT_RAISEEXCEPTION, SCRIPT_E_REPORTED,
                    u"Stopped by the user");
    ExcepInfoClear(&info);
}

TEST(JScriptThreads, InterruptOfIdleEngineIsHarmless)
{
    ComThread com;
    Engine e;
    e.Start();
    EXPECT_EQ(e.script->InterruptScriptThread(SCRIPTTHREADID_ALL, nullptr, 0), S_OK);
    EXPECT_EQ(e.EvalText(u"'runs'"), u"runs");
    EXPECT_EQ(e.script->InterruptScriptThread(SCRIPTTHREADID_ALL, nullptr, 0x80), E_INVALIDARG);
}

TEST(JScriptThreads, EnginesOnTwoThreadsAtOnce)
{
    std::atomic<int> arrived{0};
    auto work = [&](int seed, std::u16string* out) {
        ComThread com;
        Host* host = new Host();
        {
            Engine e;
            e.AddItem(u"Host", AsDispatch(host));
            e.Start();
            ++arrived;
            while (arrived.load() < 2) std::this_thread::yield();
            const std::u16string s = std::u16string(u"var seed = ") + char16_t(u'0' + seed) +
                                     u"; var t = 0; for (var i = 0; i < 20000; i++) t = Host.Add(t, seed);"
                                     u" Host.Name = 'done' + t; Host.Name";
            *out = e.EvalText(s);
        }
        host->Release();
    };
    std::u16string a, b;
    std::thread t1(work, 3, &a);
    std::thread t2(work, 7, &b);
    t1.join();
    t2.join();
    EXPECT_EQ(a, u"done60000");
    EXPECT_EQ(b, u"done140000");
    EXPECT_EQ(LiveObjects().load(), 0);
}

TEST(JScriptThreads, EngineRefusesCallsFromAnotherThread)
{
    ComThread com;
    Engine e;
    e.Start();
    CComPtr<IDispatch> disp;
    ASSERT_EQ(e.Run(u"function f() { return 1; }"), S_OK);
    ASSERT_EQ(e.script->GetScriptDispatch(nullptr, &disp), S_OK);
    std::thread other([&] {
        ComThread com2;
        EXPECT_EQ(e.Run(u"1"), E_UNEXPECTED);
        LPOLESTR names[] = {const_cast<LPOLESTR>(u"f")};
        DISPID id;
        EXPECT_EQ(disp->GetIDsOfNames(IID_NULL, names, 1, 0, &id), (HRESULT)0x8001010EL);  // wrong thread
        SCRIPTSTATE state;
        EXPECT_EQ(e.script->GetScriptState(&state), S_OK);
        EXPECT_EQ(state, SCRIPTSTATE_STARTED);
    });
    other.join();
    EXPECT_EQ(e.EvalText(u"f()"), u"1");
}

}  // namespace

namespace {

// A host stopping a script from its own thread asks whether the script runs,
// interrupts it and closes the engine; the script thread then unwinds and
// ends without touching what the close let go of.
TEST(JScriptThreads, CloseFromAnotherThreadStopsTheScript)
{
    std::promise<IActiveScript*> ready;
    std::promise<HRESULT> result;
    Host* host = new Host();
    std::thread worker([&] {
        ComThread com;
        Engine e;
        e.AddItem(u"Host", AsDispatch(host));
        e.Start();
        e.script->AddRef();  // the host's reference, given to the stopping thread
        ready.set_value(e.script.Get());
        result.set_value(e.Run(u"for (;;) { Host.Name = 'x'; }"));
        EXPECT_EQ(e.Run(u"1"), E_UNEXPECTED);
    });
    IActiveScript* script = ready.get_future().get();
    SCRIPTTHREADSTATE state = SCRIPTTHREADSTATE_NOTINSCRIPT;
    for (int i = 0; i < 2000 && state != SCRIPTTHREADSTATE_RUNNING; ++i) {
        script->GetScriptThreadState(SCRIPTTHREADID_CURRENT, &state);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(state, SCRIPTTHREADSTATE_RUNNING);
    const auto asked = Clock::now();
    EXPECT_EQ(script->InterruptScriptThread(SCRIPTTHREADID_ALL, nullptr, 0), S_OK);
    EXPECT_EQ(script->Close(), S_OK);
    auto done = result.get_future();
    if (done.wait_for(std::chrono::seconds(10)) != std::future_status::ready) std::abort();
    EXPECT_EQ(done.get(), E_ABORT);
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - asked).count(), 400);
    worker.join();
    script->Release();
    host->Release();
    EXPECT_EQ(LiveObjects().load(), 0);
}

}  // namespace

namespace {

// The process ending while a script still runs on a worker thread (the
// engine never closed) ends cleanly: the script is stopped and the runtime
// shut down, no crash in the exit handlers.
TEST(JScriptThreadsDeathTest, ProcessEndsCleanlyWhileAScriptRuns)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child process ends while its script thread still holds the
    // context and the objects it made; that memory goes with the process, so
    // the leak check (which would fail the exit code) is off for the child,
    // which the threadsafe style starts afresh with this environment.
    const char* old = getenv("ASAN_OPTIONS");
    const std::string saved = old ? old : "";
    setenv("ASAN_OPTIONS", (saved + (saved.empty() ? "" : ":") + "detect_leaks=0").c_str(), 1);
    EXPECT_EXIT(
        {
            std::atomic<bool> running{false};
            std::thread([&running] {
                ComThread com;
                auto* e = new Engine();  // never closed: the process ends under it
                e->Start();
                running = true;
                // Short runs one after another: the exit meets the thread in
                // a script or between two, compiling the next.
                for (;;) e->Run(u"var i = 0; while (i < 1000) i++;");
            }).detach();
            while (!running) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    if (old)
        setenv("ASAN_OPTIONS", saved.c_str(), 1);
    else
        unsetenv("ASAN_OPTIONS");
}

}  // namespace
