// Resolving the type of a name at a position of a Java text, in temporary
// source trees with the runtime's classes in a jar: locals, parameters,
// fields, "this" and "super", methods inherited from a superclass in another
// file and in a jar, and superclass cycles that end.
#include "languages/java/JavaParseForVariable.h"

#include "platform/base/utf.h"
#include "tests/languages/java/JavaFixtures.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

std::u16string U(const std::string& s) { return vesk::Utf8ToUtf16(s); }
std::string S(const std::u16string& s) { return vesk::Utf16ToUtf8(s); }

// The source tree and the jar are made once and shared by the tests of this suite. Tests that need
// more files write them to folders of their own, such as case, only-k and classes, so that src
// keeps its contents whatever the order of the tests.
class JavaResolversTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir = JavaFixtures::MakeTempDir("resolvers");
        // May come back empty when the tools to build it are not installed; tests that need it
        // check for that and skip.
        jar = JavaFixtures::RuntimeJar(dir);
        // The comments HERE, HERE2 and HERE3 mark lookup positions in three classes: one with a
        // superclass in another source file, one with a superclass from the jar and one with no
        // superclass named. Moving the text is harmless, as positions are found by searching for
        // the marker.
        JavaFixtures::Write(dir + "/src/p/C.java",
                            "package p;\n"
                            "import java.util.List;\n"
                            "import java.util.*;\n"
                            "public class C extends Base {\n"
                            "    int count;\n"
                            "    void f(String param) {\n"
                            "        List<String> items = null;\n"
                            "        Map<String, Integer> map = null;\n"
                            "        Unknown u;\n"
                            "        Base b;\n"
                            "        long n = inherited();\n"
                            "        /*HERE*/\n"
                            "    }\n"
                            "}\n"
                            "class D extends java.util.ArrayList {\n"
                            "    void g() { boolean k = isEmpty(); /*HERE2*/ }\n"
                            "}\n"
                            "class E { void h() { /*HERE3*/ } }\n");
        JavaFixtures::Write(dir + "/src/p/Base.java", "package p;\npublic class Base {\n    protected long inherited() { return 0; }\n}\n");
        // A extends B here and B extends A in the next file, so a search up the superclasses would
        // go round for ever unless it is cut off. S, which extends itself, is the same trap within
        // one file.
        JavaFixtures::Write(dir + "/src/q/A.java", "package q;\nclass A extends B {\n    void f() { x = missing(); /*HERE*/ }\n}\n");
        JavaFixtures::Write(dir + "/src/q/B.java", "package q;\nclass B extends A {\n}\nclass S extends S { void f() { y = gone(); /*HERE2*/ } }\n");
    }
    static void TearDownTestSuite() { fs::remove_all(dir); }
    static std::string dir, jar;
};
std::string JavaResolversTest::dir, JavaResolversTest::jar;

// The field order is the order of the braces in the test table: type, wantedIsType, notFound,
// isMethod.
struct Answer {
    std::string type;
    int wantedIsType, notFound, isMethod;
};

// Turns a marker into a line and column, parses the file's text with a resolver aimed at that
// position and collects the answer. The marker itself must occur in the file.
Answer Resolve(const std::string& file, const std::string& marker, const std::string& wanted, const std::string& dir, const std::string& jar)
{
    std::ifstream in(dir + "/src/" + file);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t at = text.find(marker);
    int line = 1;
    for (size_t i = 0; i < at; ++i) line += text[i] == '\n';
    // Columns count from 0. On the first line rfind finds no break and returns npos, and npos + 1
    // wraps to 0, which is the start of the text.
    const int column = static_cast<int>(at - (text.rfind('\n', at) + 1));
    // The text is handed over directly with an empty path; the source folder and the jar serve to
    // look up other types.
    JavaParseForVariable resolver(u"", U(wanted), line, column, U(text), {U(dir + "/src")}, jar.empty() ? JavaPathList{} : JavaPathList{U(jar)});
    // The parse does the resolving, so it has to finish before the answer is read.
    ParseJavaSource(resolver);
    Answer a{};
    // The type is the return value, while the three flags are written through the arguments.
    a.type = S(resolver.GetResolvedType(a.wantedIsType, a.notFound, a.isMethod));
    return a;
}

TEST_F(JavaResolversTest, NamesResolveToTheirDeclaredTypes)
{
    if (jar.empty()) GTEST_SKIP() << "jimage or jar is not installed";
    struct Case {
        const char* file;
        const char* marker;
        const char* wanted;
        // notFound is not simply the opposite of having a type: "this", "super", param and
        // inherited all come with a type and notFound 1. A name that was really missed has an
        // empty type as well. Unknown shows a third outcome: the variable is found, but its type
        // can't be resolved and stays as written.
        Answer answer;
    } cases[] = {
        {"p/C.java", "/*HERE*/", "this", {"p.C", 0, 1, 0}},
        {"p/C.java", "/*HERE3*/", "super", {"java.lang.Object", 0, 1, 0}},
        {"p/C.java", "/*HERE*/", "super", {"p.Base", 0, 1, 0}},
        {"p/C.java", "/*HERE*/", "items", {"java.util.List", 0, 0, 0}},
        {"p/C.java", "/*HERE*/", "map", {"java.util.Map", 0, 0, 0}},
        {"p/C.java", "/*HERE*/", "u", {"Unknown", 0, 0, 0}},
        {"p/C.java", "/*HERE*/", "param", {"java.lang.String", 0, 1, 0}},
        {"p/C.java", "/*HERE*/", "count", {"int", 0, 0, 0}},
        {"p/C.java", "/*HERE*/", "Base", {"p.Base", 1, 0, 0}},
        {"p/C.java", "/*HERE*/", "inherited", {"long", 0, 1, 1}},
        {"p/C.java", "/*HERE2*/", "isEmpty", {"boolean", 0, 1, 1}},
        {"p/C.java", "/*HERE*/", "nothing", {"", 0, 1, 0}},
        // Superclass cycles across files and within one: "not found", and the lookup ends.
        {"q/A.java", "/*HERE*/", "missing", {"", 0, 1, 0}},
        {"q/B.java", "/*HERE2*/", "gone", {"", 0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.wanted);
        const Answer a = Resolve(c.file, c.marker, c.wanted, dir, jar);
        EXPECT_EQ(a.type, c.answer.type);
        EXPECT_EQ(a.wantedIsType, c.answer.wantedIsType);
        EXPECT_EQ(a.notFound, c.answer.notFound);
        EXPECT_EQ(a.isMethod, c.answer.isMethod);
    }
}

} // namespace

#include "languages/java/JavaParseForMembers.h"
#include "tests/languages/java/MemoryTokenTree.h"

namespace {

// Lists the members of the wanted type as one line each: kind, text in quotes, attribute bits. No
// source folders or jars are passed, so names are resolved from the text alone.
std::string Members(const std::string& wanted, const std::string& text, const JavaParseForMembers::Options& options, int* parameterless = nullptr)
{
    MemoryTokenTree tree;
    // The lister adds its rows below this node, so the node has to exist before the lister is
    // built.
    auto* list = static_cast<MemoryTokenTree::Node*>(tree.MakeToken(u"", 0, 0, u"list"));
    JavaParseForMembers lister(U(wanted), U(text), options, tree, list, {}, {});
    ParseJavaSource(lister);
    // Read after the parse, which is what sets it.
    if (parameterless) *parameterless = lister.HasParameterlessConstructor;
    std::string s;
    for (auto* t : list->children) s += t->type + " '" + t->string + "' " + std::to_string(t->attributes) + "\n";
    return s;
}

TEST(JavaMembersTest, MembersAreChosenByMasksAndWrittenAsAsked)
{
    const std::string text =
        "package p;\n"
        "import java.util.List;\n"
        "class L implements List {\n"
        "  int size;\n"
        "  private int hidden;\n"
        "  public L() {}\n"
        "  L(int n) throws Exception {}\n"
        "  public void add(int index, Object element) throws IllegalStateException, E2 {}\n"
        "  static int count() { return 0; }\n"
        "  interface I { void m(); int K = 1; }\n"
        "}\n";
    // With the default masks just the public members appear, each with attribute 4; parameterNames
    // adds the names to the types.
    JavaParseForMembers::Options publicOnly;
    publicOnly.parameterNames = true;
    EXPECT_EQ(Members("p.L", text, publicOnly),
              "super ' superclass java.lang.Object' 0\nsuper ' interface java.util.List' 0\nconstructor 'L()' 4\n"
              "method 'add(int index,Object element) : void' 4\n");

    JavaParseForMembers::Options packagePrivate;
    // Members without an access modifier carry the protected bit here: size has 8, and the static
    // count() has 8 + 32 = 40. The private field and the public members are left out.
    packagePrivate.requireMask = kJavaProtected;
    packagePrivate.includeThrows = true;
    int parameterless = 0;
    EXPECT_EQ(Members("p.L", text, packagePrivate, &parameterless),
              "super ' superclass java.lang.Object' 0\nsuper ' interface java.util.List' 0\nfield 'size : int' 8\nconstructor 'L(int) throws Exception' 8\n"
              "method 'count() : int' 40\n");
    // Set although the public constructor L() is not in this list, so the flag doesn't depend on
    // which members the masks let through.
    EXPECT_EQ(parameterless, 1);

    JavaParseForMembers::Options throwsToo;
    throwsToo.includeThrows = true;
    // The superclass and interface rows remain, as they are governed by neither of these options.
    // The throws list is written between the parameters and the return type.
    throwsToo.includeFields = throwsToo.includeConstructors = false;
    EXPECT_EQ(Members("p.L", text, throwsToo), "super ' superclass java.lang.Object' 0\nsuper ' interface java.util.List' 0\n"
                                                "method 'add(int,Object) throws IllegalStateException, E2 : void' 4\n");

    // Inside an interface every member is public.
    EXPECT_EQ(Members("p.I", "package p; interface I { void m(); int K = 1; }", publicOnly), "method 'm() : void' 4\nfield 'K : int' 4\n");
}

TEST_F(JavaResolversTest, SourcesInAnotherLetterCaseServeOnlyTheMemberLister)
{
    // The file is named other.java while the type is Other, so the name matches only if letter
    // case is ignored.
    JavaFixtures::Write(dir + "/case/p/other.java", "package p; class Other {}\n");
    JavaTypePaths strict({U(dir + "/case")}, {});
    strict.Package = u"p";
    // Copied after the package is set, so the two differ in AnyCase alone.
    JavaTypePaths lenient = strict;
    lenient.AnyCase = true;
    std::u16string full;
    EXPECT_FALSE(strict.ResolveTypeName(u"Other", full));
    // A failed lookup still fills in the result, with the name as it was given.
    EXPECT_EQ(S(full), "Other");
    EXPECT_TRUE(lenient.ResolveTypeName(u"Other", full));
    EXPECT_EQ(S(full), "p.Other");
}

} // namespace

#include "languages/java/JavaParseForStats.h"

namespace {

TEST_F(JavaResolversTest, StatisticsNameEveryTypeInFull)
{
    if (jar.empty()) GTEST_SKIP() << "jimage or jar is not installed";
    MemoryTokenTree tree;
    // S.java is given as text and is not in the source folder. Base is found there because it
    // belongs to the same package p, while List, Map, String and Runnable come from the jar.
    JavaParseForStats stats(u"/src/p/S.java", tree,
                            U("package p;\nimport java.util.*;\nclass S extends Base implements Runnable {\n  List items;\n  String run(int n) { Map m = null; m.clear(); return x; }\n}\n"),
                            {U(dir + "/src")}, {U(jar)});
    EXPECT_EQ(ParseJavaSource(stats), 0);
    // Positions count from 0. The extends and implements rows repeat the position of the class
    // name, 2:6. A call keeps the variable's name rather than its type and points at the method
    // name: in "m.clear" the m is at column 36 and the row says 38.
    EXPECT_EQ(MemoryTokenTree::Print(static_cast<MemoryTokenTree::Node*>(stats.Root)),
              "file '/src/p/S.java' 0:0 [0]\n"
              "  class 'p.S' 2:6 [0]\n"
              "    extends 'p.Base' 2:6 [0]\n"
              "    implements 'java.lang.Runnable' 2:6 [0]\n"
              "    fieldType 'java.util.List' 3:2 [0]\n"
              "      fieldName 'items' 3:7\n"
              "    method 'run' 4:9 [0]\n"
              "      returnType 'java.lang.String' 4:2 [0]\n"
              "      parameterType 'int' 4:13\n"
              "        parameterName 'n' 4:17\n"
              "      localType 'java.util.Map' 4:22 [0]\n"
              "        localName 'm' 4:26\n"
              "      call 'm.clear' 4:38\n"
              "      access 'x' 4:54\n");
}

} // namespace

#include "app/shared/OutputLines.h"

namespace {

TEST(JavaVariableErrorsTest, AnAbandonedParseBeforeTheTargetIsReportedOncePerLine)
{
    std::vector<std::string> lines;
    // The callback refers to the local vector, so it has to be removed before this function ends.
    SetOutputSink([&](const OutputRequest& r, WPARAM) { lines.push_back(vesk::Utf16ToUtf8(r.text.GetString())); });
    struct Case {
        const char* path;
        int targetLine;
        bool reported;
    } cases[] = {
        {"/src/Broken.java", 9, true},
        {"/src/Broken.java", 2, false}, // the error lies after the target
        {"", 9, false},                 // no file to name
    };
    for (const Case& c : cases) {
        // One callback serves all the cases, so earlier lines must go first.
        lines.clear();
        JavaParseForVariable resolver(U(c.path), u"y", c.targetLine, 0, u"class A {\n  void f() {\n    int x = 1;\n  }\n", {}, {});
        ParseJavaSource(resolver);
        std::string reports;
        // Reports are joined with ";", so a second report of the same line would show up as a
        // repeated entry.
        for (const auto& l : lines)
            if (l.find("Syntax Error found in source code") != std::string::npos) reports += l.substr(0, l.find_last_not_of("\r\n") + 1) + ";";
        EXPECT_EQ(reports, c.reported ? "File \"/src/Broken.java\" Line 5: Syntax Error found in source code;" : "") << c.path << c.targetLine;
    }
    // Without this, later output would be written into a vector that no longer exists.
    SetOutputSink({});
}

} // namespace

namespace {

TEST_F(JavaResolversTest, ASuperclassCompiledIntoAClassFolderIsReadAsAClassFile)
{
    // Puts the compiled Base into a folder of its own, and the test is skipped if that can't be
    // done.
    if (!JavaFixtures::Compile(dir + "/src", dir + "/classes", "", "p/Base.java")) GTEST_SKIP() << "javac is not installed";
    const std::string text = "package p;\nclass K extends Base {\n  void f() { long n = inherited(); /*HERE*/ }\n}\n";
    // K gets a separate source folder without Base.java. If src were searched, Base would be found
    // as source and the class file would not be tested.
    JavaFixtures::Write(dir + "/only-k/p/K.java", text);
    // "  void f" begins the third line, so the distance from it to the marker is the column
    // counted from 0.
    const int column = static_cast<int>(text.find("/*HERE*/") - text.find("  void f"));
    // The folder of classes is passed in the list that otherwise holds jars.
    JavaParseForVariable resolver(u"", u"inherited", 3, column, U(text), {U(dir + "/only-k")}, {U(dir + "/classes")});
    ParseJavaSource(resolver);
    int wantedIsType = 0, notFound = 0, isMethod = 0;
    EXPECT_EQ(S(resolver.GetResolvedType(wantedIsType, notFound, isMethod)), "long");
    EXPECT_EQ(isMethod, 1);
}

} // namespace
