/*
 * Loads event-handler scripts and calls their functions through IDispatch, keeping one map of
 * cached entries per thread. Runners reach CallEntry either directly or through CallPath, which
 * first gets the thread's entry for a path and copies the arguments. CallEntry asks the entry's
 * GetDispatch for a running script, looks up the function's id unless a usable one is cached,
 * invokes it and gives back its references. The cached ids hold only for the dispatch they were
 * asked from, so loading or releasing a script resets them. g_hooks links all this to the program,
 * and an unset hook is skipped.
 */
#include "scripting/HostScriptData.h"

#include "app/shell/AppFolders.h"
#include "app/shared/MacroLines.h"
#include "app/shared/OutputLines.h"
#include "platform/base/utf.h"
#include "platform/com/oleauto.h"
#include "platform/mfc/CCmdUI.h"
#include "scripting/CRecordMacro.h"
#include "scripting/CXScript.h"

#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

std::atomic<long> g_scriptCallDepth{0};
std::atomic<long> g_commandCallDepth{0};

namespace {

using ThreadMap = std::map<std::u16string, std::unique_ptr<HostScriptData>>;

// Every thread keeps its own map; the table of maps is shared, so it is locked.
std::mutex g_scriptEntryMutex;
// Guards the outer table only. Where both locks are needed, g_scriptEntryMutex is taken first and
// this one inside GetThreadScriptMap; the opposite order could deadlock.
std::mutex g_threadMapMutex;
std::map<std::thread::id, std::unique_ptr<ThreadMap>> g_threadScriptMaps;
std::mutex g_noRecordLock;
std::set<std::u16string> g_noRecordScripts;
ScriptCallHooks g_hooks;

// Clones handed out without a caller to release them; they go with the thread's scripts.
thread_local std::vector<CXScriptPtr> t_looseClones;

bool ShutDown() { return g_hooks.scriptingShutDown && g_hooks.scriptingShutDown(); }

// The reference stays good after the lock is gone, because the map lies behind a unique_ptr and
// other threads' insertions do not move it. The callers hold g_scriptEntryMutex while they use it.
ThreadMap& GetThreadScriptMap()
{
    std::lock_guard lock(g_threadMapMutex);
    auto& slot = g_threadScriptMaps[std::this_thread::get_id()];
    if (!slot)
        slot = std::make_unique<ThreadMap>();
    return *slot;
}

// Makes the key for the script maps and the no-record set. Only A to Z are folded, so paths that
// differ in the case of other letters get separate entries.
std::u16string Lower(std::u16string k)
{
    for (auto& c : k)
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
    return k;
}

bool FileExists(const std::u16string& path)
{
    // With an error code the check answers false for a path that cannot be examined, where the
    // other overload would throw. A folder gives false too.
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(vesk::Utf16ToUtf8(path), ec);
}

bool EndsWith(const std::u16string& s, const std::u16string& end)
{
    // The size test must come first: for a shorter s the subtraction would wrap around.
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// Escapes text for the inside of a double-quoted script string, as every
// other recorded line does.
std::u16string ScriptStringText(const std::u16string& text)
{
    const CString escaped = EscapeScriptString(text.c_str());
    return std::u16string(escaped.GetString(), escaped.GetLength());
}

// Copies of the caller's arguments, last first as dispatch calls take them.
struct ArgBlock {
    std::vector<VARIANT> v;
    // The arguments a, b, c end up as v[2], v[1], v[0]. A null pointer leaves its slot empty but
    // still counts as an argument.
    ArgBlock(const VARIANT* const* args, UINT count) : v(count)
    {
        for (UINT i = 0; i < count; ++i) {
            VARIANT& slot = v[count - 1 - i];
            VariantInit(&slot);
            if (args[i])
                VariantCopy(&slot, args[i]);
        }
    }
    ~ArgBlock()
    {
        for (auto& a : v)
            VariantClear(&a);
    }
    // A copied block would hold the same strings and objects without references of its own, and
    // both destructors would clear them.
    ArgBlock(const ArgBlock&) = delete;
    ArgBlock& operator=(const ArgBlock&) = delete;
};

// How far a call came: the script gave a dispatch, the function had an id, and Invoke reported
// success. Each flag implies the ones before it, so found without succeeded means that the call
// was made and failed.
struct CallOutcome {
    bool gotDispatch = false;
    bool found = false;
    bool succeeded = false;
};

// The protocol every runner follows. `slot` caches the DISPID (null: look up
// at each call); `args` are already in dispatch order (last first).
CallOutcome CallEntry(HostScriptData* entry, const std::u16string& function, DISPID* slot, bool lookupAgain,
                      VARIANT* args, UINT count, VARIANT* result, EXCEPINFO* excep, bool command,
                      bool lookupWhenCreated = false)
{
    CallOutcome out;
    if (ShutDown() || !entry)
        return out;
    bool created = false;
    IDispatch* d = nullptr;
    CXScript* clone = nullptr;
    // A failed GetDispatch hands over neither a dispatch nor a clone, so there is nothing to
    // release on this way out.
    if (!entry->GetDispatch(created, d, clone) || !d)
        return out;
    out.gotDispatch = true;
    // A clone's engine numbers its functions its own way: its ids are not cached.
    DISPID local = kDispIdUnknown;
    DISPID* id = (slot && !clone) ? slot : &local;
    if (*id == kDispIdUnknown || lookupAgain || (lookupWhenCreated && created)) {
        LPOLESTR name = const_cast<LPOLESTR>(function.c_str());
        // A failed lookup puts the marker back, so the next call asks again instead of remembering
        // the miss.
        if (FAILED(d->GetIDsOfNames(IID_NULL, &name, 1, 0x400, id)))
            *id = kDispIdUnknown;
    }
    // Two values mean that there is no function: the cache's own marker and the DISPID_UNKNOWN
    // that GetIDsOfNames stores for a name it does not know.
    if (*id != kDispIdUnknown && *id != DISPID_UNKNOWN) {
        out.found = true;
        // A call raises just one of the counters: a command call does not show in
        // g_scriptCallDepth.
        std::atomic<long>& depth = command ? g_commandCallDepth : g_scriptCallDepth;
        // The script answers to its engine until the call is over, though
        // what the call does (a dialog's nested loop, the main window
        // closing) may let go of the entry and its script meanwhile.
        CXScript* running = clone ? nullptr : entry->CachedScript.get();
        if (running)
            running->ExternalAddRef();
        ++depth;
        if (g_hooks.beginEditBatch)
            g_hooks.beginEditBatch();
        DISPPARAMS params{count ? args : nullptr, nullptr, count, 0};
        // The handler may cause the entry to be destroyed, and id can point into it. Nothing below
        // reads either of them; keep it so and work from the locals.
        out.succeeded = SUCCEEDED(d->Invoke(*id, IID_NULL, 0x400, DISPATCH_METHOD, &params, result, excep, nullptr));
        if (g_hooks.endEditBatch)
            g_hooks.endEditBatch();
        --depth;
        if (running)
            running->ExternalRelease();
    }
    // The dispatch comes from the clone's engine, so it is let go before the clone itself.
    d->Release();
    if (clone)
        clone->ExternalRelease();
    return out;
}

// The slot is a pointer to member because the entry that holds the id is known only after the
// lookup. A null slot makes CallEntry look the name up at each call.
CallOutcome CallPath(const std::u16string& path, const std::u16string& function, DISPID HostScriptData::*slot,
                     const VARIANT* const* args, UINT count, VARIANT* result, bool command = false,
                     bool lookupAgain = false)
{
    if (ShutDown())
        return {};
    HostScriptData* entry = GetHostScriptData(path);
    if (!entry)
        return {};
    ArgBlock block(args, count);
    return CallEntry(entry, function, slot ? &(entry->*slot) : nullptr, lookupAgain, block.v.data(), count, result,
                     nullptr, command);
}

// Follows the Automation conversion rules: a nonzero number counts as true and an empty result as
// false. A result that cannot be converted is false as well. The converted value owns nothing and
// needs no clearing.
bool ResultIsTrue(const VARIANT& v)
{
    VARIANT b;
    VariantInit(&b);
    return SUCCEEDED(VariantChangeType(&b, &v, 0, VT_BOOL)) && b.boolVal != VARIANT_FALSE;
}

// The arguments up to the first one not given.
UINT Leading(const VARIANT* const* args, UINT max)
{
    // A gap ends the list: for x, null, y the count is 1 and y is not passed.
    UINT n = 0;
    while (n < max && args[n])
        ++n;
    return n;
}

} // namespace

void SetScriptCallHooks(const ScriptCallHooks& hooks) { g_hooks = hooks; }

ScriptCallHooks GetScriptCallHooks() { return g_hooks; }

// The tests read the parameter and not the member, since Path is declared last of these and is not
// yet constructed when they run. Exists is a first look only; GetDispatch checks the disk again
// while it is false.
HostScriptData::HostScriptData(const std::u16string& path)
    : CreatingThread(std::this_thread::get_id()), Exists(FileExists(path)),
      IsPage(path.rfind(u'.') != std::u16string::npos &&
             (path.substr(path.rfind(u'.')) == u".html" || path.substr(path.rfind(u'.')) == u".htm")),
      Path(path)
{
}

HostScriptData::~HostScriptData() { ReleaseScript(); }

void HostScriptData::ResetIds() { DoCommandId = DoUpdateId = OnEventId = OnNotifyId = OnClickId = kDispIdUnknown; }

// Drops the loaded script but leaves the entry usable: the next GetDispatch loads the file again.
// The entry's dispatch reference goes before the script is closed, and the ids are reset because a
// newly loaded engine may number its functions differently.
void HostScriptData::ReleaseScript()
{
    if (dispatch_) {
        dispatch_->Release();
        dispatch_ = nullptr;
    }
    if (CachedScript)
        CachedScript->Close();
    CachedScript.reset();
    Changed = false;
    ResetIds();
}

bool HostScriptData::GetDispatch(bool& created, IDispatch*& dispatch, CXScript*& clone)
{
    created = false;
    dispatch = nullptr;
    clone = nullptr;
    // Comes before every check, so that a subclass can still change what they read, such as Path
    // or Changed.
    PrepareRun();
    if (g_hooks.traceOn && g_hooks.traceOn())
        WriteLocatedMessage(0, u" - running script", Path.c_str(), -2, nullptr, 1);
    // Once the file has been seen, Exists stays true and the disk is not asked again here. A file
    // that vanishes later is noticed only when the script has to be loaded anew.
    if (!Exists) {
        if (Path.empty()) {
            WriteOutput(u"Warning: script path is empty - no script will be executed\r\n", -1);
            return false;
        }
        if (!FileExists(Path)) {
            std::u16string msg = u"Warning: script path, \"" + Path + u"\", is invalid - no script will be executed\r\n";
            WriteOutput(msg.c_str(), -1);
            return false;
        }
        Exists = true;
    }
    // A save makes the loaded script out of date. Marking it before the test below means that this
    // same call already runs the saved text.
    if (g_hooks.saveIfModified && g_hooks.saveIfModified(Path))
        Changed = true;
    if (Changed)
        ReleaseScript();
    if (IsPage) {
        // The page's dispatch is asked for at every call and may be another one each time, so ids
        // from the last call must not be reused. The hook's reference passes straight to the
        // caller.
        ResetIds();
        dispatch = g_hooks.pageScriptDispatch ? g_hooks.pageScriptDispatch(Path) : nullptr;
        return dispatch != nullptr;
    }
    if (!CachedScript) {
        CachedScript = NewScript();
        // After a failed load ReleaseScript empties CachedScript, which the test below turns into
        // false. The entry is not marked as broken, so the next call tries to load again.
        if (CachedScript->Load(Path)) {
            ResetIds();
            CachedScript->Start();
            dispatch_ = CachedScript->GetScriptDispatch();
        } else {
            ReleaseScript();
        }
        created = true;
        if (!CachedScript)
            return false;
    }
    if (std::this_thread::get_id() == CreatingThread) {
        // An interrupted engine is connected again for the next call.
        CachedScript->Aborted = 0;
        CachedScript->StartEngine();
        if (!dispatch_)
            dispatch_ = CachedScript->GetScriptDispatch();
        if (dispatch_) {
            // The entry keeps its own reference in dispatch_ and the caller gets a second one.
            // Without it the caller's Release would take away the entry's.
            dispatch_->AddRef();
            dispatch = dispatch_;
        }
        return dispatch != nullptr;
    }
    // Engines belong to their thread: another thread calls a copy of its own.
    CXScriptPtr copy = CXScript::CloneForThread(*CachedScript);
    if (!copy)
        return false;
    // If the copy yields no dispatch, the smart pointer drops it on return and the caller gets no
    // clone.
    dispatch = copy->GetScriptDispatch();
    if (!dispatch)
        return false;
    // Ownership leaves the smart pointer here. CallEntry ends it with ExternalRelease, and the
    // overload without flags stores the clone in t_looseClones.
    clone = copy.release();
    return true;
}

IDispatch* HostScriptData::GetDispatch()
{
    bool created = false;
    IDispatch* d = nullptr;
    CXScript* clone = nullptr;
    // The result can be ignored: on failure d and clone are both still null.
    GetDispatch(created, d, clone);
    if (clone)
        t_looseClones.emplace_back(clone);
    return d;
}

bool HostScriptData::CallOnEvent(VARIANT* result, const VARIANT* a1, const VARIANT* a2, const VARIANT* a3)
{
    // a2 given passes a1 as well (empty when null); a3 counts only with a2.
    VARIANT empty;
    VariantInit(&empty);
    const VARIANT* args[3] = {a1 ? a1 : &empty, a2, a3};
    // With a1 null and a2 given the handler gets two arguments, the first one empty. With a1 and
    // a3 but no a2 it gets a1 alone.
    const UINT count = a2 ? (a3 ? 3 : 2) : (a1 ? 1 : 0);
    ArgBlock block(args, count);
    return CallEntry(this, u"OnEvent", &OnEventId, false, block.v.data(), count, result, nullptr, false).succeeded;
}

bool HostScriptData::CallOnEventBool(const VARIANT* a1, const VARIANT* a2, const VARIANT* a3, const VARIANT* a4,
                                     const VARIANT* a5)
{
    const VARIANT* args[5] = {a1, a2, a3, a4, a5};
    const UINT count = Leading(args, 5);
    ArgBlock block(args, count);
    VARIANT result;
    VariantInit(&result);
    // False covers both a handler that said no and one that is missing or failed; the caller
    // cannot tell them apart.
    const bool ok = CallEntry(this, u"OnEvent", &OnEventId, false, block.v.data(), count, &result, nullptr, false)
                        .succeeded &&
                    ResultIsTrue(result);
    VariantClear(&result);
    return ok;
}

bool HostScriptData::CallOnNotify(const VARIANT* a1, const VARIANT* a2)
{
    const VARIANT* args[2] = {a1, a2};
    const UINT count = Leading(args, 2);
    ArgBlock block(args, count);
    // Answers found and not succeeded, so a handler that exists but ends in an error still gives
    // true. RunOnNotifyScript differs and reports success.
    return CallEntry(this, u"OnNotify", &OnNotifyId, false, block.v.data(), count, nullptr, nullptr, false).found;
}

// The map owns the entry, so callers must not delete it. Only the entry is made here; the script
// itself is loaded by the first GetDispatch, outside the locks. A file created after a miss stays
// unknown to this thread until SetHostScriptData replaces the null or the thread's map is
// released.
HostScriptData* GetHostScriptData(const std::u16string& path)
{
    if (path.empty() || ShutDown())
        return nullptr;
    std::lock_guard lock(g_scriptEntryMutex);
    ThreadMap& map = GetThreadScriptMap();
    auto it = map.find(Lower(path));
    if (it != map.end())
        return it->second.get();
    std::unique_ptr<HostScriptData> entry;
    if (FileExists(path))
        entry = std::make_unique<HostScriptData>(path);
    HostScriptData* raw = entry.get();
    map.emplace(Lower(path), std::move(entry)); // a missing file is cached as null
    return raw;
}

bool FindHostScriptData(const std::u16string& path, HostScriptData*& entry)
{
    entry = nullptr;
    if (ShutDown())
        return false;
    std::lock_guard lock(g_scriptEntryMutex);
    ThreadMap& map = GetThreadScriptMap();
    auto it = map.find(Lower(path));
    if (it == map.end())
        return false;
    // Unlike GetHostScriptData this adds nothing to the map, so true with a null entry means that
    // an earlier miss is cached.
    entry = it->second.get();
    return true;
}

void SetHostScriptData(const std::u16string& path, HostScriptData* entry)
{
    std::lock_guard lock(g_scriptEntryMutex);
    // An entry already there is deleted at once and its destructor closes its script, so pointers
    // fetched earlier for this path must no longer be used.
    GetThreadScriptMap()[Lower(path)].reset(entry);
}

void ReleaseThreadScripts()
{
    std::unique_ptr<ThreadMap> mine;
    {
        std::lock_guard lock(g_threadMapMutex);
        auto it = g_threadScriptMaps.find(std::this_thread::get_id());
        if (it != g_threadScriptMaps.end()) {
            // The map is taken out under the lock and destroyed after it. Closing a script that
            // came back to GetThreadScriptMap would otherwise lock the same mutex twice.
            mine = std::move(it->second);
            g_threadScriptMaps.erase(it);
        }
    }
    mine.reset(); // the entries close their scripts on this, their own, thread
    t_looseClones.clear();
}

// Empties the table for all threads, and the entries are destroyed on the calling thread as this
// returns. The loose clones are thread-local, so only the caller's own are dropped here.
void ReleaseAllScriptMaps()
{
    std::map<std::thread::id, std::unique_ptr<ThreadMap>> all;
    {
        std::lock_guard lock(g_threadMapMutex);
        all.swap(g_threadScriptMaps);
    }
    t_looseClones.clear();
}

void ReleaseCachedScript(const std::u16string& given)
{
    std::u16string path = given;
    // A compiled script built from this source is what the cache holds.
    for (const char16_t* ext : {u".cs", u".vb", u".js"}) {
        if (EndsWith(path, ext)) {
            // All three extensions have three characters: tool.cs becomes tool.dll, but only if
            // that file exists. Otherwise the source path itself is looked up.
            std::u16string dll = path.substr(0, path.size() - 3) + u".dll";
            if (FileExists(dll))
                path = dll;
            break;
        }
    }
    {
        std::lock_guard lock(g_scriptEntryMutex);
        ThreadMap& map = GetThreadScriptMap();
        auto it = map.find(Lower(path));
        if (it != map.end()) {
            // Only the calling thread's entry is released; other threads keep their loaded
            // scripts.
            if (it->second)
                it->second->ReleaseScript(); // a path cached as missing stays so
            return;
        }
    }
    auto dot = path.rfind(u'.');
    // Reached only when this thread's map does not hold the path. The lock is already released, so
    // the hook may look up scripts itself.
    if (dot != std::u16string::npos && path.substr(dot) == u".script" && g_hooks.scriptChanged)
        g_hooks.scriptChanged(path);
}

void ExcludeFromMacroRecording(const std::u16string& path)
{
    std::lock_guard lock(g_noRecordLock);
    g_noRecordScripts.insert(Lower(path));
}

bool RunOnEventScript(const std::u16string& path, const VARIANT* argument, VARIANT* result)
{
    const VARIANT* args[1] = {argument};
    // Without an argument the handler is called with none at all, not with an empty one.
    return CallPath(path, u"OnEvent", &HostScriptData::OnEventId, args, argument ? 1 : 0, result).succeeded;
}

bool RunOnNotifyScript(const std::u16string& path, const VARIANT* argument)
{
    const VARIANT* args[1] = {argument};
    return CallPath(path, u"OnNotify", &HostScriptData::OnNotifyId, args, argument ? 1 : 0, nullptr).succeeded;
}

bool RunOnNotifyScriptText(const std::u16string& path, const std::u16string& text)
{
    VARIANT arg;
    VariantInit(&arg);
    V_VT(&arg) = VT_BSTR;
    arg.bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    const bool ok = RunOnNotifyScript(path, &arg);
    VariantClear(&arg);
    return ok;
}

bool RunOnNotifyScriptArgs(const std::u16string& path, const VARIANT* a1, const VARIANT* a2, const VARIANT* a3)
{
    VARIANT empty;
    VariantInit(&empty);
    const VARIANT* args[3] = {a1 ? a1 : &empty, a2 ? a2 : &empty, a3};
    // The count decides whether a3 is read, so a null a3 is left out while a null a1 or a2 still
    // takes its place as an empty value.
    return CallPath(path, u"OnNotify", &HostScriptData::OnNotifyId, args, a3 ? 3 : 2, nullptr).succeeded;
}

bool RunOnClickScript(const std::u16string& path, const std::u16string& text, std::u16string* key, int* value)
{
    // The outputs are set before anything can fail, so they are defined even when the script is
    // missing.
    if (key)
        key->clear();
    if (value)
        *value = -1;
    VARIANT args[2], result;
    VariantInit(&args[0]);
    VariantInit(&args[1]);
    VariantInit(&result);
    V_VT(&args[0]) = VT_BSTR;
    args[0].bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    // Without an association object the second argument stays empty, and the handler still gets
    // two arguments.
    IDispatch* association = g_hooks.newAssociation ? g_hooks.newAssociation() : nullptr;
    if (association) {
        V_VT(&args[1]) = VT_DISPATCH;
        args[1].pdispVal = association;
        // The hook's reference and this one make two: VariantClear on args[1] gives back one, and
        // the Release after reading gives back the other.
        association->AddRef(); // one for the argument, one to read it afterwards
    }
    const VARIANT* list[2] = {&args[0], &args[1]};
    const bool ok =
        CallPath(path, u"OnClick", &HostScriptData::OnClickId, list, 2, &result).succeeded && ResultIsTrue(result);
    if (association) {
        std::u16string k;
        int v = -1;
        // The association is read whether or not the handler returned true, so key and value can
        // be filled although this function returns false.
        if (g_hooks.readAssociation)
            g_hooks.readAssociation(association, k, v);
        if (key)
            *key = k;
        if (value)
            *value = v;
        association->Release();
    }
    VariantClear(&args[0]);
    VariantClear(&args[1]);
    VariantClear(&result);
    return ok;
}

bool CallScriptFunctionArgs(const VARIANT* argument, const std::u16string& path, const std::u16string& function,
                            VARIANT* result)
{
    const VARIANT* args[1] = {argument};
    // No id is kept, because the entry has slots only for the fixed handlers and the name here can
    // be anything.
    return !function.empty() && CallPath(path, function, nullptr, args, argument ? 1 : 0, result).succeeded;
}

bool CallScriptFunction(const std::u16string& path, const std::u16string& function, VARIANT* result, VARIANT* args,
                        UINT count, EXCEPINFO* excep)
{
    if (function.empty() || (count && !args) || ShutDown())
        return false;
    HostScriptData* entry = GetHostScriptData(path);
    // The caller's array is passed on as it is, without a copy, and stays the caller's to clear. A
    // null entry is turned down inside CallEntry.
    return CallEntry(entry, function, nullptr, true, args, count, result, excep, false).succeeded;
}

std::u16string MacroLineForDoCommand(const std::u16string& path, int value, const VARIANT* argument)
{
    std::u16string shown = path;
    const std::u16string tools(static_cast<LPCTSTR>(g_toolsPath));
    if (!tools.empty() && Lower(shown.substr(0, tools.size())) == Lower(tools))
        shown = shown.substr(tools.size());
    std::u16string text;
    if (argument) {
        VARIANT t;
        VariantInit(&t);
        // An empty argument or an error value, the usual form of an omitted one, counts as no
        // text, as does one that cannot become a string.
        if (V_VT(argument) != VT_EMPTY && V_VT(argument) != VT_ERROR &&
            SUCCEEDED(VariantChangeType(&t, argument, 0, VT_BSTR)) && t.bstrVal)
            text.assign(t.bstrVal, SysStringLen(t.bstrVal));
        VariantClear(&t);
    }
    std::u16string line = u"\tRunDoCommand(\"" + ScriptStringText(shown) + u"\"";
    // A text forces the value out even when it is 0, since the text must be the third parameter.
    // For a.js, value 3 alone gives ("a.js", 3), value 0 with text x gives ("a.js", 0, "x"), and
    // value 0 alone gives just ("a.js").
    if (!text.empty())
        line += u", " + vesk::Utf8ToUtf16(std::to_string(value)) + u", \"" + ScriptStringText(text) + u"\"";
    else if (value != 0)
        line += u", " + vesk::Utf8ToUtf16(std::to_string(value));
    return line + u");\n";
}

bool RunDoCommand(const std::u16string& path, int value, const VARIANT* argument, bool lookupAgain, bool record)
{
    VARIANT number;
    VariantInit(&number);
    V_VT(&number) = VT_I4;
    number.lVal = value;
    VARIANT empty;
    VariantInit(&empty);
    // DoCommand gets two arguments at every call; a missing one is passed as empty.
    const VARIANT* args[2] = {&number, argument ? argument : &empty};
    // The program's own recorder unless a caller put another in the hooks.
    const auto recording = [] {
        // A macroRecording hook without addMacroLine counts as not recording, so the unset pointer
        // is never called below.
        return g_hooks.macroRecording ? g_hooks.macroRecording() && g_hooks.addMacroLine : CRecordMacro::Recording();
    };
    // A command belongs to a macro only when the recording ran before it and
    // still runs after it: the command that starts a recording (or ends it)
    // would otherwise replay as the macro's first step and start it again.
    const bool recordingBefore = record && recording();
    const CallOutcome call =
        CallPath(path, u"DoCommand", &HostScriptData::DoCommandId, args, 2, nullptr, true, lookupAgain);
    // The outcome of the call plays no part here: a command that failed is recorded like one that
    // worked.
    if (recordingBefore && recording()) {
        bool excluded;
        {
            std::lock_guard lock(g_noRecordLock);
            excluded = g_noRecordScripts.count(Lower(path)) != 0;
        }
        if (excluded) {
        } else if (g_hooks.macroRecording) {
            g_hooks.addMacroLine(MacroLineForDoCommand(path, value, argument));
        } else {
            CRecordMacro::AddLine(MacroLineForDoCommand(path, value, argument));
        }
    }
    // Only a script that was reached but lacks the function is traced. One that could not be
    // loaded has already had its warning from GetDispatch where the path was bad.
    if (call.gotDispatch && !call.found && g_hooks.traceOn && g_hooks.traceOn()) {
        const std::u16string msg = u"Trace: \"" + path + u"\" does not have a DoCommand() function\r\n";
        WriteOutput(msg.c_str(), -1);
    }
    return call.gotDispatch;
}

bool RunDoUpdate(const std::u16string& path, CCmdUI* cmdUI, const std::u16string& menu, const VARIANT* parameter)
{
    if (ShutDown() || !cmdUI)
        return false;
    HostScriptData* entry = GetHostScriptData(path);
    if (!entry)
        return false;
    IDispatch* object = g_hooks.newCmdUIObject ? g_hooks.newCmdUIObject(cmdUI, menu, parameter) : nullptr;
    VARIANT arg;
    VariantInit(&arg);
    if (object) {
        V_VT(&arg) = VT_DISPATCH;
        // VariantClear at the end releases it. If the hook made no object, the handler is still
        // called with one empty argument.
        arg.pdispVal = object; // the argument owns the new object's reference
    }
    const BOOL enableBefore = cmdUI->m_bEnableChanged;
    // Clearing the flag shows afterwards whether this handler set the state itself. If not, also
    // when it is missing or failed, the command is enabled below.
    cmdUI->m_bEnableChanged = FALSE;
    const CallOutcome call =
        CallEntry(entry, u"DoUpdate", &entry->DoUpdateId, false, &arg, 1, nullptr, nullptr, false, true);
    if (!cmdUI->m_bEnableChanged)
        cmdUI->Enable(TRUE);
    // Puts back a mark that was set before this call, so clearing it for the test loses nothing.
    cmdUI->m_bEnableChanged = cmdUI->m_bEnableChanged || enableBefore;
    VariantClear(&arg);
    return call.found;
}
