/*
 * Maps a file's named path to its shadow location by replacing a prefix taken from a map. A path
 * is first turned into its named form, then looked up in the cache, then in the exclusions, and
 * last in the prefix map. Because the cache comes first, an edit of either map reaches a path
 * already found only after ResetShadowDirectoryCache.
 */
#include "editor/document/ShadowCopy.h"

#include "app/shared/NamedFolders.h"
#include "app/shared/PathRoutines.h"
#include "app/shared/CXMapFile.h"
#include "platform/base/collections.h"

#include <mutex>

bool (*g_pfnReadMapFile)(LPCTSTR, CStringArray&, CStringArray&) = nullptr;

namespace {

CMapStringToString& Cache()
{
    static CMapStringToString cache(10);
    static std::once_flag sized;
    // The table size has to be set before the first entry goes in, hence once, ahead of any use.
    std::call_once(sized, [] { cache.InitHashTable(17); });
    return cache;
}

} // namespace

bool ReadShadowCopyMap(LPCTSTR name, CStringArray& keys, CStringArray& values)
{
    if (g_pfnReadMapFile) return g_pfnReadMapFile(name, keys, values);
    CXMapFile* map = OpenMapFile(name);
    if (!map) return false;
    CString key, text;
    for (POSITION pos = map->GetStartPosition(); pos;) {
        if (!map->GetNextString(pos, key, text)) continue;
        keys.Add(key);
        values.Add(text);
    }
    map->Release();
    return true;
}

void ResetShadowDirectoryCache()
{
    Cache().RemoveAll();
}

CString GetShadowDirectory(LPCTSTR path)
{
    const CString named = ToNamedPath(path);
    if (named.IsEmpty() || named[0] != u'@') return CString();
    CString cached;
    // Only locations that were found are cached; a path without one reads the maps again on each
    // call.
    if (Cache().Lookup(named, cached) && !cached.IsEmpty()) return cached;
    CStringArray keys, values;
    if (ReadShadowCopyMap(u"noShadowCopy", keys, values)) {
        // An exclusion must equal the whole named path, letter case included; it does not cover a
        // folder's contents.
        for (INT_PTR i = 0; i < keys.GetSize(); ++i)
            if (keys[i] == named) return CString();
    }
    // ReadShadowCopyMap appends to the arrays, so the exclusions have to go first.
    keys.RemoveAll();
    values.RemoveAll();
    if (!ReadShadowCopyMap(u"shadowCopyManager", keys, values)) return CString();
    // The first matching prefix in map order wins, not the longest. A key "@src\" with value
    // "D:\mirror\" turns "@src\a.cpp" into "D:\mirror\a.cpp".
    for (INT_PTR i = 0; i < keys.GetSize() && i < values.GetSize(); ++i) {
        const CString& prefix = keys[i];
        if (prefix.IsEmpty() || prefix.GetLength() > named.GetLength()) continue;
        if (named.Left(prefix.GetLength()).CompareNoCase(prefix) != 0) continue;
        // The prefix found without regard to case is the one replaced, so a
        // key that differs in letter case still gives the shadow location.
        const CString result = values[i] + named.Mid(prefix.GetLength());
        Cache().SetAt(named, result);
        return result;
    }
    return CString();
}

CString ShadowCopyCheckText(LPCTSTR path)
{
    if (!GetShadowDirectory(path).IsEmpty()) return ToNamedPath(path);
    // The name as the folder listing spells it, so the real path.
    CString title;
    GetFileTitlePart(ExpandNamedPath(path, 0), title);
    CString text;
    text.Format(u"No shadow directory exists for %s", static_cast<LPCTSTR>(title));
    return text;
}
