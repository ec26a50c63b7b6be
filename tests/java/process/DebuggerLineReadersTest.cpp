/*
 * Checks the rule that recognises a debugger prompt and the reader that turns jdb's raw bytes into
 * lines. The rule is tried directly on a table of texts. For the reader, a second thread writes
 * scripted pieces into a real pipe while the test thread reads until the stream ends, and the
 * collected lines are compared as UTF-8.
 */
#include "java/process/DebuggerLineReaders.h"

#include "app/shared/CodePages.h"
#include "java/process/LineAccumulator.h"
#include "java/process/OutputByteAssembler.h"
#include "java/process/PipeByteSource.h"
#include "platform/base/file.h"
#include "platform/base/handle.h"
#include "platform/base/pipe.h"
#include "platform/base/codepage.h"
#include "platform/base/utf.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using vesk::Utf16ToUtf8;

TEST(DebuggerLineReadersTest, PromptRule)
{
    struct Case {
        const char16_t* text;
        bool prompt;
    };
    // Two forms count as a prompt: a text ending in "> ", and a name directly followed by a
    // bracketed part and one closing blank. With a line end after that blank the text is an
    // ordinary line.
    const Case cases[] = {
        {u"> ", true},
        {u"main[1] ", true},
        {u"Thread-0[12] ", true},
        {u"text then > ", true},
        {u"[1] ", false},         // the last '[' is the first character
        {u"a [1] ", false},       // the last '[' follows a blank
        {u"a\t[1] ", false},
        {u"main[1]", false},      // no blank at the end
        {u"main] ", false},       // no '[' at all
        {u"x[a]y[2] ", true},     // the last '[' counts
        {u">", false},
        {u" ", false},
        {u"", false},
        {u"Breakpoint hit: \"thread=main\", Main.main(), line=4 bci=2\r\n", false},
        {u"Step completed: \"thread=main\", Main.main(), line=5 bci=10\r\n", false},
        {u"main[1] \r\n", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsDebuggerPrompt(c.text), c.prompt) << Utf16ToUtf8(c.text);
}

// The jdb line reader over a scripted byte stream: the bytes go into a real
// pipe (written in pieces, as a child writes them) and the lines come back.
class JdbLineReaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The code page is a global, so the old value is kept and put back for the tests that run
        // afterwards.
        saved = g_defaultCodePage;
        g_defaultCodePage = CP_UTF8;
    }
    void TearDown() override { g_defaultCodePage = saved; }

    std::vector<std::string> Lines(const std::vector<std::string>& pieces)
    {
        HANDLE read = nullptr;
        HANDLE write = nullptr;
        EXPECT_TRUE(::CreatePipe(&read, &write, nullptr, 0));
        // Writing needs its own thread: a pipe holds a limited amount, so a large piece would
        // block before the reading loop began. Closing the write end is what lets that loop
        // finish.
        std::thread writer([&] {
            for (const std::string& piece : pieces) {
                DWORD written = 0;
                ::WriteFile(write, piece.data(), static_cast<DWORD>(piece.size()), &written, nullptr);
            }
            ::CloseHandle(write);
        });
        PipeByteSource pipe(read);
        LineAccumulator line;
        OutputByteAssembler pending;
        std::vector<std::string> lines;
        while (ReadJdbLine(pipe, line, pending)) {
            lines.push_back(Utf16ToUtf8(line.Text().View()));
            // The accumulator is reused, so it is emptied for the next line; the assembler is left
            // alone, as it may hold part of a character.
            line.Clear();
        }
        // The thread uses locals by reference and must be joined before they go; destroying a
        // joinable thread would terminate the program.
        writer.join();
        ::CloseHandle(read);
        return lines;
    }
    int saved = 0;
};

TEST_F(JdbLineReaderTest, LinesAndPrompts)
{
    struct Case {
        const char* name;
        std::vector<std::string> pieces;
        std::vector<std::string> lines;
    };
    // The explicit length 6 keeps the bytes after the zero. In the backspace case "mian" loses
    // three characters, leaving "m", and "ain" completes "main".
    const Case cases[] = {
        {"prompt ends the line at once",
         {"Initializing jdb ...\n> "},
         {"Initializing jdb ...\r\n", "> "}},
        {"a breakpoint hit, the source line and the thread prompt",
         {"\nBreakpoint hit: \"thread=main\", Main.main(), line=4 bci=2\n4            int i = 1;\n\nmain[1] "},
         {"\r\n", "Breakpoint hit: \"thread=main\", Main.main(), line=4 bci=2\r\n", "4            int i = 1;\r\n",
          "\r\n", "main[1] "}},
        {"CR LF split between two writes", {"a\r", "\nb\n"}, {"a\r\n", "b\r\n"}},
        {"a zero byte cuts a line", {std::string("ab\0cd\n", 6)}, {"ab", "cd\r\n"}},
        {"the last partial line is delivered", {"done\nlast words"}, {"done\r\n", "last words"}},
        {"backspaces edit the line", {"mian\b\b\bain\n"}, {"main\r\n"}},
        {"a character split between writes", {"caf\xC3", "\xA9\n"}, {"caf\xC3\xA9\r\n"}},
        {"invalid UTF-8 becomes a replacement character", {"a\xFF" "b\n"}, {"a\xEF\xBF\xBD" "b\r\n"}},
        {"nothing at all", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Lines(c.pieces), c.lines);
    }
}

// A long line without a line end is read whole, and in time: the prompt
// rule only looks at the text when a blank arrives.
TEST_F(JdbLineReaderTest, MegabyteLineWithoutLineEnd)
{
    const std::string big(1 << 20, 'x');
    const auto start = std::chrono::steady_clock::now();
    const std::vector<std::string> lines = Lines({big.substr(0, 300000), big.substr(300000)});
    // Rescanning the text for each of the 1048576 characters would take about 2^39 steps, far
    // beyond this limit.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], big);
}

} // namespace
