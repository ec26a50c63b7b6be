/*
 * Binds key names to scripts and runs them through the installed host, at once or after a delay. A
 * table owns its bindings in a map by key and keeps a second map by script path to find the one to
 * reload. A delayed key becomes a request owned by a detached worker, which waits and then hands
 * it to the host's send function. RunDeferredSmartKey takes such a request, checks that the table
 * still exists, reads the line afresh and runs the script.
 */
#include "app/templates/SmartKeys.h"

#include "platform/base/synch.h"
#include "platform/com/oaidl.h"

#include <atomic>
#include <mutex>
#include <thread>

struct CSmartKeyTable::Binding {
    CString key;
    CString script; // lower-cased: the key of the by-script map
    CString path;   // as given: the file systems here tell cases apart
    CString extra;
    bool active = true;
    int delayMs = 0;
    // Starts true so that the first run loads the script; a run clears it, and a changed script or
    // a new binding sets it again.
    bool reload = true;
};

// Outlives the table if a request is just being run: the table's destructor clears the pointer,
// and requests hold weak references, so a late key finds no table instead of a dangling one.
struct CSmartKeyTable::Shared {
    CSmartKeyTable* table = nullptr;
};

// One delayed key, owned by the worker that waits for it.
struct DeferredKeyRequest {
    std::weak_ptr<CSmartKeyTable::Shared> table;
    TCHAR character = 0;
    int caretLine = 0;
    int caretChar = 0;
    CString key;
    IDispatch* editor = nullptr; // one reference
    int delayMs = 0;
    std::function<void(DeferredKeyRequest*)> send;
};

namespace {

SmartKeyHost g_host;
std::mutex g_keyLock; // the waits of delayed keys, one after the other
std::atomic<bool> g_workerWaiting{false};
std::atomic<int> g_pending{0};

HANDLE CancelEvent()
{
    // An auto-reset event: one signal ends one wait and is then used up.
    static const HANDLE event = ::CreateEvent(nullptr, FALSE, FALSE, nullptr);
    return event;
}

void WaitThenDeliver(DeferredKeyRequest* request)
{
    {
        g_workerWaiting = true;
        // Held through the wait, so delays add up: two 300 ms keys typed together are delivered
        // after about 300 and 600 ms.
        std::lock_guard lock(g_keyLock);
        // A timeout means that nobody cancelled. The request is deleted right after the send, so
        // the host must be finished with it when the call returns.
        if (::WaitForSingleObject(CancelEvent(), static_cast<DWORD>(request->delayMs)) == WAIT_TIMEOUT &&
            request->send)
            request->send(request);
        if (request->editor) request->editor->Release();
        delete request;
        g_workerWaiting = false;
    }
    // Lowered last, so a count of zero means that the requests have been freed.
    --g_pending;
}

} // namespace

void SetSmartKeyHost(SmartKeyHost host) { g_host = std::move(host); }

void SignalSmartKeyCancel()
{
    // With no worker waiting, the signal would stay set and cancel the next delayed key at once.
    if (g_workerWaiting) ::SetEvent(CancelEvent());
}

bool IsSmartKeyWorkerWaiting() { return g_workerWaiting; }
int PendingSmartKeyCount() { return g_pending; }

// The request stays the worker's and is not freed here. Run this on the thread that destroys the
// table, since the table pointer is read without a lock.
bool RunDeferredSmartKey(DeferredKeyRequest* request)
{
    if (!request) return false;
    const std::shared_ptr<CSmartKeyTable::Shared> shared = request->table.lock();
    if (!shared || !shared->table) return false;
    // The line as it is now; a line that went with the delay gets no handler.
    CString lineText;
    if (!g_host.readLine || !g_host.readLine(request->editor, request->caretLine, lineText)) return false;
    return shared->table->RunSmartKeyNow(request->character, request->key, lineText, request->editor);
}

CSmartKeyTable::CSmartKeyTable() : m_shared(std::make_shared<Shared>()) { m_shared->table = this; }

CSmartKeyTable::~CSmartKeyTable()
{
    // Bindings are deleted through the key map, which holds each one once; the script map merely
    // borrows them.
    m_shared->table = nullptr;
    for (POSITION pos = m_byKey.GetStartPosition(); pos;) {
        CString key;
        void* binding = nullptr;
        m_byKey.GetNextAssoc(pos, key, binding);
        delete static_cast<Binding*>(binding);
    }
}

CSmartKeyTable::Binding* CSmartKeyTable::Find(LPCTSTR key) const
{
    void* binding = nullptr;
    return key && m_byKey.Lookup(key, binding) ? static_cast<Binding*>(binding) : nullptr;
}

void CSmartKeyTable::AddSmartKey(LPCTSTR key, LPCTSTR scriptPath, LPCTSTR extra, bool active, int delayMs)
{
    if (!key || !*key) return;
    CString script(scriptPath ? scriptPath : u"");
    script.MakeLower();
    Binding* binding = Find(key);
    if (binding) {
        void* entry = nullptr;
        // Another key may have taken over the script's entry. With F1 and then F2 bound to
        // a.script, the entry is F2's, and rebinding F1 must leave it there.
        if (m_byScript.Lookup(binding->script, entry) && entry == binding) m_byScript.RemoveKey(binding->script);
    } else {
        binding = new Binding;
        m_byKey.SetAt(key, binding);
    }
    binding->key = key;
    binding->script = script;
    binding->path = scriptPath ? scriptPath : u"";
    binding->extra = extra ? extra : u"";
    binding->active = active;
    binding->delayMs = delayMs;
    binding->reload = true;
    m_byScript.SetAt(script, binding);
}

bool CSmartKeyTable::HasSmartKey(LPCTSTR key) const { return Find(key) != nullptr; }

void CSmartKeyTable::MarkSmartKeyScriptChanged(LPCTSTR scriptPath)
{
    CString script(scriptPath ? scriptPath : u"");
    script.MakeLower();
    void* binding = nullptr;
    if (m_byScript.Lookup(script, binding)) static_cast<Binding*>(binding)->reload = true;
}

bool CSmartKeyTable::RunNow(Binding& binding, IDispatch* editor, const CString& lineText, const CString& key)
{
    if (!g_host.callOnEvent) return false;
    const bool reload = binding.reload;
    // Cleared before the call, so a change reported while the script runs still causes a reload
    // next time.
    binding.reload = false;
    return g_host.callOnEvent(binding.path, reload, editor, lineText, key);
}

void CSmartKeyTable::Schedule(const Binding& binding, TCHAR character, int caretLine, int caretChar,
                              const CString& key, IDispatch* editor)
{
    auto* request = new DeferredKeyRequest;
    request->table = m_shared;
    request->character = character;
    request->caretLine = caretLine;
    request->caretChar = caretChar;
    request->key = key;
    request->editor = editor;
    if (editor) editor->AddRef();
    request->delayMs = binding.delayMs;
    // Copied now, so a host installed later does not affect keys already waiting. The count is
    // raised before the thread starts, as the worker could otherwise lower it first.
    request->send = g_host.sendToInterfaceThread;
    ++g_pending;
    std::thread(WaitThenDeliver, request).detach();
}

// True comes only from a script that ran at once; a scheduled key returns false. With noDelay,
// just the full key's own undelayed binding can run.
bool CSmartKeyTable::RunSmartKey(TCHAR character, int caretLine, int caretChar, LPCTSTR key, const CString& lineText,
                                 IDispatch* editor, bool noDelay)
{
    const CString name(key ? key : u"");
    if (Binding* binding = Find(name); binding && binding->active) {
        if (binding->delayMs <= 0) return RunNow(*binding, editor, lineText, name);
        if (noDelay) return false;
        Schedule(*binding, character, caretLine, caretChar, name, editor);
    } else if (noDelay) {
        return false;
    }
    // The character alone, its modifiers dropped.
    if (character && (name.IsEmpty() || name[0] != character)) {
        const TCHAR alone[2] = {character, 0};
        if (Binding* plain = Find(alone); plain && plain->active) {
            if (plain->delayMs <= 0) return RunNow(*plain, editor, lineText, name);
            Schedule(*plain, character, caretLine, caretChar, name, editor);
        }
    }
    return false;
}

// Ignores delayMs, because the wait is over and a delayed binding would otherwise be scheduled
// again. The lookup is repeated, so a key switched off meanwhile runs nothing.
bool CSmartKeyTable::RunSmartKeyNow(TCHAR character, LPCTSTR key, const CString& lineText, IDispatch* editor)
{
    const CString name(key ? key : u"");
    Binding* binding = Find(name);
    if (!binding || !binding->active) {
        binding = nullptr;
        if (character && (name.IsEmpty() || name[0] != character)) {
            const TCHAR alone[2] = {character, 0};
            Binding* plain = Find(alone);
            if (plain && plain->active) binding = plain;
        }
    }
    return binding ? RunNow(*binding, editor, lineText, name) : false;
}

void CSmartKeyTable::CopyBindingsTo(CSmartKeyTable& target) const
{
    for (POSITION pos = m_byKey.GetStartPosition(); pos;) {
        CString key;
        void* entry = nullptr;
        m_byKey.GetNextAssoc(pos, key, entry);
        const auto* binding = static_cast<const Binding*>(entry);
        // Keys the target already has win over the copied ones.
        if (!target.HasSmartKey(key))
            target.AddSmartKey(key, binding->path, binding->extra, binding->active, binding->delayMs);
    }
}

std::vector<CString> CSmartKeyTable::GetKeys() const
{
    std::vector<CString> keys;
    for (POSITION pos = m_byKey.GetStartPosition(); pos;) {
        CString key;
        void* entry = nullptr;
        m_byKey.GetNextAssoc(pos, key, entry);
        if (entry) keys.push_back(key);
    }
    return keys;
}

// `out` is left unchanged when the key is unknown.
bool CSmartKeyTable::GetEntry(LPCTSTR key, SmartKeyEntry& out) const
{
    const Binding* binding = Find(key);
    if (!binding) return false;
    out.key = binding->key;
    out.scriptPath = binding->path;
    out.title = binding->extra;
    out.active = binding->active;
    return true;
}

bool CSmartKeyTable::SetTitle(LPCTSTR key, LPCTSTR title)
{
    Binding* binding = Find(key);
    if (binding) binding->extra = title ? title : u"";
    return binding != nullptr;
}

bool CSmartKeyTable::SetScriptPath(LPCTSTR key, LPCTSTR scriptPath)
{
    Binding* binding = Find(key);
    if (!binding) return false;
    // Copies are needed because AddSmartKey overwrites this same binding while reading its
    // arguments. Going through it also moves the script map's entry and requests a reload.
    const CString keyName = binding->key, extra = binding->extra, path = scriptPath ? scriptPath : u"";
    AddSmartKey(keyName, path, extra, binding->active, binding->delayMs);
    return true;
}

// An inactive binding stays in the table, so HasSmartKey still reports it.
bool CSmartKeyTable::SetActive(LPCTSTR key, bool active)
{
    Binding* binding = Find(key);
    if (binding) binding->active = active;
    return binding != nullptr;
}
