// ThreadReference.Frames: every frame of a thread, from the top.
#pragma once

#include "java/jdwp/CJPDACommandData.h"
#include "java/jdwp/CJPDAIdentifier.h"

class CJPDAStackFramesCommandData : public CJPDACommandData {
public:
    explicit CJPDAStackFramesCommandData(const CJPDAIdentifier& threadId);

    CJPDAIdentifier m_threadId; // object size

protected:
    std::uint8_t* WriteData(std::uint8_t* p) const override;
    int DataLength() const override { return 8 + m_threadId.Size(); }
};
