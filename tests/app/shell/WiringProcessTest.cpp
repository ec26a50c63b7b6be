// The program's pieces working together in the real executable: projects
// named on the command line or handed over by a second start open in the
// first instance's project document, once per file whatever the spelling.
#include "tests/app/ShellProcessFixture.h"

#include "platform/base/utf.h"
#include "platform/win/messages.h"

#include <string>

using shelltest::InstallTree;
using shelltest::Process;

namespace {

size_t Count(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

// A project file of the oldest readable layout: the version 0 and nothing else.
const std::string kEmptyProject(4, '\0');

} // namespace

class WiringProcessTest : public InstallTree {};

TEST_F(WiringProcessTest, ProjectsOpenInTheFirstInstanceOncePerFile)
{
    MakeFile("work/App.pxv", kEmptyProject);
    MakeFile("work/Other.pxv", kEmptyProject);
    std::error_code ec;
    std::filesystem::create_symlink(N("work/Other.pxv"), N("work/link.pxv"), ec);
    ASSERT_FALSE(ec) << ec.message();

    Process& first = Start({N("work/App.pxv")});
    ASSERT_TRUE(WaitForMainWindow()) << Err(first);
    const std::string opened = "Opened the project \"";
    ASSERT_TRUE(WaitFor([&] { return Count(Log(), opened + N("work/App.pxv")) == 1; })) << Log() << Err(first);

    // A project always starts an instance of its own from the command line,
    // so the hand-over of projects is the shell's request, sent here as
    // another program sends it.
    HWND running = FindMain();
    ASSERT_NE(running, nullptr);
    const auto handOver = [&](const std::string& path) {
        const std::u16string request = u"[open(\"" + vesk::Utf8ToUtf16(path) + u"\")]";
        COPYDATASTRUCT data{0, static_cast<DWORD>((request.size() + 1) * 2), const_cast<char16_t*>(request.c_str())};
        return ::SendMessage(running, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
    };
    EXPECT_NE(handOver(N("work/Other.pxv")), 0);
    ASSERT_TRUE(WaitFor([&] { return Count(Log(), opened + N("work/Other.pxv")) == 1; }, 10000)) << Log();

    // The same file by other spellings is the open project, not opened again.
    for (const std::string& spelling : {N("work/link.pxv"), N("work/./Other.pxv"), N("work/../work/Other.pxv")})
        EXPECT_NE(handOver(spelling), 0) << spelling;
    // The project opened at start-up is known by its identity too once
    // opened through the document manager.
    EXPECT_NE(handOver(N("work/App.pxv")), 0);
    EXPECT_NE(handOver(N("work/App.pxv")), 0);
    const std::string log = Log();
    EXPECT_EQ(Count(log, opened), 3u) << log;
    EXPECT_EQ(Count(log, "Could not open the file"), 0u) << log;
    EXPECT_TRUE(first.Running());
    ASSERT_EQ(first.Terminate(), 0) << Err(first);
}

TEST_F(WiringProcessTest, OnlyAnExplicitFalseFromThePreCleanupHandlerKeepsTheProgramOpen)
{
    MakeFile("inst/Tools/EventHandlers/Cleanup/onPreCleanup.script",
             "!!script\nfunction OnEvent() { return false; }\n!!/script\n");
    Process& kept = Start({});
    ASSERT_TRUE(WaitForMainWindow()) << Err(kept);
    ::kill(kept.pid, SIGINT);  // Ctrl+C closes the main window as its close box does
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_TRUE(kept.Running());
    EXPECT_NE(FindMain(), nullptr);
    ::kill(kept.pid, SIGKILL);
    kept.Wait();

    // A handler that fails is reported and closing goes on.
    MakeFile("inst/Tools/EventHandlers/Cleanup/onPreCleanup.script",
             "!!script\nfunction OnEvent() { throw new Error('broken'); }\n!!/script\n");
    Process& closes = Start({});
    ASSERT_TRUE(WaitFor([&] { return FindMain() != nullptr && closes.Running(); })) << Err(closes);
    ::kill(closes.pid, SIGINT);
    EXPECT_EQ(closes.Wait(20000), 0) << Err(closes);
}
