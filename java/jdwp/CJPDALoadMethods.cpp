/*
 * Asks for the methods of one class and fills its record from the reply. They are gathered in a
 * local list and moved into the record after the last one was read, so a reply cut short leaves
 * the record as it was.
 */
#include "java/jdwp/CJPDALoadMethods.h"

#include "java/jdwp/CJPDAClass.h"
#include "java/jdwp/CJPDAIDListCommandData.h"
#include "java/jdwp/CJPDAMethod.h"
#include "java/jdwp/CJPDAResultData.h"
#include "java/jdwp/JDWPConstants.h"
#include "java/jdwp/JDWPPacketReader.h"

int CJPDALoadMethods::Send(CJDWChannel& channel)
{
    // Without a packet no reply can end the wait, so the flag is set here.
    if (!m_class || !m_class->IsValid() || m_class->m_methodsLoaded) {
        *m_finished = true;
        return 6;
    }
    CJPDAIDListCommandData(jdwp::SET_REFERENCE_TYPE, jdwp::CMD_METHODS, {m_class->m_classId})
        .Prepare(channel, m_commandId);
    return 1;
}

int CJPDALoadMethods::HandleReply(CJDWChannel&, JDWPPacketReader& reader)
{
    *m_finished = true;
    CJPDAResultData header;
    if (!header.Read(reader) || header.m_errorCode != 0) return -1;
    // An earlier request may have filled the list already; replacing it would destroy those
    // CJPDAMethod objects.
    if (m_class->m_methodsLoaded) return 1;
    const int declared = reader.ReadI32();
    std::vector<std::unique_ptr<CJPDAMethod>> methods;
    for (int i = 0; i < declared && !reader.Failed(); ++i) {
        auto method = std::make_unique<CJPDAMethod>(m_class, CJPDAIdentifier(JDWPIDKind::Method));
        method->m_methodId.Read(reader);
        method->m_name = reader.ReadString();
        method->m_signature = reader.ReadString();
        method->m_modifiers = reader.ReadI32();
        methods.push_back(std::move(method));
    }
    if (reader.Failed()) return -1;
    m_class->m_methods = std::move(methods);
    m_class->m_methodsLoaded = true;
    return 1;
}
