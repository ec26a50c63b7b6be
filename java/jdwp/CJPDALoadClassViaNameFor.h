// Finds a class by its dotted name. A class the VM has not loaded yet is
// waited for: a class-prepare request wakes this command, which then asks
// again. The commands waiting for the class are woken once it is known.
#pragma once

#include "java/jdwp/CJPDACommand.h"

#include <string>
#include <utility>
#include <vector>

class CJPDALoadClassViaNameFor : public CJPDACommand {
public:
    CJPDALoadClassViaNameFor(std::string name, int waitingId);

    int Send(CJDWChannel& channel) override;
    int HandleReply(CJDWChannel& channel, JDWPPacketReader& reader) override;
    int WakeUp(CJDWChannel& channel, int requestId, int eventKind, int flag) override;
    int CountPending(CJDWChannel& channel) override;
    CString GetClassName() const override { return u"CJPDALoadClassViaNameFor"; }

    void AddWaiter(int commandId, int flag) { m_waiters.emplace_back(commandId, flag); }

    const std::string m_name;
    const int m_flag = 1;

private:
    void WakeWaiters();

    std::vector<std::pair<int, int>> m_waiters; // command id, flag
};
