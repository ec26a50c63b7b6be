// SyntaxColors.bin: the scheme's fonts, colours and elements written and read
// back, older versions read, and damaged or newer files handled.
#include "editor/lines/CBookmark.h"
#include "editor/lines/CSyntaxColorItem.h"
#include "editor/lines/SyntaxColors.h"
#include "platform/base/collections.h"
#include "platform/gdi/SurfaceDC.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CFile.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <sys/resource.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

std::u16string Face(const WCHAR* face) { return std::u16string(face); }

// The copy checks no length, so a name may have at most LF_FACESIZE - 1 characters; the zeros
// filled in first then end it and leave nothing of a longer name.
void SetFace(WCHAR (&face)[LF_FACESIZE], const std::u16string& name)
{
    std::fill(std::begin(face), std::end(face), WCHAR(0));
    std::copy(name.begin(), name.end(), face);
}

// The scheme lives in globals, so every test starts from a cleared one and has a folder of its
// own. Reset between a save and a load stands for a program start: what is there afterwards comes
// from the defaults or the file.
class SyntaxColorsFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/vesk-colors-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        path = CString((folder / "SyntaxColors.bin").string().c_str());
        Reset();
    }
    void TearDown() override
    {
        // The replaced system colours go first, so that neither the Reset below nor the next test
        // runs with them.
        vesk::gdi::SetSysColorFunction(nullptr);
        Reset();
        fs::remove_all(folder);
    }
    static void Reset()
    {
        ClearSyntaxColors();
        InitSyntaxColorDefaults();
    }

    // Writes a file of the given content through an archive.
    template <class Body>
    void WriteArchive(Body body)
    {
        // The archive is declared after the file so that it is destroyed first, and Close hands
        // over its buffered bytes while the file is still open.
        CFile file(path, CFile::modeCreate | CFile::modeWrite);
        CArchive ar(&file, CArchive::store);
        body(ar);
        ar.Close();
    }

    fs::path folder;
    CString path;
};

TEST_F(SyntaxColorsFileTest, WrittenAndReadBackKeepsFontsColoursAndElements)
{
    EnsureBuiltinSyntaxColors();
    // The name has capitals but is found below as "java keywords": the map's key is in lower case,
    // while m_strName keeps this spelling.
    CSyntaxColorItem* item = GetSyntaxColor(4, u"Java Keywords", u"java\\keywords");
    item->m_color = 0x123456;
    item->m_nScriptable = 1;
    item->m_dwTypeBits = 0x4004;
    item->m_logFont.lfHeight = -17;
    item->m_logFont.lfItalic = 1;
    SetFace(item->m_logFont.lfFaceName, u"Item Face");
    FindSyntaxColor(u"comment")->m_color = 0x00AA00;
    g_editorLogFont.lfHeight = -15;
    g_editorLogFont.lfWeight = FW_BOLD;
    SetFace(g_printerLogFont.lfFaceName, u"Printer Face");
    SetFace(g_outputCharFormat.szFaceName, u"Output Face");
    g_outputCharFormat.dwEffects = 2;
    g_printerCharFormat.yHeight = 200;
    g_selectionTextColor = 0x0000FF;
    g_selectionBackColor = 0xFFFF00;
    SaveSyntaxColors(path);

    std::ifstream raw(folder / "SyntaxColors.bin", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(raw)), {});
    ASSERT_GT(bytes.size(), 4u);
    // The file begins with its version, 6, as a four-byte little-endian integer. The literal holds
    // zeros, so its length is passed; without it the string would end at the first one.
    EXPECT_EQ(bytes.substr(0, 4), std::string("\x06\0\0\0", 4));

    Reset();
    EXPECT_EQ(FindSyntaxColor(u"java keywords"), nullptr);
    LoadSyntaxColors(path);
    // Read from the file only: not asked for since start, until a lookup asks.
    void* stored = nullptr;
    ASSERT_TRUE(SyntaxColorMap().Lookup(u"java keywords", stored));
    EXPECT_EQ(static_cast<CSyntaxColorItem*>(stored)->m_nRegistered, 0);
    // The lookup by name returns the stored object itself and counts as asking for it:
    // m_nRegistered is 0 above and 1 below.
    CSyntaxColorItem* back = FindSyntaxColor(u"java keywords");
    EXPECT_EQ(back, stored);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->m_strName, CString(u"Java Keywords"));
    EXPECT_EQ(back->m_strDisplayName, CString(u"java\\keywords"));
    EXPECT_EQ(back->m_color, 0x123456u);
    EXPECT_EQ(back->m_nScriptable, 1);
    EXPECT_EQ(back->m_dwTypeBits, 0x4004u);
    EXPECT_EQ(back->m_logFont.lfHeight, -17);
    EXPECT_EQ(back->m_logFont.lfItalic, 1);
    EXPECT_EQ(Face(back->m_logFont.lfFaceName), u"Item Face");
    EXPECT_EQ(back->m_nRegistered, 1);
    EXPECT_EQ(FindSyntaxColor(u"comment")->m_color, 0x00AA00u);
    EXPECT_EQ(g_editorLogFont.lfHeight, -15);
    EXPECT_EQ(g_editorLogFont.lfWeight, FW_BOLD);
    EXPECT_EQ(Face(g_printerLogFont.lfFaceName), u"Printer Face");
    EXPECT_EQ(Face(g_outputCharFormat.szFaceName), u"Output Face");
    EXPECT_EQ(g_outputCharFormat.dwEffects, 2u);
    EXPECT_EQ(g_printerCharFormat.yHeight, 200);
    EXPECT_EQ(g_selectionTextColor, 0x0000FFu);
    EXPECT_EQ(g_selectionBackColor, 0xFFFF00u);
}

TEST_F(SyntaxColorsFileTest, NewerOrMissingFilesLeaveTheDefaults)
{
    WriteArchive([](CArchive& ar) {
        // One above the 6 that a save writes, so the load must stop at the version. If it read on,
        // the font behind it would show as a height of -40 instead of the default -12.
        ar << 7;
        LOGFONTW font{};
        font.lfHeight = -40;
        SerializeLogFont(ar, font);
    });
    LoadSyntaxColors(path);
    EXPECT_EQ(g_editorLogFont.lfHeight, -12);
    EXPECT_EQ(Face(g_editorLogFont.lfFaceName), u"Courier New");
    EXPECT_EQ(FindSyntaxColor(u"quoted string")->m_color, 0x0000FFu);
    EXPECT_EQ(FindSyntaxColor(u"background current line")->m_color, 0xFAFAC8u);
    Reset();
    LoadSyntaxColors(CString((folder / "none.bin").string().c_str()));
    EXPECT_NE(FindSyntaxColor(u"plain text"), nullptr);
}

TEST_F(SyntaxColorsFileTest, VersionTwoFileIsTranslated)
{
    WriteArchive([](CArchive& ar) {
        ar << 2;
        EditorCharFormat format{};
        format.dwMask = 0xE000000F;
        // In twips, twentieths of a point: 240 / 20 = 12 points, at 96 dots per inch 12 * 96 / 72
        // = 16 pixels. Hence the lfHeight of -16 below, negative as a character height.
        format.yHeight = 240;
        format.bPitchAndFamily = 0x31;
        SetFace(format.szFaceName, u"Old Face");
        SerializeCharFormat(ar, format, false);
        ar << 0 << 0x777777 << 0x777777; // selection colours stored equal
        // Each record has a version of its own, apart from the file's: type bits are written from
        // 2 on, a font from 4 on. No length is stored, so the fields must match what the load
        // reads, or the records behind them are read from the wrong place.
        auto record = [&](const char16_t* key, int version, const char16_t* name, int bits) {
            ar << CString(key) << version << CString(name) << CString(name) << 0x010203 << 0;
            if (version >= 2) ar << bits;
            if (version >= 4) {
                LOGFONTW font{};
                SetFace(font.lfFaceName, u"Record Face");
                SerializeLogFont(ar, font);
            }
        };
        record(u"old comment", 2, u"old comment", 0x10000);
        record(u"old keyword", 2, u"old keyword", 0);
        record(u"plain text", 2, u"plain text", 0);
        record(u"old reserved", 2, u"old reserved", 3840);
        record(u"background block", 4, u"background block", 0x200000);
        record(u"ancient", 1, u"ancient", 0);
        ar << CString();
    });
    LoadSyntaxColors(path);
    // Old type bits are translated: 0x10000 becomes 0x20000, 3840 (0xF00) becomes 2048 (0x800),
    // and 0 or no bits at all become 1, except for plain text, which keeps 0.
    EXPECT_EQ(FindSyntaxColor(u"old comment")->m_dwTypeBits, 0x20000u);
    EXPECT_EQ(FindSyntaxColor(u"old keyword")->m_dwTypeBits, 1u);
    EXPECT_EQ(FindSyntaxColor(u"plain text")->m_dwTypeBits, 0u);
    EXPECT_EQ(FindSyntaxColor(u"old reserved")->m_dwTypeBits, 2048u);
    EXPECT_EQ(FindSyntaxColor(u"ancient")->m_dwTypeBits, 1u);
    // Only the name is translated; the element is still found under its old key.
    EXPECT_EQ(FindSyntaxColor(u"background block")->m_strName, CString(u"background script block"));
    // Records without a font take the editor's, made from the character format.
    EXPECT_EQ(Face(FindSyntaxColor(u"old comment")->m_logFont.lfFaceName), u"Old Face");
    EXPECT_EQ(Face(FindSyntaxColor(u"background block")->m_logFont.lfFaceName), u"Record Face");
    EXPECT_EQ(g_editorLogFont.lfHeight, -16);
    EXPECT_EQ(Face(g_printerLogFont.lfFaceName), u"Old Face");
    EXPECT_EQ(g_printerCharFormat.yHeight, 240);
    // With equal colours selected text could not be read, so the load takes the inverted system
    // colours instead. The mask clears the top byte that ~ sets: black, 0x000000, gives 0xFFFFFF.
    EXPECT_EQ(g_selectionTextColor, ~vesk::gdi::SysColor(COLOR_WINDOWTEXT) & 0xFFFFFFu);
    EXPECT_EQ(g_selectionBackColor, ~vesk::gdi::SysColor(COLOR_WINDOW) & 0xFFFFFFu);
}

TEST_F(SyntaxColorsFileTest, DamagedFileKeepsWhatWasReadBeforeTheDamage)
{
    EnsureBuiltinSyntaxColors();
    CMapStringToPtr& map = SyntaxColorMap();
    // One colour on all elements serves as a marker: after the load, what has 0x0A0B0C was read
    // from the file.
    for (auto* pair = map.PGetFirstAssoc(); pair; pair = map.PGetNextAssoc(pair))
        static_cast<CSyntaxColorItem*>(pair->value)->m_color = 0x0A0B0C;
    SaveSyntaxColors(path);
    const auto size = fs::file_size(folder / "SyntaxColors.bin");
    // Cuts into the end of the element list, so the load runs out of bytes with earlier records
    // already read.
    fs::resize_file(folder / "SyntaxColors.bin", size - 30);
    Reset();
    LoadSyntaxColors(path);
    // The elements before the damage came back; the rest are made afresh.
    int read = 0;
    int made = 0;
    for (auto* pair = map.PGetFirstAssoc(); pair; pair = map.PGetNextAssoc(pair))
        (static_cast<CSyntaxColorItem*>(pair->value)->m_color == 0x0A0B0C ? read : made) += 1;
    EXPECT_GT(read, 10);
    EXPECT_GE(made, 1);
    EXPECT_NE(FindSyntaxColor(u"background bookmark"), nullptr);
    // A record of a version not known yet ends the reading there.
    Reset();
    WriteArchive([](CArchive& ar) {
        // The load cannot know how long a record of version 6 is, so it cannot skip it to reach
        // "never"; neither gets into the map.
        ar << 1 << CString(u"future") << 6 << CString(u"future");
        ar << CString(u"never") << 5;
    });
    LoadSyntaxColors(path);
    EXPECT_EQ(FindSyntaxColor(u"future"), nullptr);
    EXPECT_EQ(FindSyntaxColor(u"never"), nullptr);
}

TEST_F(SyntaxColorsFileTest, ChangedSystemTextColourReachesPlainText)
{
    EnsureBuiltinSyntaxColors();
    FindSyntaxColor(u"plain text")->m_color = 0x445566;
    SaveSyntaxColors(path);
    vesk::gdi::SetSysColorFunction([](int index) -> COLORREF { return index == COLOR_WINDOWTEXT ? 0x112233 : 0xFFFFFF; });
    Reset();
    // Set after Reset, so that the 0x112233 checked below must have been put there by the load.
    g_lastWindowTextColor = 0;
    LoadSyntaxColors(path);
    EXPECT_EQ(g_lastWindowTextColor, 0x112233u);
    EXPECT_EQ(g_editorCharFormat.crTextColor, 0x112233u);
    EXPECT_EQ(FindSyntaxColor(u"plain text")->m_color, 0x112233u);
}

TEST_F(SyntaxColorsFileTest, FailedSaveLeavesTheOldFileWhole)
{
    EnsureBuiltinSyntaxColors();
    SaveSyntaxColors(path);
    const fs::path file = folder / "SyntaxColors.bin";
    std::ifstream before(file, std::ios::binary);
    const std::string old((std::istreambuf_iterator<char>(before)), {});
    ASSERT_FALSE(old.empty());
    // The suffix keeps the fifty keys apart even in lower case: 0 gives "Aa", 25 "Za", 26 "Ab" and
    // 49 "Xb". Together they need far more than the 64 bytes of room left below.
    for (int i = 0; i < 50; ++i)
        GetSyntaxColor(1, CString(u"a long element name that makes the file grow ") + CString(char16_t(u'A' + i % 26)) +
                              CString(char16_t(u'a' + i / 26)), u"x");
    // Writes past this size fail, as on a full disk.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    // The limit lies above the old size, so that a save starts writing and fails part-way. Only
    // the soft limit is lowered, because it can be raised again up to the hard one.
    small.rlim_cur = old.size() + 64;
    setrlimit(RLIMIT_FSIZE, &small);
    SaveSyntaxColors(path);
    // The limit holds for the whole process, so it is lifted before anything else is written.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::ifstream after(file, std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(after)), {}), old);
    EXPECT_FALSE(fs::exists(folder / "SyntaxColors.bin.saving"));
    // With room again the save goes through.
    SaveSyntaxColors(path);
    EXPECT_GT(fs::file_size(file), old.size());
}

TEST_F(SyntaxColorsFileTest, BookmarkRecordRoundTrips)
{
    CBookmark ordinary(u"mark", 12, CBookmark::kOrdinary);
    CBookmark block(u"start", u"end", 3, 7, CBookmark::kBlockStart);
    block.m_nUseCount = 4;
    WriteArchive([&](CArchive& ar) {
        // Nothing separates the two records, so they must be read back in the same order, each
        // taking exactly the bytes it wrote.
        ordinary.Serialize(ar);
        block.Serialize(ar);
    });
    CFile file(path, CFile::modeRead);
    CArchive ar(&file, CArchive::load);
    CBookmark a, b;
    a.Serialize(ar);
    b.Serialize(ar);
    EXPECT_EQ(a.m_strName, CString(u"mark"));
    EXPECT_EQ(a.m_nKind, -1);
    EXPECT_EQ(a.m_nColumn, -1);
    EXPECT_EQ(a.m_nUseCount, 1);
    EXPECT_EQ(a.m_nLine, 12);
    EXPECT_EQ(b.m_strPartner, CString(u"end"));
    EXPECT_EQ(b.m_nKind, CBookmark::kBlockStart);
    EXPECT_EQ(b.m_nColumn, 7);
    EXPECT_EQ(b.m_nUseCount, 4);
}

} // namespace
