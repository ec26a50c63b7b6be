// One text queued for a session's child process (its standard input).
//
// The callback and its data are the record that the main window's
// UM_INVOKE_CALLBACK reads: a debugger reader hands a command to the main
// window as that record, and the callback is called with the reply text and
// a copy of the data.
#pragma once

#include "mainframe/ScriptRequestRecords.h"

struct QueuedCommand : ScriptCallbackRecord {
    // The text is written as given: no line end is added. A reference is
    // added to the callback (may be null) and the data is copied (null: empty).
    QueuedCommand(const CString& text, bool echo, IDispatch* callback = nullptr, const VARIANT* data = nullptr);
    // Releases the callback and clears the data.
    ~QueuedCommand();
    QueuedCommand(const QueuedCommand&) = delete;
    QueuedCommand& operator=(const QueuedCommand&) = delete;

    // Whether the text is echoed to the output when it is written.
    int echo = 0;
    CString text;
};
