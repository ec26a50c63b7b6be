#include "platform/base/path.h"

#include "platform/base/utf.h"
#include "tests/platform/base/TempTree.h"

using namespace vesk;

namespace {

class PathTest : public TempTree {
protected:
    void SetUp() override
    {
        TempTree::SetUp();
        MakeFile("Src/Main.java");
        MakeFile("Src/lib/Util.java");
        MakeFile("Src/lib/Readme");
        MakeFile("Src/lib/README");
    }
    void TearDown() override
    {
        SetPathRedirectionHook({});
        TempTree::TearDown();
    }
};

TEST_F(PathTest, ResolvesSeparatorsDotsAndCase)
{
    struct Case { const char* in; const char* out; };
    const Case cases[] = {
        {"Src/Main.java", "Src/Main.java"},
        {"Src\\Main.java", "Src/Main.java"},
        {"src\\main.JAVA", "Src/Main.java"},           // wrong case, two depths
        {"SRC//LIB\\\\/util.java", "Src/lib/Util.java"}, // repeated separators of both kinds
        {"src/lib/", "Src/lib/"},                      // a trailing separator stays
        {"src\\lib\\\\", "Src/lib/"},
        {"src/New File.txt", "Src/New File.txt"},      // missing: kept as written
        {"src/NewDir/Sub/A.txt", "Src/NewDir/Sub/A.txt"},
        {"src/missing/../Main.java", "Src/Main.java"}, // ".." on the text, even past a missing folder
        {"./src/./lib/./UTIL.java", "Src/lib/Util.java"},
        {"src/lib/readme", "Src/lib/README"},          // two case variants: first in byte order
        {"src/lib/Readme", "Src/lib/Readme"},          // the exact one wins
        {"src/main.java. .", "Src/Main.java"},         // a final name loses trailing dots and spaces
        {"src/dot./", "Src/dot./"},                    // but not before a separator
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NativePath(P(c.in)), N(c.out)) << c.in;
        ASSERT_EQ(chdir(root().c_str()), 0);
        EXPECT_EQ(NativePath(Utf8ToUtf16(c.in)), c.out) << "relative " << c.in;
    }
}

// A name of another case is found among names inside and outside ASCII,
// including those outside ASCII that fold to an ASCII name.
TEST_F(PathTest, CaseVariantsAreFoundAmongNamesOfAnyScript)
{
    MakeFile("Uni/\u212Aelvin.txt");     // KELVIN SIGN, whose lower case is k
    MakeFile("Uni/\u00C4rger.txt");       // A with diaeresis
    MakeFile("Uni/kelvin.TXT.bak");
    MakeFile("Uni/Plain.txt");
    struct Case { const char* in; const char* out; bool found; };
    const Case cases[] = {
        {"uni/kelvin.txt", "Uni/\u212Aelvin.txt", true},  // an ASCII name finds a name outside ASCII
        {"uni/\u00E4RGER.txt", "Uni/\u00C4rger.txt", true},
        {"uni/KELVIN.txt.BAK", "Uni/kelvin.TXT.bak", true},
        {"uni/plain.TXT", "Uni/Plain.txt", true},
        {"uni/plain.tx", "Uni/plain.tx", false},          // a prefix of a name is no match
        {"uni/plain.txt2", "Uni/plain.txt2", false},
        {"uni/pl\u00C4in.txt", "Uni/pl\u00C4in.txt", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NativePath(P(c.in)), N(c.out)) << c.in;
        std::string actual;
        EXPECT_EQ(FindEntryNoCase(N("Uni"), std::string(c.in).substr(4), actual), c.found) << c.in;
        if (c.found) EXPECT_EQ("Uni/" + actual, c.out) << c.in;
    }
}

TEST_F(PathTest, RootsDrivesAndRelativeForms)
{
    ASSERT_EQ(chdir(N("Src").c_str()), 0);
    struct Case { std::u16string in; std::string out; };
    const Case cases[] = {
        {u"C:" + P("src/main.java"), N("Src/Main.java")},         // "C:\..." is the root
        {u"c:\\", "/"},
        {u"C:lib\\util.java", "lib/Util.java"},                  // drive-relative: the current folder
        {u"C:", "."},
        {u"..\\src\\Main.java", "../Src/Main.java"},              // leading ".." is left to the kernel
        {u"/..\\..", "/"},                                        // ".." stops at the root
        {u"\\\\server\\share\\\\x", "//server/share/x"},         // a network root keeps its "//"
        {u"lib/..", "."},
    };
    for (const auto& c : cases) EXPECT_EQ(NativePath(c.in), c.out) << Utf16ToUtf8(c.in);
}

TEST_F(PathTest, HookSeesThePathFirst)
{
    const std::u16string src = P("Src");
    SetPathRedirectionHook([src](const std::u16string& in, std::u16string& out) {
        if (in.rfind(u"@Tools", 0) != 0) return false;
        out = src + in.substr(6);
        return true;
    });
    EXPECT_EQ(NativePath(u"@Tools\\LIB\\util.java"), N("Src/lib/Util.java"));
    EXPECT_EQ(NativePath(P("Src/@Tools")), N("Src/@Tools")); // '@' inside a path is not expanded
    std::string native;
    ASSERT_TRUE(ResolvePath(u"@Tools/main.java", native));
    EXPECT_EQ(native, N("Src/Main.java"));
    EXPECT_EQ(NativePathNoResolve(u"@Tools/main.java"), N("Src/main.java"));
}

TEST_F(PathTest, CheckedFormRejectsPathsWithoutASpelling)
{
    std::string native = "untouched";
    struct Case { std::u16string in; DWORD error; };
    const std::u16string withNul(u"a\0b", 3);
    const Case cases[] = {
        {u"", ERROR_PATH_NOT_FOUND},
        {u"a\xD800.txt", ERROR_INVALID_NAME},
        {withNul, ERROR_INVALID_NAME},
        {u"/" + std::u16string(5000, u'x'), ERROR_FILENAME_EXCED_RANGE},
        {u"/" + std::u16string(1500, u'\u4e2d'), ERROR_FILENAME_EXCED_RANGE}, // short in units, long in bytes
    };
    for (const auto& c : cases) {
        SetLastError(0);
        EXPECT_FALSE(ResolvePath(c.in, native)) << c.in.size();
        EXPECT_EQ(GetLastError(), c.error) << c.in.size();
    }
    SetLastError(0);
    EXPECT_FALSE(ResolvePath(static_cast<LPCWSTR>(nullptr), native));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(native, "untouched");
    EXPECT_EQ(NativePath(static_cast<LPCWSTR>(nullptr)), "");
}

TEST_F(PathTest, FullProgramPathIsAbsoluteWithoutDiskAccess)
{
    ASSERT_EQ(chdir(N("Src").c_str()), 0);
    EXPECT_EQ(FullProgramPath(u"missing\\..\\lib\\.\\x.txt"), P("Src/lib/x.txt"));
    EXPECT_EQ(FullProgramPath(u"..\\..\\"), Utf8ToUtf16(NativeParent(root())) + u"/");
    EXPECT_EQ(FullProgramPath(u"C:\\a\\b\\..\\C"), u"/a/C");
}

} // namespace
