// The colour scheme's elements and the languages' keyword files.
#include "tests/editor/LineFakes.h"

#include "editor/lines/CSyntaxColorItem.h"
#include "editor/lines/ColorRange.h"
#include "editor/lines/KeywordFiles.h"
#include "editor/lines/SyntaxColors.h"
#include "editor/lines/TagScanContext.h"
#include "app/shell/AppFolders.h"
#include "editor/seams/EditorAppHooks.h"
#include "platform/base/collections.h"
#include "platform/gdi/SurfaceDC.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

CSyntaxColorItem* Lookup(CMapStringToPtr& map, LPCTSTR key)
{
    void* value = nullptr;
    return map.Lookup(key, value) ? static_cast<CSyntaxColorItem*>(value) : nullptr;
}

// The requested bits are matched as a whole value, not bit by bit: 0x12345 contains bit 1 yet gets
// the fallback, blue with no bits stored. More can be stored than was asked for: 1024 gives
// 0x3F80, and 0x4000 and 0x8000 both give 0xC000.
TEST(SyntaxColors, DefaultsByRequestedTypeBits)
{
    struct Case {
        DWORD requested;
        COLORREF color;
        DWORD stored;
    };
    const Case cases[] = {
        {1, 0xFF0000, 1},           {2, 0x000080, 2},           {64, 0x808080, 64},
        {1024, 0xFF0000, 0x3F80},   {0x8000, 0x0000FF, 0xC000}, {0x4000, 0x0000FF, 0xC000},
        {0x20000, 0x008000, 0x20000}, {0x40000000, 0xC8FFFF, 0x40000000},
        {0x80000000, 0xFAFAC8, 0x80000000}, {0x12345, 0xFF0000, 0},
    };
    for (const Case& c : cases) {
        // Neither starts at 0, so the 0 stored for the last case must have been written by the
        // call.
        COLORREF color = 1;
        DWORD stored = 1;
        DefaultSyntaxColor(c.requested, &color, &stored);
        EXPECT_EQ(color, c.color) << std::hex << c.requested;
        EXPECT_EQ(stored, c.stored) << std::hex << c.requested;
    }
    DWORD stored = 0;
    COLORREF color = 0;
    DefaultSyntaxColor(0x78000000, &color, &stored);
    EXPECT_EQ(color, vesk::gdi::SysColor(COLOR_WINDOW));
}

TEST(SyntaxColors, ElementsAreFoundByLowerCaseNameAndRegisteredWhenAskedFor)
{
    CSyntaxColorItem* made = GetSyntaxColor(0x8000, u"Test Quoted", u"first display");
    EXPECT_EQ(made->m_dwTypeBits, 0xC000u);
    EXPECT_EQ(made->m_nRegistered, 1);
    EXPECT_EQ(FindSyntaxColor(u"test quoted"), made);
    EXPECT_EQ(FindSyntaxColor(u"TEST QUOTED"), made);
    // Asking again keeps the element and takes the new display name.
    EXPECT_EQ(GetSyntaxColor(1, u"test quoted", u"second display"), made);
    EXPECT_EQ(made->m_strDisplayName, CString(u"second display"));
    // The 1 passed with the second call is ignored: an element that exists keeps its type bits.
    EXPECT_EQ(made->m_dwTypeBits, 0xC000u);
    EXPECT_EQ(FindSyntaxColor(u"no such element"), nullptr);

    EnsureBuiltinSyntaxColors();
    for (LPCTSTR name : {u"line numbers", u"plain text", u"comment", u"background window", u"background bookmark"})
        EXPECT_NE(FindSyntaxColor(name), nullptr) << std::u16string(name).size();
    EXPECT_EQ(FindSyntaxColor(u"$controls text")->m_strDisplayName, CString(u"controls text"));
    EXPECT_EQ(SyntaxPlainText(), FindSyntaxColor(u"plain text"));
}

// Keyword maps hold plain pointers to elements, so a map is registered to be corrected along with
// the scheme: replacing an element repoints its keywords, removing one drops them. A line's colour
// range holds such a pointer too, and it must stay usable in both cases.
TEST(SyntaxColors, ReplacedOrRemovedElementsLeaveNoKeywordPointingAtThem)
{
    CMapStringToPtr keywords;
    RegisterKeywordMap(&keywords);
    CSyntaxColorItem* old = GetSyntaxColor(1, u"replace me", u"replace me");
    keywords.SetAt(u"alpha", old);
    // A line coloured with the old element keeps a live element.
    CLineData* line = MakeLine(u"alpha");
    line->ColorRanges()->pColor = old;

    auto* fresh = new CSyntaxColorItem(u"replace me", u"replace me", 0x123456, 1);
    // An element made with new counts as not asked for; without this line
    // RemoveUnregisteredSyntaxColors below would take it away, and "alpha" with it.
    fresh->m_nRegistered = 1;
    SetSyntaxColor(fresh, u"Replace Me");
    EXPECT_EQ(FindSyntaxColor(u"replace me"), fresh);
    EXPECT_EQ(Lookup(keywords, u"alpha"), fresh);
    EXPECT_EQ(line->ColorRanges()->pColor->m_strName, CString(u"replace me"));

    // Elements nobody asked for (as read from the settings file) go when the
    // colour dialog opens; keywords that pointed at one lose their entry.
    auto* unasked = new CSyntaxColorItem(u"never asked", u"never asked", 0, 1);
    SetSyntaxColor(unasked, u"never asked");
    keywords.SetAt(u"beta", unasked);
    line->ColorRanges()->pColor = unasked;
    EXPECT_GE(RemoveUnregisteredSyntaxColors(), 1);
    EXPECT_EQ(FindSyntaxColor(u"never asked"), nullptr);
    EXPECT_EQ(Lookup(keywords, u"beta"), nullptr);
    EXPECT_EQ(Lookup(keywords, u"alpha"), fresh);
    // This name belongs to the removed element alone, so the element itself outlives its place in
    // the scheme while the line uses it.
    EXPECT_EQ(line->ColorRanges()->pColor->m_strName, CString(u"never asked"));
    line->Release();
    // The map is local, so it must be unregistered before it is destroyed.
    UnregisterKeywordMap(&keywords);
}

// Each test builds its own tools folder, to which g_toolsPath points. The hooks for running a
// script and opening a document only note the path they get; their lambdas capture nothing, so the
// notes are static and must be emptied after each test.
class KeywordFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/vesk-keywords-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        g_toolsPath = CString(root.string().c_str());
        g_pfnEditorRunDoCommand = [](const CString& path) {
            s_ran = path;
            return true;
        };
        g_pfnEditorOpenDocument = [](const CString& path) { s_opened = path; };
    }
    void TearDown() override
    {
        // Also runs after a test that never passed this map to LoadKeywordFiles, so the call must
        // accept a map it does not know.
        UnregisterKeywordMap(&keywords);
        fs::remove_all(root);
        s_ran = s_opened = CString();
    }

    void Write(const fs::path& relative, const std::string& bytes)
    {
        fs::create_directories((root / relative).parent_path());
        // Binary mode keeps line ends and control characters as given. The stream is a temporary,
        // closed at the end of the statement, so the bytes are in the file before a loader reads
        // it.
        std::ofstream(root / relative, std::ios::binary) << bytes;
    }

    fs::path root;
    CMapStringToPtr keywords;
    static inline CString s_ran;
    static inline CString s_opened;
};

TEST_F(KeywordFilesTest, EachFileIsOneElementWithCyclingTypeBits)
{
    // Control characters part the words and spaces do not, so "public  " keeps its two blanks. The
    // two spellings of class fold into one key.
    Write("Data/Keywords/lang1/a words.data", "Class\r\nclass\r\n\tpublic  \x01static\r\n");
    Write("Data/Keywords/lang1/b words.data", "if\nelse");
    Write("Data/Keywords/lang1/c reserved.data", "goto");
    LoadKeywordFiles(&keywords, u"lang1", false);
    CSyntaxColorItem* a = FindSyntaxColor(u"lang1 a words");
    CSyntaxColorItem* b = FindSyntaxColor(u"lang1 b words");
    CSyntaxColorItem* reserved = FindSyntaxColor(u"lang1 c reserved");
    ASSERT_TRUE(a && b && reserved);
    // Ordinary files in reverse listing order, reserved ones last.
    EXPECT_EQ(b->m_dwTypeBits, 1u);
    EXPECT_EQ(a->m_dwTypeBits, 2u);
    EXPECT_EQ(reserved->m_dwTypeBits, 4u);
    EXPECT_EQ(a->m_strDisplayName, CString(u"lang1\\a words"));
    // Three from a (class, public with its blanks, static), two from b (if, else) and goto from
    // the reserved file: 3 + 2 + 1 = 6.
    EXPECT_EQ(keywords.GetCount(), 6);
    EXPECT_EQ(Lookup(keywords, u"class"), a);
    EXPECT_EQ(Lookup(keywords, u"public  "), a);
    EXPECT_EQ(Lookup(keywords, u"static"), a);
    EXPECT_EQ(Lookup(keywords, u"else"), b);
    EXPECT_EQ(Lookup(keywords, u"goto"), reserved);
}

TEST_F(KeywordFilesTest, SeventhFileStartsTheBitsAgainAndCaseCanBeKept)
{
    for (char c = 'a'; c <= 'g'; ++c) Write(std::string("Data/Keywords/lang2/") + c + ".data", std::string(1, c) + "Word");
    Write("Data/Keywords/lang2/long.data", std::string(300, 'x') + "\nshort");
    LoadKeywordFiles(&keywords, u"lang2", true);
    // Reverse order: long, g, f, e, d, c, b, a get 1, 2, 4, 8, 16, 32, 1, 2.
    EXPECT_EQ(FindSyntaxColor(u"lang2 long")->m_dwTypeBits, 1u);
    EXPECT_EQ(FindSyntaxColor(u"lang2 c")->m_dwTypeBits, 32u);
    EXPECT_EQ(FindSyntaxColor(u"lang2 b")->m_dwTypeBits, 1u);
    EXPECT_NE(Lookup(keywords, u"aWord"), nullptr);
    EXPECT_EQ(Lookup(keywords, u"aword"), nullptr);
    // A word is cut after 259 characters: of the 300 the first 259 make the key, and the next line
    // is read as usual.
    EXPECT_NE(Lookup(keywords, std::u16string(259, u'x').c_str()), nullptr);
    EXPECT_NE(Lookup(keywords, u"short"), nullptr);
    // Missing folders and empty languages give nothing and no error.
    CMapStringToPtr none;
    LoadKeywordFiles(&none, u"no such language", false);
    LoadKeywordFiles(&none, u"", false);
    EXPECT_EQ(none.GetCount(), 0);
    UnregisterKeywordMap(&none);
}

TEST_F(KeywordFilesTest, HtmlTagNamesAndKeywordScripts)
{
    // Here a control character ends the name and the rest of the line is dropped, unlike in
    // keyword files. The empty line gives no entry, so three names remain.
    Write("Data/Keywords/html/html tags.data", "a\r\nBODY\r\n\r\ntd\x01junk\n");
    CMapStringToPtr tags;
    int handler = 0;
    LoadHtmlTagNames(&tags, &handler);
    EXPECT_EQ(tags.GetCount(), 3);
    void* value = nullptr;
    EXPECT_TRUE(tags.Lookup(u"td", value));
    EXPECT_EQ(value, &handler);

    // The display name leads to the files: lang3\words stands for the script folder lang3/words
    // and for the keyword file lang3/words.data.
    CSyntaxColorItem* element = GetSyntaxColor(1, u"lang3 words", u"lang3\\words");
    EXPECT_EQ(RunKeywordContextScript(u"for", element), 0);
    Write("EventHandlers/Keywords/lang3/words/onKeywordContext.script", "x");
    EXPECT_EQ(RunKeywordContextScript(u"for", element), 1);
    EXPECT_NE(s_ran.Find(u"onKeywordContext.script"), -1);
    // Both scripts exist from here on, and the one named after the keyword wins over the general
    // one.
    Write("EventHandlers/Keywords/lang3/words/onfor.script", "x");
    // Only letters, digits and white space of the keyword make the name.
    EXPECT_EQ(RunKeywordContextScript(u"f/../or", element), 1);
    EXPECT_NE(s_ran.Find(u"onfor.script"), -1);

    OpenKeywordFile(element);
    EXPECT_TRUE(s_opened.IsEmpty());
    Write("Data/Keywords/lang3/words.data", "k");
    OpenKeywordFile(element);
    EXPECT_NE(s_opened.Find(u"words.data"), -1);
}

// --- Colours set by a scan ----------------------------------------------------------

TEST(SetColorRange, ScansSplitAndMergeRanges)
{
    CSyntaxColorItem* kw = GetSyntaxColor(1, u"scan keyword", u"scan keyword");
    CSyntaxColorItem* str = GetSyntaxColor(0x8000, u"scan string", u"scan string");
    // Eleven characters: the string with its quotes takes columns 7 to 9, the semicolon column 10.
    CLineData* line = MakeLine(u"if (x) \"s\";");
    TagScanContext context;
    context.pLine = line;
    line->SetColorRange(0, &context, 2, kw);
    EXPECT_EQ(context.pPosition, line->m_pText + 2);
    EXPECT_EQ(context.nStartColumn, 0);
    line->SetColorRange(7, &context, 3, str);
    auto ranges = [&] {
        std::vector<std::pair<CSyntaxColorItem*, int>> out;
        for (ColorRange* r = line->ColorRanges(); r; r = r->pNext) out.emplace_back(r->pColor, r->nLength);
        return out;
    };
    using R = std::vector<std::pair<CSyntaxColorItem*, int>>;
    // Stretches not coloured become ranges of plain text, so the lengths add up to the line: 2 + 5
    // + 3 + 1 = 11.
    EXPECT_EQ(ranges(), (R{{kw, 2}, {SyntaxPlainText(), 5}, {str, 3}, {SyntaxPlainText(), 1}}));
    // Same element next to each other: one range.
    line->SetColorRange(2, &context, 5, kw);
    // The 5 plain characters from column 2 on become keyword and join the 2 before them: 2 + 5 =
    // 7.
    EXPECT_EQ(ranges(), (R{{kw, 7}, {str, 3}, {SyntaxPlainText(), 1}}));
    EXPECT_EQ(context.pRange, line->ColorRanges());
    // Past the end is clamped; outside the line nothing happens.
    line->SetColorRange(9, &context, 50, str);
    // From column 9 only 2 of the 50 characters asked for exist. The first is string already, so
    // that range grows from 3 to 4.
    EXPECT_EQ(ranges(), (R{{kw, 7}, {str, 4}}));
    // Column 11 is the first one past the end, so it counts as outside just like -1.
    line->SetColorRange(11, &context, 1, kw);
    line->SetColorRange(-1, &context, 1, kw);
    EXPECT_EQ(line->ColorRangeTotal(), 11);
    line->Release();
}

} // namespace
