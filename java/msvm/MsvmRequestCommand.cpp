#include "java/msvm/MsvmRequestCommand.h"

#include "java/jdwp/CJPDABytesCommandData.h"
#include "java/jdwp/CJPDAResultData.h"
#include "java/jdwp/JDWPPacketReader.h"
#include "java/msvm/MsvmReply.h"

MsvmRequestCommand::MsvmRequestCommand(std::uint8_t commandSet, std::uint8_t command, std::vector<std::uint8_t> data,
                                       std::shared_ptr<MsvmReply> reply)
    : m_set(commandSet), m_command(command), m_data(std::move(data)), m_reply(std::move(reply))
{
}

int MsvmRequestCommand::Send(CJDWChannel& channel)
{
    CJPDABytesCommandData packet(m_set, m_command);
    packet.m_data = m_data;
    packet.Prepare(channel, m_commandId);
    return 1;
}

// Every reply is handed back, an error one too: the caller decides what a
// failure means, and nothing is written to the output for it.
int MsvmRequestCommand::HandleReply(CJDWChannel&, JDWPPacketReader& reader)
{
    CJPDAResultData header;
    if (!header.Read(reader)) {
        m_reply->Complete(-1, {});
        return 1;
    }
    const std::uint8_t* body = reader.Position();
    std::vector<std::uint8_t> bytes(body, body + reader.Remaining());
    reader.Skip(reader.Remaining());
    m_reply->Complete(header.m_errorCode, std::move(bytes));
    return 1;
}
