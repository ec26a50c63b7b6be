// The per-thread cache of event-handler scripts and the runners that call
// their handlers (OnEvent, OnNotify, OnClick, DoCommand, DoUpdate, or a named
// function). A runner returns false, without an error, for a missing file,
// an empty path, a script without the function, or once scripting is shut
// down; script errors are reported by the script host.
#pragma once

#include "platform/com/oaidl.h"
#include "scripting/CXScript.h"

#include <atomic>
#include <memory>
#include <string>
#include <thread>

class CCmdUI;

constexpr DISPID kDispIdUnknown = -10000;

// What the runners ask of the program above them. Each hook may stay unset:
// then scripting is never shut down, no edit batch is kept, nothing is traced
// or recorded, no document is saved first, and no page script or
// command-update object exists.
struct ScriptCallHooks {
    bool (*scriptingShutDown)() = nullptr;
    void (*beginEditBatch)() = nullptr;
    void (*endEditBatch)() = nullptr;
    bool (*traceOn)() = nullptr;
    // True while a macro is recorded and not paused.
    bool (*macroRecording)() = nullptr;
    void (*addMacroLine)(const std::u16string& line) = nullptr;
    // Saves the script when it is open in an editor and modified; true when it saved.
    bool (*saveIfModified)(const std::u16string& path) = nullptr;
    // The script dispatch of the page open in the active HTML editor when its
    // path is `path` (one reference), else null.
    IDispatch* (*pageScriptDispatch)(const std::u16string& path) = nullptr;
    // A new script object for a command-update request (one reference).
    IDispatch* (*newCmdUIObject)(CCmdUI* cmdUI, const std::u16string& menu, const VARIANT* parameter) = nullptr;
    // A new association object for OnClick (one reference), and what the
    // handler left in it: its key as text and its value as an integer.
    IDispatch* (*newAssociation)() = nullptr;
    void (*readAssociation)(IDispatch* association, std::u16string& key, int& value) = nullptr;
    // Tells the editor templates that a .script file changed.
    void (*scriptChanged)(const std::u16string& path) = nullptr;
};
void SetScriptCallHooks(const ScriptCallHooks& hooks);
// The hooks as set, so that one of them can be changed alone.
ScriptCallHooks GetScriptCallHooks();

// Script calls in progress, and DoCommand calls among them.
extern std::atomic<long> g_scriptCallDepth;
extern std::atomic<long> g_commandCallDepth;

// One cached event-handler script of one thread.
class HostScriptData {
public:
    explicit HostScriptData(const std::u16string& path);
    virtual ~HostScriptData();
    HostScriptData(const HostScriptData&) = delete;
    HostScriptData& operator=(const HostScriptData&) = delete;
    // Runs at the start of every use; subclasses refresh what they need.
    virtual void PrepareRun() {}

    void ReleaseScript();
    // The dispatch of the running script (one reference for the caller).
    // `created` tells that the script was loaded for this call; on a thread
    // other than the creating one the call runs in `clone`, a copy of the
    // script on this thread, which the caller releases after the call.
    bool GetDispatch(bool& created, IDispatch*& dispatch, CXScript*& clone);
    // The same when the caller needs no flag: a clone lives until the thread
    // releases its scripts.
    IDispatch* GetDispatch();

    // OnEvent with the leading given arguments (up to the first null one).
    bool CallOnEvent(VARIANT* result, const VARIANT* a1 = nullptr, const VARIANT* a2 = nullptr,
                     const VARIANT* a3 = nullptr);
    bool CallOnEventBool(const VARIANT* a1 = nullptr, const VARIANT* a2 = nullptr, const VARIANT* a3 = nullptr,
                         const VARIANT* a4 = nullptr, const VARIANT* a5 = nullptr);
    // OnNotify; true when the call was made.
    bool CallOnNotify(const VARIANT* a1 = nullptr, const VARIANT* a2 = nullptr);

    std::thread::id CreatingThread;
    bool Changed = false;
    bool Exists = false;
    bool IsPage = false;
    std::u16string Path;
    CXScriptPtr CachedScript;
    DISPID DoCommandId = kDispIdUnknown;
    DISPID DoUpdateId = kDispIdUnknown;
    DISPID OnEventId = kDispIdUnknown;
    DISPID OnNotifyId = kDispIdUnknown;
    // OnClick has a slot of its own: sharing OnNotify's would call the wrong handler.
    DISPID OnClickId = kDispIdUnknown;

private:
    void ResetIds();
    // The script's global dispatch, taken once: the cached DISPIDs belong to it.
    IDispatch* dispatch_ = nullptr;
};

// The calling thread's entry for `path` (null for a missing file, and cached so).
HostScriptData* GetHostScriptData(const std::u16string& path);
// Whether the thread's map holds the path, and its entry (null: cached as missing).
bool FindHostScriptData(const std::u16string& path, HostScriptData*& entry);
// Puts an entry (or a cached miss) into the calling thread's map; the map owns it.
void SetHostScriptData(const std::u16string& path, HostScriptData* entry);
void ReleaseThreadScripts();
void ReleaseAllScriptMaps();
void ReleaseCachedScript(const std::u16string& path);
// DoCommand calls of this file are no longer recorded into macros.
void ExcludeFromMacroRecording(const std::u16string& path);

// The runners. Each returns whether the call was made and succeeded, except
// where noted.
bool RunOnEventScript(const std::u16string& path, const VARIANT* argument, VARIANT* result);
bool RunOnNotifyScript(const std::u16string& path, const VARIANT* argument);
bool RunOnNotifyScriptText(const std::u16string& path, const std::u16string& text);
// Two arguments, or three when a3 is given; a null a1 or a2 is passed empty.
bool RunOnNotifyScriptArgs(const std::u16string& path, const VARIANT* a1, const VARIANT* a2,
                           const VARIANT* a3 = nullptr);
// OnClick(text, association): true when the handler's result converts to
// true. `key` and `value` get what the handler put into the association
// (empty and -1 when it put nothing there).
bool RunOnClickScript(const std::u16string& path, const std::u16string& text, std::u16string* key = nullptr,
                      int* value = nullptr);
// The named function with one argument, or none when null.
bool CallScriptFunctionArgs(const VARIANT* argument, const std::u16string& path, const std::u16string& function,
                            VARIANT* result);
// The named function with `args` as a dispatch call takes them: last argument first.
bool CallScriptFunction(const std::u16string& path, const std::u16string& function, VARIANT* result,
                        VARIANT* args, UINT count, EXCEPINFO* excep = nullptr);
// DoCommand(value, argument). Returns whether the script's dispatch was
// obtained, also when it has no DoCommand. `lookupAgain` looks the function
// up afresh; `record` appends the call to the macro being recorded.
bool RunDoCommand(const std::u16string& path, int value, const VARIANT* argument, bool lookupAgain = false,
                  bool record = false);
// DoUpdate(command-update object); true when the call was made. A handler
// that leaves the command's enabled state alone leaves it enabled.
bool RunDoUpdate(const std::u16string& path, CCmdUI* cmdUI, const std::u16string& menu, const VARIANT* parameter);

// The text RunDoCommand records for a call, without the recording checks.
std::u16string MacroLineForDoCommand(const std::u16string& path, int value, const VARIANT* argument);
