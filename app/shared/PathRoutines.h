// The shared routines with which every subsystem takes file names apart,
// joins them, makes them full or relative, and asks simple questions about
// files. '\' and '/' both separate; the separator these routines write is
// '/'. None of them raises, shows a message or writes output: failure is
// their false or null result, and an empty or null text is valid input.
//
// Where the routines were about drives, network names, short names and
// shortcut files, they keep their callers right on this system:
//  - a path beginning with '/' is absolute, like a drive path "X:\...";
//  - mapping between network ("//server/share") and drive paths is the
//    identity: no drive letters stand for network folders here;
//  - long and short names are the same name, written as the folder listing
//    has it;
//  - a shortcut is a symbolic link whose name ends in ".lnk".
#pragma once

#include "platform/base/CString.h"

#include <cstdio>

class CPathParts;
struct WIN32_FIND_DATA;

// "Map UNC paths to drive based paths".
extern int g_bMapUncPaths;

// --- File-name parts ----------------------------------------------------------
// Extensions that contain a dot (".b.c") and must be recognised whole; the
// editor templates register theirs. Compared without regard to case.
void RegisterFileExtension(LPCTSTR extension);
void UnregisterFileExtension(LPCTSTR extension);

// A pointer into `name` at its extension (dot included), or null: the first
// dot of the file name whose rest is a registered extension, else the last
// dot. A file name beginning with '.' is its own extension; an existing
// folder has none.
LPCTSTR FindFileExtension(LPCTSTR name);
// The extension without its dot.
bool GetExtensionPart(LPCTSTR path, CString& out);
// The name after the last separator, spelled as the folder listing has it
// when the file exists.
bool GetFileNamePart(LPCTSTR path, CString& out);
bool GetFileTitlePart(LPCTSTR path, CString& out);
// Title and extension (without its dot) of the file name; `extension` is left
// as it was when there is none. False when the title is empty.
bool SplitFileName(LPCTSTR path, CString& title, CString& extension);
// The file-name part of `path` replaced by its spelling on disk.
bool CorrectFileNameCase(CString& path);
// The path itself when it is an existing folder, else the text before its
// last separator, else empty; true when the result is not empty.
bool GetFolderPart(LPCTSTR path, CString& out);
// The text before the last separator, or the whole path when it has none.
bool GetParentPath(LPCTSTR path, CString& out);
// After one trailing separator is removed, the text before the last one.
bool GetParentFolder(LPCTSTR path, CString& out);
// The index of the last '\\' or '/', -1 without one.
int LastSeparator(const CString& path);
bool TruncateAtLastSeparator(CString& path);
// A relative folder path as a dotted package name: every separator, either
// kind, a dot ("com/acme\\util" -> "com.acme.util").
CString SeparatorsToDots(CString path);
// Joins with exactly one separator; an empty name only removes a trailing one.
void AppendPathComponent(CString& path, LPCTSTR name);
void RemoveTrailingSeparator(CString& path);
bool EndsWithSeparator(LPCTSTR text);
bool EndsWithBackslash(LPCTSTR text);
bool IsBlankText(LPCTSTR text);
bool HasVisibleText(LPCTSTR text);
// folder + separator + name + ".solution".
bool MakeSolutionPath(LPCTSTR folder, LPCTSTR name, CString& out);
// Folder and name of the on-disk form of a path; false without a separator
// or for a path longer than the file system takes.
bool SplitDirectoryAndName(LPCTSTR path, CString& folder, CString& name);

// --- File system ----------------------------------------------------------------
// Creates the folder and its missing parents (a named path is expanded);
// true only when the folder exists afterwards.
bool CreateDirectoryPath(LPCTSTR path);
// "X:/", "//server/share/" or "/": the root with its separator; a named path
// is expanded first (asking) and one that stays named has no root.
bool GetPathRoot(LPCTSTR path, CString& out);
bool ToLongPathName(LPCTSTR path, CString& out);
// The full path of a name in its on-disk form (the full path alone when the
// file does not exist); false, with `buffer` set to the name, when no full
// path can be formed.
bool GetFullLongPath(CString& buffer, LPCTSTR name);
// Every element as the folder listing has it (a leading "file:" ignored);
// false when the path does not exist.
bool GetOnDiskPath(LPCTSTR path, CString& out);
// True when the file is missing or was last written before the find data's time.
bool IsFileOlderThan(LPCTSTR path, const WIN32_FIND_DATA& findData);
// Sets the last-write time of an existing file to now; the content is not touched.
bool TouchFile(LPCTSTR path);
// A "*.lnk" symbolic link becomes the path of its target.
bool ResolveShortcut(CString& path);
// The command the registry holds for opening HTML files.
bool GetHtmlOpenCommand(CString& out);
bool GetEnvironmentString(LPCTSTR name, CString& out);
// One line of bytes: CR, LF and CR LF end it and are stored as one LF; at
// most size-1 bytes. Null at end of file when nothing was read.
char* ReadTextLine(char* buffer, int size, FILE* stream);
// The tab width the editor template of the path's extension defines, else
// the global default.
int GetTabSizeForFile(LPCTSTR path);

// --- Combining paths --------------------------------------------------------------
// `relative` made full against `base`. A named path, a network path, an
// absolute one ('/' or a drive) and a URL ("http:", "file:", "ftp:") stand
// as they are. Otherwise each element is applied to the base in turn: ".."
// goes up one folder, any other element is appended. A text beginning with
// '\' is relative to the base: it is the form GetRelativePath gives.
bool GetFullPath(LPCTSTR relative, CString& out, LPCTSTR base);
// Appends to `out` the target relative to the base folder: '\' followed by
// the elements ("\../lib/a.jar"); GetFullPath takes it back. Paths on
// different roots give the target itself. False when the result is empty.
bool GetRelativePath(LPCTSTR base, LPCTSTR target, CString& out);
// Named paths are expanded; network paths stay as they are (no drive
// letters map them here): true while mapping is off, false otherwise.
bool MapToDriveBasedPath(LPCTSTR path, CString& out);
// The network form of a path: the path itself here.
CString GetUncPath(const CPathParts& parts);
// Skips one separator at `position`, copies the characters up to the next
// separator into `out` and returns the position of that separator (or the end).
int NextPathElement(LPCTSTR path, int position, CString& out);
// Copies "//server/share" from `position` and returns the position after it.
int UncRootElement(LPCTSTR path, int position, CString& out);
// Cuts the path at its last separator.
void RemoveLastElement(CString& path);
