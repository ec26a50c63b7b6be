// Shadow locations: a file under a named folder can have a second folder
// tree that mirrors it. The map "shadowCopyManager" gives, for a named-path
// prefix, the folder that replaces it; "noShadowCopy" lists named paths that
// have none. Scripts keep both maps and do the copying; the editor computes
// the location and shows it.
#pragma once

#include "platform/base/CString.h"

class CStringArray;

// Reads a map file of the data folder by name ("shadowCopyManager"), its keys
// and values (as text) in map order. Null: the program's shared map files,
// a missing one created empty. Tests put their own maps here.
extern bool (*g_pfnReadMapFile)(LPCTSTR name, CStringArray& keys, CStringArray& values);
// Reads one of the two maps through g_pfnReadMapFile or the map files.
bool ReadShadowCopyMap(LPCTSTR name, CStringArray& keys, CStringArray& values);

// The file's shadow path, or empty when it has none.
CString GetShadowDirectory(LPCTSTR path);
// Forgets the results found so far (they are otherwise kept for the run).
void ResetShadowDirectoryCache();
// The text the shadow-copy dialog shows for the file: its named path when it
// has a shadow location, else that it has none.
CString ShadowCopyCheckText(LPCTSTR path);
