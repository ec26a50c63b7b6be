// A script's function handed to another thread: called from there, it runs
// on the thread that bound it while that thread waits in a send; once that
// thread's windows are gone (its script ended) a call fails at once without
// running; the function is let go on its own thread; values that are no
// function are copied as they are.
#include "scripting/ThreadBoundDispatch.h"

#include "platform/base/thread.h"
#include "platform/com/oleauto.h"
#include "platform/display/HeadlessTest.h"
#include "platform/win/winuser.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr HRESULT kWrongThread = static_cast<HRESULT>(0x8001010EL);

// Answers only on the thread that made it, as a script engine's function
// does: doubles its one argument.
class Doubler : public IDispatch {
public:
    Doubler() : thread_(::GetCurrentThreadId()) {}
    HRESULT QueryInterface(REFIID, void** ppv) override
    {
        *ppv = this;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override
    {
        releasedOn = ::GetCurrentThreadId();
        return --refs;
    }
    HRESULT GetTypeInfoCount(UINT* count) override
    {
        *count = 0;
        return ::GetCurrentThreadId() == thread_ ? S_OK : kWrongThread;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT* result, EXCEPINFO*, UINT*) override
    {
        if (::GetCurrentThreadId() != thread_) return kWrongThread;
        ++calls;
        if (!params || params->cArgs != 1 || V_VT(&params->rgvarg[0]) != VT_I4) return DISP_E_TYPEMISMATCH;
        if (result) {
            VariantInit(result);
            V_VT(result) = VT_I4;
            V_I4(result) = 2 * V_I4(&params->rgvarg[0]);
        }
        return S_OK;
    }
    std::atomic<int> calls{0};
    std::atomic<ULONG> refs{1};
    std::atomic<DWORD> releasedOn{0};

private:
    DWORD thread_;
};

HRESULT CallWith(IDispatch* function, long argument, long* answer)
{
    VARIANT arg;
    VariantInit(&arg);
    V_VT(&arg) = VT_I4;
    V_I4(&arg) = argument;
    DISPPARAMS params{&arg, nullptr, 1, 0};
    VARIANT result;
    VariantInit(&result);
    const HRESULT hr = function->Invoke(DISPID_VALUE, IID_NULL, 0, DISPATCH_METHOD, &params, &result, nullptr, nullptr);
    if (answer) *answer = V_VT(&result) == VT_I4 ? V_I4(&result) : -1;
    VariantClear(&result);
    return hr;
}

VARIANT Holding(IDispatch* function)
{
    VARIANT v;
    VariantInit(&v);
    V_VT(&v) = VT_DISPATCH;
    V_DISPATCH(&v) = function;
    return v;
}

// A window of this thread whose messages run work the sender hands over:
// the bound thread sends to it and so waits, serving sends of its own.
constexpr UINT kRun = WM_APP + 77;
LRESULT CALLBACK RunProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kRun) {
        (*reinterpret_cast<std::function<void()>*>(lParam))();
        return 1;
    }
    return ::DefWindowProc(hwnd, message, wParam, lParam);
}

class ThreadBoundDispatchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WNDCLASS wc{};
        wc.lpfnWndProc = RunProc;
        wc.lpszClassName = u"ThreadBoundDispatchTestRunner";
        ::RegisterClass(&wc);
        runner_ = ::CreateWindowEx(0, wc.lpszClassName, u"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(runner_, nullptr);
    }
    void TearDown() override
    {
        ::DestroyWindow(runner_);
        vesk::display::test::PumpUntilIdle();
    }
    // Runs `bound` on a thread of its own; `here` runs on this thread while
    // that thread waits for it.
    void OnWorker(const std::function<void(std::function<void(std::function<void()>)> waitFor)>& bound)
    {
        std::atomic<bool> done{false};
        std::thread worker([&] {
            bound([this](std::function<void()> here) {
                ::SendMessage(runner_, kRun, 0, reinterpret_cast<LPARAM>(&here));
            });
            done = true;
        });
        while (!done) {
            MSG m;
            while (::PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessage(&m);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        worker.join();
    }
    HWND runner_ = nullptr;
};

} // namespace

TEST_F(ThreadBoundDispatchTest, ValuesThatAreNoFunctionAreCopied)
{
    VARIANT text;
    VariantInit(&text);
    V_VT(&text) = VT_BSTR;
    V_BSTR(&text) = SysAllocString(u"data");
    VARIANT number;
    VariantInit(&number);
    V_VT(&number) = VT_I4;
    V_I4(&number) = 42;
    VARIANT empty;
    VariantInit(&empty);
    for (VARIANT* value : {&text, &number, &empty}) {
        VARIANT copy = ThreadBoundDispatch::BindToThisThread(*value);
        ASSERT_EQ(V_VT(&copy), V_VT(value));
        if (V_VT(value) == VT_BSTR) {
            EXPECT_EQ(std::u16string(V_BSTR(&copy)), u"data");
        }
        if (V_VT(value) == VT_I4) {
            EXPECT_EQ(V_I4(&copy), 42);
        }
        VariantClear(&copy);
    }
    VariantClear(&text);
}

TEST_F(ThreadBoundDispatchTest, ACallFromAnotherThreadRunsOnTheBoundOneWhileItWaits)
{
    Doubler* function = nullptr;
    HRESULT here = E_FAIL, fromMain = E_FAIL;
    long answerHere = 0, answerFromMain = 0;
    OnWorker([&](auto waitFor) {
        auto* made = new Doubler;
        function = made;
        VARIANT bound = ThreadBoundDispatch::BindToThisThread(Holding(made));
        made->Release(); // the bound copy holds it now
        ASSERT_EQ(V_VT(&bound), VT_DISPATCH);
        here = CallWith(V_DISPATCH(&bound), 4, &answerHere);
        waitFor([&] { fromMain = CallWith(V_DISPATCH(&bound), 21, &answerFromMain); });
        VariantClear(&bound);
        // Let go on this thread, with nothing left holding it.
        EXPECT_EQ(function->refs, 0u);
        EXPECT_EQ(function->releasedOn, ::GetCurrentThreadId());
        delete made;
    });
    EXPECT_EQ(here, S_OK);
    EXPECT_EQ(answerHere, 8);
    EXPECT_EQ(fromMain, S_OK);
    EXPECT_EQ(answerFromMain, 42);
}

TEST_F(ThreadBoundDispatchTest, AfterItsThreadsWindowsWentACallFailsAtOnceAndTheFunctionIsLetGo)
{
    Doubler function; // outlives the thread, as a script's would not
    IDispatch* bound = nullptr;
    OnWorker([&](auto) {
        VARIANT copy = ThreadBoundDispatch::BindToThisThread(Holding(&function));
        bound = V_DISPATCH(&copy);
        // What a script run's end does: its thread's windows go.
        std::vector<HWND> windows;
        ::EnumThreadWindows(
            ::GetCurrentThreadId(),
            [](HWND hwnd, LPARAM list) {
                reinterpret_cast<std::vector<HWND>*>(list)->push_back(hwnd);
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&windows));
        for (HWND hwnd : windows) ::DestroyWindow(hwnd);
    });
    ASSERT_NE(bound, nullptr);
    long answer = 0;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(FAILED(CallWith(bound, 1, &answer)));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    UINT count = 7;
    EXPECT_TRUE(FAILED(bound->GetTypeInfoCount(&count)));
    EXPECT_EQ(function.calls, 0);
    EXPECT_EQ(function.refs, 2u);
    bound->Release();
    EXPECT_EQ(function.refs, 1u);
}

TEST_F(ThreadBoundDispatchTest, TheLastReleaseOnAnotherThreadLetsGoOnTheBoundThread)
{
    Doubler function;
    DWORD workerThread = 0;
    OnWorker([&](auto waitFor) {
        workerThread = ::GetCurrentThreadId();
        VARIANT copy = ThreadBoundDispatch::BindToThisThread(Holding(&function));
        IDispatch* bound = V_DISPATCH(&copy);
        waitFor([bound] { bound->Release(); });
        // The release waits for this thread to serve it.
        MSG m;
        while (::PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessage(&m);
        EXPECT_EQ(function.refs, 1u);
    });
    EXPECT_EQ(function.releasedOn, workerThread);
}
