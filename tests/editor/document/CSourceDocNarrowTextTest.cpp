// A file whose characters are all below 256 is held one byte per character:
// its lines read as the same text, save byte for byte and stay narrow while
// they are saved, searched or copied; one wide character makes the text wide.
#include "editor/document/CSourceDoc.h"
#include "editor/document/DocumentHooks.h"
#include "editor/document/TextEncoding.h"
#include "editor/lines/CLineData.h"
#include "editor/lines/TabText.h"
#include "editor/search/DocumentCharIterators.h"
#include "tests/editor/SourceDocFixture.h"

#include <cstring>

namespace {

using namespace std::string_literals;

// A line's text read without widening it.
std::u16string Held(const CLineData* line)
{
    std::u16string out(size_t(line->m_nLength), u'?');
    line->m_pText.CopyTo(out.data(), 0, out.size());
    return out;
}

// Whether every line is narrow (`narrow`) or every line is wide; empty lines
// hold no text and count as either.
::testing::AssertionResult AllLines(const CSourceDoc& doc, bool narrow)
{
    for (CLineData* line = doc.GetLine(0); line; line = line->NextInDocument())
        if (line->m_nLength > 0 && line->m_pText.IsNarrow() != narrow)
            return ::testing::AssertionFailure() << "line " << line->m_nLineNumber << " is "
                                                 << (narrow ? "wide" : "narrow");
    return ::testing::AssertionSuccess();
}

struct Restore {
    bool check = g_bCheckControlCharacters;
    TCHAR bad = g_chBadCharacter;
    bool convert = g_bOpenConversion;
    ~Restore()
    {
        g_bCheckControlCharacters = check;
        g_chBadCharacter = bad;
        g_bOpenConversion = convert;
    }
};

} // namespace

TEST_F(SourceDocTest, NarrowTextOpensAsTheSameLinesAndSavesByteForByte)
{
    const std::string piece(size_t(1) << 20, 'x'); // the read goes a mebibyte at a time
    // Past the first 128 characters, which are checked on their own.
    const std::string lead(200, 'a');
    const std::u16string wideLead(200, u'a');
    struct Case {
        const char* name;
        std::string bytes;
        int codePage; // recorded for the file; 0: the default (UTF-8)
        bool interactive;
        TCHAR bad;
        bool narrow;
        std::vector<std::u16string> lines;
        std::string saved; // empty: the bytes read
        bool convertTabs = false; // spaces become tabs as the file opens
    } cases[] = {
        {"ascii", "int a;\r\n\tint b;\n", 0, true, u'$', true, {u"int a;", u"\tint b;"}, ""},
        {"latin-1 in utf-8", "caf\xC3\xA9\r\n\xC3\xBF\xC2\x80", 0, false, u'$', true, {u"caf\u00e9", u"\u00ff\u0080"},
         ""},
        {"a wide character", "a\n\xE2\x82\xAC\n", 0, true, u'$', false, {u"a", u"\u20ac"}, ""},
        {"wide after the first piece", piece + "\n\xE4\xB8\xAD", 0, true, u'$', false,
         {std::u16string(piece.size(), u'x'), u"\u4e2d"}, ""},
        {"cp1252 accents", "na\xEFve\n", 1252, true, u'$', true, {u"na\u00efve"}, ""},
        {"cp1252 euro", "\x80\n", 1252, true, u'$', false, {u"\u20ac"}, ""},
        {"utf-16 of ascii", "\xFF\xFE" "a\0b\0\r\0\n\0"s, 0, true, u'$', true, {u"ab"}, ""},
        {"zeros replaced", lead + "\0q\0\n"s, 0, true, u'$', true, {wideLead + u"$q$"}, lead + "$q$\n"},
        {"zeros kept unchecked", "a\0b\n"s, 0, false, u'$', true, {u"a\0b"s}, ""},
        {"c1 control replaced", lead + "\xC2\x85" + "b", 0, true, u'$', true, {wideLead + u"$b"}, lead + "$b"},
        // The replacement cannot be held in a byte: the text is made wide.
        {"wide replacement", "a\0b"s, 0, true, u'\u2588', false, {u"a\u2588b"}, "a\xE2\x96\x88" "b"},
        // Lines made anew as they are built: the text is made wide first.
        {"tabs made of spaces", "        x\n", 0, true, u'$', false, {u"\t\tx"}, "\t\tx\n", true},
    };
    Restore restore;
    g_bCheckControlCharacters = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_chBadCharacter = c.bad;
        g_bOpenConversion = c.convertTabs;
        const std::string in = Path("in.txt"), out = Path("out.txt");
        std::filesystem::remove(in);
        WriteBytes(in, c.bytes);
        SetFileCodePage(-1, CString(in.c_str()), false);
        if (c.codePage) SetFileCodePage(c.codePage, CString(in.c_str()), false);
        answers = {IDYES, IDYES};
        CSourceDoc doc;
        ASSERT_TRUE(doc.OpenFile(CString(in.c_str()), c.interactive));
        EXPECT_TRUE(AllLines(doc, c.narrow));
        ASSERT_EQ(doc.m_lines.GetLineCount(), int(c.lines.size()));
        for (size_t i = 0; i < c.lines.size(); ++i) EXPECT_EQ(Held(doc.GetLine(int(i))), c.lines[i]) << i;
        answers = {IDYES, IDYES};
        ASSERT_TRUE(doc.OnSaveDocument(CString(out.c_str())));
        EXPECT_EQ(ReadBytes(out), c.saved.empty() ? c.bytes : c.saved);
        EXPECT_TRUE(AllLines(doc, c.narrow)) << "saving never widens";
    }
}

// An edit makes only its own line wide; a search and a copy over the whole
// document read the narrow lines as they are and see the edit.
TEST_F(SourceDocTest, AnEditWidensItsLineOnlyAndSearchesReadNarrowLines)
{
    WriteBytes(Path("f.txt"), "alpha \xC3\xA9\r\nbeta\r\ngamma\r\n");
    CSourceDoc doc;
    ASSERT_TRUE(doc.OpenFile(WidePath("f.txt"), true));
    ASSERT_TRUE(AllLines(doc, true));
    CLineData* beta = doc.GetLine(1);
    beta->InsertText(3, u"\u4e2d!!", 4, 4, nullptr, FALSE);
    EXPECT_FALSE(beta->m_pText.IsNarrow());
    EXPECT_TRUE(doc.GetLine(0)->m_pText.IsNarrow());
    EXPECT_TRUE(doc.GetLine(2)->m_pText.IsNarrow());

    const std::u16string whole = u"alpha \u00e9\nbeta\u4e2d!!\ngamma\n";
    std::u16string read;
    RegexSearchBudget* const noBudget = nullptr;
    DocLineIterator at(&doc, TextPosition {0, 0}, noBudget);
    const DocLineIterator end(&doc, TextPosition {3, 0}, noBudget);
    for (; at != end; ++at) read.push_back(char16_t(*at));
    EXPECT_EQ(read, whole);

    const std::unique_ptr<TCHAR[]> copied = doc.GetTextRange(TextPosition {0, 2}, TextPosition {2, 3}, nullptr);
    ASSERT_TRUE(copied);
    EXPECT_EQ(std::u16string(copied.get()), u"pha \u00e9\r\nbeta\u4e2d!!\r\ngam");
    EXPECT_TRUE(doc.GetLine(0)->m_pText.IsNarrow());
    EXPECT_TRUE(doc.GetLine(2)->m_pText.IsNarrow());

    ASSERT_TRUE(doc.OnSaveDocument(WidePath("out.txt")));
    EXPECT_EQ(ReadBytes(Path("out.txt")), "alpha \xC3\xA9\r\nbeta\xE4\xB8\xAD!!\r\ngamma\r\n");
    // Read as a pointer, a narrow line is widened and still reads the same.
    EXPECT_EQ(std::u16string(doc.GetLine(2)->m_pText), u"gamma");
    EXPECT_FALSE(doc.GetLine(2)->m_pText.IsNarrow());
}

// Fed in pieces cut anywhere, the narrow decoder gives the text the wide
// one gives, and turns wide at the first character past 255 wherever it is.
TEST_F(SourceDocTest, NarrowDecodingMatchesWideDecodingAtEveryCut)
{
    const std::string texts[] = {
        "plain ascii, then \xC3\xA9 and \xC3\xBF",
        "\xE2\x82\xAC first",
        "last \xF0\x9F\x98\x80",
        "bad \xFF byte and \xC3",
    };
    for (const std::string& bytes : texts) {
        DecodedText whole;
        ASSERT_TRUE(DecodeBytes(65001, reinterpret_cast<const BYTE*>(bytes.data()), bytes.size(), whole));
        const std::u16string expected(whole.text.get(), size_t(whole.length));
        bool wideExpected = false;
        for (char16_t ch : expected) wideExpected |= ch > 0xFF;
        for (size_t cut = 0; cut <= bytes.size(); ++cut) {
            SCOPED_TRACE(bytes + " cut at " + std::to_string(cut));
            DecodedText out;
            StreamDecoder decoder;
            ASSERT_TRUE(decoder.Begin(65001, bytes.size(), out, true));
            const auto* data = reinterpret_cast<const BYTE*>(bytes.data());
            const size_t used = decoder.Feed(data, cut, false);
            std::string rest(bytes.substr(used));
            decoder.Feed(reinterpret_cast<const BYTE*>(rest.data()), rest.size(), true);
            decoder.Finish();
            ASSERT_EQ(out.length, whole.length);
            EXPECT_EQ(out.lossy, whole.lossy);
            EXPECT_EQ(!out.narrow, wideExpected);
            std::u16string got;
            if (out.narrow) got.assign(out.narrow.get(), out.narrow.get() + out.length);
            else got.assign(out.text.get(), size_t(out.length));
            EXPECT_EQ(got, expected);
            EXPECT_EQ(out.narrow ? out.narrow[size_t(out.length)] : out.text[size_t(out.length)], 0);
        }
    }
}
