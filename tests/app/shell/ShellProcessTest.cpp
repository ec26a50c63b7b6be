// The program as a whole, started as a real process in a temporary install
// tree: what a first start creates, what the next start reads back, the
// hand-over to a running instance and the answers to bad input.
#include "tests/app/ShellProcessFixture.h"

#include "platform/base/profile.h"
#include "platform/win/messages.h"

#include <chrono>
#include <string>
#include <thread>

using shelltest::InstallTree;
using shelltest::Process;

namespace {

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

} // namespace

class ShellProcessTest : public InstallTree {
protected:
    int IniInt(const char16_t* section, const char16_t* key)
    {
        return static_cast<int>(
            ::GetPrivateProfileInt(section, key, -1, vesk::Utf8ToUtf16(N("inst/Ide/Data/Vesk Pro.ini")).c_str()));
    }
};

TEST_F(ShellProcessTest, AFirstStartCreatesItsFoldersAndTheNextReadsTheSettingsBack)
{
    Process& first = Start({});
    ASSERT_TRUE(WaitForMainWindow()) << Err(first);
    for (const char* path : {"inst/Ide/Data", "inst/Ide/Data/Temp", "inst/Ide/Data/Solution", "inst/Tools",
                             "inst/Documents", "inst/Library", "inst/MyProjects", "inst/Ide/Data/Vesk Pro.ini",
                             "inst/Ide/Data/Tarvex.log"})
        EXPECT_TRUE(Exists(path)) << path;
    EXPECT_FALSE(Exists("home/Documents"));  // a portable install leaves the home alone
    ASSERT_EQ(first.Terminate(), 0) << Err(first);
    EXPECT_EQ(IniInt(u"Conversions", u"Count"), 1);
    EXPECT_EQ(IniInt(u"Preferences", u"ShowLineNumbers"), 1);
    EXPECT_GT(IniInt(u"Workspace", u"CodePage"), 0);
    EXPECT_TRUE(Exists("inst/Ide/Data/SyntaxColors.bin"));

    // A choice made meanwhile is read at the next start and written back.
    // The preferences file the first start wrote would decide the option: a
    // start without one takes the settings file's value.
    EXPECT_TRUE(Exists("inst/Ide/Data/Preferences.map"));
    std::filesystem::remove(N("inst/Ide/Data/Preferences.map"));
    ::WritePrivateProfileString(u"Preferences", u"ShowLineNumbers", u"0",
                                vesk::Utf8ToUtf16(N("inst/Ide/Data/Vesk Pro.ini")).c_str());
    Process& second = Start({});
    ASSERT_TRUE(WaitForMainWindow()) << Err(second);
    ASSERT_EQ(second.Terminate(), 0) << Err(second);
    EXPECT_EQ(IniInt(u"Conversions", u"Count"), 2);
    EXPECT_EQ(IniInt(u"Preferences", u"ShowLineNumbers"), 0);
}

TEST_F(ShellProcessTest, ASecondStartHandsItsFileToTheRunningInstanceAndEnds)
{
    MakeFile("note.txt", "hello");
    Process& first = Start({});
    ASSERT_TRUE(WaitForMainWindow()) << Err(first);
    // The first instance writes the tip's setting once its splash is gone;
    // after that nothing writes the file until it exits.
    ASSERT_TRUE(WaitFor([&] { return Has(Ini(), "[Tip]"); }, 30000)) << Ini();
    const std::string iniBefore = Ini();

    Process& second = Start({N("note.txt")});
    EXPECT_EQ(second.Wait(60000), 0) << Err(second);
    EXPECT_TRUE(first.Running());
    // The running instance took the request and opened the file: nothing
    // was refused or reported.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_FALSE(Has(Log(), "not processed")) << Log();
    EXPECT_FALSE(Has(Err(first), "Could not open")) << Err(first);
    // The second start read and wrote no settings.
    EXPECT_EQ(Ini(), iniBefore);
    EXPECT_FALSE(Exists("inst/Ide/Data/Vesk Pro.ini.tmp"));
    ASSERT_EQ(first.Terminate(), 0) << Err(first);
    EXPECT_EQ(IniInt(u"Conversions", u"Count"), 1);
}

TEST_F(ShellProcessTest, BadHandOverRequestsAreRefusedAndLogged)
{
    Process& first = Start({});
    ASSERT_TRUE(WaitForMainWindow()) << Err(first);
    HWND running = FindMain();
    ASSERT_NE(running, nullptr);

    const std::u16string text = u"[open(\"x.txt\")]";
    COPYDATASTRUCT odd{0, 7, const_cast<char16_t*>(text.c_str())};
    EXPECT_EQ(::SendMessage(running, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&odd)), 0);
    const std::u16string huge(2000, u'y');
    COPYDATASTRUCT longOne{0, static_cast<DWORD>((huge.size() + 1) * 2), const_cast<char16_t*>(huge.c_str())};
    EXPECT_EQ(::SendMessage(running, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&longOne)), 0);
    EXPECT_TRUE(WaitFor([&] { return Has(Log(), "Refused a request from another instance: too long"); }, 10000));
    EXPECT_TRUE(Has(Log(), "Refused a request from another instance: odd length")) << Log();
    EXPECT_FALSE(Has(Log(), std::string(100, 'y')));
    EXPECT_TRUE(first.Running());

    // An over-long command line of a second start is refused, never cut,
    // and the start fails.
    const std::string longName = N(std::string(600, 'z') + ".txt");
    Process& second = Start({longName});
    EXPECT_EQ(second.Wait(60000), 1) << Err(second);
    EXPECT_TRUE(Has(Err(second), "Refused to hand a request of more than 519 characters")) << Err(second);
    EXPECT_TRUE(Has(Log(), "Refused to hand a request of more than 519 characters"));
    EXPECT_FALSE(Has(Log(), "Could not open the file"));
    ASSERT_EQ(first.Terminate(), 0) << Err(first);
}

TEST_F(ShellProcessTest, ACorruptSettingsFileKeepsWhatCanBeRead)
{
    std::string junk = "\x01\x02 not an ini file\n[Broken\n\xff\xfe";
    junk.append(std::string("\0\0\n", 3));
    junk.append("[Preferences]\nCodeFolding=0\n[Conversions]\nCount=zz\n");
    MakeFile("inst/Ide/Data/Vesk Pro.ini", junk);
    Process& p = Start({});
    ASSERT_TRUE(WaitForMainWindow()) << Err(p);
    ASSERT_EQ(p.Terminate(), 0) << Err(p);
    EXPECT_EQ(IniInt(u"Preferences", u"CodeFolding"), 0);
    EXPECT_EQ(IniInt(u"Conversions", u"Count"), 1);
}

TEST_F(ShellProcessTest, AnUnusableDataFolderIsReportedAndTheProgramGoesOn)
{
    MakeFile("blocker", "a file where folders should be");
    MakeFile("inst/Ide/master.ini", "[Workspace]\nDataPath=" + N("blocker/data") + "\n");
    Process& p = Start({}, {"XDG_DATA_HOME=" + N("blocker/share")});
    ASSERT_TRUE(WaitForMainWindow()) << Err(p);
    ASSERT_EQ(p.Terminate(), 0) << Err(p);
    EXPECT_TRUE(Has(Err(p), "The Data Path, \"" + N("blocker/share") + "/Tarvex/Vesk Pro/Data\", is not a valid path"))
        << Err(p);
}

TEST_F(ShellProcessTest, TheTipIsOfferedOnceTheSplashWindowIsGone)
{
    Process& p = Start({});
    ASSERT_TRUE(WaitForMainWindow()) << Err(p);
    const auto shown = std::chrono::steady_clock::now();
    EXPECT_FALSE(Has(Ini(), "[Tip]"));
    // The tip's setting is read (and written back) only when the splash goes.
    EXPECT_TRUE(WaitFor([&] { return Has(Ini(), "[Tip]"); }, 20000)) << Ini();
    const auto waited =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - shown).count();
    EXPECT_GE(waited, 1000);  // the splash stays about three seconds
    EXPECT_EQ(IniInt(u"Tip", u"StartUp"), 1);
    ASSERT_EQ(p.Terminate(), 0) << Err(p);

    // Without the splash window (an automation start) no tip is offered.
    ::WritePrivateProfileString(u"Tip", nullptr, nullptr, vesk::Utf8ToUtf16(N("inst/Ide/Data/Vesk Pro.ini")).c_str());
    Process& quiet = Start({"-Automation"});
    ASSERT_TRUE(WaitForMainWindow()) << Err(quiet);
    std::this_thread::sleep_for(std::chrono::milliseconds(4000));
    EXPECT_FALSE(Has(Ini(), "[Tip]"));
    ASSERT_EQ(quiet.Terminate(), 0) << Err(quiet);
}

TEST_F(ShellProcessTest, TheLogonHandlerDecidesWhetherTheProgramStarts)
{
    MakeFile("inst/Tools/EventHandlers/Startup/onLogon.script",
             "!!script\nfunction OnEvent(user, password) { return false; }\n!!/script\n");
    Process& refused = Start({});
    EXPECT_EQ(refused.Wait(60000), 0) << Err(refused);
    EXPECT_EQ(FindMain(), nullptr);

    MakeFile("inst/Tools/EventHandlers/Startup/onLogon.script",
             "!!script\nfunction OnEvent(user, password) { return user == '' && password == ''; }\n!!/script\n");
    Process& passed = Start({});
    ASSERT_TRUE(WaitForMainWindow()) << Err(passed);
    ASSERT_EQ(passed.Terminate(), 0) << Err(passed);
}
