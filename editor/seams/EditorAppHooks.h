// What the colour scheme's keyword files and the line export need of the script host and of the
// application's document opening, neither of which is built yet. They install
// these at start-up; until then no script runs and no document opens.
#pragma once

#include "platform/base/CString.h"

// Runs a script file's DoCommand; true when it ran.
extern bool (*g_pfnEditorRunDoCommand)(const CString& scriptPath);
// The same for a script view running its own file: the run is a step of the
// macro being recorded.
extern bool (*g_pfnEditorRunRecordedCommand)(const CString& scriptPath);
// Calls a function of a script file with two string arguments; true when
// the call was made.
extern bool (*g_pfnEditorCallScriptFunction)(const CString& scriptPath, LPCTSTR function, const CString& first,
                                             const CString& second);
// Opens a file in an editor window (the application's OpenDocumentFile).
extern void (*g_pfnEditorOpenDocument)(const CString& path);

class CWnd;
// Makes the marker an editor view shows at the origin of middle-button
// panning, as a hidden child of the editor (the main window's marker class);
// null when there is none. The view destroys and deletes it.
extern CWnd* (*g_pfnEditorCreatePanMarker)(CWnd* editor);
// Makes the column marker an editor view shows at the overlay column, as a
// hidden child of the editor (the main window's overlay class); null when
// there is none. The view destroys and deletes it.
extern CWnd* (*g_pfnEditorCreateOverlay)(CWnd* editor);
// The "Show Overlay" preference (off): editor views show the column marker.
extern bool g_bShowOverlay;
