/*
 * Checks how Windows folder numbers map to Linux folders, with HOME set to a temporary folder and
 * the XDG variables removed, so the settings of whoever runs the tests play no part. Single tests
 * then set those variables or write a user-dirs.dirs file to move the folders. Flags added to the
 * folder number decide whether a missing folder is an error, is created, or is not checked.
 */
#include "platform/base/shellfolders.h"
#include "platform/base/utf.h"

#include <gtest/gtest.h>

#include "tests/platform/base/ScopedTestState.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

class ShellFoldersTest : public ::testing::Test {
protected:
    static std::string Folder(int csidl, HRESULT expected = S_OK)
    {
        // The marker shows whether a failing call clears the buffer: callers expect "" on errors,
        // which they would not get if '#' were left in place.
        char16_t path[MAX_PATH] = {u'#'};
        EXPECT_EQ(SHGetFolderPath(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path), expected) << csidl;
        return vesk::Utf16ToUtf8(path);
    }

    TempFolder tmp_{"home"};
    const std::string home_ = tmp_.Path();
    ScopedEnv homeVar_{"HOME", home_};
    ScopedEnv configHome_{"XDG_CONFIG_HOME", nullptr};
    ScopedEnv dataHome_{"XDG_DATA_HOME", nullptr};
    ScopedEnv dataDirs_{"XDG_DATA_DIRS", nullptr};
    ScopedEnv programConfig_{"VESK_CONFIG_HOME", nullptr};
};

} // namespace

TEST_F(ShellFoldersTest, DefaultsUnderHome)
{
    struct Case { int csidl; std::string path; };
    // The order matters, because each round creates its folder. Were fonts handled before
    // CSIDL_APPDATA, .local/share would already exist and the check that a missing folder fails
    // would not hold.
    const Case cases[] = {
        {CSIDL_PERSONAL, home_ + "/Documents"},
        {CSIDL_DESKTOPDIRECTORY, home_ + "/Desktop"},
        {CSIDL_TEMPLATES, home_ + "/Templates"},
        {CSIDL_APPDATA, home_ + "/.local/share"},
        {CSIDL_FONTS, home_ + "/.local/share/fonts"},
        {CSIDL_STARTUP, home_ + "/.config/autostart"},
        {CSIDL_FAVORITES, home_ + "/.local/share/Favorites"},
        {CSIDL_RECENT, home_ + "/.local/share/Recent"},
    };
    for (const auto& c : cases) {
        // Missing folders fail unless asked to create them.
        EXPECT_EQ(Folder(c.csidl, E_FAIL), "") << c.csidl;
        // Comes before the creating call, so the path is given while the folder is still missing.
        EXPECT_EQ(Folder(c.csidl | CSIDL_FLAG_DONT_VERIFY), c.path);
        EXPECT_EQ(Folder(c.csidl | CSIDL_FLAG_CREATE), c.path);
        EXPECT_TRUE(fs::is_directory(c.path)) << c.path;
        EXPECT_EQ(Folder(c.csidl), c.path);
    }
    // Needs no flag, since the loop has already created the folder.
    EXPECT_EQ(Folder(CSIDL_LOCAL_APPDATA), home_ + "/.local/share"); // no roaming: the same folder
    EXPECT_EQ(vesk::ProgramConfigFolder(), home_ + "/.config/veskpro");
}

TEST_F(ShellFoldersTest, XdgVariablesAndUserDirs)
{
    // The trailing slash must not end up doubled in the results below.
    configHome_.Set((home_ + "/cfg/").c_str());
    dataHome_.Set((home_ + "/data").c_str());
    // Relative entries are skipped and the first absolute one wins, without its trailing slash:
    // /srv/shared.
    dataDirs_.Set("relative/ignored:/srv/shared/:/usr/share");
    // Must exist first, because the stream below does not create folders.
    fs::create_directories(home_ + "/cfg");
    std::ofstream(home_ + "/cfg/user-dirs.dirs") << "# written by xdg-user-dirs-update\n"
                                                    "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n"
                                                    "XDG_DESKTOP_DIR=\"/elsewhere/Schreibtisch\"\n"
                                                    "XDG_TEMPLATES_DIR=\"$HOME/\"\n"
                                                    "XDG_MUSIC_DIR=\"$HOME/Musik\"\n";
    EXPECT_EQ(Folder(CSIDL_PERSONAL | CSIDL_FLAG_DONT_VERIFY), home_ + "/Dokumente");
    EXPECT_EQ(Folder(CSIDL_DESKTOPDIRECTORY | CSIDL_FLAG_DONT_VERIFY), "/elsewhere/Schreibtisch");
    // Works without a flag because the home folder exists; "$HOME/" also loses its slash.
    EXPECT_EQ(Folder(CSIDL_TEMPLATES), home_); // a folder set to home itself
    EXPECT_EQ(Folder(CSIDL_APPDATA | CSIDL_FLAG_DONT_VERIFY), home_ + "/data");
    EXPECT_EQ(Folder(CSIDL_STARTUP | CSIDL_FLAG_DONT_VERIFY), home_ + "/cfg/autostart");
    EXPECT_EQ(Folder(CSIDL_COMMON_APPDATA | CSIDL_FLAG_DONT_VERIFY), "/srv/shared");
    EXPECT_EQ(vesk::ProgramConfigFolder(), home_ + "/cfg/veskpro");
    // This variable names the program's folder itself, so it beats XDG_CONFIG_HOME and no veskpro
    // is appended.
    programConfig_.Set("/tmp/override");
    EXPECT_EQ(vesk::ProgramConfigFolder(), "/tmp/override");
}

TEST_F(ShellFoldersTest, SystemFoldersAndErrors)
{
    EXPECT_EQ(Folder(CSIDL_PROGRAM_FILES), "/usr"); // the tests run from outside /opt
    EXPECT_EQ(Folder(CSIDL_SYSTEM), "/usr/bin");
    EXPECT_EQ(Folder(CSIDL_WINDOWS), "/usr");
    EXPECT_EQ(Folder(0x7F, E_INVALIDARG), "");
    EXPECT_EQ(SHGetFolderPath(nullptr, CSIDL_PERSONAL, nullptr, 0, nullptr), E_INVALIDARG);

    char16_t path[MAX_PATH];
    // The last argument decides on creation. The failing call has to come first, as the second one
    // creates Documents.
    EXPECT_FALSE(SHGetSpecialFolderPath(nullptr, path, CSIDL_PERSONAL, FALSE));
    EXPECT_TRUE(SHGetSpecialFolderPath(nullptr, path, CSIDL_PERSONAL, TRUE));
    EXPECT_EQ(vesk::Utf16ToUtf8(path), home_ + "/Documents");
}
