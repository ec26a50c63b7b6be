// Find in Files on small trees in a temporary folder: file masks, hidden
// folders and link cycles, line ends of every kind, hits in the last byte,
// the line pieces of long lines, listed project files, files that cannot
// be read, expressions that do not compile, and stopping a running search.
#include "tests/app/TestMainFrame.h"

#include "app/shared/CodePages.h"
#include "app/shared/OutputLines.h"
#include "app/shell/AppSettings.h"
#include "app/shell/GlobalObjects.h"
#include "editor/search/CStopFindInFilesCommand.h"
#include "editor/search/FileByteIterator.h"

#include "platform/base/handle.h"
#include "editor/search/FindInFiles.h"
#include "mainframe/output/OutputLocations.h"
#include "platform/base/wstring.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string U8(const CString& s) { return vesk::Utf16ToUtf8(std::u16string_view(s.GetString(), s.GetLength())); }
CString U16(const std::string& s) { return CString(vesk::Utf8ToUtf16(s).c_str()); }

class FindInFilesTest : public ::testing::Test {
protected:
    // The application makes the lock; these tests run without it.
    static void SetUpTestSuite() { ::InitializeCriticalSection(&g_findInFilesLock); }
    static void TearDownTestSuite() { ::DeleteCriticalSection(&g_findInFilesLock); }

    void SetUp() override
    {
        m_savedCodePage = g_defaultCodePage;
        g_defaultCodePage = 65001;
        m_root = fs::temp_directory_path() /
                 ("fif-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_root);
        fs::create_directories(m_root);
        SetOutputSink([this](const OutputRequest& r, WPARAM) {
            std::lock_guard<std::mutex> g(m_lock);
            m_lines.push_back(U8(r.text));
            if (m_onLine) m_onLine(m_lines.back());
        });
    }
    void TearDown() override
    {
        EXPECT_TRUE(WaitForFindInFiles(60000));
        SetOutputSink({});
        SetProjectFileListProvider({});
        g_defaultCodePage = m_savedCodePage;
        std::error_code ec;
        fs::permissions(m_root, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(m_root, ec);
    }

    void Write(const std::string& relative, const std::string& bytes)
    {
        const fs::path path = m_root / relative;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }
    std::string Path(const std::string& relative) const { return (m_root / relative).string(); }

    // Runs a search on the root and answers the lines written, the hits sorted
    // (the order of a folder's entries is the file system's).
    std::vector<std::string> Run(const std::string& find, const std::string& types, int flags,
                                 std::vector<std::string> files = {})
    {
        auto* job = new FindInFilesJob;
        job->folder = U16(m_root.string());
        job->findText = U16(find);
        job->fileTypes = U16(types);
        for (const std::string& f : files) job->files.push_back(U16(f));
        job->searchSubFolders = (flags & kSub) != 0;
        job->wholeWord = (flags & kWord) != 0;
        job->matchCase = (flags & kCase) != 0;
        job->regularExpression = (flags & kRegex) != 0;
        job->fileNamesOnly = (flags & kNames) != 0;
        {
            std::lock_guard<std::mutex> g(m_lock);
            m_lines.clear();
        }
        g_bStopFindInFiles = 0; // as the command clears it before each search
        FindInFilesThread(job);
        std::lock_guard<std::mutex> g(m_lock);
        std::vector<std::string> lines = m_lines;
        if (lines.size() > 2) std::sort(lines.begin() + 1, lines.end() - 1);
        return lines;
    }
    // A hit line as the output shows it.
    std::string Hit(const std::string& relative, int line, const std::string& text) const
    {
        return "File \"" + Path(relative) + "\" Line " + std::to_string(line) + ": " + text;
    }
    std::string Range(const std::string& relative, const std::string& location, const std::string& text) const
    {
        return "File \"" + Path(relative) + "\" Line " + location + " : " + text;
    }

    static constexpr int kSub = 1, kWord = 2, kCase = 4, kRegex = 8, kNames = 16;

    fs::path m_root;
    std::mutex m_lock;
    std::vector<std::string> m_lines;
    std::function<void(const std::string&)> m_onLine;
    int m_savedCodePage = 0;
};

TEST(FindInFilesMasks, NamesMatchMasksWithoutCaseAndWithBacktracking)
{
    const struct {
        const char16_t* name;
        const char16_t* mask;
        bool matches;
    } cases[] = {
        {u"abc", u"*", true},
        {u"abc", u"abc*", true},
        {u"a.java.java", u"*.java", true}, // the '*' gives back what the rest needs
        {u"A.JAVA", u"*.java", true},
        {u"ABC", u"a?c", true},
        {u"x", u"*?", true},
        {u"", u"*?", true}, // an empty name stands for "."
        {u"abc", u"*.*", false},
        {u"b.txt", u" *.txt", false}, // masks are not trimmed
        {u"b.txt", u"", false},
        {u"readme", u"*.txt", false},
        {u"a.txt", u"*.txt", true},
        {u"ab", u"a?c", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(U8(CString(c.name)) + " / " + U8(CString(c.mask)));
        EXPECT_EQ(MatchesFileMask(c.name, c.mask), c.matches);
    }
    EXPECT_TRUE(WildcardMatch(u"abc", u"*"));
    EXPECT_FALSE(WildcardMatch(u"", u"*?"));
}

TEST(FindInFilesMasks, FindSubstringWithAndWithoutCase)
{
    const struct {
        const char16_t* text;
        const char16_t* find;
        bool matchCase;
        int at;
    } cases[] = {
        {u"Synchronized", u"sync", true, -1},  {u"Synchronized", u"sync", false, 0},
        {u"a synchronized", u"SYNC", false, 2}, {u"abc", u"abcd", false, -1},
        {u"aab", u"ab", true, 1},               {u"x", u"", true, -1},
    };
    for (const auto& c : cases) {
        const CString text(c.text), find(c.find);
        EXPECT_EQ(FindSubstring(text, text.GetLength(), find, find.GetLength(), c.matchCase), c.at)
            << U8(text) << " / " << U8(find);
    }
}

// The iterator walks every kind of line end as one line feed, and going
// back retraces the same positions, lines and columns.
TEST_F(FindInFilesTest, ByteIteratorFoldsLineEndsAndStepsBothWays)
{
    Write("e.txt", "ab\r\ncd\rx\n\xE9");
    HANDLE file = ::CreateFile(U16(Path("e.txt")), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    {
        FileByteSource source(file, nullptr);
        struct Step {
            std::int64_t pos;
            int line, column;
            wchar_t c;
        };
        const std::vector<Step> expected = {
            {0, 0, 0, L'a'}, {1, 0, 1, L'b'}, {3, 0, 2, L'\n'}, {4, 1, 0, L'c'},  {5, 1, 1, L'd'},
            {6, 1, 2, L'\n'}, {7, 2, 0, L'x'}, {8, 2, 1, L'\n'}, {9, 3, 0, L'\xE9'},
        };
        FileByteIterator it(&source);
        const FileByteIterator end(&source, FileByteIterator::AtEnd{});
        std::vector<FileByteIterator> forward;
        for (const Step& s : expected) {
            ASSERT_NE(it, end);
            EXPECT_EQ(it.Position(), s.pos);
            EXPECT_EQ(it.Line(), s.line) << s.pos;
            EXPECT_EQ(it.Column(), s.column) << s.pos;
            EXPECT_EQ(*it, s.c) << s.pos;
            forward.push_back(it);
            ++it;
        }
        EXPECT_EQ(it, end);
        // Reading a character once the search is stopped ends it at once.
        std::atomic<int> stop{1};
        FileByteSource stopped(file, &stop);
        const FileByteIterator first(&stopped);
        EXPECT_THROW(*first, std::wstring);
        // A line break belongs to the line it ends.
        EXPECT_EQ(ReadLineAtPosition(forward[4]), u"cd");
        EXPECT_EQ(ReadLineAtPosition(forward[3]), u"cd");
        EXPECT_EQ(ReadLineAtPosition(forward[2]), u"ab");
        EXPECT_EQ(ReadLineAtPosition(forward[8]), u"\u00E9");
        for (size_t i = expected.size() - 1; i > 0; --i) {
            --forward[i];
            EXPECT_EQ(forward[i].Position(), expected[i - 1].pos);
            EXPECT_EQ(forward[i].Line(), expected[i - 1].line) << i;
            EXPECT_EQ(forward[i].Column(), expected[i - 1].column) << i;
            EXPECT_EQ(*forward[i], expected[i - 1].c);
        }
    }
    ::CloseHandle(file);
}

TEST_F(FindInFilesTest, WalkHonoursMasksHiddenFoldersLinksAndEveryLineEnd)
{
    Write("a.java", "class A {\r\n  synchronized void f();\r\n}\r\n");
    Write("b.txt", "one\rtwo synchronized\rthree");
    Write("c.md", "synchronized");
    Write("a.java.java", "synchronized here");
    Write("sub/d.java", "x\n\nsynchronized");
    Write(".hidden/e.java", "synchronized");
    Write("sub/deeper/f.txt", "Synchronized is not the same case\n");
    fs::create_directory_symlink(m_root, m_root / "sub" / "loop");
    fs::create_directory_symlink(m_root / "sub", m_root / "again");

    // "again" and "sub" are one folder: whichever comes first is walked.
    std::vector<std::string> lines = Run("synchronized", "*.java;*.txt", kSub | kCase);
    for (std::string& line : lines)
        if (const size_t at = line.find("/again/"); at != std::string::npos) line.replace(at, 7, "/sub/");
    std::sort(lines.begin() + 1, lines.end() - 1);
    const std::vector<std::string> expected = {
        "Searching for 'synchronized', Case sensitive, Sub-folders, in files matching: '*.java;*.txt', in folder: " +
            m_root.string(),
        Hit("a.java", 2, "  synchronized void f();"),
        Hit("a.java.java", 1, "synchronized here"),
        Hit("b.txt", 2, "two synchronized"),
        Hit("sub/d.java", 3, "synchronized"),
        "Found 4 occurrence(s)",
    };
    EXPECT_EQ(lines, expected);

    // Without sub-folders only the top folder's files; hidden folders are
    // walked once the setting lets them.
    EXPECT_EQ(Run("synchronized", "*.java", kCase).size(), 4u);
    const int saved = g_bIgnoreHiddenFolders;
    g_bIgnoreHiddenFolders = 0;
    const std::vector<std::string> all = Run("synchronized", "*.java", kSub);
    g_bIgnoreHiddenFolders = saved;
    EXPECT_NE(std::find(all.begin(), all.end(), Hit(".hidden/e.java", 1, "synchronized")), all.end());
    EXPECT_EQ(all.back(), "Found 4 occurrence(s)");
}

TEST_F(FindInFilesTest, ExpressionHitsCarryTheirRangeAndReachTheLastByte)
{
    Write("r.txt", "alpha\r\nbeta gamma\rdelta\nlast word");
    const struct {
        const char* pattern;
        int flags;
        std::vector<std::string> hits;
    } cases[] = {
        {"gam+a", 0, {"2:5:2:10"}},
        {"word", 0, {"4:5:4:9"}},        // ends in the file's last byte
        {"d$", 0, {"4:8:4:9"}},
        {"a\\ndelta", 0, {"2:9:3:5"}},  // across a lone carriage return
        {"ALPHA", 0, {"1:0:1:5"}},
        {"ALPHA", kCase, {}},
        {"^\\w", 0, {"1:0:1:1", "2:0:2:1", "3:0:3:1", "4:0:4:1"}}, // one hit per line
        {"a b", 0, {}},                 // spaces count: no free spacing
        {"a g", 0, {"2:3:2:6"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        const std::vector<std::string> lines = Run(c.pattern, "*.txt", kRegex | c.flags);
        ASSERT_EQ(lines.size(), c.hits.size() + 2);
        for (size_t i = 0; i < c.hits.size(); ++i)
            EXPECT_EQ(lines[i + 1].substr(0, lines[i + 1].find(" : ")), "File \"" + Path("r.txt") + "\" Line " + c.hits[i]);
        EXPECT_EQ(lines.back(), "Found " + std::to_string(c.hits.size()) + " occurrence(s)");
    }
    const std::vector<std::string> lines = Run("gamma", "*.txt", kRegex);
    EXPECT_EQ(lines[1], Range("r.txt", "2:5:2:10", "beta gamma"));
}

TEST_F(FindInFilesTest, PatternsThatDoNotCompileAreReportedWithoutACount)
{
    Write("r.txt", "(abc");
    for (const char* pattern : {"(abc", "[a-", "*x", "a{2,1}"}) {
        const std::vector<std::string> lines = Run(pattern, "*.txt", kRegex);
        ASSERT_EQ(lines.size(), 2u) << pattern;
        EXPECT_EQ(lines[1].rfind("Error: ", 0), 0u) << lines[1];
        EXPECT_NE(lines[1].find(std::string("in regular expression: '") + pattern + "'"), std::string::npos);
    }
}

TEST_F(FindInFilesTest, WholeWordAndCaseDecideWhichPiecesCount)
{
    Write("w.txt", "sync\nsynchronized\nx_sync\n(Sync)\nasync sync\n");
    const struct {
        int flags;
        std::vector<int> lines;
    } cases[] = {
        {0, {1, 2, 3, 4, 5}},
        {kCase, {1, 2, 3, 5}},
        {kWord, {1, 3, 4, 5}}, // '_' is no letter or digit
        {kWord | kCase, {1, 3, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        const std::vector<std::string> lines = Run("sync", "*.txt", c.flags);
        ASSERT_EQ(lines.size(), c.lines.size() + 2);
        for (size_t i = 0; i < c.lines.size(); ++i)
            EXPECT_EQ(lines[i + 1].rfind(Hit("w.txt", c.lines[i], ""), 0), 0u) << lines[i + 1];
    }
}

// A line longer than a piece is searched piece by piece: one hit for each
// piece holding the text, with the line's number; a text that a piece
// border cuts is not found. With and without match case (the first skips
// pieces by their bytes) the same pieces count.
TEST_F(FindInFilesTest, LongLinesAreSearchedInPiecesTheSameWayWithAndWithoutCase)
{
    std::string line(3000, 'x');
    line.replace(100, 6, "needle");
    line.replace(2500, 6, "needle");
    line.replace(1019, 6, "needle"); // across the first piece border
    std::string content = line + "\r\nneedle\n";
    // Long enough to pass the reader's buffer, with line ends of every kind
    // and pieces cut right before a line end.
    std::string big;
    for (int i = 0; big.size() < 700000; ++i) {
        big += std::string(static_cast<size_t>((i * 37) % 1500), 'y');
        if (i % 7 == 0) big += "needle";
        big += (i % 3 == 0) ? "\r\n" : (i % 3 == 1) ? "\r" : "\n";
        if (i % 11 == 0) big += std::string(1022, 'z') + "\n";
    }
    Write("long.txt", content);
    Write("big.txt", big);

    const std::vector<std::string> exact = Run("needle", "long.txt", kCase);
    const std::vector<std::string> expected = {
        exact[0],
        Hit("long.txt", 1, line.substr(0, 1022)),
        Hit("long.txt", 1, line.substr(2044, 956)),
        Hit("long.txt", 2, "needle"),
        "Found 3 occurrence(s)",
    };
    EXPECT_EQ(exact, expected);
    // A text made of the find text's rarest byte: the byte search gives up
    // its shortcut and still finds the hits.
    std::string same;
    for (int i = 0; i < 3000; ++i) same += std::string(40, 'z') + (i % 500 == 0 ? "zzzyzz\n" : "\n");
    Write("same.txt", same);
    const struct {
        const char* name;
        const char* find;
        size_t hits;
    } files[] = {{"long.txt", "needle", 3}, {"big.txt", "needle", 0}, {"same.txt", "zzzy", 6}};
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        std::vector<std::string> withCase = Run(f.find, f.name, kCase);
        std::vector<std::string> without = Run(f.find, f.name, 0);
        if (f.hits) EXPECT_EQ(withCase.size(), f.hits + 2);
        ASSERT_GT(withCase.size(), 2u);
        withCase.erase(withCase.begin());
        without.erase(without.begin());
        EXPECT_EQ(withCase, without);
    }
}

TEST_F(FindInFilesTest, ListedFilesAreTestedAgainstTheMasksAndSearchedOnce)
{
    Write("p/A.java", "int hit;\n");
    Write("p/b.txt", "hit\n");
    Write("p/c.md", "hit\n");
    const std::vector<std::string> files = {Path("p/A.java"), Path("p/b.txt"), Path("p/c.md"), Path("p/A.java"),
                                            Path("p/gone.java")};
    SetProjectFileListProvider([&](std::vector<CString>& out) {
        for (const std::string& f : files) out.push_back(U16(f));
        return true;
    });
    auto* job = new FindInFilesJob;
    job->findText = u"hit";
    job->fileTypes = u"*.java;*.java;*.txt";
    job->inCurrentProject = 1;
    for (const std::string& f : files) job->files.push_back(U16(f));
    m_lines.clear();
    g_bStopFindInFiles = 0;
    FindInFilesThread(job);
    const std::vector<std::string> expected = {
        "Searching for 'hit', Case insensitive, in current project",
        Hit("p/A.java", 1, "int hit;"),
        Hit("p/b.txt", 1, "hit"),
        "Found 2 occurrence(s)",
    };
    EXPECT_EQ(m_lines, expected);
}

TEST_F(FindInFilesTest, UnreadableAndBinaryFilesAndFileNamesOnly)
{
    Write("locked.txt", "secret\n");
    ::chmod(Path("locked.txt").c_str(), 0);
    Write("bin.txt", std::string("\0\x01secret\0\xFF\n", 11));
    Write("names/secret.txt", "nothing\n");
    const std::vector<std::string> lines = Run("secret", "*.txt", kSub);
    // A root user reads the locked file anyway.
    const bool lockedReadable = ::access(Path("locked.txt").c_str(), R_OK) == 0;
    ASSERT_EQ(lines.size(), lockedReadable ? 4u : 3u);
    EXPECT_EQ(lines[1], Hit("bin.txt", 1, "\xEF\xBF\xBD\xEF\xBF\xBDsecret\xEF\xBF\xBD\xEF\xBF\xBD"));

    const std::vector<std::string> names = Run("secret\\.txt$", "*.txt", kSub | kNames | kRegex);
    const std::vector<std::string> expected = {
        names[0], Range("names/secret.txt", "1:1:1:1", ""), "Found 1 occurrence(s)"};
    EXPECT_EQ(names, expected);
}

// A pipe or a broken link among the files neither blocks the search nor
// counts; the files of a folder come in case-insensitive name order.
TEST_F(FindInFilesTest, PipesAndBrokenLinksAreLeftOutAndFilesComeInNameOrder)
{
    Write("B.java", "hit\n");
    Write("a.java", "hit\n");
    Write("c.java", "hit\n");
    ASSERT_EQ(::mkfifo(Path("pipe.java").c_str(), 0600), 0);
    fs::create_symlink(m_root / "gone.java.target", m_root / "gone.java");
    auto* job = new FindInFilesJob;
    job->folder = U16(m_root.string());
    job->findText = u"hit";
    job->fileTypes = u"*.java";
    job->matchCase = 1;
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_lines.clear();
    }
    // On a worker, so that a search stuck on the pipe fails here instead of hanging.
    ASSERT_TRUE(StartFindInFiles(job));
    ASSERT_TRUE(WaitForFindInFiles(30000)) << "the search is stuck";
    std::lock_guard<std::mutex> g(m_lock);
    const std::vector<std::string> expected = {
        m_lines.empty() ? "" : m_lines[0], Hit("a.java", 1, "hit"), Hit("B.java", 1, "hit"), Hit("c.java", 1, "hit"),
        "Found 3 occurrence(s)"};
    EXPECT_EQ(m_lines, expected);
}

TEST_F(FindInFilesTest, AHundredMegabyteLineIsSearchedInBoundedMemory)
{
    {
        std::ofstream out(m_root / "huge.txt", std::ios::binary);
        const std::string block(1 << 20, 'q');
        for (int i = 0; i < 100; ++i) out << block;
        out << "needle";
    }
    const auto start = std::chrono::steady_clock::now();
    const std::vector<std::string> lines = Run("needle", "huge.txt", kCase);
    ASSERT_EQ(lines.size(), 3u);
    const size_t pieceStart = (size_t(100) << 20) / 1022 * 1022;
    EXPECT_EQ(lines[1], Hit("huge.txt", 1, std::string((size_t(100) << 20) - pieceStart, 'q') + "needle"));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
    fs::remove(m_root / "huge.txt");
}

TEST_F(FindInFilesTest, StopEndsTheSearchAndTheCountIsStillWritten)
{
    for (int i = 0; i < 200; ++i) Write("many/f" + std::to_string(i) + ".txt", "hit\nhit again\n");
    for (int flags : {0, kRegex}) {
        SCOPED_TRACE(flags);
        m_lines.clear();
        // The worker waits at its header line until the second start was tried.
        std::promise<void> tried;
        std::shared_future<void> triedFuture = tried.get_future().share();
        m_onLine = [triedFuture](const std::string& line) {
            if (line.rfind("Searching", 0) == 0) triedFuture.wait();
            if (line.rfind("File ", 0) == 0) StopFindInFiles();
        };
        auto* job = new FindInFilesJob;
        job->folder = U16(Path("many"));
        job->findText = u"hit";
        job->fileTypes = u"*.txt;*.txt";
        job->regularExpression = (flags & kRegex) != 0;
        ASSERT_TRUE(StartFindInFiles(job));
        // A second search is refused while the first runs.
        auto* second = new FindInFilesJob;
        second->folder = job->folder;
        const bool started = StartFindInFiles(second);
        tried.set_value();
        ASSERT_TRUE(WaitForFindInFiles(60000));
        std::lock_guard<std::mutex> g(m_lock);
        m_onLine = nullptr;
        ASSERT_GE(m_lines.size(), 3u);
        EXPECT_EQ(m_lines.back(), "Found " + std::to_string(m_lines.size() - 2) + " occurrence(s)");
        // Files already searched are still listed; the rest of the walk is
        // skipped (400 hits without the stop).
        EXPECT_LT(m_lines.size(), 200u);
        if (started) ADD_FAILURE() << "a second search started while one ran";
        EXPECT_EQ(g_findInFilesStopCommand, nullptr);
        EXPECT_FALSE(IsFindInFilesRunning());
    }
}

// Tools/Stop on a running search returns once the worker has ended, its
// output (sent to the main window meanwhile) closed by the count, so that
// nothing of it outlives a closing program.
TEST_F(FindInFilesTest, ToolsStopWaitsForTheWorkerWhileTheMainWindowTakesItsOutput)
{
    for (int i = 0; i < 50; ++i) Write("many/f" + std::to_string(i) + ".txt", "hit\n");
    TestMainFrame frame;
    auto* job = new FindInFilesJob;
    job->folder = U16(Path("many"));
    job->findText = u"hit";
    job->fileTypes = u"*.txt";
    ASSERT_TRUE(StartFindInFiles(job));
    // The worker's header line waits for the main window: it runs.
    ASSERT_TRUE(IsFindInFilesRunning());
    ASSERT_NE(GetStopCommandAt(0), nullptr);
    ASSERT_TRUE(StopNewestCommand());
    EXPECT_FALSE(IsFindInFilesRunning());
    const std::vector<std::string> texts = frame.Texts();
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts.front().rfind("Searching for 'hit'", 0), 0u);
    EXPECT_EQ(texts.back(), "Found " + std::to_string(texts.size() - 2) + " occurrence(s)");
    EXPECT_LT(texts.size(), 52u);
    EXPECT_EQ(GetStopCommandAt(0), nullptr);
}

// A double click on a hit opens its place: the output reads a plain hit as
// a line and an expression hit as a range of zero-based positions.
TEST_F(FindInFilesTest, TheOutputReadsBothFormsOfHitAsPlaces)
{
    Write("place.txt", "one\ntwo needle here\n");
    const std::vector<std::string> plain = Run("needle", "*.txt", 0);
    const std::vector<std::string> range = Run("ne+dle", "*.txt", kRegex);
    ASSERT_EQ(plain.size(), 3u);
    ASSERT_EQ(range.size(), 3u);
    const auto exists = [](const CString&) { return true; };
    const OutputLocation line = ReadOutputLocation(U16(plain[1]), exists);
    EXPECT_EQ(line.action, OutputLocation::kLine);
    EXPECT_EQ(U8(line.path), Path("place.txt"));
    EXPECT_EQ(line.line, 2);
    const OutputLocation positions = ReadOutputLocation(U16(range[1]), exists);
    EXPECT_EQ(positions.action, OutputLocation::kPositions);
    EXPECT_EQ(U8(positions.path), Path("place.txt"));
    EXPECT_EQ(positions.startLine, 1);
    EXPECT_EQ(positions.startColumn, 4);
    EXPECT_EQ(positions.endLine, 1);
    EXPECT_EQ(positions.endColumn, 10);
}

// Tools/Stop takes the newest entry of the list of running operations: the
// search's entry is listed under "Find in files" and raises the stop flag.
TEST_F(FindInFilesTest, TheSearchsEntryIsListedAndToolsStopRaisesTheFlag)
{
    TestMainFrame frame;
    g_bStopFindInFiles = 0;
    auto* command = new CStopFindInFilesCommand;
    ASSERT_TRUE(command->IsListed());
    ASSERT_EQ(GetStopCommandAt(0), command);
    EXPECT_EQ(U8(command->m_name), "Find in files");
    EXPECT_EQ(U8(command->m_key), "");
    ::EnterCriticalSection(&g_findInFilesLock);
    g_findInFilesStopCommand = command;
    ::LeaveCriticalSection(&g_findInFilesLock);
    command->SetThreadStarted();
    ASSERT_TRUE(StopNewestCommand()); // stops, then deletes it
    EXPECT_EQ(g_bStopFindInFiles.load(), 1);
    EXPECT_EQ(g_findInFilesStopCommand, nullptr);
    EXPECT_EQ(GetStopCommandAt(0), nullptr);
    g_bStopFindInFiles = 0;
}

} // namespace
