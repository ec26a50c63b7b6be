/*
 * Looks a class up in the registry and, failing that, asks the VM for it by signature. A reply
 * that holds the class registers it and wakes the waiters. Otherwise a class-prepare request is
 * queued with this command's id, and WakeUp later queues this same object again, so that Send
 * starts over with its waiters still attached.
 */
#include "java/jdwp/CJPDALoadClassViaNameFor.h"

#include "java/jdwp/CJDWChannel.h"
#include "java/jdwp/CJPDAClass.h"
#include "java/jdwp/CJPDAGetClassIDCommandData.h"
#include "java/jdwp/CJPDAResultData.h"
#include "java/jdwp/CJPDASession.h"
#include "java/jdwp/CJPDASetEventForClassCommand.h"
#include "java/jdwp/JDWPClassRegistry.h"
#include "java/jdwp/JDWPCommandTables.h"
#include "java/jdwp/JDWPPacketReader.h"

#include "platform/base/utf.h"

namespace {

// The kind in the wake-up records of a class that is now known.
constexpr std::uint8_t kClassKnown = 32;

} // namespace

CJPDALoadClassViaNameFor::CJPDALoadClassViaNameFor(std::string name, int waitingId) : m_name(std::move(name))
{
    m_targetId = waitingId;
}

// Wakes the command named at construction and then the added waiters, each with its own flag. The
// list is emptied so that none is woken twice.
void CJPDALoadClassViaNameFor::WakeWaiters()
{
    JDWPCommandTables& tables = JDWPCommandTables::Instance();
    tables.Wake(m_targetId, 0, kClassKnown, m_flag);
    for (const auto& [id, flag] : m_waiters) tables.Wake(id, -1, kClassKnown, flag);
    m_waiters.clear();
    // Last: the registry's reference may be the last one.
    AddRef();
    // The name passed is a member of this object, so the extra reference must last until the call
    // has returned.
    JDWPClassRegistry::DropPendingClassLoad(m_name);
    Release();
}

int CJPDALoadClassViaNameFor::Send(CJDWChannel& channel)
{
    if (JDWPClassRegistry::FindClassByName(m_name)) {
        WakeWaiters();
        return 6;
    }
    CJPDAGetClassIDCommandData(ClassNameToSignature(m_name)).Prepare(channel, m_commandId);
    return 1;
}

int CJPDALoadClassViaNameFor::HandleReply(CJDWChannel& channel, JDWPPacketReader& reader)
{
    CJPDAResultData header;
    if (!header.Read(reader)) return -1;
    int count = 0;
    if (header.m_errorCode == 0) count = reader.ReadI32();
    // When the VM returns several classes for the signature, the first one is taken.
    if (header.m_errorCode == 0 && count > 0) {
        reader.ReadU8(); // the type tag
        CJPDAIdentifier classId(JDWPIDKind::ReferenceType);
        classId.Read(reader);
        reader.ReadI32(); // the status
        if (reader.Failed()) return -1;
        // Another command may have registered the class in the meantime; the waiters are woken in
        // both cases.
        if (!JDWPClassRegistry::FindClassByName(m_name)) {
            auto* record = new CJPDAClass(classId);
            record->m_name = m_name;
            JDWPClassRegistry::RegisterClass(record, channel);
        }
        WakeWaiters();
        return 1;
    }
    // An error reply for a non-empty name is handled like a count of 0: both go on to wait for the
    // class.
    if (header.m_errorCode != 0 && m_name.empty()) return -1;
    if (reader.Failed()) return -1;
    // Not loaded yet: wait for the VM to prepare it.
    CJPDASession* session = channel.m_session;
    if (!session) return 1;
    if (session->m_trace) {
        CString text;
        text.Format(u"Setting class load event for class %s\r\n", vesk::Utf8ToUtf16(m_name).c_str());
        channel.Write(text);
    }
    session->QueueUrgentCommand(new CJPDASetEventForClassCommand(m_name, m_commandId));
    return 2;
}

int CJPDALoadClassViaNameFor::WakeUp(CJDWChannel& channel, int, int, int)
{
    if (channel.m_session) channel.m_session->QueueUrgentCommand(this);
    return 1;
}

// Adds the pending work of the waiters to its own. A waiter no longer found among the deferred
// commands adds nothing.
int CJPDALoadClassViaNameFor::CountPending(CJDWChannel& channel)
{
    int count = CJPDACommand::CountPending(channel);
    JDWPCommandTables& tables = JDWPCommandTables::Instance();
    for (const auto& [id, flag] : m_waiters)
        if (CJPDACommand* waiter = tables.FindDeferred(id)) count += waiter->CountPending(channel);
    return count;
}
