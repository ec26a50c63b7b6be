// The rules behind the "Create Build Package" dialog's boxes: the Java
// package names a source path can stand for, the package its sources
// declare, and the two refusals of OK.
#include "projects/CNewPackageDialog.h"

#include "platform/base/utf.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string N(const CString& text) { return vesk::Utf16ToUtf8(std::u16string(text.View())); }
CString W(const std::string& text) { return CString(vesk::Utf8ToUtf16(text).c_str()); }

class NewPackageDialogRulesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root_ = fs::temp_directory_path() / ("newpackage-" + std::to_string(::getpid()));
        fs::remove_all(root_);
    }
    void TearDown() override { fs::remove_all(root_); }
    std::string Write(const std::string& relative, const std::string& text)
    {
        const fs::path path = root_ / relative;
        fs::create_directories(path.parent_path());
        std::ofstream(path) << text;
        return path.string();
    }
    std::string Folder(const std::string& relative)
    {
        fs::create_directories(root_ / relative);
        return (root_ / relative).string();
    }
    fs::path root_;
};

TEST(NewPackageDialogRules, ClassNamesGrowFromTheEndOfTheSourcePath)
{
    struct Case {
        const char* path;
        std::vector<std::string> names;
    } cases[] = {
        {"/a/b/c", {"c", "b.c", "a.b.c"}},
        {"/a/b/c/", {"c", "b.c", "a.b.c"}},
        {"\\a\\b", {"b", "a.b"}},
        {"/a\\b/c", {"c", "b.c", "a.b.c"}},
        {"/", {}},
        {"", {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> names;
        for (const CString& name : CNewPackageDialog::ClassNamesFromPath(W(c.path))) names.push_back(N(name));
        EXPECT_EQ(names, c.names) << c.path;
    }
}

TEST_F(NewPackageDialogRulesTest, TheExpectedPackageComesFromTheFirstSourceThatDeclaresOne)
{
    Write("direct/com/acme/Plain.java", "class Plain {}\n");
    const std::string declared = Write("direct/com/acme/Tool.java", "// head\npackage com.acme;\nclass Tool {}\n");
    Write("deep/src/com/acme/util/Strings.java", "package com.acme.util;\nclass Strings {}\n");
    Write("other/xcom/acme/util/Strings.java", "package com.acme.util;\nclass Strings {}\n");
    Write("wrong/lib/Misplaced.java", "package org.elsewhere;\nclass Misplaced {}\n");
    Folder("empty/com");
    struct Case {
        std::string folder;
        const char* expected;
        std::string file;
    } cases[] = {
        // A source directly in the folder wins, whatever the path says.
        {"direct/com/acme", "com.acme", declared},
        {"wrong/lib", "org.elsewhere", (root_ / "wrong/lib/Misplaced.java").string()},
        // From a subfolder: the longest leading part the path ends with.
        {"deep/src/com/acme", "com.acme", (root_ / "deep/src/com/acme/util/Strings.java").string()},
        {"deep/src/com", "com", (root_ / "deep/src/com/acme/util/Strings.java").string()},
        {"deep/src/com/", "com", (root_ / "deep/src/com/acme/util/Strings.java").string()},
        // The class root itself, and a folder whose name only ends like a
        // package's, stand for no package.
        {"deep/src", "", (root_ / "deep/src/com/acme/util/Strings.java").string()},
        {"other/xcom/acme", "", (root_ / "other/xcom/acme/util/Strings.java").string()},
        {"other/xcom", "", (root_ / "other/xcom/acme/util/Strings.java").string()},
        {"empty", "", ""},
        {"missing", "", ""},
    };
    for (const Case& c : cases) {
        CString file = u"stale";
        EXPECT_EQ(N(CNewPackageDialog::ExpectedPackageName(W((root_ / c.folder).string()), file)), c.expected)
            << c.folder;
        EXPECT_EQ(N(file), c.file) << c.folder;
    }
}

TEST_F(NewPackageDialogRulesTest, OkIsRefusedWithoutAnExistingSourceFolderOrABuildName)
{
    const std::string folder = Folder("src");
    const std::string file = Write("file.txt", "x");
    const std::string missing = (root_ / "missing").string();
    auto noFolder = [](const std::string& path) {
        return "Error: source directory \"" + path +
               "\"\ndoes not exist. Please enter a valid directory \nby using the browse button.";
    };
    const std::string noName = "Error: You must enter a Build name. The build\nname should be unique within a project.";
    struct Case {
        std::string source;
        const char* title;
        std::string message;
    } cases[] = {
        {folder, "Tools", ""},
        {folder + "/", "Tools", ""},
        {missing, "Tools", noFolder(missing)},
        {missing + "/", "Tools", noFolder(missing)},
        {file, "Tools", noFolder(file)},
        {"", "Tools", noFolder("")},
        // The folder is looked at first: both wrong gives its message.
        {missing, "", noFolder(missing)},
        {folder, "", noName},
    };
    for (const Case& c : cases)
        EXPECT_EQ(N(CNewPackageDialog::ValidationMessage(W(c.source), W(c.title))), c.message)
            << c.source << " / " << c.title;
}

} // namespace
