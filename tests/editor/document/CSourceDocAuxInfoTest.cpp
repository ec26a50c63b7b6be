// The auxiliary state of source documents: bookmarks, folds and properties
// kept between sessions in the AuxInfo folder, and bookmarks of closed files.
#include "app/shell/AppFolders.h"
#include "editor/document/AuxInfo.h"
#include "editor/document/CSourceDoc.h"
#include "editor/lines/CBookmark.h"
#include "editor/lines/CLineData.h"
#include "platform/base/collections.h"
#include "platform/base/utf.h"
#include "platform/com/oleauto.h"
#include "tests/editor/SourceDocFixture.h"

#include <algorithm>
#include <vector>

using namespace std::string_literals;

namespace {

class AuxInfoTest : public SourceDocTest {
protected:
    void SetUp() override
    {
        SourceDocTest::SetUp();
        savedDataPath = g_dataPath;
        g_dataPath = CString((folder / "data").string().c_str());
        LoadAuxInfoMap();
    }
    void TearDown() override
    {
        SaveAuxInfoMap();
        g_dataPath = savedDataPath;
        SourceDocTest::TearDown();
    }
    // A document on the file, opened as the program opens one.
    CSourceDoc* Open(const std::string& name)
    {
        auto* doc = new CSourceDoc;
        if (!doc->OpenFile(WidePath(name), true)) {
            delete doc;
            return nullptr;
        }
        doc->SetPathName(WidePath(name), FALSE);
        return doc;
    }
    // A session ends and the next begins: the map goes through AuxInfo.bin.
    static void Restart()
    {
        SaveAuxInfoMap();
        LoadAuxInfoMap();
    }
    std::string AuxPath(const char* name) const { return (folder / "data" / "AuxInfo" / name).string(); }
    bool AuxExists(const char* name) const { return std::filesystem::exists(AuxPath(name)); }
    static std::string Lines(int count)
    {
        std::string text;
        for (int i = 0; i < count; ++i) text += "line " + std::to_string(i) + "\n";
        return text;
    }

    CString savedDataPath;
};

} // namespace

TEST_F(AuxInfoTest, MarksFoldsAndPropertiesSurviveCloseAndReopen)
{
    WriteBytes(Path("Main.java"), Lines(8));
    CSourceDoc* doc = Open("Main.java");
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->PlaceBookmark(new CBookmark(u"mark", 2, CBookmark::kOrdinary)), 1);
    EXPECT_EQ(doc->PlaceBookmark(new CBookmark(u"bp", 1, CBookmark::kBreakpoint)), 1);
    ASSERT_EQ(doc->CheckNewBlock(4, 0, 5, 2), 1);
    EXPECT_EQ(doc->PlaceBookmark(new CBookmark(u"b1", u"b1end", 4, 0, CBookmark::kBlockStart)), 1);
    EXPECT_EQ(doc->PlaceBookmark(new CBookmark(u"b1end", u"b1", 5, 2, CBookmark::kBlockEnd)), 1);
    // Lines 4 to 6 become children of line 3, folded.
    doc->m_lines.DemoteLines(3, 6);
    doc->m_lines.FoldRow(3);
    ASSERT_EQ(doc->m_lines.GetCount(), 5);
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_I4;
    value.lVal = 42;
    doc->SetPropertyValue(u"answer", value);
    ASSERT_TRUE(doc->OnSaveDocument(WidePath("Main.java")));
    doc->OnCloseDocument(); // deletes the document

    EXPECT_TRUE(AuxExists("Main1.marks"));
    EXPECT_TRUE(AuxExists("Main1.lines"));
    EXPECT_TRUE(AuxExists("Main1.prop"));
    Restart();

    doc = Open("Main.java");
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->GetBookmarkLine(u"mark"), 2);
    EXPECT_EQ(doc->GetBookmarkLine(u"bp"), -1) << "breakpoints are not kept";
    EXPECT_EQ(doc->GetBlockCount(), 1);
    EXPECT_EQ(doc->GetBookmarkCount(), 1);
    CBookmark* start = doc->FindBlockAt(5, 0);
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->m_strName, CString(u"b1"));
    EXPECT_EQ(doc->m_lines.GetCount(), 5) << "the fold is shown folded";
    EXPECT_EQ(doc->GetLine(5)->m_pParent, doc->GetLine(3));
    EXPECT_TRUE(doc->m_lines.CheckConsistency());
    VARIANT read;
    VariantInit(&read);
    ASSERT_TRUE(doc->GetPropertyValue(u"answer", read));
    EXPECT_EQ(read.vt, VT_I4);
    EXPECT_EQ(read.lVal, 42);
    EXPECT_FALSE(doc->IsModified());
    doc->OnCloseDocument();
}

TEST_F(AuxInfoTest, FilesAreWrittenOnlyWhenThereIsStateToKeep)
{
    std::filesystem::create_directories(folder / "a");
    std::filesystem::create_directories(folder / "b");
    WriteBytes(Path("a/x.txt"), Lines(3));
    WriteBytes(Path("b/x.txt"), Lines(3));

    // Nothing to keep: no files.
    CSourceDoc* doc = Open("a/x.txt");
    ASSERT_NE(doc, nullptr);
    doc->OnCloseDocument();
    EXPECT_FALSE(AuxExists("x1.marks"));
    EXPECT_FALSE(AuxExists("x1.lines"));

    // Two files of one name in two folders get two numbers, even while
    // neither file has been written yet.
    CSourceDoc* first = Open("a/x.txt");
    CSourceDoc* second = Open("b/x.txt");
    CString firstName, secondName;
    ASSERT_TRUE(FindAuxFile(u".marks", first->GetPathName(), firstName, true));
    ASSERT_TRUE(FindAuxFile(u".marks", second->GetPathName(), secondName, true));
    EXPECT_TRUE(firstName.Right(8) == CString(u"x1.marks"));
    EXPECT_TRUE(secondName.Right(8) == CString(u"x2.marks"));
    first->PlaceBookmark(new CBookmark(u"m", 1, CBookmark::kOrdinary));
    first->OnCloseDocument();
    second->OnCloseDocument();
    EXPECT_TRUE(AuxExists("x1.marks"));

    // The last bookmark removed: the file keeps only version and terminator.
    doc = Open("a/x.txt");
    EXPECT_EQ(doc->GetBookmarkLine(u"m"), 1);
    doc->RemoveBookmark(u"m");
    doc->OnCloseDocument();
    const std::string marks = ReadBytes(AuxPath("x1.marks"));
    EXPECT_EQ(marks.substr(0, 4), std::string("\x01\0\0\0", 4));
    EXPECT_LT(marks.size(), 40u);
    doc = Open("a/x.txt");
    EXPECT_EQ(doc->GetBookmarkCount(), 0);

    // An outline written, then flattened: the .lines file and entry go.
    doc->m_lines.DemoteLines(0, 2);
    doc->OnCloseDocument();
    ASSERT_TRUE(AuxExists("x1.lines"));
    doc = Open("a/x.txt");
    EXPECT_EQ(doc->GetLine(1)->m_pParent, doc->GetLine(0));
    doc->m_lines.PromoteAll();
    doc->OnCloseDocument();
    EXPECT_FALSE(AuxExists("x1.lines"));
    CString name;
    EXPECT_FALSE(FindAuxFile(u".lines", WidePath("a/x.txt"), name, false));
}

TEST_F(AuxInfoTest, DamagedOrStaleFilesCostOnlyTheirState)
{
    WriteBytes(Path("f.txt"), Lines(10));
    CSourceDoc* doc = Open("f.txt");
    doc->PlaceBookmark(new CBookmark(u"early", 1, CBookmark::kOrdinary));
    doc->PlaceBookmark(new CBookmark(u"late", 9, CBookmark::kOrdinary));
    doc->m_lines.DemoteLines(2, 4);
    doc->OnCloseDocument();

    // The file got shorter outside the program: the record past its end goes.
    WriteBytes(Path("f.txt"), Lines(5));
    doc = Open("f.txt");
    EXPECT_EQ(doc->GetBookmarkLine(u"early"), 1);
    EXPECT_EQ(doc->GetBookmarkLine(u"late"), -1);
    EXPECT_TRUE(doc->m_lines.CheckConsistency());
    doc->OnCloseDocument();

    // A .lines file whose length does not match, a .marks file of a later
    // version: both ignored, the file opens.
    std::string lines = ReadBytes(AuxPath("f1.lines"));
    WriteBytes(AuxPath("f1.lines"), lines + "xx");
    std::string marks = ReadBytes(AuxPath("f1.marks"));
    marks[0] = 2;
    WriteBytes(AuxPath("f1.marks"), marks);
    doc = Open("f.txt");
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->GetBookmarkLine(u"early"), -1);
    EXPECT_EQ(doc->GetLine(3)->m_pParent, nullptr);
    doc->OnCloseDocument();

    // Garbage in every file: still opens.
    WriteBytes(AuxPath("f1.marks"), "\x01\0\0\0\xFF\xFE\xFF\x40"s);
    WriteBytes(AuxPath("f1.lines"), "\x04\0\0\0\x01\0\x05\0"s);
    doc = Open("f.txt");
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->m_lines.GetLineCount(), 5);
    EXPECT_TRUE(doc->m_lines.CheckConsistency());
    doc->OnCloseDocument();
}

TEST_F(AuxInfoTest, StartUpDropsEntriesOfVanishedDocuments)
{
    WriteBytes(Path("gone.txt"), Lines(3));
    WriteBytes(Path("kept.txt"), Lines(3));
    for (const char* name : {"gone.txt", "kept.txt"}) {
        CSourceDoc* doc = Open(name);
        doc->PlaceBookmark(new CBookmark(u"m", 0, CBookmark::kOrdinary));
        doc->OnCloseDocument();
    }
    std::filesystem::rename(Path("gone.txt"), Path("renamed.txt"));
    Restart();
    CString name;
    EXPECT_FALSE(FindAuxFile(u".marks", WidePath("gone.txt"), name, false));
    EXPECT_TRUE(FindAuxFile(u".marks", WidePath("kept.txt"), name, false));
    EXPECT_FALSE(AuxExists("gone1.marks"));
    EXPECT_TRUE(std::filesystem::exists(folder / "data" / "AuxInfoTemp" / "gone1.marks"));
}

TEST_F(AuxInfoTest, BookmarksOfClosedFiles)
{
    WriteBytes(Path("closed.txt"), Lines(4));
    const CString path = WidePath("closed.txt");
    SetStoredBookmark(new CBookmark(u"start", u"end", 1, 0, CBookmark::kBlockStart), path);
    SetStoredBookmark(new CBookmark(u"bp", 2, CBookmark::kBreakpoint), path);
    SetStoredBookmark(new CBookmark(u"m", 3, CBookmark::kOrdinary), path);
    SetStoredBookmark(new CBookmark(u"m", 2, CBookmark::kOrdinary), path); // replaces
    CBookmark out;
    ASSERT_TRUE(GetStoredBookmark(out, path, u"start"));
    EXPECT_EQ(out.m_nKind, CBookmark::kBlockStart);
    EXPECT_EQ(out.m_strPartner, CString(u"end"));
    EXPECT_FALSE(GetStoredBookmark(out, path, u"bp"));
    ASSERT_TRUE(GetStoredBookmark(out, path, u"m"));
    EXPECT_EQ(out.m_nLine, 2);
    RemoveStoredBookmark(u"m", path);
    EXPECT_FALSE(GetStoredBookmark(out, path, u"m"));

    // The file opened later shows what was stored for it.
    CSourceDoc* doc = Open("closed.txt");
    EXPECT_EQ(doc->GetBookmarkLine(u"start"), 1);
    doc->OnCloseDocument();
}

TEST_F(AuxInfoTest, APropertyNamedWithNothingOrAZeroCostsNoOtherProperty)
{
    WriteBytes(Path("p.txt"), Lines(2));
    const CString path = WidePath("p.txt");
    auto number = [](int n) {
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_I4;
        v.lVal = n;
        return v;
    };
    auto names = [](const CSourceDoc& doc) {
        std::vector<std::u16string> out;
        for (POSITION pos = doc.m_properties.GetStartPosition(); pos;) {
            CString key;
            void* value = nullptr;
            doc.m_properties.GetNextAssoc(pos, key, value);
            out.emplace_back(static_cast<LPCTSTR>(key));
        }
        std::sort(out.begin(), out.end());
        return out;
    };
    // A script may name a property with nothing: that one is not kept, and
    // all the others are, wherever it stands in the file.
    {
        CSourceDoc doc;
        for (const char16_t* name : {u"", u"a", u"b", u"c", u"d", u"e", u"f", u"g"}) {
            const VARIANT v = number(1);
            doc.SetPropertyValue(name, v);
        }
        WritePropFile(&doc, path);
        CSourceDoc again;
        ReadPropFile(&again, path);
        EXPECT_EQ(names(again), (std::vector<std::u16string> {u"a", u"b", u"c", u"d", u"e", u"f", u"g"}));
    }
    // A damaged file whose second name holds a zero: the first property is
    // read, and nothing is taken under a name cut short at the zero.
    CString prop;
    ASSERT_TRUE(FindAuxFile(u".prop", path, prop, false));
    const std::string value = "\x03\0\x07\0\0\0"s;
    WriteBytes(vesk::Utf16ToUtf8(static_cast<LPCTSTR>(prop)),
               "\x01\0\0\0"s + "\x01"s + "a" + value + "\x02"s + "\0b"s + value + "\x01"s + "c" + value + "\0"s);
    CSourceDoc damaged;
    ReadPropFile(&damaged, path);
    EXPECT_EQ(names(damaged), (std::vector<std::u16string> {u"a"}));
}
