/*
 * Walks a composite event packet and passes each event to the command registered for its request
 * id. The events share one reader, so each must be consumed to its exact end, by its command or by
 * SkipEvent, before the next can be read. The code a command answers decides whether its request
 * is cleared, forgotten or parked, and whether the VM is resumed after the loop.
 */
#include "java/jdwp/CJPDAEventNotifcationCommandData.h"

#include "java/jdwp/CJDWChannel.h"
#include "java/jdwp/CJPDAClearEventCommand.h"
#include "java/jdwp/CJPDAEventCommand.h"
#include "java/jdwp/CJPDALocation.h"
#include "java/jdwp/CJPDAResumeVMCommand.h"
#include "java/jdwp/CJPDASession.h"
#include "java/jdwp/JDWPCommandTables.h"
#include "java/jdwp/JDWPConstants.h"
#include "java/jdwp/JDWPPacketReader.h"

CJPDAEventNotifcationCommandData::CJPDAEventNotifcationCommandData()
    : CJPDACommandData(jdwp::SET_EVENT, jdwp::CMD_COMPOSITE)
{
}

namespace {

// Reads past the data of an event no command takes; false for a kind whose
// layout this debugger never asks for.
bool SkipEvent(JDWPPacketReader& reader, int kind)
{
    const int object = JDWPIDSizes::Size(JDWPIDKind::Object);
    switch (kind) {
    case jdwp::EVENT_SINGLE_STEP:
    case jdwp::EVENT_BREAKPOINT:
        return reader.Skip(std::size_t(object)) && reader.Skip(std::size_t(CJPDALocation::WireSize()));
    case jdwp::EVENT_CLASS_PREPARE:
        // The steps are not checked one by one; the Failed test at the end answers for them
        // together.
        reader.Skip(std::size_t(object));
        reader.ReadU8();
        reader.Skip(std::size_t(JDWPIDSizes::Size(JDWPIDKind::ReferenceType)));
        reader.ReadString();
        reader.ReadI32();
        return !reader.Failed();
    case jdwp::EVENT_VM_START:
        return reader.Skip(std::size_t(object));
    case jdwp::EVENT_VM_DEATH:
        return true;
    default:
        // The length of such an event is unknown, so the caller has to stop reading the packet.
        return false;
    }
}

} // namespace

void CJPDAEventNotifcationCommandData::Dispatch(JDWPPacketReader& reader, CJDWChannel& channel)
{
    if (!Read(reader)) return;
    const int suspendPolicy = reader.ReadU8();
    const int count = reader.ReadI32();
    bool resume = false;
    CJPDASession* session = channel.m_session;
    // Taken before any event is handled, so the test after the loop can tell whether the VM was
    // still running when this packet arrived.
    const bool wasRunning = session && session->VMRunning();
    JDWPCommandTables& tables = JDWPCommandTables::Instance();
    for (int i = 0; i < count && !reader.Failed() && !channel.Ended(); ++i) {
        const int kind = reader.ReadU8();
        const int requestId = reader.ReadI32();
        if (reader.Failed()) break;
        if (kind == jdwp::EVENT_VM_START) {
            reader.Skip(std::size_t(JDWPIDSizes::Size(JDWPIDKind::Object)));
            if (channel.m_session) channel.m_session->ReleaseHold();
            continue;
        }
        if (kind == jdwp::EVENT_VM_DEATH) {
            channel.Write(u"The Java VM has died\r\n");
            channel.EndConnection();
            break;
        }
        // Request id 0 marks an event the VM sends without being asked, so there is no command to
        // look up.
        CJPDAEventCommand* command = requestId != 0 ? tables.FindEvent(requestId) : nullptr;
        if (!command) {
            if (!SkipEvent(reader, kind)) break;
            continue;
        }
        // Keeps the command usable until the Release below, as the removals from the tables may
        // drop the other references.
        command->AddRef();
        // Done before HandleEvent, so the command runs with the suspension already counted.
        if (suspendPolicy != 0 && session) session->CountSuspension();
        const int code = command->HandleEvent(channel, reader, requestId, kind);
        // Codes 1 and 2 also queue a clear to the VM, while 4 only forgets the request here. Two
        // events answering 1 and 2 clear both requests and lead to one resume after the loop.
        if (code == 1 || code == 2 || code == 4) {
            if (code != 4 && channel.m_session)
                channel.m_session->QueueUrgentCommand(new CJPDAClearEventCommand(std::uint8_t(kind), requestId));
            tables.RemoveDeferred(command->m_commandId);
            tables.RemoveEvent(requestId);
            if (code == 2) resume = true;
        } else if (code == 8) {
            tables.FileDeferred(command);
        }
        command->Release();
    }
    if (reader.Failed()) {
        channel.Write(u"The Java VM sent an event packet that does not hold what it announces; ending the connection\r\n");
        channel.EndConnection();
        return;
    }
    // Only a VM this packet stopped is resumed: one stopped by the user, or
    // suspended from its start, stays so.
    if (resume && wasRunning && !session->VMRunning() && !channel.Ended()) {
        auto* command = new CJPDAResumeVMCommand(1);
        // A new command starts with no references; this one keeps it alive until QueueCommand has
        // returned.
        command->AddRef();
        channel.m_session->QueueCommand(command, true);
        command->Release();
    }
}
