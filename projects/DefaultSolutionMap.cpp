#include "projects/DefaultSolutionMap.h"

#include "app/shared/CXMapFile.h"
#include "app/shared/PathRoutines.h"
#include "app/shell/AppFolders.h"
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
    CXMapFile* map = MapFileCache::Open(path, true, false);
    static std::atomic<bool> reset{false};
    if (map && !reset.exchange(true)) map->SetTargetConfiguration(u"default[debug]");
    return map;
}
