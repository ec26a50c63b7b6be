// Pooled script workers: a run after another reuses the idle worker and its
// context, runs at the same time get workers of their own, and idle workers
// end after their timeout.
#include "tests/platform/script/jscript/JScriptFixtures.h"

#include "platform/base/thread.h"
#include "platform/script/ScriptThreads.h"
#include "platform/script/jscript/JsRuntime.h"

#include <chrono>
#include <future>
#include <set>
#include <thread>

using namespace jstest;
using vesk::script::IdleScriptThreads;
using vesk::script::RunOnScriptThread;
using vesk::script::SetScriptThreadIdleTimeout;

namespace {

bool WaitUntil(const std::function<bool()>& done, int ms = 5000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// One engine run on the calling thread: the value of `expr` as text.
std::u16string EvalOnce(const std::u16string& expr)
{
    ComThread com;
    Engine e;
    e.Start();
    return e.EvalText(expr);
}

}  // namespace

TEST(ScriptThreads, RunAfterRunReusesTheIdleWorkerAndItsEngineStillWorks)
{
    SetScriptThreadIdleTimeout(30000);
    const int idleBefore = IdleScriptThreads();
    std::promise<std::pair<DWORD, std::u16string>> first;
    ASSERT_TRUE(RunOnScriptThread([&] { first.set_value({GetCurrentThreadId(), EvalOnce(u"'a' + (1 + 2)")}); }));
    auto [tid1, text1] = first.get_future().get();
    EXPECT_EQ(text1, u"a3");
    ASSERT_TRUE(WaitUntil([&] { return IdleScriptThreads() > idleBefore; }));

    // The next run goes to an idle worker; with only ours idle, to ours.
    std::promise<std::pair<DWORD, std::u16string>> second;
    ASSERT_TRUE(RunOnScriptThread([&] { second.set_value({GetCurrentThreadId(), EvalOnce(u"[1,2,3].join('-')")}); }));
    auto [tid2, text2] = second.get_future().get();
    EXPECT_EQ(text2, u"1-2-3");
    if (idleBefore == 0) {
        EXPECT_EQ(tid1, tid2);
    }
}

TEST(ScriptThreads, RunsAtTheSameTimeGetWorkersOfTheirOwn)
{
    constexpr int kRuns = 3;
    std::atomic<int> inside{0};
    std::promise<void> release;
    std::shared_future<void> gate = release.get_future().share();
    std::vector<std::future<DWORD>> ids;
    std::vector<std::promise<DWORD>> done(kRuns);
    for (auto& p : done) {
        ids.push_back(p.get_future());
        ASSERT_TRUE(RunOnScriptThread([&, pp = &p] {
            ++inside;
            gate.wait();
            pp->set_value(GetCurrentThreadId());
        }));
    }
    // All three are inside at once: none waits for another's worker.
    EXPECT_TRUE(WaitUntil([&] { return inside == kRuns; }));
    release.set_value();
    std::set<DWORD> threads;
    for (auto& f : ids) threads.insert(f.get());
    EXPECT_EQ(threads.size(), static_cast<size_t>(kRuns));
}

TEST(ScriptThreads, IdleWorkersEndAfterTheirTimeout)
{
    SetScriptThreadIdleTimeout(30);
    std::promise<void> ran;
    ASSERT_TRUE(RunOnScriptThread([&] {
        EvalOnce(u"1");
        ran.set_value();
    }));
    ran.get_future().get();
    EXPECT_TRUE(WaitUntil([] { return IdleScriptThreads() == 0; }, 3000));
    SetScriptThreadIdleTimeout(30000);
    // A run after that starts a fresh worker whose engine works as well.
    std::promise<std::u16string> again;
    ASSERT_TRUE(RunOnScriptThread([&] { again.set_value(EvalOnce(u"'x'.toUpperCase()")); }));
    EXPECT_EQ(again.get_future().get(), u"X");
}

// Kept warm, two workers stay past the idle timeout with their contexts made
// (started at once when missing), and a run that takes one has another made
// ready; let go, they end like the others.
TEST(ScriptThreads, AWarmWorkerWaitsForTheNextRunUntilLetGo)
{
    SetScriptThreadIdleTimeout(30);
    ASSERT_TRUE(WaitUntil([] { return IdleScriptThreads() == 0; }, 3000));
    vesk::script::KeepScriptThreadWarm(true);
    EXPECT_TRUE(WaitUntil([] { return IdleScriptThreads() == 2; }, 3000)) << "no workers were started";
    // Ten idle timeouts later it is still there.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(IdleScriptThreads(), 2);

    std::promise<std::pair<DWORD, bool>> first;
    ASSERT_TRUE(RunOnScriptThread([&] {
        // Its context exists already: asking for it makes nothing new.
        first.set_value({GetCurrentThreadId(), vesk::jscript::JsThread::CurrentIfAny() != nullptr});
    }));
    const auto [worker, hadContext] = first.get_future().get();
    EXPECT_TRUE(hadContext);
    // Taking a ready worker had another made ready; past the timeouts two
    // stay, and the next run finds its context made as well.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_TRUE(WaitUntil([] { return IdleScriptThreads() == 2; }, 3000));
    std::promise<bool> second;
    ASSERT_TRUE(RunOnScriptThread([&] { second.set_value(vesk::jscript::JsThread::CurrentIfAny() != nullptr); }));
    EXPECT_TRUE(second.get_future().get());

    vesk::script::KeepScriptThreadWarm(false);
    EXPECT_TRUE(WaitUntil([] { return IdleScriptThreads() == 0; }, 3000));
    SetScriptThreadIdleTimeout(30000);
}
