/*
 * Frees the heap payloads of messages posted to the main window, whichever type each one carries.
 * A mutex-guarded table, filled on first use from a built-in list, maps a message number to a
 * release function. An owner can replace an entry and later restore the built-in one. Releasing
 * looks the function up under the lock but calls it with the lock free, and purging a window pulls
 * the listed messages out of its queue and sends each through that same path.
 */
#include "mainframe/MainFramePayloads.h"

#include "app/shared/EventScripts.h"
#include "app/shared/MainWndMessaging.h"
#include "app/shared/OutputLines.h"
#include "app/templates/CEditorMultiDocTemplate.h"
#include "mainframe/MainFrameMessages.h"
#include "platform/base/wstring.h"
#include "platform/com/oleauto.h"
#include "platform/win/winuser.h"

#include <cstdlib>
#include <map>
#include <mutex>
#include <vector>

// VariantClear in the destructor reads the type tag, so the tag must be valid from the start, even
// if no argument is ever stored.
CScriptEventRequest::CScriptEventRequest() { VariantInit(&argument); }
CScriptEventRequest::~CScriptEventRequest() { VariantClear(&argument); }

WindowScriptRequest::WindowScriptRequest()
{
    VariantInit(&first);
    VariantInit(&second);
}

WindowScriptRequest::~WindowScriptRequest()
{
    VariantClear(&first);
    VariantClear(&second);
}

void FreeScriptCallArgs(ScriptCallArgs* args)
{
    if (!args) return;
    if (args->result) {
        VariantClear(args->result);
        delete args->result;
        args->result = nullptr;
    }
    if (args->arguments) {
        // VARIANT is a plain struct: delete[] alone would leak the strings and interface
        // references held in the elements.
        for (int i = 0; i < args->argumentCount; ++i) VariantClear(&args->arguments[i]);
        delete[] args->arguments;
        args->arguments = nullptr;
    }
    args->argumentCount = 0;
    free(args->scriptPath);
    free(args->functionName);
    // With the pointers null and the count zero, a second call on the same record finds nothing
    // left to free.
    args->scriptPath = args->functionName = nullptr;
}

void FreePostedString(PostedString* posted) { delete posted; }

VARIANT* NewEventScriptArgs()
{
    auto* args = new VARIANT[kEventScriptArgCount];
    for (int i = 0; i < kEventScriptArgCount; ++i) VariantInit(&args[i]);
    return args;
}

void FreeEventScriptArgs(VARIANT* args)
{
    if (!args) return;
    for (int i = 0; i < kEventScriptArgCount; ++i) VariantClear(&args[i]);
    delete[] args;
}

namespace {

template <class Record>
void DeleteRecord(WPARAM, LPARAM lParam)
{
    delete reinterpret_cast<Record*>(lParam);
}

void ReleaseInvokeCallback(WPARAM wParam, LPARAM lParam)
{
    // Either half may be null: a callback without a value still gets its Release, and a value
    // without a callback is still cleared and deleted.
    if (auto* value = reinterpret_cast<VARIANT*>(lParam)) {
        VariantClear(value);
        delete value;
    }
    if (auto* callback = reinterpret_cast<IDispatch*>(wParam)) callback->Release();
}

void ReleaseEventScriptText(WPARAM wParam, LPARAM lParam)
{
    delete reinterpret_cast<CString*>(wParam);
    delete reinterpret_cast<CString*>(lParam);
}

void ReleaseScriptCallArgs(WPARAM, LPARAM lParam)
{
    // A record that says its sender waits is the sender's, even when it
    // arrives by post.
    auto* args = reinterpret_cast<ScriptCallArgs*>(lParam);
    if (!args || !args->posted) return;
    FreeScriptCallArgs(args);
    delete args;
}

// Every posted message whose payload lives on the heap, with its release.
struct BuiltInRelease {
    UINT message;
    PostedPayloadRelease release;
};
constexpr BuiltInRelease kBuiltInReleases[] = {
    {UM_POST_SCRIPT_CALL, &DeleteRecord<CScriptEventRequest>},
    {UM_POST_INVOKE_CALLBACK, &ReleaseInvokeCallback},
    {UM_POST_OUTPUT_TEXT, &DeleteRecord<OutputRequest>},
    {UM_DELETE_FILE_LATER, &DeleteRecord<DeleteFileLaterRequest>},
    {UM_POST_RUN_SCRIPT, &ReleaseScriptCallArgs},
    {UM_OPEN_DOCUMENT_AT_LINE, &DeleteRecord<DocumentLocationRequest>},
    {UM_RUN_SCRIPT_FOR_WINDOW, &DeleteRecord<WindowScriptRequest>},
    {UM_POST_NAMED_OBJECT, &DeleteRecord<NamedScriptObject>},
    {UM_POST_STATUS_TEXT, [](WPARAM, LPARAM lParam) { FreePostedString(reinterpret_cast<PostedString*>(lParam)); }},
    {UM_POST_RUN_EVENT_SCRIPT_TEXT, &ReleaseEventScriptText},
    {UM_POST_LOAD_PROJECT, [](WPARAM, LPARAM lParam) { free(reinterpret_cast<char16_t*>(lParam)); }},
    {UM_POST_EVENT_SCRIPT_ARGS, [](WPARAM, LPARAM lParam) { FreeEventScriptArgs(reinterpret_cast<VARIANT*>(lParam)); }},
    {UM_RUN_SCRIPT_EVENT, &DeleteRecord<PostedScriptEvent>},
};

struct ReleaseTable {
    std::mutex lock;
    std::map<UINT, PostedPayloadRelease> entries;
    ReleaseTable()
    {
        for (const auto& e : kBuiltInReleases) entries[e.message] = e.release;
    }
};

// The local static is built on the first call, under the language's own guard, so the table is
// ready however early or from whichever thread it is first needed.
ReleaseTable& Table()
{
    static ReleaseTable table;
    return table;
}

PostedPayloadRelease Lookup(UINT message)
{
    ReleaseTable& table = Table();
    std::lock_guard g(table.lock);
    auto it = table.entries.find(message);
    return it == table.entries.end() ? nullptr : it->second;
}

} // namespace

void SetPostedPayloadRelease(UINT message, PostedPayloadRelease release)
{
    ReleaseTable& table = Table();
    std::lock_guard g(table.lock);
    if (release) {
        table.entries[message] = release;
        return;
    }
    // Removing an owner's entry brings back the built-in one, if any.
    table.entries.erase(message);
    // An entry is put back only for a message in the built-in list; for another number the erase
    // stands and HasPostedPayload turns false.
    for (const auto& e : kBuiltInReleases)
        if (e.message == message) table.entries[message] = e.release;
}

void ReleasePostedPayload(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Called outside the lock: a release may post or free further records.
    if (PostedPayloadRelease release = Lookup(message)) release(wParam, lParam);
}

bool HasPostedPayload(UINT message) { return Lookup(message) != nullptr; }

void PurgePostedPayloads(HWND window)
{
    // PeekMessage takes a null window to mean every window of the thread, so going on would remove
    // messages meant for others.
    if (!window) return;
    // The numbers are copied so that the lock is free during the loop below: ReleasePostedPayload
    // locks the same non-recursive mutex through Lookup and would otherwise deadlock.
    std::vector<UINT> messages;
    {
        ReleaseTable& table = Table();
        std::lock_guard g(table.lock);
        for (const auto& entry : table.entries) messages.push_back(entry.first);
    }
    MSG msg;
    // Using the number as both ends of the filter range removes only that message; the inner loop
    // repeats until none is queued.
    for (UINT message : messages)
        while (::PeekMessage(&msg, window, message, message, PM_REMOVE | PM_NOYIELD))
            ReleasePostedPayload(msg.message, msg.wParam, msg.lParam);
}
