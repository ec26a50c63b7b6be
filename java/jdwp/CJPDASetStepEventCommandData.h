// EventRequest.Set for one line step of a thread (into, over or out).
#pragma once

#include "java/jdwp/CJPDACommandData.h"
#include "java/jdwp/CJPDAIdentifier.h"

class CJPDASetStepEventCommandData : public CJPDACommandData {
public:
    CJPDASetStepEventCommandData(const CJPDAIdentifier& threadId, std::int32_t depth);

    CJPDAIdentifier m_threadId; // object size
    std::int32_t m_depth;

protected:
    std::uint8_t* WriteData(std::uint8_t* p) const override;
    int DataLength() const override { return 16 + 2 * m_threadId.Size(); }
};
