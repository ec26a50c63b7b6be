// The keyword lists, HTML tag lists, tips and images the installation ships:
// each reads without a fault through the program's own loaders, and a line of
// each language takes the colour element of the list its words come from.
#include "tests/languages/TagFixture.h"

#include "app/shell/AppFolders.h"
#include "editor/lines/KeywordFiles.h"
#include "platform/base/utf.h"
#include "platform/gdi/icon.h"
#include "platform/gdi/wingdi.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Checks the data files under res against what their readers need. Some tests read the raw bytes
// and test line length, characters and prefixes; others go through the program's loaders and look
// words up in the resulting maps, or colour a sample line and read back the element names. The
// fixture points the global tools path at res/Tools for the length of a test, so its loads must
// come after SetUp. Lists go either into the global maps the scanners read or into maps the
// fixture owns, and TearDown clears or unregisters both kinds.
const fs::path kRes = fs::path(VESK_SOURCE_DIR) / "res";
const fs::path kKeywords = kRes / "Tools" / "Data" / "Keywords";

// Binary mode keeps carriage returns and other bytes as they are on disk. A file that cannot be
// opened gives an empty string and no error, so callers notice it through their counts of words,
// tips or required entries.
std::string ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Splits at line feeds and drops one carriage return before each, so "a\r\n\r\nb\n" gives "a", ""
// and "b". Blank lines are kept, but a final line feed adds no extra entry.
std::vector<std::string> Lines(const std::string& bytes)
{
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(bytes);
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

CString Wide(const fs::path& path) { return CString(vesk::Utf8ToUtf16(path.string()).c_str()); }

// Null means the key is absent. The element is only pointed to, so callers must not delete it.
CSyntaxColorItem* Lookup(CMapStringToPtr& map, LPCTSTR key)
{
    void* value = nullptr;
    return map.Lookup(key, value) ? static_cast<CSyntaxColorItem*>(value) : nullptr;
}

// The program reads the shipped tools folder.
class ShippedToolsFolder : public TagTest {
protected:
    void SetUp() override
    {
        TagTest::SetUp();
        saved_ = g_toolsPath;
        // The loaders are given a language but no folder, so the global path has to be switched
        // before a test body loads anything.
        g_toolsPath = Wide(kRes / "Tools");
    }
    void TearDown() override
    {
        // These maps are globals that outlive the fixture; left filled, they would colour the
        // lines of later tests with the shipped words.
        for (CMapStringToPtr* map : loaded_) map->RemoveAll();
        // The maps in own_ are destroyed with the fixture object, so they are unregistered here,
        // while their addresses are still valid.
        for (auto& [language, map] : own_) UnregisterKeywordMap(&map);
        g_toolsPath = saved_;
    }
    // The language's shipped lists in the global map its views colour with.
    void Load(CMapStringToPtr& map, LPCTSTR language, bool caseSensitive)
    {
        // Emptied first, so that a word left by earlier code cannot stand in for one missing from
        // the shipped lists.
        map.RemoveAll();
        LoadKeywordFiles(&map, language, caseSensitive);
        loaded_.push_back(&map);
    }
    // The language's shipped lists in a map of the test's own.
    CMapStringToPtr& Own(const std::u16string& language, bool caseSensitive)
    {
        // Creates an empty map on first use. std::map does not move its nodes, so the reference
        // returned, and the address given to the loader, stay good when other languages are added.
        CMapStringToPtr& map = own_[language];
        // A filled map is not loaded again, so the first call for a language settles its case rule
        // for the rest of the test. A later call with the other flag gets the same map back.
        if (map.IsEmpty()) LoadKeywordFiles(&map, language.c_str(), caseSensitive);
        return map;
    }
    // The element that colours the whole word at the column, or "(mixed)".
    static std::string ElementOfWord(const CTagHost& host, int line, int column, int length)
    {
        const std::vector<CString> names = host.ElementsOf(line);
        // Five characters at column 3 need entries 3 to 7, so at least 8 names. The answers in
        // brackets are not element names, so they fail the caller's comparison and show why.
        if (column + length > static_cast<int>(names.size())) return "(past the line)";
        for (int i = column + 1; i < column + length; ++i)
            if (names[i] != names[column]) return "(mixed)";
        return vesk::Utf16ToUtf8(std::u16string(names[column].View()));
    }

private:
    CString saved_;
    std::vector<CMapStringToPtr*> loaded_;
    std::map<std::u16string, CMapStringToPtr> own_;
};

// Every list: readable keywords of at most 259 plain ASCII characters, no
// list empty, and every language folder giving one element per file.
TEST_F(ShippedToolsFolder, EveryKeywordListReadsWithinTheKeywordLimits)
{
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(kKeywords)) {
        if (!entry.is_regular_file()) continue;
        SCOPED_TRACE(entry.path().string());
        EXPECT_EQ(entry.path().extension(), ".data") << "the loaders read only .data files";
        ++files;
        const std::string bytes = ReadBytes(entry.path());
        int words = 0;
        for (const std::string& line : Lines(bytes)) {
            EXPECT_LE(line.size(), 259u) << line.substr(0, 40);
            EXPECT_EQ(line.find('\t'), std::string::npos) << "a tab ends a keyword: [" << line << "]";
            // The unsigned type matters: as a signed char, a byte such as 0xE9 would be negative
            // and be reported as a negative number. A tab fails here too; the check above only
            // gives it a clearer message.
            for (unsigned char c : line) EXPECT_TRUE(c >= 0x20 && c < 0x7F) << "byte " << int(c) << " in [" << line << "]";
            if (!line.empty()) ++words;
            EXPECT_FALSE(!line.empty() && (line.front() == ' ' || line.back() == ' '))
                << "[" << line << "]: a space belongs to the keyword";
        }
        // Blank lines are allowed, but a file holding nothing else fails, as does one that could
        // not be read.
        EXPECT_GT(words, 0);
    }
    // A lower bound on the files seen, so the loop above cannot pass merely because it had little
    // to check.
    EXPECT_GT(files, 20);

    for (const auto& folder : fs::directory_iterator(kKeywords)) {
        if (!folder.is_directory()) continue;
        const std::string language = folder.path().filename().string();
        SCOPED_TRACE(language);
        CMapStringToPtr& map = Own(vesk::Utf8ToUtf16(language), true);
        // Distinct pointers are counted, not words: the words of one list share one element, so a
        // folder with three files should give three pointers. Two lists sharing an element, or a
        // list whose words all ended up under another's, would make the count too small.
        std::set<CSyntaxColorItem*> elements;
        POSITION pos = map.GetStartPosition();
        // GetNextAssoc returns the current pair and moves pos on; pos becomes null after the last
        // pair, which ends the loop.
        while (pos) {
            CString key;
            void* value = nullptr;
            map.GetNextAssoc(pos, key, value);
            elements.insert(static_cast<CSyntaxColorItem*>(value));
        }
        int lists = 0;
        // Looks only at the folder itself, so files in a subfolder such as html/ExcludedTags do
        // not count as keyword lists.
        for (const auto& file : fs::directory_iterator(folder.path()))
            if (file.is_regular_file()) ++lists;
        EXPECT_EQ(static_cast<int>(elements.size()), lists);
    }
}

// Which list, and so which colour element, a word of each language belongs to.
TEST_F(ShippedToolsFolder, WordsBelongToTheElementOfTheirList)
{
    struct Case {
        const char16_t* language;
        bool caseSensitive;
        const char16_t* word;
        const char16_t* element; // null: the word is in none of the lists
    };
    // The words are written as the maps hold them. "String" and "string", or "dim" and "Dim",
    // differ in a case-sensitive map, while php and css, loaded without case, are asked in lower
    // case. HTML names keep their opening bracket, and closing tags the final one too. Rows for
    // the same language must agree on caseSensitive, because Own loads a language once.
    const Case cases[] = {
        {u"java", true, u"public", u"java keywords"},
        {u"java", true, u"class", u"java keywords"},
        {u"java", true, u"return", u"java keywords"},
        {u"java", true, u"strictfp", u"java keywords"},
        {u"java", true, u"var", u"java contextual keywords"},
        {u"java", true, u"record", u"java contextual keywords"},
        {u"java", true, u"yield", u"java contextual keywords"},
        {u"java", true, u"sealed", u"java contextual keywords"},
        {u"java", true, u"permits", u"java contextual keywords"},
        {u"java", true, u"String", u"java classes"},
        {u"java", true, u"StringBuilder", u"java classes"},
        {u"java", true, u"Override", u"java classes"},
        {u"java", true, u"string", nullptr},
        {u"javascript", true, u"function", u"javascript keywords"},
        {u"javascript", true, u"let", u"javascript keywords"},
        {u"javascript", true, u"JSON", u"javascript globals"},
        {u"javascript", true, u"interface", u"javascript reserved words"},
        {u"vbscript", true, u"dim", u"vbscript keywords"},
        {u"vbscript", true, u"msgbox", u"vbscript functions"},
        {u"vbscript", true, u"vbcrlf", u"vbscript constants"},
        {u"vbscript", true, u"Dim", nullptr},
        {u"csharp", true, u"namespace", u"csharp keywords"},
        {u"csharp", true, u"nameof", u"csharp contextual keywords"},
        {u"php", false, u"echo", u"php keywords"},
        {u"php", false, u"strlen", u"php functions"},
        {u"php", false, u"php_eol", u"php constants"},
        {u"css", false, u"background-color", u"css properties"},
        {u"css", false, u"@media", u"css at-rules"},
        {u"vrml", true, u"Transform", u"vrml nodes"},
        {u"vrml", true, u"DEF", u"vrml keywords"},
        {u"vrml", true, u"SFVec3f", u"vrml field types"},
        {u"tex", true, u"\\expandafter", u"tex primitives"},
        {u"tex", true, u"\\documentclass", u"tex macros"},
        {u"velocity", true, u"#foreach", u"velocity keywords"},
        {u"script", true, u"!!include", u"script tags"},
        {u"html", true, u"<TABLE", u"html html tags"},
        {u"html", true, u"</TABLE>", u"html html tags"},
        {u"html", true, u"<ARTICLE", u"html html tags"},
        {u"html", true, u"HREF", u"html attributes"},
        {u"html", true, u"<%", u"html server markers"},
        {u"html", true, u"<?", u"html server markers"},
        {u"html", true, u"<#list", u"html freemarker directives"},
        {u"html", true, u"</#list>", u"html freemarker directives"},
        {u"html", true, u"<@", u"html freemarker directives"},
        {u"html", true, u"</BR>", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(vesk::Utf16ToUtf8(std::u16string(c.language) + u": " + c.word));
        CMapStringToPtr& map = Own(c.language, c.caseSensitive);
        CSyntaxColorItem* element = Lookup(map, c.word);
        // Tested before the element's name is used, since these rows have no name to compare.
        if (!c.element) {
            EXPECT_EQ(element, nullptr);
            continue;
        }
        // Ends the test rather than going on, because the next line reads through the pointer.
        ASSERT_NE(element, nullptr);
        EXPECT_EQ(element->m_strName, CString(c.element));
    }
}

// A line of each language coloured the way the editor colours it, with the
// shipped lists in the maps the language's scanner reads.
TEST_F(ShippedToolsFolder, LinesOfEachLanguageTakeTheirListsColours)
{
    Load(g_javaKeywords, u"java", true);
    Load(g_javaScriptKeywords, u"javascript", true);
    Load(g_vbScriptKeywords, u"vbscript", true);
    // Page lines need more than this map: text inside STYLE, SCRIPT and the php marker is expected
    // in the colours of the css, javascript and php lists, so those are loaded as well.
    Load(g_htmlKeywords, u"html", true);
    Load(g_cssKeywords, u"css", false);
    Load(g_phpKeywords, u"php", false);
    Load(g_vrmlKeywords, u"vrml", true);
    // The same javascript lists go into a second map, the one for scripts inside VRML.
    Load(g_vrmlScriptKeywords, u"javascript", true);
    struct Case {
        const char* language;
        std::u16string line;
        const char16_t* word;
        const char* element;
    };
    // The vbscript words are in mixed case on purpose: the map holds "dim" and not "Dim", yet the
    // line must still be coloured. The "line comment" and "quoted string" rows expect elements
    // that come from no keyword list.
    const Case cases[] = {
        {"java", u"public class A { String s; var v = 1; }", u"public", "java keywords"},
        {"java", u"public class A { String s; var v = 1; }", u"class", "java keywords"},
        {"java", u"public class A { String s; var v = 1; }", u"String", "java classes"},
        {"java", u"public class A { String s; var v = 1; }", u"var", "java contextual keywords"},
        {"java", u"record Point(int x) { }", u"record", "java contextual keywords"},
        {"java", u"int f() { return 1; } // done", u"return", "java keywords"},
        {"java", u"int f() { return 1; } // done", u"// done", "line comment"},
        {"java", u"String s = \"text\";", u"\"text\"", "quoted string"},
        {"javascript", u"function f() { return JSON; }", u"function", "javascript keywords"},
        {"javascript", u"function f() { return JSON; }", u"JSON", "javascript globals"},
        {"vbscript", u"Dim x: x = MsgBox(vbCrLf)", u"Dim", "vbscript keywords"},
        {"vbscript", u"Dim x: x = MsgBox(vbCrLf)", u"MsgBox", "vbscript functions"},
        {"vbscript", u"Dim x: x = MsgBox(vbCrLf)", u"vbCrLf", "vbscript constants"},
        {"html", u"<TABLE BORDER=1><TR><TD>x</TD></TR></TABLE>", u"<TABLE", "html html tags"},
        {"html", u"<TABLE BORDER=1><TR><TD>x</TD></TR></TABLE>", u"BORDER", "html attributes"},
        {"html", u"<TABLE BORDER=1><TR><TD>x</TD></TR></TABLE>", u"</TABLE>", "html html tags"},
        {"html", u"<section class=\"a\"></section>", u"<section", "html html tags"},
        {"html", u"<#list items as i></#list>", u"<#list", "html freemarker directives"},
        {"html", u"<?php echo strlen($a); ?>", u"echo", "php keywords"},
        {"html", u"<?php echo strlen($a); ?>", u"strlen", "php functions"},
        {"html", u"<STYLE>p { color: red; }</STYLE>", u"color", "css properties"},
        {"html", u"<SCRIPT>var d = new Date();</SCRIPT>", u"Date", "javascript globals"},
        {"vrml", u"DEF Box1 Transform { }", u"Transform", "vrml nodes"},
        {"vrml", u"DEF Box1 Transform { }", u"DEF", "vrml keywords"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + ": " + vesk::Utf16ToUtf8(c.line));
        const std::string language = c.language;
        // Any language not named here falls through to an HTML page, so a row for a new language
        // needs its own branch.
        CLangTag* head = language == "java"         ? MakeJavaHeadTag()
                         : language == "javascript" ? MakeJavaScriptHeadTag()
                         : language == "vbscript"   ? MakeVBScriptHeadTag()
                         : language == "vrml"       ? MakeVrmlHeadTag()
                                                    : MakeHtmlPageTag(false, false, 0, u"", 0);
        auto host = Open(c.line, head);
        host->ColorAll();
        // Finds the first occurrence, so a row's word must not appear earlier in its line. The
        // index serves directly as the column: "Transform" in "DEF Box1 Transform { }" starts at 9
        // and covers 9 to 17.
        const size_t at = c.line.find(c.word);
        ASSERT_NE(at, std::u16string::npos);
        std::string element = ElementOfWord(*host, 0, static_cast<int>(at), static_cast<int>(std::u16string(c.word).size()));
        // Letter case is ignored in this comparison, unlike in the test above. The cast to
        // unsigned char keeps the argument within the range tolower accepts.
        for (char& ch : element) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        EXPECT_EQ(element, c.element) << vesk::Utf16ToUtf8(c.word);
    }
}

// The known tag names and the three excluded-tag lists: one entry per line,
// in the forms the HTML scanner compares ("<BR", "</P").
TEST_F(ShippedToolsFolder, HtmlTagNamesAndExcludedTagLists)
{
    CMapStringToPtr names;
    // Only the address is used, as a recognisable value for the loader to store with the names.
    int handler = 0;
    LoadHtmlTagNames(&names, &handler);
    void* value = nullptr;
    EXPECT_TRUE(names.Lookup(u"<TABLE", value));
    EXPECT_TRUE(names.Lookup(u"<VIDEO", value));
    // Here value holds what the "<VIDEO" lookup wrote, so this tests that the pointer passed in
    // was stored with that name.
    EXPECT_EQ(value, &handler);
    EXPECT_FALSE(names.Lookup(u"", value));

    struct List {
        const char* file;
        const char* prefix;
        std::set<std::string> mustHold;
    };
    // The required closing tags are P, LI, TD, TR and OPTION, and the opening tags of the same
    // five are required in ignoreOpen.data. The names required in open.data are elements that have
    // no closing tag in HTML.
    const List lists[] = {
        {"open.data", "<", {"<BR", "<IMG", "<INPUT", "<META", "<LINK", "<HR", "<WBR"}},
        {"close.data", "</", {"</P", "</LI", "</TD", "</TR", "</OPTION"}},
        {"ignoreOpen.data", "<", {"<P", "<LI", "<TD", "<TR", "<OPTION"}},
    };
    for (const List& list : lists) {
        SCOPED_TRACE(list.file);
        const std::vector<std::string> lines = Lines(ReadBytes(kKeywords / "html" / "ExcludedTags" / list.file));
        std::set<std::string> entries;
        for (const std::string& line : lines) {
            EXPECT_LE(line.size(), 260u);
            // Searching backwards from position 0 can match only at the start, so 0 means the line
            // begins with the prefix. A blank line fails, so these lists may not contain any.
            EXPECT_EQ(line.rfind(list.prefix, 0), 0u) << line;
            EXPECT_EQ(line.find('>'), std::string::npos) << line;
            entries.insert(line);
        }
        for (const std::string& must : list.mustHold) EXPECT_TRUE(entries.count(must)) << must;
    }
}

// The tips file: lines of at most 999 characters of plain text, comments
// and blank lines marked as the dialog skips them, and tips left to show.
TEST(ShippedFiles, TipsFileHoldsTipsTheDialogCanShow)
{
    const std::string bytes = ReadBytes(kRes / "Documents" / "Ide" / "_tips.info");
    int tips = 0;
    for (const std::string& line : Lines(bytes)) {
        EXPECT_LE(line.size(), 999u);
        for (unsigned char c : line) EXPECT_TRUE(c >= 0x20 && c < 0x7F) << "byte " << int(c);
        // Skipped only after the checks above, so comment lines must keep to the same length and
        // characters as tips.
        if (line.empty() || line[0] == ';' || line[0] == ' ' || line[0] == '\t') continue;
        ++tips;
    }
    EXPECT_GE(tips, 10);
}

// Every image file the program loads by path reads through the layer's image
// loader, as a bitmap of a sensible size.
TEST(ShippedFiles, EveryImageLoadsThroughTheImageLoader)
{
    std::vector<fs::path> images;
    for (const auto& entry : fs::recursive_directory_iterator(kRes))
        if (entry.is_regular_file() && (entry.path().extension() == ".png" || entry.path().extension() == ".bmp"))
            images.push_back(entry.path());
    // Stops here if the search found too little, since the loop would otherwise pass with hardly
    // anything tested.
    ASSERT_GT(images.size(), 10u);
    for (const fs::path& path : images) {
        SCOPED_TRACE(path.string());
        // The file name alone decides the type, and with a capital C: a cursor image named without
        // "Cursor" would be loaded and measured as a bitmap.
        const bool cursor = path.filename().string().find("Cursor") != std::string::npos;
        const UINT type = cursor ? IMAGE_CURSOR : IMAGE_BITMAP;
        HANDLE image = LoadImage(nullptr, Wide(path), type, 0, 0, LR_LOADFROMFILE);
        ASSERT_NE(image, nullptr);
        // A cursor handle does not describe itself as a BITMAP, so only bitmaps are measured. The
        // two kinds also need different calls to release them.
        if (!cursor) {
            BITMAP info{};
            ASSERT_NE(GetObject(image, sizeof info, &info), 0);
            EXPECT_GT(info.bmWidth, 0);
            // A strip of 39 pictures fits at up to 26 pixels each, 39 * 26 = 1014; at 27 it would
            // be 1053 and fail.
            EXPECT_LE(info.bmWidth, 1024);  // image strips: 39 pictures of 16 pixels and more
            EXPECT_GT(info.bmHeight, 0);
            DeleteObject(image);
        } else {
            DestroyCursor(static_cast<HCURSOR>(image));
        }
    }
}

} // namespace
