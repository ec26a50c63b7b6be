// A temporary folder, a scripted message box and the code-page settings the
// source-document tests share.
#pragma once

#include "app/shared/AppServices.h"
#include "app/shared/CodePages.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// Replaces the process-wide code page and message box handler for one test and puts them back or
// clears them afterwards. A derived fixture that overrides SetUp or TearDown has to call these.
class SourceDocTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedDefault = g_defaultCodePage;
        // 65001 is UTF-8, so results do not depend on the default set before.
        g_defaultCodePage = 65001;
        // The process id keeps test processes running side by side apart; a leftover folder of the
        // same name is removed below.
        folder = std::filesystem::temp_directory_path() /
                 ("srcdoc_" + std::to_string(::getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        // Answers are taken in the order queued; once they run out, each box gets its default
        // button.
        AppServices::SetMessageBoxHandler([this](const CString& text, UINT type) {
            boxes.push_back(text);
            if (answers.empty()) return AppServices::DefaultButton(type);
            const int answer = answers.front();
            answers.pop_front();
            return answer;
        });
    }
    void TearDown() override
    {
        AppServices::SetMessageBoxHandler(nullptr);
        g_defaultCodePage = savedDefault;
        std::error_code ignored;
        // A test may have taken away rights on the folder, which would stop its removal. The error
        // code keeps a failure here from throwing.
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(folder, ignored);
    }
    std::string Path(const std::string& name) const { return (folder / name).string(); }
    CString WidePath(const std::string& name) const { return CString(Path(name).c_str()); }
    static void WriteBytes(const std::string& path, const std::string& bytes)
    {
        // The temporary stream closes at the end of the statement, so the bytes can be read back
        // at once.
        std::ofstream(path, std::ios::binary) << bytes;
    }
    static std::string ReadBytes(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    bool SawBoxContaining(const char16_t* part) const
    {
        for (const CString& box : boxes)
            if (box.Find(part) >= 0) return true;
        return false;
    }
    // Names come in no fixed order and subfolders are listed but not entered.
    std::vector<std::string> FolderEntries() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        return names;
    }

    int savedDefault = 0;
    std::filesystem::path folder;
    std::vector<CString> boxes;
    std::deque<int> answers;
};
