// The Host members that keep state beyond one run: script globals shared by
// every script of the process, and map files and index files on disk.
#include "scripting/objects/HostMemberTable.h"

#include "app/shared/CXMapFile.h"
#include "app/shared/PathRoutines.h"
#include "app/shared/ScriptParams.h"
#include "app/shell/AppFolders.h"
#include "platform/base/utf.h"
#include "scripting/objects/MapFileCache.h"
#include "scripting/objects/ScriptGlobals.h"

#include <cstdio>

namespace {

void SetGlobal(HostCall& call)
{
    SetScriptGlobal(GetStringParam(call.Any(0), u"1", u"Host.setGlobal()"), call.Any(1));
    call.Return(true);
}

void GetGlobal(HostCall& call)
{
    const std::u16string name = call.Str(0);
    if (name.empty()) return;
    VARIANT value;
    VariantInit(&value);
    if (GetScriptGlobal(name, value))
        call.ReturnVariant(value);
    else if (!call.Missing(1))
        call.ReturnVariant(call.Any(1));
    VariantClear(&value);
}

void RemoveGlobal(HostCall& call) { call.Return(RemoveScriptGlobal(call.Str(0))); }

// The name with ".map" when it has no extension; error 1000 for another one.
CString MapFileName(HostCall& call, const std::u16string& name, const char16_t* member, const char16_t* extension,
                    const char16_t* what)
{
    CString result(name.c_str());
    LPCTSTR ext = FindFileExtension(result);
    if (!ext || !*ext) {
        result += extension;
        return result;
    }
    if (CString(ext).CompareNoCase(extension) != 0)
        call.Fail(u"Parameter 1 \"\n" + name + u"\" in call to " + member + u"() is not " + what);
    return result;
}

// A "$$map:key:..." name: the map file its chain leads to, else null.
CXMapFile* FollowLinkName(const std::u16string& name)
{
    if (name.rfind(u"$$", 0) != 0) return nullptr;
    const size_t colon = name.find(u':');
    if (colon == std::u16string::npos) return nullptr;
    CStringList keys;
    size_t start = colon + 1;
    while (true) {
        const size_t next = name.find(u':', start);
        keys.AddTail(CString(name.substr(start, next == std::u16string::npos ? std::u16string::npos : next - start).c_str()));
        if (next == std::u16string::npos) break;
        start = next + 1;
    }
    return MapFileCache::FollowLinks(CString(name.substr(2, colon - 2).c_str()), keys);
}

void ReturnMapFile(HostCall& call, CXMapFile* file)
{
    if (!file) return;
    MapFileObjectMaker maker = GetMapFileObjectMaker();
    if (!maker) {
        file->Release();
        return;
    }
    call.ReturnObject(maker(file));
}

void GetMapFile(HostCall& call)
{
    const std::u16string name = call.Path(0);
    if (name.empty()) return;
    if (CXMapFile* linked = FollowLinkName(name)) return ReturnMapFile(call, linked);
    const CString file = MapFileName(call, name, u"getMapFile", u".map", u"a .map file");
    ReturnMapFile(call, MapFileCache::Open(file, call.Bool(1), call.Bool(2)));
}

void GetMapFileValue(HostCall& call)
{
    const std::u16string name = call.Path(0);
    const std::u16string key = call.Str(1);
    if (name.empty()) return;
    const CString fileName = MapFileName(call, name, u"getMapFileValue", u".map", u"a .map file");
    CXMapFile* file = MapFileCache::Open(fileName, true, false);
    if (!file) return;
    VARIANT value;
    VariantInit(&value);
    LockMapFileEntries();
    file->Lookup(key.c_str(), call.Missing(2) ? nullptr : &call.Any(2), value);
    UnlockMapFileEntries();
    file->Release();
    call.ReturnVariant(value);
    VariantClear(&value);
}

void DeleteMapFile(HostCall& call)
{
    const std::u16string name = call.Path(0);
    const CString fileName = MapFileName(call, name, u"deleteMapFile", u".map", u"a .map file");
    // A plain name lies in the data folder.
    const CString path = CXMapFile::MapFilePath(fileName);
    // An object already open for the file would write its entries back at
    // shut-down: it is emptied as well.
    if (MapFileCache::Holds(fileName)) {
        if (CXMapFile* cached = MapFileCache::Open(fileName, false, false)) {
            LockMapFileEntries();
            cached->RemoveAll();
            cached->Save();
            UnlockMapFileEntries();
            cached->Release();
        }
    }
    // An empty map at the start of the file: an empty name and the empty end
    // key. Bytes after them stay; a reader stops at the end key.
    if (FILE* f = std::fopen(vesk::Utf16ToUtf8(path.GetString()).c_str(), "r+b")) {
        static const unsigned char kEmptyMap[] = {0xFF, 0xFE, 0xFF, 0x00, 0xFF, 0xFE, 0xFF, 0x00};
        std::fwrite(kEmptyMap, 1, sizeof kEmptyMap, f);
        std::fclose(f);
    }
    call.Return(true);
}

void NotBuilt(HostCall& call) { call.Fail(call.CallName() + u" is not available in this version"); }

using enum HostKind;
using enum HostThread;

const HostMemberRow kRows[] = {
    {u"setGlobal", Method, {PAny, PAny}, VT_BOOL, false, Caller, kNoTarget, false, SetGlobal},
    {u"getGlobal", Method, {PStr, Opt(kNone)}, VT_VARIANT, false, Caller, kNoTarget, false, GetGlobal},
    {u"removeGlobal", Method, {PStr}, VT_BOOL, false, Caller, kNoTarget, false, RemoveGlobal},
    {u"getGlobalMap", Method, {}, VT_VARIANT, false, Caller, ClassTarget(u"Map"), false, NotBuilt},
    {u"getMapFile", Method, {PStr, Opt(DefBool(true)), Opt(DefBool(false))}, VT_VARIANT, true, Caller,
     ClassTarget(u"MapFile"), false, GetMapFile},
    {u"getMapFileValue", Method, {PStr, PStr, Opt(kNone)}, VT_VARIANT, false, Caller, kNoTarget, false,
     GetMapFileValue},
    {u"deleteMapFile", Method, {PStr}, VT_BOOL, false, Caller, kNoTarget, false, DeleteMapFile},
    {u"getIndexFile", Method, {PStr, Opt(DefBool(true))}, VT_VARIANT, true, Caller, ClassTarget(u"IndexFile"),
     false, NotBuilt},
};

} // namespace

std::span<const HostMemberRow> HostGlobalMembers() { return kRows; }
