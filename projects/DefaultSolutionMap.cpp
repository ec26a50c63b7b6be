#include "projects/DefaultSolutionMap.h"

#include "app/shared/CXMapFile.h"
#include "app/shell/AppFolders.h"
#include "scripting/objects/MapFileCache.h"

#include <atomic>

CString DefaultSolutionMapPath()
{
    CString folder = g_dataPath;
    while (!folder.IsEmpty() && (folder.Right(1) == u"/" || folder.Right(1) == u"\\"))
        folder = folder.Left(folder.GetLength() - 1);
    if (folder.IsEmpty()) return CString();
    return folder + u"/Solution/DefaultSolution.map";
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
