/*
 * Asks the VM for a method's local variables and stores them in the method record, or has the
 * method make default slots when the VM has no such information. The new table replaces the old
 * one only after a complete read.
 */
#include "java/jdwp/CJPDAGetVariableTableFor.h"

#include "java/jdwp/CJPDAClass.h"
#include "java/jdwp/CJPDAIDListCommandData.h"
#include "java/jdwp/CJPDAMethod.h"
#include "java/jdwp/CJPDAResultData.h"
#include "java/jdwp/JDWPConstants.h"
#include "java/jdwp/JDWPPacketReader.h"

int CJPDAGetVariableTableFor::Send(CJDWChannel& channel)
{
    if (!m_class || !m_class->IsValid() || m_class->m_classId.IsNull()) {
        // Nothing is sent, so no reply would ever end the wait.
        m_method->m_variableTableLoaded = true;
        return 6;
    }
    CJPDAIDListCommandData(jdwp::SET_METHOD, jdwp::CMD_VARIABLE_TABLE, {m_class->m_classId, m_method->m_methodId})
        .Prepare(channel, m_commandId);
    return 1;
}

int CJPDAGetVariableTableFor::HandleReply(CJDWChannel&, JDWPPacketReader& reader)
{
    CJPDAResultData header;
    const bool read = header.Read(reader);
    if (read && header.m_errorCode == jdwp::ERROR_ABSENT_INFORMATION) {
        // This path returns before the flag is set below, so marking the table as loaded is left
        // to this call.
        m_method->MakeDefaultVariableSlots();
        return 1;
    }
    // Whatever else the answer, a wait for the table must end.
    m_method->m_variableTableLoaded = true;
    if (!read || header.m_errorCode != 0) return -1;
    const int arguments = reader.ReadI32();
    const int count = reader.ReadI32();
    std::vector<CJPDAVariableSlot> slots;
    for (int i = 0; i < count && !reader.Failed(); ++i) {
        CJPDAVariableSlot slot;
        // The reads follow the packet's order and cannot be swapped. A variable is in scope from
        // its code index for its length: index 4 and length 10 cover 4 to 13.
        slot.codeIndex = reader.ReadI64();
        slot.name = reader.ReadString();
        slot.signature = reader.ReadString();
        slot.length = reader.ReadI32();
        slot.slot = reader.ReadI32();
        slots.push_back(std::move(slot));
    }
    if (reader.Failed()) return -1;
    m_method->m_argumentCount = arguments;
    m_method->m_variables = std::move(slots);
    return 1;
}
