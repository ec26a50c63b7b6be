#include "app/shell/CStopCommand.h"

#include "app/shared/MainWndMessaging.h"
#include "platform/win/winuser.h"

IMPLEMENT_DYNAMIC(CStopCommand, CObject)

CRITICAL_SECTION g_stopListLock;
CStopCommand* g_stopCommands = nullptr;

namespace {

// Stop commands can be made by global objects and workers at any time, so the
// lock exists from load on rather than from the application's construction.
struct StopListLockInit {
    StopListLockInit() { ::InitializeCriticalSection(&g_stopListLock); }
    ~StopListLockInit() { ::DeleteCriticalSection(&g_stopListLock); }
} g_stopListLockInit;

class StopListGuard {
public:
    StopListGuard() { ::EnterCriticalSection(&g_stopListLock); }
    ~StopListGuard() { ::LeaveCriticalSection(&g_stopListLock); }
    StopListGuard(const StopListGuard&) = delete;
    StopListGuard& operator=(const StopListGuard&) = delete;
};

// Under the lock.
bool InList(const CStopCommand* command)
{
    for (CStopCommand* c = g_stopCommands; c; c = c->m_next)
        if (c == command) return true;
    return false;
}

// Under the lock, for an entry in the list.
void Unlink(CStopCommand* command)
{
    if (g_stopCommands == command) g_stopCommands = command->m_next;
    if (command->m_next) command->m_next->m_previous = command->m_previous;
    if (command->m_previous) command->m_previous->m_next = command->m_next;
    command->m_previous = command->m_next = nullptr;
}

void PostToolbarUpdate()
{
    if (!g_bShuttingDown && GetMainFrameWindow()) PostToMainFrame(UM_UPDATE_MAIN_TOOLBAR, 0, 0);
}

} // namespace

CStopCommand::CStopCommand(LPCTSTR name, LPCTSTR key) : m_name(name ? name : u""), m_key(key ? key : u"")
{
    Register();
}

CStopCommand::CStopCommand(LPCTSTR name, LPCTSTR key, DeferRegistration)
    : m_name(name ? name : u""), m_key(key ? key : u"")
{
}

bool CStopCommand::Register()
{
    const bool sent = GetMainFrameWindow() != nullptr;
    if (sent) SendToMainFrame(UM_REGISTER_STOP_COMMAND, 1, reinterpret_cast<LPARAM>(this));
    PostToolbarUpdate();
    return sent;
}

CStopCommand::~CStopCommand()
{
    // An entry its worker already withdrew needs no word with the main
    // window: a worker ending while the window waits for it must not wait in
    // turn for the window (nothing lists a withdrawn entry again).
    if (IsRegistered(this) && GetMainFrameWindow())
        SendToMainFrame(UM_REGISTER_STOP_COMMAND, 0, reinterpret_cast<LPARAM>(this));
    PostToolbarUpdate();
}

void CStopCommand::Stop()
{
    if (GetMainFrameWindow()) SendToMainFrame(UM_REGISTER_STOP_COMMAND, 0, reinterpret_cast<LPARAM>(this));
}

bool CStopCommand::IsRegistered(const CStopCommand* command)
{
    if (!command) return false;
    StopListGuard g;
    return InList(command);
}

bool CStopCommand::Withdraw(CStopCommand* command)
{
    if (!command) return false;
    StopListGuard g;
    if (!InList(command)) return false;
    Unlink(command);
    return true;
}

LRESULT LinkStopCommand(WPARAM add, LPARAM lParam)
{
    auto* command = reinterpret_cast<CStopCommand*>(lParam);
    if (!command) return 0;
    StopListGuard g;
    const bool listed = InList(command);
    if (add) {
        if (listed) return 0;
        command->m_previous = nullptr;
        command->m_next = g_stopCommands;
        if (g_stopCommands) g_stopCommands->m_previous = command;
        g_stopCommands = command;
        return 1;
    }
    if (!listed) return 0;
    Unlink(command);
    return 1;
}

bool IsStopCommandRegistered(LPCTSTR key)
{
    return FindStopCommand(key) != nullptr;
}

CStopCommand* FindStopCommand(LPCTSTR key)
{
    const CString k = key ? key : u"";
    StopListGuard g;
    for (CStopCommand* c = g_stopCommands; c; c = c->m_next)
        if (c->m_key == k) return c;
    return nullptr;
}

CStopCommand* GetStopCommandAt(int index)
{
    StopListGuard g;
    CStopCommand* c = g_stopCommands;
    for (int i = 0; c && i < index; ++i) c = c->m_next;
    return index >= 0 ? c : nullptr;
}

bool StopRegisteredCommand(CStopCommand* command)
{
    {
        // Taken out of the list in one step with the test, so that its
        // worker, testing with Withdraw, leaves the deleting to us.
        StopListGuard g;
        if (!command || !InList(command)) return false;
        Unlink(command);
    }
    command->Stop();
    delete command;
    return true;
}

bool StopNewestCommand()
{
    CStopCommand* head;
    {
        StopListGuard g;
        head = g_stopCommands;
    }
    // Another thread may stop the same entry meanwhile: only one of us wins.
    while (head && !StopRegisteredCommand(head)) {
        StopListGuard g;
        head = g_stopCommands;
    }
    return head != nullptr;
}

void StopAllCommands()
{
    while (StopNewestCommand()) {
    }
}
