// Opening and saving source documents: every encoding round-trips byte for
// byte, refusals and bad input give a message and lose nothing.
#include "editor/document/CSafeSaveFile.h"
#include "editor/document/CSourceDoc.h"
#include "editor/document/DocumentHooks.h"
#include "editor/document/TextEncoding.h"
#include "editor/lines/CLineData.h"
#include "editor/lines/LinePools.h"
#include "tests/editor/SourceDocFixture.h"

#include <random>

namespace {

using namespace std::string_literals;

// Writes each code unit low byte first, so U+4E2D becomes 2D 4E and a surrogate pair becomes four
// bytes. No byte order mark is added; cases that need one put it in front themselves.
std::string Utf16Le(const std::u16string& text)
{
    std::string out;
    for (char16_t ch : text) {
        out.push_back(char(ch & 0xFF));
        out.push_back(char(ch >> 8));
    }
    return out;
}

// The counterpart with the high byte first: U+4E2D becomes 4E 2D.
std::string Utf16Be(const std::u16string& text)
{
    std::string out;
    for (char16_t ch : text) {
        out.push_back(char(ch >> 8));
        out.push_back(char(ch & 0xFF));
    }
    return out;
}

// The text is taken by its stored length, so zero characters inside a line are compared too. A
// line that does not exist gives a marker text, which makes a comparison fail instead of reading
// through a null pointer.
std::u16string LineText(const CSourceDoc& doc, int line)
{
    const CLineData* record = doc.GetLine(line);
    return record ? std::u16string(record->m_pText, size_t(record->m_nLength)) : u"<none>";
}

struct RoundTrip {
    const char* name;
    std::string bytes;
    int recordedCodePage; // 0: none recorded for the file
    int documentCodePage; // what the document reads it as
    bool interactive;     // the character check on
    std::string saved;    // empty: the same bytes as read
};

} // namespace

TEST_F(SourceDocTest, EveryEncodingRoundTripsByteExact)
{
    const std::u16string crlf = u"first line\r\nsecond \u00e9\u4e2d\r\n";
    // The code page also tells whether the file starts with a byte order mark: 65001 and 65002 are
    // UTF-8 without and with one, 1200 and 1201 are UTF-16 with one, 65003 and 65004 are UTF-16
    // without. Where a literal is split after a hex escape, the split keeps a following letter
    // such as a from being read as another hex digit.
    const RoundTrip cases[] = {
        {"utf8", "h\xC3\xA9llo\r\nw\xC3\xB6rld \xE2\x82\xAC \xF0\x9F\x98\x80\r\n", 0, 65001, true, ""},
        {"utf8 bom", "\xEF\xBB\xBF" "a\nb\xC3\xA9\n", 0, 65002, true, ""},
        {"utf8 bom only", "\xEF\xBB\xBF", 0, 65002, true, ""},
        {"utf16le bom", "\xFF\xFE" + Utf16Le(crlf), 0, 1200, true, ""},
        {"utf16be bom", "\xFE\xFF" + Utf16Be(crlf), 0, 1201, true, ""},
        {"utf16le sniffed", Utf16Le(u"plain ascii text\r\nmore of it\r\n"), 0, 65003, true, ""},
        {"utf16be sniffed", Utf16Be(u"plain ascii text\r\nmore of it\r\n"), 0, 65004, true, ""},
        {"utf16le recorded", Utf16Le(u"\u00e9\u00e8\r\n\u4e2d"), 65003, 65003, true, ""},
        {"cp1252", "caf\xE9 \x80 \x9C\r\nna\xEFve\r\n", 1252, 1252, true, ""},
        {"cp932", "\x82\xA0\x82\xA2 abc\n\x93\xFA\x96\x7B\n", 932, 932, true, ""},
        {"cp936", "\xC4\xE3\xBA\xC3\r\n\xCA\xC0\xBD\xE7", 936, 936, true, ""},
        {"no final line end", "one\ntwo\nthree", 0, 65001, true, ""},
        {"cr only", "one\rtwo\rthree\r", 0, 65001, true, ""},
        {"empty lines", "\n\n\n", 0, 65001, true, ""},
        {"empty file", "", 0, 65001, true, ""},
        {"zero bytes kept unchecked", "a\0b\nc\0"s, 0, 65001, false, ""},
        // Each line keeps the line end it was read with.
        {"mixed ends", "a\r\nb\nc\rd\r\n", 0, 65001, true, ""},
        {"mixed ends utf16", "\xFF\xFE" + Utf16Le(u"a\nb\r\nc\rd"), 0, 1200, true, ""},
        {"lf cr pair", "a\n\rb\r\n", 0, 65001, true, ""},
    };
    for (const RoundTrip& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string in = Path("in.txt"), out = Path(std::string("out_") + c.name + ".txt");
        std::filesystem::remove(in);
        WriteBytes(in, c.bytes);
        // All cases share in.txt, and code pages are remembered by path. Without this reset the
        // 936 recorded for one case would still apply to the next, which expects 65001.
        SetFileCodePage(-1, CString(in.c_str()), false);
        if (c.recordedCodePage) SetFileCodePage(c.recordedCodePage, CString(in.c_str()), false);
        // Yes accepts the offer to read a file without a mark as UTF-16, which the sniffed cases
        // depend on.
        answers = {IDYES};
        CSourceDoc doc;
        // The case with zero bytes passes false here, because with the check on its zeros would be
        // replaced and the saved bytes would differ.
        ASSERT_TRUE(doc.OpenFile(CString(in.c_str()), c.interactive));
        EXPECT_EQ(doc.m_nCodePage, c.documentCodePage);
        EXPECT_FALSE(doc.m_bTextDiffersFromFile);
        // Saving under another name leaves the input alone, so the comparison below is between
        // bytes the document wrote and the bytes of the table.
        ASSERT_TRUE(doc.OnSaveDocument(CString(out.c_str())));
        EXPECT_EQ(ReadBytes(out), c.saved.empty() ? c.bytes : c.saved);
        // The new name remembers the code page the document was read in.
        int recorded = 0;
        GetFileCodePage(recorded, CString(out.c_str()));
        EXPECT_EQ(recorded, c.documentCodePage);
    }
}

// The first line end decides the document's type: CR, CR LF gives CR and an empty line between the
// two, while LF, CR counts as one line end of type LF. A line end at the very end of the file adds
// no empty line but is remembered in m_bEndsWithLineEnd. An empty file still has one line.
TEST_F(SourceDocTest, LinesAndLineEndsAreBuiltFromTheText)
{
    struct Case {
        const char* bytes;
        std::vector<std::u16string> lines;
        int lineEndType;
        bool endsWithLineEnd;
    } cases[] = {
        {"a\r\n", {u"a"}, LINE_END_CRLF, true},
        {"a\n\rb", {u"a", u"b"}, LINE_END_LF, false},
        {"a\r\r\nb", {u"a", u"", u"b"}, LINE_END_CR, false},
        {"", {u""}, LINE_END_LF, false}, // keeps the type it had
        {"x\ry\n", {u"x", u"y"}, LINE_END_CR, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        WriteBytes(Path("f.txt"), c.bytes);
        CSourceDoc doc;
        // Set before opening, because a file without any line end leaves the type as it was and
        // the empty case checks for that.
        doc.m_nLineEndType = LINE_END_LF;
        ASSERT_TRUE(doc.OpenFile(WidePath("f.txt"), true));
        ASSERT_EQ(doc.m_lines.GetLineCount(), int(c.lines.size()));
        for (size_t i = 0; i < c.lines.size(); ++i) EXPECT_EQ(LineText(doc, int(i)), c.lines[i]);
        EXPECT_EQ(doc.m_nLineEndType, c.lineEndType);
        EXPECT_EQ(bool(doc.m_bEndsWithLineEnd), c.endsWithLineEnd);
    }
}

TEST_F(SourceDocTest, Utf16QuestionAnsweredNoKeepsEveryByte)
{
    // No line ends: read as UTF-8 a CR, zero, LF would be two line ends.
    const std::string bytes = Utf16Le(u"abcdefghijkl");
    WriteBytes(Path("w.txt"), bytes);
    answers = {IDNO};
    CSourceDoc doc;
    // With false the zero bytes are not replaced. The 12 characters take 24 bytes, and read as
    // UTF-8 each byte, zero or not, becomes one character of the single line.
    ASSERT_TRUE(doc.OpenFile(WidePath("w.txt"), false));
    ASSERT_FALSE(boxes.empty());
    EXPECT_GE(boxes[0].Find(u"UTF-16LE"), 0);
    EXPECT_EQ(doc.m_nCodePage, 65001);
    // Read as UTF-8 the zero bytes are characters; nothing after the first
    // one is cut off, so the save gives the file back.
    EXPECT_EQ(doc.GetLine(0)->m_nLength, 24);
    ASSERT_TRUE(doc.OnSaveDocument(WidePath("w2.txt")));
    EXPECT_EQ(ReadBytes(Path("w2.txt")), bytes);
}

// The little-endian UTF-32 mark FF FE 00 00 begins with the UTF-16LE mark FF FE, so it has to be
// recognised before the shorter one. The refusal must also come before the document's present
// lines are given up.
TEST_F(SourceDocTest, Utf32IsRefusedAndTheDocumentKeepsItsText)
{
    WriteBytes(Path("ok.txt"), "kept\n");
    CSourceDoc doc;
    ASSERT_TRUE(doc.OpenFile(WidePath("ok.txt"), true));
    // The s suffix keeps the zero bytes; a plain literal turned into a string would end at the
    // first of them.
    for (const std::string& bytes : {"\xFF\xFE\0\0a\0\0\0"s, "\0\0\xFE\xFF\0\0\0a"s}) {
        WriteBytes(Path("u32.txt"), bytes);
        // Emptied for each file, so the count of one below belongs to this refusal alone.
        boxes.clear();
        EXPECT_FALSE(doc.OpenFile(WidePath("u32.txt"), true));
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], CString(u"UTF-32 files cannot be opened by this program"));
        EXPECT_EQ(LineText(doc, 0), u"kept");
    }
}

TEST_F(SourceDocTest, ZeroCharactersAreAllReplacedAndSavingAsksFirst)
{
    // With the control-character check off only zeros are replaced.
    const bool savedCheck = g_bCheckControlCharacters;
    g_bCheckControlCharacters = false;
    // Puts the global setting back when the test ends, also when a failed assertion leaves it
    // early; later tests would otherwise run with the check off.
    struct Restore {
        bool value;
        ~Restore() { g_bCheckControlCharacters = value; }
    } restore{savedCheck};
    std::string bytes = "start\n";
    for (int i = 0; i < 150; ++i) bytes += "x"s + '\0';
    bytes += "\nafter the zeros\n";
    WriteBytes(Path("z.txt"), bytes);
    static int outputLines;
    // Set in a statement of its own because the initialiser of a static runs just once, even if
    // the test is repeated in one process. It is static so that the lambda needs no capture.
    outputLines = 0;
    g_pfnWriteOutput = [](const CString&) { ++outputLines; };
    answers = {IDNO}; // x, 0, x, 0 looks like UTF-16LE: not this time
    CSourceDoc doc;
    ASSERT_TRUE(doc.OpenFile(WidePath("z.txt"), true));
    g_pfnWriteOutput = nullptr;
    // The 150 zeros are reported together in one output line, not one by one.
    EXPECT_EQ(outputLines, 1);
    ASSERT_EQ(doc.m_lines.GetLineCount(), 3);
    const std::u16string middle = LineText(doc, 1);
    // 150 pairs of x and zero make 300 characters: a zero is replaced in place by a dollar sign,
    // so neither the length nor the position of the other characters changes.
    EXPECT_EQ(middle.size(), 300u);
    EXPECT_EQ(std::count(middle.begin(), middle.end(), u'$'), 150);
    EXPECT_EQ(LineText(doc, 2), u"after the zeros");
    EXPECT_GE(doc.m_strLoadWarning.Find(u"contains null characters"), 0);
    // Find returns -1 for text that is absent, so this checks that the warning does not speak of a
    // truncated text.
    EXPECT_LT(doc.m_strLoadWarning.Find(u"truncated"), 0);
    EXPECT_TRUE(doc.m_bTextDiffersFromFile);

    answers = {IDNO};
    EXPECT_FALSE(doc.OnSaveDocument(WidePath("z.txt")));
    EXPECT_EQ(ReadBytes(Path("z.txt")), bytes);
    answers = {IDYES};
    ASSERT_TRUE(doc.OnSaveDocument(WidePath("z.txt")));
    // The content now differs from the old file but the size does not, since a dollar sign takes
    // one byte just as the zero did.
    EXPECT_EQ(ReadBytes(Path("z.txt")).size(), bytes.size());
    // After the save the file holds exactly the document's text, so the next save has nothing to
    // ask about.
    EXPECT_FALSE(doc.m_bTextDiffersFromFile);
}

TEST_F(SourceDocTest, InvalidBytesInEveryEncodingOpenAndLoseNothingUnasked)
{
    struct Case {
        const char* name;
        std::string bytes;
        int codePage;
    } cases[] = {
        {"utf8 bad lead", "ok\n\xFF\xFE\xFD tail\n", 65001},
        {"utf8 truncated sequence", "abc \xE2\x82", 65001},
        {"utf8 overlong", "\xC0\xAF slash\n", 65001},
        {"utf8 surrogate", "\xED\xA0\x80 x\n", 65001},
        {"utf8 bom then bad", "\xEF\xBB\xBF\x80\x80\n", 0},
        {"utf16le odd length", "\xFF\xFE" "a\0b\0c"s, 0},
        {"utf16be lone surrogate", "\xFE\xFF\xD8\x00\x00a"s, 0},
        {"cp932 lone lead", "\x82\n\x82\xA0", 932},
        {"cp936 lone lead", "ab\x81", 936},
        {"cp1252 undefined", "a\x81\x8D\x8F\x90\x9D", 1252},
    };
    // The fixed seed gives the same 65536 bytes in each run, so a failure can be repeated.
    std::mt19937 rng(7);
    std::string binary(65536, '\0');
    for (char& ch : binary) ch = char(rng());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Path("bad.txt");
        WriteBytes(path, c.bytes);
        // One path serves all the cases, so the code page of the case before has to be forgotten.
        // Cases with code page 0 then open with none recorded.
        SetFileCodePage(-1, CString(path.c_str()), false);
        if (c.codePage) SetFileCodePage(c.codePage, CString(path.c_str()), false);
        CSourceDoc doc;
        answers.clear();
        ASSERT_TRUE(doc.OpenFile(CString(path.c_str()), true));
        ASSERT_GE(doc.m_lines.GetLineCount(), 1);
        // Either the text is the file, or saving over it is put to the user.
        boxes.clear();
        answers = {IDNO};
        const BOOL saved = doc.OnSaveDocument(CString(path.c_str()));
        // Whether a byte sequence counts as lossy is left to the decoder, so both outcomes are
        // accepted. If the text differs, the save must ask, and No stops it; if not, the save goes
        // through. The file must hold its old bytes in both cases.
        if (doc.m_bTextDiffersFromFile) {
            EXPECT_FALSE(saved);
            EXPECT_TRUE(SawBoxContaining(u"was not read exactly"));
            EXPECT_FALSE(doc.m_strLoadWarning.IsEmpty());
        } else {
            EXPECT_TRUE(saved);
        }
        EXPECT_EQ(ReadBytes(path), c.bytes);
    }
    {
        SCOPED_TRACE("binary");
        WriteBytes(Path("bin.dat"), binary);
        CSourceDoc doc;
        answers = {IDNO};
        ASSERT_TRUE(doc.OpenFile(WidePath("bin.dat"), true));
        // The reply is set again for the save, so it does not matter whether opening already asked
        // something.
        answers = {IDNO};
        EXPECT_FALSE(doc.OnSaveDocument(WidePath("bin.dat")));
        EXPECT_EQ(ReadBytes(Path("bin.dat")), binary);
    }
}

// One document goes through all three failures after a successful open, so each round also shows
// that the refusals before it left the text whole.
TEST_F(SourceDocTest, FilesThatCannotBeReadGiveAMessage)
{
    CSourceDoc doc;
    WriteBytes(Path("kept.txt"), "kept\n");
    ASSERT_TRUE(doc.OpenFile(WidePath("kept.txt"), true));
    std::filesystem::create_directory(folder / "dir.txt");
    WriteBytes(Path("locked.txt"), "secret");
    std::filesystem::permissions(Path("locked.txt"), std::filesystem::perms::none);
    struct Case {
        const char* name;
        const char16_t* expected;
    } cases[] = {{"vanished.txt", u"No such file"}, {"dir.txt", u"not a file"}, {"locked.txt", u"Permission denied"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.name == std::string("locked.txt") && ::geteuid() == 0) continue; // root reads anything
        boxes.clear();
        EXPECT_FALSE(doc.OpenFile(WidePath(c.name), true));
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_GE(boxes[0].Find(u"srcdoc_"), 0) << "names the file";
        EXPECT_GE(boxes[0].Find(c.expected), 0);
        EXPECT_EQ(LineText(doc, 0), u"kept");
    }
}

TEST_F(SourceDocTest, UnrepresentableCharactersAreAskedAbout)
{
    WriteBytes(Path("l.txt"), "caf\xE9\n");
    SetFileCodePage(1252, WidePath("l.txt"), false);
    CSourceDoc doc;
    ASSERT_TRUE(doc.OpenFile(WidePath("l.txt"), true));
    CLineData* line = doc.GetLine(0);
    // Seven characters: the first five, up to the space, exist in code page 1252 and the last two
    // do not.
    static TCHAR wider[] = u"caf\u00e9 \u65e5\u672c";
    line->SetText(wider, 7, 4, nullptr, FALSE);
    doc.SetModifiedFlag(TRUE);
    answers = {IDNO};
    // The refused save must leave no trace: the old bytes stay on disk, the document stays
    // modified so that the change is not taken for saved, and l.txt is still the folder's one
    // entry.
    EXPECT_FALSE(doc.OnSaveDocument(WidePath("l.txt")));
    EXPECT_TRUE(SawBoxContaining(u"cannot be represented in code page 1252"));
    EXPECT_EQ(ReadBytes(Path("l.txt")), "caf\xE9\n");
    EXPECT_TRUE(doc.IsModified());
    EXPECT_TRUE(FolderEntries().size() == 1u) << "no temporary file left";
    answers = {IDYES};
    ASSERT_TRUE(doc.OnSaveDocument(WidePath("l.txt")));
    // The accented letter keeps its byte E9, and each of the two characters without a place in the
    // page becomes one question mark.
    EXPECT_EQ(ReadBytes(Path("l.txt")), "caf\xE9 ??\n");
}

TEST_F(SourceDocTest, ChangedCodePageIsRecordedAndUsedOnReload)
{
    WriteBytes(Path("c.txt"), "caf\xE9\n");
    CSourceDoc doc;
    ASSERT_TRUE(doc.OpenFile(WidePath("c.txt"), true));
    // ChangeCodePage is given just the page, so the file to read again comes from the document's
    // own path.
    doc.SetPathName(WidePath("c.txt"), FALSE);
    EXPECT_TRUE(doc.m_bTextDiffersFromFile) << "0xE9 alone is no UTF-8";
    answers = {IDYES};
    doc.ChangeCodePage(u"1252");
    EXPECT_EQ(doc.m_nCodePage, 1252);
    // The letter comes back because the bytes are decoded anew from the file. The text of the
    // first reading had already lost the E9.
    EXPECT_EQ(LineText(doc, 0), u"caf\u00e9");
    EXPECT_FALSE(doc.m_bTextDiffersFromFile);
    int recorded = 0;
    EXPECT_TRUE(GetFileCodePage(recorded, WidePath("c.txt")));
    EXPECT_EQ(recorded, 1252);
}

TEST(SourceDocEncoding, DetectUtf16NeedsAnEighthOfTheGroups)
{
    int codePage = 0;
    // Eight ASCII letters give 16 bytes, half of them zero. The zeros stand at odd offsets here
    // and at even offsets in the big-endian text below, which is what tells the two byte orders
    // apart.
    const std::string le = Utf16Le(u"abcdefgh");
    EXPECT_TRUE(DetectUtf16(le.size(), reinterpret_cast<const BYTE*>(le.data()), codePage));
    EXPECT_EQ(codePage, 65003);
    const std::string be = Utf16Be(u"abcdefgh");
    EXPECT_TRUE(DetectUtf16(be.size(), reinterpret_cast<const BYTE*>(be.data()), codePage));
    EXPECT_EQ(codePage, 65004);
    const std::string text = "plain text, no zeros";
    // The calls above left 65004 here; starting from 0 again shows that a failed detection does
    // not touch the result.
    codePage = 0;
    EXPECT_FALSE(DetectUtf16(text.size(), reinterpret_cast<const BYTE*>(text.data()), codePage));
    EXPECT_EQ(codePage, 0);
}

TEST(SourceDocEncoding, WrapMessageTextBreaksAtSpacesPastTheWidth)
{
    const CString wrapped = WrapMessageText(
        u"The file /a/rather/long/path/name.txt looks like it is encoded as a UTF-16LE file. Do you want to open it?");
    // Counted from 0, the spaces near the limit stand at 48, 51, 54 and 62. A break at 51 or 54
    // passes, one at the last space before 50 fails, and so does a text left unwrapped, where Find
    // gives -1.
    EXPECT_GE(wrapped.Find(u'\n'), 50);
    EXPECT_LT(wrapped.Find(u'\n'), 60);
}

// Decoding in pieces gives what decoding the whole gives, wherever the
// pieces break a character, valid or not.
TEST(SourceDocEncoding, PiecesDecodeLikeTheWhole)
{
    // The inputs mix valid characters of one to four bytes with cut sequences in the middle and at
    // the end. The UTF-16LE case has one byte too many, which leaves half a code unit over.
    const struct {
        int codePage;
        std::string bytes;
    } cases[] = {
        {65001, "ascii \xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 0123456789abcdef0123456789 \xC3\xA9\xC3\xA9"},
        {65001, "bad \xC3 \xE2\x82 \xF0\x9F\x98 \xFF \xC0\xAF \xED\xA0\x80 end\xE2\x82"},
        {65001, "\x80\x80\xC3"},
        {1200, Utf16Le(u"a\u00e9\U0001F600z") + "\x01"},
        {65004, Utf16Be(u"b\u4e2d\r\n")},
    };
    for (const auto& c : cases) {
        DecodedText whole;
        ASSERT_TRUE(DecodeBytes(c.codePage, reinterpret_cast<const BYTE*>(c.bytes.data()), c.bytes.size(), whole));
        const std::u16string expected(whole.text.get(), size_t(whole.length));
        for (size_t piece = 1; piece <= 20; ++piece) {
            SCOPED_TRACE(testing::Message() << c.codePage << " piece " << piece);
            StreamDecoder decoder;
            DecodedText out;
            ASSERT_TRUE(decoder.Begin(c.codePage, c.bytes.size(), out));
            // Holds the bytes that Feed has not used yet. The next piece is appended to them, so
            // with pieces of one byte the sequence E2 82 AC can still come together before it is
            // decoded.
            std::string pending;
            size_t at = 0;
            while (true) {
                pending += c.bytes.substr(at, piece);
                at += piece;
                // Tells the decoder that nothing follows. An E2 82 at the end is then a broken
                // sequence to be settled now, whereas earlier it might still be waiting for its
                // third byte.
                const bool last = at >= c.bytes.size();
                const size_t used =
                    decoder.Feed(reinterpret_cast<const BYTE*>(pending.data()), pending.size(), last);
                if (last) break;
                pending.erase(0, used);
            }
            decoder.Finish();
            EXPECT_EQ(std::u16string(out.text.get(), size_t(out.length)), expected);
            // The loss flag must agree as well, since a sequence wrongly judged at a break could
            // give a warning for a valid file or hide one for a damaged file.
            EXPECT_EQ(out.lossy, whole.lossy);
        }
    }
}

// Files are read in pieces of a megabyte: characters and line ends that
// straddle a piece's end come through whole.
TEST_F(SourceDocTest, CharactersAcrossReadPiecesRoundTrip)
{
    for (size_t offset = 0; offset < 4; ++offset) {
        SCOPED_TRACE(offset);
        // The four-byte character starts 2 + offset bytes before the end of the first megabyte.
        // Offsets 0 and 1 split it after two and three bytes, offset 2 ends it exactly at the
        // boundary, and offset 3 leaves CR as the last byte of one piece and LF as the first of
        // the next.
        std::string bytes(size_t(1 << 20) - 2 - offset, 'a');
        bytes += "\xF0\x9F\x98\x80\r\n\xE2\x82\xAC";
        bytes += std::string(1000, 'b') + "\r";
        WriteBytes(Path("big.txt"), bytes);
        CSourceDoc doc;
        ASSERT_TRUE(doc.OpenFile(WidePath("big.txt"), true));
        ASSERT_EQ(doc.m_lines.GetLineCount(), 2);
        EXPECT_EQ(doc.GetLine(0)->m_nLength, int((1 << 20) - offset)); // the a's and a surrogate pair
        EXPECT_EQ(LineText(doc, 1).substr(0, 2), u"\u20ACb");
        ASSERT_TRUE(doc.OnSaveDocument(WidePath("big_out.txt")));
        // EXPECT_TRUE on the comparison keeps a failure from printing two strings of a megabyte
        // each.
        EXPECT_TRUE(ReadBytes(Path("big_out.txt")) == bytes);
    }
}

// A single-byte code page is decoded piece by piece too: a character at a
// piece's end and a byte the page does not define in a later piece give the
// text and the warning that decoding the whole file at once gives.
TEST_F(SourceDocTest, SingleBytePagesDecodeAcrossReadPieces)
{
    struct Case {
        const char* name;
        int codePage;
        std::string tail;
        std::u16string firstEnd, second;
        bool lossy;
    } cases[] = {
        {"latin", 1252, "\xE9t\xE9\r\nna\xEFve\r\n", u"a\u00E9t\u00E9", u"na\u00EFve", false},
        // 0xAA has no character in the Greek page.
        {"undefined byte in a later piece", 1253, "\xE1\xE2\xE3\r\nx\xAAy\r\n", u"a\u03B1\u03B2\u03B3",
         u"x\uFFFDy", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One byte short of a megabyte, so the first byte of the tail is the last of the first
        // piece and the rest of the tail falls in the second.
        const std::string bytes = std::string(size_t(1 << 20) - 1, 'a') + c.tail;
        WriteBytes(Path("legacy.txt"), bytes);
        SetFileCodePage(c.codePage, WidePath("legacy.txt"), false);
        CSourceDoc doc;
        ASSERT_TRUE(doc.OpenFile(WidePath("legacy.txt"), true));
        EXPECT_EQ(doc.m_nCodePage, c.codePage);
        ASSERT_EQ(doc.m_lines.GetLineCount(), 2);
        // The 1048575 letters and the three characters before CR LF make 1048578, which is 2 to
        // the power of 20 plus 2.
        EXPECT_EQ(doc.GetLine(0)->m_nLength, (1 << 20) + 2);
        EXPECT_EQ(LineText(doc, 0).substr((1 << 20) - 2), c.firstEnd);
        // An undefined byte still takes one character, so x, that byte and y count as three. With
        // a lossy page the line is compared by length alone.
        EXPECT_EQ(LineText(doc, 1).size(), c.second.size());
        EXPECT_EQ(bool(doc.m_bTextDiffersFromFile), c.lossy);
        EXPECT_EQ(doc.m_strLoadWarning.IsEmpty(), !c.lossy);
        if (!c.lossy) {
            EXPECT_EQ(LineText(doc, 1), c.second);
            ASSERT_TRUE(doc.OnSaveDocument(WidePath("legacy_out.txt")));
            EXPECT_TRUE(ReadBytes(Path("legacy_out.txt")) == bytes);
        }
    }
}

// A gigabyte on one line (a sparse file, zero bytes but for its ends) opens
// as one line with every zero replaced; a file past what a line can hold is
// refused with a message.
TEST_F(SourceDocTest, HugeSingleLineFilesOpenOrAreRefusedCleanly)
{
    constexpr off_t kGigabyte = off_t(1) << 30;
    {
        std::ofstream out(Path("huge.txt"), std::ios::binary);
        out << "start";
        // Seeking past the written part leaves a gap that reads as zeros, and the three letters
        // written there bring the size to exactly a gigabyte. The block closes the stream, so the
        // size is final when it is checked.
        out.seekp(kGigabyte - 3);
        out << "end";
    }
    ASSERT_EQ(std::filesystem::file_size(Path("huge.txt")), uintmax_t(kGigabyte));
    {
        // The document has its own block because its text takes two bytes per character, about two
        // gigabytes here, which are released before the next file is opened.
        CSourceDoc doc;
        ASSERT_TRUE(doc.OpenFile(WidePath("huge.txt"), true));
        ASSERT_EQ(doc.m_lines.GetLineCount(), 1);
        const CLineData* line = doc.GetLine(0);
        ASSERT_EQ(line->m_nLength, int(kGigabyte));
        EXPECT_EQ(std::u16string(line->m_pText, 6), u"start$");
        EXPECT_EQ(std::u16string(line->m_pText + kGigabyte - 4, 4), u"$end");
        EXPECT_TRUE(doc.m_bTextDiffersFromFile) << "zeros were replaced: saving asks first";
    }
    // Three gigabytes are 3221225472 bytes, more than the 2147483647 that a 32-bit int can count.
    // The added part is again a gap of zeros.
    std::filesystem::resize_file(Path("huge.txt"), uintmax_t(3) << 30);
    CSourceDoc doc;
    WriteBytes(Path("kept.txt"), "kept");
    ASSERT_TRUE(doc.OpenFile(WidePath("kept.txt"), true));
    boxes.clear();
    EXPECT_FALSE(doc.OpenFile(WidePath("huge.txt"), true));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_GE(boxes[0].Find(u"too large"), 0);
    EXPECT_EQ(LineText(doc, 0), u"kept");
}

// A file of more lines than the memory holds records for is refused with a
// message, never a crash, and the document opens it once there is room.
TEST_F(SourceDocTest, MoreLinesThanMemoryHoldsAreRefusedWithAMessage)
{
    WriteBytes(Path("many.txt"), std::string(5000, '\n'));
    struct Limit {
        // Pooled records minus free ones are those in use, so the limit leaves room for the given
        // number of new records, however many earlier tests left in the pool. The destructor lifts
        // the limit with 0.
        explicit Limit(long records) { SetLineRecordLimit(CountPooledLineData() - CountFreeLineData() + records); }
        ~Limit() { SetLineRecordLimit(0); }
    };
    // Created before the limit is set, so the records it already holds count as in use and do not
    // reduce the room of 1000.
    CSourceDoc doc;
    {
        Limit limit(1000);
        EXPECT_FALSE(doc.OpenFile(WidePath("many.txt"), true));
    }
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_GE(boxes[0].Find(u"not enough memory"), 0);
    // The file needs 5000 records and runs out on the way. The lines built so far must not stay
    // behind: the document is back to the single line of an empty one, and the same object can
    // then load the file.
    EXPECT_EQ(doc.m_lines.GetLineCount(), 1);
    EXPECT_TRUE(doc.m_lines.CheckConsistency());
    ASSERT_TRUE(doc.OpenFile(WidePath("many.txt"), true));
    EXPECT_EQ(doc.m_lines.GetLineCount(), 5000);
}
