// Per-thread message queues: sending, posting and reading messages.
//
// Each thread that touches the window layer gets a ThreadQueue, installed as
// its wait-core hook: every message wait of the thread (GetMessage,
// MsgWaitForMultipleObjects, a blocked SendMessage...) serves the messages
// other threads send to its windows and wakes for queue input. A cross-thread
// send queues a record with the owner and waits on the sender's reply event
// while serving its own incoming sends, so two threads sending to each other
// do not deadlock.
#include "platform/win/WinInternal.h"

#include "platform/base/synch.h"
#include "platform/base/thread.h"
#include "platform/base/handle.h"

#include <algorithm>
#include <climits>

namespace vesk::win {

void DestroyThreadWindows(DWORD tid);
bool HoverDue(ThreadQueue& q, std::chrono::steady_clock::time_point* due);

namespace {

constexpr std::size_t kPostedLimit = 10000;

struct QueueRegistry {
    std::mutex mu;
    std::unordered_map<DWORD, std::weak_ptr<ThreadQueue>> byThread;
};

QueueRegistry& Registry()
{
    static auto* r = new QueueRegistry;
    return *r;
}

void Reply(const SentPtr& s, LRESULT result)
{
    if (s->replied) return;
    s->replied = true;
    s->result = result;
    if (!s->sender) {
        s->done.store(true);
        return;
    }
    if (s->kind == SentMessage::Kind::Callback) {
        s->done.store(true);
        s->sender->AddReply(s);
        return;
    }
    std::lock_guard g(s->sender->mu);
    s->done.store(true);
    if (s->sender->alive) SetEvent(s->sender->replyEvent);
}

void ThreadEnding(const QueuePtr& q)
{
    SetThreadQueueHook(nullptr);
    SetThreadPollFunction({});
    std::deque<SentPtr> pending;
    {
        std::lock_guard g(q->mu);
        q->alive = false;
        pending.swap(q->sent);
        q->posted.clear();
        q->input.clear();
        q->replies.clear();
    }
    // Senders waiting on this thread get 0, as for a window that is gone.
    for (auto& s : pending) Reply(s, 0);
    DestroyThreadWindows(q->tid);
    ClearThreadHooks(*q);
    q->timers.clear();
    {
        std::lock_guard g(q->mu);
        CloseHandle(q->replyEvent);
        q->replyEvent = nullptr;
    }
    std::lock_guard g(Registry().mu);
    auto it = Registry().byThread.find(q->tid);
    if (it != Registry().byThread.end() && it->second.lock() == q) Registry().byThread.erase(it);
}

struct QueueHolder {
    QueuePtr q;
    ~QueueHolder()
    {
        if (q) ThreadEnding(q);
    }
};
thread_local QueueHolder t_holder;

int QueuePoll(pollfd* fds, nfds_t count, int timeoutMs)
{
    ThreadQueue& q = CurrentQueue();
    auto now = std::chrono::steady_clock::now();
    auto due = NextTimerDue(q);
    std::chrono::steady_clock::time_point hover;
    if (HoverDue(q, &hover) && hover < due) due = hover;
    // A timer still to come shortens the sleep. One that was already due when
    // the wait last looked is seen by waits that want timers, and must not make
    // the others spin; one that fell due since then ends the sleep at once, so
    // that the wait looks again rather than sleeping past it.
    if (due != std::chrono::steady_clock::time_point::max()) {
        if (due > now) {
            auto ms = std::chrono::ceil<std::chrono::milliseconds>(due - now).count();
            if (ms < INT_MAX && (timeoutMs < 0 || ms < timeoutMs)) timeoutMs = static_cast<int>(ms);
        } else if (due > q.timersSeenAt) {
            timeoutMs = 0;
        }
    }
    q.timersSeenAt = now;
    // A wait nested in work the back end runs from inside this one leaves
    // the outer wait still asleep when it returns.
    const bool outer = q.sleepingInQueueWait.exchange(true);
    int r = CurrentDisplayBackend()->Poll(fds, count, timeoutMs);
    q.sleepingInQueueWait.store(outer);
    return r;
}

DWORD InputBits(const HardwareInput& in)
{
    if (in.kind == HardwareInput::Kind::Mouse) return in.mouseMsg == WM_MOUSEMOVE ? QS_MOUSEMOVE : QS_MOUSEBUTTON;
    return QS_KEY;
}

} // namespace

ThreadQueue::ThreadQueue(DWORD id) : tid(id), lastLook(std::chrono::steady_clock::now()) {}

ThreadQueue::~ThreadQueue() = default;

ThreadQueue& CurrentQueue() { return *CurrentQueuePtr(); }

QueuePtr CurrentQueuePtr()
{
    if (t_holder.q) return t_holder.q;
    auto q = std::make_shared<ThreadQueue>(GetCurrentThreadId());
    q->replyEvent = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    t_holder.q = q;
    {
        std::lock_guard g(Registry().mu);
        Registry().byThread[q->tid] = q;
    }
    SetThreadQueueHook(q.get());
    SetThreadPollFunction(QueuePoll);
    return q;
}

QueuePtr FindQueue(DWORD tid)
{
    std::lock_guard g(Registry().mu);
    auto it = Registry().byThread.find(tid);
    if (it == Registry().byThread.end()) return nullptr;
    auto q = it->second.lock();
    if (!q || !q->alive) return nullptr;
    return q;
}

void ThreadQueue::Wake() { WakeThread(tid); }

void ThreadQueue::NoteArrival(DWORD bits) { changedBits.fetch_or(bits); }

bool ThreadQueue::AddSent(const SentPtr& s)
{
    {
        std::lock_guard g(mu);
        if (!alive) return false;
        sent.push_back(s);
        sentArrivals.fetch_add(1, std::memory_order_relaxed);
        NoteArrival(QS_SENDMESSAGE);
    }
    Wake();
    return true;
}

bool ThreadQueue::AddPosted(const MSG& m)
{
    {
        std::lock_guard g(mu);
        if (!alive) {
            SetLastError(ERROR_INVALID_THREAD_ID);
            return false;
        }
        if (posted.size() >= kPostedLimit) {
            SetLastError(ERROR_NOT_ENOUGH_QUOTA);
            return false;
        }
        posted.push_back(m);
        NoteArrival(QS_POSTMESSAGE | QS_ALLPOSTMESSAGE);
    }
    Wake();
    return true;
}

bool ThreadQueue::AddInput(HardwareInput in)
{
    {
        std::lock_guard g(mu);
        if (!alive) return false;
        NoteArrival(InputBits(in));
        in.seq = nextInputSeq++;
        input.push_back(std::move(in));
    }
    Wake();
    return true;
}

bool ThreadQueue::AddReply(const SentPtr& s)
{
    {
        std::lock_guard g(mu);
        if (!alive) return false;
        replies.push_back(s);
        NoteArrival(QS_SENDMESSAGE);
    }
    Wake();
    return true;
}

void ThreadQueue::SetQuit(int code)
{
    std::lock_guard g(mu);
    quit = true;
    quitCode = code;
    NoteArrival(QS_POSTMESSAGE | QS_ALLPOSTMESSAGE);
}

DWORD ThreadQueue::StatusBits()
{
    DWORD bits = 0;
    {
        std::lock_guard g(mu);
        if (!posted.empty() || quit) bits |= QS_POSTMESSAGE | QS_ALLPOSTMESSAGE;
        if (!sent.empty() || !replies.empty()) bits |= QS_SENDMESSAGE;
        for (auto& in : input) bits |= InputBits(in);
    }
    auto now = std::chrono::steady_clock::now();
    const bool own = tid == GetCurrentThreadId();
    if (own) timersSeenAt = now;
    if (own && filtering) {
        for (auto& t : timers) {
            MSG m{};
            m.hwnd = t.hwnd;
            m.message = WM_TIMER;
            if (t.due <= now && MessageMatches(m, waitFilter, 0, 0)) {
                bits |= QS_TIMER;
                break;
            }
        }
        if (waitFilter != reinterpret_cast<HWND>(-1) && FindWindowToPaint(*this, waitFilter)) bits |= QS_PAINT;
    } else {
        if (NextTimerDue(*this) <= now) bits |= QS_TIMER;
        if (FindWindowToPaint(*this, nullptr)) bits |= QS_PAINT;
    }
    // A due hover is a timer's doing: it counts while it waits, like a timer.
    std::chrono::steady_clock::time_point hover;
    if (HoverDue(*this, &hover) && hover <= now) bits |= QS_POSTMESSAGE | QS_TIMER;
    return bits;
}

bool ThreadQueue::HasInput(DWORD wakeMask, DWORD flags)
{
    DWORD present = StatusBits();
    DWORD changed;
    {
        std::lock_guard g(mu);
        changed = changedBits.load();
    }
    // Timers and painting are states, not arrivals: they count while present.
    DWORD counted = (flags & MWMO_INPUTAVAILABLE) ? present : ((changed & present) | (present & (QS_TIMER | QS_PAINT)));
    return (counted & wakeMask) != 0;
}

// How long one call keeps looking for further sends after answering some:
// past it, the thread goes on to its posted messages and painting.
constexpr auto kSendBatchTime = std::chrono::milliseconds(10);

void ThreadQueue::ServeSentMessages()
{
    // A sender that has just had its answer usually sends again at once
    // (several threads writing lines one send each): looking for that a
    // little before going back to the rest of the queue lets one wake and
    // one repaint serve many sends, and the sender, still spinning for its
    // answer, need not be woken from sleep. The sends are served here, in a
    // message function, in order, as they would be had they arrived during
    // the last one's procedure.
    bool answered = false;
    std::chrono::steady_clock::time_point batchEnd{};
    for (;;) {
        SentPtr s;
        SentPtr reply;
        unsigned arrivals = 0;
        {
            std::lock_guard g(mu);
            lastLook = std::chrono::steady_clock::now();
            if (!sent.empty()) {
                s = sent.front();
                sent.pop_front();
            } else if (!replies.empty()) {
                reply = replies.front();
                replies.pop_front();
            } else {
                if (!answered || !alive || lastLook >= batchEnd) return;
                arrivals = sentArrivals.load(std::memory_order_relaxed);
            }
        }
        if (!s && !reply) {
            if (!vesk::SpinWhileUnchanged(sentArrivals, arrivals)) return;
            continue;
        }
        if (reply) {
            if (reply->callback) reply->callback(reply->hwnd, reply->msg, reply->callbackData, reply->result);
            continue;
        }
        if (!answered && s->sender) {
            answered = true;
            batchEnd = std::chrono::steady_clock::now() + kSendBatchTime;
        }
        if (s->action) {
            s->action();
            Reply(s, 0);
            continue;
        }
        serving.push_back(s);
        // The procedure's own waits are not those of the GetMessage around them.
        bool wasFiltering = filtering;
        filtering = false;
        LRESULT r = 0;
        if (IsWindow(s->hwnd)) r = CallProcOf(s->hwnd, s->msg, s->wParam, s->lParam);
        filtering = wasFiltering;
        serving.pop_back();
        Reply(s, r);
    }
}

bool MessageMatches(const MSG& m, HWND filter, UINT min, UINT max)
{
    if (filter == reinterpret_cast<HWND>(-1)) {
        if (m.hwnd) return false;
    } else if (filter) {
        if (m.hwnd != filter && !IsChild(filter, m.hwnd)) return false;
    }
    if (min == 0 && max == 0) return true;
    if (min <= max) return m.message >= min && m.message <= max;
    // A reversed range takes everything outside it.
    return m.message >= min || m.message <= max;
}

namespace {

void RunGetMessageHook(MSG* m, bool remove)
{
    if (!HasHooks(WH_GETMESSAGE)) return;
    bool called = false;
    CallHooks(WH_GETMESSAGE, HC_ACTION, remove ? PM_REMOVE : PM_NOREMOVE, reinterpret_cast<LPARAM>(m), &called);
}

bool NoRemoveHooksEat(const HardwareInput& in, const MSG& m)
{
    bool called = false;
    if (in.kind == HardwareInput::Kind::Char) return false; // no hook sees typed text when removed either
    if (in.kind == HardwareInput::Kind::Key) {
        if (!HasHooks(WH_KEYBOARD)) return false;
        return CallHooks(WH_KEYBOARD, HC_NOREMOVE, m.wParam, m.lParam, &called) != 0;
    }
    if (!HasHooks(WH_MOUSE)) return false;
    bool wheel = m.message == WM_MOUSEWHEEL || m.message == WM_MOUSEHWHEEL;
    MOUSEHOOKSTRUCT mh{in.pt, m.hwnd, static_cast<UINT>(wheel || !in.resolved ? HTCLIENT : in.hit), 0};
    return CallHooks(WH_MOUSE, HC_NOREMOVE, m.message, reinterpret_cast<LPARAM>(&mh), &called) != 0;
}

} // namespace

bool PeekCore(MSG* out, HWND hwnd, UINT min, UINT max, UINT flags)
{
    ThreadQueue& q = CurrentQueue();
    const bool remove = (flags & PM_REMOVE) != 0;
    DWORD kinds = flags >> 16;
    if (!kinds) kinds = QS_ALLINPUT;
    {
        std::lock_guard g(q.mu);
        q.changedBits.store(0);
        q.lastLook = std::chrono::steady_clock::now();
    }
    q.ServeSentMessages();

    auto done = [&](MSG& m) {
        RunGetMessageHook(&m, remove);
        if (remove) q.lastMsg = m;
        *out = m;
        return true;
    };

    if (kinds & (QS_POSTMESSAGE | QS_ALLPOSTMESSAGE)) {
        MSG m{};
        bool found = false;
        {
            std::lock_guard g(q.mu);
            for (auto it = q.posted.begin(); it != q.posted.end(); ++it) {
                if (!MessageMatches(*it, hwnd, min, max)) continue;
                m = *it;
                if (remove) q.posted.erase(it);
                found = true;
                break;
            }
        }
        if (found) return done(m);
    }
    if (kinds & QS_INPUT) {
        // Procedures run while input is looked at (WM_NCHITTEST), and may read
        // the queue themselves: entries are found again by their number.
        auto update = [&](const HardwareInput& in, bool erase) {
            std::lock_guard g(q.mu);
            for (auto it = q.input.begin(); it != q.input.end(); ++it)
                if (it->seq == in.seq) {
                    if (erase) q.input.erase(it);
                    else *it = in;
                    return;
                }
        };
        uint64_t after = 0; // entries up to this one were looked at and left
        for (;;) {
            HardwareInput in;
            {
                std::lock_guard g(q.mu);
                auto it = q.input.begin();
                while (it != q.input.end() && it->seq <= after) ++it;
                if (it == q.input.end()) break;
                in = *it;
            }
            MSG m{};
            bool matched = false;
            bool keep = CookInput(q, in, &m, false, hwnd, min, max, &matched);
            update(in, !keep); // the hit test is kept for the next look; dead input goes
            if (!keep) continue;
            if (!matched) {
                after = in.seq;
                continue;
            }
            if (!remove) {
                // A look that leaves the input tells the hooks so; a hook that
                // answers nonzero throws the input away.
                if (NoRemoveHooksEat(in, m)) {
                    update(in, true);
                    continue;
                }
                return done(m);
            }
            update(in, true);
            // Removing runs the hooks and the side effects (activation, key state).
            if (CookInput(q, in, &m, true, hwnd, min, max, &matched) && matched) return done(m);
        }
    }
    if (kinds & (QS_POSTMESSAGE | QS_ALLPOSTMESSAGE)) {
        // The mouse hovering past its time (TrackMouseEvent).
        extern bool NextHover(ThreadQueue & q, MSG * out, HWND filter, UINT min, UINT max, bool remove);
        MSG m{};
        if (NextHover(q, &m, hwnd, min, max, remove)) return done(m);
        bool quit;
        int code;
        {
            std::lock_guard g(q.mu);
            quit = q.quit;
            code = q.quitCode;
        }
        MSG qm{};
        qm.message = WM_QUIT;
        qm.wParam = static_cast<WPARAM>(code);
        qm.time = NowTicks();
        if (quit && MessageMatches(qm, hwnd, min, max)) {
            if (remove) {
                std::lock_guard g(q.mu);
                q.quit = false;
            }
            return done(qm);
        }
    }
    if (kinds & QS_PAINT) {
        MSG m{};
        m.message = WM_PAINT;
        m.time = NowTicks();
        for (int guard = 0; guard < 1000; ++guard) {
            m.hwnd = FindWindowToPaint(q, hwnd == reinterpret_cast<HWND>(-1) ? nullptr : hwnd);
            // A frame alone is painted here and now, as no WM_PAINT would do it.
            if (!m.hwnd || !OnlyFramePending(m.hwnd)) break;
            NcPaintNow(m.hwnd);
        }
        if (m.hwnd && hwnd != reinterpret_cast<HWND>(-1) && MessageMatches(m, hwnd, min, max)) return done(m);
    }
    if (kinds & QS_TIMER) {
        MSG m{};
        if (NextTimer(q, &m, hwnd, min, max, remove)) return done(m);
    }
    return false;
}

} // namespace vesk::win

using namespace vesk::win;

// --- Sending -------------------------------------------------------------------

namespace {

enum class SendResult { Ok, Failed, TimedOut };

SendResult SendAcross(const WndPtr& w, UINT msg, WPARAM wParam, LPARAM lParam, UINT flags, UINT timeoutMs,
                      LRESULT* result)
{
    QueuePtr target = w->queue;
    QueuePtr me = CurrentQueuePtr();
    if (flags & SMTO_ABORTIFHUNG) {
        // Hung: not looking at its queue for five seconds, and not idle in a message wait either.
        std::lock_guard g(target->mu);
        if (!target->sleepingInQueueWait.load() && std::chrono::steady_clock::now() - target->lastLook > std::chrono::seconds(5)) {
            SetLastError(ERROR_TIMEOUT);
            return SendResult::TimedOut;
        }
    }
    auto s = std::make_shared<SentMessage>();
    s->hwnd = w->hwnd;
    s->msg = msg;
    s->wParam = wParam;
    s->lParam = lParam;
    s->sender = me;
    if (!target->AddSent(s)) {
        *result = 0;
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return SendResult::Failed;
    }
    // A send made from a procedure this thread runs while it waits for the
    // answer to an earlier send waits on the same reply event, and may take
    // the wake meant for that earlier one: when it is over, the event is set
    // again so that the earlier wait looks at its own answer.
    struct Nesting {
        ThreadQueue& q;
        explicit Nesting(ThreadQueue& queue) : q(queue) { ++q.sendsWaiting; }
        ~Nesting()
        {
            if (--q.sendsWaiting > 0 && q.replyEvent) SetEvent(q.replyEvent);
        }
    } nesting(*me);
    const DWORD waitFlags = (flags & SMTO_BLOCK) ? 0 : vesk::WAIT_SERVE_SENT_MESSAGES;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!s->done.load()) {
        DWORD wait = INFINITE;
        if (timeoutMs != INFINITE) {
            auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
            wait = left > 0 ? static_cast<DWORD>(left) : 0;
        }
        HANDLE ev = me->replyEvent;
        DWORD r = vesk::WaitCore(1, &ev, false, wait, 0, waitFlags);
        if (s->done.load()) break;
        if (r == WAIT_TIMEOUT && timeoutMs != INFINITE && std::chrono::steady_clock::now() >= deadline) {
            SetLastError(ERROR_TIMEOUT);
            return SendResult::TimedOut;
        }
        if (r == WAIT_FAILED) return SendResult::Failed;
    }
    *result = s->result;
    return SendResult::Ok;
}

SendResult SendCore(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT flags, UINT timeoutMs, LRESULT* result)
{
    *result = 0;
    WndPtr w = GetWnd(hwnd);
    if (!w) return SendResult::Failed;
    CurrentQueue();
    if (!w->queue || w->tid == GetCurrentThreadId()) {
        *result = CallProcOf(hwnd, msg, wParam, lParam);
        return SendResult::Ok;
    }
    return SendAcross(w, msg, wParam, lParam, flags, timeoutMs, result);
}

std::vector<HWND> TopLevelWindows()
{
    std::vector<HWND> list;
    UserLock g(UserMutex());
    for (Wnd* t : DesktopWnd()->children) list.push_back(t->hwnd);
    return list;
}

} // namespace

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (hwnd == HWND_BROADCAST) {
        for (HWND h : TopLevelWindows()) {
            LRESULT r;
            SendCore(h, msg, wParam, lParam, SMTO_NORMAL, INFINITE, &r);
        }
        return 0;
    }
    LRESULT r;
    SendCore(hwnd, msg, wParam, lParam, SMTO_NORMAL, INFINITE, &r);
    return r;
}

LRESULT SendMessageTimeout(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT flags, UINT timeoutMs,
                           PDWORD_PTR result)
{
    if (hwnd == HWND_BROADCAST) {
        for (HWND h : TopLevelWindows()) {
            LRESULT r;
            SendCore(h, msg, wParam, lParam, flags, timeoutMs, &r);
        }
        if (result) *result = 0;
        return TRUE;
    }
    LRESULT r = 0;
    SendResult s = SendCore(hwnd, msg, wParam, lParam, flags, timeoutMs, &r);
    if (result) *result = static_cast<DWORD_PTR>(r);
    return s == SendResult::Ok ? TRUE : FALSE;
}

namespace {

BOOL SendAsync(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, SENDASYNCPROC callback, ULONG_PTR data,
               bool withCallback)
{
    WndPtr w = GetWnd(hwnd);
    if (!w) return FALSE;
    CurrentQueue();
    if (!w->queue || w->tid == GetCurrentThreadId()) {
        LRESULT r = CallProcOf(hwnd, msg, wParam, lParam);
        if (withCallback && callback) callback(hwnd, msg, data, r);
        return TRUE;
    }
    auto s = std::make_shared<SentMessage>();
    s->kind = withCallback ? SentMessage::Kind::Callback : SentMessage::Kind::Notify;
    s->hwnd = hwnd;
    s->msg = msg;
    s->wParam = wParam;
    s->lParam = lParam;
    s->callback = callback;
    s->callbackData = data;
    if (withCallback && callback) s->sender = CurrentQueuePtr();
    if (!w->queue->AddSent(s)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return TRUE;
}

} // namespace

namespace vesk::win {

bool RunOnOwnerThread(HWND hwnd, std::function<void()> action)
{
    WndPtr w = GetWnd(hwnd);
    if (!w || !w->queue) return false;
    if (w->tid == GetCurrentThreadId()) {
        action();
        // The work may have run inside this thread's own message wait (the
        // display pumps its events there) and left something for the queue
        // that no arrival announced: a window to paint after a resize, an
        // activation. The wait looks at the queue again.
        w->queue->Wake();
        return true;
    }
    auto s = std::make_shared<SentMessage>();
    s->kind = SentMessage::Kind::Notify;
    s->hwnd = hwnd;
    s->action = std::move(action);
    return w->queue->AddSent(s);
}

} // namespace vesk::win

BOOL SendNotifyMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (hwnd == HWND_BROADCAST) {
        for (HWND h : TopLevelWindows()) SendAsync(h, msg, wParam, lParam, nullptr, 0, false);
        return TRUE;
    }
    return SendAsync(hwnd, msg, wParam, lParam, nullptr, 0, false);
}

BOOL SendMessageCallback(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, SENDASYNCPROC callback, ULONG_PTR data)
{
    if (hwnd == HWND_BROADCAST) {
        for (HWND h : TopLevelWindows()) SendAsync(h, msg, wParam, lParam, callback, data, true);
        return TRUE;
    }
    return SendAsync(hwnd, msg, wParam, lParam, callback, data, true);
}

BOOL InSendMessage() { return CurrentQueue().serving.empty() ? FALSE : TRUE; }

DWORD InSendMessageEx(LPVOID)
{
    ThreadQueue& q = CurrentQueue();
    if (q.serving.empty()) return ISMEX_NOSEND;
    const SentPtr& s = q.serving.back();
    DWORD r = s->kind == SentMessage::Kind::Send       ? ISMEX_SEND
              : s->kind == SentMessage::Kind::Notify   ? ISMEX_NOTIFY
                                                        : ISMEX_CALLBACK;
    if (s->replied) r |= ISMEX_REPLIED;
    return r;
}

BOOL ReplyMessage(LRESULT result)
{
    ThreadQueue& q = CurrentQueue();
    if (q.serving.empty()) return FALSE;
    const SentPtr& s = q.serving.back();
    if (s->replied || s->kind != SentMessage::Kind::Send) return FALSE;
    Reply(s, result);
    return TRUE;
}

// --- Posting -------------------------------------------------------------------------

namespace {

MSG MakePosted(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    MSG m{};
    m.hwnd = hwnd;
    m.message = msg;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = NowTicks();
    GetCursorPos(&m.pt);
    return m;
}

} // namespace

BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (!hwnd) return PostThreadMessage(GetCurrentThreadId(), msg, wParam, lParam);
    if (hwnd == HWND_BROADCAST) {
        for (HWND h : TopLevelWindows()) PostMessage(h, msg, wParam, lParam);
        return TRUE;
    }
    WndPtr w = GetWnd(hwnd);
    if (!w) return FALSE;
    if (IsRemoteWindow(hwnd)) return RemotePost(hwnd, msg, wParam, lParam) ? TRUE : FALSE;
    if (!w->queue) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (!w->queue->AddPosted(MakePosted(hwnd, msg, wParam, lParam))) {
        if (!w->queue->alive) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return TRUE;
}

BOOL PostThreadMessage(DWORD threadId, UINT msg, WPARAM wParam, LPARAM lParam)
{
    QueuePtr q = threadId == GetCurrentThreadId() ? CurrentQueuePtr() : FindQueue(threadId);
    if (!q) {
        SetLastError(ERROR_INVALID_THREAD_ID);
        return FALSE;
    }
    return q->AddPosted(MakePosted(nullptr, msg, wParam, lParam)) ? TRUE : FALSE;
}

void PostQuitMessage(int exitCode)
{
    ThreadQueue& q = CurrentQueue();
    q.SetQuit(exitCode);
    q.Wake();
}

// --- Reading ------------------------------------------------------------------------

namespace {

DWORD WakeMaskFor(UINT min, UINT max)
{
    if (min == 0 && max == 0) return QS_ALLINPUT;
    auto in = [&](UINT a, UINT b) {
        if (min <= max) return !(b < min || a > max);
        return a <= max || b >= min;
    };
    DWORD mask = QS_SENDMESSAGE | QS_POSTMESSAGE | QS_ALLPOSTMESSAGE;
    if (in(WM_KEYFIRST, WM_KEYLAST)) mask |= QS_KEY;
    if (in(WM_MOUSEFIRST, WM_MOUSELAST) || in(WM_NCMOUSEMOVE, WM_NCMBUTTONDBLCLK)) mask |= QS_MOUSE;
    if (in(WM_PAINT, WM_PAINT)) mask |= QS_PAINT;
    if (in(WM_TIMER, WM_TIMER)) mask |= QS_TIMER;
    return mask;
}

} // namespace

BOOL GetMessage(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax)
{
    if (!msg) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    if (hwnd && hwnd != reinterpret_cast<HWND>(-1) && !IsWindow(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return -1;
    }
    const DWORD mask = WakeMaskFor(filterMin, filterMax);
    for (;;) {
        if (PeekCore(msg, hwnd, filterMin, filterMax, PM_REMOVE)) return msg->message == WM_QUIT ? FALSE : TRUE;
        if (hwnd && hwnd != reinterpret_cast<HWND>(-1) && !IsWindow(hwnd)) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return -1;
        }
        ThreadQueue& q = CurrentQueue();
        bool wasFiltering = q.filtering;
        HWND oldFilter = q.waitFilter;
        q.filtering = hwnd != nullptr;
        q.waitFilter = hwnd;
        vesk::WaitCore(0, nullptr, false, INFINITE, mask, vesk::WAIT_SERVE_SENT_MESSAGES);
        q.filtering = wasFiltering;
        q.waitFilter = oldFilter;
    }
}

BOOL PeekMessage(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags)
{
    if (!msg) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (hwnd && hwnd != reinterpret_cast<HWND>(-1) && !IsWindow(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (PeekCore(msg, hwnd, filterMin, filterMax, removeFlags)) return TRUE;
    // Let a display back end run its pending work (PM_NOYIELD asks not to).
    if (!(removeFlags & PM_NOYIELD)) {
        CurrentDisplayBackend()->Poll(nullptr, 0, 0);
        if (PeekCore(msg, hwnd, filterMin, filterMax, removeFlags)) return TRUE;
    }
    return FALSE;
}

BOOL WaitMessage()
{
    CurrentQueue(); // the wait needs the thread's queue as its hook
    DWORD r = vesk::WaitCore(0, nullptr, false, INFINITE, QS_ALLINPUT, vesk::WAIT_SERVE_SENT_MESSAGES);
    return r == WAIT_FAILED ? FALSE : TRUE;
}

LRESULT DispatchMessage(const MSG* msg)
{
    if (!msg) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if ((msg->message == WM_TIMER || msg->message == WM_SYSTIMER) && msg->lParam) {
        // Only a timer procedure this thread really set is called.
        ThreadQueue& q = CurrentQueue();
        auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
        bool known = std::any_of(q.timers.begin(), q.timers.end(), [&](const Timer& t) {
            return t.hwnd == msg->hwnd && t.id == msg->wParam && t.proc == proc;
        });
        if (known) {
            proc(msg->hwnd, msg->message, msg->wParam, NowTicks());
            return 0;
        }
    }
    if (!msg->hwnd) return 0;
    WndPtr w = GetWnd(msg->hwnd);
    if (!w) return 0;
    if (w->tid != GetCurrentThreadId()) {
        SetLastError(ERROR_MESSAGE_SYNC_ONLY);
        return 0;
    }
    LRESULT r = CallProcOf(msg->hwnd, msg->message, msg->wParam, msg->lParam);
    // A WM_PAINT handler that never called BeginPaint leaves its frame to us.
    if (msg->message == WM_PAINT && OnlyFramePending(msg->hwnd)) NcPaintNow(msg->hwnd);
    return r;
}

DWORD GetQueueStatus(UINT flags)
{
    ThreadQueue& q = CurrentQueue();
    DWORD present = q.StatusBits() & flags;
    std::lock_guard g(q.mu);
    DWORD changed = q.changedBits.fetch_and(~flags) & flags;
    return MAKELONG(changed, present);
}

BOOL GetInputState()
{
    ThreadQueue& q = CurrentQueue();
    std::lock_guard g(q.mu);
    for (auto& in : q.input)
        if (in.kind != HardwareInput::Kind::Mouse || in.mouseMsg != WM_MOUSEMOVE) return TRUE;
    return FALSE;
}

DWORD GetMessagePos()
{
    const MSG& m = CurrentQueue().lastMsg;
    return static_cast<DWORD>(MAKELONG(m.pt.x, m.pt.y));
}

LONG GetMessageTime() { return static_cast<LONG>(CurrentQueue().lastMsg.time); }

LPARAM GetMessageExtraInfo() { return 0; }

UINT RegisterWindowMessage(LPCWSTR name)
{
    if (!name || !*name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return AddGlobalAtom(name);
}
