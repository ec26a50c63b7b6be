/*
 * Lets a running child be stopped from the list of operations. Stop wakes the session's threads
 * and then terminates the child; the destructor sends the end script and gives up the session and
 * the handles.
 */
#include "java/process/CStopInteractiveProcessCommand.h"

#include "app/shared/MainWndMessaging.h"
#include "java/process/InteractData.h"
#include "mainframe/MainFrameMessages.h"
#include "platform/base/handle.h"
#include "platform/base/process.h"

namespace {

// Gives null for a null or invalid handle and for a failed duplication, so the members need only a
// null test.
HANDLE Copy(HANDLE handle)
{
    HANDLE copy = nullptr;
    if (!handle || handle == INVALID_HANDLE_VALUE ||
        !::DuplicateHandle(::GetCurrentProcess(), handle, ::GetCurrentProcess(), &copy, 0, FALSE,
                           DUPLICATE_SAME_ACCESS))
        return nullptr;
    return copy;
}

} // namespace

CStopInteractiveProcessCommand::CStopInteractiveProcessCommand(InteractData* session, LPCTSTR name,
                                                               const PROCESS_INFORMATION& info)
    : CStopCommand(name, u"", DeferRegistration{}), m_session(session), m_hThread(Copy(info.hThread)),
      m_hProcess(Copy(info.hProcess)), m_processId(info.dwProcessId)
{
    AddSessionReference(m_session);
    Register(); // last: from here on another thread may stop and delete the entry
}

CStopInteractiveProcessCommand::~CStopInteractiveProcessCommand()
{
    CString script;
    {
        // The script is copied so that the lock is free again before the main window is called.
        SessionLock held(m_session);
        script = m_session->endScript;
    }
    if (!script.IsEmpty() && GetMainFrameWindow()) {
        SendToMainFrame(UM_RUN_EVENT_SCRIPT_TEXT, reinterpret_cast<WPARAM>(script.GetString()),
                        reinterpret_cast<LPARAM>(u""));
    }
    ReleaseSession(m_session);
    if (m_hThread) ::CloseHandle(m_hThread);
    if (m_hProcess) ::CloseHandle(m_hProcess);
}

void CStopInteractiveProcessCommand::Stop()
{
    CStopCommand::Stop();
    // Cleared before the events are set, so a thread they wake sees the end; the pause lets it
    // react before the child is terminated.
    m_session->running = false;
    ::SetEvent(m_session->queueEvent);
    ::SetEvent(m_session->readyEvent);
    ::Sleep(100);
    if (m_hProcess) ::TerminateProcess(m_hProcess, 0xFFFFFFFF);
}
