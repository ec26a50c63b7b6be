// A request of the VM debugger whose reply bytes go back to a caller that
// waits for them (or that is told through an event that they came).
#pragma once

#include "java/jdwp/CJPDACommand.h"

#include <cstdint>
#include <memory>
#include <vector>

class MsvmReply;

class MsvmRequestCommand : public CJPDACommand {
public:
    MsvmRequestCommand(std::uint8_t commandSet, std::uint8_t command, std::vector<std::uint8_t> data,
                       std::shared_ptr<MsvmReply> reply);

    int Send(CJDWChannel& channel) override;
    int HandleReply(CJDWChannel& channel, JDWPPacketReader& reader) override;
    CString GetClassName() const override { return u"MsvmRequestCommand"; }

private:
    std::uint8_t m_set;
    std::uint8_t m_command;
    std::vector<std::uint8_t> m_data;
    std::shared_ptr<MsvmReply> m_reply;
};
