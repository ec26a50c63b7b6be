// The help index collection over index files written by the generator: the
// merged order and its cache, which files load, the subset order, keyword
// lookups with their labels and locations, help paths, and damaged input.
#include "browser/help/HelpIndexCollection.h"

#include "app/shared/CXMapFile.h"
#include "app/shell/AppFolders.h"
#include "browser/help/HelpKeywords.h"
#include "platform/base/utf.h"
#include "tests/browser/help/HelpCollectionGenerator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

namespace fs = std::filesystem;

namespace {

std::u16string U(const std::string& s) { return vesk::Utf8ToUtf16(s); }
std::string A(const std::u16string& s) { return vesk::Utf16ToUtf8(s); }

class HelpIndexCollectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/vesk-helpindex-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        fs::create_directories(root / "docs");
        fs::create_directories(root / "data");
        savedDocs = g_docsPath;
        savedData = g_dataPath;
        g_docsPath = U((root / "docs").string()).c_str();
        g_dataPath = U((root / "data").string()).c_str();
    }
    void TearDown() override
    {
        FlushMapFiles();
        g_docsPath = savedDocs;
        g_dataPath = savedData;
        fs::remove_all(root);
    }
    helpgen::IndexSpec Spec(const std::u16string& title, std::initializer_list<const char16_t*> keywords)
    {
        helpgen::IndexSpec spec;
        spec.title = title;
        spec.url = U((root / "pages").string());
        spec.files = {u"first.html", u"second.html"};
        spec.labels = {u"zero", u"one", u"two"};
        for (const char16_t* k : keywords) spec.keywords[k].push_back({k, 0L});
        return spec;
    }
    void Write(const std::string& name, const helpgen::IndexSpec& spec)
    {
        ASSERT_TRUE(helpgen::WriteIndex(root / "docs" / name, spec));
    }
    std::unique_ptr<HelpIndexCollection> Load()
    {
        auto collection = std::make_unique<HelpIndexCollection>();
        HelpIndexCollection::LoadOptions options;
        options.indexFolder = g_docsPath;
        options.dataFolder = g_dataPath;
        options.output = [this](const CString& line) { output += A(std::u16string(line.View())); };
        collection->Load(options);
        return collection;
    }
    std::vector<std::string> Keywords(const HelpIndexCollection& c)
    {
        std::vector<std::string> out;
        const auto& order = c.SubsetOrder();
        for (int p = 1; p <= c.SubsetEntryCount(); ++p) {
            std::u16string text;
            if (c.GetEntryText(order[p], text)) out.push_back(A(text));
        }
        return out;
    }
    fs::path Cache() const { return root / "data" / "MasterIndex.bin"; }

    fs::path root;
    CString savedDocs, savedData;
    std::string output;
};

TEST_F(HelpIndexCollectionTest, MergesFilesInKeywordOrderAndCachesTheOrder)
{
    Write("b.index", Spec(u"Beta", {u"print", u"String", u"zeta"}));
    Write("a.index", Spec(u"alpha", {u"apple", u"string", u"Print"}));
    auto c = Load();
    ASSERT_EQ(c->FileCount(), 2u);
    EXPECT_EQ(A(c->FileTitle(1)), "alpha"); // numbered by title, letter case folded
    EXPECT_TRUE(c->Merged());
    const auto keywords = Keywords(*c);
    ASSERT_EQ(keywords.size(), 6u);
    EXPECT_EQ(keywords[0], "apple");
    // Equal keywords of two files lie next to each other.
    EXPECT_TRUE(help::CompareKeywords(U(keywords[1]), u"print") == 0 &&
                help::CompareKeywords(U(keywords[2]), u"print") == 0);
    EXPECT_TRUE(help::CompareKeywords(U(keywords[3]), u"string") == 0 &&
                help::CompareKeywords(U(keywords[4]), u"string") == 0);
    EXPECT_EQ(keywords[5], "zeta");
    EXPECT_EQ(fs::file_size(Cache()), 4u * (6 + 2));
    const auto order = c->MasterOrder();

    // A second load with unchanged files reads the cache and leaves it.
    const auto written = fs::last_write_time(Cache());
    c = Load();
    EXPECT_FALSE(c->Merged());
    EXPECT_EQ(c->MasterOrder(), order);
    EXPECT_EQ(fs::last_write_time(Cache()), written);

    // An index file newer than the cache makes it rebuilt.
    fs::last_write_time(root / "docs" / "a.index", written + std::chrono::seconds(5));
    c = Load();
    EXPECT_TRUE(c->Merged());
    EXPECT_EQ(c->MasterOrder(), order);
    EXPECT_EQ(output, "");
}

TEST_F(HelpIndexCollectionTest, DamagedOrStaleCacheIsRebuilt)
{
    Write("a.index", Spec(u"A", {u"one", u"two", u"three"}));
    auto c = Load();
    const auto order = c->MasterOrder();
    const auto bytes = fs::file_size(Cache());
    // Right size, other words; then cut short.
    for (int damage = 0; damage < 2; ++damage) {
        {
            std::ofstream out(Cache(), std::ios::binary | std::ios::trunc);
            std::mt19937 random(damage);
            for (size_t i = 0; i < (damage == 0 ? bytes : bytes - 3); ++i) out.put(static_cast<char>(random()));
        }
        fs::last_write_time(Cache(), fs::last_write_time(root / "docs" / "a.index") + std::chrono::seconds(5));
        c = Load();
        EXPECT_TRUE(c->Merged()) << damage;
        EXPECT_EQ(c->MasterOrder(), order) << damage;
        EXPECT_EQ(fs::file_size(Cache()), bytes) << damage;
    }
}

TEST_F(HelpIndexCollectionTest, ChoosesWhichFilesLoad)
{
    Write("a.index", Spec(u"A", {u"a1"}));
    Write("b_sp.index", Spec(u"B", {u"b1"}));   // never loaded
    Write("c_SP.index", Spec(u"C", {u"c1"}));   // the skip is case-sensitive
    Write("d.index", Spec(u"D", {u"d1"}));
    Write(".hidden.index", Spec(u"H", {u"h1"}));
    auto nokeywords = Spec(u"E", {u"e1"});
    nokeywords.sortedKeywords = false;        // listed, gives no entries
    Write("e.index", nokeywords);
    {
        std::ofstream junk(root / "docs" / "f.index", std::ios::binary);
        std::mt19937 random(3);
        for (int i = 0; i < 300; ++i) junk.put(static_cast<char>(random()));
    }
    auto noTitle = Spec(u"", {u"g1"});
    Write("g.index", noTitle);
    fs::path g = root / "docs" / "g.index";
    // A title that is not a string: rewrite without it.
    {
        auto* file = new CXIndexFile;
        ASSERT_TRUE(file->OpenIndex(U(g.string()).c_str()));
        file->RemoveProperty(u"Title");
        file->Save();
        file->ExternalRelease();
    }
    auto c = Load();
    std::vector<std::string> titles;
    for (unsigned f = 1; f <= c->FileCount(); ++f) titles.push_back(A(c->FileTitle(f)));
    EXPECT_EQ(titles, (std::vector<std::string>{"A", "C", "D", "E"}));
    EXPECT_EQ(Keywords(*c), (std::vector<std::string>{"a1", "c1", "d1"}));
    EXPECT_NE(output.find("Index file: " + (root / "docs" / "f.index").string() + " not valid.\r\n"), std::string::npos)
        << output;
    EXPECT_NE(output.find("g.index not valid.\r\n"), std::string::npos) << output;

    // The active map names every listed file but the skipped ones; turning
    // one off leaves it out at the next load, and a removed file leaves the map.
    CXMapFile* active = OpenMapFile(g_dataPath + u"/ActiveHelpIndexes.map", false);
    ASSERT_NE(active, nullptr);
    bool on = false;
    EXPECT_TRUE(active->GetBool(u"a.index", on) && on);
    EXPECT_FALSE(active->GetBool(u"b_sp.index", on));
    active->SetBool(false, u"a.index");
    active->Release();
    fs::remove(root / "docs" / "d.index");
    output.clear();
    c = Load();
    EXPECT_EQ(Keywords(*c), (std::vector<std::string>{"c1"}));
    active = OpenMapFile(g_dataPath + u"/ActiveHelpIndexes.map", false);
    EXPECT_FALSE(active->GetBool(u"d.index", on));
    active->Release();
}

TEST_F(HelpIndexCollectionTest, SubsetLimitsTheOrder)
{
    Write("a.index", Spec(u"A", {u"k1", u"k4"}));
    Write("b.index", Spec(u"B", {u"k2", u"k5", u"k6"}));
    Write("c.index", Spec(u"C", {u"k3"}));
    auto c = Load();
    c->SetActiveSubset(2);
    EXPECT_EQ(c->SubsetEntryCount(), 3);
    EXPECT_EQ(Keywords(*c), (std::vector<std::string>{"k2", "k5", "k6"}));
    EXPECT_EQ(c->SubsetOrder().front(), help::kOrderHeader);
    EXPECT_EQ(c->SubsetOrder().back(), 0u);
    EXPECT_FALSE(c->IsEntryInSubset(c->MasterOrder()[1])); // k1 of file 1
    EXPECT_TRUE(c->LookupKeyword(u"k1").empty());
    EXPECT_EQ(c->LookupKeyword(u"K5").size(), 1u);
    // A subset that names no file is the entire collection.
    c->SetActiveSubset(4);
    EXPECT_EQ(c->ActiveSubset(), 0);
    EXPECT_EQ(c->SubsetEntryCount(), 6);
    EXPECT_EQ(c->FirstPositionNotLess(u"K3"), 3);
    EXPECT_EQ(c->FirstPositionNotLess(u""), 1);
    EXPECT_EQ(c->FirstPositionNotLess(u"zz"), 7);
}

TEST_F(HelpIndexCollectionTest, LookupBuildsLabelsAndLocations)
{
    helpgen::IndexSpec java = Spec(u"Java", {});
    java.book = u"JDK";
    java.files = {u"lang/String.html", u"lang/Object.html", u"util/List.html", u"lang/package.html"};
    java.labels = {u"zero", u"String", u"two", u"three", u"four", u"five", u"six", u"charAt"};
    java.keywords[u"String"] = {{u"class \u00011\u0002", 0L}, {u"method \u00017\u0002", std::u16string(u"3#\u00017")},
                                {u"in package", std::u16string(u"3#\u0004summary")}};
    java.keywords[u"List"] = {{u"List", 2L}};
    Write("java.index", java);
    helpgen::IndexSpec other = Spec(u"Other", {u"string"});
    other.url = u"undefined";
    Write("other.index", other);
    auto c = Load();
    const std::string pages = (root / "pages").string();
    auto targets = c->LookupKeyword(u"string");
    std::vector<std::string> lines;
    for (const auto& t : targets) lines.push_back(A(t.label) + " - " + A(t.location));
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "JDK: class String - " + pages + "/lang/String.html#JDK: class String",
                         "JDK: in package - " + pages + "/lang/package.html# summary",
                         "JDK: method charAt - " + pages + "/lang/package.html#charAt",
                         "string - Help path for Other is undefined",
                     }));
    EXPECT_TRUE(c->LookupKeyword(u"nothing").empty());

    // The help paths map takes each loaded title's URL once, then keeps what
    // the user set; titles no longer loaded leave it.
    {
        std::ofstream(root / "data" / "HelpPaths.map"); // an existing, empty map
    }
    FlushMapFiles();
    c->UpdateHelpPaths();
    CXMapFile* paths = OpenMapFile(u"HelpPaths.map", false);
    ASSERT_NE(paths, nullptr);
    VARIANT value;
    VariantInit(&value);
    ASSERT_TRUE(paths->GetValue(u"Java", value));
    EXPECT_EQ(A(V_BSTR(&value)), pages);
    VariantClear(&value);
    paths->Add(u"Gone", nullptr);
    VARIANT moved;
    VariantInit(&moved);
    V_VT(&moved) = VT_BSTR;
    V_BSTR(&moved) = SysAllocString(u"/elsewhere/");
    paths->Add(u"Java", &moved);
    VariantClear(&moved);
    c->UpdateHelpPaths();
    EXPECT_FALSE(paths->GetValue(u"Gone", value));
    paths->Release();
    targets = c->LookupKeyword(u"List");
    ASSERT_EQ(targets.size(), 1u);
    EXPECT_EQ(A(targets[0].location), "/elsewhere/util/List.html#JDK: List");
}

TEST_F(HelpIndexCollectionTest, NoIndexFilesGiveAnEmptyOrder)
{
    auto c = Load();
    EXPECT_EQ(c->FileCount(), 0u);
    EXPECT_EQ(c->SubsetEntryCount(), 0);
    EXPECT_EQ(fs::file_size(Cache()), 8u);
    EXPECT_TRUE(c->LookupKeyword(u"x").empty());
}

TEST_F(HelpIndexCollectionTest, MoreThan255FilesLoadTheFirst255ByTitle)
{
    // One file written, the others its copies under another title of the
    // same length (writing each anew would take most of the test's time).
    Write("f000.index", Spec(u"f000", {u"k"}));
    const std::string bytes = [&] {
        std::ifstream in(root / "docs" / "f000.index", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    const size_t title = bytes.find("f000", bytes.find("Title"));
    ASSERT_NE(title, std::string::npos);
    for (int i = 1; i < 257; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "f%03d", i);
        std::string copy = bytes;
        copy.replace(title, 4, name);
        std::ofstream(root / "docs" / (std::string(name) + ".index"), std::ios::binary) << copy;
    }
    auto c = Load();
    EXPECT_EQ(c->FileCount(), 255u);
    EXPECT_EQ(A(c->FileTitle(255)), "f254");
    EXPECT_NE(output.find("f255.index not loaded: more than 255 index files.\r\n"), std::string::npos) << output;
    EXPECT_NE(output.find("f256.index not loaded"), std::string::npos);
    EXPECT_EQ(c->SubsetEntryCount(), 255);
}

TEST_F(HelpIndexCollectionTest, ContentsAreReadABookAtATime)
{
    helpgen::IndexSpec java = Spec(u"Java", {u"String"}); // item 0: String
    java.extraItems = {{u"Overview of \u00011\u0002", 1L}}; // item 1
    java.contents = {{u"Classes", {{u"", {}, 0}, {u"Empty", {}, -1}}, -1}, {u"", {}, 1}, {u"", {}, 7}};
    Write("java.index", java);
    Write("plain.index", Spec(u"Plain", {u"x"}));
    auto c = Load();
    ASSERT_EQ(A(c->FileTitle(1)), "Java");
    const auto top = c->ReadContents(1, nullptr);
    ASSERT_EQ(top.size(), 2u); // the topic naming no item is left out
    EXPECT_EQ(A(top[0].label), "Classes");
    ASSERT_NE(top[0].book, nullptr);
    EXPECT_TRUE(c->HasContents(top[0].book));
    EXPECT_EQ(A(top[1].label), "Overview of one"); // the reference filled in, no book prefix
    EXPECT_EQ(top[1].item, 1);
    const auto classes = c->ReadContents(1, top[0].book);
    ASSERT_EQ(classes.size(), 2u);
    EXPECT_EQ(A(classes[0].label), "String");
    EXPECT_EQ(A(classes[1].label), "Empty");
    EXPECT_FALSE(c->HasContents(classes[1].book)); // an empty book: no button
    HelpIndexCollection::Target target;
    ASSERT_TRUE(c->ItemTarget(1, classes[0].item, target));
    EXPECT_EQ(A(target.location), (root / "pages").string() + "/first.html#String");
    EXPECT_FALSE(c->ItemTarget(1, 9, target));
    EXPECT_FALSE(c->ItemTarget(3, 0, target));
    EXPECT_TRUE(c->ReadContents(2, nullptr).empty()); // no "Content"
}

TEST_F(HelpIndexCollectionTest, DamagedActiveMapStillLoadsEveryFile)
{
    Write("a.index", Spec(u"A", {u"a1"}));
    Write("b.index", Spec(u"B", {u"b1"}));
    {
        std::ofstream damaged(root / "data" / "ActiveHelpIndexes.map", std::ios::binary);
        damaged << "\xff\xfe\xff\x03not a map";
    }
    auto c = Load();
    EXPECT_EQ(Keywords(*c), (std::vector<std::string>{"a1", "b1"}));
}

// Index files cut short at several places, and one whose sorted keywords
// hold a number: the whole files still load in order, the cache names
// every keyword slot once, and nothing reads past what is there (the
// sanitized run would say).
TEST_F(HelpIndexCollectionTest, CutFilesAndKeywordsThatAreNoStringsLeaveTheOtherFilesWhole)
{
    Write("a.index", Spec(u"A", {u"a1", u"a2"}));
    Write("w.index", Spec(u"W", {u"w1", u"w2", u"w3"}));
    // The cut copies are of another file, whose keywords may or may not
    // be read.
    Write("c.index", Spec(u"C", {u"c1", u"c2"}));
    const fs::path whole = root / "docs" / "c.index";
    std::string bytes;
    {
        std::ifstream in(whole, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    ASSERT_GT(bytes.size(), 16u);
    for (size_t keep : {size_t{4}, bytes.size() / 3, bytes.size() / 2, bytes.size() - 1}) {
        std::ofstream cut(root / "docs" / ("cut" + std::to_string(keep) + ".index"), std::ios::binary);
        cut.write(bytes.data(), static_cast<std::streamsize>(keep));
    }
    fs::remove(whole);
    Write("n.index", Spec(u"N", {u"n1", u"n2", u"n3"}));
    {
        auto* file = new CXIndexFile;
        ASSERT_TRUE(file->OpenIndex(U((root / "docs" / "n.index").string()).c_str()));
        auto* sorted = IndexCell::New<IndexCellArray>(3);
        sorted->Slots()[0] = helpgen::Ref(helpgen::Str(u"n1"));
        sorted->Slots()[1] = IndexCell::New<IndexCellLong>(5);
        sorted->Slots()[2] = helpgen::Ref(helpgen::Str(u"n3"));
        file->SetProperty(u"SortedKeywords", sorted);
        file->Save();
        file->ExternalRelease();
    }
    auto c = Load();
    const auto keywords = Keywords(*c);
    // The whole files' keywords in the merged order; n's run stops at the
    // number and its later string is still listed once.
    std::vector<std::string> wholeOnes;
    for (const auto& k : keywords)
        if (k[0] == 'a' || k[0] == 'w' || k == "n1") wholeOnes.push_back(k);
    EXPECT_EQ(wholeOnes, (std::vector<std::string>{"a1", "a2", "n1", "w1", "w2", "w3"}));
    EXPECT_EQ(std::count(keywords.begin(), keywords.end(), "n3"), 1);
    EXPECT_EQ(fs::file_size(Cache()), 4u * c->MasterOrder().size());
    // A second load reads that cache back as it is.
    const auto order = c->MasterOrder();
    c = Load();
    EXPECT_EQ(c->MasterOrder(), order);
}

} // namespace
