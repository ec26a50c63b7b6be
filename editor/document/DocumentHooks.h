// What the source document asks of the script host and the output panel,
// neither of which is built yet. Each is a settable function; null means the
// service is absent: no event script runs and no output line is written.
#pragma once

#include "platform/base/CString.h"

class CDocument;

// Runs the OnEvent function of a document type's event script (by its file
// name, such as "onSetCodepage.script") with one text argument; true when a
// handler ran, its result in `result`.
extern bool (*g_pfnRunOnEventScript)(CDocument* document, LPCTSTR scriptName, const CString& argument,
                                     CString& result);
// Runs the OnNotify function of a document type's event script.
extern void (*g_pfnRunOnNotifyScript)(CDocument* document, LPCTSTR scriptName, const CString& argument);
// Writes a line to the output panel.
extern void (*g_pfnWriteOutput)(const CString& text);

// Preferences and settings the document reads (the script host keeps them).
// "Check for non-printing control characters".
extern bool g_bCheckControlCharacters;
// The "BadCharacterCode" setting: what replaces invalid characters in memory.
extern TCHAR g_chBadCharacter;

// The "File Changed" question: the choice for a file changed outside the
// program (1 reload, 2 set the modified flag, 3 no changes). Without a
// handler the last choice stands (1 at first).
extern int (*g_pfnAskReloadChoice)(const CString& message);
extern int g_nReloadChoice;
// "Check for changed files" and "Reload changed files automatically".
extern bool g_bCheckChangedFiles;
extern bool g_bReloadChangedFilesAutomatically;

// Hands a file that could not be deleted to the main window for a later
// retry (its UM_DELETE_FILE_LATER); null: the file stays.
extern void (*g_pfnDeleteFileLater)(const CString& path);
// Repaints display rows first..last of every editor view of the document;
// null while no view exists.
extern void (*g_pfnRepaintDocumentRows)(CDocument* document, int firstRow, int lastRow);
// Whether the document's view is the main window's active editor view; for
// a null document, whether any editor view is active.
extern bool (*g_pfnIsActiveEditorDocument)(CDocument* document);
