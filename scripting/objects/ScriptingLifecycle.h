// What the scripting subsystem keeps for the whole run: set up early in
// start-up, released in a fixed order at shut-down (or at once when start-up
// ends early), and the registry of the breakpoints scripts set in editors.
#pragma once

#include "platform/base/CString.h"

#include <map>
#include <vector>
#include <string>

class CXMapFile;

// Early in start-up, on the user-interface thread: the map-file cache serves
// every map file of the program from now on.
void InitScripting();
// The smart-keys state file, opened (and registered as the script global
// "SmartKeysActiveState") on first use; no reference added.
CXMapFile* GetSmartKeysActiveStateMap();
// The shut-down release, after the clean-up script: scripts, map files
// (saved), globals, breakpoints.
void ReleaseScriptingResources();
// Start-up ended early: everything is let go without saving map files.
void ReleaseScriptingAtEarlyExit();
// Editor object
// The find settings are read as scripting starts and written at its
// shut-down, before the globals go; their own module sets the two calls.
void SetFindParametersLifecycle(void (*start)(), void (*save)());
// Takes the breakpoint of the path and key out of the registry and lets go
// of the registry's reference; false when there was none.
bool UnregisterScriptBreakpoint(const std::u16string& path, const std::u16string& key);
// Editor object end

// A breakpoint that a script set in an editor, as the debugger sees it.
class IScriptBreakpoint {
public:
    virtual unsigned long AddRef() = 0;
    virtual unsigned long Release() = 0;
    // Marks the breakpoint unresolved.
    virtual void Reset() = 0;
    virtual bool IsResolved() = 0;
    // Takes its mark out of the editor.
    virtual void Remove() = 0;
    // The script object that stands for it (no reference added), or null.
    virtual struct IDispatch* ScriptObject() { return nullptr; }

protected:
    virtual ~IScriptBreakpoint() = default;
};

// Keeps one reference to the breakpoint under the document path and key,
// replacing (and releasing) an earlier one of that key.
void RegisterScriptBreakpoint(IScriptBreakpoint* breakpoint, const std::u16string& path, const std::u16string& key);
// Each breakpoint of the document, one reference added each (the caller
// releases them); empty when none.
std::map<std::u16string, IScriptBreakpoint*> GetScriptBreakpoints(const std::u16string& path);
// Every registered breakpoint with its document path and key, one reference
// added each (the caller releases them).
struct ListedScriptBreakpoint {
    std::u16string path, key;
    IScriptBreakpoint* breakpoint = nullptr;
};
std::vector<ListedScriptBreakpoint> ListScriptBreakpoints();
void ResetScriptBreakpoints();
int CountResolvedScriptBreakpoints();
int CountScriptBreakpoints();
