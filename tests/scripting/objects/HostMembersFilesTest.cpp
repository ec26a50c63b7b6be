// The Host's file, process, shell and HTTP members as scripts call them.
#include "scripting/objects/HostFileObjects.h"
#include "scripting/objects/HostMemberTable.h"

#include "app/shared/CXList.h"
#include "app/shell/AppSettings.h"
#include "tests/platform/net/LoopbackHttpServer.h"
#include "tests/scripting/objects/HostScriptRunner.h"

#include <chrono>
#include <filesystem>
#include <thread>

namespace fs = std::filesystem;

namespace {

// Polls every 5 ms and gives up after five seconds. The condition is tested before the clock, so
// one that already holds returns true without a sleep. The steady clock keeps the limit right even
// if the system time is changed meanwhile.
bool WaitFor(const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Gives each test the same small tree, with one hidden folder and one link that leads back to the
// top, and puts back the two global settings that the tests change.
class HostFileMembers : public HostScriptRunner {
protected:
    void SetUp() override
    {
        HostScriptRunner::SetUp();
        savedTrace_ = g_bTraceScripts;
        savedHidden_ = g_bIgnoreHiddenFolders;
        // Hidden folders are skipped from here on, which is why .hid/d.java appears in none of the
        // recursive listings.
        g_bIgnoreHiddenFolders = 1;
        Write("tree/A.java", "");
        Write("tree/b.txt", "");
        Write("tree/sub/c.java", "");
        Write("tree/.hid/d.java", "");
        // The link points at its own ancestor, so a walk that followed it would meet the same
        // files again below sub/loop. The expected listings hold sub/c.java without such repeats.
        fs::create_directory_symlink(dir / "tree", dir / "tree/sub/loop");
        root = Path("tree");
    }
    void TearDown() override
    {
        g_bTraceScripts = savedTrace_;
        g_bIgnoreHiddenFolders = savedHidden_;
        HostScriptRunner::TearDown();
    }
    // A script listing a member's List of files, relative to the tree.
    std::string Listing(const std::string& call)
    {
        // A null answer becomes 'empty' while a list without entries becomes an empty string, so
        // the two stay distinct. The substr drops the root and its separator: with a root of
        // /tmp/t/tree (11 characters) the cut is at 12, and /tmp/t/tree/sub/c.java becomes
        // sub/c.java. The offset counts bytes, so it fits the script's characters as long as the
        // path is ASCII.
        return Run("list.script", Js("var l = " + call + "; if (l == null) return 'empty';\n"
                                     "var s = []; for (var i = 0; i < l.count; i++) s.push(String(l.item(i).path).substr(" +
                                     std::to_string(root.size() + 1) + "));\nreturn s.join('|');"));
    }
    // Nothing is escaped, so the text must hold no single quote or backslash.
    std::string Q(const std::string& text) { return "'" + text + "'"; }

    std::string root;
    int savedTrace_ = 0, savedHidden_ = 1;
};

TEST_F(HostFileMembers, WalksGiveExactTraces)
{
    struct Case {
        std::string call;
        std::string expected;
    } cases[] = {
        {"getDirectoryFiles(" + Q(root) + ", '*.java;*.*', false)", "A.java|A.java|b.txt"},
        {"getDirectoryFiles(" + Q(root + "/") + ", '*.java', true)", "A.java|sub/c.java"},
        {"getDirectoryFiles(" + Q(root) + ", '*.java;*.*', true, true)", "A.java|A.java|b.txt|sub/c.java|sub/c.java"},
        {"getDirectoryFiles(" + Q(root) + ", '*.java;*.*', false, false, 1)", "A.java|A.java"},
        {"getDirectoryFiles(" + Q(root + "/none") + ", '*.*', true)", "empty"},
        {"getDirectoryFiles(" + Q(root) + " + '\\u0000/sub', '*.*', true)", "empty"},
        {"getDirectories(" + Q(root) + ")", "sub"},
        {"getDirectories(" + Q(root) + ", true)", ".hid|sub"},
        {"getDirectories(" + Q(root + "/sub") + ")", "sub/loop"},
        {"getDirectories(" + Q(root + "/none") + ")", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        EXPECT_EQ(Listing(c.call), c.expected);
    }
}

TEST_F(HostFileMembers, PathsAndBadInput)
{
    // b.txt exists, so the path with a null character would answer true if it were cut there. The
    // join makes a string of 10,485,759 characters, which must give a plain negative answer
    // instead of an error. A path outside the given base comes back unchanged.
    struct Case {
        std::string expression;
        std::string expected;
    } cases[] = {
        {"pathExists(" + Q(root + "/b.txt") + ")", "true"},
        {"pathExists(" + Q(root + "/sub") + ")", "true"},
        {"pathExists(" + Q(root + "/none") + ")", "false"},
        {"pathExists(" + Q(root + "/b.txt") + " + '\\u0000x')", "false"},
        {"pathExists(new Array(10 << 20).join('x'))", "false"},
        {"getRelativePath(" + Q(root + "/sub/c.java") + ", " + Q(root) + ")", "sub/c.java"},
        {"getRelativePath('relative/x', '/elsewhere')", "relative/x"},
        {"HttpPost('', new Array(10 << 20).join('x'), '')", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expression.substr(0, 80));
        EXPECT_EQ(Run("paths.script", Js("return String(" + c.expression + ");")), c.expected);
    }
}

// A search yields its qualifying entries one by one, each call tracing
// what it found; the end is null, not empty.
TEST_F(HostFileMembers, SearchesTraceEachStep)
{
    // The expected traces are written only with this switch on; TearDown restores the earlier
    // value.
    g_bTraceScripts = 1;
    struct Case {
        std::string folder;
        const char* mask;
        const char* foldersToo;
        std::string expected;
        // An R after an opening quote stands for the tree's root, and an empty trace means that
        // the output is not compared for that case.
        std::u16string trace;
    } cases[] = {
        {root, "*.java", "false", "A.java|null", u"Trace: findFirstFile(\"R\", \"*.java\") - Found: A.java\r\nTrace: findNextFile(...) - Not found\r\n"},
        {root + "/", "*.java", "true", "A.java|sub|null", u""},
        {root + "/sub", "*.none", "true", "loop|null", u""},
        {root + "/sub", "*.none", "false", "empty", u"Trace: findFirstFile(\"R/sub\", \"*.none\") - Not found\r\n"},
        {root + "/none", "*.*", "true", "empty", u"Trace: findFirstFile(\"R/none\", \"*.*\") - Not found\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder + " " + c.mask);
        // Names are read through f on every round, although n takes each result: findNextFile
        // moves the first object on to the next entry. Folders, when asked for, come whatever the
        // mask is, so '*.none' still finds loop.
        const std::string js = Js("var f = findFirstFile(" + Q(c.folder) + ", '" + c.mask + "', " + c.foldersToo +
                                  ");\nif (!f) return 'empty';\nvar names = [];\n"
                                  "for (var n = f; n != null; n = findNextFile(f)) { names.push(String(f.getFile().name)); if (n !== null && n.type != 'FindFile') return 'bad'; }\n"
                                  "return names.join('|') + '|null';");
        EXPECT_EQ(Run("search.script", js), c.expected);
        if (!c.trace.empty()) {
            std::u16string expected = c.trace;
            // Only the R is replaced and the quote stays. The search restarts from the beginning
            // each time, so it ends only because root itself does not begin with R.
            for (size_t at; (at = expected.find(u"\"R")) != std::u16string::npos;)
                expected.replace(at + 1, 1, vesk::Utf8ToUtf16(root));
            EXPECT_EQ(out, expected);
        }
    }
    // Not a FindFile, and an empty folder: errors to the script, no trace.
    for (const std::string& call : {std::string("findNextFile(newList())"), std::string("findFirstFile('', '*.*')")}) {
        SCOPED_TRACE(call);
        // The mask keeps the low 16 bits of the error number, which hold the code 1000 that is
        // checked next.
        const std::string answer = Run("bad.script", Js("try { " + call + "; return 'called'; } catch (e) { return (e.number & 0xFFFF) + ':' + e.description; }"));
        EXPECT_EQ(answer.substr(0, 5), "1000:");
        // The description must name the member that failed; the text before the bracket, such as
        // findNextFile, is what is looked for.
        EXPECT_NE(answer.find(call.substr(0, call.find('('))), std::string::npos) << answer;
        EXPECT_EQ(out.find(u"Trace: "), std::u16string::npos);
    }
}

TEST_F(HostFileMembers, ExecuteRunsARealChildOnlyForLocalScripts)
{
    const std::string made = Path("made.txt");
    // The second argument is the whole command line, starting with the program's own name. The
    // path stands unquoted in the shell command, so it must hold no spaces.
    const std::string js = Js("return String(execute('/bin/sh', 'sh -c \"echo child > " + made + "\"'));");
    EXPECT_EQ(Run("exec.script", js), "true");
    // The child runs on its own, so the file may appear only after execute has answered.
    EXPECT_TRUE(WaitFor([&] { return fs::exists(made); }));
    // The file has to go before the refused calls, because the last check takes its absence as the
    // sign that none of them started a child.
    fs::remove(made);

    // A script whose text came from elsewhere is refused every outside call.
    struct Case {
        const char* member;
        std::string call;
    } cases[] = {
        {"execute", "execute('/bin/sh', 'sh -c \"echo x > " + made + "\"')"},
        {"shellExecute", "shellExecute('open', " + Q(made) + ")"},
        {"HttpPost", "HttpPost('', 'http://127.0.0.1:1/', 'x')"},
        {"winHelp", "winHelp('Contents', " + Q(made) + ", '')"},
        {"sendDDEMessage", "sendDDEMessage('a', 'b', 'c')"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.member);
        const std::string answer =
            Run("remote.script",
                Js("try { " + c.call + "; return 'called'; } catch (e) { return (e.number & 0xFFFF) + ':' + e.description; }"),
                [](CXScript& script) { script.Path = u"//server/share/remote.script"; });
        // The path on a server share is what makes the script count as foreign. The full text is
        // compared, for example "1000:Host.execute() is not allowed for this script"; 'called'
        // would mean that the member went through.
        EXPECT_EQ(answer, std::string("1000:Host.") + c.member + "() is not allowed for this script");
    }
    EXPECT_FALSE(fs::exists(made));
}

// After Stop the stop-checked members do nothing; HttpPost and the path
// members still work.
TEST_F(HostFileMembers, StoppedScripts)
{
    const std::string made = Path("stopped.txt");
    LoopbackHttpServer server([](const LoopbackRequest& r, LoopbackReply& reply) { reply.Whole(200, "got " + r.body); });
    const std::string url = "http://127.0.0.1:" + std::to_string(server.Port()) + "/";
    // join turns a null element into empty text, so the refused file listing shows as the gap
    // between the two bars in "false||true|got body".
    const std::string js = Js("return [execute('/bin/sh', 'sh -c \"echo > " + made + "\"'), getDirectoryFiles(" + Q(root) +
                              ", '*.*', true), pathExists(" + Q(root) + "), HttpPost('', '" + url +
                              "', 'body')].join('|');");
    EXPECT_EQ(Run("stop.script", js, [](CXScript& script) { script.Aborted = 1; }), "false||true|got body");
    EXPECT_EQ(server.Requests(), 1);
    EXPECT_FALSE(fs::exists(made));
}

TEST_F(HostFileMembers, HttpPostOnALoopbackServer)
{
    // Declared before the server, whose handler refers to it, so that it is destroyed after the
    // server.
    const std::string big(1 << 20, 'z');
    LoopbackHttpServer server([&](const LoopbackRequest& r, LoopbackReply& reply) {
        if (r.path == "/big") {
            reply.StartChunked(200);
            // 1,048,576 bytes make 262 chunks of 4000 and a last one of 576, as substr stops at
            // the end of the string. The client has to join them all to reach the expected length.
            for (size_t pos = 0; pos < big.size(); pos += 4000) reply.Chunk(big.substr(pos, 4000));
            reply.EndChunks();
        } else {
            reply.Whole(404, "no");
        }
    });
    const std::string base = "http://127.0.0.1:" + std::to_string(server.Port());
    struct Case {
        // The 404 reply carries the two characters "no", yet the script must get a length of 0,
        // the same as when the connection is refused.
        std::string url;
        std::string expected;
    } cases[] = {
        {base + "/big", std::to_string(big.size())},
        {base + "/none", "0"},
        {"http://127.0.0.1:" + std::to_string(LoopbackHttpServer::RefusedPort()) + "/", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(Run("post.script", Js("return String(HttpPost('Content-Type: text/plain', '" + c.url + "', 'x').length);")),
                  c.expected);
    }
}

} // namespace
