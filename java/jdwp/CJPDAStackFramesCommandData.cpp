/*
 * Builds the body that asks for a thread's frames by start and count; with an 8-byte id it is 8 +
 * 4 + 4 = 16 bytes.
 */
#include "java/jdwp/CJPDAStackFramesCommandData.h"

#include "java/jdwp/JDWPBigEndian.h"
#include "java/jdwp/JDWPConstants.h"

CJPDAStackFramesCommandData::CJPDAStackFramesCommandData(const CJPDAIdentifier& threadId)
    : CJPDACommandData(jdwp::SET_THREAD_REFERENCE, jdwp::CMD_FRAMES), m_threadId(threadId)
{
}

std::uint8_t* CJPDAStackFramesCommandData::WriteData(std::uint8_t* p) const
{
    p = m_threadId.Write(p);
    p = jdwp::PutI32(p, 0);  // from the top frame
    return jdwp::PutI32(p, -1); // all of them
}
