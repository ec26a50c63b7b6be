// Where the Java object finds what a file declares and where classes lie:
// package statements read past comments, source roots cut from folders by
// whole package names, class files found in folders and archives.
#include "scriptobjects/data/JavaClassLookup.h"

#include "tests/languages/java/JavaFixtures.h"

#include "languages/java/CClassFile.h"
#include "platform/base/utf.h"

#include <gtest/gtest.h>

namespace {

// These tests write small Java trees into a temporary folder and check the steps that lead from a
// file or a class name to the files behind it. The package name read from a source, taken off the
// end of its folder, gives the source root; the roots form the list in which sources are searched,
// while compiled classes are searched along a class path of folders and archives. The fixture
// makes a new folder for each test and removes it afterwards, so no test sees another's files.
// Texts are kept as UTF-8 here and converted at each call.
std::u16string U(const std::string& s) { return vesk::Utf8ToUtf16(s); }
std::string N(const std::u16string& s) { return vesk::Utf16ToUtf8(s); }

class JavaClassLookupTest : public ::testing::Test {
protected:
    void SetUp() override { dir = JavaFixtures::MakeTempDir("javalookup"); }
    // TearDown also runs after a failed ASSERT or a skip, so the folder goes in those cases too.
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string dir;
};

TEST_F(JavaClassLookupTest, ThePackageIsTheFirstPackageStatementOutsideComments)
{
    // Files whose declaration lies past the first few kilobytes, or straddles them.
    const std::string longLicence = "/* " + std::string(10000, '*') + " */\npackage after.licence;\n";
    // 8180 spaces and "package " put the name at offset 8188, so a read of 8192 bytes would end
    // after "acro"; the name must still come back whole.
    const std::string straddling = std::string(8192 - 12, ' ') + "package across.the.head;\nclass S {}\n";
    struct Case {
        const char* what;
        const char* name;
        const char* text;
        const char* package; // "" when none is found
    } cases[] = {
        {"plain", "A.java", "package com.acme.tools;\nclass A {}\n", "com.acme.tools"},
        {"after comments", "B.java", "// package wrong;\n/* package wrong2; */\n  package ok_1.$x ;\n", "ok_1.$x"},
        {"a class ends the search", "C.java", "import x.Y;\nclass C {}\npackage late;\n", ""},
        {"an interface ends it too", "D.java", "public interface D {}\npackage late;\n", ""},
        {"a comment glued to the keyword", "E.java", "package/**/ glued;\n", ""},
        {"an unclosed comment", "F.java", "/* package never;\n", ""},
        {"upper-case extension is still Java", "G.JAVA", "package upper;\n", "upper"},
        {"not a Java file", "H.txt", "package text;\n", ""},
        {"a long licence first", "I.java", longLicence.c_str(), "after.licence"},
        {"a name across the first read", "J.java", straddling.c_str(), "across.the.head"},
    };
    for (const Case& c : cases) {
        JavaFixtures::Write(dir + "/" + c.name, c.text);
        // The old value shows that a search without a result empties the output instead of leaving
        // it untouched.
        std::u16string package = u"stale";
        // The return value has to agree with the name: true exactly when a package was found.
        EXPECT_EQ(ReadJavaPackageName(U(dir + "/" + c.name), package), *c.package != 0) << c.what;
        EXPECT_EQ(N(package), c.package) << c.what;
    }
    std::u16string package;
    EXPECT_FALSE(ReadJavaPackageName(U(dir + "/missing.java"), package));
}

TEST_F(JavaClassLookupTest, TheSourceRootIsTheFolderWithoutItsPackagePath)
{
    // The package is the class name without its last part, and its parts are matched against the
    // folder's end ignoring case, with either slash. For com.acme.Tool, "/src/com/acme" loses both
    // parts and "/src/com" loses just "com". A folder that matches nothing is its own root, which
    // still counts as success.
    struct Case {
        const char* className;
        const char* folder;
        // Empty when the package path uses up the whole folder, as "a/b" does for a.b.C; the call
        // then returns false.
        const char* root;
    } cases[] = {
        {"com.acme.Tool", "/src/com/acme", "/src"},
        {"com.acme.Tool", "/src/com/acme/", "/src"},
        {"com.acme.Tool", "C:\\src\\Com\\ACME", "C:\\src"},
        // Only the start of the package matches the folder's end.
        {"com.acme.Tool", "/src/com", "/src"},
        {"com.acme.Tool", "/elsewhere/tools", "/elsewhere/tools"},
        // A folder name only ending in the package name is not it.
        {"com.acme.Tool", "/src/xcom", "/src/xcom"},
        {"Tool", "/src/com", "/src/com"},
        {"a.b.C", "a/b", ""},
    };
    for (const Case& c : cases) {
        std::u16string root;
        EXPECT_EQ(SourceRootFromPackage(U(c.className), U(c.folder), root), *c.root != 0) << c.className << " in " << c.folder;
        EXPECT_EQ(N(root), c.root) << c.className << " in " << c.folder;
    }
}

TEST_F(JavaClassLookupTest, NamesAndFilesOfClasses)
{
    EXPECT_EQ(N(ClassNameFromPath(u"com/acme/Tool.class")), "com.acme.Tool");
    EXPECT_EQ(N(ClassNameFromPath(u"com\\acme\\Tool$Part.java")), "com.acme.Tool$Part");
    // With true the name is cut at the "$", giving the file of the outer class that holds the
    // inner one's source; with false the "$" part stays in the file name.
    EXPECT_EQ(N(ClassSourcePath(u"com.acme.Tool$Part", true)), "com/acme/Tool.java");
    EXPECT_EQ(N(ClassSourcePath(u"com.acme.Tool$Part", false)), "com/acme/Tool$Part.java");
    // The file name must start with the class name, and the next character must be the extension's
    // dot or a "$". That turns down Tools.class, and also ToolBox$Tool.class, where Tool is only
    // the inner part.
    struct Case {
        const char* path;
        bool matches;
    } cases[] = {{"/out/Tool.class", true}, {"/out/Tool$Part.class", true}, {"Tool$1.class", true},
                 {"/out/Tools.class", false}, {"/out/Too.class", false}, {"/out/ToolBox$Tool.class", false}};
    for (const Case& c : cases) EXPECT_EQ(IsClassOrInnerClassFile(U(c.path), u"Tool"), c.matches) << c.path;
    EXPECT_TRUE(IsAllWhiteSpace(u" \t\r\n"));
    // An empty text counts as all white space.
    EXPECT_TRUE(IsAllWhiteSpace(u""));
    EXPECT_FALSE(IsAllWhiteSpace(u"  x "));
}

TEST_F(JavaClassLookupTest, ClassFilesAreFoundInFoldersAndArchivesInOrder)
{
    JavaFixtures::Write(dir + "/src/com/acme/Tool.java", "package com.acme;\npublic class Tool { public int size() { return 1; } }\n");
    // A failed compile is taken to mean there is no javac, and the test is skipped, since
    // everything below needs the class file.
    if (!JavaFixtures::Compile(dir + "/src", dir + "/classes", "", "com/acme/Tool.java")) GTEST_SKIP() << "javac is not installed";
    // jar runs inside the classes folder so that entry names begin at "com/", the path the lookup
    // derives from the package.
    ASSERT_TRUE(JavaFixtures::Run("cd '" + dir + "/classes' && jar cf '" + dir + "/tools.jar' com"));
    std::filesystem::create_directories(dir + "/empty");

    FoundClassFile found;
    // The class path in order: an empty folder, then the archive.
    ASSERT_TRUE(FindClassFile(u"com.acme.Tool", {U(dir + "/empty"), U(dir + "/tools.jar")}, u"", found));
    EXPECT_EQ(N(found.path), dir + "/tools.jar");
    // For an archive the path names the jar and the entry names the class inside it; for a folder,
    // as further down, the path is the class file itself.
    EXPECT_EQ(N(found.entry), "com/acme/Tool.class");
    CClassFile fromArchive;
    ASSERT_TRUE(found.Load(fromArchive));
    EXPECT_EQ(N(fromArchive.GetClassName()), "com.acme.Tool");

    // The first entry goes before the class path.
    ASSERT_TRUE(FindClassFile(u"com.acme.Tool", {U(dir + "/tools.jar")}, U(dir + "/classes"), found));
    EXPECT_FALSE(found.InArchive());
    EXPECT_EQ(N(found.path), dir + "/classes/com/acme/Tool.class");
    CClassFile fromFolder;
    EXPECT_TRUE(found.Load(fromFolder));

    // Both places exist and hold com/acme, but neither has this class, so the search runs through
    // the whole list and fails.
    EXPECT_FALSE(FindClassFile(u"com.acme.Missing", {U(dir + "/tools.jar"), U(dir + "/classes")}, u"", found));
    // Archives are told by their exact extension.
    std::filesystem::copy_file(dir + "/tools.jar", dir + "/tools.JAR");
    EXPECT_FALSE(FindClassFile(u"com.acme.Tool", {U(dir + "/tools.JAR")}, u"", found));
}

TEST_F(JavaClassLookupTest, SourceFoldersOfAFileAndTheSourceOfAClass)
{
    JavaFixtures::Write(dir + "/src/com/acme/Tool.java", "package com.acme;\nclass Tool {}\n");
    JavaFixtures::Write(dir + "/src/com/acme/util/Helper.java", "package com.acme.util;\nclass Helper {}\n");
    JavaFixtures::Write(dir + "/loose/Loose.java", "class Loose {}\n");
    // The source root comes before the file's own folder. Without a package statement the two are
    // the same, and the folder is listed once, as for Loose.java.
    EXPECT_EQ(BuildSourcePathList(U(dir + "/src/com/acme/Tool.java")), (JavaFolderList{U(dir + "/src"), U(dir + "/src/com/acme")}));
    EXPECT_EQ(BuildSourcePathList(U(dir + "/loose/Loose.java")), (JavaFolderList{U(dir + "/loose")}));

    std::u16string path;
    // From the folders of one file, the source of another class of the tree.
    ASSERT_TRUE(FindSourceFile(u"com.acme.util.Helper$Inner", BuildSourcePathList(U(dir + "/src/com/acme/Tool.java")), {}, path));
    // The "$Inner" part is dropped, so an inner class leads to the file of its outer class.
    EXPECT_EQ(N(path), dir + "/src/com/acme/util/Helper.java");
    EXPECT_FALSE(FindSourceFile(u"com.acme.util.Helper", {U(dir + "/loose")}, {}, path));
    // The path still held Helper.java from the search before, so a failed search must clear it.
    EXPECT_TRUE(path.empty());
    // The first list has only a folder that does not exist; the search passes over it and finds
    // the file through the second list.
    EXPECT_TRUE(FindSourceFile(u"Loose", {U(dir + "/nowhere")}, {U(dir + "/loose")}, path));
}

} // namespace
