#include "projects/CBuildUnitTypeList.h"
#include "projects/CXSolution.h"
#include "scripting/objects/ScriptingLifecycle.h"
#include "scripting/CImpIDispatch.h"

#include "app/shared/CXMapFile.h"
#include "app/shared/EventScripts.h"
#include "app/shared/MainWndMessaging.h"
#include "editor/seams/EditorAppHooks.h"
#include "scripting/CXScript.h"
#include "scripting/HostScriptData.h"
#include "scripting/objects/HostPreferences.h"
#include "scripting/objects/MapFileCache.h"
#include "scriptobjects/data/CXDocumentTemplate.h"
#include "scriptobjects/data/CXPropertyBridge.h"
#include "scriptobjects/ui/CXLayout.h"
#include "scriptobjects/ui/CXMenu.h"
#include "platform/win/menus/menus.h"
#include "platform/net/CSocket.h"
#include "platform/script/ScriptThreads.h"
#include "scripting/objects/OutsideCalls.h"
#include "scripting/objects/ScriptGlobals.h"

#include <mutex>
#include <vector>

namespace {

std::mutex g_breakpointLock;
std::map<std::u16string, std::map<std::u16string, IScriptBreakpoint*>>& Breakpoints()
{
    static auto* breakpoints = new std::map<std::u16string, std::map<std::u16string, IScriptBreakpoint*>>;
    return *breakpoints;
}

CXMapFile* g_smartKeysActiveStateMap = nullptr;

// Every registered breakpoint taken out of the registry (their references
// go with them).
std::vector<IScriptBreakpoint*> TakeBreakpoints()
{
    std::vector<IScriptBreakpoint*> taken;
    std::lock_guard lock(g_breakpointLock);
    for (auto& [path, keys] : Breakpoints())
        for (auto& [key, breakpoint] : keys) taken.push_back(breakpoint);
    Breakpoints().clear();
    return taken;
}

void ReleaseSmartKeysMap()
{
    if (g_smartKeysActiveStateMap) g_smartKeysActiveStateMap->Release();
    g_smartKeysActiveStateMap = nullptr;
}

} // namespace

// Editor object
namespace {
void (*g_startFindParameters)() = nullptr;
void (*g_saveFindParameters)() = nullptr;
} // namespace

void SetFindParametersLifecycle(void (*start)(), void (*save)())
{
    g_startFindParameters = start;
    g_saveFindParameters = save;
}

bool UnregisterScriptBreakpoint(const std::u16string& path, const std::u16string& key)
{
    IScriptBreakpoint* taken = nullptr;
    {
        std::lock_guard lock(g_breakpointLock);
        auto file = Breakpoints().find(path);
        if (file == Breakpoints().end()) return false;
        auto entry = file->second.find(key);
        if (entry == file->second.end()) return false;
        taken = entry->second;
        file->second.erase(entry);
        if (file->second.empty()) Breakpoints().erase(file);
    }
    // Outside the lock: the last release may run the breakpoint's own code.
    if (taken) taken->Release();
    return true;
}
// Editor object end

void InitScripting()
{
    // A start begins with no map file of an earlier one (another data
    // folder when the program object is made again).
    ReleasePreferences();
    ReleaseSmartKeysMap();
    MapFileCache::SaveAndRelease();
    MapFileCache::Install();
    // A stopped script's network call ends instead of waiting for its server.
    CSocket::SetCancelCheck(&vesk::script::ScriptInterruptedOnThisThread);
    // The property trees' rows are the program's Property objects.
    CXPropertyBridge::InstallForProgram();
    // Once the clean-up script has run, no runner runs a script any more.
    ScriptCallHooks hooks = GetScriptCallHooks();
    hooks.scriptingShutDown = [] { return g_bScriptingShutDown != 0; };
    // Editor object
    // Every call into a script is one edit batch: what it changes in a view
    // undoes as one step. Nothing else sets these hooks in the program.
    hooks.beginEditBatch = &BeginEditBatch;
    hooks.endEditBatch = &EndEditBatch;
    // Editor object end
    SetScriptCallHooks(hooks);
    // Editor object
    if (g_startFindParameters) g_startFindParameters();
    // Scripts that ask for a document type get its DocumentTemplate object.
    InstallDocumentTemplateObjects();
    // Editor object end
    // The scripts a menu is handed to (the menu-loading and context-menu
    // scripts) get a Menu object over it.
    ScriptMenuWrapper menus;
    menus.wrap = [](HMENU menu, LPCTSTR label, LPCTSTR set) -> IDispatch* {
        if (!::IsMenu(menu)) return nullptr;
        return (new CXMenu(label ? label : u"", set ? set : u"", menu))->GetIDispatch(FALSE);
    };
    SetDefaultScriptMenuWrapper(std::move(menus));
    // Every layout view makes its Layout object, which its type's scripts get.
    CXLayout::InstallViewFactory();
    // Language views
    // The editor's views run their command scripts (the context-help
    // scripts among them) through the host's DoCommand runner, with the
    // value 0, no argument, no fresh lookup and no macro line.
    g_pfnEditorRunDoCommand = [](const CString& path) {
        return RunDoCommand(std::u16string(static_cast<LPCTSTR>(path)), 0, nullptr, false, false);
    };
    g_pfnEditorRunRecordedCommand = [](const CString& path) {
        return RunDoCommand(std::u16string(static_cast<LPCTSTR>(path)), 0, nullptr, false, true);
    };
    // Language views end
    // A map file is its own script object: the caller's reference becomes
    // the script's.
    SetMapFileObjectMaker([](CXMapFile* file) -> IDispatch* { return file ? file->GetIDispatch(FALSE) : nullptr; });
}

CXMapFile* GetSmartKeysActiveStateMap()
{
    if (!g_smartKeysActiveStateMap) {
        g_smartKeysActiveStateMap = MapFileCache::Open(u"SmartKeysActiveState.map", true, false);
        if (g_smartKeysActiveStateMap) {
            if (MapFileObjectMaker maker = GetMapFileObjectMaker()) {
                g_smartKeysActiveStateMap->AddRef();
                if (IDispatch* d = maker(g_smartKeysActiveStateMap)) {
                    VARIANT object;
                    VariantInit(&object);
                    V_VT(&object) = VT_DISPATCH;
                    object.pdispVal = d;
                    SetScriptGlobal(u"SmartKeysActiveState", object);
                    VariantClear(&object);
                }
            }
        }
    }
    return g_smartKeysActiveStateMap;
}

void ReleaseScriptingResources()
{
    // The help engine a script opened goes with the main window it served,
    // before any object a help request could still reach is let go.
    CloseWinHelpIfUsed(GetMainFrameWindow());
    SetScriptMenuWrapper({});
    // Builds made for file types hold their types: they go first.
    ClearDefaultBuildCache();
    // The build types hold settings trees and what scripts gave them.
    GetBuildUnitTypes().RemoveAll();
    // The pages' external object holds a Host of its own.
    CImpIDispatch::ReleaseShared();
    ReleaseSharedScriptObjects();
    ReleaseAllScriptMaps();
    ReleaseSmartKeysMap();
    ReleasePreferences();
    // Every map file is written as it stands, then let go.
    MapFileCache::SaveAndRelease();
    // Editor object
    if (g_saveFindParameters) g_saveFindParameters();
    // Editor object end
    ReleaseScriptGlobals();
    for (IScriptBreakpoint* breakpoint : TakeBreakpoints()) {
        breakpoint->Remove();
        breakpoint->Release();
    }
}

void ReleaseScriptingAtEarlyExit()
{
    ReleaseScriptGlobals();
    ReleaseAllScriptMaps();
    ReleaseSmartKeysMap();
    ReleasePreferences();
    MapFileCache::ReleaseWithoutSaving();
}

void RegisterScriptBreakpoint(IScriptBreakpoint* breakpoint, const std::u16string& path, const std::u16string& key)
{
    if (!breakpoint) return;
    breakpoint->AddRef();
    IScriptBreakpoint* old = nullptr;
    {
        std::lock_guard lock(g_breakpointLock);
        auto& slot = Breakpoints()[path][key];
        old = slot;
        slot = breakpoint;
    }
    if (old) old->Release();
}

std::map<std::u16string, IScriptBreakpoint*> GetScriptBreakpoints(const std::u16string& path)
{
    std::lock_guard lock(g_breakpointLock);
    auto it = Breakpoints().find(path);
    if (it == Breakpoints().end()) return {};
    for (auto& [key, breakpoint] : it->second) breakpoint->AddRef();
    return it->second;
}

std::vector<ListedScriptBreakpoint> ListScriptBreakpoints()
{
    std::vector<ListedScriptBreakpoint> all;
    std::lock_guard lock(g_breakpointLock);
    for (auto& [path, keys] : Breakpoints())
        for (auto& [key, breakpoint] : keys) {
            breakpoint->AddRef();
            all.push_back({path, key, breakpoint});
        }
    return all;
}

void ResetScriptBreakpoints()
{
    // Outside the lock: a breakpoint's own code may register again.
    for (const ListedScriptBreakpoint& listed : ListScriptBreakpoints()) {
        listed.breakpoint->Reset();
        listed.breakpoint->Release();
    }
}

int CountResolvedScriptBreakpoints()
{
    int resolved = 0;
    for (const ListedScriptBreakpoint& listed : ListScriptBreakpoints()) {
        resolved += listed.breakpoint->IsResolved() ? 1 : 0;
        listed.breakpoint->Release();
    }
    return resolved;
}

int CountScriptBreakpoints()
{
    std::lock_guard lock(g_breakpointLock);
    int count = 0;
    for (auto& [path, keys] : Breakpoints()) count += static_cast<int>(keys.size());
    return count;
}
