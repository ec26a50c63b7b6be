/*
 * Holds commands in an urgent and a normal list until NextCommand takes them, and keeps the last
 * known state of the VM. Both are guarded by m_lock, while the handlers run outside it. A queued
 * command carries a reference of its list, which passes to the caller of NextCommand or is dropped
 * in the destructor. Setting m_queueEvent tells the waiting side to look at the lists again.
 */
#include "java/jdwp/CJPDASession.h"

#include "java/jdwp/CJPDACommand.h"
#include "java/jdwp/JDWPCommandTables.h"

#include "platform/base/handle.h"
#include "platform/base/synch.h"

namespace {

std::atomic<CJPDASession*> g_active{nullptr};

} // namespace

CJPDASession* CJPDASession::Active() { return g_active.load(); }

void CJPDASession::SetActive(CJPDASession* session) { g_active.store(session); }

CJPDASession::CJPDASession()
    : m_quitEvent(CreateEvent(nullptr, FALSE, FALSE, nullptr)), m_queueEvent(CreateEvent(nullptr, FALSE, FALSE, nullptr)),
      m_duplicateEvent(CreateEvent(nullptr, TRUE, FALSE, nullptr))
{
}

CJPDASession::~CJPDASession()
{
    // Runs before the queues and handles go, so the handler still finds the session whole.
    if (m_ended) m_ended();
    for (CJPDACommand* c : m_urgent) c->Release();
    for (CJPDACommand* c : m_normal) c->Release();
    CloseHandle(m_quitEvent);
    CloseHandle(m_queueEvent);
    CloseHandle(m_duplicateEvent);
}

bool CJPDASession::QueueCommand(CJPDACommand* command, bool checkDuplicate)
{
    if (!command) return false;
    {
        std::lock_guard<std::mutex> g(m_lock);
        if (checkDuplicate) {
            const CString name = command->GetClassName();
            // Looks at the normal list alone: a command already taken by NextCommand, or one in
            // the urgent list, does not count as a duplicate.
            for (CJPDACommand* queued : m_normal) {
                if (queued->GetClassName() == name) {
                    SetEvent(m_duplicateEvent);
                    return false;
                }
            }
        }
        // Taken after the duplicate check, so a refused command keeps the count it came with.
        command->AddRef();
        m_normal.push_back(command);
    }
    // While held, the command just waits in the list; ReleaseHold signals the event later for
    // whatever has gathered.
    if (m_hold.load() == 0) SetEvent(m_queueEvent);
    return true;
}

void CJPDASession::QueueUrgentCommand(CJPDACommand* command)
{
    if (command) {
        std::lock_guard<std::mutex> g(m_lock);
        command->AddRef();
        m_urgent.push_back(command);
    }
    // Signalled for a null command too, which then merely wakes the waiting side, and whatever the
    // hold count is.
    SetEvent(m_queueEvent);
}

CJPDACommand* CJPDASession::NextCommand(CJDWChannel& channel)
{
    std::lock_guard<std::mutex> g(m_lock);
    if (!m_urgent.empty()) {
        CJPDACommand* c = m_urgent.front();
        m_urgent.pop_front();
        return c;
    }
    JDWPCommandTables& tables = JDWPCommandTables::Instance();
    // Urgent commands pass even with replies outstanding; normal ones do not. The tables are asked
    // with m_lock held, and std::mutex is not recursive, so they must not call back into this
    // session's locked methods.
    if (!m_normal.empty() && tables.SentCount() == 0 && tables.CanServeNormalCommands(channel)) {
        CJPDACommand* c = m_normal.front();
        m_normal.pop_front();
        return c;
    }
    return nullptr;
}

void CJPDASession::ReleaseHold()
{
    if (m_hold.load() > 0) m_hold.store(0);
    SetEvent(m_queueEvent);
}

void CJPDASession::Write(const CString& text) const
{
    if (m_output) m_output(text);
}

void CJPDASession::RaiseNamedEvent(const CString& name, const CString& text) const
{
    if (m_namedHandler) m_namedHandler(name, text);
}

void CJPDASession::ReportBreakpointHit(const CString& className, int line, const CString& methodName) const
{
    if (m_trace) {
        CString text;
        text.Format(u"Breakpoint hit: %s.%s at line %i\r\n", static_cast<LPCTSTR>(className),
                    static_cast<LPCTSTR>(methodName), line);
        Write(text);
    }
    if (m_breakpointHit) m_breakpointHit(className, line);
}

bool CJPDASession::VMRunning() const
{
    std::lock_guard<std::mutex> g(m_lock);
    return m_vmRunning;
}

void CJPDASession::SetVMRunning(bool running)
{
    std::lock_guard<std::mutex> g(m_lock);
    m_vmRunning = running;
}

void CJPDASession::CountSuspension()
{
    std::lock_guard<std::mutex> g(m_lock);
    m_vmRunning = false;
    // Goes up with each stop and is not lowered by SetVMRunning(true), so a changed count shows
    // that a new stop came.
    ++m_suspendCount;
}

CJPDAIdentifier CJPDASession::CurrentThread() const
{
    std::lock_guard<std::mutex> g(m_lock);
    return m_currentThread;
}

CJPDALocation CJPDASession::CurrentLocation() const
{
    std::lock_guard<std::mutex> g(m_lock);
    return m_currentLocation;
}

void CJPDASession::SetCurrentStop(const CJPDAIdentifier& thread, const CJPDALocation& location)
{
    std::lock_guard<std::mutex> g(m_lock);
    // Copied whole: the sizes may have changed since the defaults were made.
    m_currentThread = CJPDAIdentifier(thread);
    m_currentLocation = CJPDALocation(location);
}

int CJPDASession::SuspendCount() const
{
    std::lock_guard<std::mutex> g(m_lock);
    return m_suspendCount;
}
