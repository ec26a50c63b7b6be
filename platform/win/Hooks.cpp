// Hooks: per-thread chains (a thread id of 0 hooks every thread of the
// process), newest first; CallNextHookEx passes on along the chain as it was
// when the call started, skipping hooks removed meanwhile.
#include "platform/win/WinInternal.h"

#include "platform/base/thread.h"

#include <algorithm>

namespace vesk::win {

struct HookEntry {
    HHOOK handle = nullptr;
    int id = 0;
    HOOKPROC proc = nullptr;
    DWORD tid = 0; // 0: every thread
    bool removed = false;
};

namespace {

struct HookTable {
    std::mutex mu;
    // Shared, so a chain copied by ChainFor keeps an entry alive after it is erased here.
    std::vector<std::shared_ptr<HookEntry>> hooks; // newest first
    UINT_PTR next = 0x20000;
    // Live hooks per id, indexed by id + 1 because WH_MSGFILTER is -1: it uses slot 0 and
    // WH_MOUSE_LL (14) uses slot 15. Code that marks a hook removed must lower its count too.
    std::atomic<int> counts[16]{};
};

HookTable& Hooks()
{
    // Never freed, so a thread still running during process exit can use the table.
    static auto* t = new HookTable;
    return *t;
}

bool ValidId(int id) { return id >= WH_MSGFILTER && id <= WH_MOUSE_LL; }

// Copies the chain under the lock so that procs can run without it; a proc may itself call a
// function here that takes this non-recursive mutex. Hooks of the thread come before those for
// every thread, each group newest first.
std::vector<std::shared_ptr<HookEntry>> ChainFor(int id, DWORD tid)
{
    std::vector<std::shared_ptr<HookEntry>> chain;
    auto& t = Hooks();
    std::lock_guard g(t.mu);
    for (auto& h : t.hooks)
        if (h->id == id && !h->removed && h->tid == tid) chain.push_back(h);
    for (auto& h : t.hooks)
        if (h->id == id && !h->removed && h->tid == 0) chain.push_back(h);
    return chain;
}

} // namespace

// Reads the atomic count without taking the mutex, so the common case of no hooks costs little.
bool HasHooks(int id) { return ValidId(id) && Hooks().counts[id + 1].load() > 0; }

// Calls just the front hook; the others run only if it passes on through CallNextHookEx. *called
// tells a hook that returned 0 from no hook at all.
LRESULT CallHooks(int id, int code, WPARAM wParam, LPARAM lParam, bool* called)
{
    *called = false;
    if (!HasHooks(id)) return 0;
    auto chain = ChainFor(id, GetCurrentThreadId());
    if (chain.empty()) return 0;
    *called = true;
    return chain.front()->proc(code, wParam, lParam);
}

// Only hooks aimed at this thread go; those with tid 0 stay, even if this thread installed them.
void ClearThreadHooks(ThreadQueue& q)
{
    auto& t = Hooks();
    std::lock_guard g(t.mu);
    for (auto& h : t.hooks)
        if (h->tid == q.tid && !h->removed) {
            h->removed = true;
            --t.counts[h->id + 1];
        }
    t.hooks.erase(std::remove_if(t.hooks.begin(), t.hooks.end(), [](auto& h) { return h->removed; }), t.hooks.end());
}

} // namespace vesk::win

using namespace vesk::win;

HHOOK SetWindowsHookEx(int idHook, HOOKPROC proc, HINSTANCE, DWORD threadId)
{
    if (!ValidId(idHook) || idHook == WH_JOURNALRECORD || idHook == WH_JOURNALPLAYBACK) {
        SetLastError(ERROR_INVALID_HOOK_FILTER);
        return nullptr;
    }
    if (!proc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (threadId && threadId != GetCurrentThreadId() && !FindQueue(threadId)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Low-level hooks see the input of every thread.
    if (idHook == WH_KEYBOARD_LL || idHook == WH_MOUSE_LL) threadId = 0;
    CurrentQueue();
    auto e = std::make_shared<HookEntry>();
    e->id = idHook;
    e->proc = proc;
    e->tid = threadId;
    auto& t = Hooks();
    std::lock_guard g(t.mu);
    // Handles are plain numbers, 0x20000, 0x20004 and so on, not addresses.
    e->handle = reinterpret_cast<HHOOK>(t.next);
    t.next += 4;
    t.hooks.insert(t.hooks.begin(), e);
    ++t.counts[idHook + 1];
    return e->handle;
}

BOOL UnhookWindowsHookEx(HHOOK hook)
{
    auto& t = Hooks();
    std::lock_guard g(t.mu);
    for (auto it = t.hooks.begin(); it != t.hooks.end(); ++it) {
        if ((*it)->handle != hook || (*it)->removed) continue;
        (*it)->removed = true;
        --t.counts[(*it)->id + 1];
        t.hooks.erase(it);
        return TRUE;
    }
    SetLastError(ERROR_INVALID_HOOK_HANDLE);
    return FALSE;
}

LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam)
{
    int id = 0;
    {
        auto& t = Hooks();
        // Released before ChainFor, which locks the same mutex.
        std::lock_guard g(t.mu);
        auto it = std::find_if(t.hooks.begin(), t.hooks.end(), [&](auto& h) { return h->handle == hook; });
        if (it == t.hooks.end()) {
            // A hook that removed itself while running may still pass on; the
            // chain then continues from its start minus nothing we can find.
            return 0;
        }
        id = (*it)->id;
    }
    auto chain = ChainFor(id, GetCurrentThreadId());
    for (std::size_t i = 0; i < chain.size(); ++i)
        if (chain[i]->handle == hook) return i + 1 < chain.size() ? chain[i + 1]->proc(code, wParam, lParam) : 0;
    return 0;
}

BOOL CallMsgFilter(LPMSG msg, int code)
{
    if (!msg) return FALSE;
    bool called = false;
    // WH_SYSMSGFILTER goes first; WH_MSGFILTER is asked only when that returned 0 or had no hook.
    if (CallHooks(WH_SYSMSGFILTER, code, 0, reinterpret_cast<LPARAM>(msg), &called)) return TRUE;
    return CallHooks(WH_MSGFILTER, code, 0, reinterpret_cast<LPARAM>(msg), &called) ? TRUE : FALSE;
}
