#pragma once

#include "platform/com/oaidl.h"

#include <memory>
#include <string>

class CXScript;

constexpr DISPID kDispIdUnknown = -10000;

// One cached event-handler script of one thread.
class HostScriptData {
public:
    explicit HostScriptData(const std::u16string& path);
    virtual ~HostScriptData();
    virtual void PrepareRun() {}

    void ReleaseScript();
    IDispatch* GetDispatch(); // one reference for the caller, or null

    bool Exists = false;
    std::u16string Path;
    std::unique_ptr<CXScript> CachedScript;
    DISPID DoCommandId = kDispIdUnknown;
    DISPID DoUpdateId = kDispIdUnknown;
    DISPID OnEventId = kDispIdUnknown;
    DISPID OnNotifyId = kDispIdUnknown;
    // OnClick has a slot of its own: sharing OnNotify's would call the wrong handler.
    DISPID OnClickId = kDispIdUnknown;

private:
    // The script's global dispatch, taken once: the cached DISPIDs belong to it.
    IDispatch* dispatch_ = nullptr;
};

// The calling thread's entry for `path` (null for a missing file, and cached so).
HostScriptData* GetHostScriptData(const std::u16string& path);
void ReleaseThreadScripts();
void ReleaseAllScriptMaps();
void ReleaseCachedScript(const std::u16string& path);

bool RunOnEventScript(const std::u16string& path, const VARIANT* argument, VARIANT* result);
bool RunOnNotifyScript(const std::u16string& path, const VARIANT* argument);
bool RunOnClickScript(const std::u16string& path, const std::u16string& text);
bool RunDoCommand(const std::u16string& path, int value, const VARIANT* argument);
