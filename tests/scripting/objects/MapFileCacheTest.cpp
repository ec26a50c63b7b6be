// The one cache of map files: every name of one file gives one object, links
// between maps are followed and loops end, files are made only when asked,
// and damaged files read as far as they go.
#include "scripting/objects/MapFileCache.h"
#include "scripting/objects/ScriptGlobals.h"
#include "scripting/CXHost.h"
#include "scripting/CXScript.h"

#include "app/shared/CXMapFile.h"
#include "app/shell/AppFolders.h"
#include "app/shell/GlobalObjects.h"
#include "platform/base/utf.h"
#include "platform/com/objbase.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using vesk::Utf16ToUtf8;
using vesk::Utf8ToUtf16;

namespace {

class MapFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        CoInitialize(nullptr);
        dir = fs::temp_directory_path() / ("vesk_mapcache_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir / "data");
        g_dataPath = CString(Utf8ToUtf16((dir / "data").string()).c_str());
    }
    void TearDown() override
    {
        MapFileCache::SaveAndRelease();
        fs::remove_all(dir);
        CoUninitialize();
    }
    fs::path Data(const std::string& name) { return dir / "data" / name; }
    // A map file on disk holding the entries.
    void MakeMap(const std::string& name, const std::vector<std::pair<std::u16string, std::u16string>>& entries)
    {
        auto* map = new CXMapFile;
        ASSERT_TRUE(map->SetFileName(CString(Utf8ToUtf16(Data(name).string()).c_str())));
        map->Load();
        for (const auto& [key, value] : entries) {
            VARIANT v;
            VariantInit(&v);
            V_VT(&v) = VT_BSTR;
            v.bstrVal = SysAllocString(value.c_str());
            map->SetVariant(key.c_str(), v);
            VariantClear(&v);
        }
        map->Release(); // writes it
    }
    fs::path dir;
};

struct Opened {
    CXMapFile* file;
    ~Opened()
    {
        if (file) file->Release();
    }
};

TEST_F(MapFiles, EveryNameOfAFileGivesOneObject)
{
    MakeMap("Prefs.map", {{u"a", u"1"}});
    fs::create_symlink(Data("Prefs.map"), Data("other.map"));
    Opened first{MapFileCache::Open(u"Prefs", true, false)};
    ASSERT_NE(first.file, nullptr);
    // Table: names that must all give the first object.
    const char16_t* names[] = {u"prefs.MAP", u"PREFS", u"prefs.map", u"other", u"OTHER.map"};
    for (const char16_t* name : names) {
        Opened again{MapFileCache::Open(name, true, false)};
        EXPECT_EQ(again.file, first.file) << Utf16ToUtf8(name);
    }
    const std::u16string full = Utf8ToUtf16(Data("Prefs.map").string());
    Opened byPath{MapFileCache::Open(full.c_str(), true, false)};
    EXPECT_EQ(byPath.file, first.file);
    // A key holds ".map" already: nothing is added to it.
    EXPECT_EQ(MapFileCache::KeyOf(u"My.Map.Backup"), CString(u"my.map.backup"));
    EXPECT_EQ(MapFileCache::KeyOf(u"Prefs"), CString(u"prefs.map"));
}

// A saved map file is a new file renamed over the old one, and the system
// may hand the old file's identity to a file made later. Here the identity
// moves on purpose: the first map's original file becomes another map.
TEST_F(MapFiles, AFileThatTookAnOldIdentityIsItsOwnMap)
{
    MakeMap("Prefs.map", {{u"pref", u"1"}});
    Opened prefs{MapFileCache::Open(u"Prefs", true, false)};
    ASSERT_NE(prefs.file, nullptr);
    ASSERT_EQ(prefs.file->GetCount(), 1);
    // Prefs.map's file (its identity) becomes Types.map; Prefs.map is written anew.
    fs::rename(Data("Prefs.map"), Data("Types.map"));
    MakeMap("Prefs.map", {{u"pref", u"2"}});
    Opened types{MapFileCache::Open(u"Types", true, false)};
    ASSERT_NE(types.file, nullptr);
    EXPECT_NE(types.file, prefs.file);
    // What is stored in one never lands in the other's file.
    types.file->SetBool(true, u"C# file");
    MapFileCache::SaveAndRelease();
    auto* reread = new CXMapFile;
    ASSERT_TRUE(reread->ResolvePath(CString(Utf8ToUtf16(Data("Types.map").string()).c_str())));
    bool flag = false;
    EXPECT_TRUE(reread->GetBool(u"C# file", flag));
    reread->Release();
}

TEST_F(MapFiles, CreateOffMakesNothingAndResetEmpties)
{
    EXPECT_EQ(MapFileCache::Open(u"absent", false, false), nullptr);
    EXPECT_FALSE(fs::exists(Data("absent.map")));
    EXPECT_FALSE(MapFileCache::Holds(u"absent"));

    // A new file keeps the letter case of the name it was asked by.
    {
        Opened made{MapFileCache::Open(u"NewOne", true, false)};
        ASSERT_NE(made.file, nullptr);
        EXPECT_TRUE(fs::exists(Data("NewOne.map")));
        EXPECT_FALSE(fs::exists(Data("newone.map")));
    }

    MakeMap("full.map", {{u"a", u"1"}, {u"b", u"2"}});
    {
        Opened kept{MapFileCache::Open(u"full", true, false)};
        ASSERT_NE(kept.file, nullptr);
        EXPECT_EQ(kept.file->GetCount(), 2);
        Opened reset{MapFileCache::Open(u"full", true, true)};
        EXPECT_EQ(reset.file, kept.file);
        EXPECT_EQ(kept.file->GetCount(), 0);
    }
    // Emptied on disk at once, not only in memory.
    auto* reread = new CXMapFile;
    ASSERT_TRUE(reread->ResolvePath(CString(Utf8ToUtf16(Data("full.map").string()).c_str())));
    EXPECT_EQ(reread->GetCount(), 0);
    reread->Release();
}

TEST_F(MapFiles, LinksAreFollowedAndLoopsEnd)
{
    MakeMap("first.map", {{u"k1", u"$$second:k2"}, {u"plain", u"value"}});
    MakeMap("second.map", {{u"k2", u"$$third"}});
    MakeMap("third.map", {{u"x", u"y"}});
    MakeMap("loopa.map", {{u"k", u"$$loopb:k"}});
    MakeMap("loopb.map", {{u"k", u"$$loopa:k"}});
    struct Case {
        const char16_t* map;
        std::vector<const char16_t*> keys;
        const char* ends; // the file the chain ends in, or null
    } cases[] = {
        {u"first", {u"k1"}, "third.map"},
        {u"first", {u"plain"}, "first.map"},   // no link: the map itself
        {u"first", {u"missing"}, "first.map"}, // no value: the map itself
        {u"first", {}, "first.map"},
        {u"loopa", {u"k"}, nullptr},           // a loop ends with nothing
    };
    for (const Case& c : cases) {
        CStringList keys;
        for (const char16_t* k : c.keys) keys.AddTail(k);
        Opened end{MapFileCache::FollowLinks(c.map, keys)};
        if (!c.ends) {
            EXPECT_EQ(end.file, nullptr) << Utf16ToUtf8(c.map);
            continue;
        }
        ASSERT_NE(end.file, nullptr) << Utf16ToUtf8(c.map);
        EXPECT_EQ(fs::path(Utf16ToUtf8(end.file->GetFileName().GetString())).filename().string(), c.ends);
    }
}

TEST_F(MapFiles, DamagedFilesReadAsFarAsTheyGo)
{
    const struct {
        const char* name;
        std::string bytes;
    } files[] = {
        {"garbage.map", std::string("\xFF\xFE\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF garbage", 18)},
        {"cut.map", std::string("\xFF\xFE\xFF\x05n\0a", 7)},
        {"empty.map", std::string()},
    };
    for (const auto& f : files) {
        std::ofstream(Data(f.name), std::ios::binary) << f.bytes;
        Opened opened{MapFileCache::Open(CString(Utf8ToUtf16(f.name).c_str()), true, false)};
        ASSERT_NE(opened.file, nullptr) << f.name;
        EXPECT_EQ(opened.file->GetCount(), 0) << f.name;
        VARIANT v;
        VariantInit(&v);
        EXPECT_FALSE(opened.file->GetValue(u"a", v));
        VariantClear(&v);
    }
}

// deleteMapFile empties the file on disk and the object already open for it,
// which would otherwise write its entries back at shut-down.
TEST_F(MapFiles, DeletingAMapFileEmptiesTheOpenObjectToo)
{
    MakeMap("gone.map", {{u"a", u"1"}});
    Opened open{MapFileCache::Open(u"gone", true, false)};
    ASSERT_EQ(open.file->GetCount(), 1);
    auto* host = new CXHost(nullptr);
    IDispatch* d = host->GetIDispatch(FALSE);
    LPOLESTR name = const_cast<LPOLESTR>(u"deleteMapFile");
    DISPID id = 0;
    ASSERT_EQ(d->GetIDsOfNames(IID_NULL, &name, 1, 0x400, &id), S_OK);
    VARIANT arg, r;
    VariantInit(&arg);
    VariantInit(&r);
    V_VT(&arg) = VT_BSTR;
    arg.bstrVal = SysAllocString(u"gone");
    DISPPARAMS p{&arg, nullptr, 1, 0};
    ASSERT_EQ(d->Invoke(id, IID_NULL, 0x400, DISPATCH_METHOD, &p, &r, nullptr, nullptr), S_OK);
    EXPECT_EQ(V_VT(&r), VT_BOOL);
    EXPECT_EQ(open.file->GetCount(), 0);
    // A name with no file answers TRUE as well.
    VariantClear(&arg);
    V_VT(&arg) = VT_BSTR;
    arg.bstrVal = SysAllocString(u"never");
    ASSERT_EQ(d->Invoke(id, IID_NULL, 0x400, DISPATCH_METHOD, &p, &r, nullptr, nullptr), S_OK);
    EXPECT_EQ(r.boolVal, VARIANT_TRUE);
    EXPECT_FALSE(fs::exists(Data("never.map")));
    VariantClear(&arg);
    d->Release();
    open.file->Release();
    open.file = nullptr;
    MapFileCache::SaveAndRelease();
    auto* reread = new CXMapFile;
    ASSERT_TRUE(reread->ResolvePath(CString(Utf8ToUtf16(Data("gone.map").string()).c_str())));
    EXPECT_EQ(reread->GetCount(), 0);
    reread->Release();
}

// The program's shut-down flush reaches the maps this cache keeps: a map
// the program changed is written and let go, and one whose folder has gone
// raises the shut-down error once, for the close to report.
TEST_F(MapFiles, TheShutDownFlushWritesTheCachedMapsAndReportsAFailedSave)
{
    MapFileCache::Install();
    fs::create_directories(dir / "gone");
    VARIANT one;
    VariantInit(&one);
    V_VT(&one) = VT_I4;
    V_I4(&one) = 1;
    struct Case {
        std::string path; // under dir
        bool written;
    } cases[] = {{"data/Kept.map", true}, {"gone/Lost.map", false}};
    for (const Case& c : cases) {
        CXMapFile* map = OpenMapFile(CString(Utf8ToUtf16((dir / c.path).string()).c_str()));
        ASSERT_NE(map, nullptr) << c.path;
        map->Add(u"k", &one);
        map->Release();
    }
    // The cache's reference keeps the entry unwritten until the flush.
    const auto countOnDisk = [&] {
        auto* reread = new CXMapFile;
        const int count =
            reread->ResolvePath(CString(Utf8ToUtf16(Data("Kept.map").string()).c_str())) ? reread->GetCount() : -1;
        reread->Release();
        return count;
    };
    EXPECT_EQ(countOnDisk(), 0);
    fs::remove_all(dir / "gone");
    g_bShutdownError = 0;
    FlushMapFiles();
    EXPECT_EQ(g_bShutdownError, 1);
    g_bShutdownError = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(fs::exists(dir / c.path), c.written);
        EXPECT_FALSE(MapFileCache::Holds(CString(Utf8ToUtf16((dir / c.path).string()).c_str())));
    }
    EXPECT_EQ(countOnDisk(), 1);
    CXMapFile::SetHooks({});
}

// The same rules as a script meets them through getMapFile.
TEST_F(MapFiles, ScriptsGetOneMapFileObjectPerFile)
{
    SetMapFileObjectMaker([](CXMapFile* file) -> IDispatch* { return file->GetIDispatch(FALSE); });
    MakeMap("first.map", {{u"k1", u"$$second:k2"}});
    MakeMap("second.map", {{u"k2", u"$$third"}});
    MakeMap("third.map", {{u"x", u"y"}});
    MakeMap("full.map", {{u"a", u"1"}, {u"b", u"2"}});
    const std::string text =
        "!!script\nfunction Test() {\n"
        "  var r = [];\n"
        "  var a = getMapFile('Prefs'), b = getMapFile('prefs.MAP');\n"
        "  a.add('shared', 7);\n"
        "  r.push(b.lookup('shared'));\n"
        "  r.push(getMapFile('$$first:k1').lookup('x'));\n"
        "  r.push(typeof getMapFile('absent', false));\n"
        "  r.push(getMapFile('full', true, true).count);\n"
        "  try { getMapFile('x.txt'); } catch (e) { r.push(e.description); }\n"
        "  return r.join('|');\n}\n!!/script\n";
    std::ofstream(dir / "maps.script", std::ios::binary) << text;
    auto script = NewScript();
    ASSERT_TRUE(script->Load(Utf8ToUtf16((dir / "maps.script").string())));
    script->Start();
    IDispatch* d = script->GetScriptDispatch();
    ASSERT_NE(d, nullptr);
    LPOLESTR fn = const_cast<LPOLESTR>(u"Test");
    DISPID id = 0;
    ASSERT_EQ(d->GetIDsOfNames(IID_NULL, &fn, 1, 0x400, &id), S_OK);
    VARIANT r;
    VariantInit(&r);
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    ASSERT_EQ(d->Invoke(id, IID_NULL, 0x400, DISPATCH_METHOD, &none, &r, nullptr, nullptr), S_OK);
    ASSERT_EQ(V_VT(&r), VT_BSTR);
    EXPECT_EQ(Utf16ToUtf8(r.bstrVal), "7|y|undefined|0|Parameter 1 \"\nx.txt\" in call to getMapFile() is not a .map file");
    VariantClear(&r);
    d->Release();
    script.reset();
    EXPECT_FALSE(fs::exists(Data("absent.map")));
    EXPECT_FALSE(fs::exists(Data("x.txt")));
    SetMapFileObjectMaker(nullptr);
}

} // namespace
