// An event request of the VM debugger: sets the request in the VM, hands
// its id back to the caller that waits for it, and queues each event that
// carries the id for the user-interface thread.
#pragma once

#include "java/jdwp/CJPDAEventCommand.h"

#include <cstdint>
#include <memory>
#include <vector>

class MsvmInbox;
class MsvmReply;

class MsvmEventRequestCommand : public CJPDAEventCommand {
public:
    // `modifiers` are the request's modifier records laid out, `count` of
    // them. A request limited to one event (a count modifier of 1) is
    // forgotten once its event came.
    MsvmEventRequestCommand(std::uint8_t eventKind, std::uint8_t suspendPolicy, int count,
                            std::vector<std::uint8_t> modifiers, bool once, std::shared_ptr<MsvmReply> reply,
                            std::shared_ptr<MsvmInbox> inbox);

    int GetEventKind() const override { return m_kind; }
    int Send(CJDWChannel& channel) override;
    int HandleReply(CJDWChannel& channel, JDWPPacketReader& reader) override;
    int HandleEvent(CJDWChannel& channel, JDWPPacketReader& reader, int requestId, int eventKind) override;
    CString GetClassName() const override { return u"MsvmEventRequestCommand"; }

private:
    std::uint8_t m_kind;
    std::uint8_t m_policy;
    int m_count;
    std::vector<std::uint8_t> m_modifiers;
    bool m_once;
    std::shared_ptr<MsvmReply> m_reply;
    std::shared_ptr<MsvmInbox> m_inbox;
};
