// Named folders: "@Name/rest" stands for the folder registered as Name,
// followed by the rest, so that stored paths survive a move of the folders.
//
// The table is process-wide and ordered by the length of the folder path,
// longest first, so that the most specific folder wins. A name matches only
// as a whole: "@Tools" followed by a separator or the end, and a folder
// followed by a separator or the end (C:/Work never claims C:/WorkOld).
// Reads come from any thread (every file call of the layer expands through
// InstallNamedPathRedirection); the table is guarded by one lock, which is
// never held while files are looked at or the user is asked.
#pragma once

#include "platform/base/CString.h"

class CStringList;

// "Enable Named Directories": ToNamedPath does nothing while it is 0.
extern int g_bNamedDirectoriesEnabled;

// Flags of a named folder: set for the folders registered at start-up, and
// the bit that keeps a folder out of ListNamedDirectories.
constexpr int NAMED_FOLDER_BUILTIN = 1;
constexpr int NAMED_FOLDER_UNLISTED = 2;

// Adds, changes or removes a named folder ("Name" or "@Name"). An empty path,
// or one that names nothing existing (and does not begin with '$'), removes it.
void SetNamedDirectory(LPCTSTR name, LPCTSTR path, int flags);
// Appends the key ("@Name") of every listed folder, in table order.
void ListNamedDirectories(CStringList& list);
// The flags last set for a name ("Name" or "@Name"); 0 for one never set.
int GetNamedDirectoryFlags(LPCTSTR name);

// The path rewritten as "@Name" + the rest when it lies under a named folder.
CString ToNamedPath(LPCTSTR path);
// The real form of a path: trimmed, a leading "@Name" replaced by its folder,
// every '\' turned into '/'. "@" followed by a run of '.' and separators and
// then a name ("@../Tools/x") resolves the run against that folder ("the
// folder above Tools" + "/x"). With `ask`, a name that is not registered or
// whose folder is gone is put to the user (PromptInvalidNamedLink). Without
// it such a path keeps its "@Name".
CString ExpandNamedPath(LPCTSTR path, int ask);
// Asks for a new folder for `name` ("@Name"). When one is chosen the name is
// (re-)registered with it and replaced in `path` by the folder; otherwise the
// name is removed and `path` emptied. Returns whether a folder was chosen.
bool PromptInvalidNamedLink(const CString& name, CString& path);

// The attributes of a data path after expansion (tried under the Application
// folder when it is relative and missing), or INVALID_FILE_ATTRIBUTES.
DWORD ResolveExistingPath(CString& path);
// The attributes of a script path after completion (".script" added when it
// has no extension, tried under the Tools folder when missing), 0 for an
// http URL, or INVALID_FILE_ATTRIBUTES.
DWORD ResolveScriptPath(CString& path);
// GetFileAttributes; a missing path is reported in the output while tracing.
DWORD GetFileAttributesTraced(LPCTSTR path);
// Shortens a path for display to at most `maximum` characters: its named
// form, or root + "/..." + the tail, or the file name alone.
void AbbreviatePath(CString& path, int maximum);
// The named form of every path inside a text (output lines).
CString TranslateOutputPaths(LPCTSTR text);
