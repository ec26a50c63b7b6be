/*
 * Builds the body that asks for variables of one frame: both ids, the number of slots, then the
 * slots in the caller's order, which the reply's values follow.
 */
#include "java/jdwp/CJPDAStackFrameValuesCommandData.h"

#include "java/jdwp/JDWPBigEndian.h"
#include "java/jdwp/JDWPConstants.h"

CJPDAStackFrameValuesCommandData::CJPDAStackFrameValuesCommandData(
    const CJPDAIdentifier& threadId, const CJPDAIdentifier& frameId,
    std::vector<std::pair<std::int32_t, std::uint8_t>> slots)
    : CJPDACommandData(jdwp::SET_STACK_FRAME, jdwp::CMD_FRAME_GET_VALUES), m_threadId(threadId), m_frameId(frameId),
      m_slots(std::move(slots))
{
}

std::uint8_t* CJPDAStackFrameValuesCommandData::WriteData(std::uint8_t* p) const
{
    p = m_threadId.Write(p);
    p = m_frameId.Write(p);
    p = jdwp::PutI32(p, std::int32_t(m_slots.size()));
    // Five bytes a slot: two slots with 8-byte ids make 8 + 8 + 4 + 10 = 30.
    for (const auto& [slot, tag] : m_slots) {
        p = jdwp::PutI32(p, slot);
        p = jdwp::PutU8(p, tag);
    }
    return p;
}
