// StackFrame.GetValues: the values of some local variables of one frame,
// each asked by its slot and tag letter.
#pragma once

#include "java/jdwp/CJPDACommandData.h"
#include "java/jdwp/CJPDAIdentifier.h"

#include <utility>
#include <vector>

class CJPDAStackFrameValuesCommandData : public CJPDACommandData {
public:
    CJPDAStackFrameValuesCommandData(const CJPDAIdentifier& threadId, const CJPDAIdentifier& frameId,
                                     std::vector<std::pair<std::int32_t, std::uint8_t>> slots);

    CJPDAIdentifier m_threadId;
    CJPDAIdentifier m_frameId;
    std::vector<std::pair<std::int32_t, std::uint8_t>> m_slots;

protected:
    std::uint8_t* WriteData(std::uint8_t* p) const override;
    int DataLength() const override { return m_threadId.Size() + m_frameId.Size() + 4 + 5 * int(m_slots.size()); }
};
