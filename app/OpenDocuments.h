// The registry of open documents: which document objects are alive, and
// which document has a file open, by the file's identity (so that two names
// of one file find one document). User-interface thread only.
#pragma once

#include "platform/base/CString.h"

class CDocument;
class CMapPtrToWord;
class CMapStringToPtr;

// Document -> 1 while it exists: a stored document pointer is used only
// after this confirms it.
extern CMapPtrToWord g_liveDocuments;
// File identity -> the open document of that file.
extern CMapStringToPtr g_documentByIdentity;

// Enters a document (and the identity of its path, when it has one).
void RegisterOpenDocument(CDocument* document);
// Removes it and the identity entry of its path; the path's cached
// identity is computed afresh.
void UnregisterOpenDocument(CDocument* document);
bool IsLiveDocument(const CDocument* document);
// Maps a path's identity to a document (nothing for a path without one).
void RecordDocumentIdentity(LPCTSTR path, CDocument* document);
