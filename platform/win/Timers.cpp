// Timers: WM_TIMER is made when a thread reads its queue and a timer is due
// and nothing else is waiting; a timer never queues more than one WM_TIMER.
#include "platform/win/WinInternal.h"

#include "platform/base/thread.h"

#include <algorithm>

namespace vesk::win {

// Holds a thread's timers as due times in its queue and makes messages of them when that queue is
// read. SetTimer and SetInternalTimer add or reset entries, NextTimer runs the due internal ones
// and then reports the longest overdue of the others, and NextTimerDue gives the earliest due
// time, or time_point::max() without timers. The list has no lock of its own, so all this must
// happen on the thread owning the queue.
std::chrono::steady_clock::time_point NextTimerDue(ThreadQueue& q)
{
    auto due = std::chrono::steady_clock::time_point::max();
    for (auto& t : q.timers) due = std::min(due, t.due);
    return due;
}

// The id alone identifies an internal timer: a call with the same id and another window moves the
// timer there instead of adding one.
void SetInternalTimer(HWND hwnd, UINT_PTR id, UINT ms, void (*action)())
{
    ThreadQueue& q = CurrentQueue();
    auto it = std::find_if(q.timers.begin(), q.timers.end(),
                           [&](const Timer& t) { return t.internal && t.id == id; });
    if (ms == 0 || ms == INFINITE) {
        if (it != q.timers.end()) q.timers.erase(it);
        return;
    }
    auto due = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    if (it == q.timers.end()) {
        Timer t{hwnd, id, ms, nullptr, due, true};
        t.internal = action;
        q.timers.push_back(t);
    } else {
        it->hwnd = hwnd;
        it->interval = ms;
        it->due = due;
        it->internal = action;
    }
}

namespace {

// Runs the layer's own due timers; they make no message.
void RunInternalTimers(ThreadQueue& q, std::chrono::steady_clock::time_point now)
{
    // Actions run after the loop because one may call SetInternalTimer, which can grow or shrink
    // q.timers during the iteration. Rearming comes first, so an action that stops or resets its
    // own timer has the last word.
    std::vector<void (*)()> due;
    for (auto& t : q.timers)
        if (t.internal && t.due <= now) {
            t.due = now + std::chrono::milliseconds(t.interval);
            due.push_back(t.internal);
        }
    for (auto fn : due) fn();
}

} // namespace

bool NextTimer(ThreadQueue& q, MSG* out, HWND filter, UINT min, UINT max, bool remove)
{
    auto now = std::chrono::steady_clock::now();
    // Must precede the scan: an action may change q.timers, and best points into it.
    RunInternalTimers(q, now);
    Timer* best = nullptr;
    for (auto& t : q.timers) {
        if (t.internal || t.due > now) continue;
        MSG m{};
        m.hwnd = t.hwnd;
        m.message = t.system ? WM_SYSTIMER : WM_TIMER;
        if (!MessageMatches(m, filter, min, max)) continue;
        if (!best || t.due < best->due) best = &t;
    }
    if (!best) return false;
    MSG m{};
    m.hwnd = best->hwnd;
    m.message = best->system ? WM_SYSTIMER : WM_TIMER;
    m.wParam = best->id;
    m.lParam = reinterpret_cast<LPARAM>(best->proc);
    m.time = NowTicks();
    GetCursorPos(&m.pt);
    // Counted from now, not from the old due time, so missed periods merge: a 100 ms timer due at
    // 1000 and read at 1350 gives one message and is next due at 1450. A look without removal
    // leaves it due.
    if (remove) best->due = now + std::chrono::milliseconds(best->interval);
    *out = m;
    return true;
}

void KillWindowTimers(ThreadQueue& q, HWND hwnd)
{
    q.timers.erase(std::remove_if(q.timers.begin(), q.timers.end(), [&](const Timer& t) { return t.hwnd == hwnd; }),
                   q.timers.end());
}

} // namespace vesk::win

using namespace vesk::win;

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc)
{
    ThreadQueue& q = CurrentQueue();
    if (hwnd) {
        auto w = GetWnd(hwnd);
        if (!w) return 0;
        if (w->tid != GetCurrentThreadId()) {
            SetLastError(ERROR_ACCESS_DENIED);
            return 0;
        }
    }
    elapseMs = std::clamp<UINT>(elapseMs, USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM);
    auto due = std::chrono::steady_clock::now() + std::chrono::milliseconds(elapseMs);
    if (!hwnd) {
        // A thread timer keeps its id when reset, else gets a new one.
        auto it = std::find_if(q.timers.begin(), q.timers.end(),
                               [&](const Timer& t) { return !t.hwnd && !t.internal && id && t.id == id; });
        if (it == q.timers.end()) {
            static std::atomic<UINT_PTR> next{0x7FF0};
            // The counter is shared by all threads and first gives 0x7FF1; an unmatched id from
            // the caller is dropped.
            id = ++next;
            q.timers.push_back(Timer{nullptr, id, elapseMs, proc, due, false});
        } else {
            it->interval = elapseMs;
            it->proc = proc;
            it->due = due;
        }
        return id;
    }
    for (auto& t : q.timers)
        if (t.hwnd == hwnd && t.id == id && !t.internal) {
            t.interval = elapseMs;
            t.proc = proc;
            t.due = due;
            // 0 would read as failure, so id 0 is answered with 1. The entry still holds 0, which
            // is what KillTimer must be given.
            return id ? id : 1;
        }
    q.timers.push_back(Timer{hwnd, id, elapseMs, proc, due, false});
    return id ? id : 1;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id)
{
    ThreadQueue& q = CurrentQueue();
    auto it = std::find_if(q.timers.begin(), q.timers.end(),
                           [&](const Timer& t) { return t.hwnd == hwnd && t.id == id && !t.internal; });
    if (it == q.timers.end()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    q.timers.erase(it);
    // A WM_TIMER already taken from the queue is not recalled, as on Windows.
    return TRUE;
}
