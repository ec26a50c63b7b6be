#include "scripting/objects/HostPreferences.h"

#include "app/shared/CXMapFile.h"
#include "scripting/objects/MapFileCache.h"

void LoadPreferences()
{
    CXMapFile* map = MapFileCache::Open(u"Preferences.map", true, false);
    if (map) map->Release();
}
