// Threads with the framework's loop and idle time; dispatch maps.
#include "tests/platform/mfc/FrameworkTestSupport.h"

#include "platform/base/synch.h"
#include "platform/base/utf.h"

#include <chrono>
#include "platform/com/oleauto.h"
#include "platform/mfc/afxdisp.h"

#include <atomic>
#include <thread>
#include <vector>

using namespace fwtest;

namespace {

constexpr UINT UM_WORK = WM_APP + 1;

UINT Worker(LPVOID param)
{
    // The added 100 keeps the result apart from the initial 0, which normal priority would equal.
    // THREAD_PRIORITY_BELOW_NORMAL is -1, so the test sees 99.
    auto* seen = static_cast<std::atomic<int>*>(param);
    *seen = AfxGetThread()->GetThreadPriority() + 100;
    return 7;
}

// A thread with its own loop: counts idle calls and takes thread messages.
class CLoopThread : public CWinThread {
    DECLARE_DYNCREATE(CLoopThread)
public:
    // Static because the framework creates the thread object from its run-time class, and atomic
    // because the test thread reads the counters while the loop runs.
    static std::atomic<int> work;
    static std::atomic<int> idleZero;
    static std::atomic<LONG> maxIdle;
    // TRUE lets the thread enter its message loop; FALSE would end it at once.
    BOOL InitInstance() override { return TRUE; }
    // lCount starts again from 0 with each idle period, so idleZero counts periods rather than
    // calls. Testing and then setting maxIdle needs no lock, as only this loop thread writes it.
    BOOL OnIdle(LONG lCount) override
    {
        if (lCount == 0) ++idleZero;
        if (lCount > maxIdle) maxIdle = lCount;
        // The base class still does its own idle work, but its answer is dropped so that lCount
        // alone decides the length of the period.
        CWinThread::OnIdle(lCount);
        return lCount < 2;  // three calls per idle period: 0, 1, 2
    }
    int ExitInstance() override { return 42; }
    afx_msg void OnWork(WPARAM w, LPARAM) { work += static_cast<int>(w); }
    DECLARE_MESSAGE_MAP()
};

// maxIdle starts at -1 so that even a first call with lCount 0 raises it.
std::atomic<int> CLoopThread::work{0};
std::atomic<int> CLoopThread::idleZero{0};
std::atomic<LONG> CLoopThread::maxIdle{-1};

IMPLEMENT_DYNCREATE(CLoopThread, CWinThread)
BEGIN_MESSAGE_MAP(CLoopThread, CWinThread)
    ON_THREAD_MESSAGE(UM_WORK, OnWork)
END_MESSAGE_MAP()

// An automation object of the program kind.
class CCounter : public CCmdTarget {
public:
    // Without EnableAutomation the object has no IDispatch to hand out. The flag belongs to the
    // test and must outlive the object, as the destructor writes to it.
    CCounter(bool* gone) : gone_(gone) { EnableAutomation(); }
    ~CCounter() override { *gone_ = true; }
    long m_count = 0;
    CString m_name = u"counter";
    long GetCount() { return m_count; }
    void SetCount(long n) { m_count = n; }
    long Add(long a, short b) { return m_count += a + b; }
    // The new BSTR passes to the caller, who frees it by clearing the result VARIANT.
    BSTR Describe(LPCTSTR prefix) { return SysAllocString((CString(prefix) + m_name).GetString()); }
    // The dispatch code catches this and reports DISP_E_EXCEPTION, with the code and text in
    // EXCEPINFO.
    void Fail() { throw DispatchException(1001, u"refused"); }
    // What a script passed: "-" for a missing argument, else its type number.
    BSTR Pick(long, const VARIANT& a, const VARIANT& b)
    {
        // An omitted VARIANT arrives as VT_ERROR with DISP_E_PARAMNOTFOUND. A passed VT_I4 shows
        // as "3", the value of that type.
        const auto describe = [](const VARIANT& v) {
            return v.vt == VT_ERROR && v.scode == DISP_E_PARAMNOTFOUND ? CString(u"-") : CString(std::to_string(v.vt).c_str());
        };
        return SysAllocString((describe(a) + u"," + describe(b)).GetString());
    }
    DECLARE_DISPATCH_MAP()

private:
    bool* gone_;
};

// Ties the names callers use to members. The types given here must agree with the C++ signatures,
// as arguments are converted and passed by them: Add takes a long and a short, hence VTS_I4
// VTS_I2.
BEGIN_DISPATCH_MAP(CCounter, CCmdTarget)
    DISP_PROPERTY_EX(CCounter, "Count", GetCount, SetCount, VT_I4)
    DISP_PROPERTY(CCounter, "Name", m_name, VT_BSTR)
    DISP_FUNCTION(CCounter, "Add", Add, VT_I4, VTS_I4 VTS_I2)
    DISP_FUNCTION(CCounter, "Describe", Describe, VT_BSTR, VTS_BSTR)
    DISP_FUNCTION(CCounter, "Fail", Fail, VT_EMPTY, VTS_NONE)
    DISP_FUNCTION(CCounter, "Pick", Pick, VT_BSTR, VTS_I4 VTS_VARIANT VTS_VARIANT)
    DISP_PROPERTY_EX(CCounter, "ReadOnly", GetCount, SetNotSupported, VT_I4)
    DISP_DEFVALUE(CCounter, "Count")
END_DISPATCH_MAP()

DISPID IdOf(IDispatch* d, const char16_t* name)
{
    DISPID id = DISPID_UNKNOWN;
    LPOLESTR n = const_cast<LPOLESTR>(name);
    // A failed lookup is reported but does not stop the test; the caller then gets DISPID_UNKNOWN.
    EXPECT_EQ(d->GetIDsOfNames(IID_NULL, &n, 1, 0, &id), S_OK) << vesk::Utf16ToUtf8(name);
    return id;
}

// Takes the arguments in their natural order and by value, so reversing them leaves the caller's
// list alone. The copies share any BSTR with the caller, who still has to clear it.
HRESULT Call(IDispatch* d, const char16_t* name, WORD flags, std::vector<VARIANT> args, VARIANT* result,
             EXCEPINFO* ex = nullptr)
{
    std::reverse(args.begin(), args.end());  // right to left, as callers pass them
    // A property put must pass the new value as a named argument with this id; other calls have no
    // named arguments.
    DISPID put = DISPID_PROPERTYPUT;
    DISPPARAMS dp{args.data(), (flags & DISPATCH_PROPERTYPUT) ? &put : nullptr, static_cast<UINT>(args.size()),
                  (flags & DISPATCH_PROPERTYPUT) ? 1u : 0u};
    EXCEPINFO local{};
    UINT argErr = 0;
    HRESULT hr = d->Invoke(IdOf(d, name), IID_NULL, 0, flags, &dp, result, ex ? ex : &local, &argErr);
    // Error strings are freed here only when they went to the local structure. A caller who passes
    // ex frees them itself.
    if (!ex) {
        SysFreeString(local.bstrSource);
        SysFreeString(local.bstrDescription);
        SysFreeString(local.bstrHelpFile);
    }
    return hr;
}

VARIANT I4(LONG v)
{
    VARIANT r;
    VariantInit(&r);
    r.vt = VT_I4;
    r.lVal = v;
    return r;
}

} // namespace

TEST(ThreadTest, AWorkerRunsItsFunctionAtTheAskedPriority)
{
    std::atomic<int> seen{0};
    CWinThread* t = AfxBeginThread(Worker, &seen, THREAD_PRIORITY_BELOW_NORMAL, 0, CREATE_SUSPENDED);
    ASSERT_NE(t, nullptr);
    // Must be cleared while the thread is still suspended: otherwise the thread could finish and
    // delete its object before the test waits on the handle.
    t->m_bAutoDelete = FALSE;
    EXPECT_EQ(seen.load(), 0);  // suspended until resumed
    t->ResumeThread();
    ASSERT_EQ(::WaitForSingleObject(t->m_hThread, 5000), WAIT_OBJECT_0);
    DWORD code = 0;
    ::GetExitCodeThread(t->m_hThread, &code);
    EXPECT_EQ(code, 7u);
    EXPECT_EQ(seen.load(), 100 + THREAD_PRIORITY_BELOW_NORMAL);
    // Needed because automatic deletion was turned off, and allowed only now that the thread has
    // ended.
    delete t;
}

TEST(ThreadTest, AThreadClassRunsItsLoopIdleTimeAndThreadMessages)
{
    CWinThread* t = AfxBeginThread(RUNTIME_CLASS(CLoopThread));
    ASSERT_NE(t, nullptr);
    // This thread is already running, but its loop does not end before the WM_QUIT posted below,
    // so the flag is still set in time.
    t->m_bAutoDelete = FALSE;
    // One deadline serves all the waits, so together they take about five seconds at most.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    auto waitFor = [&](const auto& done) {
        while (!done() && std::chrono::steady_clock::now() < deadline) ::Sleep(1);
        // Asks once more after the loop, so a condition met right at the deadline still counts.
        return done();
    };
    // Idle with an empty queue first.
    ASSERT_TRUE(waitFor([] { return CLoopThread::idleZero.load() >= 1; }));
    // The thread message goes through the thread's map, and idle time starts again after it.
    EXPECT_TRUE(t->PostThreadMessage(UM_WORK, 3, 0));
    // A second call with lCount 0 shows that handling the message began a new idle period.
    EXPECT_TRUE(waitFor([] { return CLoopThread::work.load() == 3 && CLoopThread::idleZero.load() >= 2; }));
    t->PostThreadMessage(UM_WORK, 4, 0);
    // The handler adds its WPARAM: 3 + 4 = 7.
    EXPECT_TRUE(waitFor([] { return CLoopThread::work.load() == 7; }));
    t->PostThreadMessage(WM_QUIT, 0, 0);
    ASSERT_EQ(::WaitForSingleObject(t->m_hThread, 5000), WAIT_OBJECT_0);
    DWORD code = 0;
    ::GetExitCodeThread(t->m_hThread, &code);
    EXPECT_EQ(code, 42u);  // ExitInstance's result
    // Each idle period stopped when OnIdle said so.
    EXPECT_EQ(CLoopThread::maxIdle.load(), 2);
    delete t;
}

TEST(ThreadTest, RepeatedMouseMovesToOnePointDoNotRestartIdleTime)
{
    CTestApp app;
    MSG m{};
    m.message = WM_MOUSEMOVE;
    m.pt = POINT{5, 5};
    EXPECT_TRUE(app.IsIdleMessage(&m));
    // The same point again is no real movement, so it must not restart idle work; changing x to 6
    // counts as movement again.
    EXPECT_FALSE(app.IsIdleMessage(&m));
    m.pt = POINT{6, 5};
    EXPECT_TRUE(app.IsIdleMessage(&m));
    m.message = WM_PAINT;
    EXPECT_FALSE(app.IsIdleMessage(&m));
    m.message = WM_KEYDOWN;
    EXPECT_TRUE(app.IsIdleMessage(&m));
}

TEST(DispatchMapTest, MembersAreReachedThroughIDispatch)
{
    bool gone = false;
    auto* obj = new CCounter(&gone);
    IDispatch* d = obj->GetIDispatch(FALSE);  // takes over the object's first reference
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(CCmdTarget::FromIDispatch(d), obj);

    VARIANT r;
    VariantInit(&r);
    EXPECT_EQ(Call(d, u"Count", DISPATCH_PROPERTYPUT, {I4(10)}, nullptr), S_OK);
    EXPECT_EQ(obj->m_count, 10);
    // Count is 10 from the put above, so Add gives 10 + 5 + 2 = 17. The second argument comes as
    // VT_I4 and is converted to the short that Add declares.
    EXPECT_EQ(Call(d, u"add", DISPATCH_METHOD, {I4(5), I4(2)}, &r), S_OK);  // names in any case
    EXPECT_EQ(r.vt, VT_I4);
    EXPECT_EQ(r.lVal, 17);
    VariantClear(&r);

    VARIANT prefix;
    VariantInit(&prefix);
    prefix.vt = VT_BSTR;
    prefix.bstrVal = SysAllocString(u"the ");
    EXPECT_EQ(Call(d, u"Describe", DISPATCH_METHOD, {prefix}, &r), S_OK);
    EXPECT_EQ(r.vt, VT_BSTR);
    EXPECT_EQ(std::u16string(r.bstrVal), u"the counter");
    VariantClear(&r);
    // Invoke does not take over its arguments, so the test frees the string it allocated.
    VariantClear(&prefix);

    VARIANT name;
    VariantInit(&name);
    name.vt = VT_BSTR;
    name.bstrVal = SysAllocString(u"renamed");
    EXPECT_EQ(Call(d, u"Name", DISPATCH_PROPERTYPUT, {name}, nullptr), S_OK);
    VariantClear(&name);
    EXPECT_EQ(Narrow(obj->m_name), "renamed");

    // The default member is Count.
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    // DISPID_VALUE stands for the default member, which DISP_DEFVALUE ties to Count, so no name
    // lookup is needed.
    EXPECT_EQ(d->Invoke(DISPID_VALUE, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &r, nullptr, nullptr), S_OK);
    EXPECT_EQ(r.lVal, 17);
    VariantClear(&r);

    EXCEPINFO ex{};
    EXPECT_EQ(Call(d, u"Fail", DISPATCH_METHOD, {}, nullptr, &ex), DISP_E_EXCEPTION);
    EXPECT_EQ(ex.wCode, 1001);
    EXPECT_EQ(std::u16string(ex.bstrDescription), u"refused");
    SysFreeString(ex.bstrSource);
    SysFreeString(ex.bstrDescription);
    SysFreeString(ex.bstrHelpFile);
    // SetNotSupported takes the place of a setter, so the put is refused; the test does not fix
    // the exact error code.
    EXPECT_NE(Call(d, u"ReadOnly", DISPATCH_PROPERTYPUT, {I4(1)}, nullptr), S_OK);
    EXPECT_EQ(Call(d, u"Add", DISPATCH_METHOD, {I4(1)}, &r), DISP_E_BADPARAMCOUNT);
    // Trailing VARIANT parameters are optional; the others are not.
    struct PickCase {
        std::vector<VARIANT> args;
        HRESULT hr;
        // Lists the two VARIANT parameters only. The leading long is required and not shown, so
        // one argument gives "-,-" and an empty list fails.
        std::u16string seen;
    } picks[] = {
        {{I4(1), I4(2), I4(3)}, S_OK, u"3,3"},
        {{I4(1), I4(2)}, S_OK, u"3,-"},
        {{I4(1)}, S_OK, u"-,-"},
        {{}, DISP_E_BADPARAMCOUNT, u""},
    };
    for (const PickCase& c : picks) {
        SCOPED_TRACE(c.args.size());
        EXPECT_EQ(Call(d, u"Pick", DISPATCH_METHOD, c.args, &r), c.hr);
        // r holds a string only after success, so the failing case must not read bstrVal.
        if (c.hr == S_OK) EXPECT_EQ(std::u16string(r.bstrVal), c.seen);
        VariantClear(&r);
    }

    // References are the object's: the last release deletes it.
    IDispatch* again = nullptr;
    EXPECT_EQ(d->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&again)), S_OK);
    // The reference taken over by d plus the one added by QueryInterface.
    EXPECT_EQ(obj->m_dwRef, 2);
    again->Release();
    EXPECT_FALSE(gone);
    d->Release();
    EXPECT_TRUE(gone);
}

namespace {

// Counts its final releases instead of deleting itself, so a double final
// release shows up as a count of two rather than as a double delete.
class CSharedTarget : public CCmdTarget {
public:
    std::atomic<int> finals{0};
    // Replaces the default deletion, which would be wrong for an object that lives on the stack.
    void OnFinalRelease() override { ++finals; }
};

}  // namespace

TEST(CmdTargetRefCount, ConcurrentAddRefReleaseKeepsTheCountAndReleasesOnce)
{
    CSharedTarget obj;
    constexpr int kThreads = 8;
    constexpr int kRounds = 20000;
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The threads spin until go is set, so that they run against each other instead of one
        // after another.
        threads.emplace_back([&] {
            while (!go) std::this_thread::yield();
            for (int i = 0; i < kRounds; ++i) {
                // Each round adds two references and gives one back; odd rounds give back the
                // second as well. So only even rounds keep one: 10000 of the 20000 in each thread.
                obj.ExternalAddRef();
                obj.InternalAddRef();
                obj.ExternalRelease();
                // Each thread keeps one reference per round until the end.
                if (i % 2) obj.InternalRelease();
            }
        });
    }
    go = true;
    for (auto& th : threads) th.join();
    // The object's initial reference plus 8 * 10000 kept ones, 80001 in all. As the initial one is
    // never given back in this phase, the count cannot touch zero.
    const long kept = 1 + kThreads * (kRounds / 2);
    EXPECT_EQ(obj.m_dwRef, kept);
    EXPECT_EQ(obj.finals, 0);

    // Now every thread races to give back its share, and some give back
    // one too many: exactly one release reaches zero, the rest answer 0.
    threads.clear();
    std::atomic<int> zeros{0};
    // Has to be reset before the new threads are made, or they would start without waiting.
    go = false;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop goes on changing it while the threads start.
        threads.emplace_back([&, t] {
            while (!go) std::this_thread::yield();
            // Each thread returns its 10000 references and 3 too many; thread 0 also returns the
            // initial one. That makes 80025 releases against a count of 80001.
            const int mine = kRounds / 2 + (t == 0 ? 1 : 0) + 3;
            for (int i = 0; i < mine; ++i)
                if (obj.ExternalRelease() == 0) ++zeros;
        });
    }
    go = true;
    for (auto& th : threads) th.join();
    // The 24 surplus releases must leave the count at zero, not take it below.
    EXPECT_EQ(obj.m_dwRef, 0);
    EXPECT_EQ(obj.finals, 1);
    // 1 + 8 * 3 = 25 releases answer 0, though OnFinalRelease ran once.
    EXPECT_EQ(zeros, 1 + kThreads * 3);  // the final one and every extra
}
