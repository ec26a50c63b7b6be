/*
 * Locates and opens the map file used while no solution is open, and works out the current target
 * configuration. GetTargetConfiguration asks the open solution first, falls back to the map from
 * GetDefaultSolutionMap, and hands the text it finds to SplitTargetConfiguration. The path depends
 * on g_dataPath, so without a data folder there is no map and the built-in pair is the answer.
 */
#include "projects/DefaultSolutionMap.h"

#include "app/shared/CXMapFile.h"
#include "projects/CSolutionDoc.h"
#include "platform/com/oleauto.h"
#include "app/shared/PathRoutines.h"
#include "app/shell/AppFolders.h"
#include "platform/base/file.h"
#include "platform/base/fileops.h"
#include "scripting/objects/MapFileCache.h"

#include <atomic>

CString DefaultSolutionMapPath()
{
    if (g_dataPath.IsEmpty()) return CString();
    CString path = g_dataPath;
    AppendPathComponent(path, u"Solution/DefaultSolution.map");
    return path;
}

CXMapFile* GetDefaultSolutionMap()
{
    const CString path = DefaultSolutionMapPath();
    if (path.IsEmpty()) return nullptr;
    // A fresh data folder has no "Solution" folder until something is stored there.
    CString folder;
    if (GetFolderPart(path, folder) && ::GetFileAttributes(folder) == INVALID_FILE_ATTRIBUTES) CreateDirectoryPath(folder);
    CXMapFile* map = MapFileCache::Open(path, true, false);
    static std::atomic<bool> reset{false};
    // exchange returns the earlier flag, so just the first successful open resets the value. A
    // failed open never reaches it and leaves the reset to a later call.
    if (map && !reset.exchange(true)) map->SetTargetConfiguration(u"default[debug]");
    return map;
}

void SplitTargetConfiguration(const CString& text, CString& target, CString& mode)
{
    mode = u"[debug]";
    const int bracket = text.ReverseFind(u'[');
    if (bracket < 0) {
        target = text;
        return;
    }
    mode = text.Mid(bracket);
    target = text;
    // "default[debug]" gives "[debug]" and "default"; "a[x]b[x]" gives "[x]" and "ab".
    target.Replace(mode, u"");
}

void GetTargetConfiguration(CString& target, CString& mode)
{
    target = u"default";
    mode = u"[debug]";
    CString text;
    if (CSolutionDoc* solution = g_currentSolution) {
        text = solution->GetTargetConfiguration();
        // The pair set at the top stands when the solution has no text.
        if (text.IsEmpty()) return;
    } else {
        CXMapFile* map = GetDefaultSolutionMap();
        if (!map) return;
        VARIANT value;
        VariantInit(&value);
        const bool found = map->GetValue(u"$$TargetConfiguration", value);
        // Released before the test, so both ways out give the reference back.
        map->Release();
        if (!found) return;
        VARIANT converted;
        VariantInit(&converted);
        if (SUCCEEDED(VariantChangeType(&converted, &value, 0, VT_BSTR)) && converted.bstrVal)
            text = converted.bstrVal;
        VariantClear(&converted);
        VariantClear(&value);
        if (text.IsEmpty()) text = u"default[debug]";
    }
    SplitTargetConfiguration(text, target, mode);
}
