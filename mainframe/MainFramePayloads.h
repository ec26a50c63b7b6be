// The records that posted requests carry to the main window, and the one
// table that says how the payload of each posted message is freed.
//
// A posted record belongs to the receiver from the moment the post
// succeeds: the handler frees it on every path (also when it ignores the
// request because the program is closing), the main window frees what is
// still queued for it when it closes and when its window goes, and
// PostToMainFrame frees it when it cannot post. All of them go through
// ReleasePostedPayload (app/shared/MainWndMessaging.h), which looks the
// message up in this table, so every record is freed as its own type.
// A sent record stays the sender's.
#pragma once

#include "platform/base/CString.h"
#include "platform/com/oaidl.h"

// One call of a named function of a script file (UM_POST_SCRIPT_CALL).
struct CScriptEventRequest {
    CScriptEventRequest();
    ~CScriptEventRequest(); // clears the argument
    CScriptEventRequest(const CScriptEventRequest&) = delete;
    CScriptEventRequest& operator=(const CScriptEventRequest&) = delete;
    CString scriptPath;
    CString functionName;
    VARIANT argument;
    int onWorkerThread = 0; // non-zero: run on a worker thread of its own
};

// A script call with an argument array and a result (UM_POST_RUN_SCRIPT).
// The strings come from _wcsdup, the result from new, the arguments from
// new[]. With posted 0 the sender waits and frees; with posted 1 the main
// window frees.
struct ScriptCallArgs {
    char16_t* scriptPath = nullptr;
    char16_t* functionName = nullptr; // null: the script's default function
    VARIANT* result = nullptr;
    VARIANT* arguments = nullptr;
    int argumentCount = 0;
    int posted = 0;
};
// Clears and frees the result, clears every argument and frees the array,
// frees both strings; the record itself is left to its owner.
void FreeScriptCallArgs(ScriptCallArgs* args);

// A posted text (UM_POST_STATUS_TEXT).
struct PostedString {
    CString text;
};
void FreePostedString(PostedString* posted);

// Where to open a file (UM_OPEN_DOCUMENT_AT_LINE): a line, or (line -1) a
// range to select.
struct DocumentLocationRequest {
    CString path;
    int line = -1;
    int startLine = 0;
    int startColumn = 0;
    int endLine = 0;
    int endColumn = 0;
};

// A notify script run for an editor window whose typed characters were held
// back meanwhile (UM_RUN_SCRIPT_FOR_WINDOW).
struct WindowScriptRequest {
    WindowScriptRequest();
    ~WindowScriptRequest(); // clears both arguments
    WindowScriptRequest(const WindowScriptRequest&) = delete;
    WindowScriptRequest& operator=(const WindowScriptRequest&) = delete;
    CString scriptPath;
    VARIANT first;
    VARIANT second;
    HWND window = nullptr;
};

// The three arguments of UM_POST_EVENT_SCRIPT_ARGS, empty, on the heap; and
// their release (each cleared, the array freed).
constexpr int kEventScriptArgCount = 3;
VARIANT* NewEventScriptArgs();
void FreeEventScriptArgs(VARIANT* args);

// Whether the table knows how to free the payload of the message.
bool HasPostedPayload(UINT message);
// Takes the messages with a payload still queued for the window out of the
// queue and frees their payloads; the other messages stay queued.
void PurgePostedPayloads(HWND window);
