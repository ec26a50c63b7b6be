// Script globals and map-file values reached from eight worker scripts and
// the user-interface thread at once end consistent (run under the address
// sanitizer, which also reports any value freed twice or leaked).
#include "scripting/objects/MapFileCache.h"
#include "scripting/objects/ScriptGlobals.h"
#include "scripting/CXHost.h"
#include "scripting/CXScript.h"

#include "app/shared/CXDebugger.h"
#include "app/shared/CXList.h"
#include "app/shared/CXMapFile.h"
#include "app/shared/OutputLines.h"
#include "app/shell/AppFolders.h"
#include "platform/base/utf.h"
#include "platform/com/objbase.h"

#include "tests/scripting/objects/ScriptGlobalText.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;
using vesk::Utf16ToUtf8;
using vesk::Utf8ToUtf16;

namespace {

class Globals : public ::testing::Test {
protected:
    void SetUp() override
    {
        CoInitialize(nullptr);
        dir = fs::temp_directory_path() / ("vesk_globals_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir / "data");
        g_toolsPath = CString(Utf8ToUtf16(dir.string()).c_str());
        g_dataPath = CString(Utf8ToUtf16((dir / "data").string()).c_str());
        SetOutputSink([this](const OutputRequest& r, WPARAM) {
            std::lock_guard lock(outLock);
            out += Utf16ToUtf8(static_cast<LPCTSTR>(r.text));
        });
    }
    void TearDown() override
    {
        EXPECT_TRUE(WaitForScriptThreads(10000));
        ReleaseScriptGlobals();
        MapFileCache::SaveAndRelease();
        SetOutputSink(nullptr);
        fs::remove_all(dir);
        CoUninitialize();
    }
    std::string Output()
    {
        std::lock_guard lock(outLock);
        return out;
    }
    fs::path dir;
    std::mutex outLock;
    std::string out;
};

TEST_F(Globals, WorkersAndTheUiThreadHammeringGlobalsEndConsistent)
{
    constexpr int kWorkers = 8;
    constexpr int kRounds = 300;
    std::ofstream(dir / "hammer.script")
        << "!!script\nfunction DoCommand(n) {\n"
           "  var me = getScriptPath().length + '_' + n;\n"
           "  for (var i = 0; i < " << kRounds << "; i++) {\n"
           "    setGlobal('w' + n + '_' + i, i);\n"
           "    setGlobal('shared', n);\n"
           "    if (getGlobal('w' + n + '_' + i) != i) setGlobal('broken ' + n, i);\n"
           "    if (i % 2 == 0 && !removeGlobal('w' + n + '_' + i)) setGlobal('lost ' + n, i);\n"
           "    getMapFileValue('hammer', 'k', 0);\n"
           "  }\n"
           "  setGlobal('done ' + n, 'yes');\n}\n!!/script\n";
    // Each worker its own copy of the file: one run per file at a time.
    for (int n = 0; n < kWorkers; ++n) {
        fs::copy_file(dir / "hammer.script", dir / ("hammer" + std::to_string(n) + ".script"));
        auto script = NewScript();
        ASSERT_TRUE(script->Load(Utf8ToUtf16((dir / ("hammer" + std::to_string(n) + ".script")).string())));
        ASSERT_TRUE(CXScript::RunAsync(std::move(script), u"", n, nullptr));
    }
    // The user-interface thread meanwhile, with objects as values.
    for (int i = 0; i < kRounds; ++i) {
        auto* list = new CXList;
        VARIANT v;
        VariantInit(&v);
        V_VT(&v) = VT_DISPATCH;
        v.pdispVal = list->GetIDispatch(FALSE); // the variant takes the first reference
        SetScriptGlobal(u"ui object", v);
        VariantClear(&v);
        VARIANT got;
        VariantInit(&got);
        GetScriptGlobal(u"shared", got);
        VariantClear(&got);
        SetScriptGlobal(u"ui " + std::u16string(1, char16_t(u'a' + i % 26)), got);
        CXMapFile* map = MapFileCache::Open(u"hammer", true, false);
        ASSERT_NE(map, nullptr);
        map->Release();
    }
    ASSERT_TRUE(WaitForScriptThreads(30000)) << Output();
    EXPECT_EQ(Output(), "");
    for (int n = 0; n < kWorkers; ++n) {
        const std::u16string id = Utf8ToUtf16(std::to_string(n));
        EXPECT_EQ(ScriptGlobalText(u"done " + id), "yes") << n;
        EXPECT_EQ(ScriptGlobalText(u"broken " + id), "<none>") << n;
        EXPECT_EQ(ScriptGlobalText(u"lost " + id), "<none>") << n;
        // The odd rounds' values stay, the even ones' were removed.
        EXPECT_EQ(ScriptGlobalText(u"w" + id + u"_1"), "1");
        EXPECT_EQ(ScriptGlobalText(u"w" + id + u"_0"), "<none>");
    }
    EXPECT_EQ(CountScriptGlobals(), static_cast<size_t>(kWorkers * (kRounds / 2 + 1) + 1 + 1 + 26));
    EXPECT_TRUE(fs::exists(dir / "data" / "hammer.map"));
}

// The Map of getGlobalMap is the globals table itself: what a script adds
// or removes through it the other members see at once, and the other way
// round. Eight workers walking and changing it while the user-interface
// thread changes the globals end consistent.
TEST_F(Globals, TheGlobalMapIsTheLiveTableUnderTheGlobalsLock)
{
    constexpr int kWorkers = 8;
    constexpr int kRounds = 200;
    std::ofstream(dir / "map.script")
        << "!!script\nfunction DoCommand(n) {\n"
           "  var m = getGlobalMap();\n"
           "  for (var i = 0; i < " << kRounds << "; i++) {\n"
           "    m.add('m' + n + '_' + i, i);\n"
           "    if (getGlobal('m' + n + '_' + i) != i) setGlobal('unseen ' + n, i);\n"
           "    setGlobal('s' + n + '_' + i, i);\n"
           "    if (m.lookup('s' + n + '_' + i) != i) setGlobal('unread ' + n, i);\n"
           "    if (i % 2 == 0 && !m.remove('m' + n + '_' + i)) setGlobal('lost ' + n, i);\n"
           "    if (i % 2 == 0 && !removeGlobal('s' + n + '_' + i)) setGlobal('lost ' + n, i);\n"
           // A walk ends early when another thread removes the entry its
           // position stands on; it must never read a freed value.
           "    if (i % 20 == 0) for (var p = m.getHeadPosition(); p && p.valid;) m.getNext(p);\n"
           "  }\n"
           "  m.add('done ' + n, 'yes');\n}\n!!/script\n";
    for (int n = 0; n < kWorkers; ++n) {
        fs::copy_file(dir / "map.script", dir / ("map" + std::to_string(n) + ".script"));
        auto script = NewScript();
        ASSERT_TRUE(script->Load(Utf8ToUtf16((dir / ("map" + std::to_string(n) + ".script")).string())));
        ASSERT_TRUE(CXScript::RunAsync(std::move(script), u"", n, nullptr));
    }
    for (int i = 0; i < kRounds; ++i) {
        auto* list = new CXList;
        VARIANT v;
        VariantInit(&v);
        V_VT(&v) = VT_DISPATCH;
        v.pdispVal = list->GetIDispatch(FALSE);
        SetScriptGlobal(u"ui object", v);
        VariantClear(&v);
        V_VT(&v) = VT_I4;
        v.lVal = i;
        SetScriptGlobal(u"ui " + std::u16string(1, char16_t(u'a' + i % 26)), v);
        RemoveScriptGlobal(u"ui " + std::u16string(1, char16_t(u'a' + (i + 13) % 26)));
    }
    ASSERT_TRUE(WaitForScriptThreads(30000)) << Output();
    EXPECT_EQ(Output(), "");
    size_t uiLetters = 0;
    for (int c = 0; c < 26; ++c)
        if (ScriptGlobalText(u"ui " + std::u16string(1, char16_t(u'a' + c))) != "<none>") ++uiLetters;
    for (int n = 0; n < kWorkers; ++n) {
        const std::u16string id = Utf8ToUtf16(std::to_string(n));
        EXPECT_EQ(ScriptGlobalText(u"done " + id), "yes") << n;
        for (const char16_t* fault : {u"unseen ", u"unread ", u"lost "})
            EXPECT_EQ(ScriptGlobalText(fault + id), "<none>") << Utf16ToUtf8(fault) << n;
        EXPECT_EQ(ScriptGlobalText(u"m" + id + u"_1"), "1");
        EXPECT_EQ(ScriptGlobalText(u"m" + id + u"_0"), "<none>");
        EXPECT_EQ(ScriptGlobalText(u"s" + id + u"_3"), "3");
        EXPECT_EQ(ScriptGlobalText(u"s" + id + u"_2"), "<none>");
    }
    EXPECT_EQ(CountScriptGlobals(), static_cast<size_t>(kWorkers * (kRounds + 1) + 1 + uiLetters));
}

// Globals keep copies: a value changed by the caller afterwards, or a 10 MB
// text, comes back as it was stored; an empty name never answers.
TEST_F(Globals, ValuesAreCopiesAndLargeTextsSurvive)
{
    std::u16string big(10 * 1024 * 1024, u'x');
    big[5] = u'\0'; // an embedded NUL stays part of the value
    VARIANT v;
    VariantInit(&v);
    V_VT(&v) = VT_BSTR;
    v.bstrVal = SysAllocStringLen(big.data(), static_cast<UINT>(big.size()));
    SetScriptGlobal(u"big", v);
    v.bstrVal[0] = u'y';
    VARIANT got;
    VariantInit(&got);
    ASSERT_TRUE(GetScriptGlobal(u"big", got));
    ASSERT_EQ(SysStringLen(got.bstrVal), big.size());
    EXPECT_EQ(got.bstrVal[0], u'x');
    EXPECT_EQ(got.bstrVal[5], u'\0');
    VariantClear(&got);
    VariantClear(&v);
    EXPECT_TRUE(RemoveScriptGlobal(u"big"));
    EXPECT_FALSE(RemoveScriptGlobal(u"big"));
    IDispatch* none = GetScriptGlobalObject(u"big");
    EXPECT_EQ(none, nullptr);
}

// A debugger a script keeps as the global "Debugger" is the one the
// editor's debugger commands find; removing the global takes it away.
TEST_F(Globals, TheDebuggerGlobalIsTheEditorsDebugger)
{
    auto* debugger = new CXDebugger;
    VARIANT v;
    VariantInit(&v);
    V_VT(&v) = VT_DISPATCH;
    v.pdispVal = debugger->GetIDispatch(FALSE);
    SetScriptGlobal(u"Debugger", v);
    debugger->ExternalRelease(); // the globals hold the object now
    EXPECT_EQ(CXDebugger::FindNamed(), debugger);
    EXPECT_TRUE(RemoveScriptGlobal(u"Debugger"));
    EXPECT_EQ(CXDebugger::FindNamed(), nullptr);
}

} // namespace
