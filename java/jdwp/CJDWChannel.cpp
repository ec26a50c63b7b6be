/*
 * Moves packets between a non-blocking socket and the debugger's commands. The receiving half
 * reads a 4-byte length word, then the rest, and hands the whole packet to the command waiting
 * under its id or to the event dispatch. The sending half finishes the packet in its buffer before
 * it serves one wake-up record or asks the session for a command. The code a command returns
 * decides which shared table it goes into or leaves. Each half keeps its progress in a pair of
 * counters, so a short read or write goes on at the next call.
 */
#include "java/jdwp/CJDWChannel.h"

#include "java/jdwp/CJPDAClearEventCommand.h"
#include "java/jdwp/CJPDACommand.h"
#include "java/jdwp/CJPDAEventCommand.h"
#include "java/jdwp/CJPDAEventNotifcationCommandData.h"
#include "java/jdwp/CJPDAResultData.h"
#include "java/jdwp/CJPDAResumeVMCommand.h"
#include "java/jdwp/CJPDASession.h"
#include "java/jdwp/JDWPBigEndian.h"
#include "java/jdwp/JDWPCommandTables.h"
#include "java/jdwp/JDWPConstants.h"
#include "java/jdwp/JDWPPacketReader.h"

#include "platform/base/synch.h"

#include <cstring>

CJDWChannel::CJDWChannel(CJPDASession* session, SOCKET socket)
    : m_session(session), m_socket(socket), m_receive(std::size_t(kInitialCapacity) + 1, 0),
      m_send(std::size_t(kInitialCapacity) + 1, 0)
{
}

CJDWChannel::~CJDWChannel() = default;

int CJDWChannel::Send(const std::uint8_t* buffer, int count)
{
    int n = ::send(m_socket, reinterpret_cast<const char*>(buffer), count, 0);
    return n == SOCKET_ERROR ? 0 : n;
}

int CJDWChannel::Receive(std::uint8_t* buffer, int count)
{
    int n = ::recv(m_socket, reinterpret_cast<char*>(buffer), count, 0);
    return n == SOCKET_ERROR ? 0 : n;
}

void CJDWChannel::RaiseNamedEvent(const CString& name, const CString& text)
{
    if (m_session) m_session->RaiseNamedEvent(name, text);
}

void CJDWChannel::Write(const CString& text)
{
    if (m_session) m_session->Write(text);
}

// Starts a new packet over whatever the buffer holds, so the previous one must be sent completely
// first. The pointer is good until a later call has to grow the buffer.
std::uint8_t* CJDWChannel::StartSend(int length)
{
    if (m_sendCapacity < length) {
        m_send.assign(std::size_t(length) + 1, 0);
        m_sendCapacity = length;
    }
    m_bytesToSend = length;
    m_bytesSent = 0;
    return m_send.data();
}

void CJDWChannel::SendQueued()
{
    // After a partial send the counters describe the rest: when 60 of 100 bytes are taken,
    // m_bytesSent is 60 and m_bytesToSend 40, and nothing new starts until those 40 are gone.
    if (m_bytesToSend > 0) {
        int n = Send(m_send.data() + m_bytesSent, m_bytesToSend);
        if (n <= 0) return;
        m_bytesSent += n;
        m_bytesToSend -= n;
        if (m_bytesToSend > 0) return;
    }
    JDWPCommandTables& tables = JDWPCommandTables::Instance();
    if (tables.HasWakeUps()) {
        const JDWPWakeUpRecord record = tables.TakeWakeUp();
        if (CJPDACommand* parked = tables.FindDeferred(record.commandId)) {
            // The command is used again after its WakeUp and after the table removals, so a
            // reference is held here until the end.
            parked->AddRef();
            const int code = parked->WakeUp(*this, record.requestId, record.eventKind, record.flag);
            // Code 1 ends only the wait. Codes 8 and 16 also remove the event filed under the
            // record's request id, and 8 on an event command first queues a request to clear it in
            // the VM. Any other code leaves the command parked.
            if (code == 1) {
                tables.RemoveDeferred(record.commandId);
            } else if (code == 8 || code == 16) {
                if (code == 8 && parked->IsEventCommand()) {
                    auto* event = static_cast<CJPDAEventCommand*>(parked);
                    if (m_session)
                        m_session->QueueUrgentCommand(
                            new CJPDAClearEventCommand(std::uint8_t(event->GetEventKind()), event->GetRequestID()));
                }
                tables.RemoveDeferred(record.commandId);
                tables.RemoveEvent(record.requestId);
            }
            parked->Release();
        }
        // One record is served per call; setting the event brings the loop back for the rest.
        if (tables.HasWakeUps() && m_session) SetEvent(m_session->m_queueEvent);
        return;
    }
    m_bytesSent = 0;
    if (!m_session || m_session->Held()) return;
    CJPDACommand* command = m_session->NextCommand(*this);
    if (!command) return;
    if (command->IsReadyToSend(*this)) {
        const int code = command->Send(*this);
        // Codes 1, 4 and 5 file the command as sent, so that its reply finds it by packet id; 2
        // parks it until a wake-up. With any other code, such as a breakpoint's 6 for a method not
        // found, it is filed nowhere.
        if (code == 1 || code == 4 || code == 5) {
            tables.FileSent(command);
            // Pushed now: the socket tells of nothing that would wake the
            // loop to send them later.
            if (m_bytesToSend > 0) {
                // The return below skips the release at the end, so it is done here. The nested
                // call may go on to another command once this packet is out.
                command->Release();
                SendQueued();
                return;
            }
        } else if (code == 2) {
            tables.FileDeferred(command);
        }
    }
    command->Release();
}

void CJDWChannel::ReceiveAndDispatch()
{
    // m_bytesExpected counts the bytes still missing, m_bytesReceived those already here. With
    // none missing, a new packet begins with its length word.
    if (m_bytesExpected > 0) {
        int n = Receive(m_receive.data() + m_bytesReceived, m_bytesExpected);
        m_bytesExpected -= n;
        m_bytesReceived += n;
        // A count above 4 means the body has begun, so a length word completed in pieces is not
        // taken for a whole packet.
        if (m_bytesReceived > 4 && m_bytesExpected == 0) m_packetComplete = true;
    } else {
        m_bytesExpected = 4;
        m_bytesReceived = 0;
        int n = Receive(m_receive.data(), 4);
        m_bytesExpected -= n;
        m_bytesReceived += n;
    }
    if (m_bytesReceived == 4 && m_bytesExpected == 0) {
        // The length includes its own 4 bytes: 11 is a header without data and leaves 7 to
        // receive. Read as signed, a word from 0x80000000 up becomes negative and is refused
        // below.
        const std::int64_t length = std::int32_t(jdwp::GetU32(m_receive.data()));
        const std::int64_t body = length - 4;
        // The header alone is 11 bytes; a length word that cannot be a packet
        // means the stream is out of step, and nothing after it can be read.
        if (body > kMaxBody || length < jdwp::HEADER_LENGTH) {
            CString text;
            text.Format(u"Fatal internal error - 1100: 0x%8x 0x%8x\r\n", jdwp::GetU32(m_receive.data()),
                        jdwp::GetU32(m_receive.data() + 4));
            Write(text);
            if (m_session && m_session->m_stopEvent) SetEvent(m_session->m_stopEvent);
            m_bytesExpected = m_bytesReceived = 0;
            EndConnection();
            return;
        }
        m_bytesExpected = int(body);
        m_packetComplete = false;
        if (m_receiveCapacity < int(length)) {
            // Growing clears the buffer, so the length word is saved and put back; the packet is
            // later parsed from its first byte.
            std::uint8_t word[4];
            std::memcpy(word, m_receive.data(), 4);
            m_receive.assign(std::size_t(length) + 1, 0);
            m_receiveCapacity = int(length);
            std::memcpy(m_receive.data(), word, 4);
        }
    }
    if (m_packetComplete) {
        // Idle again before the handling: a nested wait inside it receives
        // the next packets with a framing object of its own.
        const int length = m_bytesReceived;
        m_packetComplete = false;
        m_bytesExpected = m_bytesReceived = 0;
        m_dispatching = true;
        DispatchPacket(length);
        m_dispatching = false;
    }
}

void CJDWChannel::Reset(CJPDASession* session, SOCKET socket)
{
    m_session = session;
    m_socket = socket;
    m_bytesExpected = m_bytesReceived = 0;
    m_packetComplete = false;
    m_bytesToSend = m_bytesSent = 0;
    m_ended = false;
    m_dispatching = false;
}

// Only the bytes received so far are copied, and the other channel is left idle so that the packet
// has one owner. A packet begun here would be overwritten, so this side must be idle.
void CJDWChannel::TakePartialPacket(CJDWChannel& other)
{
    if (other.ReceiveIdle()) return;
    if (m_receiveCapacity < other.m_receiveCapacity) {
        m_receive.assign(std::size_t(other.m_receiveCapacity) + 1, 0);
        m_receiveCapacity = other.m_receiveCapacity;
    }
    std::memcpy(m_receive.data(), other.m_receive.data(), std::size_t(other.m_bytesReceived));
    m_bytesReceived = other.m_bytesReceived;
    m_bytesExpected = other.m_bytesExpected;
    m_packetComplete = other.m_packetComplete;
    other.m_bytesReceived = other.m_bytesExpected = 0;
    other.m_packetComplete = false;
}

void CJDWChannel::FlushSend()
{
    while (m_bytesToSend > 0 && !m_ended) {
        const int n = Send(m_send.data() + m_bytesSent, m_bytesToSend);
        if (n <= 0) {
            // Send reports an error as 0 bytes, so the reason is asked for here. Only a full
            // socket buffer is worth another try; any other error ends the connection.
            if (WSAGetLastError() != WSAEWOULDBLOCK) {
                EndConnection();
                return;
            }
            // The socket's buffer is full: give the VM a moment to read.
            if (m_session && m_session->m_networkEvent != WSA_INVALID_EVENT)
                WSAWaitForMultipleEvents(1, &m_session->m_networkEvent, FALSE, 10, FALSE);
            continue;
        }
        m_bytesSent += n;
        m_bytesToSend -= n;
    }
}

void CJDWChannel::DispatchPacket(int length)
{
    const std::uint8_t* packet = m_receive.data();
    CJPDAResultData header;
    JDWPPacketReader reader(packet, std::size_t(length));
    if (!header.Read(reader)) return;
    if (header.m_flags & jdwp::FLAG_REPLY) {
        HandleReplyPacket(packet, length, header.m_packetId, header.m_errorCode);
        return;
    }
    // Bytes 9 and 10 hold the command set and command of a packet the VM sends by itself; all but
    // composite events are ignored. The second reader starts at the first byte again, as the first
    // is already past the header.
    if (packet[9] == jdwp::SET_EVENT && packet[10] == jdwp::CMD_COMPOSITE) {
        CJPDAEventNotifcationCommandData events;
        JDWPPacketReader eventReader(packet, std::size_t(length));
        events.Dispatch(eventReader, *this);
    }
}

void CJDWChannel::HandleReplyPacket(const std::uint8_t* packet, int length, int packetId, int errorCode)
{
    JDWPCommandTables& tables = JDWPCommandTables::Instance();
    CJPDACommand* command = tables.FindSent(packetId);
    if (!command) return;
    command->AddRef();
    JDWPPacketReader reader(packet, std::size_t(length));
    int code = command->HandleReply(*this, reader);
    // A successful reply that does not hold what it announces is treated as
    // an error reply: its data cannot be trusted.
    if (code != -1 && errorCode == 0 && reader.Failed()) code = -1;
    // Code 2 parks the command. Codes 8, 16 and 32 file an event command under its request id, and
    // the last two also queue a resume, made with 0 for 16 and 1 for 32.
    switch (code) {
    case 2:
        tables.FileDeferred(command);
        break;
    case 8:
    case 16:
    case 32:
        if (command->IsEventCommand()) tables.FileEvent(command->GetRequestID(), static_cast<CJPDAEventCommand*>(command));
        if (code != 8 && m_session) {
            auto* resume = new CJPDAResumeVMCommand(code == 32 ? 1 : 0);
            resume->AddRef();
            m_session->QueueCommand(resume, true);
            resume->Release();
        }
        break;
    case -1: {
        CString text;
        text.Format(u"VM error %i for commandID %i - %s\r\n", errorCode, packetId,
                    static_cast<LPCTSTR>(JDWPErrorName(errorCode)));
        Write(text);
        break;
    }
    default:
        break;
    }
    // Each outcome ends the wait for this id, so a second reply with the same id finds no command
    // and is dropped.
    tables.RemoveSent(packetId);
    command->Release();
    // A normal command queued while this reply was awaited found nothing it
    // could do then: the loop is told it may send now, not at its next
    // timeout.
    if (m_session && tables.SentCount() == 0) SetEvent(m_session->m_queueEvent);
}
