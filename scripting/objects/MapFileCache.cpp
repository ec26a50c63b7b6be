#include "scripting/objects/MapFileCache.h"

#include "app/documents/FileIdentity.h"
#include "app/shared/CXMapFile.h"
#include "app/shared/MainWndMessaging.h"
#include "app/shared/MainWndMessagingIds.h"
#include "app/shell/GlobalObjects.h"

#include "platform/com/oaidl.h"
#include "scripting/objects/HostMemberTable.h"

#include <atomic>
#include <map>
#include <mutex>
#include <vector>

namespace {

// How many "$$" links a chain may follow before it counts as a loop.
constexpr int kMaxLinkDepth = 32;

struct Tables {
    std::map<std::u16string, CXMapFile*> byName;      // key -> object (one reference each)
    std::map<std::u16string, std::u16string> byPath;  // lower-case full path -> key
    std::map<std::u16string, CXMapFile*> byIdentity;  // file identity -> object (no reference)
    std::map<std::u16string, IDispatch*> indexFiles;  // name as given -> object (one reference each)
};

std::mutex g_cacheLock;
Tables& Cache()
{
    static auto* tables = new Tables;
    return *tables;
}

std::u16string Lower(const CString& text)
{
    CString lower = text;
    lower.MakeLower();
    return std::u16string(lower.GetString());
}

CString Identity(const CString& path)
{
    CString identity;
    // Map files are replaced on every save: the remembered identity of a
    // path may be an old file's, so it is taken from the disk each time.
    if (!path.IsEmpty()) ForgetFileIdentity(path);
    if (path.IsEmpty() || !GetFileIdentity(path, identity)) identity.Empty();
    return identity;
}

// Steps 2 to 4 of a lookup, under the lock: the object (one reference) or null.
CXMapFile* Find(const CString& key)
{
    Tables& t = Cache();
    const std::u16string k(key.GetString());
    if (auto it = t.byName.find(k); it != t.byName.end()) {
        it->second->AddRef();
        return it->second;
    }
    if (auto p = t.byPath.find(k); p != t.byPath.end()) {
        if (auto it = t.byName.find(p->second); it != t.byName.end()) {
            it->second->AddRef();
            return it->second;
        }
    }
    return nullptr;
}

CXMapFile* FindByIdentity(const CString& identity)
{
    if (identity.IsEmpty()) return nullptr;
    Tables& t = Cache();
    auto it = t.byIdentity.find(std::u16string(identity.GetString()));
    if (it == t.byIdentity.end()) return nullptr;
    // A map file saves through a new file renamed over the old one, so its
    // identity changes, and the system may give the old one to a file made
    // later: an entry counts only while its file still has that identity.
    if (Identity(it->second->GetFileName()) != identity) {
        t.byIdentity.erase(it);
        return nullptr;
    }
    it->second->AddRef();
    return it->second;
}

std::atomic<MapFileObjectMaker> g_mapFileMaker{nullptr};
std::recursive_mutex g_entriesLock;

} // namespace

void SetMapFileObjectMaker(MapFileObjectMaker maker)
{
    g_mapFileMaker = maker;
    if (maker)
        RegisterHostTarget(u"MapFile");
    else
        UnregisterHostTarget(u"MapFile");
}

MapFileObjectMaker GetMapFileObjectMaker() { return g_mapFileMaker; }

void LockMapFileEntries() { g_entriesLock.lock(); }
void UnlockMapFileEntries() { g_entriesLock.unlock(); }

CString MapFileCache::KeyOf(const CString& name)
{
    CString key = name;
    key.MakeLower();
    if (!key.IsEmpty() && key.Find(u".map") < 0) key += u".map";
    return key;
}

CXMapFile* MapFileCache::Make(const MapFileRequest& request)
{
    auto* file = new CXMapFile;
    if (request.reset && file->SetFileName(request.name)) {
        // An empty map replaces what the file held.
        file->RemoveAll();
        file->Save();
        return file;
    }
    if (file->ResolvePath(request.name)) return file;
    if (request.create && file->SetFileName(request.name)) return file;
    file->Release(); // never loaded: nothing is written
    return nullptr;
}

CXMapFile* MapFileCache::Open(const CString& name, bool create, bool reset)
{
    const CString key = KeyOf(name);
    if (key.IsEmpty()) return nullptr;
    CString spelled = name;
    if (spelled.GetLength() < key.GetLength()) spelled += u".map";
    const CString identity = Identity(CXMapFile::MapFilePath(spelled));
    CXMapFile* found = nullptr;
    {
        std::lock_guard lock(g_cacheLock);
        found = Find(key);
        if (!found) found = FindByIdentity(identity);
    }
    if (found) {
        // Outside the lock: emptying tells the map's notify scripts.
        if (reset) {
            found->RemoveAll();
            found->Save();
        }
        return found;
    }
    MapFileRequest request;
    request.reset = reset;
    request.create = create;
    // The file keeps the letter case the caller gave (the key is for lookups).
    request.name = spelled;
    CXMapFile* made = nullptr;
    if (GetMainFrameWindow())
        made = reinterpret_cast<CXMapFile*>(SendToMainFrame(UM_CREATE_MAP_FILE, 0, reinterpret_cast<LPARAM>(&request)));
    else
        made = Make(request);
    if (!made) return nullptr;

    const CString path = made->GetFileName();
    const CString madeIdentity = Identity(path);
    CXMapFile* extra = nullptr;
    CXMapFile* answer = nullptr;
    {
        std::lock_guard lock(g_cacheLock);
        // Another thread may have entered the same file meanwhile: its object wins.
        answer = Find(key);
        if (!answer) answer = FindByIdentity(madeIdentity);
        if (answer) {
            extra = made;
        } else {
            Tables& t = Cache();
            t.byName[std::u16string(key.GetString())] = made; // the cache's reference
            if (!madeIdentity.IsEmpty()) t.byIdentity[std::u16string(madeIdentity.GetString())] = made;
            if (!path.IsEmpty()) t.byPath.try_emplace(Lower(path), std::u16string(key.GetString()));
            made->AddRef(); // the caller's
            answer = made;
        }
    }
    if (extra) extra->Release();
    return answer;
}

CXMapFile* MapFileCache::FollowLinks(CString name, CStringList& keys)
{
    for (int depth = 0; depth < kMaxLinkDepth; ++depth) {
        CXMapFile* file = Open(name, true, false);
        if (!file || keys.IsEmpty()) return file;
        const CString key = keys.RemoveHead();
        VARIANT value;
        VariantInit(&value);
        CString text;
        if (file->GetValue(key, value)) {
            VARIANT asText;
            VariantInit(&asText);
            if (SUCCEEDED(VariantChangeType(&asText, &value, 0, VT_BSTR)) && asText.bstrVal) text = asText.bstrVal;
            VariantClear(&asText);
        }
        VariantClear(&value);
        if (text.IsEmpty()) return file;
        if (text.Left(2) != u"$$") {
            keys.AddHead(key);
            return file;
        }
        file->Release();
        const int colon = text.Find(u':');
        if (colon < 0) {
            CString target = text.Mid(2);
            if (target.Right(4).CompareNoCase(u".map") != 0) target += u".map";
            return Open(target, true, false);
        }
        name = text.Mid(2, colon - 2);
        keys.RemoveAll();
        CString rest = text.Mid(colon + 1);
        int start = 0;
        while (true) {
            const int next = rest.Find(u':', start);
            keys.AddTail(rest.Mid(start, next < 0 ? rest.GetLength() - start : next - start));
            if (next < 0) break;
            start = next + 1;
        }
    }
    return nullptr; // a loop of links
}

bool MapFileCache::Holds(const CString& name)
{
    std::lock_guard lock(g_cacheLock);
    CXMapFile* found = Find(KeyOf(name));
    if (found) found->Release();
    return found != nullptr;
}

void MapFileCache::Install()
{
    CXMapFile::Hooks hooks;
    hooks.openMapFile = [](const CString& name) { return Open(name, true, false); };
    // What the program's own parts changed after the scripts' clean-up is
    // written by the close's flush too, not left in this cache unsaved.
    hooks.flushMapFiles = [] { SaveAndRelease(); };
    // Shut-down error
    // The main window's close reports a failed save once, before it ends.
    hooks.reportShutdownError = [] { g_bShutdownError = 1; };
    // Shut-down error end
    CXMapFile::SetHooks(std::move(hooks));
}

namespace {

std::vector<CXMapFile*> TakeAll()
{
    std::vector<CXMapFile*> files;
    std::lock_guard lock(g_cacheLock);
    Tables& t = Cache();
    for (auto& [key, file] : t.byName) files.push_back(file);
    t.byName.clear();
    t.byPath.clear();
    t.byIdentity.clear();
    return files;
}

// Index files write their changes when their last reference goes.
void ReleaseIndexFiles()
{
    std::map<std::u16string, IDispatch*> taken;
    {
        std::lock_guard lock(g_cacheLock);
        taken.swap(Cache().indexFiles);
    }
    for (auto& [name, object] : taken) object->Release();
}

} // namespace

void MapFileCache::SaveAndRelease()
{
    for (CXMapFile* file : TakeAll()) {
        file->SetClosing();
        file->Save();
        file->Release();
    }
    ReleaseIndexFiles();
}

void MapFileCache::ReleaseWithoutSaving()
{
    for (CXMapFile* file : TakeAll()) {
        // No save of its own; a map file changed since it was read still
        // writes itself when its last reference goes.
        file->SetClosing();
        file->Release();
    }
    ReleaseIndexFiles();
}

IDispatch* MapFileCache::FindIndexFile(const CString& name)
{
    std::lock_guard lock(g_cacheLock);
    auto& files = Cache().indexFiles;
    auto it = files.find(std::u16string(name.GetString()));
    if (it == files.end()) return nullptr;
    it->second->AddRef();
    return it->second;
}

IDispatch* MapFileCache::KeepIndexFile(const CString& name, IDispatch* object)
{
    std::lock_guard lock(g_cacheLock);
    auto [it, added] = Cache().indexFiles.emplace(std::u16string(name.GetString()), object);
    it->second->AddRef();
    if (!added) object->Release();
    return it->second;
}
