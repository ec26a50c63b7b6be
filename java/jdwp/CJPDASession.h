// One debugging connection's queue and settings. Script threads and the
// user-interface thread only queue commands here; the socket thread takes
// them one at a time. Nothing is sent while the hold count is above 0: it
// starts at 1 and drops at the VM's start event.
#pragma once

#include "java/jdwp/CJPDAIdentifier.h"
#include "java/jdwp/CJPDALocation.h"

#include "platform/base/CString.h"
#include "platform/base/windef.h"

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

class CJDWChannel;
class CJPDACommand;
class CXTreeNode;

class CJPDASession {
public:
    CJPDASession();
    ~CJPDASession();
    CJPDASession(const CJPDASession&) = delete;
    CJPDASession& operator=(const CJPDASession&) = delete;

    // The session of the running connection, or null.
    static CJPDASession* Active();
    static void SetActive(CJPDASession* session);

    // False (the duplicate event signalled) when `checkDuplicate` and a
    // command of the same class already waits in the normal list; the
    // caller then releases the command.
    bool QueueCommand(CJPDACommand* command, bool checkDuplicate);
    void QueueUrgentCommand(CJPDACommand* command);
    // The next command to send, with the list's reference, or null: urgent
    // ones first, a normal one only when no reply is outstanding and the
    // parked commands allow it.
    CJPDACommand* NextCommand(CJDWChannel& channel);
    // Lets sending start (the VM has started).
    void ReleaseHold();
    bool Held() const { return m_hold.load() > 0; }

    void Write(const CString& text) const;
    void RaiseNamedEvent(const CString& name, const CString& text) const;
    // A stop at a breakpoint or after a step: the trace line while tracing,
    // then the breakpoint-hit handler.
    void ReportBreakpointHit(const CString& className, int line, const CString& methodName) const;

    HANDLE m_quitEvent;      // auto-reset: ends the socket thread
    HANDLE m_queueEvent;     // auto-reset: a command was queued
    HANDLE m_duplicateEvent; // manual-reset: a duplicate was refused
    HANDLE m_process = nullptr; // the debugged program when the debugger started it (not owned)
    HANDLE m_stopEvent = nullptr; // set by the socket thread when the VM was started elsewhere
    bool m_listen = false;
    int m_port = 0;
    CString m_host;
    CString m_cleanupPath;
    // Where the connection's messages go, and the debugger's named handlers.
    std::function<void(const CString&)> m_output;
    std::function<void(const CString&, const CString&)> m_namedHandler;
    // Run on the socket thread once a listening socket is bound (its port).
    std::function<void(int)> m_onListening;
    // Run on the socket thread when the VM stops at a breakpoint or after a
    // step: the class name and the line.
    std::function<void(const CString&, int)> m_breakpointHit;
    // Run on the socket thread with the texts of the stopped thread's frames,
    // top first, and the locals tree of the frame shown (or null).
    std::function<void(const std::vector<CString>&, CXTreeNode*)> m_context;
    // Run when the socket thread frees the session (the connection ended).
    std::function<void()> m_ended;
    // Whether hits and step commands are traced in the output.
    bool m_trace = false;

    // The connection's socket and its network event, for the waits that
    // serve the connection from inside a handler (socket thread only). Held
    // as the types beneath SOCKET and WSAEVENT, so that users of the session
    // need not see the socket calls.
    UINT_PTR m_socket = ~UINT_PTR(0);
    HANDLE m_networkEvent = nullptr;
    // Set when a nested wait saw the connection end.
    std::atomic<bool> m_connectionEnded{false};

    // The VM's state as the events tell it, copied under the lock by readers.
    bool VMRunning() const;
    void SetVMRunning(bool running);
    int SuspendCount() const;
    // A stop of the VM seen by an event: not running, one more suspension.
    void CountSuspension();
    // The thread and location of the last breakpoint or step event.
    CJPDAIdentifier CurrentThread() const;
    CJPDALocation CurrentLocation() const;
    void SetCurrentStop(const CJPDAIdentifier& thread, const CJPDALocation& location);

private:
    mutable std::mutex m_lock;
    std::deque<CJPDACommand*> m_urgent;
    std::deque<CJPDACommand*> m_normal;
    std::atomic<int> m_hold{1};
    bool m_vmRunning = false;
    int m_suspendCount = 0;
    CJPDAIdentifier m_currentThread{JDWPIDKind::Object};
    CJPDALocation m_currentLocation;
};
