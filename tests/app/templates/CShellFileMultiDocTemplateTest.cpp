#include "app/templates/CShellFileMultiDocTemplate.h"

#include "platform/base/process.h"
#include "platform/base/registry.h"
#include "platform/base/utf.h"

#include "tests/platform/base/ScopedTestState.h"
#include "tests/platform/base/TempTree.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

std::string U8(const CString& s) { return vesk::Utf16ToUtf8(s.GetString()); }

TEST(ShellFileCommand, OnlyTheLeadingProgramIsTakenOffAndThePathIsOneArgument)
{
    struct Case {
        const char16_t* command;
        const char* program;
        const char* line;
    };
    const char16_t* path = u"/d/my file.txt";
    const Case cases[] = {
        {u"viewer %1", "viewer", "\"viewer\" \"/d/my file.txt\""},
        {u"viewer \"%1\"", "viewer", "\"viewer\" \"/d/my file.txt\""},
        // The program's own name inside an argument stays.
        {u"edit -profile edit %1", "edit", "\"edit\" \"-profile\" \"edit\" \"/d/my file.txt\""},
        {u"\"/opt/my tool/run\" -f %1 -o %1.out", "/opt/my tool/run",
         "\"/opt/my tool/run\" \"-f\" \"/d/my file.txt\" \"-o\" \"/d/my file.txt.out\""},
        {u"  tool", "tool", "\"tool\""},
        {u"\"tool", "tool", "\"tool\""},
    };
    for (const Case& c : cases) {
        CString program, line;
        ASSERT_TRUE(BuildShellFileCommand(c.command, path, program, line)) << vesk::Utf16ToUtf8(c.command);
        EXPECT_EQ(U8(program), c.program);
        EXPECT_EQ(U8(line), c.line);
    }
    CString program, line;
    EXPECT_FALSE(BuildShellFileCommand(u"   ", path, program, line));
    EXPECT_FALSE(BuildShellFileCommand(u"\"\" %1", path, program, line));
    // A path with quotes and backslashes comes back whole.
    ASSERT_TRUE(BuildShellFileCommand(u"t %1", u"a\\\"b\\", program, line));
    const auto args = vesk::SplitCommandLine(line.GetString());
    ASSERT_EQ(args.size(), 2u);
    EXPECT_EQ(vesk::Utf16ToUtf8(args[1]), "a\\\"b\\");
}

class ShellFileTemplateTest : public TempTree {
protected:
    // A program that writes each argument it got on a line of its own.
    void SetUp() override
    {
        TempTree::SetUp();
        MakeFile("rec", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$(dirname \"$0\")/args\"\n",
                 0755);
    }
    std::string WaitForArgs()
    {
        for (int i = 0; i < 200 && !Exists("args"); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return Exists("args") ? Read("args") : std::string("<not started>");
    }
};

TEST_F(ShellFileTemplateTest, TheProgramGetsThePathWithoutAShellReadingIt)
{
    const std::string hostile = N("a b; touch pwned $(touch pwned2) 'q'.txt");
    const std::u16string command = u"\"" + P("rec") + u"\" -x %1";
    CShellFileMultiDocTemplate shellType(u"Viewer", u"Viewer files", u".vw", command.c_str(), u"");
    EXPECT_EQ(shellType.OpenFileDocument(vesk::Utf8ToUtf16(hostile).c_str(), TRUE, TRUE, 0), nullptr);
    EXPECT_EQ(WaitForArgs(), "-x\n" + hostile + "\n");
    EXPECT_FALSE(Exists("pwned"));
    EXPECT_FALSE(Exists("pwned2"));
    EXPECT_TRUE(shellType.IsUserDefinedType());
}

TEST_F(ShellFileTemplateTest, AnExtensionCommandUsesTheRegisteredCommandOfTheVerb)
{
    ScopedEnv config("VESK_CONFIG_HOME", N("config"));
    vesk::ResetRegistryForTests();
    ASSERT_EQ(RegSetValue(HKEY_CLASSES_ROOT, u".vxt", REG_SZ, u"VxtFile", 0), ERROR_SUCCESS);
    const std::u16string print = u"\"" + P("rec") + u"\" --print \"%1\"";
    ASSERT_EQ(RegSetValue(HKEY_CLASSES_ROOT, u"VxtFile\\shell\\print\\command", REG_SZ, print.c_str(), 0),
              ERROR_SUCCESS);
    CShellFileMultiDocTemplate printType(u"Vxt", u"Vxt files", u".vxt", u".vxt", u"print");
    EXPECT_EQ(U8(printType.GetCommandLine()), vesk::Utf16ToUtf8(print));
    printType.OpenFileDocument(P("doc.vxt").c_str(), TRUE, TRUE, 0);
    EXPECT_EQ(WaitForArgs(), "--print\n" + N("doc.vxt") + "\n");

    // No command registered for the verb: nothing starts.
    CShellFileMultiDocTemplate openType(u"Vxt", u"Vxt files", u".vxt", u".vxt", u"");
    EXPECT_TRUE(openType.GetCommandLine().IsEmpty());
    vesk::ResetRegistryForTests();
}

} // namespace
