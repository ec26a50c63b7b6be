// The application's profile (INI file and registry), its command line and
// recent-file list.
#include "tests/platform/mfc/FrameworkTestSupport.h"

#include "platform/base/registry.h"
#include "platform/base/utf.h"
#include "platform/base/wstring.h"
#include "platform/win/dialogs/dialogs.h"

#include <fstream>
#include <sstream>

using namespace fwtest;

namespace {
// Reads the file as raw bytes, past the profile functions, so the tests see what is really on
// disk. A file that can't be opened gives an empty string, not an error, so a check that some text
// is absent also passes when there is no file.
std::string FileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}
} // namespace

// Each test gets a fresh application whose profile name is a settings.ini in its own scratch
// directory, so no entry carries over from one test to the next.
class AppProfileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        app = std::make_unique<CTestApp>();
        // The application owns this name as a malloc'd string: the old one is released with free,
        // and its replacement comes from _wcsdup to keep to the same allocator.
        free(const_cast<LPTSTR>(app->m_pszProfileName));
        app->m_pszProfileName = _wcsdup(dir.Path("settings.ini").c_str());
    }
    // Declared before the application so that it is destroyed after it: the directory still exists
    // while the application goes.
    ScratchDir dir;
    std::unique_ptr<CTestApp> app;
};

TEST_F(AppProfileTest, ProfileFunctionsWriteTheIniFile)
{
    EXPECT_TRUE(app->WriteProfileInt(u"Settings", u"TabSize", 4));
    EXPECT_TRUE(app->WriteProfileInt(u"Settings", u"Offset", -12));
    EXPECT_TRUE(app->WriteProfileString(u"Settings", u"Font", u"Mono 10"));
    // The values cover both nibble extremes and unequal nibbles, which show the order. With A for
    // 0 up to P for 15, 0x1F is written F then 1, giving PB, and 0xA5 is written 5 then A, giving
    // FK.
    BYTE bytes[] = {0x00, 0x1F, 0xA5, 0xFF};
    EXPECT_TRUE(app->WriteProfileBinary(u"Layout", u"Bar", bytes, sizeof bytes));

    // The file is read with no flush or close before it, so each write must already have reached
    // the disk.
    const std::string ini = FileText(dir.Native("settings.ini"));
    EXPECT_NE(ini.find("[Settings]"), std::string::npos) << ini;
    EXPECT_NE(ini.find("TabSize=4"), std::string::npos) << ini;
    EXPECT_NE(ini.find("Offset=-12"), std::string::npos) << ini;
    EXPECT_NE(ini.find("Font=Mono 10"), std::string::npos) << ini;
    // Binary entries: two letters a byte, low nibble first, as stored files have them.
    EXPECT_NE(ini.find("Bar=AAPBFKPP"), std::string::npos) << ini;

    EXPECT_EQ(app->GetProfileInt(u"Settings", u"TabSize", 8), 4u);
    // The result is unsigned, so a negative entry comes back wrapped and needs the cast to compare
    // as -12.
    EXPECT_EQ(static_cast<int>(app->GetProfileInt(u"Settings", u"Offset", 0)), -12);
    EXPECT_EQ(app->GetProfileInt(u"Settings", u"Missing", 8), 8u);
    EXPECT_EQ(Narrow(app->GetProfileString(u"Settings", u"Font")), "Mono 10");
    EXPECT_EQ(Narrow(app->GetProfileString(u"Settings", u"Missing", u"dflt")), "dflt");
    // GetProfileBinary allocates the buffer and hands it over; the caller releases it with
    // delete[].
    LPBYTE data = nullptr;
    UINT n = 0;
    ASSERT_TRUE(app->GetProfileBinary(u"Layout", u"Bar", &data, &n));
    ASSERT_EQ(n, sizeof bytes);
    EXPECT_EQ(0, memcmp(data, bytes, n));
    delete[] data;

    // NULL value removes an entry, NULL entry the whole section.
    EXPECT_TRUE(app->WriteProfileString(u"Settings", u"Font", nullptr));
    EXPECT_EQ(Narrow(app->GetProfileString(u"Settings", u"Font", u"gone")), "gone");
    EXPECT_TRUE(app->WriteProfileString(u"Settings", nullptr, nullptr));
    // TabSize was not removed by name, so its absence shows that the whole section went.
    EXPECT_EQ(FileText(dir.Native("settings.ini")).find("TabSize"), std::string::npos);
}

TEST_F(AppProfileTest, BinaryEntriesThatAreNotBinaryDataAreRefused)
{
    // Valid text is pairs of letters from A to P. "A" is half a pair, Z lies past P, "ab" is lower
    // case, and "AAA!" has one good byte before the bad one, so a partly decoded result must be
    // dropped too.
    for (const char16_t* bad : {u"", u"A", u"AZ", u"ab", u"AAA!"}) {
        app->WriteProfileString(u"Layout", u"Bar", bad);
        // Both outputs start with junk, so the checks below prove that a refusal resets them. The
        // pointer is only compared, not followed.
        LPBYTE data = reinterpret_cast<LPBYTE>(1);
        UINT n = 99;
        EXPECT_FALSE(app->GetProfileBinary(u"Layout", u"Bar", &data, &n)) << vesk::Utf16ToUtf8(bad);
        EXPECT_EQ(data, nullptr);
        EXPECT_EQ(n, 0u);
    }
}

TEST_F(AppProfileTest, LongStringsAreReadWhole)
{
    // 10003 characters, with a different ending, so that a read through a small fixed buffer would
    // come back short.
    std::u16string longValue(10000, u'x');
    longValue += u"end";
    app->WriteProfileString(u"S", u"Long", longValue.c_str());
    EXPECT_EQ(app->GetProfileString(u"S", u"Long").GetLength(), static_cast<int>(longValue.size()));
}

TEST_F(AppProfileTest, UnderARegistryKeyTheProfileIsInTheRegistry)
{
    // This call replaces the INI path set in SetUp with the application's name, and the same
    // profile functions then use the registry.
    app->SetRegistryKey(u"VeskTests");
    EXPECT_EQ(Narrow(CString(app->m_pszProfileName)), "FrameworkTest");
    app->WriteProfileInt(u"Sec", u"Num", 77);
    app->WriteProfileString(u"Sec", u"Str", u"value");
    BYTE bytes[] = {1, 2, 3};
    app->WriteProfileBinary(u"Sec", u"Bin", bytes, 3);
    EXPECT_EQ(app->GetProfileInt(u"Sec", u"Num", 0), 77u);
    EXPECT_EQ(Narrow(app->GetProfileString(u"Sec", u"Str")), "value");
    LPBYTE data = nullptr;
    UINT n = 0;
    ASSERT_TRUE(app->GetProfileBinary(u"Sec", u"Bin", &data, &n));
    EXPECT_EQ(n, 3u);
    EXPECT_EQ(data[2], 3);
    delete[] data;
    // The values sit under Software\<key>\<application>\<section>.
    HKEY key = nullptr;
    ASSERT_EQ(::RegOpenKeyEx(HKEY_CURRENT_USER, u"Software\\VeskTests\\FrameworkTest\\Sec", 0, KEY_READ, &key),
              ERROR_SUCCESS);
    // size goes in as the room in v and comes back as the number of bytes stored.
    DWORD v = 0, type = 0, size = sizeof v;
    EXPECT_EQ(::RegQueryValueEx(key, u"Num", nullptr, &type, reinterpret_cast<LPBYTE>(&v), &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(v, 77u);
    ::RegCloseKey(key);
    // The test's whole key is removed, so that the next run starts without these values.
    HKEY software = nullptr;
    ::RegOpenKeyEx(HKEY_CURRENT_USER, u"Software", 0, KEY_WRITE, &software);
    ::RegDeleteTree(software, u"VeskTests");
    ::RegCloseKey(software);
    // Nothing went to the INI file.
    EXPECT_FALSE(std::filesystem::exists(dir.Native("settings.ini")));
}

TEST_F(AppProfileTest, CommandLineSwitchesAndFiles)
{
    // A real file whose name is also a switch name.
    std::ofstream(dir.Native("p")) << "x";
    const std::u16string existingSlashFile = dir.Path("p");
    struct Case {
        std::vector<std::u16string> args;
        int command;
        std::string file;
        BOOL embedded;
    };
    const Case cases[] = {
        {{}, CCommandLineInfo::FileNew, "", FALSE},
        {{u"a.txt"}, CCommandLineInfo::FileOpen, "a.txt", FALSE},
        {{u"-p", u"a.txt"}, CCommandLineInfo::FilePrint, "a.txt", FALSE},
        {{u"/p", u"a.txt"}, CCommandLineInfo::FilePrint, "a.txt", FALSE},
        {{u"-Embedding"}, CCommandLineInfo::FileNew, "", TRUE},
        {{u"/EMBEDDING"}, CCommandLineInfo::FileNew, "", TRUE},
        // An absolute path is a file, even one named like a switch.
        {{existingSlashFile}, CCommandLineInfo::FileOpen, vesk::Utf16ToUtf8(existingSlashFile), FALSE},
        // A '/' word that is no known switch is a file name.
        {{u"/home/u/x.txt"}, CCommandLineInfo::FileOpen, "/home/u/x.txt", FALSE},
        {{u"-Unregserver"}, CCommandLineInfo::AppUnregister, "", FALSE},
    };
    for (const Case& c : cases) {
        // The application is shared by all the cases, so the previous words must go first; info is
        // new in each round.
        app->m_arguments.clear();
        for (const auto& a : c.args) app->m_arguments.emplace_back(a.c_str());
        CCommandLineInfo info;
        app->ParseCommandLine(info);
        std::string label;
        for (const auto& a : c.args) label += vesk::Utf16ToUtf8(a) + " ";
        EXPECT_EQ(info.m_nShellCommand, c.command) << label;
        EXPECT_EQ(Narrow(info.m_strFileName), c.file) << label;
        EXPECT_EQ(info.m_bRunEmbedded, c.embedded) << label;
        EXPECT_EQ(info.m_bShowSplash, !c.embedded) << label;
    }
}

TEST_F(AppProfileTest, RecentFilesMoveToTheFrontAndSurviveInTheProfile)
{
    app->LoadStdProfileSettings(3);
    CRecentFileList* mru = app->m_pRecentFileList;
    ASSERT_NE(mru, nullptr);
    // The list holds three. After three additions it is three, two, one; ONE moves up to give ONE,
    // three, two; four then pushes out two. The match ignores case, and the newer spelling is
    // kept.
    app->AddToRecentFileList(u"/a/one.txt");
    app->AddToRecentFileList(u"/a/two.txt");
    app->AddToRecentFileList(u"/a/three.txt");
    app->AddToRecentFileList(u"/A/ONE.txt");  // the same file: moves up, no duplicate
    app->AddToRecentFileList(u"/a/four.txt");  // the oldest falls off
    EXPECT_EQ(Narrow((*mru)[0]), "/a/four.txt");
    EXPECT_EQ(Narrow((*mru)[1]), "/A/ONE.txt");
    EXPECT_EQ(Narrow((*mru)[2]), "/a/three.txt");
    app->SaveStdProfileSettings();
    const std::string ini = FileText(dir.Native("settings.ini"));
    EXPECT_NE(ini.find("[Recent File List]"), std::string::npos);
    EXPECT_NE(ini.find("File1=/a/four.txt"), std::string::npos) << ini;

    // A second list with the same section and entry format reads back what the first one saved.
    // Entry names count from 1 and indexes from 0, so again[2] is File3.
    CRecentFileList again(0, u"Recent File List", u"File%d", 3);
    again.ReadList();
    EXPECT_EQ(Narrow(again[2]), "/a/three.txt");
    // Removing the first entry moves the others up, which leaves the last slot empty.
    again.Remove(0);
    EXPECT_EQ(Narrow(again[0]), "/A/ONE.txt");
    EXPECT_TRUE(again[2].IsEmpty());
}

TEST_F(AppProfileTest, MessageBoxesGoThroughTheApplication)
{
    BoxAnswers answers({IDNO});
    EXPECT_EQ(AfxMessageBox(u"Really?", MB_YESNO), IDNO);
    ASSERT_EQ(answers.types.size(), 1u);
    // A box without an icon gets the one its buttons call for.
    EXPECT_EQ(answers.types[0] & MB_ICONMASK, static_cast<UINT>(MB_ICONQUESTION));
    EXPECT_EQ(AfxMessageBox(u"Fine"), IDOK);
}

TEST(MessageBoxDefaultTest, WithoutAHandlerTheLayersMessageBoxAsks)
{
    CTestApp app;
    std::u16string text, caption;
    UINT type = 0;
    // The hook writes to this test's locals by reference, so it has to be taken out before they
    // go. The strings are copied, as the pointers need not outlive the call.
    vesk::dialogs::test::SetMessageBoxHook([&](HWND, LPCWSTR t, LPCWSTR c, UINT ty) {
        text = t;
        caption = c;
        type = ty;
        return IDNO;
    });
    EXPECT_EQ(AfxMessageBox(u"Save it?", MB_YESNOCANCEL), IDNO);
    vesk::dialogs::test::SetMessageBoxHook(nullptr);
    EXPECT_EQ(text, u"Save it?");
    EXPECT_EQ(caption, u"FrameworkTest");  // the application's name
    // The mask leaves only the button set, since an icon may have been added to the type on the
    // way.
    EXPECT_EQ(type & MB_TYPEMASK, static_cast<UINT>(MB_YESNOCANCEL));
}
