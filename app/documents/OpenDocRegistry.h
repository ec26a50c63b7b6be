// The registry of open documents: the application's documents in tab order,
// the set of documents still alive (a stored document pointer is used only
// after IsRegisteredOpenDocument confirms it) and the map from the file
// identity of a document's path to the document, which the document manager
// reads to find an open document for another spelling of its path. Used on
// the user-interface thread only.
#pragma once

#include "platform/base/collections.h"
#include "platform/base/windef.h"

class CDocument;

extern CMapPtrToWord g_liveDocuments;
extern CMapStringToPtr g_documentByIdentity;

// The documents-changed event (auto-reset, made with the application):
// signalled whenever a document opens or closes, so that a worker listing
// the open files looks again. Null while there is no application.
extern HANDLE g_documentsChangedEvent;
void SignalDocumentsChanged();

void RegisterOpenDocument(CDocument* document);
void UnregisterOpenDocument(CDocument* document);
bool IsRegisteredOpenDocument(CDocument* document);
// The open document whose file has this identity now, or null. A save that
// replaces a document's file gives it a new identity and frees the old one
// for the next file made: entries are checked against the documents' files
// as they are, and kept up to date on the way.
CDocument* FindDocumentOfIdentity(const CString& identity);
// While many files open from one choice, the open documents' files are each
// asked for their identity once, not again for every file that opens (which
// would cost the number of files squared); the answers go when the opening
// ends. The calls nest.
void BeginOpeningMany();
void EndOpeningMany();
