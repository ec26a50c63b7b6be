// The script value objects in the running program: a start-up script builds
// a list through the Host, sorts it (by the built-in order and by compare
// functions of its own, one of them failing), searches and filters it with
// wild cards and joins it into a text; the editor's mouse script gets a
// Range it can compare, clone and ask. Each script makes itself seen by
// failing: its error, which carries what it found, goes to the output
// panel, whose text the test copies out through the clipboard.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

using namespace progtest;

namespace {

class ScriptValuesTest : public ProgramTest {
protected:
    // The output panel's text once it matches `pattern`, or when the wait ends.
    static std::string OutputMatching(XWindow main, const std::regex& pattern)
    {
        const auto info = GetWindowInfo(main);
        if (!info) return {};
        std::string output;
        WaitUntil(
            [&] {
                output = CopyTextOfEditAt(main, info->width / 3, info->height - 80);
                return std::regex_search(output, pattern);
            },
            Ms(8000));
        return output;
    }
};

} // namespace

TEST_F(ScriptValuesTest, AStartUpScriptSortsSearchesAndJoinsAList)
{
    Program().AddTool("EventHandlers/Startup/onStartup.script", R"(!!script
function OnNotify() {
  var list = Host.newList(['pear', 'Apple', 'fig', 'apple', 'Banana', 'aXa']);
  var found = [];
  list.sort();
  found.push(list.toString('/'));
  found.push(list.find('*a', false, true));
  found.push(list.find('BANANA', true, false));
  found.push(list.filter('a*', false, true).count);
  found.push(list.getAt('2'));
  list.sort(function (a, b) { return a.length - b.length; });
  found.push(list.toString('/'));
  var p = list.getHeadPosition();
  list.removeAt(p);
  found.push(p.valid + '/' + list.count);
  try {
    list.sort(function (a, b) { });
    found.push('no error');
  } catch (e) {
    found.push(e.message);
  }
  throw new Error('VALUES[' + found.join('|') + ']');
}
!!/script
)");
    const auto file = Program().AddDocument("Values.txt", "text\n");
    const XWindow main = StartAndWaitForMainWindow({file.string()});
    ASSERT_NE(main, 0u);
    SettleAfterStart(main);
    const std::regex report(R"(VALUES\[([^\]]*)\])");
    const std::string output = OutputMatching(main, report);
    std::smatch m;
    ASSERT_TRUE(std::regex_search(output, m, report)) << output;
    // Built-in order: without case, equal words in the order they came.
    // "*a" matches "aXa" only when the matcher backtracks. A false case
    // flag with wild cards matches without case.
    EXPECT_EQ(m[1].str(), "Apple/apple/aXa/Banana/fig/pear"
                          "|2"                                 // the first match of *a: aXa
                          "|3"                                 // Banana, case-blind equality
                          "|3"                                 // Apple, apple, aXa
                          "|aXa"                               // getAt('2')
                          "|aXa/fig/pear/Apple/apple/Banana"   // by length, stable
                          "|false/5"
                          "|No value returned by compare function");
    EXPECT_EQ(Program().Terminate(), 0);
}

TEST_F(ScriptValuesTest, TheMouseScriptsRangeComparesClonesAndKnowsItsType)
{
    Program().AddTool("EventHandlers/File/onMouseDown.script", R"(!!script
function OnEvent(r, e) {
  var c = r.clone();
  c.endLineIndex = r.startLineIndex + 3;
  var later = r.clone();
  later.startLineIndex = r.startLineIndex + 5;
  later.endLineIndex = later.startLineIndex;
  throw new Error('RANGE[' + r.type + ',' + r.empty() + ',' + c.empty() + ',' + r.compare(c) + ',' +
                  r.compare(later) + ',' + later.compare(r) + ',' + (r.startLineIndex > 0) + ']');
}
!!/script
)");
    std::string text = "public class Clicked {\n";
    for (int i = 0; i < 30; ++i) text += "    int field" + std::to_string(i) + ";\n";
    text += "}\n";
    const auto file = Program().AddDocument("Clicked.java", text);
    const XWindow main = StartAndWaitForMainWindow({file.string()});
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(WaitUntil([&] { return WindowTitle(main).find("Clicked.java") != std::string::npos; }));
    SettleAfterStart(main);
    ASSERT_TRUE(Click(main, 150, 140));
    const std::regex report(R"(RANGE\[([^\]]*)\])");
    const std::string output = OutputMatching(main, report);
    std::smatch m;
    ASSERT_TRUE(std::regex_search(output, m, report)) << output;
    EXPECT_EQ(m[1].str(), "Range,true,false,0,-1,1,true");
}

TEST_F(ScriptValuesTest, AStartUpScriptKeepsValuesInAMapFileThatIsWrittenAtTheEnd)
{
    Program().AddTool("EventHandlers/Startup/onStartup.script", R"(!!script
function OnNotify() {
  var map = getMapFile('ScriptValues');
  map.name = 'values';
  map.add('fruit', 'pear');
  map.add('count', 3);
  var found = [map.type, map.define('count', 9), map.lookup('count'), map.lookup('absent', 7)];
  var keys = Host.newList([]);
  var p = map.getHeadPosition();
  while (p.valid) keys.addTail(map.getNext(p).key);
  keys.sort();
  found.push(keys.toString(','));
  // A position on an entry that goes is no longer valid.
  var head = map.getHeadPosition();
  map.remove(map.getNext(map.getHeadPosition()).key);
  found.push(head.valid + '/' + map.count);
  map.add('fruit', 'fig');
  map.add('count', 3);
  throw new Error('MAP[' + found.join('|') + ']');
}
!!/script
)");
    const auto file = Program().AddDocument("Map.txt", "text\n");
    const XWindow main = StartAndWaitForMainWindow({file.string()});
    ASSERT_NE(main, 0u);
    SettleAfterStart(main);
    const std::regex report(R"(MAP\[([^\]]*)\])");
    const std::string output = OutputMatching(main, report);
    std::smatch m;
    ASSERT_TRUE(std::regex_search(output, m, report)) << output;
    EXPECT_EQ(m[1].str(), "MapFile|false|3|7|count,fruit|false/1");
    EXPECT_EQ(Program().Terminate(), 0);
    // Written when the program ends: its name, then the entries.
    const std::string bytes = ReadFileText(Program().DataDir() / "ScriptValues.map");
    const auto text = StoredText;
    EXPECT_EQ(bytes.rfind(text("values"), 0), 0u) << "the name comes first";
    EXPECT_NE(bytes.find(text("count") + std::string("\x03\x00\x03\x00\x00\x00", 6)), std::string::npos);
    const std::string fig = std::string("\x08\x00\x06\x00\x00\x00", 6) + std::string("f\0i\0g\0", 6);
    EXPECT_NE(bytes.find(text("fruit") + fig), std::string::npos);
}
