/*
 * Asks the VM for a class-prepare event for a class pattern and wakes another command when that
 * event comes. HandleReply keeps the request id the VM gave, and HandleEvent passes the event's id
 * on with the target chosen at construction.
 */
#include "java/jdwp/CJPDASetEventForClassCommand.h"

#include "java/jdwp/CJPDAIdentifier.h"
#include "java/jdwp/CJPDAPrepareClassEventCommandData.h"
#include "java/jdwp/CJPDAResultData.h"
#include "java/jdwp/JDWPCommandTables.h"
#include "java/jdwp/JDWPConstants.h"
#include "java/jdwp/JDWPPacketReader.h"

CJPDASetEventForClassCommand::CJPDASetEventForClassCommand(std::string classPattern, int targetId)
    : m_classPattern(std::move(classPattern))
{
    // Set in the body because a base class's member cannot stand in this initializer list.
    m_targetId = targetId;
}

int CJPDASetEventForClassCommand::GetEventKind() const { return jdwp::EVENT_CLASS_PREPARE; }

int CJPDASetEventForClassCommand::Send(CJDWChannel& channel)
{
    CJPDAPrepareClassEventCommandData(m_classPattern).Prepare(channel, m_commandId);
    return 1;
}

int CJPDASetEventForClassCommand::HandleReply(CJDWChannel&, JDWPPacketReader& reader)
{
    CJPDAResultData header;
    if (!header.Read(reader) || header.m_errorCode != 0) return -1;
    m_requestId = reader.ReadI32();
    return reader.Failed() ? -1 : 8;
}

int CJPDASetEventForClassCommand::HandleEvent(CJDWChannel&, JDWPPacketReader& reader, int requestId, int eventKind)
{
    // The values are not used, but reading past them leaves the reader behind this event, where a
    // composite packet may hold the next one.
    reader.Skip(std::size_t(JDWPIDSizes::Size(JDWPIDKind::Object))); // the thread
    reader.ReadU8();                                                  // the type tag
    reader.Skip(std::size_t(JDWPIDSizes::Size(JDWPIDKind::ReferenceType)));
    reader.ReadString(); // the signature
    reader.ReadI32();    // the status
    JDWPCommandTables::Instance().Wake(m_targetId, requestId, std::uint8_t(eventKind), 1);
    return 2;
}
