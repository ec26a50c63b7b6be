#include "editor/document/DocumentHooks.h"

bool (*g_pfnRunOnEventScript)(CDocument*, LPCTSTR, const CString&, CString&) = nullptr;
void (*g_pfnRunOnNotifyScript)(CDocument*, LPCTSTR, const CString&) = nullptr;
void (*g_pfnWriteOutput)(const CString&) = nullptr;
bool g_bCheckControlCharacters = false;
TCHAR g_chBadCharacter = u'$';
