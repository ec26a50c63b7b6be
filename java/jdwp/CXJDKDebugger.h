// The script object of a JDK debugging session. It drives jdb, or another
// command-line debugger, as a session of its own (java/process): scripts send
// the debugger's text commands, with a callback that receives the reply,
// register handler scripts for texts the debugger prints, and set the
// handler scripts the editor's debugger commands run (CXDebugger).
//
// Locking: the object's lock guards the session pointer; where both are
// needed it is taken before the session's own lock, and no script is run
// while it is held.
#pragma once

#include "app/shared/CXDebugger.h"
#include "java/process/DebuggerSessionOwner.h"

#include <memory>
#include <mutex>

class COutputEdit;
class CJPDASession;
class JDWPDebuggerLink;
struct InteractData;

class CXJDKDebugger : public CXDebugger, public DebuggerSessionOwner {
    DECLARE_DYNAMIC(CXJDKDebugger)
public:
    // No session: every member does nothing or answers false or empty.
    CXJDKDebugger();
    // Starts the debugger suspended: jdb, or with `commandLineDebugger` any
    // other debugger, whose prompts a script recognises. The session ends
    // with the cleanup script's OnNotify. One reference, held by the creator.
    CXJDKDebugger(LPCTSTR toolPath, LPCTSTR commandLine, LPCTSTR cleanupPath, int verbose, COutputEdit* output,
                  bool commandLineDebugger);
    // Over the wire protocol: starts the java program (the tool, or the java
    // beside a jdb) suspended with the debugging agent's `jvmOptions`, and
    // listens for its VM, or attaches to one started elsewhere ("server=y";
    // an empty tool path starts nothing). Unusable (no session) when the
    // transport's library is not installed.
    CXJDKDebugger(LPCTSTR toolPath, LPCTSTR commandLine, LPCTSTR cleanupPath, COutputEdit* output,
                  LPCTSTR jvmOptions);
    ~CXJDKDebugger() override;

    // A handler script as given when that names a file, else under the tools
    // folder; false (and `resolved` untouched) when neither exists. With
    // `folders` a folder counts too, and an empty path is the tools folder.
    static bool ResolveHandlerPath(const CString& path, CString& resolved, bool folders = false);

    // For the script factories: the cleanup script as given or under the
    // tools folder (empty: the tools folder), else error 1000 "Invalid
    // onCleanupHandlerPath in call to <member>".
    static CString CheckedCleanupPath(const VARIANT& cleanup, const char16_t* member);
    // The output editor of an Output object bound to one; null for anything else.
    static COutputEdit* OutputEditorOf(const VARIANT& output);

    bool HasSession() const;
    // Lets the debugger run (once): the first `resume` or `sendCommand`.
    void Start();
    // Queues a command; `echo` empty takes the session's verbose-1 flag,
    // `callback` is a script function (direct or by reference) called with
    // the reply and a copy of `context`.
    void SendCommand(const CString& command, const VARIANT& echo, const VARIANT& callback, const VARIANT& context);
    // Over the wire protocol: a line for the program's standard input.
    void SendData(const CString& text);
    // Over the wire protocol: reads the stopped thread's frames and passes
    // their texts to the context handler (`index` -1: the top frame).
    // "tostring" on a value row: its toString() dumped into the output
    // (the debugger's own without one); false when nothing was asked.
    bool SendNodeCommand(const CString& command, const VARIANT& node, const VARIANT& output);
    void PostStackFrameRequest(long index);
    // The connection ended (its socket thread frees the session).
    void ForgetJdwpSession();
    void Unfreeze();
    long Verbose() const;
    void SetVerbose(long level);
    bool AddHandler(const CString& name, const CString& path);
    bool RemoveHandler(const CString& name);
    // Runs every handler script registered under exactly this name with the text.
    void RaiseNamedHandler(const CString& name, const CString& text);

    void DetachProcessSession() override;
    IDispatch* OwnerDispatch() override { return GetIDispatch(FALSE); }

    const DispatchTable* GetDispatchTable() const override;
    static const DispatchTable& GetThisDispatchTable();

    // Script paths run at a breakpoint hit, after a resume and with a stack
    // frame's values (the wire-protocol mode's; kept here as set).
    CString m_breakpointHitHandler, m_resumeHandler, m_contextHandler;

private:
    // Sets the session's prompt or output-handler script (`prompt`) to a
    // path that resolves, dropping the cached script of that path.
    void SetSessionScript(const CString& path, bool prompt);
    friend struct JdkDebuggerMembers;

    mutable std::mutex m_lock;
    InteractData* m_session = nullptr;
    COutputEdit* m_output = nullptr;
    bool m_notStarted = true;
    // Over the wire protocol: the connection's session until its socket
    // thread starts (then that thread owns it), and the tie to it.
    CJPDASession* m_jdwpSession = nullptr;
    bool m_jdwpThreadStarted = false;
    std::shared_ptr<JDWPDebuggerLink> m_link;
};
