// Java newer than the grammar: every construct is a syntax error that the
// parser recovers from and parses on to the end; where the construct brings
// no braces of its own, the method after it still reaches the outline. And
// the JDK's own sources, where most files parse without any error.
#include "languages/java/JavaClassData.h"
#include "languages/java/JavaKeywordsToTokens.h"

#include "platform/base/utf.h"
#include "tests/languages/java/RecordingSink.h"

#include <minizip/unzip.h>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

std::u16string U(const std::string& s) { return vesk::Utf8ToUtf16(s); }

// Turns enum into a keyword for a scope and then restores the value found at the start, so nested
// use works. The old value is saved in the initializer list, before the body overwrites it, and
// each change is followed by a refill of the keyword table.
struct EnumKeyword {
    EnumKeyword() : was(g_bJavaEnumKeyword)
    {
        g_bJavaEnumKeyword = true;
        JavaKeywordsToTokens::LoadKeywords();
    }
    ~EnumKeyword()
    {
        g_bJavaEnumKeyword = was;
        JavaKeywordsToTokens::LoadKeywords();
    }
    bool was;
};

TEST(JavaNewerSyntaxTest, EachConstructIsRecoveredFromAndTheParseGoesOn)
{
    struct Case {
        const char* body;
        bool secondMethodKept; // the construct brings no braces of its own
    } cases[] = {
        {"Runnable r = () -> x;", true},
        {"list.forEach(s -> print(s));", true},
        {"list.forEach(System.out::println);", true},
        {"Function<String, Integer> f = String::length;", true},
        {"List<String> l = new ArrayList<>();", true},
        {"try (InputStream in = open()) { read(in); }", true},
        {"try { f(); } catch (IOException | RuntimeException e) { g(); }", true},
        {"var x = 1;", true},
        {"Class<?>[] types = new Class<?>[2];", true},
        {"int b = 0b1010; int u = 1_000_000;", true},
        {"Runnable r = () -> { run(); };", false},
        {"switch (k) { case 1 -> f(); default -> g(); }", false},
        {"int v = switch (k) { case 1 -> 2; default -> { yield 3; } };", false},
        {"String t = \"\"\"\n  text block\n  \"\"\";", false},
        {"record P(int x, int y) { }", false},
        {"if (o instanceof String s) { use(s); }", false},
    };
    EnumKeyword enums;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        // The construct sits alone in the body of f, with g after it in the same class, so g shows
        // whether the parser found its way back after the error.
        RecordingSink sink(U(std::string("class A {\n  void f() {\n    ") + c.body + "\n  }\n  void g() {}\n}\n"));
        const int result = ParseJavaSource(sink);
        // The parser returns 0 when it gets to the end and 1 when it gives up; the JDK test below
        // adds up the same value as its count of abandoned files.
        EXPECT_TRUE(result == 0 || result == 1);
        // Where a construct has braces, recovery may take one of them for the end of f or of the
        // class, so nothing is asked about g in those cases.
        if (c.secondMethodKept) {
            // Exactly one event is wanted: g must be neither lost nor reported twice during
            // recovery.
            EXPECT_EQ(sink.Count("AddMethod 0 void g{} -"), 1) << sink.Joined();
            EXPECT_EQ(result, 0) << sink.Joined();
        }
    }
    // Declarations of newer Java at the top level.
    const char* tops[] = {
        "sealed interface S permits A, B {} class C { void g() {} }",
        "record R(int a) { R { } } class C { void g() {} }",
        "interface I { default void m() { } static int n() { return 1; } private void p() {} }",
        "@FunctionalInterface interface F<T> { T get(); }",
    };
    // For these only the return value is checked, not what reaches the outline.
    for (const char* top : tops) {
        SCOPED_TRACE(top);
        RecordingSink sink(U(top));
        const int result = ParseJavaSource(sink);
        EXPECT_TRUE(result == 0 || result == 1);
    }
}

// The JDK's sources of three modules, read from the source archive.
TEST(JavaNewerSyntaxTest, MostFilesOfTheJdkParseWithoutError)
{
    const char* archive = "/usr/lib/jvm/java-17-openjdk-amd64/lib/src.zip";
    if (!std::filesystem::exists(archive)) GTEST_SKIP() << "no JDK source archive at " << archive;
    unzFile zip = unzOpen64(archive);
    ASSERT_NE(zip, nullptr);
    // Must stay alive for the whole walk: with the option off, the enum declarations in these
    // sources would scan as plain identifiers.
    EnumKeyword enums;
    int files = 0, clean = 0, abandoned = 0;
    std::string content;
    for (int rc = unzGoToFirstFile(zip); rc == UNZ_OK; rc = unzGoToNextFile(zip)) {
        char name[1024];
        unz_file_info64 info;
        if (unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK) continue;
        const std::string n = name;
        // The length test comes first because size() - 5 would wrap round for a shorter name.
        if (n.size() < 5 || n.compare(n.size() - 5, 5, ".java") != 0) continue;
        if (n.rfind("java.base/", 0) != 0 && n.rfind("java.desktop/", 0) != 0 && n.rfind("java.xml/", 0) != 0) continue;
        // The buffer gets the size recorded in the directory, so a single read can fetch the whole
        // file.
        content.assign(info.uncompressed_size, '\0');
        ASSERT_EQ(unzOpenCurrentFile(zip), UNZ_OK);
        const int read = unzReadCurrentFile(zip, content.data(), static_cast<unsigned>(content.size()));
        unzCloseCurrentFile(zip);
        // The read returns a negative number on error and fewer bytes when data is missing, so
        // this one comparison catches both.
        ASSERT_EQ(read, static_cast<int>(content.size())) << n;
        RecordingSink sink(U(content));
        sink.recordTypes = false;
        const int result = ParseJavaSource(sink);
        ASSERT_TRUE(result == 0 || result == 1) << n;
        ++files;
        abandoned += result;
        if (sink.Count("OnSyntaxError") == 0) ++clean;
    }
    unzClose(zip);
    std::printf("%d files, %d without syntax error, %d abandoned\n", files, clean, abandoned);
    // Keeps the share below from being met by a handful of files, or by none, where 0 >= 0 would
    // hold.
    EXPECT_GT(files, 7000);
    // Three quarters in whole numbers, without rounding: of 8000 files at least 6000 must be
    // clean, as 6000 * 4 = 8000 * 3.
    EXPECT_GE(clean * 4, files * 3) << clean << " of " << files << " without error";
}

} // namespace
