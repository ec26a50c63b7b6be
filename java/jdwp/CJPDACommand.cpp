/*
 * Gives each command its packet id, deletes it on the last release and counts parked chains.
 */
#include "java/jdwp/CJPDACommand.h"

#include "java/jdwp/JDWPCommandTables.h"
#include "java/jdwp/JDWPPacketIdCounter.h"

CJPDACommand::CJPDACommand() : m_commandId(JDWPPacketIdCounter::Next()) {}

CJPDACommand::~CJPDACommand() = default;

void CJPDACommand::Release()
{
    if (--m_references <= 0) delete this;
}

int CJPDACommand::CountPending(CJDWChannel& channel)
{
    if (!m_pending) return 0;
    // Cleared before the target is followed, so the walk ends even if the chain loops.
    m_pending = false;
    CJPDACommand* target = JDWPCommandTables::Instance().FindDeferred(m_targetId);
    return target ? 1 + target->CountPending(channel) : 1;
}
