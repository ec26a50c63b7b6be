// The three C# sinks: the token outline of a file (tokens, positions,
// parameters, syntax errors written once per line), the type of a variable
// at the end of a text (innermost declaration, predefined types, using
// aliases) and the member list of one class.
#include "languages/csharp/CSharpParseClassData.h"
#include "languages/csharp/CSharpParseForMembers.h"
#include "languages/csharp/CSharpParseForVariable.h"
#include "languages/java/JavaParseClassData.h"

#include "app/shared/OutputLines.h"
#include "platform/base/utf.h"
#include "tests/languages/java/MemoryTokenTree.h"

#include <gtest/gtest.h>

namespace {

// Runs each C# sink over short source texts through ParseCSharpSource and compares what it leaves
// behind with literal text. The outline and member tests give the sink a MemoryTokenTree, parse,
// then print the nodes; the variable tests parse first and then ask the sink for the type.
// Messages to the output window are caught by CapturedOutput, which takes over the output sink
// while it lives. The two short helpers here convert between the UTF-8 literals of the tests and
// the UTF-16 strings of the sinks.
std::u16string U(const std::string& s) { return vesk::Utf8ToUtf16(s); }
std::string N(const std::u16string& s) { return vesk::Utf16ToUtf8(s); }

// The tree is declared before the sink and so outlives it, and the text is printed while both
// still exist. Error reporting is off here; includeFields is passed on to the sink.
std::string Outline(const std::string& source, int includeFields)
{
    MemoryTokenTree tree;
    CSharpParseClassData sink(u"", tree, U(source), 0, includeFields);
    ParseCSharpSource(sink);
    return MemoryTokenTree::Print(static_cast<MemoryTokenTree::Node*>(sink.Root));
}

TEST(CSharpSinksTest, TheOutlineOfAFile)
{
    // Lines and columns count from 0 and point at the name: A of the class is at column 27. The
    // number in brackets is the modifiers, 2 for public. Both lines of a parameter carry the
    // position of its name, so int and x are both at 0:51, while a return type has its own
    // position. The namespace gets no line of its own.
    EXPECT_EQ(Outline("namespace N { public class A { int f; public A(int x) { } void M() { } } }", 1),
              "file '' 0:0 [0]\n"
              "  class 'A' 0:27 [2]\n"
              "    field 'f' 0:35 [0]\n"
              "    constructor 'A' 0:45 [2]\n"
              "      parameterType 'int' 0:51\n"
              "      parameterName 'x' 0:51\n"
              "    end of constructor '' 0:56\n"
              "    method 'M' 0:63 [0]\n"
              "      returnType 'void' 0:58 [0]\n"
              "    end of method '' 0:69\n"
              "  end of class '' 0:71\n");
    // Parameters: one pair per parameter, the type with its modifier; locals
    // under their method, fields only when asked for and only in classes.
    EXPECT_EQ(Outline("struct S {\n  int f;\n  void M(ref int a, params string[] b) { int v; }\n}", 0),
              "file '' 0:0 [0]\n"
              "  class 'S' 0:7 [0]\n"
              "    method 'M' 2:7 [0]\n"
              "      returnType 'void' 2:2 [0]\n"
              "      parameterType 'ref int' 2:17\n"
              "      parameterName 'a' 2:17\n"
              "      parameterType 'params string' 2:36\n"
              "      parameterName 'b' 2:36\n"
              "      field 'v' 2:45 [0]\n"
              "    end of method '' 2:48\n"
              "  end of class '' 3:0\n");
}

// Collects the output written while it lives. The installed lambda holds this, so the destructor
// must remove it, and the object must not be copied or moved. The destructor leaves an empty sink
// instead of the former one, so only one capture can be active at a time.
struct CapturedOutput {
    CapturedOutput()
    {
        SetOutputSink([this](const OutputRequest& r, WPARAM) { lines.push_back(vesk::Utf16ToUtf8(r.text.GetString())); });
    }
    ~CapturedOutput() { SetOutputSink({}); }
    // Returns the lines that contain the text, without their line ends. The position of the last
    // other character plus one is the length kept; for a line of nothing but line ends the search
    // fails and the sum wraps to 0, an empty string.
    std::vector<std::string> Matching(const std::string& text) const
    {
        std::vector<std::string> found;
        for (const auto& l : lines)
            if (l.find(text) != std::string::npos) found.push_back(l.substr(0, l.find_last_not_of("\r\n") + 1));
        return found;
    }
    std::vector<std::string> lines;
};

TEST(CSharpSinksTest, SyntaxErrorsAreWrittenOncePerLineInIncreasingOrder)
{
    // Two errors on line 2, one on 3, one on 5.
    const std::string source = "class A {\n  int = ; int = ;\n  int = ;\n}\nclass B { int = ; }\n";
    // Lines are expected only when the program-wide switch and the sink's own are both on and the
    // path is not empty; the last three cases take away one of these each.
    struct Case {
        bool programWide;
        int reportErrors;
        const char* path;
        std::vector<std::string> lines;
    } cases[] = {
        {true, 1, "/src/A.cs",
         {"File \"/src/A.cs\" Line 2: Syntax Error", "File \"/src/A.cs\" Line 3: Syntax Error", "File \"/src/A.cs\" Line 5: Syntax Error"}},
        {false, 1, "/src/A.cs", {}},
        {true, 0, "/src/A.cs", {}},
        {true, 1, "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // The switch is a global, so its old value is kept and put back right after the parse,
        // before the checks; later tests see it unchanged.
        const bool was = g_bReportSyntaxErrors;
        g_bReportSyntaxErrors = c.programWide;
        CapturedOutput output;
        MemoryTokenTree tree;
        CSharpParseClassData sink(U(c.path), tree, U(source), c.reportErrors, 1);
        ParseCSharpSource(sink);
        g_bReportSyntaxErrors = was;
        // The root is marked with -1 in all four cases, also when nothing is written; a source
        // without errors leaves it at 0, as in the outline test.
        EXPECT_EQ(static_cast<MemoryTokenTree::Node*>(sink.Root)->attributes, -1);
        EXPECT_EQ(output.Matching("Syntax Error"), c.lines);
    }
    // An error on an earlier line after a later one writes nothing.
    CapturedOutput output;
    MemoryTokenTree tree;
    CSharpParseClassData sink(u"/src/B.cs", tree, u"class A { int = ; }", 1, 1);
    sink.LastErrorLine = 3;
    ParseCSharpSource(sink);
    EXPECT_TRUE(output.Matching("Syntax Error").empty());
}

TEST(CSharpSinksTest, VariableTypes)
{
    // Each text stops where the lookup happens, so its missing closing braces are intended: the
    // scopes left open are the ones the name is looked up in.
    struct Case {
        const char* text;
        const char* wanted;
        const char* type;
        int notFound;
    } cases[] = {
        // The innermost declaration wins while its scope is open.
        {"class C { int x; void M() { string x; ", "x", "System.String", 0},
        {"class C { int x; void M() { string x; } void N() { ", "x", "System.Int32", 0},
        {"class C { void M(ref int count, params object[] rest) { ", "count", "System.Int32", 0},
        {"class C { void M(ref int count, params object[] rest) { ", "rest", "System.Object", 0},
        {"class C { C(bool flag) { ", "flag", "System.Boolean", 0},
        {"class C { decimal Total { get { return 0; } } void M() { ", "Total", "System.Decimal", 0},
        {"class C { void M() { int[] xs = new int[3]; xs", "xs", "System.Int32", 0},
        // A declaration cut at the lookup position still declares.
        {"class C { void M() { long n", "n", "System.Int64", 0},
        // Using aliases give the full name; other types are answered as written.
        {"using Col = System.Collections.ArrayList;\nclass C { void M() { Col list; ", "list", "System.Collections.ArrayList", 0},
        {"using System.Text;\nclass C { StringBuilder sb; void M() { ", "sb", "StringBuilder", 0},
        {"class C { void M() { int x; ", "y", "", 1},
        {"using Col = System.Collections.ArrayList;\nclass C { ", "Col", "System.Collections.ArrayList", 1},
    };
    for (const Case& c : cases) {
        CSharpParseForVariable sink(u"", 100, 0, U(c.text), U(c.wanted));
        ParseCSharpSource(sink);
        // Both start at -1, a value no case expects, so a match shows that GetResolvedType has set
        // them.
        int asMember = -1, notFound = -1;
        // In the last case the name is a using alias and not a variable: the full name is still
        // returned, but notFound is 1.
        EXPECT_EQ(N(sink.GetResolvedType(asMember, notFound)), c.type) << c.text;
        EXPECT_EQ(notFound, c.notFound) << c.text;
        EXPECT_EQ(asMember, 0) << c.text;
    }
    // Both declarations stay, innermost last.
    CSharpParseForVariable sink(u"", 100, 0, u"class C { int x; void M() { string x; ", u"x");
    ParseCSharpSource(sink);
    // Scopes keeps the types as written, int and string; the change to System.Int32 or
    // System.String shows only in the answer of GetResolvedType.
    EXPECT_EQ(sink.Scopes, (std::vector<std::u16string>{u"int", u"string"}));
}

TEST(CSharpSinksTest, AnAbandonedLookupIsReportedOnlyBeforeItsLine)
{
    struct Case {
        int targetLine;
        const char* wanted;
        size_t lines;
    } cases[] = {{5, "zz", 1}, {1, "zz", 0}, {5, "a", 0}};
    for (const Case& c : cases) {
        CapturedOutput output;
        CSharpParseForVariable sink(u"/src/V.cs", c.targetLine, 0, u"class C { int a;\n void M() { x = ", U(c.wanted));
        EXPECT_EQ(ParseCSharpSource(sink), 1);
        const auto lines = output.Matching("Syntax Error found in source code");
        EXPECT_EQ(lines.size(), c.lines) << c.targetLine << c.wanted;
        // EXPECT_EQ does not end the test on a mismatch, so the first element is read only when
        // there is one.
        if (!lines.empty()) {
            EXPECT_EQ(lines[0], "File \"/src/V.cs\" Line 2: Syntax Error found in source code");
        }
    }
}

// Lists the members of one class, one per line with type, text, position and modifiers. A member
// needs a bit of require and none of exclude; the default require takes all, since even a member
// without modifiers carries 16. types and names choose what is shown of each parameter. hasDefault
// may be null.
std::string Members(const std::string& text, const std::string& wanted, int require = 0x7fffffff, int exclude = 0, bool types = true,
                    bool names = false, int* hasDefault = nullptr)
{
    MemoryTokenTree tree;
    // The sink appends its members below this token, so it must exist before the sink is built;
    // its children are the result.
    MemoryTokenTree::Token list = tree.MakeToken(u"", 0, 0, u"list");
    CSharpParseForMembers sink(U(text), require, exclude, 1, 1, 1, types, names, 0, tree, list, U(wanted));
    ParseCSharpSource(sink);
    if (hasDefault) *hasDefault = sink.HasDefaultConstructor;
    std::string out;
    for (const auto* node : static_cast<MemoryTokenTree::Node*>(list)->children)
        out += node->type + " '" + node->string + "' " + std::to_string(node->line) + ":" + std::to_string(node->column) + " [" +
               std::to_string(node->attributes) + "]\n";
    return out;
}

TEST(CSharpSinksTest, MembersOfTheWantedClassOnly)
{
    const std::string source =
        "namespace N {\n"
        "  class B { public int other; B() { } }\n"
        "  public class A {\n"
        "    int count;\n"
        "    public A() { }\n"
        "    protected A(ref int a, string b) { }\n"
        "    class Inner { public void Hidden() { } }\n"
        "    public static string Name(int i) { return null; }\n"
        "    internal bool Flag { get { return true; } }\n"
        "  }\n"
        "  interface I { }\n"
        "}\n";
    // The modifiers add up: 34 for Name is 2 for public plus 32 for static. Neither Inner nor its
    // method Hidden appears, and ref is left out of the parameter list.
    const char* expected =
        "field 'count : int' 3:8 [16]\n"
        "constructor 'A()' 4:11 [2]\n"
        "constructor 'A(int,string)' 5:14 [4]\n"
        "method 'Name(int) : string' 7:25 [34]\n"
        "field 'Flag : bool' 8:18 [24]\n";
    int hasDefault = 0;
    EXPECT_EQ(Members(source, "A", 0x7fffffff, 0, true, false, &hasDefault), expected);
    EXPECT_EQ(hasDefault, 1);
    // Qualified with its namespace it is the same class; a wrong namespace is not.
    EXPECT_EQ(Members(source, "N.A"), expected);
    // The class is never entered, so the list stays without children and the text is empty.
    EXPECT_EQ(Members(source, "M.A"), "");
    EXPECT_EQ(Members(source, "B"), "field 'other : int' 1:23 [2]\nconstructor 'B()' 1:30 [16]\n");
    // Masks, and names with types.
    EXPECT_EQ(Members(source, "A", kCSharpPublic, kCSharpStatic, true, true), "constructor 'A()' 4:11 [2]\n");
    // The same constructor shows three forms: (int,string) with types only, (int a,string b) with
    // both, and (a,b) with names only.
    EXPECT_EQ(Members(source, "A", kCSharpProtected, 0, true, true), "constructor 'A(int a,string b)' 5:14 [4]\n");
    EXPECT_EQ(Members(source, "A", kCSharpProtected, 0, false, true), "constructor 'A(a,b)' 5:14 [4]\n");
}

TEST(CSharpSinksTest, NestedTypesLeaveTheWantedClassAndComeBack)
{
    // An interface or struct inside the wanted class hides its own members
    // (none reach the sink from an interface) and gives the class back at
    // its end; a class without a parameterless constructor notes none.
    int hasDefault = 1;
    EXPECT_EQ(Members("class A { interface I { void M(); } struct S { int s; } int x; A(int a) { } }", "A", 0x7fffffff, 0, true, false, &hasDefault),
              "field 'x : int' 0:60 [16]\nconstructor 'A(int)' 0:63 [16]\n");
    // The variable held 1 before the call, so 0 can only come from the sink.
    EXPECT_EQ(hasDefault, 0);
    // A struct can be the wanted class too, and a nested one is found by its own name, without the
    // outer class.
    EXPECT_EQ(Members("class A { struct S { int s; } }", "S"), "field 's : int' 0:25 [16]\n");
}

} // namespace
