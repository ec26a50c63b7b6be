// The one cache of the program's map files: every name of a file (any
// letter case, with or without ".map", its full path, another link to it)
// gives the same object, for scripts and for the program's own settings
// files. Callable from any thread; a new object is made on the user-
// interface thread when the main window exists (UM_CREATE_MAP_FILE). No
// lock is held while a message is sent.
#pragma once

#include "platform/base/CString.h"
#include "platform/base/collections.h"

class CXMapFile;
struct IDispatch;

// The script objects over map files, index files and the globals' Map come
// from the subsystem that owns those classes; registering a maker makes the
// Host members that return such objects available.
// Takes over the map file's reference; the new object with one reference.
using MapFileObjectMaker = IDispatch* (*)(CXMapFile* file);
void SetMapFileObjectMaker(MapFileObjectMaker maker);
MapFileObjectMaker GetMapFileObjectMaker();

// Serialises the Host members' reads and writes of one shared map file's
// entries: workers and the user-interface thread reach the same object.
void LockMapFileEntries();
void UnlockMapFileEntries();

// What UM_CREATE_MAP_FILE carries (on the sender's stack).
struct MapFileRequest {
    BOOL reset = FALSE;
    BOOL create = FALSE;
    CString name; // the file's name as the caller spelled it (".map" added when the key needed it)
};

class MapFileCache {
public:
    // The cache key of a name: lower case, ".map" appended when the name does
    // not contain it; empty for an empty name.
    static CString KeyOf(const CString& name);
    // The map file of a name, with one reference for the caller, or null.
    // With reset an existing file is emptied on disk; without create a
    // missing file gives null and nothing is created.
    static CXMapFile* Open(const CString& name, bool create, bool reset);
    // The making of a new object (the main window's handler of
    // UM_CREATE_MAP_FILE runs this on its thread); one reference or null.
    static CXMapFile* Make(const MapFileRequest& request);
    // Follows "$$map:key:..." values from the map of `name` through `keys`
    // (consumed as they are followed); the file the chain ends in, one
    // reference, or null. A chain that loops ends after a fixed depth.
    static CXMapFile* FollowLinks(CString name, CStringList& keys);
    // Whether the cache holds an object under this name.
    static bool Holds(const CString& name);
    // Makes OpenMapFile answer from this cache.
    static void Install();
    // Saves every cached map file and lets go of it (shut-down).
    static void SaveAndRelease();
    // Lets go of every cached map file without saving it first (an early
    // exit); a changed map still writes itself when its last reference goes.
    static void ReleaseWithoutSaving();
};
