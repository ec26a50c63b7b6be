/*
 * Exercises the smart key table against a real window and real delay workers. The fixture installs
 * a process-wide host whose callbacks write each script run into runs_ as text, and the tests
 * compare that text. A binding without delay reaches callOnEvent inside the call; a delayed one
 * comes back from a worker through the window's message, so a test has to pump with WaitForWorkers
 * before it looks at runs_.
 */
#include "app/templates/SmartKeys.h"

#include "platform/base/utf.h"
#include "platform/com/oaidl.h"
#include "platform/win/winuser.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

// An editor's script object with its lines; counts its references.
class FakeEditor : public IDispatch {
public:
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return ++refs; }
    // Release never deletes, since the editor is a member of the fixture; the count is there to be
    // compared once a delay is over.
    ULONG Release() override { return --refs; }
    HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }
    // Starts at one for the fixture's own hold, so one again means that the other references were
    // given back.
    std::atomic<ULONG> refs{1};
    std::vector<std::u16string> lines;
    ~FakeEditor() override = default;
};

constexpr UINT kDeferredKey = WM_APP + 7;

LRESULT CALLBACK InterfaceProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    // The sender is blocked in SendMessage until this returns, so the request behind lParam stays
    // alive for the call.
    if (m == kDeferredKey) return RunDeferredSmartKey(reinterpret_cast<DeferredKeyRequest*>(l));
    return ::DefWindowProc(h, m, w, l);
}

class SmartKeysTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A window class can be registered under one name just once per process, while SetUp runs
        // for each test.
        static const bool registered = [] {
            WNDCLASS wc{};
            wc.lpfnWndProc = InterfaceProc;
            wc.lpszClassName = u"VeskSmartKeyTest";
            return ::RegisterClass(&wc) != 0;
        }();
        (void)registered;
        window_ = ::CreateWindow(u"VeskSmartKeyTest", u"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        editor_.lines = {u"first", u"second", u"third"};
        SmartKeyHost host;
        // The returned answer_ becomes the result of an immediate RunSmartKey, so a test can play
        // a handler that declines the key.
        host.callOnEvent = [this](const CString& script, bool reload, IDispatch* editor, const CString& line,
                                  const CString& key) {
            EXPECT_EQ(editor, &editor_);
            runs_.push_back(vesk::Utf16ToUtf8((script + u"|" + line + u"|" + key).GetString()) +
                            (reload ? "|reload" : ""));
            return answer_;
        };
        host.readLine = [this](IDispatch*, int line, CString& text) {
            if (line < 0 || line >= static_cast<int>(editor_.lines.size())) return false;
            text = editor_.lines[static_cast<size_t>(line)].c_str();
            return true;
        };
        // Copies the handle for the callback, which runs on a worker thread; the send then moves
        // the request over to the thread that owns the window.
        const HWND window = window_;
        host.sendToInterfaceThread = [window](DeferredKeyRequest* r) {
            ::SendMessage(window, kDeferredKey, 0, reinterpret_cast<LPARAM>(r));
        };
        SetSmartKeyHost(host);
    }
    void TearDown() override
    {
        // Comes first because a waiting worker still needs the host and the window that the next
        // steps take away.
        WaitForWorkers();
        SetSmartKeyHost({});
        ::DestroyWindow(window_);
    }
    // Serves the workers' sends until every delayed key is done.
    void WaitForWorkers()
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (PendingSmartKeyCount() > 0 && std::chrono::steady_clock::now() < end) {
            MSG msg;
            while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessage(&msg);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_EQ(PendingSmartKeyCount(), 0);
    }

    HWND window_ = nullptr;
    FakeEditor editor_;
    CSmartKeyTable table_;
    std::vector<std::string> runs_;
    bool answer_ = true;
};

TEST_F(SmartKeysTest, ImmediateKeysRunInsideTheKeyHandling)
{
    // The hex escape stops at K, which is no hex digit, so this key is two characters long.
    table_.AddSmartKey(u"\x11K", u"/T/CtrlK.Script", u"x", true, 0);
    table_.AddSmartKey(u"{", u"/t/brace.script", u"", true, 0);
    table_.AddSmartKey(u"}", u"/t/off.script", u"", false, 0);
    EXPECT_TRUE(table_.HasSmartKey(u"}")); // disabled, still bound
    EXPECT_FALSE(table_.HasSmartKey(u"x"));

    EXPECT_TRUE(table_.RunSmartKey(u'K', 0, 1, u"\x11K", u"line", &editor_, false));
    // Shift+{ has no binding of its own: the character's binding runs.
    EXPECT_TRUE(table_.RunSmartKey(u'{', 0, 1, u"\x10{", u"line", &editor_, false));
    // ... but not with the no-delay flag, nor for a disabled binding.
    EXPECT_FALSE(table_.RunSmartKey(u'{', 0, 1, u"\x10{", u"line", &editor_, true));
    EXPECT_FALSE(table_.RunSmartKey(u'}', 0, 1, u"}", u"line", &editor_, false));
    // The handler still runs and is recorded, but its refusal is passed on as the result. The
    // Shift call above has loaded the script already, so the last entry lacks the reload mark.
    answer_ = false;
    EXPECT_FALSE(table_.RunSmartKey(u'{', 0, 1, u"{", u"line", &editor_, false));
    // The script runs by its path as given: file names here tell cases apart.
    const std::vector<std::string> expected = {
        "/T/CtrlK.Script|line|\x11K|reload", "/t/brace.script|line|\x10{|reload", "/t/brace.script|line|{"};
    EXPECT_EQ(runs_, expected);

    // Binding again replaces the script and reloads it; so does a changed mark.
    runs_.clear();
    table_.AddSmartKey(u"{", u"/t/brace2.script", u"", true, 0);
    table_.RunSmartKeyNow(u'{', u"{", u"l", &editor_);
    table_.RunSmartKeyNow(u'{', u"{", u"l", &editor_);
    // The mark spells the path in another case than the binding and still finds it, so the third
    // run below reloads.
    table_.MarkSmartKeyScriptChanged(u"/T/BRACE2.script");
    table_.MarkSmartKeyScriptChanged(u"/t/brace.script"); // no longer bound: nothing
    table_.RunSmartKeyNow(u'{', u"{", u"l", &editor_);
    const std::vector<std::string> again = {"/t/brace2.script|l|{|reload", "/t/brace2.script|l|{",
                                            "/t/brace2.script|l|{|reload"};
    EXPECT_EQ(runs_, again);
}

TEST_F(SmartKeysTest, ADelayedKeyReadsItsLineWhenItFallsDue)
{
    table_.AddSmartKey(u".", u"/t/dot.script", u"", true, 30);
    // A delayed key answers false at once, as no handler has run yet. The second argument is the
    // index of the line to read later, here 1.
    EXPECT_FALSE(table_.RunSmartKey(u'.', 1, 3, u".", u"seco.", &editor_, false));
    EXPECT_FALSE(table_.RunSmartKey(u'.', 1, 3, u".", u"seco.", &editor_, true)); // never delayed: false
    // The editor changes the line during the delay; the handler sees it as it is then.
    editor_.lines[1] = u"changed.";
    WaitForWorkers();
    ASSERT_EQ(runs_.size(), 1u);
    EXPECT_EQ(runs_[0], "/t/dot.script|changed.|.|reload");
    EXPECT_EQ(editor_.refs, 1u); // the worker's reference went with it

    // The line is gone when the key falls due: no handler.
    runs_.clear();
    table_.RunSmartKey(u'.', 2, 0, u".", u"third", &editor_, false);
    editor_.lines.resize(2);
    WaitForWorkers();
    EXPECT_TRUE(runs_.empty());
}

TEST_F(SmartKeysTest, AKeyTypedDuringTheDelayCancelsTheWaitingOne)
{
    // The long delay leaves room for the cancel to arrive while this key still waits; were it
    // missed, two runs would be recorded.
    table_.AddSmartKey(u"a", u"/t/a.script", u"", true, 300);
    table_.AddSmartKey(u"b", u"/t/b.script", u"", true, 20);
    table_.RunSmartKey(u'a', 0, 0, u"a", u"first", &editor_, false);
    // The signal is meant for a worker that already waits, so this polls for one, with at most 500
    // tries.
    for (int i = 0; i < 500 && !IsSmartKeyWorkerWaiting(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    SignalSmartKeyCancel(); // the editor got another key
    table_.RunSmartKey(u'b', 0, 0, u"b", u"first", &editor_, false);
    WaitForWorkers();
    ASSERT_EQ(runs_.size(), 1u);
    EXPECT_EQ(runs_[0], "/t/b.script|first|b|reload");
}

TEST_F(SmartKeysTest, ADelayedKeyOfATableThatWentRunsNothing)
{
    // On the heap, so that it can be destroyed while its key is still waiting.
    auto* table = new CSmartKeyTable;
    table->AddSmartKey(u"z", u"/t/z.script", u"", true, 20);
    table->RunSmartKey(u'z', 0, 0, u"z", u"first", &editor_, false);
    delete table;
    WaitForWorkers();
    EXPECT_TRUE(runs_.empty());

    CSmartKeyTable source, target;
    source.AddSmartKey(u"q", u"/t/q.script", u"", true, 0);
    source.AddSmartKey(u"r", u"/t/r.script", u"", true, 0);
    target.AddSmartKey(u"r", u"/t/own.script", u"", true, 0);
    // The copy just fills gaps: q is taken over, while r keeps the target's own script.
    source.CopyBindingsTo(target);
    // With character 0 the binding is found by the key string alone.
    target.RunSmartKeyNow(0, u"q", u"", &editor_);
    target.RunSmartKeyNow(0, u"r", u"", &editor_);
    const std::vector<std::string> expected = {"/t/q.script||q|reload", "/t/own.script||r|reload"};
    EXPECT_EQ(runs_, expected);
}

} // namespace
