// The Java class support as the running program reaches it today: a
// script's zip object reads through the program's shared archive cache, so
// a handler that runs when the user closes a Java document can pull
// compiled classes out of a jar of the runtime's own java.lang and
// java.util. The test compares what lands on disk with the originals.
#include "tests/languages/java/JavaFixtures.h"
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace progtest;
namespace fs = std::filesystem;

namespace {

class JavaOutlineTest : public ProgramTest {};

std::set<std::string> NamesIn(const fs::path& folder)
{
    std::set<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) names.insert(entry.path().stem().string());
    return names;
}

TEST_F(JavaOutlineTest, AHandlerReadsCompiledClassesOutOfARuntimeJar)
{
    const fs::path files = Program().Root() / "files";
    fs::create_directories(files);
    const std::string jar = JavaFixtures::RuntimeJar(files.string());
    if (jar.empty()) GTEST_SKIP() << "jimage or jar is not installed";
    const std::string root = files.string();
    Program().AddTool("EventHandlers/File/onCloseFile.script",
                      "!!script\n"
                      "var FILES = '" + root + "';\n"
                      "function Mark(text) { File.newZip(FILES + '/runtime.jar').extract('java/lang/Object.class', FILES + '/results/' + text + '.txt'); }\n"
                      "function Run() {\n"
                      "  var zip = File.newZip(FILES + '/runtime.jar');\n"
                      "  Mark('string-' + zip.extract('java\\\\lang\\\\String.class', FILES + '/out/String.class'));\n"
                      "  Mark('list-' + zip.extract('java/util/ArrayList.class', FILES + '/out/ArrayList.class'));\n"
                      "  Mark('entry-' + zip.extract('java/util/Map$Entry.class', FILES + '/out/Map$Entry.class'));\n"
                      "  Mark('missing-' + zip.extract('java/util/Nothing.class', FILES + '/out/Nothing.class'));\n"
                      "}\n"
                      "function OnNotify() { Run(); }\n"
                      "function OnEvent() { Run(); }\n"
                      "!!/script\n");
    const auto document = Program().AddDocument("Hello.java", "class Hello { void f() {} }\n");
    const XWindow main = StartAndWaitForMainWindow({document.string()});
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(WaitUntil([&] { return WindowTitle(main).find("Hello.java") != std::string::npos; }));

    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("ctrl+F4"));
    const std::set<std::string> expected = {"string-true", "list-true", "entry-true", "missing-false"};
    std::set<std::string> seen;
    // (An extraction writes beside its file first: a look in between also
    // sees that temporary name.)
    EXPECT_TRUE(WaitUntil([&] { return (seen = NamesIn(files / "results")) == expected; })) << Program().Stderr();
    EXPECT_EQ(seen, expected);

    const fs::path image = files / "image/java.base/java";
    for (const char* name : {"lang/String.class", "util/ArrayList.class", "util/Map$Entry.class"}) {
        const std::string original = ReadFileText(image / name);
        ASSERT_GT(original.size(), 4u) << name;
        EXPECT_EQ(original.substr(0, 4), "\xCA\xFE\xBA\xBE");
        EXPECT_EQ(ReadFileText(files / "out" / fs::path(name).filename()), original) << name;
    }
    EXPECT_FALSE(fs::exists(files / "out/Nothing.class"));
    EXPECT_EQ(Program().Terminate(), 0);
    EXPECT_EQ(Program().SanitizerReport(), "");
}

} // namespace
