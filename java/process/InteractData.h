// A running session with a console child process: its pipes, its queue of
// texts for the child's input, its flags and its owners. Interactive
// sessions (InteractiveSession.h) and jdb and command-line debugger sessions
// (DebuggerSessions.h) share it; each adds its own threads.
//
// The session keeps the child's process and thread handles to the end (the
// stop entry holds copies of its own), so that they are closed also when
// the session had no stop entry.
//
// Lifetime: a reference count that starts at 0. Every thread of the session
// holds one while it runs, the stop and exit entries hold one each, and a
// debugger owner holds one; ReleaseSession drops one and deletes the session
// at 0. A process owner (CXProcess) holds none: the session holds one on the
// object's dispatch interface instead and hands it back when it is deleted.
//
// Shared state: the queue, the current command, the scripts and the handler
// arrays change only under `lock`; the input write end is written and closed
// only under `inputLock`; the flags are atomic. The members below do the
// locking, so the debugger object and the process object use them rather
// than the fields.
#pragma once

#include "platform/base/CString.h"
#include "platform/base/synch.h"

#include <atomic>
#include <deque>
#include <mutex>
#include <vector>

class COutputEdit;
class CStopInteractiveProcessCommand;
class CXProcess;
class DebuggerSessionOwner;
struct QueuedCommand;

struct InteractData {
    explicit InteractData(COutputEdit* output);
    virtual ~InteractData();
    InteractData(const InteractData&) = delete;
    InteractData& operator=(const InteractData&) = delete;

    // Appends the command (the session takes it) under the lock and wakes the
    // session thread.
    void QueueCommand(QueuedCommand* command);
    // Deletes every waiting command (not the current one).
    void ClearQueue();
    // Drops the command in progress, queues "\n" when nothing waits, and
    // wakes both the session thread and a waiting reader: a debugger that
    // seems stuck is prompted again.
    void Unfreeze();

    // Debugger sessions: the scripts and the exit command, read and set under the lock.
    CString PromptScript() const;
    void SetPromptScript(const CString& path);
    CString OutputHandlerScript() const;
    void SetOutputHandlerScript(const CString& path);
    CString ExitCommand() const;
    void SetExitCommand(const CString& text);
    // Named handlers: the name is a text searched for in the output lines.
    void AddHandler(const CString& pattern, const CString& script);
    // Removes the first handler of that name; false when there is none.
    bool RemoveHandler(const CString& pattern);
    // The scripts of every handler whose name equals `pattern` exactly.
    std::vector<CString> HandlerScriptsNamed(const CString& pattern) const;
    // A copy of both arrays, taken under the lock.
    void CopyHandlers(std::vector<CString>& patterns, std::vector<CString>& scripts) const;
    // The verbose level: 1 echoes every line, 2 the lines nothing claims.
    int Verbose() const;
    void SetVerbose(int level);

    // The input write end. Writes every byte of the text converted to the
    // default code page; false when the input is closed or the write failed.
    bool WriteInput(const CString& text);
    // Closes the input write end (the child reads the end of its input).
    void CloseInput();
    bool InputOpen() const;

    COutputEdit* outputEditor = nullptr;
    LONG volatile referenceCount = 0;
    DebuggerSessionOwner* debuggerOwner = nullptr;
    CXProcess* processOwner = nullptr;
    CStopInteractiveProcessCommand* stopEntry = nullptr;
    bool stopEntryListed = false; // whether it went into a main window's list
    HANDLE inputWrite = nullptr;
    HANDLE outputRead = nullptr;
    HANDLE queueEvent = nullptr;
    HANDLE readyEvent = nullptr;
    HANDLE processHandle = INVALID_HANDLE_VALUE;
    HANDLE threadHandle = INVALID_HANDLE_VALUE;
    DWORD processId = 0;
    std::atomic<bool> running{false};
    std::atomic<bool> echoCurrent{true};
    std::atomic<bool> echoAll{true};
    std::atomic<bool> echoUnclaimed{false};
    CString promptScript;
    CString outputHandlerScript;
    CString exitCommand;
    QueuedCommand* currentCommand = nullptr;
    mutable CRITICAL_SECTION lock;
    std::deque<QueuedCommand*> commandQueue;
    CString endScript;
    std::vector<CString> handlerPatterns;
    std::vector<CString> handlerScripts;
    std::atomic<DWORD> lastReadTime{0};
    // Command-line debugger sessions: set by the reader at the debugger's
    // first prompt. The prompt it says before reading any command must not
    // end a command written meanwhile, so commands wait for it (while a
    // prompt script can recognise one).
    std::atomic<bool> prompted{false};
    // Command-line debugger sessions: set by the exit entry's Stop to end
    // this session's thread (one event per session).
    HANDLE exitEvent = nullptr;
    // Guards every write to and the closing of the input write end.
    mutable std::mutex inputLock;
};

// Takes a reference.
void AddSessionReference(InteractData* session);
// Drops one reference: at 0 the session is deleted; at 1 with a debugger
// owner the owner lets go of the session (which deletes it) and the
// session's reference on the owner's dispatch interface is released.
void ReleaseSession(InteractData* session);

// Holds the session lock for a scope.
class SessionLock {
public:
    explicit SessionLock(const InteractData* session) : m_cs(&session->lock) { ::EnterCriticalSection(m_cs); }
    ~SessionLock() { ::LeaveCriticalSection(m_cs); }
    SessionLock(const SessionLock&) = delete;
    SessionLock& operator=(const SessionLock&) = delete;

private:
    CRITICAL_SECTION* m_cs;
};
