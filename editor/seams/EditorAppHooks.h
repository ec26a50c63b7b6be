// What the colour scheme's keyword files need of the script host and of the
// application's document opening, neither of which is built yet. They install
// these at start-up; until then no script runs and no document opens.
#pragma once

#include "platform/base/CString.h"

// Runs a script file's DoCommand; true when it ran.
extern bool (*g_pfnEditorRunDoCommand)(const CString& scriptPath);
// Opens a file in an editor window (the application's OpenDocumentFile).
extern void (*g_pfnEditorOpenDocument)(const CString& path);
