/*
 * Exercises a keyed store of VARIANT values kept on disk in archive form, and checks it both byte
 * by byte and through its script interface. The fixture points the global data and log paths into
 * a temporary tree and installs hooks that record what the store calls out for. A typical test
 * writes a byte image, binds an object to it, lets the first real access load it, changes
 * something, and drops the last reference, which saves. The file or the log is then read back.
 * Order matters throughout: globals and hooks come first, and file contents are compared only
 * after the release or flush that writes them.
 */
#include "app/shell/AppFolders.h"
#include "app/shared/FileEncodings.h"
#include "app/shared/OutputLines.h"
#include "app/shared/ScriptParams.h"
#include "app/shared/VariantArchive.h"
#include "app/shared/CXMapFile.h"
#include "app/shared/CXMap.h"
#include "tests/app/shared/ScriptValueCalls.h"

#include "tests/platform/base/TempTree.h"
#include "tests/app/ArchiveBytes.h"
#include "platform/com/DispatchObject.h"
#include "platform/com/oleauto.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CArchiveException.h"
#include "platform/mfc/CFile.h"
#include "platform/mfc/CMemFile.h"

#include <algorithm>
#include <chrono>
#include <future>
#include <map>
#include <set>
#include <thread>
#include <string>
#include <vector>


namespace {

using namespace archive_bytes;

// An archive string of ASCII text.
Bytes WStr(const std::string& text) { return archive_bytes::WStr(std::u16string(text.begin(), text.end())); }
// An integer value is a two-byte type, then four bytes with the lowest first: I4(5) gives 03 00 05
// 00 00 00.
Bytes I4(int value) { return I4Value(value); }
// A string value carries type 08 00 and then a four-byte length counted in bytes, not characters,
// unlike the archive strings WStr makes for names and keys.
Bytes BStr(const std::string& text) { return BStrValue(text); }

VARIANT Int(int v)
{
    VARIANT out;
    VariantInit(&out);
    V_VT(&out) = VT_I4;
    out.lVal = v;
    return out;
}

// The BSTR belongs to the caller, who must pass the result to VariantClear. Int needs no such step
// because a VT_I4 owns nothing.
VARIANT Str(const char16_t* text)
{
    VARIANT out;
    VariantInit(&out);
    V_VT(&out) = VT_BSTR;
    out.bstrVal = SysAllocString(text);
    return out;
}

// Each hook writes into a member of the fixture, so a test sees notifications and failed saves as
// plain data. The hooks capture `this`, which is why TearDown has to remove them before the
// fixture goes away.
class MapFileTest : public TempTree {
protected:
    void SetUp() override
    {
        TempTree::SetUp();
        MakeDir("data");
        // Relative names resolve against g_dataPath, and failures are written to g_logPath, so
        // both must be set before a test names its first map file.
        g_dataPath = P("data").c_str();
        g_logPath = P("log.txt").c_str();
        CXMapFile::Hooks hooks;
        hooks.runNotifyScript = [this](const CString& script, CXMapFile&) { notified_.push_back(script); };
        hooks.isShuttingDown = [this] { return shuttingDown_; };
        hooks.reportShutdownError = [this] { ++shutdownErrors_; };
        // Stands in for the program's cache when a reference such as $$Other is followed. The key
        // is the name exactly as passed, so two spellings of one file would give two objects here.
        hooks.openMapFile = [this](const CString& name) -> CXMapFile* {
            auto it = cache_.find(name);
            if (it == cache_.end()) {
                auto* file = new CXMapFile;
                file->SetFileName(name);
                it = cache_.emplace(name, file).first;
            }
            // The reference from `new` stays with the cache and this one goes to the caller.
            // TearDown therefore releases each cached object just once.
            it->second->AddRef();
            return it->second;
        };
        CXMapFile::SetHooks(hooks);
    }

    void TearDown() override
    {
        // Dropping the cache may save files, so it comes first, while the hooks are still
        // installed and the temporary tree still exists.
        for (auto& [name, file] : cache_) file->Release();
        CXMapFile::SetHooks({});
        CXMapFile::SetHelpPathsFile(nullptr);
        g_dataPath.Empty();
        g_logPath.Empty();
        TempTree::TearDown();
    }

    // A map file object over data/<name> holding the given bytes.
    CXMapFile* Over(const std::string& name, const Bytes& bytes)
    {
        MakeFile("data/" + name, bytes);
        auto* file = new CXMapFile;
        // The caller owns the one reference and ends it with Release. The check is an EXPECT
        // because the ASSERT macros return without a value and so cannot be used in a function
        // that returns a pointer.
        EXPECT_TRUE(file->SetFileName(vesk::Utf8ToUtf16(name).c_str()));
        return file;
    }

    // Gets one element per script per notification, so two registered scripts add two elements for
    // one change.
    std::vector<CString> notified_;
    bool shuttingDown_ = false;
    int shutdownErrors_ = 0;
    std::map<CString, CXMapFile*> cache_;
};

TEST_F(MapFileTest, WritesTheDocumentedBytesAndReadsThemBack)
{
    auto* file = new CXMapFile;
    ASSERT_TRUE(file->SetFileName(u"one.map"));
    EXPECT_EQ(file->GetFileName(), CString(P("data/one.map").c_str()));
    EXPECT_TRUE(Exists("data/one.map")); // created empty at once
    VARIANT five = Int(5);
    EXPECT_TRUE(file->Add(u"a", &five));
    // Dropping the last reference is what saves; no test calls a separate save method.
    file->Release();
    // The layout is the map's name, then key and value pairs, then an empty string in the place of
    // a key. The leading kEnd is the empty name, since an empty string and the end mark are the
    // same bytes.
    EXPECT_EQ(Read("data/one.map"), kEnd + WStr("a") + I4(5) + kEnd);

    // Every kind of value the program stores comes back as it went in.
    file = new CXMapFile;
    file->SetFileName(u"one.map");
    EXPECT_EQ(file->GetCount(), 1);
    file->SetName(u"Named"); // after the load, which takes the file's name
    VARIANT text = Str(u"h\u00e9llo");
    file->Add(u"s", &text);
    file->SetBool(true, u"b");
    file->SetTargetConfiguration(u"default[debug]");
    file->Add(u"nothing", nullptr);
    file->Release();
    VariantClear(&text);

    file = new CXMapFile;
    file->SetFileName(u"one.map");
    // The five are a, s, b, nothing and the entry that SetTargetConfiguration made. The name is
    // stored ahead of the entries and is not counted.
    EXPECT_EQ(file->GetCount(), 5);
    EXPECT_EQ(file->GetName(), CString(u"Named"));
    VARIANT v;
    VariantInit(&v);
    ASSERT_TRUE(file->GetValue(u"a", v));
    EXPECT_EQ(V_VT(&v), VT_I4);
    EXPECT_EQ(v.lVal, 5);
    ASSERT_TRUE(file->GetValue(u"s", v));
    EXPECT_EQ(std::u16string(v.bstrVal), u"h\u00e9llo");
    bool flag = false;
    EXPECT_TRUE(file->GetBool(u"b", flag));
    EXPECT_TRUE(flag);
    EXPECT_FALSE(file->GetBool(u"a", flag)); // not a boolean
    // A null value pointer still makes an entry. GetValue succeeds and yields VT_EMPTY, which is
    // how a caller tells an empty value from an absent key.
    ASSERT_TRUE(file->GetValue(u"nothing", v));
    EXPECT_EQ(V_VT(&v), VT_EMPTY);
    EXPECT_FALSE(file->GetValue(u"A", v)); // keys keep their case
    CString key, value;
    std::map<std::u16string, std::u16string> seen;
    // The walk turns values into text, so the number 5 arrives as "5". Results go into a map
    // because the order of the walk is not part of what is checked.
    for (POSITION pos = file->GetStartPosition(); file->GetNextString(pos, key, value);)
        seen[std::u16string(key.GetString())] = value.GetString();
    EXPECT_EQ(seen[u"$$TargetConfiguration"], u"default[debug]");
    EXPECT_EQ(seen[u"a"], u"5");
    VariantClear(&v);
    file->Release();
}

TEST_F(MapFileTest, MissingOrEmptyFileIsAnEmptyMapThatReleaseWritesOut)
{
    auto* file = new CXMapFile;
    ASSERT_TRUE(file->SetFileName(u"fresh.map"));
    EXPECT_EQ(file->GetCount(), 0);
    // Loading a zero-length file leaves the map marked as changed, so the release replaces it with
    // a well-formed empty map: an empty name and the end mark.
    EXPECT_TRUE(file->IsChanged());
    file->Release();
    EXPECT_EQ(Read("data/fresh.map"), kEnd + kEnd);

    // A map that was never used is not written.
    file = Over("untouched.map", WStr("x"));
    // Nothing has asked for the contents, so there has been no load and there is nothing to save.
    // The bytes lack the closing end mark, so a rewrite would show.
    file->Release();
    EXPECT_EQ(Read("data/untouched.map"), WStr("x"));
}

TEST_F(MapFileTest, DamagedFilesKeepTheEntriesBeforeTheDamage)
{
    const Bytes good = WStr("n") + WStr("k1") + I4(1) + WStr("k2") + I4(2) + WStr("k3") + I4(3) + kEnd;
    const Bytes afterTwo = WStr("n") + WStr("k1") + I4(1) + WStr("k2") + I4(2);
    // Most rows put a broken tail after two good entries, so 2 means that both survived and the
    // tail was dropped. In the huge key length, FF and then FF FF step up to a four-byte count,
    // here 0x7FFFFFFF characters. The odd string claims 3 bytes, which cannot be whole two-byte
    // characters. A cut inside the name leaves no entries because the name is read first.
    struct Case {
        const char* what;
        Bytes bytes;
        int entries;
    } cases[] = {
        {"whole", good, 3},
        {"cut after the second entry", afterTwo, 2},
        {"cut inside the third key", afterTwo + S({0xFF, 0xFE, 0xFF, 0x02, 'k'}), 2},
        {"cut inside the third value", afterTwo + WStr("k3") + S({0x03, 0x00, 0x01}), 2},
        {"cut inside the name", S({0xFF, 0xFE, 0xFF, 0x05, 'a', 0}), 0},
        // Counts that no file this size can hold are refused before anything
        // is allocated for them.
        {"huge key length", afterTwo + S({0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}), 2},
        {"huge string value", afterTwo + WStr("k3") + S({0x08, 0x00, 0xF0, 0xFF, 0xFF, 0x7F}), 2},
        {"odd string byte length", afterTwo + WStr("k3") + S({0x08, 0x00, 0x03, 0, 0, 0, 'a', 0, 'b'}), 2},
        // A class the program does not know, and a map file object, which a
        // map file never holds.
        {"unknown class", afterTwo + WStr("k3") + S({0x09, 0x00, 1, 0, 0, 0, 0xFF, 0xFF, 1, 0, 4, 0}) + "CBad", 2},
        // Keys in the 8-bit form (no FF FE mark) are read as well.
        {"8-bit key", WStr("n") + S({0x02, 'k', '1'}) + I4(1) + kEnd, 1},
    };
    for (const auto& c : cases) {
        auto* file = Over("damaged.map", c.bytes);
        EXPECT_EQ(file->GetCount(), c.entries) << c.what;
        VARIANT v;
        VariantInit(&v);
        if (c.entries >= 1) {
            EXPECT_TRUE(file->GetValue(u"k1", v)) << c.what;
            EXPECT_EQ(v.lVal, 1) << c.what;
        }
        // What was read is written back whole; nothing is lost beyond the damage.
        file->ForceUpdate();
        file->Release();
        // The result is read through a new object under another name, so the count comes from the
        // saved bytes and not from entries still in memory.
        file = Over("again.map", Read("data/damaged.map"));
        EXPECT_EQ(file->GetCount(), c.entries) << c.what;
        file->Release();
    }
}

TEST_F(MapFileTest, DeeplyNestedMapFileObjectsAreRefusedWithoutExhaustingTheStack)
{
    // A value that is a map file object (class record once, then references
    // to the class), itself holding such a value, many thousands deep.
    Bytes nested = WStr("n") + WStr("k1") + I4(1) + WStr("deep") + S({0x09, 0x00, 1, 0, 0, 0});
    // The first nested object spells out its class: the FF FF tag, schema 1, a name length of 9
    // and the name. The class thereby gets index 1 in the archive, and the loop below refers back
    // to it with 01 80, the index with the top bit set.
    nested += S({0xFF, 0xFF, 1, 0, 9, 0}) + "CXMapFile" + WStr("p") + WStr("n");
    for (int i = 0; i < 20000; ++i) nested += WStr("d") + S({0x09, 0x00, 1, 0, 0, 0, 0x01, 0x80}) + WStr("p") + WStr("n");
    auto* file = Over("nested.map", nested);
    // Only k1 counts. The entry "deep" is treated like other damage, so what came before it is
    // kept.
    EXPECT_EQ(file->GetCount(), 1);
    file->Release();
}

TEST_F(MapFileTest, ChangesNotifyRegisteredScriptsInOrder)
{
    MakeFile("one.script");
    MakeFile("two.script");
    auto* file = Over("n.map", kEnd + kEnd);
    file->RegisterNotify(P("one.script").c_str());
    file->RegisterNotify(P("two.script").c_str());
    file->RegisterNotify(P("missing.script").c_str()); // no such file: not registered
    EXPECT_EQ(file->GetNotifyScripts().GetCount(), 2);

    // GetCount is the first access and so triggers the load. One notification reaches both
    // registered scripts, which makes two records, in the order of registration.
    EXPECT_EQ(file->GetCount(), 0); // the load notifies once
    EXPECT_EQ(notified_.size(), 2u);
    EXPECT_EQ(notified_[0], CString(P("one.script").c_str()));
    notified_.clear();

    VARIANT one = Int(1);
    EXPECT_TRUE(file->Add(u"k", &one));
    EXPECT_EQ(notified_.size(), 2u);
    notified_.clear();
    EXPECT_TRUE(file->Add(u"k", &one)); // replacing removes, then stores
    // The removal and the store each notify, and two scripts hear both: 2 x 2 = 4.
    EXPECT_EQ(notified_.size(), 4u);
    notified_.clear();
    // Define stores only under a new key. A refused call changes nothing, so it must not notify
    // either.
    EXPECT_FALSE(file->Define(u"k", &one));
    EXPECT_TRUE(notified_.empty());
    EXPECT_FALSE(file->Remove(u"absent"));
    EXPECT_TRUE(notified_.empty());
    EXPECT_FALSE(file->Add(u"", &one)); // an empty key would end the file's list

    file->UnregisterNotify(P("one.script").c_str());
    shuttingDown_ = true;
    // During shutdown the change itself still goes through and only the script call is left out.
    EXPECT_TRUE(file->Remove(u"k"));
    EXPECT_TRUE(notified_.empty());
    shuttingDown_ = false;
    file->ForceUpdate();
    // ForceUpdate notifies although no entry changed. Only two.script is left, as one.script was
    // unregistered above.
    ASSERT_EQ(notified_.size(), 1u);
    EXPECT_EQ(notified_[0], CString(P("two.script").c_str()));
    notified_.clear();
    file->Release(); // the final save does not notify
    EXPECT_TRUE(notified_.empty());
}

// An object that names itself through `type`, as a wrapped program object does.
class Wrapper : public DispatchObject {
public:
    explicit Wrapper(CObject* self) : self_(self)
    {
        // Reading `type` also leaves self_ in g_pLastTypedObject, so code that holds only an
        // IDispatch can reach the CObject behind it.
        Table().Property(u"type", 1, VT_BSTR, [this](DispCall& c) {
            g_pLastTypedObject = self_;
            c.Return(u"MapFile");
        });
    }
    // Not owned and not counted. The object must outlive every read of `type`, so tests release
    // the wrapper before the object.
    CObject* self_;
};

TEST_F(MapFileTest, AMapFileIsNeverStoredInAMapFile)
{
    std::vector<CString> output;
    SetOutputSink([&output](const OutputRequest& r, WPARAM) { output.push_back(r.text); });
    auto* inner = new CXMapFile;
    auto* wrapper = new Wrapper(inner);
    auto* file = Over("outer.map", kEnd + kEnd);
    VARIANT v;
    VariantInit(&v);
    V_VT(&v) = VT_DISPATCH;
    // The variant borrows the wrapper without an AddRef, so it must not be cleared; the release
    // further down is the only one.
    v.pdispVal = wrapper;
    EXPECT_FALSE(file->Add(u"k", &v));
    EXPECT_FALSE(file->Define(u"k", &v));
    EXPECT_FALSE(file->SetObject(u"k", wrapper));
    EXPECT_EQ(file->GetCount(), 0);
    // Add, Define and SetObject each refuse the object and each report it, hence three lines.
    ASSERT_EQ(output.size(), 3u);
    EXPECT_EQ(output[0], CString(u"Error: Cannot add a MapFile object to a MapFile\n"));
    // The sink refers to the local vector, so it has to be removed before the test returns.
    SetOutputSink({});
    wrapper->Release();
    inner->Release();
    file->Release();
}


// A program object whose stored form cannot be written.
} // namespace

// The CObject side takes part in archiving and ScriptObjectLink hands out the script face, so a
// map can accept the object and fail only when it saves. The wrapper's one reference is taken in
// the constructor and given back in the destructor.
class Unwritable : public CObject, public ScriptObjectLink {
    DECLARE_SERIAL(Unwritable)
public:
    Unwritable() : wrapper_(new Wrapper(this)) {}
    ~Unwritable() override { wrapper_->Release(); }
    IDispatch* GetLinkedDispatch() override { return wrapper_; }
    void Serialize(CArchive&) override { AfxThrowArchiveException(CArchiveException::genericException); }
    Wrapper* wrapper_;
};
IMPLEMENT_SERIAL(Unwritable, CObject, 1)

namespace {

TEST_F(MapFileTest, AFailedSaveKeepsTheOldFileAndIsLogged)
{
    const Bytes old = WStr("old") + WStr("k") + I4(7) + kEnd;
    auto* file = Over("keep.map", old);
    Unwritable bad;
    // This object also answers "MapFile" as its type and is still accepted, so the refusal in the
    // test above does not rest on that text alone.
    EXPECT_TRUE(file->SetObject(u"bad", bad.GetLinkedDispatch()));
    // Serialize throws in the middle of this save. `bad` lives on the stack and must still exist
    // here, which it does until the test ends.
    file->Release();
    EXPECT_EQ(Read("data/keep.map"), old);
    // The single name shows that the failed save left no partial or temporary file beside the old
    // one.
    EXPECT_EQ(Listing("data"), "keep.map");
    EXPECT_NE(Read("log.txt").find("An error occurred when updating"), std::string::npos);
    // The error hook runs although shuttingDown_ is false, so the count follows failed final saves
    // and not the shutdown flag.
    EXPECT_EQ(shutdownErrors_, 1);

    // A file that cannot be created: its folder is a file.
    MakeFile("plain");
    auto* unwritable = new CXMapFile;
    // The call fails, yet the object keeps the path: the log line checked below names it.
    EXPECT_FALSE(unwritable->SetFileName(P("plain/x.map").c_str()));
    unwritable->ForceUpdate();
    unwritable->Release();
    EXPECT_NE(Read("log.txt").find("Cannot open map file " + N("plain/x.map")), std::string::npos);
    EXPECT_EQ(shutdownErrors_, 2);
}

TEST_F(MapFileTest, PathsForNames)
{
    struct Case {
        std::u16string name, path;
    } cases[] = {
        {u"WindowList.map", P("data/WindowList.map")},
        {u"Sub/x.map", P("data/Sub/x.map")},
        {u"C:/x.map", u"C:/x.map"},
        {u"//server/share/x.map", u"//server/share/x.map"},
        {P("elsewhere/x.map"), P("elsewhere/x.map")},
        {u"HelpPaths.map", P("data/HelpPaths.map")}, // no help-paths file set
    };
    for (const auto& c : cases)
        EXPECT_EQ(std::u16string(CXMapFile::MapFilePath(c.name.c_str()).GetString()), c.path);
    CXMapFile::SetHelpPathsFile(P("help/paths.map").c_str());
    // With a help-paths file set, a name with something in front of HelpPaths is redirected too.
    // Case counts, so helppaths.map stays an ordinary file in the data folder.
    EXPECT_EQ(std::u16string(CXMapFile::MapFilePath(u"MyHelpPaths.map").GetString()), P("help/paths.map"));
    EXPECT_EQ(std::u16string(CXMapFile::MapFilePath(u"helppaths.map").GetString()), P("data/helppaths.map"));

    // A missing data folder is created.
    g_dataPath = P("new/data").c_str();
    // Called only for its side effect; the missing parent "new" is created along with the folder.
    CXMapFile::MapFilePath(u"x.map");
    EXPECT_TRUE(Exists("new/data"));

    // ResolvePath finds only existing files and leaves the path otherwise.
    g_dataPath = P("data").c_str();
    MakeFile("data/there.map", kEnd + kEnd);
    CXMapFile file;
    EXPECT_TRUE(file.ResolvePath(u"there.map"));
    EXPECT_EQ(std::u16string(file.GetFileName().GetString()), P("data/there.map"));
    EXPECT_FALSE(file.ResolvePath(u"absent.map"));
    EXPECT_EQ(std::u16string(file.GetFileName().GetString()), P("data/there.map"));
    MakeFile("help/paths.map", kEnd + kEnd);
    // The help-paths file now exists, so the name resolves, and it needs no .map extension to be
    // recognised.
    EXPECT_TRUE(file.ResolvePath(u"HelpPaths"));
    EXPECT_EQ(std::u16string(file.GetFileName().GetString()), P("help/paths.map"));
}

TEST_F(MapFileTest, ResolveFollowsReferencesIntoOtherMapFiles)
{
    MakeFile("data/Other.map", WStr("") + WStr("k") + I4(11) + WStr("j") + I4(12) + WStr("to") +
                                   BStr("$$Third:") + WStr("z") + I4(13) +
                                   kEnd);
    MakeFile("data/Third.map", WStr("") + WStr("t") + I4(30) + kEnd);
    MakeFile("data/Loop.map", WStr("") + WStr("x") + BStr("$$Loop:x") + kEnd);
    auto* file = new CXMapFile;
    file->SetFileName(u"main.map");
    struct Case {
        const char16_t* key;
        const char16_t* value; // the stored text
        VARTYPE vt;
        int expected;
    } cases[] = {
        {u"k", u"$$Other", VT_I4, 11},           // the same key in Other.map
        {u"r", u"$$Other.map:j", VT_I4, 12},     // a named key
        {u"deep", u"$$Other:to:t", VT_I4, 30},   // through a reference in Other.map
        {u"plain", u"plain", VT_BSTR, 0},        // no reference
        {u"miss", u"$$Other:nokey", VT_EMPTY, 0},
        {u"loop", u"$$Loop:x:x", VT_EMPTY, 0},   // refers to itself: ends
    };
    for (const auto& c : cases) {
        VARIANT stored = Str(c.value);
        file->Add(c.key, &stored);
        // The text is freed before Resolve runs, so the map must have taken its own copy in Add.
        VariantClear(&stored);
        VARIANT result;
        VariantInit(&result);
        file->Resolve(c.key, nullptr, result);
        EXPECT_EQ(V_VT(&result), c.vt) << vesk::Utf16ToUtf8(c.key);
        if (c.vt == VT_I4) {
            EXPECT_EQ(result.lVal, c.expected) << vesk::Utf16ToUtf8(c.key);
        }
        VariantClear(&result);
    }
    VARIANT seven = Int(7), result;
    VariantInit(&result);
    // The fallback is given back for a missing key. Without one, as in the Lookup below, the
    // result is reset to VT_EMPTY and does not keep the earlier 7.
    file->Resolve(u"absent", &seven, result);
    EXPECT_EQ(result.lVal, 7);
    file->Lookup(u"absent", nullptr, result);
    EXPECT_EQ(V_VT(&result), VT_EMPTY);
    file->Release();
}

TEST_F(MapFileTest, ArchiveFormIsThePathThenTheMap)
{
    auto* file = new CXMapFile;
    file->SetFileName(u"stored.map");
    VARIANT one = Int(1);
    file->Add(u"k", &one);
    CMemFile mem;
    {
        CArchive ar(&mem, CArchive::store);
        file->Serialize(ar);
        // Closing flushes the archive's buffer into the memory file; the length read below would
        // otherwise miss bytes.
        ar.Close();
    }
    // This release also saves data/stored.map with k = 1. The test later overwrites that file, so
    // that archive and file disagree.
    file->Release();
    Bytes bytes(static_cast<size_t>(mem.GetLength()), '\0');
    mem.SeekToBegin();
    mem.Read(bytes.data(), static_cast<UINT>(bytes.size()));
    const std::u16string path = P("data/stored.map");
    // A single length byte is the archive form only for strings under 255 characters, so the
    // temporary path has to stay shorter than that. The count is in characters, while the text
    // takes two bytes for each.
    Bytes pathBytes = S({0xFF, 0xFE, 0xFF, static_cast<int>(path.size())});
    pathBytes += Bytes(reinterpret_cast<const char*>(path.data()), path.size() * 2);
    EXPECT_EQ(bytes, pathBytes + kEnd + WStr("k") + I4(1) + kEnd);

    // Loading fills path and entries; the file's own entries then replace
    // those of the same key.
    MakeFile("data/stored.map", kEnd + WStr("k") + I4(2) + kEnd);
    // The memory file reads straight from the buffer of `bytes`, which must stay alive and
    // unchanged until loading is done.
    CMemFile in(reinterpret_cast<BYTE*>(bytes.data()), static_cast<UINT>(bytes.size()));
    CXMapFile loaded;
    CArchive ar(&in, CArchive::load);
    loaded.Serialize(ar);
    EXPECT_EQ(std::u16string(loaded.GetFileName().GetString()), path);
    VARIANT v;
    VariantInit(&v);
    EXPECT_TRUE(loaded.GetValue(u"k", v));
    // The archive said 1 and the file on disk says 2, so the file wins.
    EXPECT_EQ(v.lVal, 2);
}

} // namespace

namespace {

TEST_F(MapFileTest, SharedMapFilesAreOneObjectPerFileAndHoldTheFileEncodings)
{
    CXMapFile::SetHooks({}); // the program's own cache
    CXMapFile* a = OpenMapFile(u"Shared.map");
    CXMapFile* b = OpenMapFile(P("data/Shared.map").c_str());
    CXMapFile* c = OpenMapFile(u"shared"); // another spelling of the same file
    ASSERT_NE(a, nullptr);
    // A relative name, a full path and a name in other case without its extension all lead to one
    // object. Two objects over one file would overwrite each other's changes.
    EXPECT_EQ(a, b);
    EXPECT_EQ(a, c);
    c->Release();
    EXPECT_EQ(OpenMapFile(u""), nullptr);
    // With false as the second argument, a file that does not exist is not created and the answer
    // is null.
    EXPECT_EQ(OpenMapFile(u"Absent.map", false), nullptr);
    VARIANT one = Int(1);
    a->Add(u"k", &one);
    // These releases do not save, because the cache holds a reference of its own until the flush.
    a->Release();
    b->Release();
    EXPECT_EQ(Read("data/Shared.map"), ""); // written at the flush, not before
    FlushMapFiles();
    EXPECT_EQ(Read("data/Shared.map"), kEnd + WStr("k") + I4(1) + kEnd);

    // The code page remembered for a file lands in FileEncodings.map.
    FileEncodingStore& encodings = OpenFileEncodings();
    encodings.Store(u"c:\\work\\a.txt", 1252);
    int codePage = 0;
    EXPECT_TRUE(encodings.Lookup(u"c:\\work\\a.txt", codePage));
    EXPECT_EQ(codePage, 1252);
    FlushMapFiles();
    // The key's bytes are followed directly by a VT_I4 value, so finding the two joined shows that
    // the code page is stored as a number under the path.
    EXPECT_NE(Read("data/FileEncodings.map").find(WStr("c:\\work\\a.txt") + I4(1252)), std::string::npos);
}

} // namespace

namespace {

using script_values::Call;
using script_values::I;
using script_values::TextOf;

TEST_F(MapFileTest, AFileThatCouldNotBeReadIsNeverWrittenOver)
{
    const Bytes stored = WStr("n") + WStr("keep") + I4(1) + kEnd;
    MakeFile("data/locked.map", stored);
    // Another holder keeps the file to itself while the map loads.
    CFile holder;
    // Exclusive sharing makes the map's own attempt to open the file fail while `holder` is open.
    ASSERT_TRUE(holder.Open(P("data/locked.map").c_str(), CFile::modeRead | CFile::shareExclusive));
    auto* file = new CXMapFile;
    ASSERT_TRUE(file->SetFileName(u"locked.map"));
    EXPECT_EQ(file->GetCount(), 0); // could not be read: an empty map
    EXPECT_TRUE(file->IsUnreadable());
    VARIANT two = Int(2);
    file->Add(u"new", &two);
    // Closed before the release on purpose: nothing blocks writing any more, so an unchanged file
    // shows that the map itself declined to save. The added entry is lost.
    holder.Close();
    file->Release();
    EXPECT_EQ(Read("data/locked.map"), stored);
    EXPECT_NE(Read("log.txt").find("locked.map"), std::string::npos);
}

TEST_F(MapFileTest, ScriptsUseTheMapFileThroughItsMembersAndPositions)
{
    auto* file = Over("face.map", WStr("N") + WStr("a") + I4(1) + WStr("b") + I4(2) + kEnd);
    // FALSE asks for no extra reference, so `face` is borrowed. It is not released here and must
    // not be used once the map file is gone.
    IDispatch* face = file->GetIDispatch(FALSE);
    EXPECT_EQ(TextOf(Call(face, u"type").value), u"MapFile");
    EXPECT_EQ(TextOf(Call(face, u"fileName").value), P("data/face.map"));
    EXPECT_EQ(TextOf(Call(face, u"name").value), u""); // the name does not load the file
    // Counting is the first call that needs the contents, so it loads the file; the name then
    // changes from empty to N.
    EXPECT_EQ(Call(face, u"count").value.lVal, 2);
    EXPECT_EQ(TextOf(Call(face, u"name").value), u"N");
    EXPECT_EQ(Call(face, u"lookup", {CComVariant(u"absent"), I(7)}).value.lVal, 7);
    EXPECT_EQ(Call(face, u"define", {CComVariant(u"a"), I(9)}).value.boolVal, VARIANT_FALSE);
    EXPECT_EQ(Call(face, u"setValue", {CComVariant(u"a"), I(10)}).value.boolVal, VARIANT_TRUE);
    EXPECT_EQ(Call(face, u"add", {CComVariant(u""), I(1)}).value.boolVal, VARIANT_FALSE);
    // A map file is never a value of a map file.
    EXPECT_EQ(Call(face, u"add", {CComVariant(u"self"), CComVariant(face)}).value.boolVal, VARIANT_FALSE);

    std::set<std::u16string> keys;
    CComVariant position = Call(face, u"getHeadPosition").value;
    // getNext moves the position object it is given and returns the entry just passed. Past the
    // end it returns an empty value, which ends the loop.
    for (CComVariant entry; (entry = Call(face, u"getNext", {position}).value).vt == VT_DISPATCH;)
        keys.insert(TextOf(Call(entry.pdispVal, u"key").value));
    EXPECT_EQ(keys, (std::set<std::u16string>{u"a", u"b"}));
    // A position whose entry goes, and one that outlives its map file.
    CComVariant onA = Call(face, u"getHeadPosition").value;
    auto* map = new CXMap;
    const auto wrongKind = Call(face, u"getNext", {CComVariant(map->GetIDispatch(FALSE))});
    EXPECT_EQ(wrongKind.error, u"Invalid parameter 1 in call to MapFile.getNext. Expected Position object.");
    map->ExternalRelease();
    Call(face, u"removeAll");
    EXPECT_EQ(Call(onA.pdispVal, u"valid").value.boolVal, VARIANT_FALSE);
    Call(face, u"add", {CComVariant(u"c"), I(3)});
    CComVariant onC = Call(face, u"getHeadPosition").value;
    // The map file ends here while onC still holds its position, which has to answer as invalid
    // and not reach into freed entries.
    file->Release();
    EXPECT_EQ(Call(onC.pdispVal, u"valid").value.boolVal, VARIANT_FALSE);
    // The entries a and b went with removeAll, which left the name N in place.
    EXPECT_EQ(Read("data/face.map"), WStr("N") + WStr("c") + I4(3) + kEnd);
}

TEST_F(MapFileTest, NotificationsRunWithTheMapFileFreeForOtherThreads)
{
    MakeFile("watch.script");
    auto* file = Over("watched.map", kEnd + kEnd);
    file->RegisterNotify(P("watch.script").c_str());
    int counted = -1;
    bool answered = false;
    // The notified script asks the same map file from another thread and
    // waits for it: a lock held across the script would never let it in.
    CXMapFile::Hooks hooks;
    hooks.runNotifyScript = [&](const CString&, CXMapFile& map) {
        // Shared with the thread so that the promise outlives this call if the wait runs out.
        auto promise = std::make_shared<std::promise<int>>();
        std::future<int> other = promise->get_future();
        // Detached because joining a thread stuck on the lock would hang the test; the timed wait
        // turns that into a failure.
        std::thread([promise, &map] { promise->set_value(map.GetCount()); }).detach();
        answered = other.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
        if (answered) counted = other.get();
    };
    CXMapFile::SetHooks(hooks);
    VARIANT one = Int(1);
    file->Add(u"k", &one);
    EXPECT_TRUE(answered);
    // The entry is already in the map when the script runs, so the other thread counts 1.
    EXPECT_EQ(counted, 1);
    // The hooks refer to locals of this test, so they are removed before the release and before
    // those locals go.
    CXMapFile::SetHooks({});
    // Left alive when the other thread still waits for it.
    if (answered) file->Release();
}

// An in-memory map follows the same references and opens the other file through the fixture's
// openMapFile hook.
TEST_F(MapFileTest, AMapResolvesReferencesIntoMapFiles)
{
    MakeFile("data/Other.map", WStr("") + WStr("k") + I4(11) + WStr("j") + I4(12) + kEnd);
    auto* map = new CXMap;
    IDispatch* face = map->GetIDispatch(FALSE);
    Call(face, u"add", {CComVariant(u"k"), CComVariant(u"$$Other")});
    Call(face, u"add", {CComVariant(u"r"), CComVariant(u"$$Other:j")});
    EXPECT_EQ(Call(face, u"resolve", {CComVariant(u"k")}).value.lVal, 11);
    EXPECT_EQ(Call(face, u"resolve", {CComVariant(u"r")}).value.lVal, 12);
    EXPECT_EQ(Call(face, u"resolve", {CComVariant(u"absent"), I(5)}).value.lVal, 5);
    map->ExternalRelease();
}

} // namespace

namespace {

TEST_F(MapFileTest, ADamagedFileIsSetAsideAndItsReadableEntriesAreKept)
{
    // A value that is not a script object, then a reference back to it.
    const Bytes damage = S({0x09, 0x00, 1, 0, 0, 0, 0xFF, 0xFF, 0, 0, 10, 0}) + "CByteArray" + S({2, 0, 0xAA, 0xBB});
    const Bytes stored = WStr("n") + WStr("kept") + I4(1) + WStr("bad") + damage + WStr("again") +
                         S({0x09, 0x00, 1, 0, 0, 0, 2, 0}) + kEnd;
    // Both passes write the same damaged file. The first finds the .bad name free; the second
    // finds it taken and moves on to .bad2.
    for (const char* aside : {"types.map.bad", "types.map.bad2"}) {
        SCOPED_TRACE(aside);
        // Emptied on each pass, so the single newline counted below belongs to this load alone.
        MakeFile("log.txt", "");
        auto* file = Over("types.map", stored);
        EXPECT_EQ(file->GetCount(), 1);
        // Unlike a locked file, a damaged one may be written again, since its bytes are already
        // kept under the other name.
        EXPECT_FALSE(file->IsUnreadable());
        // The damaged file is kept whole under its new name, and said so once.
        EXPECT_EQ(Read(std::string("data/") + aside), stored);
        EXPECT_FALSE(Exists("data/types.map"));
        const std::string log = Read("log.txt");
        EXPECT_NE(log.find(aside), std::string::npos) << log;
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
        // A change is saved as a sound file in the old place.
        VARIANT two = Int(2);
        file->Add(u"new", &two);
        file->Release();
        auto* again = Over("again.map", Read("data/types.map"));
        // The two are "kept", read from before the damage, and "new". Neither "bad" nor "again"
        // came through.
        EXPECT_EQ(again->GetCount(), 2);
        again->Release();
    }
}

} // namespace
