/*
 * Implements the script-visible Java debugger object, which drives a jdb or command-line debugger
 * process, or a wire-protocol connection to a VM. The constructors only prepare: a process is
 * created suspended, and the connection's socket thread does not run until Start, reached through
 * resume or sendCommand. m_session is the process and m_jdwpSession the connection; either may be
 * null, and after construction both are used under m_lock. One dispatch table, shared by all
 * instances, maps the script names to the methods. The destructor cuts the link, frees a
 * connection that never started and releases the process session.
 */
#include "java/jdwp/CXJDKDebugger.h"

#include "java/jdwp/CJPDAToStringValueFor.h"
#include "java/jdwp/CJPDAValueCommand.h"
#include "scriptobjects/ui/CXTreeNode.h"

#include "java/jdwp/CJPDASession.h"
#include "java/jdwp/CJPDAStackFrameCommand.h"
#include "java/jdwp/JDWPDebuggerLink.h"
#include "java/jdwp/JDWPLaunchOptions.h"
#include "java/jdwp/JDWPPacketIdCounter.h"
#include "java/jdwp/JDWPSocketThread.h"
#include "java/jdwp/JDWPTextCommand.h"
#include "java/process/InteractiveSession.h"

#include "app/shared/MainWndMessaging.h"
#include "app/shared/OutputLines.h"
#include "app/shared/ScriptParams.h"
#include "app/shell/AppFolders.h"
#include "java/process/DebuggerSessions.h"
#include "java/process/InteractData.h"
#include "java/process/QueuedCommand.h"
#include "mainframe/MainFrameMessages.h"
#include "platform/base/file.h"
#include "platform/base/fileops.h"
#include "platform/base/handle.h"
#include "platform/base/process.h"
#include "platform/base/synch.h"
#include "platform/base/thread.h"
#include "platform/net/winsock.h"
#include "scripting/HostScriptData.h"
#include "scripting/objects/HostMemberTable.h"
#include "scriptobjects/ui/CXOutput.h"

IMPLEMENT_DYNAMIC(CXJDKDebugger, CXDebugger)

namespace {

// The debugger starts held, so that the session is complete before it runs,
// and without a terminal of its own.
constexpr DWORD kCreationFlags = DETACHED_PROCESS | CREATE_SUSPENDED;

// The handler properties the editor's debugger commands run.
constexpr const char16_t* kBaseHandlers[] = {
    u"stepHandler",         u"stepinHandler",          u"stepoutHandler",         u"runtoHandler",
    u"stackupHandler",      u"stackdownHandler",       u"dumpHandler",            u"continueHandler",
    u"setBreakpointHandler", u"clearBreakpointHandler", u"updateBreakpointHandler",
};

// Application.newCLDebugger is there once this class is.
const bool kRegistered = (RegisterHostTarget(u"JdkDebugger"), true);

} // namespace

// The script members, built once for every instance.
struct JdkDebuggerMembers {
    static CXJDKDebugger& Self(const DispCall& call) { return *static_cast<CXJDKDebugger*>(vesk::afx::DispOwner(call)); }
    // In a property set, the new value is the last argument.
    static CString Last(const DispCall& call) { return CString(call.ArgStr(call.ArgCount() - 1).c_str()); }

    static DispatchTable Make()
    {
        DispatchTable table = CCmdTarget::GetThisDispatchTable();
        // The base class keeps these handlers by name. Each lambda copies the pointer to the
        // literal, which lasts as long as the program, so the table can outlive this loop.
        for (const char16_t* name : kBaseHandlers) {
            table.Property(
                name, DISPID_UNKNOWN, VT_BSTR, [name](DispCall& call) { call.Return(Self(call).GetHandler(name).View()); },
                [name](DispCall& call) {
                    CString resolved;
                    // A path that cannot be resolved leaves the former handler in place, and no
                    // error is raised here.
                    if (CXJDKDebugger::ResolveHandlerPath(Last(call), resolved)) Self(call).SetHandler(name, resolved);
                });
        }
        for (const auto& entry : {std::pair{u"breakpointHitHandler", &CXJDKDebugger::m_breakpointHitHandler},
                                  std::pair{u"resumeHandler", &CXJDKDebugger::m_resumeHandler},
                                  std::pair{u"contextHandler", &CXJDKDebugger::m_contextHandler}}) {
            // Copies, not structured bindings: lambdas capture these.
            const auto name = entry.first;
            const auto field = entry.second;
            table.Property(
                name, DISPID_UNKNOWN, VT_BSTR, [field](DispCall& call) { call.Return((Self(call).*field).View()); },
                [field](DispCall& call) {
                    CString resolved;
                    if (CXJDKDebugger::ResolveHandlerPath(Last(call), resolved)) Self(call).*field = resolved;
                });
        }
        // The wire-protocol mode's verbose is 0 and cannot be set.
        table.Property(
            u"verbose", DISPID_UNKNOWN, VT_I4, [](DispCall& call) { call.Return(static_cast<LONG>(Self(call).Verbose())); },
            [](DispCall& call) { Self(call).SetVerbose(call.ArgI4(call.ArgCount() - 1)); });
        table.Property(u"useJPDA", DISPID_UNKNOWN, VT_BOOL,
                       [](DispCall& call) { call.Return(Self(call).m_bOverJdwp != FALSE); });
        // Write-only, like outputHandler: the getter is empty. The flag tells SetSessionScript
        // which of the two scripts to set.
        table.Property(u"debugPrompt", DISPID_UNKNOWN, VT_BSTR, {},
                       [](DispCall& call) { Self(call).SetSessionScript(Last(call), true); });
        table.Property(u"outputHandler", DISPID_UNKNOWN, VT_BSTR, {},
                       [](DispCall& call) { Self(call).SetSessionScript(Last(call), false); });
        table.Property(
            u"exitCommand", DISPID_UNKNOWN, VT_BSTR,
            [](DispCall& call) {
                CXJDKDebugger& self = Self(call);
                // Holding the lock keeps DetachProcessSession from releasing the session between
                // the test and the use.
                std::lock_guard held(self.m_lock);
                call.Return(self.m_session ? self.m_session->ExitCommand().View() : std::u16string_view());
            },
            [](DispCall& call) {
                CXJDKDebugger& self = Self(call);
                std::lock_guard held(self.m_lock);
                if (self.m_session) self.m_session->SetExitCommand(Last(call));
            });
        table.Method(u"addHandler", DISPID_UNKNOWN, VT_BOOL, {DispParam{VT_BSTR, false}, DispParam{VT_BSTR, false}},
                     [](DispCall& call) {
                         call.Return(Self(call).AddHandler(CString(call.ArgStr(0).c_str()), CString(call.ArgStr(1).c_str())));
                     });
        table.Method(u"removeHandler", DISPID_UNKNOWN, VT_BOOL, {DispParam{VT_BSTR, false}},
                     [](DispCall& call) { call.Return(Self(call).RemoveHandler(CString(call.ArgStr(0).c_str()))); });
        table.Method(u"unfreeze", DISPID_UNKNOWN, VT_EMPTY, {}, [](DispCall& call) { Self(call).Unfreeze(); });
        table.Method(u"sendCommand", DISPID_UNKNOWN, VT_EMPTY,
                     {DispParam{VT_BSTR, false}, DispParam{VT_VARIANT, true}, DispParam{VT_VARIANT, true},
                      DispParam{VT_VARIANT, true}},
                     [](DispCall& call) {
                         // An omitted argument is passed on as this VT_EMPTY value. The lambda
                         // returns a reference to it, so it must live until the call below
                         // returns.
                         VARIANT none;
                         VariantInit(&none);
                         const auto arg = [&](UINT i) -> const VARIANT& {
                             return i < call.ArgCount() && !call.IsMissing(i) ? call.Arg(i) : none;
                         };
                         Self(call).SendCommand(CString(call.ArgStr(0).c_str()), arg(1), arg(2), arg(3));
                     });
        // Only a debugger that is still held is started; later calls find m_notStarted false and
        // do nothing.
        table.Method(u"resume", DISPID_UNKNOWN, VT_EMPTY, {}, [](DispCall& call) { Self(call).Start(); });
        // The wire-protocol mode's members: nothing in the jdb and command-line modes.
        table.Method(u"sendData", DISPID_UNKNOWN, VT_EMPTY, {DispParam{VT_BSTR, false}},
                     [](DispCall& call) { Self(call).SendData(CString(call.ArgStr(0).c_str())); });
        table.Method(u"postStackFrameRequest", DISPID_UNKNOWN, VT_EMPTY, {DispParam{VT_I4, false}},
                     [](DispCall& call) { Self(call).PostStackFrameRequest(call.ArgI4(0)); });
        table.Method(u"sendNodeCommand", DISPID_UNKNOWN, VT_BOOL,
                     {DispParam{VT_BSTR, false}, DispParam{VT_VARIANT, true}, DispParam{VT_VARIANT, true}},
                     [](DispCall& call) {
                         VARIANT none;
                         VariantInit(&none);
                         const auto arg = [&](UINT i) -> const VARIANT& {
                             return i < call.ArgCount() && !call.IsMissing(i) ? call.Arg(i) : none;
                         };
                         call.Return(Self(call).SendNodeCommand(CString(call.ArgStr(0).c_str()), arg(1), arg(2)));
                     });
        return table;
    }
};

CXJDKDebugger::CXJDKDebugger() = default;

CXJDKDebugger::CXJDKDebugger(LPCTSTR toolPath, LPCTSTR commandLine, LPCTSTR cleanupPath, int verbose,
                             COutputEdit* output, bool commandLineDebugger)
    : m_output(output)
{
    // Either starter may return null; the object then stays without a session and HasSession
    // answers false.
    InteractData* session =
        commandLineDebugger ? StartCommandLineDebugSession(output, SW_HIDE, toolPath, commandLine, verbose, kCreationFlags)
                            : StartJdbSession(output, SW_HIDE, toolPath, commandLine, verbose, kCreationFlags);
    if (!session) return;
    // The object's reference on the session, and the session's on the
    // object: the session lets go of both once it is left with the object's.
    AddSessionReference(session);
    {
        SessionLock held(session);
        session->debuggerOwner = this;
        session->endScript = cleanupPath ? cleanupPath : u"";
    }
    GetIDispatch(FALSE)->AddRef();
    m_session = session;
}

namespace {

// A free loopback port for the VM to connect to, or 0.
int PickLoopbackPort()
{
    WSADATA data;
    if (WSAStartup(MAKEWORD(2, 0), &data) != 0) return 0;
    int port = 0;
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s != INVALID_SOCKET) {
        // Zeroed, so the port is 0 and bind lets the system choose a free one; getsockname then
        // tells which.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        int size = sizeof address;
        if (bind(s, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
            getsockname(s, reinterpret_cast<sockaddr*>(&address), &size) == 0)
            port = ntohs(address.sin_port);
        // Closing gives the port back, so that the connection's own listener can bind it later.
        closesocket(s);
    }
    WSACleanup();
    return port;
}

DWORD WINAPI SocketThreadMain(LPVOID session) { return JDWPSocketThread(static_cast<CJPDASession*>(session)); }

} // namespace

CXJDKDebugger::CXJDKDebugger(LPCTSTR toolPath, LPCTSTR commandLine, LPCTSTR cleanupPath, COutputEdit* output,
                             LPCTSTR jvmOptions)
    : m_output(output)
{
    m_bOverJdwp = TRUE;
    JDWPPacketIdCounter::Reset();
    const CString tool = toolPath ? toolPath : u"";
    JDWPLaunchOptions options(jvmOptions ? jvmOptions : u"");
    // Checked only when a tool is given, since only then is a VM launched from it. Returning here
    // leaves both sessions null.
    if (!tool.IsEmpty() && !options.m_transport.IsEmpty() &&
        !JDWPLaunchOptions::TransportInstalled(tool, options.m_transport)) {
        CString text;
        text.Format(u"You must install lib%s.so in your bin folder before you can use JDPA\r\n",
                    static_cast<LPCTSTR>(options.m_transport));
        WriteOutput(text, -1, output, 1, 1);
        return;
    }
    auto* session = new CJPDASession;
    // The two ends take opposite roles: when the VM is the server the debugger connects to it,
    // otherwise the debugger listens and the VM connects.
    session->m_listen = !options.m_server;
    // Port 0: one is picked now, so that the VM is told where to connect.
    if (session->m_listen && options.m_port == 0) options.SetPort(PickLoopbackPort());
    session->m_host = options.m_host;
    session->m_port = options.m_port;
    session->m_cleanupPath = cleanupPath ? cleanupPath : u"";
    session->m_trace = g_bTraceScripts != 0;
    // The connection is given the link rather than this object itself, so the destructor can cut
    // it off with Detach while the connection goes on.
    m_link = std::make_shared<JDWPDebuggerLink>(this);
    JDWPDebuggerLink::Connect(m_link, *session, output);
    m_jdwpSession = session;
    // Without a tool there is no process to launch: the connection is to a VM started elsewhere.
    if (tool.IsEmpty()) return;
    CString program = JDWPLaunchOptions::ProgramPath(tool);
    const CString line = JDWPLaunchOptions::CommandLine(program, options.m_options, commandLine ? commandLine : u"");
    // Any quotes come off only after the command line has been built with them;
    // StartInteractiveSession takes the bare path beside the line.
    program.Trim(u'"');
    InteractData* process = StartInteractiveSession(output, SW_HIDE, program, line, true, kCreationFlags);
    if (!process) return;
    AddSessionReference(process);
    {
        SessionLock held(process);
        process->debuggerOwner = this;
        process->endScript = cleanupPath ? cleanupPath : u"";
    }
    session->m_process = process->processHandle;
    GetIDispatch(FALSE)->AddRef();
    m_session = process;
}

CXJDKDebugger::~CXJDKDebugger()
{
    // Done first, so that the connection no longer reaches an object being torn down.
    if (m_link) m_link->Detach();
    InteractData* session = nullptr;
    CJPDASession* unstarted = nullptr;
    {
        // Only the pointers are taken under the lock; the freeing and releasing happen after it is
        // let go.
        std::lock_guard held(m_lock);
        session = m_session;
        m_session = nullptr;
        if (!m_jdwpThreadStarted) unstarted = m_jdwpSession;
        m_jdwpSession = nullptr;
    }
    // A connection that never started is this object's to free; a running
    // one belongs to its socket thread.
    delete unstarted;
    if (session) ReleaseSession(session);
}

void CXJDKDebugger::PostStackFrameRequest(long index)
{
    std::lock_guard held(m_lock);
    if (!m_jdwpSession) return;
    // A frame of those read at the stop is shown without reading them again.
    CJPDACommand* command = index < 0 ? new CJPDAStackFrameCommand(-1) : new CJPDAViewStackFrameCommand(int(index));
    // This reference keeps the command alive across QueueCommand, whatever the queue does with its
    // own; Release then gives it up.
    command->AddRef();
    m_jdwpSession->QueueCommand(command, false);
    command->Release();
}

// True means only that the request was queued; its outcome appears later in the output. It needs
// the wire-protocol mode, the command name "tostring" and a row whose value source is a
// CJPDAValueCommand.
bool CXJDKDebugger::SendNodeCommand(const CString& command, const VARIANT& node, const VARIANT& output)
{
    if (!m_bOverJdwp || command != u"tostring") return false;
    CXTreeNode* row = CXTreeNode::FromVariant(node);
    if (!row) return false;
    COutputEdit* target = OutputEditorOf(output);
    // Without a usable output argument the dump goes to the debugger's own output.
    if (!target) target = m_output;
    std::lock_guard held(m_lock);
    if (!m_jdwpSession) return false;
    // Only object rows have a value to call it on.
    auto* source = dynamic_cast<CJPDAValueCommand*>(row->ValueSource());
    if (!source) {
        WriteOutput(u"Operation toString() not supported\r\n", 0, target);
        return false;
    }
    m_jdwpSession->QueueUrgentCommand(CJPDAToStringValueFor::Dump(*row, source->m_objectId, target));
    return true;
}

void CXJDKDebugger::ForgetJdwpSession()
{
    std::lock_guard held(m_lock);
    // From here on requests for the connection are refused or ignored, and the destructor has
    // nothing of it to free.
    m_jdwpSession = nullptr;
}

// Goes to the launched process, not over the connection, so it does nothing when the debugger was
// set up without a tool.
void CXJDKDebugger::SendData(const CString& text)
{
    std::lock_guard held(m_lock);
    if (!m_bOverJdwp || !m_session) return;
    m_session->QueueCommand(new QueuedCommand(text, false));
}

bool CXJDKDebugger::ResolveHandlerPath(const CString& path, CString& resolved, bool folders)
{
    const auto exists = [folders](const CString& candidate) {
        const DWORD attributes = ::GetFileAttributes(candidate);
        return attributes != INVALID_FILE_ATTRIBUTES && (folders || !(attributes & FILE_ATTRIBUTE_DIRECTORY));
    };
    // The path as given wins over the one under the tools folder.
    if (!path.IsEmpty() && exists(path)) {
        resolved = path;
        return true;
    }
    // For "handlers/stop.js" a slash is put in between; "/handlers/stop.js" brings its own. An
    // empty path leaves the tools folder itself, which passes only if folders are accepted.
    CString under = g_toolsPath;
    if (!path.IsEmpty() && path[0] != u'/' && path[0] != u'\\') under += u"/";
    under += path;
    if (!exists(under)) return false;
    resolved = under;
    return true;
}

CString CXJDKDebugger::CheckedCleanupPath(const VARIANT& cleanup, const char16_t* member)
{
    CString resolved;
    // Folders are accepted here, unlike for the handler properties; a failure reaches the script
    // as an exception that names the member.
    if (!ResolveHandlerPath(CString(StringFromVariant(cleanup, u"").c_str()), resolved, true))
        throw DispatchException(1000, std::u16string(u"Invalid onCleanupHandlerPath in call to ") + member);
    return resolved;
}

COutputEdit* CXJDKDebugger::OutputEditorOf(const VARIANT& output)
{
    auto* object = static_cast<CXOutput*>(VariantToObject(output, RUNTIME_CLASS(CXOutput)));
    return object ? object->OutputEditor() : nullptr;
}

bool CXJDKDebugger::HasSession() const
{
    std::lock_guard held(m_lock);
    return m_session != nullptr || m_jdwpSession != nullptr;
}

void CXJDKDebugger::Start()
{
    std::lock_guard held(m_lock);
    // The work is done once per object: SendCommand calls this before each command, and the flag
    // turns the later calls into nothing.
    if (!m_notStarted) return;
    m_notStarted = false;
    if (m_bOverJdwp && m_jdwpSession && !m_jdwpThreadStarted) {
        // The debugger's state is one for the program: a second connection
        // would reset the running one's under it.
        if (CJPDASession::Active()) {
            WriteOutput(u"Error: Another Java debugging connection is running\r\n", -1, m_output, 1, 1);
            // m_jdwpThreadStarted is still false, so the destructor frees this connection.
            return;
        }
        // From here the session belongs to the socket thread, and the destructor leaves it alone.
        m_jdwpThreadStarted = true;
        CJPDASession* session = m_jdwpSession;
        // A VM that connects to the debugger must find it listening.
        HANDLE listening = nullptr;
        if (session->m_listen) {
            listening = CreateEvent(nullptr, TRUE, FALSE, nullptr);
            session->m_onListening = [listening](int) { SetEvent(listening); };
        }
        // Set before the thread exists, so that code on it already finds the session through
        // Active().
        CJPDASession::SetActive(session);
        HANDLE thread = CreateThread(nullptr, 0, SocketThreadMain, session, 0, nullptr);
        if (thread) CloseHandle(thread);
        if (listening) {
            // Waits at most five seconds. m_lock is held meanwhile, so what the socket thread does
            // before it listens must not need that lock.
            WaitForSingleObject(listening, 5000);
            CloseHandle(listening);
        }
    }
    // Comes last, because the VM may connect as soon as it runs. In the jdb and command-line modes
    // this is the whole start.
    if (m_session) ::ResumeThread(m_session->threadHandle);
}

void CXJDKDebugger::SendCommand(const CString& command, const VARIANT& echo, const VARIANT& callback,
                                const VARIANT& context)
{
    // Start takes m_lock itself, so it comes before the lock here.
    Start();
    std::lock_guard held(m_lock);
    if (m_bOverJdwp) {
        // Echo, callback and context have no effect in this mode.
        if (m_jdwpSession) JDWPTextCommand::Queue(*m_jdwpSession, command);
        return;
    }
    if (!m_session) return;
    const bool echoOn = VariantToBool(echo, m_session->echoAll);
    // The context's value, not a reference into the caller's variables,
    // which are gone when the reply comes.
    VARIANT data;
    VariantInit(&data);
    // Follows a by-reference variant to its value, which plain VariantCopy would not do.
    VariantCopyInd(&data, &context);
    m_session->QueueCommand(new QueuedCommand(command, echoOn, VariantToDispatch(callback), &data));
    VariantClear(&data);
}

void CXJDKDebugger::Unfreeze()
{
    std::lock_guard held(m_lock);
    if (m_session) m_session->Unfreeze();
}

long CXJDKDebugger::Verbose() const
{
    std::lock_guard held(m_lock);
    if (m_bOverJdwp) return 0;
    return m_session ? m_session->Verbose() : 0;
}

void CXJDKDebugger::SetVerbose(long level)
{
    std::lock_guard held(m_lock);
    if (m_bOverJdwp) return;
    if (m_session) m_session->SetVerbose(static_cast<int>(level));
}

bool CXJDKDebugger::AddHandler(const CString& name, const CString& path)
{
    std::lock_guard held(m_lock);
    CString resolved;
    // Fails when there is no process session, as with a connection to a VM started elsewhere, or
    // when the path names no file.
    if (!m_session || !ResolveHandlerPath(path, resolved)) return false;
    m_session->AddHandler(name, resolved);
    return true;
}

bool CXJDKDebugger::RemoveHandler(const CString& name)
{
    std::lock_guard held(m_lock);
    return m_session && m_session->RemoveHandler(name);
}

void CXJDKDebugger::SetSessionScript(const CString& path, bool prompt)
{
    CString resolved;
    if (!ResolveHandlerPath(path, resolved)) return;
    {
        std::lock_guard held(m_lock);
        // Without a session nothing is set, and the cached script stays as it is.
        if (!m_session) return;
        if (prompt) m_session->SetPromptScript(resolved);
        else m_session->SetOutputHandlerScript(resolved);
    }
    // A changed script file is loaded afresh.
    ReleaseCachedScript(std::u16string(resolved.View()));
}

void CXJDKDebugger::RaiseNamedHandler(const CString& name, const CString& text)
{
    std::vector<CString> scripts;
    {
        std::lock_guard held(m_lock);
        // Takes a copy of the list, so the lock is free while the scripts run: a handler may call
        // back into this object, whose methods take m_lock.
        if (m_session) scripts = m_session->HandlerScriptsNamed(name);
    }
    // The messages carry raw pointers into `script` and `text`, so each must be handled before the
    // send returns; a posted message could outlive the strings.
    for (const CString& script : scripts)
        SendToMainFrame(UM_RUN_EVENT_SCRIPT_TEXT, reinterpret_cast<WPARAM>(script.GetString()),
                        reinterpret_cast<LPARAM>(text.GetString()));
}

void CXJDKDebugger::DetachProcessSession()
{
    InteractData* session = nullptr;
    {
        std::lock_guard held(m_lock);
        // Taking the pointer and clearing the member under one lock means that this and the
        // destructor cannot both release the session.
        session = m_session;
        m_session = nullptr;
    }
    if (session) ReleaseSession(session);
}

const DispatchTable* CXJDKDebugger::GetDispatchTable() const { return &GetThisDispatchTable(); }

const DispatchTable& CXJDKDebugger::GetThisDispatchTable()
{
    // Built on the first call; the entries hold no object and find theirs through Self.
    static const DispatchTable table = JdkDebuggerMembers::Make();
    return table;
}
