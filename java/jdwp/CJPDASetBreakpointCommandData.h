// EventRequest.Set for a breakpoint at one location.
#pragma once

#include "java/jdwp/CJPDACommandData.h"
#include "java/jdwp/CJPDALocation.h"

class CJPDASetBreakpointCommandData : public CJPDACommandData {
public:
    explicit CJPDASetBreakpointCommandData(const CJPDALocation& location);

    CJPDALocation m_location;

protected:
    std::uint8_t* WriteData(std::uint8_t* p) const override;
    // The 7 is event kind 1, suspend policy 1, modifier count 4 and modifier kind 1; it must
    // change together with WriteData.
    int DataLength() const override { return 7 + CJPDALocation::WireSize(); }
};
