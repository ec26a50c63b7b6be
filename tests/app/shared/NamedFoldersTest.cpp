/*
 * Tests the table that maps names written as "@Name" to folders, in both directions: expanding a
 * named path to a real one, and shortening a real path or output text to its named form. It also
 * follows named paths through the file calls, once the redirection hook is installed, and through
 * script lookup, abbreviation and the output functions. The table, hook, folder chooser, output
 * sink and switches are global. The fixture therefore records the names it registers and undoes
 * everything after each test.
 */
#include "app/shell/AppFolders.h"
#include "app/shared/AppServices.h"
#include "app/shared/NamedFolders.h"
#include "app/shared/NamedPathRedirection.h"
#include "app/shared/OutputLines.h"
#include "app/shared/PathRoutines.h"
#include "platform/base/collections.h"
#include "platform/base/file.h"
#include "platform/base/fileops.h"
#include "platform/base/findfile.h"
#include "platform/base/handle.h"
#include "platform/base/path.h"
#include "platform/base/wintime.h"
#include "tests/platform/base/TempTree.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string U8(const CString& s) { return vesk::Utf16ToUtf8(s.View()); }

class NamedFolderTest : public TempTree {
protected:
    void SetUp() override
    {
        TempTree::SetUp();
        MakeDir("Tools/EventHandlers");
        MakeFile("Tools/a.script", "tools");
        MakeDir("Data");
        MakeDir("P/Q");
        MakeDir("Work");
        MakeDir("WorkOld");
    }
    void TearDown() override
    {
        // An empty folder unregisters a name. This covers each recorded name, including those a
        // test has already removed.
        for (const auto& name : names_) SetNamedDirectory(name.c_str(), u"", 0);
        // The handlers below may refer to a finished test's locals, and the hook would go on
        // redirecting file calls, so all are cleared before the tree goes.
        vesk::SetPathRedirectionHook({});
        AppServices::SetChooseDirectoryHandler({});
        SetOutputSink({});
        g_bNamedDirectoriesEnabled = 1;
        g_bTranslateOutputPaths = 0;
        g_bTraceScripts = 0;
        TempTree::TearDown();
    }
    // Registers a folder of the tree and remembers the name for TearDown. An empty rel registers
    // nothing but still has the name cleaned up, for tests that set it themselves later.
    void Name(const std::u16string& name, const std::string& rel, int flags = 0)
    {
        names_.push_back(name);
        SetNamedDirectory(name.c_str(), rel.empty() ? u"" : P(rel).c_str(), flags);
    }
    std::vector<std::string> Listed()
    {
        CStringList list;
        ListNamedDirectories(list);
        std::vector<std::string> out;
        for (POSITION p = list.GetHeadPosition(); p;) out.push_back(U8(list.GetNext(p)));
        return out;
    }
    std::vector<std::u16string> names_;
};

TEST_F(NamedFolderTest, ExpandNamedPath)
{
    Name(u"Tools", "Tools", NAMED_FOLDER_BUILTIN);
    Name(u"@IDE Data", "Data", NAMED_FOLDER_BUILTIN);
    // The folder that holds the tree: two steps up from Tools, the first step leading to the root.
    const std::string parent = root().substr(0, root().rfind('/'));
    // Dots between '@' and the name climb from the named folder. "@../Tools/x" starts at
    // root/Tools, goes up once to root and then adds "/x". A ".." after the name is left as text,
    // so "sub/../f" is not collapsed.
    struct Case {
        LPCTSTR path;
        std::string expanded;
    } cases[] = {
        {u"@Tools/a.script", N("Tools/a.script")},
        {u"@tools\\a.script", N("Tools/a.script")},           // any letter case, '\' becomes '/'
        {u"  @Tools  ", N("Tools")},                          // trimmed
        {u"@IDE Data/f", N("Data/f")},
        {u"@ToolsOld/x", "@ToolsOld/x"},                     // a whole name only
        {u"@Nowhere\\a", "@Nowhere/a"},                      // unknown: kept, separators turned
        {u"a@Tools/x", "a@Tools/x"},                         // '@' only counts first
        {u"C:\\x\\y", "C:/x/y"},
        {u"@../Tools/x", root() + "/x"},                     // the run applies to the folder ...
        {u"@./Tools/x", N("Tools/x")},
        {u"@../../Tools", parent},
        {u"@..\\Tools\\sub\\..\\f", root() + "/sub/../f"},   // ... and the rest follows unchanged
        {u"@", "@"},
        {u"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(U8(ExpandNamedPath(c.path, 0)), c.expanded) << U8(c.path);
    EXPECT_EQ(U8(ExpandNamedPath(nullptr, 0)), "");
}

TEST_F(NamedFolderTest, ToNamedPathMatchesWholeFoldersLongestFirst)
{
    Name(u"P", "P");
    Name(u"Q", "P/Q");
    Name(u"Work", "Work");
    // Both P and Q contain "P/Q/x"; Q's folder is longer, so the result is "@Q/x" and not
    // "@P/Q/x". "WorkOld" begins with "Work", but the next character is no separator, so it does
    // not match.
    struct Case {
        std::string path;
        std::string named;
    } cases[] = {
        {N("P/Q/x"), "@Q/x"},
        {N("P/x"), "@P/x"},
        {N("P"), "@P"},
        {N("Work/a.txt"), "@Work/a.txt"},
        {N("WorkOld/a.txt"), N("WorkOld/a.txt")},   // not under Work
        {N("WORK/a.txt"), "@Work/a.txt"},           // any letter case
        {root() + "\\P\\Q\\x", "@Q\\x"},            // either separator
        {"@P/x", "@P/x"},
        {"$(x)/P", "$(x)/P"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(U8(ToNamedPath(vesk::Utf8ToUtf16(c.path).c_str())), c.named) << c.path;
        // The same path again, now answered from the cache, must give the same text.
        EXPECT_EQ(U8(ToNamedPath(vesk::Utf8ToUtf16(c.path).c_str())), c.named) << c.path << " (cached)";
    }
    // Setting a folder empties the cache: the removed name is not used again.
    SetNamedDirectory(u"Q", u"", 0);
    // With Q gone the next longest match is P, so the rest keeps its "Q" part. A stale cache entry
    // would still say "@Q/x".
    EXPECT_EQ(U8(ToNamedPath(P("P/Q/x").c_str())), "@P/Q/x");
    // The switch stops paths from being shortened to names; names already written in a path still
    // expand.
    g_bNamedDirectoriesEnabled = 0;
    EXPECT_EQ(U8(ToNamedPath(P("P/x").c_str())), N("P/x"));
    EXPECT_EQ(U8(ExpandNamedPath(u"@P/x", 0)), N("P/x")) << "expansion always works";
}

TEST_F(NamedFolderTest, SetNamedDirectoryKeepsOrderAndOtherNames)
{
    Name(u"Tools", "Tools");
    Name(u"ToolsOld", "Work");
    Name(u"Deep", "P/Q", NAMED_FOLDER_UNLISTED);
    Name(u"P", "P");
    // The order follows the length of the folder, not of the name: "Tools" (5) comes before "Work"
    // (4), although ToolsOld is the longer name. Deep would stand between Work and P but is
    // registered as unlisted.
    EXPECT_EQ(Listed(), (std::vector<std::string>{"@Tools", "@ToolsOld", "@P"})) << "longest folder first";

    SetNamedDirectory(u"@tools", P("Data").c_str(), 0); // a name given with its '@', other case
    EXPECT_EQ(U8(ExpandNamedPath(u"@ToolsOld/x", 0)), N("Work/x")) << "a similar name survives";
    EXPECT_EQ(U8(ExpandNamedPath(u"@Tools/x", 0)), N("Data/x"));
    EXPECT_EQ(Listed().size(), 3u) << "replaced, not added";

    SetNamedDirectory(u"Tools", P("missing").c_str(), 0);
    EXPECT_EQ(U8(ExpandNamedPath(u"@Tools/x", 0)), "@Tools/x") << "a folder that does not exist removes";
    // Only books the name for clean-up; the next call sets a folder that is not part of the tree.
    Name(u"Var", "");
    SetNamedDirectory(u"Var", u"$(ProjectDir)", 0);
    EXPECT_EQ(U8(ExpandNamedPath(u"@Var/x", 0)), "$(ProjectDir)/x") << "'$' folders are kept unchecked";
    SetNamedDirectory(u"P", (P("P") + u"/").c_str(), 0);
    EXPECT_EQ(U8(ExpandNamedPath(u"@P/x", 0)), N("P/x")) << "one trailing separator dropped";
    SetNamedDirectory(u"P", u"", 0);
    EXPECT_EQ(U8(ExpandNamedPath(u"@P/x", 0)), "@P/x") << "an empty path removes";
}

TEST_F(NamedFolderTest, AskingForAFolderThatIsGone)
{
    MakeDir("Gone");
    Name(u"Gone", "Gone");
    Name(u"Deep", "P/Q");
    // Deleted after registering, because setting a folder that does not exist would remove the
    // name instead.
    std::filesystem::remove(N("Gone"));
    std::vector<std::string> prompts;
    // The handler reads this by reference; an empty answer plays the user cancelling.
    std::string answer = N("P");
    AppServices::SetChooseDirectoryHandler([&](const CString& prompt, const CString&, const CString&, CString& out) {
        prompts.push_back(U8(prompt));
        if (answer.empty()) return false;
        out = vesk::Utf8ToUtf16(answer).c_str();
        return true;
    });
    // Without the ask flag the folder is not checked on disk, so the stale path comes back.
    EXPECT_EQ(U8(ExpandNamedPath(u"@Gone/x", 0)), N("Gone/x")) << "no question without ask";
    EXPECT_TRUE(prompts.empty());

    // The answer replaces the stored folder and the path is expanded again. The entry must also
    // move: "Gone" (4) sorted before "P/Q" (3), but its new folder "P" (1) has to sort after it,
    // or it would claim paths under P/Q.
    EXPECT_EQ(U8(ExpandNamedPath(u"@Gone/x", 1)), N("P/x"));
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0], "The named link @Gone is not valid. Please choose a new directory.");
    // Back in its place by length: the deeper folder still names its own paths.
    EXPECT_EQ(U8(ToNamedPath(P("P/Q/y").c_str())), "@Deep/y");
    EXPECT_EQ(U8(ToNamedPath(P("P/y").c_str())), "@Gone/y");

    // The prompt registers this name, not Name(), so it is recorded by hand for TearDown.
    names_.push_back(u"New");
    EXPECT_EQ(U8(ExpandNamedPath(u"@New\\z", 1)), N("P/z")) << "an unknown name is asked for too";
    EXPECT_EQ(prompts.back(), "The named link @New is not valid. Please choose a new directory.");
    EXPECT_EQ(U8(ToNamedPath(P("P/Q/y").c_str())), "@Deep/y");

    MakeDir("Gone2");
    Name(u"Gone2", "Gone2");
    std::filesystem::remove(N("Gone2"));
    answer.clear();
    EXPECT_EQ(U8(ExpandNamedPath(u"@Gone2/x", 1)), "") << "cancelled: the path is empty";
    // The name now behaves like one that was never registered, so its text is kept.
    EXPECT_EQ(U8(ExpandNamedPath(u"@Gone2/x", 0)), "@Gone2/x") << "and the name removed";

    names_.push_back(u"Short");
    CString path = u"@short/rest";
    answer = N("Data");
    // Called directly: the leading "@short" matches the name in any letter case and is replaced by
    // the chosen folder, while "/rest" stays.
    EXPECT_TRUE(PromptInvalidNamedLink(u"@Short", path));
    EXPECT_EQ(U8(path), N("Data/rest"));

    AppServices::SetChooseDirectoryHandler({});
    EXPECT_EQ(U8(ExpandNamedPath(u"@Unknown/x", 1)), "") << "no main window answers as a cancel";
}

TEST_F(NamedFolderTest, WorkersExpandWhileTheTableChanges)
{
    // Tools stays put while only Flip changes, so a failed lookup below means that a reader saw
    // the table in a half-changed state.
    Name(u"Tools", "Tools");
    Name(u"Flip", "Data");
    InstallNamedPathRedirection();
    std::atomic<bool> stop {false};
    std::atomic<int> failures {0};
    std::vector<std::thread> workers;
    for (int t = 0; t < 3; ++t)
        workers.emplace_back([&] {
            // Each attribute query expands the name through the redirection hook, on a thread
            // other than the one changing the table.
            while (!stop)
                if (GetFileAttributes(u"@Tools/a.script") == INVALID_FILE_ATTRIBUTES) ++failures;
        });
    const std::u16string data = P("Data"), work = P("Work");
    for (int i = 0; i < 300; ++i) {
        SetNamedDirectory(u"Flip", (i % 2 ? data : work).c_str(), 0);
        // Fills the cache again after each change, so that the next change has something to empty.
        ToNamedPath(P("Work/x").c_str());
    }
    stop = true;
    for (auto& w : workers) w.join();
    // Workers only count failures; the check runs here, after they have all joined.
    EXPECT_EQ(failures, 0);
}

TEST_F(NamedFolderTest, FileCallsReachNamedFoldersThroughTheLayer)
{
    Name(u"Tools", "Tools");
    Name(u"IDE Data", "Data");
    InstallNamedPathRedirection();

    const DWORD a = GetFileAttributes(u"@Tools\\EventHandlers");
    ASSERT_NE(a, INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(a & FILE_ATTRIBUTE_DIRECTORY);

    HANDLE h = CreateFile(u"@IDE Data/new.txt", GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                          nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    EXPECT_TRUE(WriteFile(h, "hello", 5, &written, nullptr));
    FILETIME created, accessed, lastWrite;
    EXPECT_TRUE(GetFileTime(h, &created, &accessed, &lastWrite));
    EXPECT_EQ(CompareFileTime(&created, &lastWrite), 0) << "a creation time reads as the last write";
    CloseHandle(h);
    EXPECT_EQ(Read("Data/new.txt"), "hello");

    EXPECT_TRUE(CreateDirectory(u"@ide data/Sub", nullptr));
    EXPECT_TRUE(Exists("Data/Sub"));
    EXPECT_TRUE(CreateDirectoryPath(u"@IDE Data/a/b/c"));
    EXPECT_TRUE(Exists("Data/a/b/c"));
    // An unexpanded "@Nowhere" would be a relative path, so the current directory is moved to
    // where Exists looks for it.
    ASSERT_EQ(chdir(root().c_str()), 0);
    EXPECT_FALSE(CreateDirectoryPath(u"@Nowhere/a/b")) << "an unknown name creates nothing";
    EXPECT_FALSE(Exists("@Nowhere"));

    WIN32_FIND_DATA fd;
    HANDLE find = FindFirstFile(u"@TOOLS/*.script", &fd);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    EXPECT_EQ(U8(fd.cFileName), "a.script");
    FindClose(find);

    WCHAR full[4096];
    // The name is expanded first and the ".." resolved afterwards; the folder x does not have to
    // exist.
    ASSERT_GT(GetFullPathName(u"@Tools/x/../y.txt", 4096, full, nullptr), 0u);
    EXPECT_EQ(vesk::Utf16ToUtf8(full), N("Tools/y.txt"));

    // Cleared first, so that a non-zero value below can only come from the failed call.
    SetLastError(0);
    EXPECT_EQ(GetFileAttributes(u"@Nowhere/x"), INVALID_FILE_ATTRIBUTES) << "an unknown name fails as usual";
    EXPECT_NE(GetLastError(), 0u);
    MakeFile("a@Tools/x.txt");
    // The path is relative and has to be found from the root of the tree.
    ASSERT_EQ(chdir(root().c_str()), 0);
    EXPECT_NE(GetFileAttributes(u"a@Tools/x.txt"), INVALID_FILE_ATTRIBUTES) << "an '@' later on passes unchanged";

    // The path routines see the same folders.
    CString out;
    // The base folder is ignored, since the named path expands to an absolute one.
    EXPECT_TRUE(GetFullPath(u"@Tools/z", out, u"/base"));
    EXPECT_EQ(U8(out), N("Tools/z"));
    // Returns the letter case found on disk, not the case that was asked for.
    EXPECT_TRUE(GetOnDiskPath(u"@tools/A.SCRIPT", out));
    EXPECT_EQ(U8(out), N("Tools/a.script"));
}

TEST_F(NamedFolderTest, ResolvingDataAndScriptPaths)
{
    Name(u"Tools", "Tools");
    // Global settings, emptied again at the end of this test because the fixture does not touch
    // them.
    g_installPath = P("Tools").c_str();
    g_toolsPath = P("Tools").c_str();
    MakeFile("Tools/Macros/tidy.script");
    MakeFile("Tools/plain.txt");

    // A relative path is placed under Tools and ".script" is added where the extension is missing,
    // even if the file is not found: "missing" becomes Tools/missing.script. A leading '-' leaves
    // the text alone. In the first row the '\' stays in the result and the file is still found.
    struct Case {
        LPCTSTR path;
        DWORD attributes; // 0xFFFFFFFF missing, 1 any file, 0 as a URL
        std::string result;
    } scripts[] = {
        {u"Macros\\tidy", 1, N("Tools") + "/Macros\\tidy.script"}, // completed under Tools
        {u"@Tools/Macros/tidy", 1, N("Tools/Macros/tidy.script")},
        {u"http://host/x.script", 0, "http://host/x.script"},
        {u"-switch", INVALID_FILE_ATTRIBUTES, "-switch"},
        {u"/nowhere/x", INVALID_FILE_ATTRIBUTES, "/nowhere/x.script"},
        {u"missing", INVALID_FILE_ATTRIBUTES, N("Tools") + "/missing.script"},
        {u"", INVALID_FILE_ATTRIBUTES, ""},
    };
    for (const auto& c : scripts) {
        CString path(c.path);
        const DWORD got = ResolveScriptPath(path);
        // Here 1 is only a marker of the table. The real attributes vary, so the check just rules
        // out the codes for missing and for a URL.
        if (c.attributes == 1) {
            EXPECT_TRUE(got != INVALID_FILE_ATTRIBUTES && got != 0) << U8(c.path);
        } else {
            EXPECT_EQ(got, c.attributes) << U8(c.path);
        }
        EXPECT_EQ(U8(path), c.result) << U8(c.path);
    }

    std::vector<std::string> lines;
    SetOutputSink([&](const OutputRequest& r, WPARAM) { lines.push_back(U8(r.text)); });
    CString data = u"plain.txt";
    EXPECT_NE(ResolveExistingPath(data), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(U8(data), N("Tools/plain.txt")) << "tried under the Application folder";
    data = u"@Tools/plain.txt";
    EXPECT_NE(ResolveExistingPath(data), INVALID_FILE_ATTRIBUTES);
    data = u"nothing.txt";
    EXPECT_EQ(ResolveExistingPath(data), INVALID_FILE_ATTRIBUTES);
    // A failed lookup leaves the caller's text as it was; no folder is put in front.
    EXPECT_EQ(U8(data), "nothing.txt");
    EXPECT_TRUE(lines.empty()) << "quiet while not tracing";
    g_bTraceScripts = 1;
    EXPECT_EQ(ResolveExistingPath(data), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(lines, (std::vector<std::string>{"File \"nothing.txt\" :  - path not found"}));
    CString empty;
    EXPECT_EQ(ResolveExistingPath(empty), INVALID_FILE_ATTRIBUTES);
    g_installPath.Empty();
    g_toolsPath.Empty();
}

TEST_F(NamedFolderTest, AbbreviatePath)
{
    Name(u"Tools", "Tools");
    // Whole folders are kept from the end while the result fits. "C:/...\vesk\src\main.java" has
    // exactly 25 characters, so a maximum of 24 drops vesk. When even the shortest form is too
    // long, the bare file name remains: "/.../file.txt" needs 13 and the limit is 12. A file name
    // longer than the maximum is not cut.
    struct Case {
        LPCTSTR path;
        int maximum;
        const char* result;
    } cases[] = {
        {u"C:/short.txt", 40, "C:/short.txt"},
        {u"C:/projects/vesk/src/main.java", 20, "C:/.../src/main.java"},
        {u"C:\\projects\\vesk\\src\\main.java", 25, "C:/...\\vesk\\src\\main.java"},
        {u"C:\\projects\\vesk\\src\\main.java", 24, "C:/...\\src\\main.java"},
        {u"/home/user/projects/vesk/main.java", 20, "/.../vesk/main.java"},
        {u"//server/share/a/b/c.txt", 20, "//server/.../b/c.txt"},
        {u"/a/b/averyveryverylongname.txt", 12, "averyveryverylongname.txt"},
        {u"/abcdefgh/ijklmnop/file.txt", 12, "file.txt"},
    };
    for (const auto& c : cases) {
        CString p(c.path);
        AbbreviatePath(p, c.maximum);
        EXPECT_EQ(U8(p), c.result) << U8(c.path);
    }
    CString named(P("Tools/deep/deeper/deepest/a.script").c_str());
    AbbreviatePath(named, 10);
    // The result is far longer than the maximum of 10: once a path has a named form, the limit no
    // longer applies.
    EXPECT_EQ(U8(named), "@Tools/deep/deeper/deepest/a.script") << "the named form is shown whole";
}

TEST_F(NamedFolderTest, TranslateOutputPaths)
{
    Name(u"Tools", "Tools");
    Name(u"Work", "Work");
    const std::string t = N("Tools"), w = N("Work");
    // A folder is replaced only where a path starts and where a separator follows the match. The
    // letter case has to match too, unlike in ToNamedPath.
    struct Case {
        std::string text, result;
    } cases[] = {
        {"Error in " + t + "/a.txt line 3", "Error in @Tools/a.txt line 3"},
        {"\"" + t + "/a.txt\" and " + w + "/b", "\"@Tools/a.txt\" and @Work/b"},
        {N("WorkOld") + "/b", N("WorkOld") + "/b"}, // a longer name is another folder
        {N("TOOLS") + "/a.txt", N("TOOLS") + "/a.txt"}, // letter case must match
        {"/x" + t + "/a", "/x" + t + "/a"},         // inside another path
        {"C:/x", "C:/x"},
        {"ab", "ab"},
    };
    g_bTranslateOutputPaths = 1;
    for (const auto& c : cases)
        EXPECT_EQ(U8(TranslateOutputPaths(vesk::Utf8ToUtf16(c.text).c_str())), c.result) << c.text;
    g_bTranslateOutputPaths = 0;
    EXPECT_EQ(U8(TranslateOutputPaths(vesk::Utf8ToUtf16(cases[0].text).c_str())), cases[0].text);

    std::vector<std::string> lines;
    SetOutputSink([&](const OutputRequest& r, WPARAM) { lines.push_back(U8(r.text)); });
    g_bTranslateOutputPaths = 1;
    WriteOutput(vesk::Utf8ToUtf16(t + "/x\r\n").c_str());
    // A null text still reaches the sink, as an empty line.
    WriteOutput(nullptr);
    WriteLocatedMessage(12, u"bad", P("Tools/a.script").c_str(), 1, nullptr, 1);
    EXPECT_EQ(lines, (std::vector<std::string>{"@Tools/x\r\n", "", "File \"@Tools/a.script\" Line 12: bad"}));

    std::vector<WPARAM> forward;
    lines.clear();
    SetOutputSink([&](const OutputRequest& r, WPARAM w) {
        lines.push_back(U8(r.text));
        forward.push_back(w);
    });
    // Sent while tracing is off, so it must not appear among the lines below.
    WriteTrace(u"quiet");
    g_bTraceScripts = 1;
    WriteTrace(u"loud");
    WriteLocatedMessage(0, u"gone", u"/x/y", 0, nullptr, 0);
    // A line number of zero or below leaves out the "Line" part, so both messages read the same.
    WriteLocatedMessage(-4, u"gone", u"/x/y", -2, nullptr, 1);
    EXPECT_EQ(lines, (std::vector<std::string>{"Trace: loud\r\n", "File \"/x/y\" : gone", "File \"/x/y\" : gone"}));
    EXPECT_EQ(forward, (std::vector<WPARAM>{0, 0, 1})) << "a located message with a kind brings its tab forward";
    SetOutputSink({});
    // Nothing is checked afterwards; the call only has to return without a sink.
    WriteOutput(u"dropped without a panel");
}

} // namespace
