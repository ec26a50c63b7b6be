// The settings file: defaults of a missing file, the rules applied while
// reading, and what is written back at exit.
#include "app/shell/AppFolders.h"
#include "app/shell/AppSettings.h"
#include "app/shared/CodePages.h"
#include "app/shell/GlobalObjects.h"
#include "editor/document/CEditorsDoc.h"
#include "platform/base/codepage.h"
#include "platform/base/profile.h"
#include "tests/platform/base/TempTree.h"
#include "platform/base/utf.h"
#include "platform/base/wstring.h"
#include "platform/mfc/CWinApp.h"

#include <string>

namespace {

// Gives each test an application whose profile is settings.ini in a temporary tree. The file does
// not exist until a test makes it or SaveAppSettings writes it.
class SettingsTest : public TempTree {
protected:
    void SetUp() override
    {
        TempTree::SetUp();
        app_ = std::make_unique<CWinApp>(u"SettingsTest");
        // MFC frees this name together with the application, so it has to be a heap copy; the
        // string returned by P() is gone at the end of the statement.
        app_->m_pszProfileName = _wcsdup(P("settings.ini").c_str());
        // A global shared by all tests; 2 is the bottom position, the same style an unknown stored
        // value decodes to.
        g_mdiTabStyle = 2;
    }
    void TearDown() override
    {
        app_.reset();
        TempTree::TearDown();
    }
    // Reads the file directly, past the globals, to see what was really written. The odd default
    // is returned for a missing key, which sets "not written" apart from a stored 0.
    int Stored(const char16_t* section, const char16_t* key, int def = -12345)
    {
        return static_cast<int>(::GetPrivateProfileInt(section, key, def, P("settings.ini").c_str()));
    }
    std::unique_ptr<CWinApp> app_;
};

} // namespace

TEST(TabOrientation, StoredValuesMapToTabStyles)
{
    // A position code from 1 to 4 gives the Vertical and Bottom bits, and other codes fall back to
    // Bottom. A negative sign adds Multi. Magnitudes 6 and 8 are a position doubled for Split: -6
    // is 3 doubled, so Vertical and Bottom with Multi and Split. Magnitudes 2 and 3 are read as
    // plain positions, so -2 is Multi alone.
    constexpr DWORD Split = 0x1, Bottom = 0x2, Vertical = 0x80, Multi = 0x200;
    struct Case {
        int stored;
        DWORD style;
    } const cases[] = {
        {1, Vertical}, {2, 0}, {3, Vertical | Bottom}, {4, Bottom}, {0, Bottom}, {9, Bottom},
        {-2, Multi}, {-6, Vertical | Bottom | Multi | Split}, {-3, Vertical | Bottom | Multi},
        {-8, Bottom | Multi | Split},
    };
    for (const Case& c : cases) {
        // Reset for each case, so that no result can depend on the style left by an earlier one.
        g_mdiTabStyle = 2;
        EXPECT_EQ(DecodeTabOrientation(c.stored), c.style) << c.stored;
    }
    // Written back: the code of the position, negated for several rows and
    // doubled with the split option.
    EXPECT_EQ(EncodeTabOrientation(Vertical | Bottom), 3);
    EXPECT_EQ(EncodeTabOrientation(Vertical), 1);
    EXPECT_EQ(EncodeTabOrientation(0), 2);
    EXPECT_EQ(EncodeTabOrientation(Bottom), 4);
    // The reverse of decoding: Vertical with Bottom is 3, Split doubles it to 6, and Multi makes
    // it -6.
    EXPECT_EQ(EncodeTabOrientation(Vertical | Bottom | Multi | Split), -6);
    EXPECT_EQ(EncodeTabOrientation(Multi), -2);
    EXPECT_EQ(EncodeTabOrientation(Bottom | Split), 4);  // split needs several rows
}

TEST_F(SettingsTest, AMissingFileGivesTheDefaultsAndExitWritesThem)
{
    // No settings.ini exists yet, so each value checked below is a built-in default.
    LoadAppSettings(*app_);
    EXPECT_EQ(g_bShowLineNumbers, 1);
    EXPECT_EQ(g_bShowRuler, 0);
    EXPECT_EQ(g_bCodeFolding, 1);
    EXPECT_EQ(g_bSmartKeys, 1);
    EXPECT_EQ(g_bReloadWorkspace, 0);
    EXPECT_EQ(g_overlayCharOffset, 80);
    EXPECT_EQ(g_workerThreadPriority, -2);
    EXPECT_EQ(g_nReadOnlyUpdateInterval, 5000);
    EXPECT_EQ(g_autoExtendedScrollSpeed, 50);
    EXPECT_EQ(g_javaAddMethodFields, 0);
    EXPECT_EQ(g_javaAddClassFields, 1);
    EXPECT_EQ(g_bShowLocalLayoutTab, 0);
    EXPECT_EQ(g_nMaxCaptionAbbreviatedNameLength, 48);
    EXPECT_EQ(g_maxWindowMenuAbbreviatedNameLength, 32);
    // The default style is Bottom, which the save below writes as position code 4.
    EXPECT_EQ(g_mdiTabStyle, 0x2u);
    EXPECT_EQ(g_htmlSyntaxChecks[0], 1);
    EXPECT_EQ(g_htmlSyntaxChecks[1], 0);
    // Loading counts the start: a missing Count reads as 0 and becomes 1, and saving stores that
    // 1.
    EXPECT_EQ(g_runCount, 1);
    EXPECT_EQ(vesk::Utf16ToUtf8(g_classViewToolbarIndex.View()), "0");
    // 0 is the system's code page, settled at once and written back as its number.
    EXPECT_NE(g_defaultCodePage, 0);
    SaveAppSettings(*app_);
    EXPECT_EQ(Stored(u"Workspace", u"CodePage"), g_defaultCodePage);
    EXPECT_EQ(Stored(u"Preferences", u"ShowLineNumbers"), 1);
    EXPECT_EQ(Stored(u"Preferences", u"ShowRuler"), 0);
    EXPECT_EQ(Stored(u"Preferences", u"MDITabOrientation"), 4);
    EXPECT_EQ(Stored(u"Conversions", u"Count"), 1);
    EXPECT_EQ(Stored(u"CustomColors", u"15"), 0);
    EXPECT_EQ(Stored(u"HtmlSyntaxCheck", u"PropertyCreation"), 1);
    // Values that are only read are not written.
    EXPECT_EQ(Stored(u"Workspace", u"OverlayCharOffset"), -12345);
}

TEST_F(SettingsTest, WithoutAStoredBrowserTheDesktopsOpenerIsTheBrowser)
{
    // A missing key and a key stored empty mean different things: the first asks for the desktop's
    // opener, the second is a choice of no browser and must survive.
    struct Case {
        const char* what;
        std::string ini;
        std::string browser;
    };
    const Case cases[] = {
        {"no entry: the opener on the PATH", "[ApplicationDirectories]\n", "/xdg-open"},
        {"an entry stored empty stays empty", "[ApplicationDirectories]\nHTMLBrowser=\n", ""},
        {"a stored browser", "[ApplicationDirectories]\nHTMLBrowser=/opt/b/run\n", "/opt/b/run"},
    };
    for (const Case& c : cases) {
        MakeFile("settings.ini", c.ini);
        LoadAppSettings(*app_);
        const std::string browser = vesk::Utf16ToUtf8(g_htmlBrowserPath.GetString());
        // The folder on the PATH differs between machines, so only the ending is compared.
        // "/xdg-open" has 9 characters; a longer text that starts with a slash must have a folder
        // in front.
        if (c.browser == "/xdg-open")
            EXPECT_TRUE(browser.size() > 9 && browser.ends_with(c.browser) && browser[0] == '/') << browser;
        else
            EXPECT_EQ(browser, c.browser) << c.what;
    }
    // The path is a global and would otherwise reach the tests that follow.
    g_htmlBrowserPath.Empty();
}

TEST_F(SettingsTest, ReadingAppliesItsRules)
{
    // Nearly every entry here breaks a rule: a priority above the accepted values, a negative
    // speed, two spellings of one key, and a workspace that does not exist.
    MakeFile("settings.ini",
             "[Workspace]\nWorkerThreadPriority=1\nAutoExtendedScrollSpeed=-4\nJavaAddMethodFieldss=7\n"
             "JavaAddMethodFields=9\nMaxCaptionAbbreviatedNameLength=20\nReadOnlyUpdateInterval=2000\n"
             "[Preferences]\nReloadWorkspacePath=" + N("gone.pxv") + "\nMDITabOrientation=-6\nShowLineNumbers=0\nShowRuler=1\n"
             "[Conversions]\nCount=41\n");
    LoadAppSettings(*app_);
    // Both 1 here and -3 further down become 0, not the default of -2 that a missing key gives.
    EXPECT_EQ(g_workerThreadPriority, 0);
    // A negative speed is replaced by the default, 50.
    EXPECT_EQ(g_autoExtendedScrollSpeed, 50);
    EXPECT_EQ(g_javaAddMethodFields, 7);  // the first key wins
    EXPECT_TRUE(g_reloadWorkspacePath.IsEmpty());
    // 0x283 is Multi 0x200, Vertical 0x80, Bottom 0x2 and Split 0x1, the decoded form of -6.
    EXPECT_EQ(g_mdiTabStyle, 0x283u);
    EXPECT_EQ(g_runCount, 42);
    // Read where the documents' titles and read-only checks look.
    EXPECT_EQ(g_nMaxCaptionAbbreviatedNameLength, 20);
    EXPECT_EQ(g_nReadOnlyUpdateInterval, 2000);
    SaveAppSettings(*app_);
    EXPECT_EQ(Stored(u"Conversions", u"Count"), 42);
    EXPECT_EQ(Stored(u"Preferences", u"MDITabOrientation"), -6);
    EXPECT_EQ(Stored(u"Preferences", u"ShowLineNumbers"), 0);
    EXPECT_EQ(g_bShowRuler, 1);
    EXPECT_EQ(Stored(u"Preferences", u"ShowRuler"), 1);
    // Back to the default, since the global outlives this test.
    g_bShowRuler = 0;
    const std::string ini = Read("settings.ini");
    // The path of the missing workspace was cleared while loading, and saving writes it back
    // empty, so it is not tried at the next start.
    EXPECT_NE(ini.find("ReloadWorkspacePath=\n"), std::string::npos) << ini;

    MakeFile("settings.ini", "[Workspace]\nWorkerThreadPriority=-3\nJavaAddMethodFields=9\n");
    LoadAppSettings(*app_);
    EXPECT_EQ(g_workerThreadPriority, 0);
    EXPECT_EQ(g_javaAddMethodFields, 9);  // only read when the misspelt key is missing
}

TEST_F(SettingsTest, ACorruptFileKeepsItsReadableEntries)
{
    // Control characters, a section header without its bracket and bytes that are not UTF-8 stand
    // before the good sections; the reader has to get past them without losing what follows.
    std::string junk = "\x01\x02garbage without equals\n[Broken\nnot=closed\n\xff\xfe";
    // The explicit length keeps both zero bytes and the newline; built from the bare literal, the
    // string would end at the first zero.
    junk.append(std::string("\0\0\n", 3));
    junk.append("[Preferences]\nCodeFolding=0\n=novalue\n[Conversions]\nCount=abc\n");
    MakeFile("settings.ini", junk);
    LoadAppSettings(*app_);
    EXPECT_EQ(g_bCodeFolding, 0);
    // "abc" reads as 0, and counting this start makes it 1.
    EXPECT_EQ(g_runCount, 1);
    SaveAppSettings(*app_);
    LoadAppSettings(*app_);
    EXPECT_EQ(g_bCodeFolding, 0);
    // The first pass saved 1 over "abc", and the second load counts on to 2, so the damaged file
    // still takes changes and gives them back.
    EXPECT_EQ(g_runCount, 2);
}
