/*
 * Looks the class up in the registry first and asks the VM for its signature only when it is not
 * there. The reply makes and registers a record, and either way the command waiting under
 * m_targetId is woken.
 */
#include "java/jdwp/CJPDALoadClassViaIDFor.h"

#include "java/jdwp/CJDWChannel.h"
#include "java/jdwp/CJPDAClass.h"
#include "java/jdwp/CJPDAIDListCommandData.h"
#include "java/jdwp/CJPDAResultData.h"
#include "java/jdwp/JDWPClassRegistry.h"
#include "java/jdwp/JDWPCommandTables.h"
#include "java/jdwp/JDWPConstants.h"
#include "java/jdwp/JDWPPacketReader.h"

CJPDALoadClassViaIDFor::CJPDALoadClassViaIDFor(const CJPDAIdentifier& classId, int waitingId) : m_classId(classId)
{
    m_targetId = waitingId;
}

CJPDALoadClassViaIDFor::~CJPDALoadClassViaIDFor() { *m_finished = true; }

int CJPDALoadClassViaIDFor::Send(CJDWChannel& channel)
{
    // No packet goes out here, so no reply will follow: the waiter is woken and the flag set at
    // once.
    if (JDWPClassRegistry::FindClassByID(m_classId)) {
        JDWPCommandTables::Instance().Wake(m_targetId, 0, 32, 1);
        *m_finished = true;
        return 6;
    }
    CJPDAIDListCommandData(jdwp::SET_REFERENCE_TYPE, jdwp::CMD_SIGNATURE, {m_classId}).Prepare(channel, m_commandId);
    return 1;
}

int CJPDALoadClassViaIDFor::HandleReply(CJDWChannel& channel, JDWPPacketReader& reader)
{
    *m_finished = true;
    // The flag is already set here, so the error returns below end a wait too.
    CJPDAResultData header;
    if (!header.Read(reader) || header.m_errorCode != 0) return -1;
    const std::string signature = reader.ReadString();
    if (reader.Failed()) return -1;
    // The class may have been registered while the reply was on its way; a second record must not
    // be made.
    if (!JDWPClassRegistry::FindClassByID(m_classId)) {
        auto* record = new CJPDAClass(m_classId);
        record->m_signature = signature;
        record->m_name = SignatureToClassName(signature);
        JDWPClassRegistry::RegisterClass(record, channel);
    }
    JDWPCommandTables::Instance().Wake(m_targetId, 0, 32, 1);
    return 1;
}
