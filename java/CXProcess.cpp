/*
 * Runs a console program for a script as an interactive session and passes text to it. Run starts
 * the program suspended, ties the session to this object and only then lets it go. m_lock guards
 * m_session, which SendCommand reads and DetachSession clears. Each session counts as one
 * reference on the object, taken in Run and given back in DetachSession.
 */
#include "java/CXProcess.h"

#include "app/shared/ScriptParams.h"
#include "java/process/InteractData.h"
#include "java/process/InteractiveSession.h"
#include "java/process/QueuedCommand.h"
#include "platform/base/process.h"
#include "platform/base/thread.h"
#include "scripting/objects/HostMemberTable.h"
#include "scriptobjects/ui/CXOutput.h"

IMPLEMENT_DYNAMIC(CXProcess, CCmdTarget)

BEGIN_DISPATCH_MAP(CXProcess, CCmdTarget)
    DISP_PROPERTY_EX(CXProcess, "type", GetType, SetNotSupported, VT_BSTR)
    DISP_PROPERTY_EX(CXProcess, "output", GetNotSupported, SetOutput, VT_VARIANT)
    DISP_PROPERTY_EX(CXProcess, "showWindow", GetNotSupported, SetShowWindow, VT_I4)
    DISP_FUNCTION(CXProcess, "run", Run, VT_I4, VTS_BSTR VTS_BSTR VTS_BSTR VTS_VARIANT)
    DISP_FUNCTION(CXProcess, "sendCommand", SendCommand, VT_EMPTY, VTS_BSTR)
END_DISPATCH_MAP()

namespace {
const bool kRegistered = (RegisterHostTarget(u"Process"), true);
} // namespace

CXProcess::CXProcess()
{
    ::InitializeCriticalSection(&m_lock);
    EnableAutomation();
}

// A session holds a reference on the object while it lives, so none is
// left when the object goes.
CXProcess::~CXProcess() { ::DeleteCriticalSection(&m_lock); }

void CXProcess::DetachSession(InteractData* session)
{
    ::EnterCriticalSection(&m_lock);
    if (m_session == session) m_session = nullptr;
    ::LeaveCriticalSection(&m_lock);
    // May be the last reference: nothing of the object is touched after it.
    GetIDispatch(FALSE)->Release();
}

BSTR CXProcess::GetType()
{
    g_pLastTypedObject = this;
    return AllocBstr(u"Process");
}

void CXProcess::SetOutput(const VARIANT& output)
{
    auto* object = static_cast<CXOutput*>(VariantToObject(output, RUNTIME_CLASS(CXOutput)));
    // When no output object comes out of the variant, the earlier editor stays.
    if (!object) return;
    if (COutputEdit* editor = object->OutputEditor()) m_pOutput = editor;
}

void CXProcess::SetShowWindow(long show) { m_nShowWindow = show != 0 ? 1 : 0; }

long CXProcess::Run(LPCTSTR applicationPath, LPCTSTR commandLine, LPCTSTR endScript, const VARIANT& stopEntry)
{
    const CString application = applicationPath ? applicationPath : u"";
    const CString command = commandLine ? commandLine : u"";
    // Suspended, so that the program cannot write or end before the session is filled in below.
    m_creationFlags |= DETACHED_PROCESS | CREATE_SUSPENDED;
    const bool withStopEntry = VariantToBool(stopEntry, true);
    InteractData* session =
        StartInteractiveSession(m_pOutput, m_nShowWindow, application, command, withStopEntry, m_creationFlags);
    ::EnterCriticalSection(&m_lock);
    // Stored even when null: after a failed start SendCommand drops its text instead of reaching
    // an earlier session.
    m_session = session;
    ::LeaveCriticalSection(&m_lock);
    if (!session) return 0;
    {
        SessionLock held(session);
        session->endScript = endScript ? endScript : u"";
    }
    session->processOwner = this;
    session->echoAll = false;
    // Taken before the resume: a program that ends at once could otherwise lead to a release with
    // no reference behind it.
    GetIDispatch(FALSE)->AddRef(); // the session's reference
    ::ResumeThread(session->threadHandle);
    return 1;
}

void CXProcess::SendCommand(LPCTSTR text)
{
    // Made outside the lock to keep it short. QueueCommand takes the command over, and the null
    // makes the delete below do nothing.
    auto* command = new QueuedCommand(text ? text : u"", false);
    ::EnterCriticalSection(&m_lock);
    if (m_session) {
        m_session->QueueCommand(command);
        command = nullptr;
    }
    ::LeaveCriticalSection(&m_lock);
    delete command; // no session: the text is dropped
}
