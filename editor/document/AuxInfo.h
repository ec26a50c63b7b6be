// What the editor remembers about a file between runs without touching the
// file: its persistent bookmarks (.marks), its folding shape (.lines) and the
// document's named properties (.prop), each in a file of the AuxInfo folder
// found through one map from document path + extension, kept in AuxInfo.bin.
// Every function does nothing while the map is not loaded; read and write
// errors cost only the state of that file and are not reported.
#pragma once

#include "platform/base/CString.h"

class CBookmark;
class CMapStringToPtr;
class CMapStringToString;
class CSourceDoc;

// Start-up: creates the map, reads AuxInfo.bin and cleans the map (entries of
// documents that are gone are dropped and their files moved to AuxInfoTemp).
void LoadAuxInfoMap();
// Exit: writes the map to AuxInfo.bin and destroys it.
void SaveAuxInfoMap();
// The map, or null before LoadAuxInfoMap and after SaveAuxInfoMap.
CMapStringToString* GetAuxInfoMap();

// The auxiliary file of a document for an extension (".marks", ".lines",
// ".prop"; null for ".aux" under the bare path). With `create`, a missing
// entry gets a new name. No file is made on disk.
bool FindAuxFile(LPCTSTR extension, LPCTSTR documentPath, CString& out, bool create);
// The AuxInfo folder + the document's file title + the first number from 1
// whose name is neither on disk nor given to another document + extension.
void MakeAuxFileName(LPCTSTR documentPath, CString& out, LPCTSTR extension);
void DropLinesMapEntry(LPCTSTR documentPath);

void WriteMarksFile(CSourceDoc* doc);
void ReadMarksFile(CSourceDoc* doc, LPCTSTR path);
void WriteLinesFile(CSourceDoc* doc, LPCTSTR path);
void ReadLinesFile(CSourceDoc* doc, LPCTSTR path);
void WritePropFile(CSourceDoc* doc, LPCTSTR path);
void ReadPropFile(CSourceDoc* doc, LPCTSTR path);

// The .marks file of a file that is not open, through a map of name to a
// heap CBookmark: reading fills the map with new records; writing writes and
// deletes every record and empties the map.
void ReadStoredBookmarks(CMapStringToPtr& map, LPCTSTR path);
void WriteStoredBookmarks(CMapStringToPtr& map, LPCTSTR path);
// Bookmarks of closed files. SetStoredBookmark takes the bookmark over (and
// deletes it); only persistent kinds are stored.
void SetStoredBookmark(CBookmark* bookmark, LPCTSTR path);
void RemoveStoredBookmark(LPCTSTR name, LPCTSTR path);
bool GetStoredBookmark(CBookmark& out, LPCTSTR path, LPCTSTR name);

// Preferences the auxiliary state reads (the script host keeps them).
// "Code Folding Active": folding shapes are read only while it is on.
extern bool g_bCodeFoldingActive;
