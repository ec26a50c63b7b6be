// Saving as a user meets it: a save killed half-way leaves nothing behind
// once the program runs again, Save As offers a new document's name as a
// usable file name, and a new document is written with this system's line
// ends.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace progtest;

namespace {

class SavingTest : public ProgramTest {
protected:
    // Starts the program and makes a new document through File/New: the
    // type typed into the chooser (and its first template), or the one
    // offered first when none is typed. The main window, 0 on failure.
    XWindow StartWithNewDocument(const std::string& type)
    {
        const XWindow main = StartAndWaitForMainWindow();
        if (!main) return 0;
        SettleAfterStart(main);
        if (!FocusWindow(main) || !Key("ctrl+n")) return 0;
        const XWindow chooser = WaitForWindowByTitle("^New$");
        if (!chooser) return 0;
        Program().SettledShot(chooser, "new-dialog");
        if (!type.empty() && (!TypeText(type) || !Key("Down"))) return 0;
        if (!Key("Return") || !WaitForNoWindowByTitle("^New$")) return 0;
        Program().SettledShot(main, "new-document");
        return FocusWindow(main) ? main : 0;
    }
};

namespace fs = std::filesystem;

// The names in `folder` that look like a save's temporary file.
std::vector<std::string> TempFilesIn(const fs::path& folder)
{
    std::vector<std::string> names;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(folder, ignored)) {
        const std::string name = entry.path().filename().string();
        if (name.size() == 9 && name.rfind("MFC", 0) == 0) names.push_back(name);
    }
    return names;
}

// A file as an earlier run's killed save leaves it, written an hour ago.
void WriteStale(const fs::path& path)
{
    std::ofstream(path, std::ios::binary) << std::string(4096, 'x');
    fs::last_write_time(path, fs::last_write_time(path) - std::chrono::hours(1));
}

// Every file of that name below `root` that holds `text`.
std::vector<fs::path> FilesHolding(const fs::path& root, const std::string& name, const std::string& text)
{
    std::vector<fs::path> found;
    std::error_code ignored;
    for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored)) {
        if (it->path().filename() == name && ReadFileText(it->path()).find(text) != std::string::npos)
            found.push_back(it->path());
    }
    return found;
}

TEST_F(SavingTest, WhatAKilledSaveLeftIsRemovedAndTheUsersFilesStay)
{
    // A big file, so that its save is caught half-way.
    std::string big;
    for (int i = 0; big.size() < 12u * 1024 * 1024; ++i) big += "line " + std::to_string(i) + " of the big file\n";
    const auto file = Program().AddDocument("big.txt", big);
    const fs::path folder = file.parent_path();
    // Files of the user's that look alike: none of them is the program's.
    const std::vector<std::string> users = {"MFCREPORT.txt", "MFC12345", "MFC_notes"};
    for (const std::string& name : users) WriteFileText(folder / name, "the user's " + name + "\n");
    fs::last_write_time(folder / "MFC_notes", fs::last_write_time(folder / "MFC_notes") - std::chrono::hours(1));

    XWindow main = StartAndWaitForMainWindow({file.string()});
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(WaitUntil([&] { return TitleNames(main, "big.txt"); }, Ms(60000))) << WindowTitle(main);
    SettleAfterStart(main);
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("ctrl+Home"));
    ASSERT_TRUE(TypeText("X"));
    ASSERT_TRUE(WaitUntil([&] { return WindowTitle(main).find('*') != std::string::npos; })) << WindowTitle(main);
    ASSERT_TRUE(Key("ctrl+s"));
    // The program dies while its temporary file is being written.
    std::vector<std::string> left;
    const bool caught = WaitUntil([&] { return !(left = TempFilesIn(folder)).empty(); }, Ms(20000));
    ::kill(Program().Pid(), SIGKILL);
    Program().Abandon();
    left = TempFilesIn(folder);
    // Should the save have finished first, an earlier run's leftover stands in.
    if (!caught || left.empty()) {
        WriteStale(folder / "MFCk1LLed");
        left = TempFilesIn(folder);
    }
    ASSERT_FALSE(left.empty());
    EXPECT_EQ(ReadFileText(file).size(), big.size() + (ReadFileText(file)[0] == 'X' ? 1 : 0))
        << "the document itself is whole";

    // The next run that opens a document of the folder removes it.
    main = StartAndWaitForMainWindow({file.string()});
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(WaitUntil([&] { return TitleNames(main, "big.txt"); }, Ms(60000))) << WindowTitle(main);
    SettleAfterStart(main);
    EXPECT_TRUE(WaitUntil([&] { return TempFilesIn(folder).size() == 1; })) << "left: " << TempFilesIn(folder).size();

    // A save removes one left while the program runs (by another run).
    WriteStale(folder / "MFCa1B2c3");
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("ctrl+End"));
    ASSERT_TRUE(TypeText("Y"));
    ASSERT_TRUE(WaitUntil([&] { return WindowTitle(main).find('*') != std::string::npos; })) << WindowTitle(main);
    ASSERT_TRUE(Key("ctrl+s"));
    EXPECT_TRUE(WaitUntil([&] { return WindowTitle(main).find('*') == std::string::npos; }, Ms(60000)))
        << WindowTitle(main);
    EXPECT_TRUE(WaitUntil([&] {
        const std::string text = ReadFileText(file);
        return text.size() > 2 && text.compare(text.size() - 2, 2, "Y\n") == 0;
    }, Ms(60000))) << "the second save did not finish";
    EXPECT_FALSE(fs::exists(folder / "MFCa1B2c3"));
    const std::vector<std::string> remaining = TempFilesIn(folder);
    EXPECT_EQ(remaining, std::vector<std::string>{"MFC_notes"}) << "only the user's look-alike is left";
    for (const std::string& name : users) EXPECT_EQ(ReadFileText(folder / name), "the user's " + name + "\n");
    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");
}

// File/New with the Script type's Command template, a word typed: Ctrl+S
// offers the title as the name, and Return saves under it.
TEST_F(SavingTest, SaveAsOffersANewDocumentsTitleWithoutTheModifiedMark)
{
    const XWindow main = StartWithNewDocument("Script");
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(WaitUntil([&] { return TitleNames(main, "Command"); })) << WindowTitle(main);
    ASSERT_TRUE(Key("ctrl+End"));
    ASSERT_TRUE(TypeText("// savedunderitstitle"));
    ASSERT_TRUE(WaitUntil([&] { return TitleNames(main, "Command*"); })) << WindowTitle(main);

    ASSERT_TRUE(Key("ctrl+s"));
    const XWindow dialog = WaitForWindowByTitle("^Save");
    ASSERT_NE(dialog, 0u);
    Program().SettledShot(dialog, "save-as-offer");
    KeepShot("save-as-offer", "program_save_as_offered_name");
    ASSERT_TRUE(Key("Return"));
    EXPECT_TRUE(WaitForNoWindowByTitle("^Save", Ms(5000))) << "the offered name was not taken as a file name";
    EXPECT_TRUE(WaitUntil([&] { return TitleNames(main, "Command.script"); })) << WindowTitle(main);
    EXPECT_EQ(FilesHolding(Program().Root(), "Command.script", "savedunderitstitle").size(), 1u);
    if (FindWindowsByTitle("^Save").size()) ASSERT_TRUE(Key("Escape"));
    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");
}

// File/New, two lines typed, saved under a typed name: LF between them.
TEST_F(SavingTest, ANewDocumentIsWrittenWithLinuxLineEnds)
{
    const auto saved = Program().WorkDir() / "typed.txt";
    const XWindow main = StartWithNewDocument("");
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(Key("ctrl+a"));
    ASSERT_TRUE(Key("Delete"));
    ASSERT_TRUE(TypeText("one"));
    ASSERT_TRUE(Key("Return"));
    ASSERT_TRUE(TypeText("two"));
    ASSERT_TRUE(WaitUntil([&] { return WindowTitle(main).find('*') != std::string::npos; })) << WindowTitle(main);

    ASSERT_TRUE(Key("ctrl+s"));
    const XWindow dialog = WaitForWindowByTitle("^Save");
    ASSERT_NE(dialog, 0u);
    Program().SettledShot(dialog, "save-as");
    // The offered name goes; the full path of the new file is typed.
    ASSERT_TRUE(Key("End"));
    ASSERT_TRUE(Key("shift+Home"));
    ASSERT_TRUE(TypeText(saved.string()));
    ASSERT_TRUE(Key("Return"));
    ASSERT_TRUE(WaitForNoWindowByTitle("^Save"));
    std::string bytes;
    ASSERT_TRUE(WaitUntil([&] { return (bytes = ReadFileText(saved)).find("two") != std::string::npos; })) << bytes;
    EXPECT_EQ(bytes.find('\r'), std::string::npos) << "CR in [" << bytes << "]";
    EXPECT_NE(bytes.find("one\ntwo"), std::string::npos) << bytes;
    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");
}

} // namespace
