// What the session starters and their threads share.
#pragma once

#include "app/shell/CStopCommand.h"

class COutputEdit;
struct InteractData;

// Starts the child with its input and output in pipes and makes its session
// (both events, the child's handles; no stop entry yet). Null when the child
// could not be started.
InteractData* StartSessionChild(COutputEdit* output, int showWindow, LPCTSTR applicationName, LPCTSTR commandLine,
                                DWORD creationFlags, BOOL manualResetQueueEvent);
// Gives the stop entry named `name` to the session (its child's handles).
void AddStopEntry(InteractData* session, LPCTSTR name);
// Starts a thread on the session at normal priority; the thread owns one
// reference, taken here, which it releases when it ends. The thread's
// handle, or null when no thread could be made (the reference is then
// dropped again).
HANDLE StartSessionThread(DWORD (*procedure)(LPVOID), InteractData* session);
// Dispatches the calling thread's pending messages.
void DispatchThreadMessages();
// Whether an entry made now goes into a main window's list. Asked before
// the entry is made: once listed, another thread may stop and delete it.
bool EntryWillBeListed();
// An entry of a session that ends by itself is deleted by whoever takes it
// out of the list first (a Tools/Stop may be doing so, and then deletes
// it); one that never went into a list (`listed` false: there was no main
// window) is the session's to delete. The entry is not looked at unless the
// caller owns it. True when the caller deleted it.
bool DeleteEntryIfStillListed(CStopCommand* entry, bool listed);
// Ends a session thread: deletes the session's stop entry when it is still
// listed (which runs the end script) and clears the field.
void EndStopEntry(InteractData* session);
// Posts UM_ACQUIRE_FILE_LOCKS to the main window unless the program closes.
void PostAcquireFileLocks();

// Interactive sessions' threads.
DWORD InteractiveSessionThread(LPVOID session);
DWORD ProcessRunnerThread(LPVOID session);
DWORD PipeReaderThread(LPVOID context);
