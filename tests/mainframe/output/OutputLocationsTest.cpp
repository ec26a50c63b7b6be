// Reading a file and a place out of an output line: the forms in their order,
// the length limits, tool prefixes, numbers out of range and over-long or
// broken names, against real files in a fresh folder; and the walk over the
// output's lines that the error navigation makes.
#include "mainframe/output/OutputLocations.h"
#include "platform/base/utf.h"
#include "tests/platform/base/TempTree.h"

#include <cstdio>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using A = OutputLocation::Action;

class OutputLocationsTest : public TempTree {
protected:
    void SetUp() override
    {
        TempTree::SetUp();
        // The forms look for the first '.' of the line: the folder must have none.
        ASSERT_EQ(root().find('.'), std::string::npos) << root();
        for (const char* f : {"Hello.java", "Prog.cs", "main.c", "C:/main.c"}) MakeFile(f, "one\ntwo\nthree\n");
    }

    // "{d}" in a line stands for the fixture folder.
    std::string Expand(std::string text) const
    {
        for (size_t at; (at = text.find("{d}")) != std::string::npos;) text.replace(at, 3, root());
        return text;
    }
    OutputLocation Read(const std::string& line) const
    {
        return ReadOutputLocation(CString(vesk::Utf8ToUtf16(Expand(line)).c_str()));
    }
    std::string PathOf(const OutputLocation& loc) const { return vesk::Utf16ToUtf8(loc.path.GetString()); }
};

struct Case {
    const char* line;
    A action;
    const char* file; // below the folder; null when no path is expected
    int line1 = -1, startLine = 0, startColumn = 0, endLine = 0, endColumn = 0;
};

TEST_F(OutputLocationsTest, EachFormGivesItsFileAndPlaceOrARefusal)
{
    const Case cases[] = {
        // Quoted: a line, or four numbers as zero-based positions (lines less one).
        {"File \"{d}/Hello.java\" Line 12: cannot find symbol", A::kLine, "Hello.java", 12},
        {"File \"{d}/Hello.java\" Line 12:3:14:7: msg", A::kPositions, "Hello.java", 12, 11, 3, 13, 7},
        {"File \"{d}/Hello.java\" : no line", A::kOpenOnly, "Hello.java"},
        {"File \"{d}/Hello.java Line 3: no closing quote", A::kNone, nullptr},
        // ".java:" with one number, 0, two numbers (a grep hit whose text
        // begins with digits), four numbers.
        {"{d}/Hello.java:12: error: ';' expected", A::kLine, "Hello.java", 12},
        {"{d}/Hello.java:0: error", A::kOpenOnly, "Hello.java"},
        {"{d}/Hello.java:12:5: error", A::kNone, nullptr},
        {"{d}/Hello.java:3:42 is the answer", A::kNone, nullptr},
        {"{d}/Hello.java:2:1:3:4: x", A::kLineColumns, "Hello.java", 2, 2, 1, 3, 5},
        {"{d}/Hello.java: warning", A::kNone, nullptr},
        {"  [javac] {d}/Hello.java:7: error: oops", A::kLine, "Hello.java", 7},
        // ".java(" and the parenthesis form, a C# line with a comma and a colon.
        {"{d}/Hello.java(12)", A::kLine, "Hello.java", 12},
        {"{d}/Prog.cs(12,5): error CS1002: ; expected", A::kLine, "Prog.cs", 12},
        {"\t{d}/Prog.cs(-3): odd", A::kOpenOnly, "Prog.cs"},
        {"{d}/Prog.cs(x): no number", A::kNone, nullptr},
        // The colon form: one, two, three and four numbers; a missing file.
        {"{d}/main.c:12: warning", A::kLine, "main.c", 12},
        {"{d}/main.c:12:5: error: x", A::kLineColumns, "main.c", 12, 12, 5, 12, 6},
        {"{d}/main.c:12:5:7: error", A::kNone, nullptr},
        {"{d}/main.c:1:2:3:4: x", A::kLineColumns, "main.c", 1, 1, 2, 3, 5},
        {"{d}/main.c: no number", A::kNone, nullptr},
        {"{d}/missing.c:3: error", A::kNone, nullptr},
        {"[make] {d}/main.c:4: x", A::kLine, "main.c", 4},
        // A drive letter's colon comes before the first dot: never the colon form.
        {"{d}/C:/main.c:9:2: x", A::kLineColumns, "C:/main.c", 9, 9, 2, 9, 3},
        // No dot at all.
        {"error: nothing to see", A::kNone, nullptr},
        // Numbers past the int range are no numbers; the range's ends are.
        {"{d}/main.c:99999999999: x", A::kNone, nullptr},
        {"{d}/main.c:2147483647: x", A::kLine, "main.c", 2147483647},
        {"{d}/main.c(-2147483648)", A::kOpenOnly, "main.c"},
        {"{d}/main.c(2147483648)", A::kNone, nullptr},
        {"{d}/Hello.java(99999999999)", A::kNone, nullptr},
        {"{d}/Hello.java:4294967308: x", A::kNone, nullptr},
        {"File \"{d}/Hello.java\" Line 99999999999: x", A::kOpenOnly, "Hello.java"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const OutputLocation loc = Read(c.line);
        EXPECT_EQ(loc.action, c.action);
        if (c.file) {
            EXPECT_EQ(PathOf(loc), N(c.file));
        }
        if (c.action == A::kNone || c.action == A::kOpenOnly) continue;
        EXPECT_EQ(loc.line, c.line1);
        if (c.action == A::kLine) continue;
        EXPECT_EQ(loc.startLine, c.startLine);
        EXPECT_EQ(loc.startColumn, c.startColumn);
        EXPECT_EQ(loc.endLine, c.endLine);
        EXPECT_EQ(loc.endColumn, c.endColumn);
    }
}

TEST_F(OutputLocationsTest, NamesCutAtAColonOrDotJavaMustBeShorterThan260)
{
    // Two existing files whose full names are 259 and 260 characters long.
    const int base = static_cast<int>(root().size()) + 1 + 5; // "/" and ".java"
    ASSERT_LT(base, 200);
    const std::string at259 = std::string(259 - base, 'a') + ".java";
    const std::string at260 = std::string(260 - base, 'b') + ".java";
    MakeFile(at259, "x\n");
    MakeFile(at260, "x\n");
    ASSERT_EQ(N(at260).size(), 260u);
    EXPECT_EQ(Read(N(at259) + ":3: e").action, A::kLine);
    EXPECT_EQ(Read(N(at260) + ":3: e").action, A::kNone);
    // The length counts from the first character after the leading blanks.
    EXPECT_EQ(Read("      " + N(at259) + ":3: e").action, A::kLine);
    // The parenthesis form has no limit.
    EXPECT_EQ(Read(N(at260) + "(3)").action, A::kLine);
    // The colon form likewise (the colon after the name's dot).
    const std::string c260 = std::string(260 - base + 3, 'c') + ".c";
    MakeFile(c260, "x\n");
    EXPECT_EQ(Read(N(c260) + ":3: e").action, A::kNone);
}

TEST_F(OutputLocationsTest, QuotesCloseByIndex520AndOverLongNamesAreRefused)
{
    // A quoted name is not checked before opening: the quotes alone decide.
    // "File \"" puts the opening quote at index 5; blanks before "File" do not count.
    // The number is looked for before index 520 too: a name closing at 520
    // is taken, but its line is not.
    const std::string fits = std::string(514, 'n'), tooLong = std::string(515, 'n');
    const OutputLocation atEnd = Read("   File \"" + fits + "\" Line 3: x");
    EXPECT_EQ(atEnd.action, A::kOpenOnly);
    EXPECT_EQ(PathOf(atEnd), fits);
    const OutputLocation ok = Read("File \"" + std::string(500, 'n') + "\" Line 3: x");
    EXPECT_EQ(ok.action, A::kLine);
    EXPECT_EQ(ok.line, 3);
    EXPECT_EQ(Read("File \"" + tooLong + "\" Line 3: x").action, A::kNone);
    EXPECT_EQ(Read("File " + std::string(516, ' ') + "\"a\" Line 3").action, A::kNone);

    // 10,000 characters of name in every form: refused, nothing read past the line.
    const std::string huge(10000, 'x');
    for (const std::string& line :
         {"File \"" + huge + "\" Line 3: x", Expand("{d}/") + huge + ".java:3: e", Expand("{d}/") + huge + ".c:3: e",
          Expand("{d}/") + huge + ".java(3)", Expand("{d}/") + huge + ".c(3)", "File \"" + huge}) {
        SCOPED_TRACE(line.substr(line.size() - 12));
        EXPECT_EQ(Read(line).action, A::kNone);
    }
}

// The standard output and error of a shell command; nullopt when it could
// not run. A command that hangs is ended after a minute.
std::optional<std::string> RunCommand(const std::string& command)
{
    FILE* pipe = ::popen(("timeout 60 " + command + " 2>&1").c_str(), "r");
    if (!pipe) return std::nullopt;
    std::string out;
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) out.append(buf, n);
    ::pclose(pipe);
    return out;
}

// The file and line of every output line that names a place.
std::vector<std::pair<std::string, int>> Places(const std::string& output)
{
    std::vector<std::pair<std::string, int>> places;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        const OutputLocation loc = ReadOutputLocation(CString(vesk::Utf8ToUtf16(line).c_str()));
        if (loc.GoesTo()) places.emplace_back(vesk::Utf16ToUtf8(loc.path.GetString()), loc.line);
    }
    return places;
}

TEST_F(OutputLocationsTest, RealCompilerAndSearchLinesNameTheirPlaces)
{
    if (!RunCommand("javac -version") || RunCommand("javac -version")->find("javac") == std::string::npos)
        GTEST_SKIP() << "no javac";
    // Three errors, on lines 2, 4 and 6; the quoted source lines and the
    // markers under them name nothing.
    MakeFile("Bad.java", "class Bad {\n  int a = \"x\";\n  void f() {\n    undefinedCall();\n  }\n  String s = 1;\n}\n");
    const auto javac = RunCommand("javac -d " + N("classes") + " " + N("Bad.java"));
    ASSERT_TRUE(javac);
    const std::string bad = N("Bad.java");
    EXPECT_EQ(Places(*javac), (std::vector<std::pair<std::string, int>>{{bad, 2}, {bad, 4}, {bad, 6}})) << *javac;

    // grep -n over several files: each hit's file and line.
    MakeFile("a.txt", "alpha\nbeta one\n");
    MakeFile("b.txt", "beta two\ngamma\nbeta three\n");
    const auto grep = RunCommand("grep -n beta " + N("a.txt") + " " + N("b.txt"));
    ASSERT_TRUE(grep);
    EXPECT_EQ(Places(*grep), (std::vector<std::pair<std::string, int>>{
                                 {N("a.txt"), 2}, {N("b.txt"), 1}, {N("b.txt"), 3}})) << *grep;
    // A hit whose text begins with digits reads as line and column; in a
    // ".java" file two numbers name nothing.
    MakeFile("c.txt", "none\n12 apples\n");
    MakeFile("C.java", "none\n12 apples\n");
    const auto digits = RunCommand("grep -n apples " + N("c.txt") + " " + N("C.java"));
    ASSERT_TRUE(digits);
    std::istringstream hits(*digits);
    std::string txtHit, javaHit;
    std::getline(hits, txtHit);
    std::getline(hits, javaHit);
    const OutputLocation loc = Read(txtHit);
    EXPECT_EQ(loc.action, A::kLineColumns) << *digits;
    EXPECT_EQ(loc.line, 2);
    EXPECT_EQ(loc.startColumn, 12);
    EXPECT_EQ(Read(javaHit).action, A::kNone) << *digits;
}

TEST_F(OutputLocationsTest, TheWalkSkipsBlankLinesAndStopsAtTheFirstLineThatOpens)
{
    const std::vector<std::string> lines = {"", "plain", "  \t", "hit one", "plain", "hit two", ""};
    std::vector<int> tried;
    auto walk = [&](int start, int step) {
        tried.clear();
        return FindLocatedLine(
            start, step, static_cast<int>(lines.size()),
            [&](int i) { return CString(vesk::Utf8ToUtf16(lines[i]).c_str()); },
            [&](int i, const CString& text) {
                tried.push_back(i);
                return text.Find(u"hit") == 0;
            });
    };
    EXPECT_EQ(walk(0, 1), 3);
    EXPECT_EQ(tried, (std::vector<int>{1, 3})); // blank lines are never tried
    EXPECT_EQ(walk(4, 1), 5);
    EXPECT_EQ(walk(6, 1), -1);
    EXPECT_EQ(walk(4, -1), 3);
    EXPECT_EQ(walk(2, -1), -1);
    EXPECT_EQ(tried, (std::vector<int>{1}));
    EXPECT_EQ(walk(-1, 1), -1); // a start outside the lines finds nothing
    EXPECT_EQ(walk(7, -1), -1);
}

TEST_F(OutputLocationsTest, AWalkKeepsWhatItLearnsOfTheDiskOnlyWhileItRuns)
{
    // Files of a missing folder, then one of an existing folder, then a hit.
    const std::vector<std::string> lines = {"{d}/gone/A.java:1: e", "{d}/gone/B.java:2: e", "{d}/sub/C.c:1: x",
                                            "{d}/main.c:2: x"};
    MakeDir("sub");
    std::vector<int> tried;
    const int found = FindLocatedLine(
        0, 1, static_cast<int>(lines.size()), [&](int i) { return CString(vesk::Utf8ToUtf16(Expand(lines[i])).c_str()); },
        [&](int i, const CString& text) {
            tried.push_back(i);
            const bool opens = ReadOutputLocation(text).Opens();
            // The folder and a file appear while the walk runs: this walk
            // keeps to what it saw.
            if (i == 0) MakeFile("gone/B.java", "x\n");
            return opens;
        });
    EXPECT_EQ(found, 3);
    EXPECT_EQ(tried, (std::vector<int>{0, 1, 2, 3}));
    // Once the walk is over the disk is asked again.
    EXPECT_EQ(Read(lines[1]).action, A::kLine);
    EXPECT_EQ(Read(lines[0]).action, A::kNone);
}

} // namespace
