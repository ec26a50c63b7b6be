// Uploads of saved files under strain: a slowed server, the program's exit
// or the session's end during an upload, a server or a connection that dies
// in the middle of one.
#include "tests/program/FtpTest.h"

#include <chrono>
#include <csignal>

using namespace progtest;

namespace {

using Clock = std::chrono::steady_clock;

long long MsSince(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

std::vector<std::string> FilesIn(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Text lines making up about `bytes` bytes.
std::string Lines(size_t bytes, char mark)
{
    std::string line(79, mark);
    line += '\n';
    std::string text;
    text.reserve(bytes + line.size());
    while (text.size() < bytes) text += line;
    return text;
}

} // namespace

// The site "web" (the program's named folder webroot) with the old file
// /docs/index.html, and the program started on the local copy; Ctrl+Shift+F6
// names the folder at its first press and posts the "FTP" tab's text after.
class FtpUploadTest : public FtpTest {
protected:
    static constexpr const char* kOld = "old\n";

    XWindow StartOnSiteFile(const std::string& content, const std::string& serverConfig = {})
    {
        EXPECT_TRUE(Server().Start(serverConfig)) << Server().Logs();
        remote_ = Server().Site() / "docs" / "index.html";
        temp_ = Server().Site() / "docs" / ".index.html.part";
        WriteFileText(remote_, kOld);
        local_ = Program().AddDocument("webroot/docs/index.html", content);
        WriteFileText(Program().DataDir() / "Sites.bin", SitesFile(Server().Port(), true));
        const auto script = AddNamedWebFolderScript();
        WriteFileText(Program().DataDir() / "Hotkeys.bin", HotkeysFileBytes(script.string(), "Ctrl + Shift + F6", 6, 0x75));
        const XWindow main = StartAndWaitForMainWindow({local_.string()});
        if (!main) return 0;
        EXPECT_TRUE(WaitUntil([&] { return WindowTitle(main).find("index.html") != std::string::npos; }));
        SettleAfterStart(main);
        EXPECT_TRUE(FocusWindow(main));
        EXPECT_TRUE(Key("ctrl+shift+F6"));
        EXPECT_TRUE(WaitForPosted("named"));
        EXPECT_TRUE(FocusWindow(main));
        return main;
    }

    // Types a letter at the caret and saves; answers the bytes saved.
    std::string TypeAndSave(XWindow main, const std::string& letter)
    {
        EXPECT_TRUE(FocusWindow(main));
        EXPECT_TRUE(TypeText(letter));
        EXPECT_TRUE(WaitUntil([&] { return WindowTitle(main).find("index.html*") != std::string::npos; }));
        EXPECT_TRUE(Key("ctrl+s"));
        EXPECT_TRUE(WaitUntil([&] { return WindowTitle(main).find("index.html*") == std::string::npos; }, Ms(30000)))
            << WindowTitle(main);
        return ReadFileText(local_);
    }

    // Waits until the upload's temporary file on the site has some bytes.
    bool WaitForGrowingTemp()
    {
        return WaitUntil(
            [&] {
                std::error_code e;
                return std::filesystem::file_size(temp_, e) > 0 && !e;
            },
            Ms(30000));
    }

    // The "FTP" tab's text once it holds `part` (what it holds otherwise).
    std::string FtpTabOnceItHas(XWindow main, const std::string& part)
    {
        std::string output;
        WaitUntil(
            [&] {
                const size_t before = Posted("shown").size();
                if (!FocusWindow(main) || !Key("ctrl+shift+F6") ||
                    !WaitUntil([&] { return Posted("shown").size() > before; }, Ms(10000)))
                    return false;
                output = PostedOnce("shown");
                return output.find(part) != std::string::npos;
            },
            Ms(90000));
        return output;
    }

    // Types a letter and answers how long it took to show (the title's
    // modified mark), or -1 when it never did.
    long long MsUntilATypedLetterShows(XWindow main, const std::string& letter)
    {
        if (!FocusWindow(main)) return -1;
        const auto start = Clock::now();
        if (!TypeText(letter) ||
            !WaitUntil([&] { return WindowTitle(main).find("index.html*") != std::string::npos; }, Ms(10000)))
            return -1;
        return MsSince(start);
    }

    // The line after "Uploading ... FAILED" in the "FTP" tab, once it is
    // there (empty when it never came).
    std::string FailedUploadReason(XWindow main)
    {
        const std::string failed = "Uploading @web/docs/index.html FAILED";
        const std::string tab = FtpTabOnceItHas(main, failed);
        const size_t at = tab.find(failed);
        if (at == std::string::npos) return {};
        const size_t reason = tab.find_first_not_of("\r\n", at + failed.size());
        if (reason == std::string::npos) return {};
        return tab.substr(reason, tab.find_first_of("\r\n", reason) - reason);
    }

    void ExpectTheOldFile() const
    {
        EXPECT_TRUE(ReadFileText(remote_) == kOld) << ReadFileText(remote_).size() << " bytes on the site";
    }

    // The site ends with these bytes under the file's own name alone.
    void ExpectOnTheSiteAlone(const std::string& saved, Ms limit)
    {
        EXPECT_TRUE(WaitUntil([&] { return ReadFileText(remote_) == saved; }, limit))
            << ReadFileText(remote_).size() << " bytes on the site" << Server().Logs();
        EXPECT_EQ(FilesIn(Server().Site() / "docs"), std::vector<std::string>{"index.html"});
    }

    std::filesystem::path remote_, temp_, local_;
};

// How the program is ended during an upload: File/Exit closes the main
// window; SIGTERM ends the session as at log-off.
enum class EndRoad { FileExit, SessionEnd };

class FtpUploadAtExitTest : public FtpUploadTest, public ::testing::WithParamInterface<EndRoad> {
protected:
    void EndTheProgram(XWindow main)
    {
        if (GetParam() == EndRoad::FileExit) {
            ASSERT_TRUE(FocusWindow(main));
            ExitThroughFileMenu();
            return;
        }
        ASSERT_EQ(::kill(Program().Pid(), SIGTERM), 0);
        const auto code = Program().WaitForExit();
        ASSERT_TRUE(code);
        EXPECT_EQ(*code, 0) << Program().Stderr();
    }
};

INSTANTIATE_TEST_SUITE_P(Roads, FtpUploadAtExitTest, ::testing::Values(EndRoad::FileExit, EndRoad::SessionEnd),
                         [](const auto& info) {
                             return std::string(info.param == EndRoad::FileExit ? "FileExit" : "SessionEnd");
                         });

// The end gives a running upload a short wait: one that ends within it
// lands whole.
TEST_P(FtpUploadAtExitTest, AnUploadThatEndsSoonAfterTheEndBeganLandsWhole)
{
    // 100 KB at 100 KB/s: a second, well inside the wait even when a data
    // connection takes a second to open, as it now and then does on a
    // loaded machine.
    const XWindow main = StartOnSiteFile(Lines(100 * 1024, 'a'), "TransferRate STOR 100\n");
    ASSERT_NE(main, 0u);
    const std::string saved = TypeAndSave(main, "x");
    EndTheProgram(main);
    // Landed during the end's wait.
    ExpectOnTheSiteAlone(saved, Ms(1));
    EXPECT_EQ(ReadFileText(Program().LogFile()).find("abandoned the FTP upload"), std::string::npos)
        << ReadFileText(Program().LogFile());
    EXPECT_EQ(Program().SanitizerReport(), "");
}

// One that cannot end within the wait is abandoned and named in the log;
// the site keeps its old file, and the partial temporary file is deleted
// (the server still answers).
TEST_P(FtpUploadAtExitTest, AnUploadStillRunningAfterTheWaitIsAbandonedAndTheSiteKeepsItsFile)
{
    // 3 MB at 50 KB/s.
    const XWindow main = StartOnSiteFile(Lines(3 << 20, 'b'), "TransferRate STOR 50\n");
    ASSERT_NE(main, 0u);
    TypeAndSave(main, "y");
    ASSERT_TRUE(WaitForGrowingTemp()) << Server().Logs();
    const auto start = Clock::now();
    EndTheProgram(main);
    const long long exitMs = MsSince(start);
    std::printf("the end during a slow upload took %lld ms\n", exitMs);
    // The wait (3 s), the abandoned thread's moment (1 s) and the sanitized
    // build's own exit.
    EXPECT_LT(exitMs, 15000);
    const std::string log = ReadFileText(Program().LogFile());
    EXPECT_NE(log.find("Exit: abandoned the FTP upload of @web/docs/index.html to @web/docs/"), std::string::npos)
        << log;
    ExpectTheOldFile();
    EXPECT_EQ(FilesIn(Server().Site() / "docs"), std::vector<std::string>{"index.html"}) << Server().Logs();
    EXPECT_EQ(Program().SanitizerReport(), "");
}

// A connection dropped while the server goes on: the upload fails, the
// site keeps its file, and the temporary file is deleted over a new
// connection.
TEST_F(FtpUploadTest, AFailedUploadDeletesItsTemporaryFileWhereTheServerStillAnswers)
{
    // 1 MB at 100 KB/s.
    const XWindow main = StartOnSiteFile(Lines(1 << 20, 'f'), "TransferRate STOR 100\n");
    ASSERT_NE(main, 0u);
    TypeAndSave(main, "x");
    ASSERT_TRUE(WaitForGrowingTemp()) << Server().Logs();
    ASSERT_GE(Server().EndSessions(), 1);
    const std::string reason = FailedUploadReason(main);
    std::printf("the upload failed with: %s\n", reason.c_str());
    EXPECT_GT(reason.size(), 5u);
    EXPECT_TRUE(WaitUntil([&] { return !std::filesystem::exists(temp_); }, Ms(10000))) << Server().Logs();
    ExpectTheOldFile();
    ASSERT_TRUE(FocusWindow(main));
    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");
}

// The editor takes keys while a long upload runs: a letter typed right
// after the save shows (the title's modified mark) within a short time.
// Saves during the upload queue one more upload: the site ends with the
// last save.
TEST_F(FtpUploadTest, TheEditorTakesKeysWhileALongUploadRuns)
{
    // 5 MB at 500 KB/s: about ten seconds.
    const XWindow main = StartOnSiteFile(Lines(5 << 20, 'c'), "TransferRate STOR 500\n");
    ASSERT_NE(main, 0u);
    const std::string saved = TypeAndSave(main, "x");
    const long long shownMs = MsUntilATypedLetterShows(main, "y");
    ASSERT_GE(shownMs, 0);
    std::printf("a letter typed during the upload showed after %lld ms\n", shownMs);
    // Still uploading: the site has the old file.
    ExpectTheOldFile();
    // Generous for the sanitized build on a loaded machine.
    EXPECT_LT(shownMs, 2000);
    // The second and third saves while the first upload still runs.
    ASSERT_TRUE(Key("ctrl+s"));
    ASSERT_TRUE(WaitUntil([&] { return WindowTitle(main).find("index.html*") == std::string::npos; }, Ms(30000)));
    const std::string last = TypeAndSave(main, "z");
    EXPECT_EQ(last.rfind("xyz", 0), 0u) << last.substr(0, 10);
    EXPECT_TRUE(ReadFileText(remote_) == kOld) << "the first upload ended before the third save";
    ExpectOnTheSiteAlone(last, Ms(90000));
    ASSERT_TRUE(FocusWindow(main));
    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");
}

// A server that dies during an upload leaves the site's file as it was and
// the tab says so; once it is back, the next save lands with no leftovers.
TEST_F(FtpUploadTest, ADroppedConnectionFailsTheUploadAndKeepsTheOldFile)
{
    // 1 MB at 100 KB/s.
    const XWindow main = StartOnSiteFile(Lines(1 << 20, 'd'), "TransferRate STOR 100\n");
    ASSERT_NE(main, 0u);
    TypeAndSave(main, "x");
    ASSERT_TRUE(WaitForGrowingTemp()) << Server().Logs();
    Server().Stop();
    const std::string reason = FailedUploadReason(main);
    std::printf("the upload failed with: %s\n", reason.c_str());
    EXPECT_GT(reason.size(), 5u);
    ExpectTheOldFile();

    ASSERT_TRUE(Server().Start()) << Server().Logs();
    ExpectOnTheSiteAlone(TypeAndSave(main, "y"), Ms(30000));
    ASSERT_TRUE(FocusWindow(main));
    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");
}

// A server that stops answering in the middle of an upload: the editor
// still takes keys at once, and the upload fails at the layer's time-out
// with a clear line, the site's file untouched.
TEST_F(FtpUploadTest, AServerThatStopsAnsweringNeitherHoldsUpTheEditorNorTouchesTheSitesFile)
{
    // 1 MB at 100 KB/s.
    const XWindow main = StartOnSiteFile(Lines(1 << 20, 'e'), "TransferRate STOR 100\n");
    ASSERT_NE(main, 0u);
    TypeAndSave(main, "x");
    ASSERT_TRUE(WaitForGrowingTemp()) << Server().Logs();
    Server().Pause();
    const long long shownMs = MsUntilATypedLetterShows(main, "y");
    ASSERT_GE(shownMs, 0);
    std::printf("a letter typed while the server stood still showed after %lld ms\n", shownMs);
    EXPECT_LT(shownMs, 2000);
    const std::string reason = FailedUploadReason(main);
    std::printf("the upload failed with: %s\n", reason.c_str());
    EXPECT_NE(reason.find("timed out"), std::string::npos) << reason;
    ExpectTheOldFile();
    // Going on, the next save lands.
    Server().Resume();
    ExpectOnTheSiteAlone(TypeAndSave(main, "z"), Ms(60000));
    ASSERT_TRUE(FocusWindow(main));
    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");
}
