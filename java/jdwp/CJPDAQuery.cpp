/*
 * Turns a request and its reply into one blocking call: Ask queues a command, waits, and tells
 * whether the reply was read successfully. The callback runs before Ask returns, so it may fill
 * the caller's local variables.
 */
#include "java/jdwp/CJPDAQuery.h"

#include "java/jdwp/CJPDABytesCommandData.h"
#include "java/jdwp/CJPDAResultData.h"
#include "java/jdwp/CJPDASession.h"
#include "java/jdwp/JDWPNestedWait.h"
#include "java/jdwp/JDWPPacketReader.h"

CJPDAQuery::CJPDAQuery(const CJPDABytesCommandData& packet, const ReplyReader& read, std::shared_ptr<int> state)
    : m_packet(std::make_unique<CJPDABytesCommandData>(packet)), m_read(read), m_state(std::move(state))
{
}

CJPDAQuery::~CJPDAQuery()
{
    // Dropped unanswered (the connection ended): the wait must end too.
    if (*m_state == 0) *m_state = -1;
}

bool CJPDAQuery::Ask(const CJPDABytesCommandData& packet, const ReplyReader& read)
{
    CJPDASession* session = CJPDASession::Active();
    if (!session) return false;
    // 0 while open, 1 when read, -1 when failed; shared because the command and the waiting caller
    // both use it.
    auto state = std::make_shared<int>(0);
    JDWPNestedWait wait;
    session->QueueUrgentCommand(new CJPDAQuery(packet, read, state));
    wait.Until([&] { return *state != 0; });
    return *state == 1;
}

int CJPDAQuery::Send(CJDWChannel& channel)
{
    m_packet->Prepare(channel, m_commandId);
    return 1;
}

int CJPDAQuery::HandleReply(CJDWChannel&, JDWPPacketReader& reader)
{
    CJPDAResultData header;
    // The order matters: the callback sees the data only after a header without an error.
    const bool ok = header.Read(reader) && header.m_errorCode == 0 && m_read(reader) && !reader.Failed();
    *m_state = ok ? 1 : -1;
    return ok ? 1 : -1;
}
