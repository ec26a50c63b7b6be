/*
 * These tests replace the desktop's opener with a shell script that writes its arguments to a
 * file, so they can check exactly what ShellExecute hands over. Environment variables tell the
 * code which opener to use and tell the script where to record and which exit code to return.
 * Documents, folders and addresses go through the opener, while executable files are started
 * directly with their parameters. A started program runs on its own, so its record has to be
 * waited for. The last test covers the splitting of a parameter string by itself.
 */
#include "platform/base/shellexec.h"
#include "platform/base/process.h"
#include "platform/base/utf.h"

#include <gtest/gtest.h>

#include "tests/platform/base/ScopedTestState.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using vesk::Utf8ToUtf16;

namespace {

class ShellExecTest : public ::testing::Test {
protected:
    // The opener records its arguments, NUL-separated, and exits with $VESK_T_EXIT.
    void SetUp() override { WriteScript(opener_, "printf '%s\\0' \"$@\" > \"$VESK_T_OUT\"\nexit \"${VESK_T_EXIT:-0}\"\n"); }
    // The stream is a temporary, closed at the end of its statement; a script still open for
    // writing could fail to start. The owner's execute right is needed because the file is run as
    // a program.
    static void WriteScript(const std::string& path, const std::string& body)
    {
        std::ofstream(path) << "#!/bin/sh\n" << body;
        fs::permissions(path, fs::perms::owner_all);
    }
    std::string Out() const { return dir_ + "/args"; }
    // The recorded arguments; waits for them when the program runs on its own.
    std::vector<std::string> Recorded(bool wait = false) const
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (wait && !fs::exists(Out()) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // The shell creates the output file before printf fills it, so seeing the file does not
        // mean it is complete. The pause gives a plain redirection time to finish.
        std::this_thread::sleep_for(std::chrono::milliseconds(wait ? 50 : 0));
        std::ifstream in(Out(), std::ios::binary);
        std::vector<std::string> args;
        std::string a;
        while (std::getline(in, a, '\0')) args.push_back(a);
        // Removing the record keeps the next call from returning old arguments, and lets a waiting
        // call tell that a new record has arrived.
        fs::remove(Out());
        return args;
    }
    // The result is a number in the form of a handle: above 32 means success, and lower values are
    // the SE_ERR codes.
    static INT_PTR Run(const char16_t* verb, const std::string& file, const char16_t* params = nullptr,
                       const char16_t* directory = nullptr)
    {
        return reinterpret_cast<INT_PTR>(
            ShellExecute(nullptr, verb, Utf8ToUtf16(file).c_str(), params, directory, 1));
    }

    TempFolder tmp_{"shell"};
    const std::string dir_ = tmp_.Path();
    const std::string opener_ = dir_ + "/opener";
    ScopedEnv openCommand_{"VESK_OPEN_COMMAND", opener_};
    ScopedEnv out_{"VESK_T_OUT", dir_ + "/args"};
    // Unset by default, which makes the script exit with 0.
    ScopedEnv exit_{"VESK_T_EXIT", nullptr};
};

} // namespace

TEST_F(ShellExecTest, DocumentsFoldersAndAddressesGoToTheOpenerAsOneArgument)
{
    // If this name passed through a shell, it would be split at the spaces, end at the semicolon
    // and have $HOME and the backticks expanded. It must arrive unchanged as one argument.
    const std::string doc = dir_ + "/a b \"quoted\"; rm -rf $HOME `x` & y.txt";
    std::ofstream(doc) << "text";
    fs::create_directory(dir_ + "/sub dir");
    struct Case { const char16_t* verb; std::string file; std::string recorded; };
    const Case cases[] = {
        {u"open", doc, doc},
        {nullptr, doc, doc},
        {u"OPEN", dir_ + "/sub dir", dir_ + "/sub dir"},
        {u"explore", dir_ + "/sub dir", dir_ + "/sub dir"},
        {u"open", "https://example.com/a?b=1&c=2;d", "https://example.com/a?b=1&c=2;d"},
        {u"open", "mailto:someone@example.com?subject=Hi there", "mailto:someone@example.com?subject=Hi there"},
    };
    for (const auto& c : cases) {
        EXPECT_GT(Run(c.verb, c.file), 32) << c.file;
        // Read without waiting, so the opener must have finished by the time ShellExecute returns.
        EXPECT_EQ(Recorded(), std::vector<std::string>{c.recorded}) << c.file;
    }
}

TEST_F(ShellExecTest, RelativeNamesReachTheOpenerAsAbsolutePaths)
{
    std::ofstream(dir_ + "/-n.txt") << "x";
    fs::create_directory(dir_ + "/d");
    std::ofstream(dir_ + "/d/-v.txt") << "x";
    // Shares its name with a standard command, but only this script writes a record, which shows
    // which of the two was run.
    WriteScript(dir_ + "/true", "printf 'mine\\0' > \"$VESK_T_OUT\"\n");
    const fs::path cwd = fs::current_path();
    fs::current_path(dir_);
    // A name beginning with '-' is no option of the opener.
    EXPECT_GT(Run(u"open", "-n.txt"), 32);
    EXPECT_EQ(Recorded(), std::vector<std::string>{dir_ + "/-n.txt"});
    // The file exists only in d, so the name must be resolved against the directory argument,
    // itself relative to the current folder.
    EXPECT_GT(Run(u"open", "-v.txt", nullptr, u"d"), 32);
    EXPECT_EQ(Recorded(), std::vector<std::string>{dir_ + "/d/-v.txt"});
    // A program in the current folder runs itself, not a command of that name.
    EXPECT_GT(Run(u"open", "true"), 32);
    // The current folder belongs to the whole process, so it is put back before the fixture
    // deletes the temporary one.
    fs::current_path(cwd);
    EXPECT_EQ(Recorded(true), std::vector<std::string>{"mine"});
}

TEST_F(ShellExecTest, Failures)
{
    std::ofstream(dir_ + "/doc.txt") << "x";
    // Return value and last error are checked as a pair. A missing file in an existing folder
    // differs from a missing folder, and explore accepts folders only.
    struct Case { const char16_t* verb; std::string file; INT_PTR code; DWORD error; };
    const Case cases[] = {
        {u"open", dir_ + "/missing.txt", SE_ERR_FNF, ERROR_FILE_NOT_FOUND},
        {u"open", dir_ + "/no/such/folder/x.txt", SE_ERR_PNF, ERROR_PATH_NOT_FOUND},
        {u"open", "", SE_ERR_FNF, ERROR_FILE_NOT_FOUND},
        {u"print", dir_ + "/doc.txt", SE_ERR_NOASSOC, ERROR_NO_ASSOCIATION},
        {u"explore", dir_ + "/doc.txt", SE_ERR_NOASSOC, ERROR_NO_ASSOCIATION},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Run(c.verb, c.file), c.code) << c.file;
        EXPECT_EQ(GetLastError(), c.error) << c.file;
    }
    EXPECT_TRUE(Recorded().empty()); // the opener never ran

    exit_.Set("3"); // the opener found no handler
    EXPECT_EQ(Run(u"open", dir_ + "/doc.txt"), SE_ERR_NOASSOC);
    exit_.Set("2");
    EXPECT_EQ(Run(u"open", dir_ + "/doc.txt"), SE_ERR_FNF);
    // An opener that cannot be started counts as having no association, although the document
    // exists.
    openCommand_.Set((dir_ + "/no-opener").c_str());
    EXPECT_EQ(Run(u"open", dir_ + "/doc.txt"), SE_ERR_NOASSOC);
}

TEST_F(ShellExecTest, ProgramsRunWithTheirParameters)
{
    const std::string program = dir_ + "/my tool";
    // Writes to a side file and renames it, so that the waiting reader finds the record only once
    // it is complete. The working folder is recorded first.
    WriteScript(program, "printf '%s\\0' \"$PWD\" \"$@\" > \"$VESK_T_OUT.tmp\"\nmv \"$VESK_T_OUT.tmp\" \"$VESK_T_OUT\"\n");
    fs::create_directory(dir_ + "/work");
    EXPECT_GT(Run(u"open", program, uR"("one two" three "a\"b" ;x)", Utf8ToUtf16(dir_ + "/work").c_str()), 32);
    EXPECT_EQ(Recorded(true), (std::vector<std::string>{dir_ + "/work", "one two", "three", "a\"b", ";x"}));

    // No file with this ending exists; the name has to lead to the program without it.
    EXPECT_GT(Run(nullptr, program + ".EXE", u"exe"), 32); // a Windows program name
    EXPECT_EQ(Recorded(true).back(), "exe");

    SHELLEXECUTEINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    const std::u16string file = Utf8ToUtf16(program);
    info.lpFile = file.c_str();
    info.lpParameters = u"x";
    EXPECT_TRUE(ShellExecuteEx(&info));
    EXPECT_GT(reinterpret_cast<INT_PTR>(info.hInstApp), 32);
    // No process handle is given even though the mask asks for one, so callers have to expect null
    // here.
    EXPECT_EQ(info.hProcess, nullptr);
    EXPECT_EQ(Recorded(true).back(), "x");

    // The size identifies the structure, and a wrong one must be refused before anything is
    // started.
    info.cbSize = 4;
    EXPECT_FALSE(ShellExecuteEx(&info));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(SplitCommandLine, ParametersAfterTheProgramName)
{
    struct Case { const char16_t* line; std::vector<std::u16string> args; };
    // For example, in a\\"b c" d the two backslashes become one and the quote opens a group, so
    // the space in "b c" does not split and d comes second. A doubled quote inside a group stands
    // for one quote, and an empty pair yields an empty argument, not none.
    const Case cases[] = {
        {u"", {}},
        {u"  a  b\tc ", {u"a", u"b", u"c"}},
        {uR"("a b" c)", {u"a b", u"c"}},
        {uR"(a\\b c\d)", {uR"(a\\b)", uR"(c\d)"}},         // backslashes not before a quote stay
        {uR"(a\"b)", {uR"(a"b)"}},
        {uR"(a\\"b c" d)", {uR"(a\b c)", u"d"}},            // 2n backslashes: n, and the quote groups
        {uR"(a\\\"b)", {uR"(a\"b)"}},                       // 2n+1: n and a literal quote
        {uR"("a""b")", {uR"(a"b)"}},
        {uR"("")", {u""}},
    };
    for (const auto& c : cases) {
        // The first word is taken as the program name, so a dummy one goes in front and is removed
        // again before comparing.
        auto args = vesk::SplitCommandLine(u"prog " + std::u16string(c.line));
        args.erase(args.begin());
        EXPECT_EQ(args, c.args) << vesk::Utf16ToUtf8(c.line);
    }
}
