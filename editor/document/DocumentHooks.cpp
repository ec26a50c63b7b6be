/*
 * Defines the hooks and settings with their starting values. Every function pointer starts null,
 * so a caller has to test it before calling; changed files are checked for, but not reloaded
 * automatically.
 */
#include "editor/document/DocumentHooks.h"

bool (*g_pfnRunOnEventScript)(CDocument*, LPCTSTR, const CString&, CString&) = nullptr;
void (*g_pfnRunOnNotifyScript)(CDocument*, LPCTSTR, const CString&) = nullptr;
void (*g_pfnWriteOutput)(const CString&) = nullptr;
bool g_bCheckControlCharacters = true;
TCHAR g_chBadCharacter = u'$';
int (*g_pfnAskReloadChoice)(const CString&) = nullptr;
int g_nReloadChoice = 1;
bool g_bCheckChangedFiles = true;
bool g_bReloadChangedFilesAutomatically = false;
void (*g_pfnDeleteFileLater)(const CString&) = nullptr;
void (*g_pfnRepaintDocumentRows)(CDocument*, int, int) = nullptr;
bool (*g_pfnIsActiveEditorDocument)(CDocument*) = nullptr;
