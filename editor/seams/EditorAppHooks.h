// What the colour scheme's keyword files need of the application shell and the
// script host. The shell installs these at start-up; until then the tools
// folder is empty, no script runs and no document opens.
#pragma once

#include "platform/base/CString.h"

// The tools folder (no trailing separator).
extern CString (*g_pfnEditorToolsPath)();
// The global default code page used to convert keyword and tag-name bytes.
extern UINT (*g_pfnEditorDefaultCodePage)();
// Runs a script file's DoCommand; true when it ran.
extern bool (*g_pfnEditorRunDoCommand)(const CString& scriptPath);
// Opens a file in an editor window.
extern void (*g_pfnEditorOpenDocument)(const CString& path);
