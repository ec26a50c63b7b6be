#include "java/jdwp/CXJDKDebugger.h"

#include "app/shared/MainWndMessaging.h"
#include "app/shared/ScriptParams.h"
#include "app/shell/AppFolders.h"
#include "java/process/DebuggerSessions.h"
#include "java/process/InteractData.h"
#include "java/process/QueuedCommand.h"
#include "mainframe/MainFrameMessages.h"
#include "platform/base/file.h"
#include "platform/base/fileops.h"
#include "platform/base/process.h"
#include "platform/base/thread.h"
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
    static CString Last(const DispCall& call) { return CString(call.ArgStr(call.ArgCount() - 1).c_str()); }

    static DispatchTable Make()
    {
        DispatchTable table = CCmdTarget::GetThisDispatchTable();
        for (const char16_t* name : kBaseHandlers) {
            table.Property(
                name, DISPID_UNKNOWN, VT_BSTR, [name](DispCall& call) { call.Return(Self(call).GetHandler(name).View()); },
                [name](DispCall& call) {
                    CString resolved;
                    if (CXJDKDebugger::ResolveHandlerPath(Last(call), resolved)) Self(call).SetHandler(name, resolved);
                });
        }
        for (const auto& [name, field] : {std::pair{u"breakpointHitHandler", &CXJDKDebugger::m_breakpointHitHandler},
                                          std::pair{u"resumeHandler", &CXJDKDebugger::m_resumeHandler},
                                          std::pair{u"contextHandler", &CXJDKDebugger::m_contextHandler}}) {
            table.Property(
                name, DISPID_UNKNOWN, VT_BSTR, [field](DispCall& call) { call.Return((Self(call).*field).View()); },
                [field](DispCall& call) {
                    CString resolved;
                    if (CXJDKDebugger::ResolveHandlerPath(Last(call), resolved)) Self(call).*field = resolved;
                });
        }
        table.Property(
            u"verbose", DISPID_UNKNOWN, VT_I4, [](DispCall& call) { call.Return(static_cast<LONG>(Self(call).Verbose())); },
            [](DispCall& call) { Self(call).SetVerbose(call.ArgI4(call.ArgCount() - 1)); });
        table.Property(u"useJPDA", DISPID_UNKNOWN, VT_BOOL,
                       [](DispCall& call) { call.Return(Self(call).m_bOverJdwp != FALSE); });
        table.Property(u"debugPrompt", DISPID_UNKNOWN, VT_BSTR, {},
                       [](DispCall& call) { Self(call).SetSessionScript(Last(call), true); });
        table.Property(u"outputHandler", DISPID_UNKNOWN, VT_BSTR, {},
                       [](DispCall& call) { Self(call).SetSessionScript(Last(call), false); });
        table.Property(
            u"exitCommand", DISPID_UNKNOWN, VT_BSTR,
            [](DispCall& call) {
                CXJDKDebugger& self = Self(call);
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
                         VARIANT none;
                         VariantInit(&none);
                         const auto arg = [&](UINT i) -> const VARIANT& {
                             return i < call.ArgCount() && !call.IsMissing(i) ? call.Arg(i) : none;
                         };
                         Self(call).SendCommand(CString(call.ArgStr(0).c_str()), arg(1), arg(2), arg(3));
                     });
        table.Method(u"resume", DISPID_UNKNOWN, VT_EMPTY, {}, [](DispCall& call) { Self(call).Start(); });
        // The wire-protocol mode's members: nothing in the jdb and command-line modes.
        table.Method(u"sendData", DISPID_UNKNOWN, VT_EMPTY, {DispParam{VT_BSTR, false}}, [](DispCall&) {});
        table.Method(u"postStackFrameRequest", DISPID_UNKNOWN, VT_EMPTY, {DispParam{VT_I4, false}}, [](DispCall&) {});
        table.Method(u"sendNodeCommand", DISPID_UNKNOWN, VT_BOOL,
                     {DispParam{VT_BSTR, false}, DispParam{VT_VARIANT, true}, DispParam{VT_VARIANT, true}},
                     [](DispCall& call) { call.Return(false); });
        return table;
    }
};

CXJDKDebugger::CXJDKDebugger() = default;

CXJDKDebugger::CXJDKDebugger(LPCTSTR toolPath, LPCTSTR commandLine, LPCTSTR cleanupPath, int verbose,
                             COutputEdit* output, bool commandLineDebugger)
    : m_output(output)
{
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

CXJDKDebugger::~CXJDKDebugger()
{
    InteractData* session = nullptr;
    {
        std::lock_guard held(m_lock);
        session = m_session;
        m_session = nullptr;
    }
    if (session) ReleaseSession(session);
}

bool CXJDKDebugger::ResolveHandlerPath(const CString& path, CString& resolved, bool folders)
{
    const auto exists = [folders](const CString& candidate) {
        const DWORD attributes = ::GetFileAttributes(candidate);
        return attributes != INVALID_FILE_ATTRIBUTES && (folders || !(attributes & FILE_ATTRIBUTE_DIRECTORY));
    };
    if (!path.IsEmpty() && exists(path)) {
        resolved = path;
        return true;
    }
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
    return m_session != nullptr;
}

void CXJDKDebugger::Start()
{
    std::lock_guard held(m_lock);
    if (!m_notStarted) return;
    m_notStarted = false;
    if (m_session) ::ResumeThread(m_session->threadHandle);
}

void CXJDKDebugger::SendCommand(const CString& command, const VARIANT& echo, const VARIANT& callback,
                                const VARIANT& context)
{
    Start();
    std::lock_guard held(m_lock);
    if (!m_session) return;
    const bool echoOn = VariantToBool(echo, m_session->echoAll);
    // The context's value, not a reference into the caller's variables,
    // which are gone when the reply comes.
    VARIANT data;
    VariantInit(&data);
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
    return m_session ? m_session->Verbose() : 0;
}

void CXJDKDebugger::SetVerbose(long level)
{
    std::lock_guard held(m_lock);
    if (m_session) m_session->SetVerbose(static_cast<int>(level));
}

bool CXJDKDebugger::AddHandler(const CString& name, const CString& path)
{
    std::lock_guard held(m_lock);
    CString resolved;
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
        if (m_session) scripts = m_session->HandlerScriptsNamed(name);
    }
    for (const CString& script : scripts)
        SendToMainFrame(UM_RUN_EVENT_SCRIPT_TEXT, reinterpret_cast<WPARAM>(script.GetString()),
                        reinterpret_cast<LPARAM>(text.GetString()));
}

void CXJDKDebugger::DetachProcessSession()
{
    InteractData* session = nullptr;
    {
        std::lock_guard held(m_lock);
        session = m_session;
        m_session = nullptr;
    }
    if (session) ReleaseSession(session);
}

const DispatchTable* CXJDKDebugger::GetDispatchTable() const { return &GetThisDispatchTable(); }

const DispatchTable& CXJDKDebugger::GetThisDispatchTable()
{
    static const DispatchTable table = JdkDebuggerMembers::Make();
    return table;
}
