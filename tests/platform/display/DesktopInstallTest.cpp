// The install as the desktop sees it: `cmake --install` of this build into a
// fresh prefix gives a desktop entry that desktop-file-validate accepts, the
// program's icon in the hicolor theme and its file types (a ".pxv" file is a
// project to the desktop's type lookup); the uninstall takes everything away
// again. Skipped when the program is not built here or the desktop tools are
// missing (tools/install-deps brings them).
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Result {
    int code = -1;
    std::string out;
};

Result Shell(const std::string& command)
{
    Result r;
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p) return r;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

std::string Quote(const fs::path& p) { return "'" + p.string() + "'"; }

// Every file and link under `root` (folders left out).
std::vector<std::string> FilesUnder(const fs::path& root)
{
    std::vector<std::string> files;
    if (!fs::exists(root)) return files;
    for (auto& e : fs::recursive_directory_iterator(root))
        if (!e.is_directory() || e.is_symlink()) files.push_back(fs::relative(e.path(), root).string());
    return files;
}

class DesktopInstall : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The test runs from <build>/tests; the build's program is <build>/bin/veskpro.
        char self[4096];
        const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
        ASSERT_GT(n, 0);
        build_ = fs::path(std::string(self, static_cast<size_t>(n))).parent_path().parent_path();
        if (!fs::exists(build_ / "bin" / "veskpro") || !fs::exists(build_ / "cmake_install.cmake"))
            GTEST_SKIP() << "the program is not built in " << build_;
        for (const char* tool : {"desktop-file-validate", "xdg-mime", "gio", "update-mime-database"})
            if (Shell(std::string("command -v ") + tool).code != 0) GTEST_SKIP() << tool << " is missing";
        char tmpl[] = "/tmp/vesk-install-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root_ = tmpl;
        prefix_ = root_ / "prefix";
    }
    void TearDown() override
    {
        if (!root_.empty() && !HasFailure()) fs::remove_all(root_);
    }

    fs::path build_, root_, prefix_;
};

TEST_F(DesktopInstall, TheEntryIconAndFileTypesComeAndGo)
{
    const Result install =
        Shell("cmake --install " + Quote(build_) + " --prefix " + Quote(prefix_));
    ASSERT_EQ(install.code, 0) << install.out;

    // The program on the path, its entry valid, its icon at the usual sizes.
    EXPECT_TRUE(fs::exists(prefix_ / "bin/veskpro")) << "no veskpro on the path";
    EXPECT_EQ(fs::canonical(prefix_ / "bin/veskpro"), fs::canonical(prefix_ / "lib/veskpro/veskpro"));
    const fs::path entry = prefix_ / "share/applications/veskpro.desktop";
    const Result valid = Shell("desktop-file-validate " + Quote(entry));
    EXPECT_EQ(valid.code, 0) << valid.out;
    EXPECT_EQ(valid.out.find("error"), std::string::npos) << valid.out;
    std::ifstream in(entry);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // One file a start: the file manager starts one per file, each handed over.
    EXPECT_NE(text.find("Exec=veskpro %f\n"), std::string::npos);
    EXPECT_NE(text.find("application/x-veskpro-project;"), std::string::npos);
    for (int size : {16, 32, 48, 256})
        EXPECT_TRUE(fs::exists(prefix_ / ("share/icons/hicolor/" + std::to_string(size) + "x" + std::to_string(size) +
                                          "/apps/veskpro.png")))
            << size;

    // The desktop's type lookup, with this prefix among its data folders,
    // knows a project file by its name.
    const fs::path home = root_ / "home";
    fs::create_directories(home / "data");
    std::ofstream(root_ / "Sample.pxv") << "project";
    const std::string env = "env HOME=" + Quote(home) + " XDG_DATA_HOME=" + Quote(home / "data") +
                            " XDG_DATA_DIRS=" + Quote(prefix_ / "share") + ":/usr/share XDG_CURRENT_DESKTOP=GNOME ";
    const Result type = Shell(env + "xdg-mime query filetype " + Quote(root_ / "Sample.pxv"));
    EXPECT_EQ(type.out, "application/x-veskpro-project\n");

    // A file the user made beside the program stays; everything installed goes.
    std::ofstream(prefix_ / "lib/veskpro/mine.txt") << "mine";
    const Result removed = Shell("cmake -DVESK_MANIFEST=" + Quote(build_ / "install_manifest.txt") +
                               " -DVESK_SHIPPED_SOURCE=" + Quote(fs::path(VESK_SOURCE_DIR) / "res") +
                               " -DVESK_INSTALL_DIR=lib/veskpro -P " +
                               Quote(fs::path(VESK_SOURCE_DIR) / "cmake/Uninstall.cmake"));
    ASSERT_EQ(removed.code, 0) << removed.out;
    EXPECT_EQ(FilesUnder(prefix_), std::vector<std::string>{"lib/veskpro/mine.txt"});
}

} // namespace
