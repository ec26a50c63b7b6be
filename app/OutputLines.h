// Writing to the output panel from any thread.
//
// The panel belongs to the main window, which is not built yet: until a
// sink is installed (SetOutputSink) every request is dropped silently, which
// is exactly what these calls do before the main window exists.
#pragma once

#include "platform/base/CString.h"

#include <functional>

class COutputEditor;

// The record the panel receives for every append or clear request.
struct OutputRequest {
    CString text;
    int kind = -1; // -1 as is, -2/1 as a line, -3 own line + caret, -4 caret, 0 editor insertion
    COutputEditor* target = nullptr; // null: the current output tab
    int flag = 1;
    int reserved = 0;
};

// Trace lines ("Trace: ...") are written only while this is non-zero.
extern int g_bTraceScripts;
// Paths in output are shown in their named form only while this and
// g_bNamedDirectoriesEnabled are both non-zero.
extern int g_bTranslateOutputPaths;

// (request, wParam of the append message) -> delivered to the panel.
using OutputSink = std::function<void(const OutputRequest& request, WPARAM bringForward)>;
// An empty function removes the sink (output is dropped again).
void SetOutputSink(OutputSink sink);

void WriteOutput(LPCTSTR text, int kind = -1, COutputEditor* target = nullptr, int flag = 1, int namedForm = 1);
// "File \"path\" Line n: message" (line >= 1) or "File \"path\" : message".
void WriteLocatedMessage(int line, LPCTSTR message, LPCTSTR path, int kind, COutputEditor* target, int flag);
void WriteTrace(LPCTSTR text);
