// Index files: the bytes a save writes (references by absolute offset),
// lazy reading after reopening, each file's own header, files cut short or
// damaged in every way the format allows, values that have no cell, and a
// save that cannot complete keeping the file and the changes.
#include "scriptobjects/data/CXIndexFile.h"

#include "app/shared/CXAssociation.h"
#include "app/shared/CXList.h"
#include "app/shell/AppFolders.h"
#include "platform/base/utf.h"
#include "scriptobjects/data/CXIndexFileManager.h"
#include "scriptobjects/data/IndexCellLong.h"
#include "scriptobjects/data/IndexCellMap.h"
#include "scriptobjects/data/IndexCellReference.h"
#include "scriptobjects/data/IndexCellString.h"
#include "tests/app/TestMainFrame.h"
#include "tests/scriptobjects/data/DispatchCalls.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;
using namespace dispatch_calls;

namespace {

std::u16string U(const std::string& s) { return vesk::Utf8ToUtf16(s); }

// A file that cannot be opened gives an empty string and not a failure, so it is the comparison
// with the expected bytes that reveals a missing file. Binary mode keeps zero bytes and line ends
// as they lie on disk.
std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// An output stream opened this way truncates, so whatever the path held before is gone. The
// temporary stream closes at the end of the statement, and the next statement can already open the
// finished file.
void WriteBytes(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// The bytes of an index file, written out by hand.
struct Bytes {
    std::string data;
    // Lowest byte first, whatever the byte order of the machine: Int(7) gives 07 00 00 00 and
    // Int(0x12345678) gives 78 56 34 12.
    Bytes& Int(unsigned v)
    {
        for (int i = 0; i < 4; ++i) data += static_cast<char>((v >> (8 * i)) & 0xff);
        return *this;
    }
    Bytes& Byte(int b)
    {
        data += static_cast<char>(b);
        return *this;
    }
    // One byte of length, then the text without a terminator: "yz" becomes 02 79 7a. The size is
    // narrowed to that byte, so a text of 256 bytes would be written with length 0.
    Bytes& Str(const std::string& s) // short strings only
    {
        data += static_cast<char>(s.size());
        data += s;
        return *this;
    }
    Bytes& Raw(const std::string& s)
    {
        data += s;
        return *this;
    }
    // A reference to `body` (a cell's kind byte and payload) following at once.
    Bytes& Ref(const std::string& body)
    {
        Byte(7);
        // Offsets count from the first byte of `data`, so they are absolute only if the header and
        // everything else ahead of the reference are already in this object. The 8 steps over the
        // two offsets themselves. In an empty Bytes the kind byte brings the size to 1, so start
        // is 9, and the three bytes of StringCell("x") end at 12, one past the last byte.
        const auto start = static_cast<unsigned>(data.size() + 8);
        Int(start).Int(start + static_cast<unsigned>(body.size()));
        return Raw(body);
    }
};

// Kind 2 and the text, so StringCell("x") is 02 01 78. The same bytes serve inline, as an
// association's key, and as the body of a reference.
std::string StringCell(const std::string& s) { return Bytes().Byte(2).Str(s).data; }

class CXIndexFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name over the six X's, so this has to be a writable array and
        // not a pointer to a literal.
        char pattern[] = "/tmp/vesk-index-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        // The docs path is a global, and relative index paths are resolved against it. TearDown
        // puts the old value back before it deletes the folder, so a later test does not inherit a
        // path that is gone.
        savedDocs = g_docsPath;
        g_docsPath = U(root).c_str();
    }
    void TearDown() override
    {
        g_docsPath = savedDocs;
        fs::remove_all(root);
    }
    // A new index object opened on the path; the caller releases it.
    CXIndexFile* Open(const std::string& path)
    {
        // A failed open is reported but does not stop the test, and the object comes back either
        // way, so the release is owed in both cases.
        auto* index = new CXIndexFile;
        EXPECT_TRUE(index->OpenIndex(U(path).c_str()));
        return index;
    }
    static VARIANT ListOf(std::initializer_list<const char16_t*> items)
    {
        auto* list = new CXList;
        for (const char16_t* item : items) list->AddString(item);
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_DISPATCH;
        // FALSE takes no extra reference, so the variant carries the one the list was created
        // with. The tests here never release such a list themselves.
        v.pdispVal = list->GetIDispatch(FALSE);
        return v;
    }
    // The header, the path and a count, as a file begins.
    std::string Head(unsigned header, const std::string& path, unsigned count)
    {
        return Bytes().Int(header).Str(path).Int(count).data;
    }
    std::string root;
    CString savedDocs;
};

// Four properties cover the kinds of value a save can meet: a list, a number, a map and an
// association. The first half fixes the exact bytes, the second reads the same file through a new
// object, so writer and reader are checked against one layout and not just against each other.
TEST_F(CXIndexFileTest, SavedBytesHoldReferencesByOffsetAndReopenedValuesAreReadFromThem)
{
    TestMainFrame frame;
    const std::string path = root + "/words.index";
    auto* index = new CXIndexFile;
    ASSERT_TRUE(index->CreateIndex(U(path).c_str()));
    IDispatch* script = index->GetIDispatch(FALSE);
    EXPECT_TRUE(Call(script, u"writeProperty", {Str(u"a"), ListOf({u"x", u"yz"})}).Bool());
    EXPECT_TRUE(Call(script, u"writeProperty", {Str(u"b"), Int(7)}).Bool());
    // Built from cells directly, because the test wants the string behind a reference inside the
    // map. SetProperty takes the finished cell, where writeProperty would make one from a script
    // value.
    auto* map = IndexCell::New<IndexCellMap>();
    map->Set(u"k", IndexCell::New<IndexCellReference>(IndexCell::New<IndexCellString>(u"v")));
    index->SetProperty(u"c", map);
    auto* pair = new CXAssociation;
    VARIANT part = Str(u"key");
    pair->SetKey(part);
    VariantClear(&part);
    part = Int(5);
    pair->SetValueMember(part);
    EXPECT_TRUE(Call(script, u"writeProperty", {Str(u"d"), Obj(pair->GetIDispatch(FALSE))}).Bool());
    // The test gives up its own reference here, before the save. The association's key and value
    // must therefore already have been turned into cells by writeProperty.
    pair->ExternalRelease();
    EXPECT_EQ(Call(script, u"count").Long(), 4);
    script->Release(); // the last reference saves

    // Strings in the list and in the map stand behind references, while the association holds its
    // key inline and numbers are inline everywhere. The header is 0 because the file is new, and
    // the path is the one it was created with.
    Bytes expected;
    expected.Raw(Head(0, path, 4));
    expected.Str("a").Byte(5).Int(2).Ref(StringCell("x")).Ref(StringCell("yz"));
    expected.Str("b").Byte(1).Int(7);
    expected.Str("c").Byte(4).Int(1).Str("k").Ref(StringCell("v"));
    expected.Str("d").Byte(3).Raw(StringCell("key")).Byte(1).Int(5);
    EXPECT_EQ(ReadBytes(path), expected.data);
    // The texts are compared as a whole, so the number of dots is fixed as well: five for these
    // four properties.
    const std::vector<std::string> lines = {"Saving Index file: " + path + "\r\n", ".", ".", ".", ".", ".",
                                            "\r\nSave completed\r\n"};
    EXPECT_EQ(frame.Texts(), lines);

    // Reopened: a list of the strings at their offsets, one entry of the map by key.
    CXIndexFile* again = Open(path);
    IDispatch* reopened = again->GetIDispatch(FALSE);
    // Opening must not mark the object as changed, or the release at the end would write the file
    // again.
    EXPECT_FALSE(again->IsChanged());
    Outcome list = Call(reopened, u"readProperty", {Str(u"a"), Str(u"")});
    // The script interface is turned back into the C++ object to look inside. The cast gives null
    // for an object of another class, hence the ASSERT before it is used.
    auto* items = dynamic_cast<CXList*>(CCmdTarget::FromIDispatch(list.Object()));
    ASSERT_NE(items, nullptr);
    ASSERT_EQ(items->GetCount(), 2);
    EXPECT_EQ(std::u16string(items->GetAt(1)->bstrVal), u"yz");
    EXPECT_EQ(Call(reopened, u"readProperty", {Str(u"b")}).Long(), 7);
    EXPECT_EQ(Call(reopened, u"readProperty", {Str(u"c"), Str(u"k")}).Text(), u"v");
    EXPECT_EQ(Call(reopened, u"readProperty", {Str(u"c"), Str(u"none")}).value.vt, VT_EMPTY);
    EXPECT_EQ(Call(reopened, u"readProperty", {Str(u"none")}).value.vt, VT_EMPTY);
    Outcome association = Call(reopened, u"readProperty", {Str(u"d")});
    ASSERT_NE(association.Object(), nullptr);
    EXPECT_EQ(Call(association.Object(), u"key").Text(), u"key");
    EXPECT_EQ(Call(association.Object(), u"value").Long(), 5);
    // An unchanged file is not written again.
    frame.Clear();
    // The texts of the first save were cleared just before, so anything found after this release
    // would come from a second save.
    reopened->Release();
    EXPECT_TRUE(frame.Texts().empty());
}

TEST_F(CXIndexFileTest, EachFileKeepsItsOwnHeaderAndNewFilesHaveNone)
{
    const std::string old = root + "/old.index";
    // The path stored in the file differs from its real one on purpose. Opening accepts that, and
    // the save further down replaces "ignored" with the path the file was opened from.
    WriteBytes(old, Bytes().Raw(Head(0x12345678, "ignored", 1)).Str("p").Byte(1).Int(1).data);
    CXIndexFile* first = Open(old);
    EXPECT_EQ(first->GetHeader(), 0x12345678u);
    // Taking out the single property leaves a count of 0, so the file saved later is nothing but
    // its header, path and count.
    first->RemoveProperty(u"p");

    // Created while the other index is still open with a header that is not zero. A header kept in
    // shared state would show up in this file's first four bytes, or be lost from the other file,
    // which is saved after it.
    auto* fresh = new CXIndexFile;
    // A relative path lands below the docs folder. The test never makes "sub" itself, yet the file
    // is found there after the save.
    ASSERT_TRUE(fresh->CreateIndex(u"sub/new.index"));
    EXPECT_EQ(std::u16string(fresh->GetPath().View()), U(root + "/sub/new.index"));
    fresh->SetProperty(u"q", IndexCell::New<IndexCellLong>(2));
    ASSERT_TRUE(fresh->Save());
    // The zero bytes are given by count, because a literal of zeros would convert to an empty
    // string. A missing file reads as empty and fails here too.
    EXPECT_EQ(ReadBytes(root + "/sub/new.index").substr(0, 4), std::string(4, '\0'));
    ASSERT_TRUE(first->Save());
    EXPECT_EQ(ReadBytes(old), Head(0x12345678, old, 0));
    // Creating over an existing file creates nothing.
    auto* again = new CXIndexFile;
    // The refused object is still a valid one and needs its release like the others.
    EXPECT_FALSE(again->CreateIndex(U(old).c_str()));
    first->ExternalRelease();
    fresh->ExternalRelease();
    again->ExternalRelease();
}

TEST_F(CXIndexFileTest, DamagedFilesGiveTheFirstPropertiesAndNothingElse)
{
    // Two sound properties of 9 and 7 bytes, 16 together. The head after it is 10 bytes long and
    // promises three properties, so the reader has to go on into the damaged third.
    const std::string good = Bytes().Str("one").Byte(1).Int(1).Str("two").Byte(2).Str("2").data;
    const std::string head = Head(0, "p", 3);
    // Most rows break one number and leave the rest sound. In "a reference past the end" the start
    // is 10 + 16 + 20 = 46, exactly where the string cell begins, and only the end offset is out
    // of range. A count of 0x80000000 is negative as a signed 32-bit number, while 0x7fffffff is
    // the largest positive one, so a check for negative counts alone would not catch the second.
    struct Case {
        const char* what;
        std::string third; // the third property's bytes (name and cell)
    } cases[] = {
        {"the file ends after the second", ""},
        {"an unknown kind", Bytes().Str("three").Byte(9).Int(1).data},
        {"a kind of zero", Bytes().Str("three").Byte(0).data},
        {"a list counting 2^31", Bytes().Str("three").Byte(5).Int(0x80000000u).data},
        {"a list counting more than the file holds", Bytes().Str("three").Byte(5).Int(0x7fffffff).Byte(1).Int(1).data},
        {"a map counting 2^31 - 1", Bytes().Str("three").Byte(4).Int(0x7fffffff).data},
        {"an array counting 2^31 - 1", Bytes().Str("three").Byte(6).Int(0x7fffffff).data},
        {"a reference pointing backwards", Bytes().Str("three").Byte(5).Int(1).Byte(7).Int(4).Int(8).data},
        {"a reference past the end", Bytes().Str("three").Byte(5).Int(1).Byte(7).Int(static_cast<unsigned>(head.size() + good.size() + 20)).Int(0x7ffffff0).Raw(StringCell("z")).data},
        {"a string longer than the file", Bytes().Str("three").Byte(2).Byte(0xff).Byte(0xff).Byte(0xff).Int(0x7fffffff).data},
        {"a cut string", Bytes().Str("three").Byte(2).Byte(200).Raw("short").data},
        {"a cut association", Bytes().Str("three").Byte(3).Raw(StringCell("k")).data},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = root + "/damaged.index";
        WriteBytes(path, head + good + c.third);
        CXIndexFile* index = Open(path);
        IDispatch* script = index->GetIDispatch(FALSE);
        // The count tells what was read and not the 3 the header claims. The property that failed
        // is left out entirely, so reading it below answers empty like a name that never existed.
        EXPECT_EQ(Call(script, u"count").Long(), 2);
        EXPECT_EQ(Call(script, u"readProperty", {Str(u"one")}).Long(), 1);
        EXPECT_EQ(Call(script, u"readProperty", {Str(u"two")}).Text(), u"2");
        EXPECT_EQ(Call(script, u"readProperty", {Str(u"three")}).value.vt, VT_EMPTY);
        script->Release();
        // Nothing changed, so nothing was written over the damaged file.
        EXPECT_EQ(ReadBytes(path), head + good + c.third);
    }
    // Nesting without end is cut off, not followed down the stack.
    std::string deep = head + good + Bytes().Str("three").data;
    // Kind 3 is an association, whose first part is again a cell, so a run of these bytes is
    // 100000 associations nested in each other's keys. A reader with one call per level and no
    // limit would exhaust the stack.
    for (int i = 0; i < 100000; ++i) deep += '\x03';
    WriteBytes(root + "/deep.index", deep);
    CXIndexFile* index = Open(root + "/deep.index");
    EXPECT_EQ(index->GetCount(), 2);
    index->ExternalRelease();
}

TEST_F(CXIndexFileTest, AReferenceWhoseValueIsDamagedReadsEmpty)
{
    // The list's reference is sound in form, but what lies at its offset is no cell.
    Bytes file;
    // Opening succeeds and the property is kept, since a reference's value is looked at only when
    // it is read. That separates this case from the damaged files above, where the cell itself
    // cannot be read.
    file.Raw(Head(0, "p", 1)).Str("l").Byte(5).Int(2);
    file.Ref(StringCell("ok"));
    file.Ref(Bytes().Byte(9).Raw("xxxx").data);
    const std::string path = root + "/refs.index";
    WriteBytes(path, file.data);
    CXIndexFile* index = Open(path);
    IDispatch* script = index->GetIDispatch(FALSE);
    Outcome list = Call(script, u"readProperty", {Str(u"l")});
    auto* items = dynamic_cast<CXList*>(CCmdTarget::FromIDispatch(list.Object()));
    ASSERT_NE(items, nullptr);
    // The bad element is dropped and leaves no empty slot, so the sound one stands at index 0 of a
    // list with one item.
    ASSERT_EQ(items->GetCount(), 1);
    EXPECT_EQ(std::u16string(items->GetAt(0)->bstrVal), u"ok");
    // Saved again, the value that could not be read is left out and the count says so.
    EXPECT_TRUE(Call(script, u"writeProperty", {Str(u"n"), Int(1)}).Bool());
    // Writing "n" gave the object a change to save. The stored offsets cannot simply be copied,
    // because the real path replaces the one-letter "p": the path is 33 bytes long here, so the
    // string that began at 26 begins at 58 in the new file.
    ASSERT_TRUE(index->Save());
    Bytes saved;
    saved.Raw(Head(0, path, 2)).Str("l").Byte(5).Int(1).Ref(StringCell("ok")).Str("n").Byte(1).Int(1);
    EXPECT_EQ(ReadBytes(path), saved.data);
    script->Release();
}

TEST_F(CXIndexFileTest, ValuesWithoutACellChangeNothingAndAFailedSaveKeepsFileAndChanges)
{
    TestMainFrame frame;
    // The file name is 246 bytes long, which fits the usual limit of 255 but leaves room for only
    // 9 more. CreateIndex therefore succeeds, and the later save fails when it needs a longer name
    // beside it.
    const std::string path = root + "/" + std::string(240, 'n') + ".index";
    auto* index = new CXIndexFile;
    ASSERT_TRUE(index->CreateIndex(U(path).c_str()));
    IDispatch* script = index->GetIDispatch(FALSE);
    EXPECT_TRUE(Call(script, u"writeProperty", {Str(u"keep"), Int(1)}).Bool());
    struct Refused {
        const char* what;
        std::u16string name;
        VARIANT value;
    } refused[] = {
        {"a double", u"keep", Dbl(1.5)},
        {"a list holding a double", u"keep", ListOf({u"a"})},
        {"an empty name", u"", Int(3)},
        {"nothing", u"keep", VARIANT{}},
    };
    // ListOf takes strings only, so the double is added afterwards to the same list object the
    // table's variant points to. One element without a cell is enough to refuse the whole list.
    auto* list = dynamic_cast<CXList*>(CCmdTarget::FromIDispatch(refused[1].value.pdispVal));
    VARIANT number = Dbl(2.5);
    list->AddVariant(number);
    for (Refused& r : refused) {
        SCOPED_TRACE(r.what);
        EXPECT_FALSE(Call(script, u"writeProperty", {Str(r.name), r.value}).Bool());
        // Reading "keep" after each refusal shows that the old value was not cleared or replaced
        // on the way to the error.
        EXPECT_EQ(Call(script, u"readProperty", {Str(u"keep")}).Long(), 1);
    }
    EXPECT_FALSE(Call(script, u"removeProperty", {Str(u"absent")}).Bool());

    // Saving beside a name this long has no room for the temporary file.
    const std::string before = ReadBytes(path);
    // No save has run since "keep" was written, so the file still lacks it. Equal bytes after the
    // failure show that the file was not touched, and the change flag below shows that the new
    // value is still waiting to be saved.
    EXPECT_FALSE(index->Save());
    EXPECT_EQ(ReadBytes(path), before);
    EXPECT_TRUE(index->IsChanged());
    const auto texts = frame.Texts();
    // back() on an empty vector is undefined, so the test has to stop here if no text arrived.
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back(), "Cannot save index file " + path + "\r\n");

    // A file deleted meanwhile is not written again.
    fs::remove(path);
    // The save reports success although it writes nothing. The check for the file comes before the
    // release, which is another point where an index can save.
    EXPECT_TRUE(index->Save());
    EXPECT_FALSE(fs::exists(path));
    script->Release();
}

TEST_F(CXIndexFileTest, ThreadsReadOneFileAndTheArenaTogether)
{
    const std::string path = root + "/shared.index";
    auto* writer = new CXIndexFile;
    ASSERT_TRUE(writer->CreateIndex(U(path).c_str()));
    auto* map = IndexCell::New<IndexCellMap>();
    // Each string sits behind its own reference, so after reopening each lookup has to fetch its
    // value by offset, and the threads meet at the file and at the memory the cells come from.
    for (int i = 0; i < 2000; ++i)
        map->Set(U("k" + std::to_string(i)),
                 IndexCell::New<IndexCellReference>(IndexCell::New<IndexCellString>(U("v" + std::to_string(i)))));
    writer->SetProperty(u"m", map);
    ASSERT_TRUE(writer->Save());
    // The writer goes first, so the reads below come from the file through a new object and not
    // from cells the writer still holds.
    writer->ExternalRelease();

    CXIndexFile* index = Open(path);
    std::vector<std::thread> threads;
    // Mismatches are counted atomically by the threads and judged once, after the joins.
    std::atomic<int> wrong{0};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            // Thread t takes every fourth key starting at its own number, so thread 1 reads 1, 5,
            // 9 and so on up to 1997. Each thread reads 500 keys and no key is read twice.
            for (int i = t; i < 2000; i += 4) {
                VARIANT key = Str(U("k" + std::to_string(i)));
                VARIANT value = index->ReadProperty(u"m", key);
                // The type is checked first, because bstrVal means nothing in a variant of another
                // type.
                if (value.vt != VT_BSTR || std::u16string(value.bstrVal) != U("v" + std::to_string(i))) ++wrong;
                VariantClear(&value);
                VariantClear(&key);
            }
        });
    // The threads use `index` and `wrong` by reference, so they have to end before the result is
    // read and the index released.
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(wrong, 0);
    EXPECT_GE(CXIndexFileManager::Instance().BlockCount(), 1u);
    index->ExternalRelease();
}

} // namespace

#include "app/shared/CXArray.h"
#include "app/shared/CXMap.h"
#include "app/shared/CXPosition.h"

namespace {

TEST_F(CXIndexFileTest, MapsAndArraysRoundTripAndPositionsNeverOutliveTheirProperty)
{
    const std::string path = root + "/collections.index";
    auto* index = new CXIndexFile;
    ASSERT_TRUE(index->CreateIndex(U(path).c_str()));
    IDispatch* script = index->GetIDispatch(FALSE);
    auto* map = new CXMap;
    VARIANT v = Int(1);
    map->Add(u"one", v);
    v = Str(u"deux");
    map->Add(u"two", v);
    // The number above needed no clearing, but the string does. The map keeps a copy of its own,
    // as "deux" still comes back after the reload.
    VariantClear(&v);
    auto* array = new CXArray;
    // Three slots, of which the middle one is never set, to see whether a gap survives the file.
    array->SetSizeMember(3);
    v = Str(u"first");
    array->SetAt(0, v);
    VariantClear(&v);
    v = Int(3);
    array->SetAt(2, v);
    EXPECT_TRUE(Call(script, u"writeProperty", {Str(u"map"), Obj(map->GetIDispatch(FALSE))}).Bool());
    EXPECT_TRUE(Call(script, u"writeProperty", {Str(u"array"), Obj(array->GetIDispatch(FALSE))}).Bool());
    map->ExternalRelease();
    array->ExternalRelease();
    // Last reference to the index, so the save happens here. The map and the array are already
    // released and the file is written from the cells alone.
    script->Release();

    CXIndexFile* again = Open(path);
    script = again->GetIDispatch(FALSE);
    EXPECT_EQ(Call(script, u"readProperty", {Str(u"map"), Str(u"two")}).Text(), u"deux");
    Outcome whole = Call(script, u"readProperty", {Str(u"map"), Str(u"")});
    auto* readMap = dynamic_cast<CXMap*>(CCmdTarget::FromIDispatch(whole.Object()));
    ASSERT_NE(readMap, nullptr);
    EXPECT_EQ(readMap->GetCount(), 2);
    EXPECT_EQ(Call(whole.Object(), u"lookup", {Str(u"one")}).Long(), 1);
    Outcome slots = Call(script, u"readProperty", {Str(u"array")});
    auto* readArray = dynamic_cast<CXArray*>(CCmdTarget::FromIDispatch(slots.Object()));
    ASSERT_NE(readArray, nullptr);
    ASSERT_EQ(readArray->GetSize(), 3);
    VARIANT slot;
    VariantInit(&slot);
    EXPECT_TRUE(readArray->GetItem(0, slot));
    EXPECT_EQ(std::u16string(slot.bstrVal), u"first");
    VariantClear(&slot);
    // The gap is still a gap: the size stays 3, slot 1 reports no value, and the number has not
    // moved up from slot 2.
    EXPECT_FALSE(readArray->GetItem(1, slot));
    EXPECT_TRUE(readArray->GetItem(2, slot));
    EXPECT_EQ(slot.lVal, 3);

    // Walking the properties: "array", then "map"; a removed one ends the walk.
    Outcome position = Call(script, u"getHeadPosition");
    // "map" was written first, yet the walk begins with "array". Reading one property moves the
    // position on to the next, so it stands on "map" when that is removed below.
    ASSERT_NE(position.Object(), nullptr);
    Outcome first = Call(script, u"readNextProperty", {Obj(position.Object())});
    ASSERT_NE(first.Object(), nullptr);
    EXPECT_EQ(Call(first.Object(), u"key").Text(), u"array");
    EXPECT_TRUE(Call(script, u"removeProperty", {Str(u"map")}).Bool());
    EXPECT_EQ(Call(script, u"readNextProperty", {Obj(position.Object())}).value.vt, VT_EMPTY);
    EXPECT_FALSE(Call(position.Object(), u"valid").Bool());
    Outcome another = Call(script, u"getHeadPosition");
    // Not a position: the script error of a wrong parameter.
    EXPECT_EQ(Call(script, u"readNextProperty", {Str(u"x")}).hr, DISP_E_EXCEPTION);
    // `another` is still held by the test at this point, so the position object outlives the index
    // it came from and has to answer without reaching into it.
    script->Release(); // the file object goes; its positions stay harmless
    EXPECT_FALSE(Call(another.Object(), u"valid").Bool());
}

} // namespace
