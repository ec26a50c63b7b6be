// The VM debugger's script object: its members as a script calls them, the
// debug key that switches the VM's debugging on (made under a VM key that a
// found JDK stands in for), and the launching members this version refuses.
#include "java/CXMSJDebug.h"

#include "java/msvm/MsvmRegistration.h"
#include "platform/base/registry.h"
#include "platform/base/utf.h"
#include "platform/mfc/CWinApp.h"
#include "tests/platform/base/ScopedTestState.h"
#include "tests/scriptobjects/data/DispatchCalls.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using dispatch_calls::Bool;
using dispatch_calls::Call;
using dispatch_calls::Outcome;
using dispatch_calls::Put;
using dispatch_calls::Str;

namespace {

std::string U8(const std::u16string& s) { return vesk::Utf16ToUtf8(s); }

bool KeyExists(const char16_t* path)
{
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

constexpr const char16_t* kDebugKey = u"SOFTWARE\\Microsoft\\Java VM\\Debug";

class CXMSJDebugTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        vesk::ResetRegistryForTests();
        AfxSetMessageBoxHandler([this](HWND, LPCTSTR text, LPCTSTR, UINT) {
            boxes_.push_back(U8(text));
            return IDOK;
        });
        debugger_ = new CXMSJDebug;
        object_ = debugger_->GetIDispatch(FALSE);
    }
    void TearDown() override
    {
        object_->Release();
        AfxSetMessageBoxHandler({});
        vesk::ResetRegistryForTests();
    }
    // A folder holding an executable file named "java" (what a JDK's bin holds for this purpose).
    std::string FakeJdkBin(const std::string& name)
    {
        const std::filesystem::path bin = std::filesystem::path(tmp_.Path()) / name / "bin";
        std::filesystem::create_directories(bin);
        std::ofstream(bin / "java") << "#!/bin/sh\n";
        std::filesystem::permissions(bin / "java", std::filesystem::perms::owner_all);
        return bin.string();
    }

    TempFolder tmp_{"msjdebug"};
    ScopedEnv config_{"VESK_CONFIG_HOME", tmp_.Path()};
    ScopedEnv path_{"PATH", std::string("/nonexistent")};
    ScopedEnv javaHome_{"JAVA_HOME", nullptr};
    std::vector<std::string> boxes_;
    CXMSJDebug* debugger_ = nullptr;
    IDispatch* object_ = nullptr;
};

TEST_F(CXMSJDebugTest, MembersKeepTheSettingsAndSourceFolders)
{
    EXPECT_EQ(U8(Call(object_, u"type").Text()), "MSJDebug");
    EXPECT_FALSE(Call(object_, u"showCommandWindow").Bool());
    EXPECT_FALSE(Call(object_, u"verbose").Bool());
    EXPECT_EQ(U8(Call(object_, u"name").Text()), "");
    Put(object_, u"showCommandWindow", Bool(true));
    Put(object_, u"verbose", Bool(true));
    Put(object_, u"name", Str(u"run one"));
    EXPECT_TRUE(Call(object_, u"showCommandWindow").Bool());
    EXPECT_TRUE(Call(object_, u"verbose").Bool());
    EXPECT_EQ(U8(Call(object_, u"name").Text()), "run one");
    EXPECT_NE(Put(object_, u"type", Str(u"Other")).hr, S_OK);

    // Folders are kept in the order added, a folder added twice twice.
    for (const char16_t* folder : {u"/src/a", u"/src/b/", u"/src/a"})
        EXPECT_TRUE(Call(object_, u"addSourceDirectory", {Str(folder)}).Bool());
    std::vector<std::string> folders;
    for (const CString& f : debugger_->SourceFolders()) folders.push_back(U8(std::u16string(f.View())));
    EXPECT_EQ(folders, (std::vector<std::string>{"/src/a", "/src/b/", "/src/a"}));
}

TEST_F(CXMSJDebugTest, EnvironmentVariablesAreTheProgramsOwn)
{
    ScopedEnv cleanup("VESK_MSJ_VARIABLE", nullptr);
    EXPECT_EQ(Call(object_, u"getEnvironmentVariable", {Str(u"VESK_MSJ_VARIABLE")}).value.vt, VT_EMPTY);
    Outcome first = Call(object_, u"setEnvironmentVariable", {Str(u"VESK_MSJ_VARIABLE"), Str(u"one")});
    EXPECT_EQ(first.value.vt, VT_BSTR);
    EXPECT_EQ(U8(first.Text()), "");
    EXPECT_EQ(U8(Call(object_, u"setEnvironmentVariable", {Str(u"VESK_MSJ_VARIABLE"), Str(u"two")}).Text()), "one");
    EXPECT_EQ(U8(Call(object_, u"getEnvironmentVariable", {Str(u"VESK_MSJ_VARIABLE")}).Text()), "two");
    EXPECT_STREQ(std::getenv("VESK_MSJ_VARIABLE"), "two");
    // A variable set to nothing reads as one that is not set.
    Call(object_, u"setEnvironmentVariable", {Str(u"VESK_MSJ_VARIABLE"), Str(u"")});
    EXPECT_EQ(Call(object_, u"getEnvironmentVariable", {Str(u"VESK_MSJ_VARIABLE")}).value.vt, VT_EMPTY);
}

// A class's source is looked for in the source folders in their order.
TEST_F(CXMSJDebugTest, ClassSourcesAreFoundInTheSourceFolders)
{
    const std::filesystem::path root = tmp_.Path();
    for (const char* file : {"second/pkg/sub/Main.java", "third/pkg/sub/Main.java", "third/Top.java"}) {
        std::filesystem::create_directories((root / file).parent_path());
        std::ofstream(root / file) << "class X {}\n";
    }
    for (const std::string folder : {"first", "second/", "third"})
        Call(object_, u"addSourceDirectory", {Str(vesk::Utf8ToUtf16((root / folder).string()))});
    const struct {
        const char16_t* name;
        std::string found;
    } cases[] = {
        {u"pkg.sub.Main", (root / "second/pkg/sub/Main.java").string()},
        {u"Top", (root / "third/Top.java").string()},
        {u"pkg.Missing", ""},
        {u"C:\\src\\Top", ""},
        {u"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(U8(std::u16string(debugger_->FindClassSourceFile(c.name).View())), c.found) << U8(c.name);
}

// Without a main window no run can start: the launch keeps only its source
// folder (an empty one adds none) and gives its run reference back.
TEST_F(CXMSJDebugTest, ALaunchWithoutAMainWindowOnlyTakesItsSourceFolder)
{
    Outcome launch = Call(object_, u"launchDebugger", {Str(u"java -cp . Main"), Str(u"Main"), Str(u"/src")});
    EXPECT_EQ(launch.code, 0) << U8(launch.error);
    Outcome again = Call(object_, u"launchDebugger", {Str(u"java -cp . Main"), Str(u"Main"), Str(u"")});
    EXPECT_EQ(again.code, 0) << U8(again.error);
    ASSERT_EQ(debugger_->SourceFolders().size(), 1u);
    EXPECT_EQ(U8(std::u16string(debugger_->SourceFolders()[0].View())), "/src");
}

// Where a JDK's java is found (JAVA_HOME first, then PATH) the VM's key is
// made and the debug key under it; without one the user is told and
// nothing is made.
TEST_F(CXMSJDebugTest, DebugKeyIsMadeWhereAJdkIsFound)
{
    struct Case {
        const char* name;
        bool onPath;
        bool inJavaHome;
        bool made;
    };
    const Case cases[] = {
        {"on PATH", true, false, true},
        {"in JAVA_HOME", false, true, true},
        {"nowhere", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vesk::ResetRegistryForTests();
        std::filesystem::remove(std::filesystem::path(tmp_.Path()) / "registry.txt");
        boxes_.clear();
        path_.Set(c.onPath ? ("/nonexistent:" + FakeJdkBin("path")).c_str() : "/nonexistent");
        javaHome_.Set(c.inJavaHome ? std::filesystem::path(FakeJdkBin("home")).parent_path().c_str() : nullptr);
        EXPECT_EQ(CXMSJDebug::CreateDebugKey(), c.made);
        EXPECT_EQ(KeyExists(kDebugKey), c.made);
        EXPECT_EQ(boxes_.size(), c.made ? 0u : 1u);
        if (!c.made && !boxes_.empty())
            EXPECT_EQ(boxes_[0], "You must install Microsoft's sdk-java before you can use the debugger");
        // Deleting answers whether the key is gone; without the VM's key there is nothing to answer for.
        EXPECT_EQ(CXMSJDebug::DeleteDebugKey(), c.made);
        EXPECT_FALSE(KeyExists(kDebugKey));
    }
}

TEST_F(CXMSJDebugTest, DeletingAnswersWhetherTheDebugKeyIsGone)
{
    path_.Set(FakeJdkBin("jdk").c_str());
    ASSERT_TRUE(CXMSJDebug::CreateDebugKey());
    // Made twice, the key is simply there.
    ASSERT_TRUE(CXMSJDebug::CreateDebugKey());
    ASSERT_TRUE(KeyExists(msvm::kVmKeyPath));
    EXPECT_TRUE(CXMSJDebug::DeleteDebugKey());
    // Already gone.
    EXPECT_TRUE(CXMSJDebug::DeleteDebugKey());
    // A debug key holding a subkey cannot be deleted: the answer says so.
    HKEY inner = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Microsoft\\Java VM\\Debug\\Inner", 0, nullptr,
                             REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &inner, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(inner);
    EXPECT_FALSE(CXMSJDebug::DeleteDebugKey());
    EXPECT_TRUE(KeyExists(kDebugKey));
    EXPECT_TRUE(boxes_.empty());
}

} // namespace
