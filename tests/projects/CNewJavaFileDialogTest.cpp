// What the "New Java File" dialog offers: the Java package names of a
// project's package (with the folder each stands for), the templates of the
// tools folder followed by the user's own, and the path a class name makes.
#include "projects/CNewJavaFileDialog.h"

#include "app/shell/AppFolders.h"
#include "platform/base/utf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string N(const CString& text) { return vesk::Utf16ToUtf8(std::u16string(text.View())); }
CString W(const std::string& text) { return CString(vesk::Utf8ToUtf16(text).c_str()); }

class NewJavaFileDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root_ = fs::temp_directory_path() / ("newjavafile-" + std::to_string(::getpid()));
        fs::remove_all(root_);
        savedTools_ = g_toolsPath;
        savedData_ = g_dataPath;
    }
    void TearDown() override
    {
        g_toolsPath = savedTools_;
        g_dataPath = savedData_;
        fs::remove_all(root_);
    }
    std::string Folder(const std::string& relative)
    {
        fs::create_directories(root_ / relative);
        return (root_ / relative).string();
    }
    void Touch(const std::string& relative)
    {
        fs::create_directories((root_ / relative).parent_path());
        std::ofstream(root_ / relative) << "!!script\n!!/script\n";
    }
    std::vector<std::pair<std::string, std::string>> Names(const std::string& source, const std::string& classRoot)
    {
        std::vector<std::pair<std::string, std::string>> out;
        for (const auto& [name, folder] : CNewJavaFileDialog::JavaPackageNames(W(source), W(classRoot)))
            out.emplace_back(N(name), N(folder));
        return out;
    }
    fs::path root_;
    CString savedTools_, savedData_;
};

TEST_F(NewJavaFileDialogTest, APackageOffersItsOwnNameAndEveryFolderBelowIt)
{
    const std::string classRoot = Folder("src");
    const std::string source = Folder("src/com/acme");
    const std::string util = Folder("src/com/acme/util");
    const std::string text = Folder("src/com/acme/util/text");
    const std::string io = Folder("src/com/acme/io");
    auto names = Names(source, classRoot);
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.front(), std::make_pair(std::string("com.acme"), source));
    names.erase(names.begin());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::pair<std::string, std::string>>{
                         {"com.acme.io", io}, {"com.acme.util", util}, {"com.acme.util.text", text}}));
}

TEST_F(NewJavaFileDialogTest, APackageThatIsItsOwnClassRootIsNamedByItsPathBelowTheRoot)
{
    const std::string lib = Folder("lib");
    const std::string sub = Folder("lib/sub");
    std::string below = lib.substr(1);
    for (char& c : below)
        if (c == '/') c = '.';
    EXPECT_EQ(Names(lib, lib), (std::vector<std::pair<std::string, std::string>>{{below, lib}, {"sub", sub}}));
    EXPECT_TRUE(Names("", "").empty());
}

TEST_F(NewJavaFileDialogTest, TemplatesOfTheToolsFolderComeBeforeTheUsersOwn)
{
    Touch("tools/EventHandlers/Java file/Templates/Class.script");
    Touch("tools/EventHandlers/Java file/Templates/_ReadMe.info");
    Touch("data/FileHandlers/Java file/Templates/Applet.script");
    Folder("data/FileHandlers/Java file/Templates/Folder.script");
    g_toolsPath = W((root_ / "tools").string());
    g_dataPath = W((root_ / "data").string());
    std::vector<std::string> names;
    for (const CString& name : CNewJavaFileDialog::TemplateNames()) names.push_back(N(name));
    EXPECT_EQ(names, (std::vector<std::string>{"Class", "Applet"}));

    g_toolsPath = W((root_ / "none").string());
    g_dataPath = CString();
    EXPECT_TRUE(CNewJavaFileDialog::TemplateNames().empty());
}

TEST(NewJavaFilePaths, TheClassNameAndExtensionJoinTheFolderWithOneSeparator)
{
    struct Case {
        const char* folder;
        const char* expected;
    } cases[] = {
        {"/work/src", "/work/src/Tool.java"},
        {"/work/src/", "/work/src/Tool.java"},
        {"C:\\work\\", "C:\\work\\Tool.java"},
        {"", "Tool.java"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(N(CNewJavaFileDialog::JoinFilePath(W(c.folder), u"Tool", u".java")), c.expected) << c.folder;
}

} // namespace
