/*
 * Builds the body of a line-step request for one thread, which suspends all threads when the step
 * is done.
 */
#include "java/jdwp/CJPDASetStepEventCommandData.h"

#include "java/jdwp/JDWPBigEndian.h"
#include "java/jdwp/JDWPConstants.h"

CJPDASetStepEventCommandData::CJPDASetStepEventCommandData(const CJPDAIdentifier& threadId, std::int32_t depth)
    : CJPDACommandData(jdwp::SET_EVENT_REQUEST, jdwp::CMD_SET), m_threadId(threadId), m_depth(depth)
{
}

std::uint8_t* CJPDASetStepEventCommandData::WriteData(std::uint8_t* p) const
{
    p = jdwp::PutU8(p, jdwp::EVENT_SINGLE_STEP);
    p = jdwp::PutU8(p, jdwp::SUSPEND_ALL);
    // Two modifiers follow, both naming the thread. With 8-byte ids: 6 + (1 + 8) + (1 + 8 + 4 + 4)
    // = 32, as DataLength gives.
    p = jdwp::PutI32(p, 2);
    p = jdwp::PutU8(p, jdwp::MOD_THREAD_ONLY);
    p = m_threadId.Write(p);
    p = jdwp::PutU8(p, jdwp::MOD_STEP);
    p = m_threadId.Write(p);
    p = jdwp::PutI32(p, jdwp::STEP_SIZE_LINE);
    return jdwp::PutI32(p, m_depth);
}
