// EventRequest.Clear: the event kind and the id of the request to clear.
#pragma once

#include "java/jdwp/CJPDACommandData.h"

class CJPDAClearEventCommandData : public CJPDACommandData {
public:
    CJPDAClearEventCommandData(std::uint8_t eventKind, std::int32_t requestId);

    std::uint8_t m_eventKind;
    std::int32_t m_requestId;

protected:
    std::uint8_t* WriteData(std::uint8_t* p) const override;
    int DataLength() const override { return 5; }
};
