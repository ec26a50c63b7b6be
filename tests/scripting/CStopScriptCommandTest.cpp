// An asynchronous script run is listed in the program's one stop list while
// it runs: the Stop menu's action ends it within a second, a second run of
// the same file is refused meanwhile, and the entry goes with the run.
#include "scripting/CStopScriptCommand.h"
#include "scripting/CXScript.h"
#include "scripting/objects/ScriptGlobals.h"

#include "app/shared/OutputLines.h"
#include "app/shell/AppFolders.h"
#include "platform/base/utf.h"
#include "platform/com/objbase.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

namespace fs = std::filesystem;
using vesk::Utf16ToUtf8;
using vesk::Utf8ToUtf16;

namespace {

class StopEntries : public ::testing::Test {
protected:
    void SetUp() override
    {
        CoInitialize(nullptr);
        dir = fs::temp_directory_path() / ("vesk_stopentries_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
        g_toolsPath = CString(Utf8ToUtf16(dir.string()).c_str());
        SetOutputSink([this](const OutputRequest& r, WPARAM) {
            std::lock_guard lock(outLock);
            out += Utf16ToUtf8(static_cast<LPCTSTR>(r.text));
        });
        std::ofstream(dir / "MyTool.script")
            << "!!script\nfunction DoCommand() { setGlobal('MyTool runs', 1); for (;;) {} }\n!!/script\n";
        path = Utf8ToUtf16((dir / "MyTool.script").string());
    }
    void TearDown() override
    {
        InterruptAllScriptRuns();
        EXPECT_TRUE(WaitForScriptThreads(5000));
        EXPECT_EQ(GetStopCommandAt(0), nullptr);
        SetOutputSink(nullptr);
        ReleaseScriptGlobals();
        fs::remove_all(dir);
        CoUninitialize();
    }
    bool Start()
    {
        auto script = NewScript();
        return script->Load(path) && CXScript::RunAsync(std::move(script), u"", 0, nullptr);
    }
    std::string Output()
    {
        std::lock_guard lock(outLock);
        return out;
    }
    fs::path dir;
    std::u16string path;
    std::mutex outLock;
    std::string out;
};

TEST_F(StopEntries, TheStopMenuEndsARunWithinASecond)
{
    ASSERT_TRUE(Start());
    CStopCommand* entry = GetStopCommandAt(0);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(Utf16ToUtf8(entry->m_name.GetString()), "MyTool script");
    EXPECT_TRUE(dynamic_cast<CStopScriptCommand*>(entry));
    EXPECT_TRUE(IsScriptRunRegistered(path));
    // The same file again while it runs: refused, and listed once.
    EXPECT_FALSE(Start());
    EXPECT_EQ(GetStopCommandAt(1), nullptr);

    // Once its loop runs, the user chooses Stop.
    VARIANT running;
    VariantInit(&running);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!GetScriptGlobal(u"MyTool runs", running) && std::chrono::steady_clock::now() < until)
        std::this_thread::yield();
    ASSERT_EQ(V_VT(&running), VT_I4);
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_TRUE(StopNewestCommand());
    EXPECT_TRUE(WaitForScriptThreads(1000));
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(1500));
    EXPECT_EQ(GetStopCommandAt(0), nullptr);
    EXPECT_NE(Output().find("Script terminated by user\r\n"), std::string::npos);
    // Ended, the file may run again.
    EXPECT_TRUE(Start());
}

// Closing interrupts every run; each run then takes its own entry out.
TEST_F(StopEntries, InterruptingAllRunsLeavesNoEntryBehind)
{
    std::ofstream(dir / "Other.script") << "!!script\nfunction DoCommand() { for (;;) {} }\n!!/script\n";
    ASSERT_TRUE(Start());
    auto other = NewScript();
    ASSERT_TRUE(other->Load(Utf8ToUtf16((dir / "Other.script").string())));
    ASSERT_TRUE(CXScript::RunAsync(std::move(other), u"", 0, nullptr));
    ASSERT_NE(GetStopCommandAt(1), nullptr);
    InterruptAllScriptRuns();
    EXPECT_TRUE(WaitForScriptThreads(2000));
    EXPECT_EQ(GetStopCommandAt(0), nullptr);
}

} // namespace
