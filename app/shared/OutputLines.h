// Writing to the output panel from any thread.
//
// The panel belongs to the main window: every call packs its text into an
// OutputRequest and hands it to the main window with a private message
// (app/shared/MainWndMessaging.h), so that the panel is only touched on the
// user-interface thread. WriteOutput and its variants send (a worker waits
// until the text is appended, so the record can live in its frame);
// PostOutputText posts a heap record and never waits.
//
// Before the main window exists (and after its window is gone) a text is
// handed to the output sink when one is set, else dropped silently.
// LogFileOutputSink keeps such text in the log file, so that errors of
// start-up are not lost.
#pragma once

#include "platform/base/CString.h"

#include <functional>

class COutputEdit;

// The record the panel receives for every append or clear request.
struct OutputRequest {
    CString text;
    int kind = -1; // -1 as is, -2/1 as a line, -3 own line + caret, -4 caret, 0 editor insertion
    COutputEdit* target = nullptr; // null: the current output tab
    int flag = 1;
    int reserved = 0; // non-zero: a warning beep goes with the text
};

// Trace lines ("Trace: ...") are written only while this is non-zero.
extern int g_bTraceScripts;
// Paths in output are shown in their named form only while this and
// g_bNamedDirectoriesEnabled are both non-zero.
extern int g_bTranslateOutputPaths;

// (request, wParam of the append message) -> delivered while there is no main window.
using OutputSink = std::function<void(const OutputRequest& request, WPARAM bringForward)>;
// An empty function removes the sink (output is dropped again).
void SetOutputSink(OutputSink sink);
// A sink that appends every text to the log file (AppendToLogFile), a line
// break added for the kinds that write one.
OutputSink LogFileOutputSink();

void WriteOutput(LPCTSTR text, int kind = -1, COutputEdit* target = nullptr, int flag = 1, int namedForm = 1);
// A narrow text in the default code page; paths translated, kind -1, flag 1.
void WriteNarrowOutput(const char* text, COutputEdit* target = nullptr);
// "File \"path\" Line n: message" (line >= 1) or "File \"path\" : message";
// the path in its named form.
CString LocatedMessageText(int line, LPCTSTR message, LPCTSTR path);
// LocatedMessageText written. Brings the tab forward when kind is non-zero.
void WriteLocatedMessage(int line, LPCTSTR message, LPCTSTR path, int kind, COutputEdit* target, int flag);
// "File \"path\" Line n : message" for a line number given as text (empty:
// the form without a line); always kind -2, flag 1, brought forward.
void WriteLocatedMessageText(LPCTSTR lineText, LPCTSTR message, LPCTSTR path, COutputEdit* target);
// "File \"path\" Line <location> : text" (empty location: the form without
// a line); the path in its named form; kind -2, flag 1, brought forward.
void WriteLocatedRangeMessage(LPCTSTR location, LPCTSTR message, LPCTSTR path, COutputEdit* target);
// Queues the text without waiting; FALSE when it was not posted (closing,
// no main window), the record then freed here.
BOOL PostOutputText(LPCTSTR text, int kind = -1, COutputEdit* target = nullptr, int flag = 1);
// Empties an output editor (null: the current output tab).
void ClearOutput(COutputEdit* target, int keepFocus);
// "Trace: " + text + "\r\n" while g_bTraceScripts is set.
void WriteTrace(LPCTSTR text);

// For the main window's handler of UM_POST_OUTPUT_TEXT: joins to `first`
// the UM_POST_OUTPUT_TEXT posts queued right behind it that have the same
// target, kind and flags, one by one, until a piece that is exactly "\r\n"
// has been joined (the first other piece stays queued for its own turn);
// appends the joined text as one UM_APPEND_OUTPUT to `mainWnd` with
// `bringForward` as its wParam, beeps when the first record asks for a
// warning, and frees every record taken.
void ReceivePostedOutputText(HWND mainWnd, OutputRequest* first, WPARAM bringForward = 0);
// For the main window when it closes: frees the records of the
// UM_POST_OUTPUT_TEXT posts still queued for it.
void DiscardPostedOutputText(HWND mainWnd);
