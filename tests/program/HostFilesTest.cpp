// The Host's file, process, HTTP and editor members in the running program:
// a hot key runs a script that walks a fixture folder, posts what it found
// to a loopback HTTP server the test runs, has a real child write the
// server's answer to a file, opens a file of the fixture in an editor, and
// reports a folder search, a refused member, a rectangle centred on the main
// window and a menu it put into the menu bar after Tools.
// Seen from outside: what the server received, the child's file, and the
// editor's name in the main window's title.
#include "tests/program/ProgramHarness.h"

#include "tests/platform/net/LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <string>

using namespace progtest;

namespace {

class HostFilesTest : public ProgramTest {};

TEST_F(HostFilesTest, AHotKeyScriptWalksPostsRunsAChildAndOpensAnEditor)
{
    // The fixture: two Java files (one in a subfolder), a text file, a hidden
    // folder and a link from the subfolder back to the top.
    const auto fixture = Program().WorkDir() / "fixture";
    Program().AddDocument("fixture/A.java", "class A {}\n");
    Program().AddDocument("fixture/b.txt", "text\n");
    Program().AddDocument("fixture/sub/c.java", "class C {}\n");
    Program().AddDocument("fixture/.hidden/h.java", "class H {}\n");
    std::filesystem::create_directory_symlink(fixture, fixture / "sub" / "loop");

    std::mutex lock;
    std::string walked, done;
    LoopbackHttpServer server([&](const LoopbackRequest& r, LoopbackReply& reply) {
        std::lock_guard g(lock);
        if (r.path == "/walk") {
            walked = r.body;
            reply.StartChunked(200);
            reply.Chunk("walked-");
            reply.Chunk(r.headers.count("x-walk") ? r.headers.at("x-walk") : "no-header");
            reply.EndChunks();
        } else {
            done = r.body;
            reply.Whole(200, "ok");
        }
    });
    const std::string url = "http://127.0.0.1:" + std::to_string(server.Port());
    const auto out = Program().WorkDir() / "child wrote.txt";
    const std::string fix = fixture.string();
    const auto script = Program().AddTool(
        "Scripts/files.script",
        "!!script\n"
        "function DoCommand(id, p) {\n"
        "  var fix = '" + fix + "';\n"
        "  var files = getDirectoryFiles(fix, '*.java;*.*', true);\n"
        "  var names = [];\n"
        "  for (var i = 0; i < files.count; i++) names.push(getRelativePath(files.item(i).path, fix));\n"
        "  var answer = HttpPost('X-Walk: yes', '" + url + "/walk', names.join('|'));\n"
        "  var started = execute('/bin/sh', 'sh -c \"echo ' + answer + ' > \\'" + out.string() + "\\'\"');\n"
        "  var editor = openEditor(fix + '/A.java', true), opened = editor.name;\n"
        "  editor.setBreakpoint(0);\n"
        "  var marks = getBreakpointList(), first = marks.count + ':' + marks.item(0).getLineIndex();\n"
        "  editor.clearBreakpoint(0);\n"
        "  var breakpoints = first + ':' + getBreakpointList().count;\n"
        "  var refused = '';\n"
        "  try { getEditor('no such file'); } catch (e) { refused = e.description; }\n"
        "  var editors = [getEditor(fix + '/A.java').path == fix + '/A.java', getEditor(0).name,\n"
        "                 getEditor(0, true).name, typeof getEditor(1), getActiveWindow().name,\n"
        "                 typeof getActiveWindow('*.txt'), breakpoints].join('+');\n"
        "  var r = newRect(300, 200);\n"
        "  var bar = getMenu('main', '.main'), items = bar.count;\n"
        "  var scripted = newMenu('Scripted', '.main', 'Tools');\n"
        "  scripted.appendSeparator(); bar.drawMenuBar();\n"
        "  var menu = [bar.count - items, bar.getItemLabel(bar.getItemIndex('Tools') + 1), scripted.fileType].join(';');\n"
        "  var found = [];\n"
        "  for (var f = findFirstFile(fix, '*.java', true), n = f; n != null; n = findNextFile(f))\n"
        "    found.push(f.getFile().name);\n"
        "  HttpPost('', '" + url + "/done', [started, opened, pathExists(fix + '/none'), refused, editors,\n"
        "                                   r.left, r.top, r.right - r.left, r.bottom - r.top, found.join(';'), menu].join(','));\n"
        "}\n"
        "!!/script\n");
    WriteFileText(Program().DataDir() / "Hotkeys.bin", HotkeysFileBytes(script.string(), "Ctrl + Shift + F6", 6, 0x75));

    const XWindow main = StartAndWaitForMainWindow();
    ASSERT_NE(main, 0u);
    SettleAfterStart(main);
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("ctrl+shift+F6"));

    // The child's file holds the whole answer of the chunked reply.
    EXPECT_TRUE(Program().WaitForFile(out, "walked-yes")) << "no child wrote the server's answer";
    ASSERT_TRUE(WaitUntil([&] {
        std::lock_guard g(lock);
        return !done.empty();
    })) << "the script did not finish";
    {
        std::lock_guard g(lock);
        // Every Java file twice (it matches both masks), the hidden folder
        // passed over, the link back to the top not walked again.
        EXPECT_EQ(walked, "A.java|A.java|b.txt|sub/c.java|sub/c.java");
        // The opened file's editor is found by its path, by its index among
        // the open editors and as the active window; a name that is neither
        // a file nor an index is refused. A breakpoint set in it is listed
        // until it is cleared. A rectangle of a width and a
        // height is centred on the main window.
        const auto info = GetWindowInfo(main);
        ASSERT_TRUE(info);
        EXPECT_EQ(done, "true,A.java,false,Cannot comvert parameter 1 in call to Host.getEditor() to an integer,"
                        "true+A.java+A.java+undefined+A.java+undefined+1:0:0," +
                            std::to_string(info->x + info->width / 2 - 150) + "," +
                            std::to_string(info->y + info->height / 2 - 100) + ",300,200,A.java;sub,1;Scripted;.main");
    }
    EXPECT_TRUE(WaitUntil([&] { return WindowTitle(main).find("A.java") != std::string::npos; }))
        << WindowTitle(main);
    ASSERT_TRUE(Program().SettledShot(main, "host-files"));
    KeepShot("host-files", "HostFilesEditor");
    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");
}

} // namespace
