/*
 * Files the connection's commands under integer keys and counts references for them, so that a
 * command lives as long as some table holds it. Put, Find and Remove carry the reference rules for
 * the three tables alike. Wake-ups are queued apart from these by command id and hold no
 * reference, so a record may outlast its command's entry.
 */
#include "java/jdwp/JDWPCommandTables.h"

#include "java/jdwp/CJPDAEventCommand.h"
#include "java/jdwp/CJPDASession.h"

#include "platform/base/synch.h"

JDWPCommandTables& JDWPCommandTables::Instance()
{
    static JDWPCommandTables* tables = new JDWPCommandTables;
    return *tables;
}

namespace {

// Filing the same command again under its key takes no second reference. A different command
// replaces the old one, whose reference is released last, when the table already points to the new
// one.
template <class T>
void Put(std::map<int, T*>& table, int key, T* command)
{
    auto [it, added] = table.emplace(key, command);
    if (added) {
        command->AddRef();
    } else if (it->second != command) {
        command->AddRef();
        T* old = it->second;
        it->second = command;
        old->Release();
    }
}

template <class T>
T* Find(const std::map<int, T*>& table, int key)
{
    auto it = table.find(key);
    return it == table.end() ? nullptr : it->second;
}

template <class T>
void Remove(std::map<int, T*>& table, int key)
{
    auto it = table.find(key);
    if (it == table.end()) return;
    T* command = it->second;
    // The entry goes first, because the release may destroy the command.
    table.erase(it);
    command->Release();
}

} // namespace

void JDWPCommandTables::FileSent(CJPDACommand* command) { Put(m_sent, command->m_commandId, command); }
CJPDACommand* JDWPCommandTables::FindSent(int commandId) const { return Find(m_sent, commandId); }
void JDWPCommandTables::RemoveSent(int commandId) { Remove(m_sent, commandId); }

void JDWPCommandTables::FileEvent(int requestId, CJPDAEventCommand* command) { Put(m_events, requestId, command); }
CJPDAEventCommand* JDWPCommandTables::FindEvent(int requestId) const { return Find(m_events, requestId); }
void JDWPCommandTables::RemoveEvent(int requestId) { Remove(m_events, requestId); }

CJPDAEventCommand* JDWPCommandTables::FindEventCommand(const CString& className, int line) const
{
    // The map is ordered by key, so among several matches the lowest request ID wins.
    for (const auto& [id, command] : m_events)
        if (command->Matches(className, line)) return command;
    return nullptr;
}

void JDWPCommandTables::FileDeferred(CJPDACommand* command) { Put(m_deferred, command->m_commandId, command); }
CJPDACommand* JDWPCommandTables::FindDeferred(int commandId) const { return Find(m_deferred, commandId); }
void JDWPCommandTables::RemoveDeferred(int commandId) { Remove(m_deferred, commandId); }

void JDWPCommandTables::Wake(int commandId, int requestId, std::uint8_t eventKind, int flag)
{
    if (commandId < 0) return;
    // Filed before the event is set, so the thread it wakes finds the record. Without an active
    // session the record just stays queued.
    PushWakeUp({commandId, requestId, eventKind, flag});
    if (CJPDASession* session = CJPDASession::Active()) SetEvent(session->m_queueEvent);
}

// Call only when HasWakeUps is true: front on an empty deque is undefined.
JDWPWakeUpRecord JDWPCommandTables::TakeWakeUp()
{
    JDWPWakeUpRecord record = m_wakeUps.front();
    m_wakeUps.pop_front();
    return record;
}

// Starts from parked commands plus event requests, takes off one for each request whose command is
// itself parked, then whatever CountPending reports for each request. With two parked commands and
// one request belonging to one of them, n goes 2, 3, 2; normal commands may go if CountPending
// then returns at least 2.
bool JDWPCommandTables::CanServeNormalCommands(CJDWChannel& channel)
{
    long n = long(m_deferred.size());
    if (n <= 0) return true;
    for (auto& [id, command] : m_deferred) command->m_pending = true;
    n += long(m_events.size());
    for (auto& [requestId, command] : m_events) {
        if (m_deferred.count(command->m_commandId))
            --n;
        else
            command->m_pending = true;
        n -= command->CountPending(channel);
    }
    return n <= 0;
}

void JDWPCommandTables::Clear()
{
    // Taken out first: a command's destructor may look at the tables.
    auto sent = std::move(m_sent);
    auto events = std::move(m_events);
    auto deferred = std::move(m_deferred);
    // A moved-from map is only guaranteed to be valid, not empty, hence the explicit clears.
    m_sent.clear();
    m_events.clear();
    m_deferred.clear();
    m_wakeUps.clear();
    for (auto& [id, c] : sent) c->Release();
    for (auto& [id, c] : events) c->Release();
    for (auto& [id, c] : deferred) c->Release();
}
