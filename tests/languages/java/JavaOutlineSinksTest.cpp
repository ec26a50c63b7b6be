// The two outline sinks: the class view's outline (images, settings, groups,
// packages, a worker that stops) and the script object's token outline
// (tokens, positions, syntax errors reported once per line).
#include "languages/java/JavaParseClassData.h"
#include "languages/java/JavaTreeClassData.h"

#include "app/shared/OutputLines.h"
#include "app/shell/AppSettings.h"
#include "platform/base/utf.h"
#include "tests/languages/java/MemoryClassView.h"
#include "tests/languages/java/MemoryTokenTree.h"

#include <gtest/gtest.h>

namespace {

std::u16string U(const std::string& s) { return vesk::Utf8ToUtf16(s); }

// The three Workspace settings of the outline, restored afterwards.
struct OutlineSettings {
    // The initialiser list copies the three globals before the body overwrites them; reading them
    // any later would save the test's own values.
    OutlineSettings(int methodClasses, int methodFields, int classFields)
        : a(g_javaAddMethodClasses), b(g_javaAddMethodFields), c(g_javaAddClassFields)
    {
        g_javaAddMethodClasses = methodClasses;
        g_javaAddMethodFields = methodFields;
        g_javaAddClassFields = classFields;
    }
    // Runs when the scope ends, including an early exit after a failed ASSERT, so one case's
    // settings can't leak into the next.
    ~OutlineSettings()
    {
        g_javaAddMethodClasses = a;
        g_javaAddMethodFields = b;
        g_javaAddClassFields = c;
    }
    // The pairing must match in both places: a holds the method classes setting, b the method
    // fields and c the class fields.
    int a, b, c;
};

// Parses the source into a fresh in-memory view and returns that view's printed tree. The outline
// also depends on the three globals, so a caller sets them with OutlineSettings first. The view is
// declared before the sink because the sink is given the view and its root and must not outlive
// them.
std::string Outline(const std::string& source, bool packages = false)
{
    MemoryClassView view(packages);
    JavaTreeClassData sink(U(source), view, &view.root);
    ParseJavaSource(sink);
    return view.Outline();
}

TEST(JavaOutlineSinksTest, ImagesFollowModifiers)
{
    struct Case {
        // A plain function pointer lets the field, member, declaration and interface pickers share
        // one table and one loop.
        int (*image)(int);
        int modifiers;
        int expected;
    } cases[] = {
        {JavaTreeClassData::GetFieldImageIndex, 0, 8},
        {JavaTreeClassData::GetFieldImageIndex, kJavaPublic | kJavaStatic, 7},
        {JavaTreeClassData::GetFieldImageIndex, kJavaPrivate | kJavaStatic, 11},
        {JavaTreeClassData::GetFieldImageIndex, kJavaPublic | kJavaPrivate, 6}, // public is tested first
        {JavaTreeClassData::GetMemberImageIndex, kJavaProtected | kJavaStatic, 15},
        {JavaTreeClassData::GetMemberImageIndex, kJavaPrivate, 16},
        {JavaTreeClassData::GetDeclarationImageIndex, kJavaEnumBit | kJavaPublic, 30},
        {JavaTreeClassData::GetDeclarationImageIndex, kJavaEnumBit | kJavaPublic | kJavaStatic, 27},
        {JavaTreeClassData::GetDeclarationImageIndex, kJavaEnumBit | kJavaPrivate | kJavaStatic, 29},
        {JavaTreeClassData::GetDeclarationImageIndex, kJavaAbstract | kJavaPrivate, 23},
        {JavaTreeClassData::GetDeclarationImageIndex, kJavaFinal, 4},
        {JavaTreeClassData::GetDeclarationImageIndex, kJavaPublic, 3},
        {JavaTreeClassData::GetInterfaceImageIndex, kJavaAnnotation | kJavaPublic, 33},
        {JavaTreeClassData::GetInterfaceImageIndex, kJavaAnnotation | kJavaStatic, 37},
        {JavaTreeClassData::GetInterfaceImageIndex, kJavaPrivate, 26},
        {JavaTreeClassData::GetInterfaceImageIndex, 0, 25},
    };
    for (const Case& c : cases) EXPECT_EQ(c.image(c.modifiers), c.expected) << c.modifiers;
}

const char* kSource =
    "package p;\n"
    "public class A {\n"
    "  private static int count;\n"
    "  A(String s, int n) {}\n"
    "  public boolean find(String s, int from) {\n"
    "    int local = 0;\n"
    "    Runnable r = new Runnable() { public void run() { int inner; } };\n"
    "    return false;\n"
    "  }\n"
    "  interface I { void m(); }\n"
    "}\n";

// Each case changes the settings and compares the whole printed tree, so a missing row and an
// extra row both fail.
TEST(JavaOutlineSinksTest, TheSettingsNarrowTheOutline)
{
    struct Case {
        // The settings interact. With 1, 1, 0 the count field goes, but so do the locals of find
        // and the variable inner, although method fields are on: locals need both field settings.
        // The anonymous class still appears there, with its run method.
        int methodClasses, methodFields, classFields;
        // When true, the package becomes the top row with image -2 and everything else moves one
        // level deeper.
        bool packages;
        const char* outline;
    } cases[] = {
        {1, 1, 1, false,
         "A 3 2\n  Fields -1 0\n    count 11 3\n  Constructors -1 0\n    A(String,int) 14 4\n  find(String,int): boolean 12 5\n    Fields -1 0\n"
         "      local 8 6\n      r 8 7\n    r [Runnable-0] 25 7\n      run(): void 12 7\n        Fields -1 0\n          inner 8 7\n  I 25 10\n    m(): void 12 10\n"},
        // Defaults: no classes inside methods, no local variables.
        {0, 0, 1, false, "A 3 2\n  Fields -1 0\n    count 11 3\n  Constructors -1 0\n    A(String,int) 14 4\n  find(String,int): boolean 12 5\n  I 25 10\n    m(): void 12 10\n"},
        // An anonymous class takes its permission for classes from the method-fields setting.
        {1, 0, 1, false,
         "A 3 2\n  Fields -1 0\n    count 11 3\n  Constructors -1 0\n    A(String,int) 14 4\n  find(String,int): boolean 12 5\n    r [Runnable-0] 25 7\n"
         "  I 25 10\n    m(): void 12 10\n"},
        {1, 1, 0, false,
         "A 3 2\n  Constructors -1 0\n    A(String,int) 14 4\n  find(String,int): boolean 12 5\n    r [Runnable-0] 25 7\n      run(): void 12 7\n  I 25 10\n    m(): void 12 10\n"},
        {0, 0, 1, true,
         "p -2 0\n  A 3 2\n    Fields -1 0\n      count 11 3\n    Constructors -1 0\n      A(String,int) 14 4\n    find(String,int): boolean 12 5\n    I 25 10\n      m(): void 12 10\n"},
    };
    for (const Case& c : cases) {
        // testing::Message writes a bool as a word, so the first case is labelled "111false".
        SCOPED_TRACE(testing::Message() << c.methodClasses << c.methodFields << c.classFields << c.packages);
        // Must live until the comparison is done; it is destroyed at the end of each pass, so the
        // next case saves the original values again.
        OutlineSettings settings(c.methodClasses, c.methodFields, c.classFields);
        EXPECT_EQ(Outline(kSource, c.packages), c.outline);
    }
}

TEST(JavaOutlineSinksTest, AStoppingWorkerEndsTheParse)
{
    OutlineSettings settings(0, 0, 1);
    MemoryClassView view;
    // Counted in tokens: "package p ;" makes 3, "public class A {" brings it to 7 and "private
    // static int count ;" to 12.
    view.stopAfter = 12; // up to the ";" after count
    JavaTreeClassData sink(U(kSource), view, &view.root);
    // A stop by the worker gives the result 1, the same as an abandoned parse.
    EXPECT_EQ(ParseJavaSource(sink), 1);
    // Twelve calls are let through and the thirteenth is the one that stops, so no further token
    // is asked for.
    EXPECT_EQ(view.pumped, 13);
    // What was added before the stop stays in the view; the constructor on the next line never
    // arrives.
    EXPECT_EQ(view.Outline(), "A 3 2\n  Fields -1 0\n    count 11 3\n");
}

// Collects output lines as UTF-8 while it is in scope. The installed callback holds a pointer to
// this object, so the object must stay where it was built.
struct CapturedOutput {
    CapturedOutput()
    {
        SetOutputSink([this](const OutputRequest& r, WPARAM) { lines.push_back(vesk::Utf16ToUtf8(r.text.GetString())); });
    }
    // The destructor body runs before the members are destroyed, so the callback is removed while
    // the vector still exists.
    ~CapturedOutput() { SetOutputSink({}); }
    std::vector<std::string> lines;
};

TEST(JavaOutlineSinksTest, TheTokenOutlineOfAFile)
{
    MemoryTokenTree tree;
    // The last argument, 0, leaves out fields of classes: "int f" has no row below, while the
    // local v does.
    JavaParseClassData sink(u"/src/A.java", tree, U("class A {\n  int f;\n  A(int x) {}\n  String g(int a, long b) { int v; return null; }\n}\n"), 1, 0);
    EXPECT_EQ(ParseJavaSource(sink), 0);
    // Positions here count both line and column from 0, unlike the class view's lines. The method
    // g is on the fourth line at column 9, hence 3:9, and its return type stands before it at 3:2.
    EXPECT_EQ(MemoryTokenTree::Print(static_cast<MemoryTokenTree::Node*>(sink.Root)),
              "file '' 0:0 [0]\n"
              "  class 'A' 0:6 [0]\n"
              "    constructor 'A' 2:2 [0]\n"
              "      parameterType 'int' 2:4\n"
              "      parameterName 'x' 2:8\n"
              "    end of constructor '' 2:12\n"
              "    method 'g' 3:9 [0]\n"
              "      returnType 'String' 3:2 [0]\n"
              "      parameterType 'int' 3:11\n"
              "      parameterName 'a' 3:15\n"
              "      parameterType 'long' 3:18\n"
              "      parameterName 'b' 3:23\n"
              "      field 'v' 3:32 [0]\n"
              "    end of method '' 3:48\n"
              "  end of class '' 4:0\n");
    CString path;
    EXPECT_EQ(sink.GetResult(path), 1);
    EXPECT_EQ(vesk::Utf16ToUtf8(path.GetString()), "/src/A.java");
}

TEST(JavaOutlineSinksTest, SyntaxErrorsAreWrittenOncePerLineInIncreasingOrder)
{
    const std::string source = "class A {\n  void f() { x = ) ; y = ] ; }\n  void g() { z = ) ; }\n  void h() { } }\n  int ;\n";
    struct Case {
        bool programWide;
        int reportErrors;
        const char* path;
        std::vector<std::string> lines;
    } cases[] = {
        {true, 1, "/src/A.java", {"File \"/src/A.java\" Line 2: Syntax Error", "File \"/src/A.java\" Line 3: Syntax Error", "File \"/src/A.java\" Line 5: Syntax Error"}},
        {false, 1, "/src/A.java", {}},
        {true, 0, "/src/A.java", {}},
        {true, 1, "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // The flag is put back by hand after the parse; the statements between contain no
        // assertion that could return early.
        const bool was = g_bReportSyntaxErrors;
        g_bReportSyntaxErrors = c.programWide;
        CapturedOutput output;
        MemoryTokenTree tree;
        JavaParseClassData sink(U(c.path), tree, U(source), c.reportErrors, 1);
        ParseJavaSource(sink);
        g_bReportSyntaxErrors = was;
        // The root is marked with -1 in all four cases, so the mark doesn't depend on whether the
        // error was written out.
        EXPECT_EQ(static_cast<MemoryTokenTree::Node*>(sink.Root)->attributes, -1);
        std::vector<std::string> lines;
        // Other output is ignored and trailing line ends are cut off, so that the comparison
        // covers the message text alone.
        for (const auto& l : output.lines)
            if (l.find("Syntax Error") != std::string::npos) lines.push_back(l.substr(0, l.find_last_not_of("\r\n") + 1));
        EXPECT_EQ(lines, c.lines);
    }
}

TEST(JavaOutlineSinksTest, FieldsOnlyInClassesLocalsAlways)
{
    for (int includeFields : {0, 1}) {
        MemoryTokenTree tree;
        JavaParseClassData sink(u"", tree, u"class A { int f; void m() { int v; } }", 0, includeFields);
        ParseJavaSource(sink);
        const std::string printed = MemoryTokenTree::Print(static_cast<MemoryTokenTree::Node*>(sink.Root));
        EXPECT_EQ(printed.find("field 'f'") != std::string::npos, includeFields == 1) << printed;
        // The search text begins with four spaces, so it also matches deeper rows; v has to be
        // nested at least two levels down.
        EXPECT_NE(printed.find("    field 'v'"), std::string::npos) << printed;
    }
}

} // namespace
