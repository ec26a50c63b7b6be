// The commands of the running connection by what they wait for: the sent
// table (a reply, by command id), the event table (events, by request ID),
// the deferred table (parked, by command id), and the wake-up records for
// parked commands, newest first. Each table holds one reference to each of
// its commands. Used on the socket thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <map>

class CJPDACommand;
class CJPDAEventCommand;
class CJDWChannel;
class CString;

struct JDWPWakeUpRecord {
    int commandId;
    int requestId;
    std::uint8_t eventKind;
    int flag;
};

class JDWPCommandTables {
public:
    static JDWPCommandTables& Instance();

    void FileSent(CJPDACommand* command);
    CJPDACommand* FindSent(int commandId) const;
    void RemoveSent(int commandId);

    void FileEvent(int requestId, CJPDAEventCommand* command);
    CJPDAEventCommand* FindEvent(int requestId) const;
    void RemoveEvent(int requestId);
    // The first event request whose Matches answers true, or null.
    CJPDAEventCommand* FindEventCommand(const CString& className, int line) const;

    void FileDeferred(CJPDACommand* command);
    CJPDACommand* FindDeferred(int commandId) const;
    void RemoveDeferred(int commandId);

    void PushWakeUp(const JDWPWakeUpRecord& record) { m_wakeUps.push_front(record); }
    // Files a wake-up for a parked command (none below 0) and lets the
    // socket thread serve it.
    void Wake(int commandId, int requestId, std::uint8_t eventKind, int flag);
    bool HasWakeUps() const { return !m_wakeUps.empty(); }
    JDWPWakeUpRecord TakeWakeUp();

    std::size_t SentCount() const { return m_sent.size(); }
    // Whether normal commands may go: every parked command waits for
    // something the VM announces by itself.
    bool CanServeNormalCommands(CJDWChannel& channel);

    // Releases every command held (each table its own reference).
    void Clear();

private:
    std::map<int, CJPDACommand*> m_sent;
    std::map<int, CJPDAEventCommand*> m_events;
    std::map<int, CJPDACommand*> m_deferred;
    std::deque<JDWPWakeUpRecord> m_wakeUps;
};
