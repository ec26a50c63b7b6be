// The command line of a start: every switch, '-' and '/' forms, and what a
// second start hands to the running instance.
#include "app/shell/CEditorsCommandLineInfo.h"
#include "app/shell/GlobalObjects.h"
#include "app/shell/SingleInstance.h"
#include "tests/platform/base/TempTree.h"
#include "platform/mfc/CWinApp.h"

#include <string>
#include <vector>

namespace {

std::string U8(const CString& s) { return vesk::Utf16ToUtf8(s.View()); }


// Feeds the arguments through the framework's own ParseCommandLine, which passes them to info one
// by one. The list holds no program name. The application is local, so results survive only in
// info and in the globals that some switches set.
void Parse(const std::vector<std::u16string>& args, CEditorsCommandLineInfo& info)
{
    CWinApp app(u"CommandLineTest");
    for (const auto& a : args) app.m_arguments.emplace_back(a.c_str());
    app.ParseCommandLine(info);
}

// Some switches write to globals instead of the info object: -noindex clears g_bKernoEnabled and
// -inifile sets g_masterIniPath. Both are reset before and after each test.
class CommandLineTest : public TempTree {
protected:
    void SetUp() override
    {
        TempTree::SetUp();
        g_bKernoEnabled = 1;
        g_masterIniPath.Empty();
    }
    void TearDown() override
    {
        g_bKernoEnabled = 1;
        g_masterIniPath.Empty();
        TempTree::TearDown();
    }
};

} // namespace

TEST_F(CommandLineTest, SwitchesSetTheirMembers)
{
    struct Case {
        std::vector<std::u16string> args;
        // For row and column, -1 means that the switch was absent, while 0 means it was given
        // without a readable number, as in -row=abc.
        int row, column;
        const char* method;
        const char* parameter;
        int exec, activate, shell, splash;
    };
    const int New = CCommandLineInfo::FileNew, Open = CCommandLineInfo::FileOpen, None = CCommandLineInfo::FileNothing;
    // A file name turns the shell command from FileNew to FileOpen, wherever it stands among the
    // switches. With -exec the command becomes FileNothing and the splash screen is off;
    // -embedding and -automation also turn the splash off but keep FileNew. Switch names ignore
    // case, apart from the framework's "p".
    const Case cases[] = {
        {{u"file.txt", u"-row=10", u"-col=-3"}, 10, -3, "DoCommand", "", 0, 1, Open, 1},
        {{u"-row=10"}, 10, -1, "DoCommand", "", 0, 1, New, 1},
        {{u"-row=10", u"-col=-3", u"file.txt"}, 10, -3, "DoCommand", "", 0, 1, Open, 1},
        {{u"-row=abc"}, 0, -1, "DoCommand", "", 0, 1, New, 1},
        {{u"-row="}, 0, -1, "DoCommand", "", 0, 1, New, 1},
        {{u"-method=Run", u"-param=x y"}, -1, -1, "Run", "x y", 0, 1, New, 1},
        {{u"-methodRun"}, -1, -1, "DoCommand", "", 0, 1, New, 1},  // no '=': no switch
        {{u"-exec", u"tool.script"}, -1, -1, "DoCommand", "", 1, 1, None, 0},
        {{u"-noactivate", u"a.txt"}, -1, -1, "DoCommand", "", 0, 0, Open, 1},
        {{u"-embedding"}, -1, -1, "DoCommand", "", 0, 1, New, 0},
        {{u"-AUTOMATION"}, -1, -1, "DoCommand", "", 0, 1, New, 0},
        {{u"-UnRegServer"}, -1, -1, "DoCommand", "", 0, 1, CCommandLineInfo::AppUnregister, 1},
        {{u"-p", u"a.txt"}, -1, -1, "DoCommand", "", 0, 1, CCommandLineInfo::FilePrint, 1},
        {{u"-P", u"a.txt"}, -1, -1, "DoCommand", "", 0, 1, Open, 1},  // "p" is exact
    };
    for (const Case& c : cases) {
        // A new object for each case, as parsing only adds to what the members already hold.
        CEditorsCommandLineInfo info;
        Parse(c.args, info);
        const std::string what = vesk::Utf16ToUtf8(c.args.front());
        EXPECT_EQ(info.m_nRow, c.row) << what;
        EXPECT_EQ(info.m_nColumn, c.column) << what;
        EXPECT_EQ(U8(info.m_strMethod), c.method) << what;
        EXPECT_EQ(U8(info.m_strParameter), c.parameter) << what;
        EXPECT_EQ(info.m_bExec, c.exec) << what;
        EXPECT_EQ(info.m_bActivate, c.activate) << what;
        EXPECT_EQ(info.m_nShellCommand, c.shell) << what;
        EXPECT_EQ(info.m_bShowSplash, c.splash) << what;
    }
}

TEST_F(CommandLineTest, ASlashWordIsASwitchOnlyWhenNoSuchFileExists)
{
    CEditorsCommandLineInfo plain;
    // This works because the root folder holds no file called "noactivate"; the word is then taken
    // as the switch.
    Parse({u"/noactivate"}, plain);
    EXPECT_EQ(plain.m_bActivate, 0);
    EXPECT_TRUE(plain.m_strFileName.IsEmpty());

    // An absolute path is a file even when its name looks like a switch.
    MakeFile("exec", "x");
    CEditorsCommandLineInfo file;
    // The last part of the path spells a known switch, yet the file just made exists, so the whole
    // argument is kept as a file name and m_bExec stays 0.
    Parse({P("exec")}, file);
    EXPECT_EQ(file.m_bExec, 0);
    EXPECT_EQ(U8(file.m_strFileName), N("exec"));
    EXPECT_EQ(file.m_nShellCommand, CCommandLineInfo::FileOpen);

    // An unknown switch name stays a file name.
    CEditorsCommandLineInfo unknown;
    Parse({u"/usr/share/doc"}, unknown);
    EXPECT_EQ(U8(unknown.m_strFileName), "/usr/share/doc");
}

TEST_F(CommandLineTest, IndexSwitchesAndTheIniFileSwitch)
{
    CEditorsCommandLineInfo a;
    // The effect shows in the global alone; nothing in the info object needs checking.
    Parse({u"-noindex"}, a);
    EXPECT_EQ(g_bKernoEnabled, 0);

    MakeFile("other.ini", "[Workspace]\n");
    CEditorsCommandLineInfo b;
    // An ini file that does not exist is ignored and leaves the path empty, so the program can
    // still look for its usual master.ini.
    Parse({u"-inifile=" + P("missing.ini")}, b);
    EXPECT_TRUE(g_masterIniPath.IsEmpty());
    // The same info object is parsed again: the refused name before it does not block a good one.
    Parse({u"-inifile=" + P("other.ini")}, b);
    EXPECT_EQ(U8(g_masterIniPath), N("other.ini"));
}

TEST(HandOverRequest, OpenAndExecRequestsCarryTheCommandLine)
{
    CEditorsCommandLineInfo open;
    Parse({u"file.txt", u"-row=10", u"-col=-3"}, open);
    CString text;
    ASSERT_TRUE(BuildOpenRequest(open, text));
    // The row travels as given, but the negative column is sent as 0.
    EXPECT_EQ(U8(text), "[open(\"file.txt\",\"10\",\"0\")]");

    CEditorsCommandLineInfo plain;
    Parse({u"file.txt"}, plain);
    ASSERT_TRUE(BuildOpenRequest(plain, text));
    // Without -row and -col both members stay at -1, and the two arguments are left out rather
    // than sent as numbers.
    EXPECT_EQ(U8(text), "[open(\"file.txt\")]");

    CEditorsCommandLineInfo exec;
    // The switches stand before the file name here; the request puts the file first, then the
    // method and the parameter, whatever the order on the command line.
    Parse({u"-exec", u"-method=Run", u"-param=x", u"tool.script"}, exec);
    ASSERT_TRUE(BuildExecRequest(exec, text));
    EXPECT_EQ(U8(text), "[exec(\"tool.script\",\"Run\",\"x\",\"1\")]");
}

TEST(HandOverRequest, ALongRequestIsRefusedNeverCut)
{
    // "[open(\"" + name + "\")]" is 10 units; with the zero it must fit 520.
    CEditorsCommandLineInfo info;
    // 509 letters and the 10 fixed units make 519, and the closing zero brings it to 520, the
    // largest request that still fits.
    info.m_strFileName = CString(std::u16string(509, u'a').c_str());
    CString text;
    ASSERT_TRUE(BuildOpenRequest(info, text));
    EXPECT_EQ(text.GetLength(), kHandOverUnits - 1);
    // One more letter makes 520 units and 521 with the zero, so the request is refused as a whole;
    // a shortened name could open the wrong file.
    info.m_strFileName += u"a";
    EXPECT_FALSE(BuildOpenRequest(info, text));
    // text still held the previous request before the call. It is emptied on refusal, so a caller
    // who misses the result has nothing stale to send.
    EXPECT_TRUE(text.IsEmpty());

    info.m_strFileName = CString(std::u16string(2000, u'b').c_str());
    // Set by hand, as this info object never went through the parser.
    info.m_bExec = 1;
    EXPECT_FALSE(BuildExecRequest(info, text));
}

TEST(HandOverRequest, TheReceiverRefusesMalformedRecords)
{
    // Only points at the caller's buffer, which therefore has to outlive the record. The cast is
    // needed because lpData is not const; the literals behind it must not be written to.
    auto record = [](const void* data, DWORD bytes) {
        COPYDATASTRUCT cds{};
        cds.cbData = bytes;
        cds.lpData = const_cast<void*>(data);
        return cds;
    };
    const std::u16string good = u"[open(\"a.txt\")]";
    CString text;
    // cbData counts bytes: 15 units and the zero make 16 units, so 32 bytes.
    COPYDATASTRUCT ok = record(good.c_str(), static_cast<DWORD>((good.size() + 1) * 2));
    ASSERT_TRUE(ReadHandOverRequest(&ok, text));
    EXPECT_EQ(U8(text), "[open(\"a.txt\")]");

    // A sender may also use narrow text. sizeof includes the zero and gives 16 bytes, an even
    // number, so the length alone cannot tell this from wide text; the receiver has to look at the
    // content.
    const char ansi[] = "[open(\"b.txt\")]";
    COPYDATASTRUCT narrow = record(ansi, sizeof ansi);
    ASSERT_TRUE(ReadHandOverRequest(&narrow, text));
    EXPECT_EQ(U8(text), "[open(\"b.txt\")]");

    const std::u16string unterminated = u"[open(\"a.txt\")]";
    const std::u16string huge(kHandOverUnits + 10, u'x');
    // One zero and nothing else: correctly terminated and even in length, but with no request
    // inside.
    const std::u16string empty(1, u'\0');
    // Each record breaks one rule: no data, no bytes, half a unit, a missing zero, too many units,
    // or empty text. The terminator must lie within the counted bytes, even though the buffer here
    // happens to have one just behind them.
    const COPYDATASTRUCT bad[] = {
        record(nullptr, 0),
        record(good.c_str(), 0),
        record(good.c_str(), 7),                                                    // odd length
        record(unterminated.c_str(), static_cast<DWORD>(unterminated.size() * 2)),  // no zero
        record(huge.c_str(), static_cast<DWORD>((huge.size() + 1) * 2)),            // over the bound
        record(empty.c_str(), 2),
    };
    // The records are const and the receiver takes a plain pointer, so each is copied first.
    for (const COPYDATASTRUCT& cds : bad) {
        COPYDATASTRUCT copy = cds;
        EXPECT_FALSE(ReadHandOverRequest(&copy, text)) << cds.cbData;
        // text enters the loop holding the request read just before, so this also checks that a
        // refusal clears the output.
        EXPECT_TRUE(text.IsEmpty());
    }
}
