// A fresh folder per test, removed afterwards, with helpers to lay out files.
#pragma once

#include "platform/base/utf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

// Test fixture that creates a folder under the system's temporary directory and keeps its path in
// root_. The helpers take paths relative to that root and go through N, or P for UTF-16, so an
// empty path means the root itself. SetUp has to run first, since it fills both fields that
// TearDown relies on.
class TempTree : public ::testing::Test {
protected:
    void SetUp() override
    {
        char cwd[PATH_MAX];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        savedCwd_ = cwd;
        std::string templ = (std::filesystem::temp_directory_path() / "vesk-files-XXXXXX").string();
        // mkdtemp overwrites the X's in place, so the string must be writable and root_ is copied
        // after the call.
        ASSERT_NE(mkdtemp(templ.data()), nullptr);
        root_ = templ;
    }

    void TearDown() override
    {
        // Going back comes before the removal because a test may have changed into the tree.
        // ADD_FAILURE does not return, so the removal still runs.
        if (chdir(savedCwd_.c_str()) != 0) ADD_FAILURE() << "cannot restore the current folder";
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }

    // Native and program forms of a path below the root.
    std::string N(const std::string& rel) const { return rel.empty() ? root_ : root_ + "/" + rel; }
    std::u16string P(const std::string& rel) const { return vesk::Utf8ToUtf16(N(rel)); }

    void MakeFile(const std::string& rel, const std::string& content = "data", mode_t mode = 0644) const
    {
        std::filesystem::create_directories(std::filesystem::path(N(rel)).parent_path());
        std::ofstream(N(rel), std::ios::binary) << content;
        // chmod sets the mode exactly, whereas the mode a new file gets is cut down by the umask.
        chmod(N(rel).c_str(), mode);
    }

    void MakeDir(const std::string& rel) const { std::filesystem::create_directories(N(rel)); }

    std::string Read(const std::string& rel) const
    {
        std::ifstream in(N(rel), std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    bool Exists(const std::string& rel) const
    {
        struct stat st;
        // lstat does not follow links, so a dangling symlink counts as existing.
        return lstat(N(rel).c_str(), &st) == 0;
    }

    // Names in a folder, sorted, for checking that nothing was left behind.
    std::string Listing(const std::string& rel = "") const
    {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(N(rel))) names.push_back(e.path().filename());
        std::sort(names.begin(), names.end());
        std::string out;
        for (const auto& n : names) out += (out.empty() ? "" : " ") + n;
        return out;
    }

    const std::string& root() const { return root_; }

private:
    std::string root_;
    std::string savedCwd_;
};
