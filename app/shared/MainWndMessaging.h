// Reaching the main window from any thread, waits that keep the user
// interface alive, the edit batch of script calls and the registry of open
// documents.
//
// Every window belongs to the user-interface thread. Workers and script
// objects get work done there by sending or posting the main window one of
// its private messages through SendToMainFrame / PostToMainFrame; both do
// nothing while there is no main window, and a post that cannot be made
// frees the heap payload it would have carried, as its receiver would have.
#pragma once

#include <functional>

#include "app/shared/MainWndMessagingIds.h"
#include "platform/base/CString.h"

class CDocument;
class CPtrList;
class CWnd;

// Sent to every editor view when the edit batch ends (the editor's number).
constexpr UINT UM_EDITOR_END_GROUP = 35390;

// The record of UM_DELETE_FILE_LATER.
struct DeleteFileLaterRequest {
    CString fileName;
};

// The open options of UM_OPEN_DOCUMENT (wParam), handed unchanged to the
// application's open: make the window visible, bring it to the front, and
// the view state to apply.
struct OpenDocumentOptions {
    int makeVisible = 1;
    int activate = 1;
    int viewState = 0;
};

// One open document as UM_LIST_OPEN_DOCUMENTS appends it (new) to the
// caller's list; the list's owner deletes the entries.
struct OpenDocumentEntry {
    CString path;
    CString alias; // an editor document's extra caption text, else empty
    class CDocTemplate* pTemplate = nullptr;
};

// The main window object (null before it is created; the main window sets
// it when it is created and clears it when it is destroyed) and its closing
// flag (set from the start of its close sequence until the program ends or
// the close is cancelled).
extern CWnd* g_pMainFrame;
extern int g_bShuttingDown;
// 1 until start-up is over: the waits below run no idle work meanwhile.
extern int g_bStartingUp;
// Script calls and grouped editor operations under way (interlocked only).
extern LONG volatile g_editBatchDepth;
extern int g_bMdiRedrawFrozen;

// The main window's handle when g_pMainFrame is a window, else null.
HWND GetMainFrameWindow();

// Sends when the main window is a window; 0 otherwise. Blocks a worker
// until the user-interface thread has handled the message.
LRESULT SendToMainFrame(UINT message, WPARAM wParam, LPARAM lParam);
// Runs the work on the user-interface thread (at once when called there,
// else through the main window, waiting for it); false when there is no
// main window and nothing ran.
bool RunOnMainThread(const std::function<void()>& work);
// Posts unless the program is closing or there is no main window; when it
// does not post, it frees the payload (table above) and returns FALSE.
BOOL PostToMainFrame(UINT message, WPARAM wParam, LPARAM lParam);
// Frees the heap payload of a posted private message, as its own record
// type, through the main window's one release table
// (mainframe/MainFramePayloads.cpp): the handlers call it, so does the main
// window for the posts still queued when it closes, and PostToMainFrame for
// a post it could not make.
void ReleasePostedPayload(UINT message, WPARAM wParam, LPARAM lParam);
// Replaces the release of a message in that table (a record type of its
// own owner). A null function brings back the table's own release.
using PostedPayloadRelease = void (*)(WPARAM wParam, LPARAM lParam);
void SetPostedPayloadRelease(UINT message, PostedPayloadRelease release);

// Has the main window dispatch its pending messages and run its idle work.
void PumpMessagesOnUiThread();
// The line count of an output editor (null: the current output), 0 without a main window.
int GetLineCountOnUiThread(CWnd* editor);

// Dispatches the calling thread's queued messages until the queue is empty
// or a WM_SYSCOMMAND is next, then (unless skipIdle or starting up) runs the
// application's idle handler until it wants no more. When the pump meets
// WM_QUIT, WM_QUIT is posted again and the function returns.
void PumpPendingMessages(BOOL skipIdle);
// Keeps dispatching messages (and idle work) for `milliseconds`.
void WaitWithMessages(DWORD milliseconds);
// Waits up to 1000 ms for the handle (or, without one, dispatches messages
// for 1000 ms) while dispatching messages. 1 when signalled, else 0.
DWORD WaitForHandleWithMessages(HANDLE handle);
// Waits for all the handles together while dispatching messages that
// arrive. 1 when all were signalled, 0 on time-out or when WM_QUIT came.
DWORD WaitForHandlesWithMessages(DWORD count, const HANDLE* handles, DWORD timeout);

// The edit batch: opened by an interlocked increment around every script
// call and grouped editor operation; the call that brings it back to 0 sends
// UM_EDITOR_END_GROUP to every editor view, so that the edits of the
// finished calls form undo steps of their own.
void BeginEditBatch();
void EndEditBatch();
// The open batches' depth (0 when none is open).
LONG EditBatchDepth();

// The application's lists kept by these routines: its live editor views
// (CView*) and its documents in the order of their window tabs. The
// application object hands over its own members when it is constructed;
// until then lists of this module stand in. Used on the user-interface
// thread only.
void SetApplicationLists(CPtrList* editorViews, CPtrList* documentsInTabOrder);
CPtrList& EditorViewList();
CPtrList& DocumentsInTabOrder();

// MDI redraw freeze around the activation of a child frame.
HWND BeginMdiRedrawFreeze(CWnd* childFrame);
HWND EndMdiRedrawFreeze(CWnd* childFrame, HWND mdiClient, BOOL repaint);
