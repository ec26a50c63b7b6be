/*
 * Asks the VM for a method's line table and stores it in the method record. Both the reply and the
 * case where nothing is sent set the loaded flag, which ends a wait for the table.
 */
#include "java/jdwp/CJPDAGetLineTableFor.h"

#include "java/jdwp/CJPDAClass.h"
#include "java/jdwp/CJPDAIDListCommandData.h"
#include "java/jdwp/CJPDAMethod.h"
#include "java/jdwp/CJPDAResultData.h"
#include "java/jdwp/JDWPConstants.h"
#include "java/jdwp/JDWPPacketReader.h"

int CJPDAGetLineTableFor::Send(CJDWChannel& channel)
{
    if (!m_class || !m_class->IsValid() || m_class->m_classId.IsNull()) {
        // No packet goes out and no reply will come, so the flag has to be set here.
        m_method->m_lineTableLoaded = true;
        return 6;
    }
    CJPDAIDListCommandData(jdwp::SET_METHOD, jdwp::CMD_LINE_TABLE, {m_class->m_classId, m_method->m_methodId})
        .Prepare(channel, m_commandId);
    return 1;
}

int CJPDAGetLineTableFor::HandleReply(CJDWChannel&, JDWPPacketReader& reader)
{
    CJPDAResultData header;
    const bool read = header.Read(reader);
    // Whatever the answer, the table counts as read: a method without line
    // information has none, and a wait for it must not go on for ever.
    m_method->m_lineTableLoaded = true;
    if (read && header.m_errorCode == jdwp::ERROR_ABSENT_INFORMATION) {
        m_method->m_lines.clear();
        return 1;
    }
    if (!read || header.m_errorCode != 0) return -1;
    const std::int64_t start = reader.ReadI64();
    const std::int64_t end = reader.ReadI64();
    const int count = reader.ReadI32();
    // Entries gather in a local list, so a reply cut short leaves the method's start, end and
    // lines unchanged.
    std::vector<CJPDALineEntry> lines;
    for (int i = 0; i < count && !reader.Failed(); ++i) {
        // Read in its own statement because the code index comes before the line number in the
        // packet.
        const std::int64_t index = reader.ReadI64();
        lines.push_back({index, reader.ReadI32()});
    }
    if (reader.Failed()) return -1;
    m_method->m_start = start;
    m_method->m_end = end;
    m_method->m_lines = std::move(lines);
    return 1;
}
