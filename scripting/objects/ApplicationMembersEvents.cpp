// The Application's members that pass things between scripts: calls
// scheduled for later, events each reader takes once, and the scripts told
// of the program's notifications. The tables are shared by every script
// thread; each has its own lock, never held while a script runs.
#include "scripting/objects/ApplicationMemberTable.h"

#include "app/shared/ScriptParams.h"
#include "app/shell/GlobalObjects.h"
#include "scripting/ScheduledCall.h"

#include <map>
#include <mutex>
#include <set>

namespace {

using enum HostKind;
using enum HostThread;

// The reader name the stored value itself goes by: no script takes it.
constexpr char16_t kValueKey[] = u"$$EVENT$$";

// The VARIANT is owned by the table but not freed by this struct, so code that drops or overwrites
// an entry must call VariantClear itself. The readers are the names that have already taken the
// current value.
struct ScriptEvent {
    VARIANT value{};
    std::set<std::u16string> readers;
};

struct EventTable {
    std::mutex lock;
    std::map<std::u16string, ScriptEvent> events;
};
EventTable& Events()
{
    // Allocated once and not deleted, so a script thread still running while the process exits
    // finds a live table and lock rather than destroyed statics.
    static EventTable* table = new EventTable;
    return *table;
}

struct NotifyTable {
    std::mutex lock;
    // A vector keeps the order of registration and also duplicates: a path registered twice is
    // listed twice and needs two removals.
    std::map<std::u16string, std::vector<std::u16string>> scripts;
};
NotifyTable& Notifications()
{
    static NotifyTable* table = new NotifyTable;
    return *table;
}

std::u16string ValueText(const VARIANT& value)
{
    VARIANT text;
    VariantInit(&text);
    std::u16string result;
    if (SUCCEEDED(VariantChangeType(&text, const_cast<VARIANT*>(&value), 0, VT_BSTR)) && text.bstrVal)
        result.assign(text.bstrVal, SysStringLen(text.bstrVal));
    VariantClear(&text);
    return result;
}

void Schedule(HostCall& call)
{
    if (g_bShuttingDown) return call.Return(false);
    const VARIANT& callback = call.Any(0);
    auto* scheduled = new ScheduledCall;
    // An object is held by a reference of its own, since the caller's argument may be gone when
    // the delay ends. A text is taken as a function name, with the script path from argument 3.
    // Other types schedule nothing and answer false.
    if (V_VT(&callback) == VT_DISPATCH && callback.pdispVal) {
        scheduled->callback = callback.pdispVal;
        scheduled->callback->AddRef();
    } else if (V_VT(&callback) == VT_BSTR) {
        scheduled->functionName = ValueText(callback);
        scheduled->scriptPath = call.Missing(3) ? std::u16string() : ValueText(call.Any(3));
    } else {
        delete scheduled;
        return call.Return(false);
    }
    // Seconds beyond what a wait can hold wait as long as one can; negative
    // ones not at all.
    VARIANT seconds;
    VariantInit(&seconds);
    double count = 0;
    if (!call.Missing(1) && SUCCEEDED(VariantChangeType(&seconds, const_cast<VARIANT*>(&call.Any(1)), 0, VT_R8)))
        count = seconds.dblVal;
    VariantClear(&seconds);
    scheduled->delay = ScheduleDelay(count);
    // The argument is copied rather than borrowed because the call outlives this one; when it is
    // missing, the field stays as ScheduledCall set it up.
    if (!call.Missing(2)) VariantCopy(&scheduled->argument, const_cast<VARIANT*>(&call.Any(2)));
    call.Return(ScheduleThread(scheduled));
}

void KillScheduled(HostCall&) { KillScheduledCalls(); }

void SetEvent(HostCall& call) { SetScriptEvent(call.Str(0), call.Any(1)); }

void GetEvent(HostCall& call)
{
    VARIANT value = GetScriptEvent(call.Str(0), call.Str(1));
    call.ReturnVariant(value);
    VariantClear(&value);
}

void RegisterNotify(HostCall& call)
{
    const std::u16string path = call.Path(0);
    AppendNotifyScript(call.Missing(1) ? std::u16string() : ValueText(call.Any(1)), path);
    call.Return(true);
}

void UnregisterNotify(HostCall& call)
{
    const std::u16string path = call.Str(0);
    call.Return(RemoveNotifyScript(call.Missing(1) ? std::u16string() : ValueText(call.Any(1)), path));
}

constexpr HostParam S = PStr, A = PAny;
constexpr HostParam V = Opt(kNone);

const HostMemberRow kRows[] = {
    {u"schedule", Method, {A, V, V, V}, VT_BOOL, false, Caller, kNoTarget, true, Schedule},
    {u"killScheduledEvents", Method, {}, VT_EMPTY, false, Caller, kNoTarget, false, KillScheduled},
    {u"setEvent", Method, {S, V}, VT_EMPTY, false, Caller, kNoTarget, false, SetEvent},
    {u"getEvent", Method, {S, S}, VT_VARIANT, false, Caller, kNoTarget, false, GetEvent},
    {u"registerNotify", Method, {S, V}, VT_BOOL, false, Caller, kNoTarget, true, RegisterNotify},
    {u"unregisterNotify", Method, {S, V}, VT_BOOL, false, Caller, kNoTarget, false, UnregisterNotify},
};

} // namespace

std::span<const HostMemberRow> ApplicationEventMembers() { return kRows; }

void SetScriptEvent(const std::u16string& name, const VARIANT& value)
{
    VARIANT copy;
    VariantInit(&copy);
    VariantCopy(&copy, const_cast<VARIANT*>(&value));
    // A script variable can arrive as a pointer to another VARIANT. Storing that pointer would
    // leave the table referring to the caller's memory, so the value behind it is copied. The
    // by-reference VARIANT owns nothing, so overwriting it leaks nothing, and inner is not cleared
    // because its contents now belong to copy.
    if (V_VT(&copy) == (VT_VARIANT | VT_BYREF)) {
        VARIANT inner;
        VariantInit(&inner);
        VariantCopy(&inner, copy.pvarVal);
        copy = inner;
    }
    VARIANT old;
    {
        EventTable& t = Events();
        std::lock_guard guard(t.lock);
        // An unknown name gets a fresh entry here whose value is VT_EMPTY, so clearing the old
        // value afterwards does nothing in that case.
        ScriptEvent& event = t.events[name];
        old = event.value;
        event.value = copy;
        event.readers.clear(); // every reader takes the new value once
    }
    VariantClear(&old); // outside the lock: an object's release may run script code
}

VARIANT GetScriptEvent(const std::u16string& name, const std::u16string& reader)
{
    VARIANT result;
    VariantInit(&result);
    if (reader == kValueKey) return result;
    EventTable& t = Events();
    std::lock_guard guard(t.lock);
    auto it = t.events.find(name);
    // The insert doubles as the test: it fails when the reader is already in the set. After one
    // setEvent, reader "a" gets the value on its first call and an empty result on the second,
    // while reader "b" still gets it once. An unknown event leaves no trace of the reader.
    if (it == t.events.end() || !it->second.readers.insert(reader).second) return result;
    VariantCopy(&result, &it->second.value);
    return result;
}

void ClearScriptEvents()
{
    // The entries are swapped out under the lock and released after it, for the same reason as in
    // SetScriptEvent: releasing an object may run script code that comes back to this table.
    std::map<std::u16string, ScriptEvent> gone;
    {
        EventTable& t = Events();
        std::lock_guard guard(t.lock);
        gone.swap(t.events);
    }
    for (auto& [name, event] : gone) VariantClear(&event.value);
}

void AppendNotifyScript(const std::u16string& name, const std::u16string& path)
{
    NotifyTable& t = Notifications();
    std::lock_guard guard(t.lock);
    t.scripts[name].push_back(path);
}

bool RemoveNotifyScript(const std::u16string& name, const std::u16string& path)
{
    NotifyTable& t = Notifications();
    std::lock_guard guard(t.lock);
    auto it = t.scripts.find(name);
    if (it == t.scripts.end()) return false;
    for (auto entry = it->second.begin(); entry != it->second.end(); ++entry) {
        if (*entry == path) {
            // Erasing invalidates the iterator, so the loop must end here; a further copy of the
            // same path stays registered.
            it->second.erase(entry);
            return true;
        }
    }
    return false;
}

std::vector<std::u16string> NotifyScriptsOf(const std::u16string& name)
{
    NotifyTable& t = Notifications();
    std::lock_guard guard(t.lock);
    auto it = t.scripts.find(name);
    // The answer is a copy, so the caller can run the scripts without the lock, and a script may
    // register or remove entries meanwhile.
    return it == t.scripts.end() ? std::vector<std::u16string>() : it->second;
}

void ClearNotifyScripts()
{
    NotifyTable& t = Notifications();
    std::lock_guard guard(t.lock);
    t.scripts.clear();
}
