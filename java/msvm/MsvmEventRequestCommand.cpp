/*
 * Turns one event request into a packet, reports the VM's answer through the reply object and
 * makes queue entries of the events that follow. Send writes kind, policy, modifier count and
 * modifier records in that order. HandleReply completes the reply on every path, with the request
 * id as body on success. HandleEvent decodes the fields its event kind carries and pushes the
 * result to the inbox.
 */
#include "java/msvm/MsvmEventRequestCommand.h"

#include "java/jdwp/CJPDABytesCommandData.h"
#include "java/jdwp/CJPDAResultData.h"
#include "java/jdwp/JDWPConstants.h"
#include "java/jdwp/JDWPPacketReader.h"
#include "java/msvm/MsvmEvent.h"
#include "java/msvm/MsvmInbox.h"
#include "java/msvm/MsvmReply.h"

MsvmEventRequestCommand::MsvmEventRequestCommand(std::uint8_t eventKind, std::uint8_t suspendPolicy, int count,
                                                 std::vector<std::uint8_t> modifiers, bool once,
                                                 std::shared_ptr<MsvmReply> reply, std::shared_ptr<MsvmInbox> inbox)
    : m_kind(eventKind), m_policy(suspendPolicy), m_count(count), m_modifiers(std::move(modifiers)), m_once(once),
      m_reply(std::move(reply)), m_inbox(std::move(inbox))
{
}

int MsvmEventRequestCommand::Send(CJDWChannel& channel)
{
    CJPDABytesCommandData packet(jdwp::SET_EVENT_REQUEST, jdwp::CMD_SET);
    packet.m_data.push_back(m_kind);
    packet.m_data.push_back(m_policy);
    packet.AddI32(m_count);
    packet.m_data.insert(packet.m_data.end(), m_modifiers.begin(), m_modifiers.end());
    packet.Prepare(channel, m_commandId);
    return 1;
}

int MsvmEventRequestCommand::HandleReply(CJDWChannel&, JDWPPacketReader& reader)
{
    CJPDAResultData header;
    // An unreadable header may leave the error code at 0; it is reported as -1 so that the caller
    // doesn't take it for success.
    if (!header.Read(reader) || header.m_errorCode != 0) {
        m_reply->Complete(header.m_errorCode == 0 ? -1 : header.m_errorCode, {});
        return 1;
    }
    m_requestId = reader.ReadI32();
    if (reader.Failed()) {
        m_reply->Complete(-1, {});
        return 1;
    }
    // The id travels as four bytes, highest first: 258 becomes 0, 0, 1, 2.
    const std::uint32_t id = std::uint32_t(m_requestId);
    m_reply->Complete(0, {std::uint8_t(id >> 24), std::uint8_t(id >> 16), std::uint8_t(id >> 8), std::uint8_t(id)});
    return 8;
}

int MsvmEventRequestCommand::HandleEvent(CJDWChannel&, JDWPPacketReader& reader, int requestId, int eventKind)
{
    MsvmEvent event;
    event.kind = eventKind;
    event.requestId = requestId;
    event.suspends = m_policy != 0;
    event.thread = MsvmBytes::ReadId(reader, JDWPIDKind::Object);
    switch (eventKind) {
    case jdwp::EVENT_SINGLE_STEP:
    case jdwp::EVENT_BREAKPOINT:
        event.location = MsvmBytes::ReadLocation(reader);
        break;
    case MsvmEvent::kException:
        event.location = MsvmBytes::ReadLocation(reader);
        // The exception object and the catch location are read only to move past them: the next
        // event of the packet starts right behind, and Remaining() below must count none of this
        // one's bytes.
        reader.ReadU8();
        MsvmBytes::ReadId(reader, JDWPIDKind::Object);
        MsvmBytes::ReadLocation(reader);
        break;
    case jdwp::EVENT_CLASS_PREPARE:
        reader.ReadU8();
        event.classId = MsvmBytes::ReadId(reader, JDWPIDKind::ReferenceType);
        event.signature = reader.ReadString();
        // The class status is unused, but has to be consumed for the same reason.
        reader.ReadI32();
        break;
    case MsvmEvent::kThreadStart:
    case MsvmEvent::kThreadDeath:
        break;
    default:
        return 0;
    }
    if (reader.Failed()) return 0;
    // Events of one packet come in a row: the last one leaves nothing after it.
    event.lastOfPacket = reader.Remaining() == 0;
    m_inbox->Push(event);
    return m_once ? 4 : 0;
}
