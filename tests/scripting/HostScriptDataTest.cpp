/*
 * Runs small script files through the handler calls and checks what the cache behind them keeps
 * between calls. Each test writes a script into a temporary folder, calls its handlers by path and
 * reads the state back through the event handler's result. A loaded script, or the fact that its
 * file was missing, stays in force on the thread until it is released.
 */
#include "scripting/HostScriptData.h"

#include "app/shared/OutputLines.h"
#include "platform/base/utf.h"
#include "platform/com/objbase.h"
#include "platform/com/oleauto.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

class ScriptCache : public ::testing::Test {
protected:
    void SetUp() override
    {
        CoInitialize(nullptr);
        dir = fs::temp_directory_path() / ("vesk_cache_" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override
    {
        // Comes before CoUninitialize, so no cached script outlives COM on this thread. The folder
        // name differs only by process, so this also keeps cached entries from reaching a later
        // test.
        ReleaseThreadScripts();
        fs::remove_all(dir);
        CoUninitialize();
    }
    std::u16string Path(const std::string& name) { return vesk::Utf8ToUtf16((dir / name).string()); }
    fs::path dir;
};

TEST_F(ScriptCache, EachHandlerRunsFromItsOwnSlot)
{
    std::ofstream(dir / "h.script") << "!!script\nvar log = '';\n"
                                       "function DoCommand(n) { log += 'D' + n; }\n"
                                       "function OnNotify(x) { log += 'N'; }\n"
                                       "function OnClick(t) { return t == 'yes'; }\n"
                                       "function OnEvent() { return log; }\n!!/script\n";
    auto p = Path("h.script");
    EXPECT_TRUE(RunDoCommand(p, 3, nullptr));
    EXPECT_TRUE(RunOnNotifyScript(p, nullptr));
    // OnClick after OnNotify must call OnClick, not OnNotify again.
    EXPECT_TRUE(RunOnClickScript(p, u"yes"));
    EXPECT_FALSE(RunOnClickScript(p, u"no"));
    EXPECT_TRUE(RunOnNotifyScript(p, nullptr));
    VARIANT r;
    VariantInit(&r);
    ASSERT_TRUE(RunOnEventScript(p, nullptr, &r));
    ASSERT_EQ(V_VT(&r), VT_BSTR);
    // The value 3 gives "D3", the two OnNotify calls add "N" each and OnClick adds nothing. The
    // text adds up only because one loaded script, with its variable log, serves all the calls.
    EXPECT_EQ(std::u16string(r.bstrVal), u"D3NN");
    VariantClear(&r);
}

TEST_F(ScriptCache, MissingFileIsCachedAndMissingFunctionIsNoError)
{
    auto p = Path("later.script");
    EXPECT_FALSE(RunOnEventScript(p, nullptr, nullptr));
    std::ofstream(dir / "later.script") << "!!script\nfunction OnEvent() { return 1; }\n!!/script\n";
    EXPECT_FALSE(RunOnEventScript(p, nullptr, nullptr)); // still cached as missing on this thread
    ReleaseThreadScripts();
    EXPECT_TRUE(RunOnEventScript(p, nullptr, nullptr));
    // The file is loaded by now but defines only OnEvent, so the call just returns false.
    EXPECT_FALSE(RunOnNotifyScript(p, nullptr));
}

TEST_F(ScriptCache, ReleasedScriptIsReloadedWithItsNewText)
{
    std::ofstream(dir / "c.script") << "!!script\nfunction OnEvent() { return 1; }\n!!/script\n";
    auto p = Path("c.script");
    VARIANT r;
    VariantInit(&r);
    ASSERT_TRUE(RunOnEventScript(p, nullptr, &r));
    EXPECT_EQ(r.lVal, 1);
    // The temporary stream closes at the end of this statement, so the new text is on disk before
    // the reload.
    std::ofstream(dir / "c.script") << "!!script\nfunction OnEvent() { return 2; }\n!!/script\n";
    ReleaseCachedScript(p);
    VariantClear(&r);
    ASSERT_TRUE(RunOnEventScript(p, nullptr, &r));
    EXPECT_EQ(r.lVal, 2);
}

} // namespace
