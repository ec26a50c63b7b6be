// The breakpoints scripts set in editors are kept one per document and key,
// each with one reference, and at shut-down each loses its mark in the editor
// and its reference; the release also saves the map files and empties the
// script globals.
#include "scripting/objects/ScriptingLifecycle.h"
#include "scripting/objects/MapFileCache.h"
#include "scripting/objects/OutsideCalls.h"
#include "scripting/objects/ScriptGlobals.h"

#include "app/shared/CXMapFile.h"
#include "app/shared/EventScripts.h"
#include "scripting/HostScriptData.h"
#include "app/shell/AppFolders.h"
#include "platform/base/utf.h"
#include "platform/com/objbase.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

class FakeBreakpoint : public IScriptBreakpoint {
public:
    unsigned long AddRef() override { return ++refs; }
    unsigned long Release() override { return --refs; }
    void Reset() override { resolved = false; }
    bool IsResolved() override { return resolved; }
    void Remove() override { ++removed; }
    unsigned long refs = 1;
    bool resolved = true;
    int removed = 0;
};

TEST(ScriptingLifecycle, BreakpointsAreKeptOncePerKeyAndReleasedAtShutDown)
{
    FakeBreakpoint first, replacement, other;
    RegisterScriptBreakpoint(&first, u"/a.js", u"10");
    RegisterScriptBreakpoint(&other, u"/b.js", u"3");
    EXPECT_EQ(first.refs, 2u);
    // The same key again: the earlier one is let go.
    RegisterScriptBreakpoint(&replacement, u"/a.js", u"10");
    EXPECT_EQ(first.refs, 1u);
    EXPECT_EQ(CountScriptBreakpoints(), 2);
    EXPECT_EQ(CountResolvedScriptBreakpoints(), 2);
    other.resolved = false;
    EXPECT_EQ(CountResolvedScriptBreakpoints(), 1);
    ResetScriptBreakpoints();
    EXPECT_EQ(CountResolvedScriptBreakpoints(), 0);
    auto found = GetScriptBreakpoints(u"/a.js");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found.begin()->second, &replacement);
    found.begin()->second->Release();
    EXPECT_TRUE(GetScriptBreakpoints(u"/none.js").empty());

    // Shut-down: marks removed, references given back; globals and map
    // files go too (the map file saved on the way).
    CoInitialize(nullptr);
    const fs::path dir = fs::temp_directory_path() / ("vesk_lifecycle_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    g_dataPath = CString(vesk::Utf8ToUtf16(dir.string()).c_str());
    CXMapFile* map = MapFileCache::Open(u"Kept", true, false);
    ASSERT_NE(map, nullptr);
    map->SetBool(true, u"saved");
    map->Release();
    VARIANT v;
    VariantInit(&v);
    V_VT(&v) = VT_I4;
    v.lVal = 1;
    SetScriptGlobal(u"g", v);
    ReleaseScriptingResources();
    EXPECT_EQ(replacement.removed, 1);
    EXPECT_EQ(other.removed, 1);
    EXPECT_EQ(replacement.refs, 1u);
    EXPECT_EQ(other.refs, 1u);
    EXPECT_EQ(CountScriptBreakpoints(), 0);
    EXPECT_EQ(CountScriptGlobals(), 0u);
    EXPECT_FALSE(MapFileCache::Holds(u"Kept"));
    auto* reread = new CXMapFile;
    ASSERT_TRUE(reread->ResolvePath(CString(vesk::Utf8ToUtf16((dir / "Kept.map").string()).c_str())));
    bool saved = false;
    EXPECT_TRUE(reread->GetBool(u"saved", saved));
    EXPECT_TRUE(saved);
    reread->Release();
    fs::remove_all(dir);
    CoUninitialize();
}

// After the clean-up script no handler runs any more.
TEST(ScriptingLifecycle, AfterCleanUpNoScriptRuns)
{
    CoInitialize(nullptr);
    const fs::path dir = fs::temp_directory_path() / ("vesk_cleanup_" + std::to_string(::getpid()));
    fs::create_directories(dir / "EventHandlers" / "Cleanup");
    g_toolsPath = CString(vesk::Utf8ToUtf16(dir.string()).c_str());
    g_dataPath = CString(vesk::Utf8ToUtf16(dir.string()).c_str());
    std::ofstream(dir / "EventHandlers" / "Cleanup" / "onCleanup.script")
        << "!!script\nfunction OnNotify() { setGlobal('cleaned', 1); }\n!!/script\n";
    std::ofstream(dir / "later.script") << "!!script\nfunction OnNotify() { setGlobal('later', 1); }\n!!/script\n";
    const std::u16string later = vesk::Utf8ToUtf16((dir / "later.script").string());
    const ScriptCallHooks kept = GetScriptCallHooks();
    InitScripting();
    EXPECT_TRUE(RunOnNotifyScriptText(later, u""));
    // A script asked the help engine for something: shut-down closes it.
    g_usedWinHelp = true;
    RunCleanupScript();
    EXPECT_FALSE(g_usedWinHelp);
    // The clean-up script ran, then everything was let go.
    EXPECT_EQ(CountScriptGlobals(), 0u);
    EXPECT_FALSE(RunOnNotifyScriptText(later, u""));
    VARIANT v;
    VariantInit(&v);
    EXPECT_FALSE(GetScriptGlobal(u"later", v));
    g_bScriptingShutDown = 0;
    SetScriptCallHooks(kept);
    SetMapFileObjectMaker(nullptr);
    MapFileCache::SaveAndRelease();
    fs::remove_all(dir);
    CoUninitialize();
}

} // namespace
