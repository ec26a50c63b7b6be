/*
 * Builds the body of a request that suspends all threads when execution reaches one location, that
 * location being its one modifier.
 */
#include "java/jdwp/CJPDASetBreakpointCommandData.h"

#include "java/jdwp/JDWPBigEndian.h"
#include "java/jdwp/JDWPConstants.h"

CJPDASetBreakpointCommandData::CJPDASetBreakpointCommandData(const CJPDALocation& location)
    : CJPDACommandData(jdwp::SET_EVENT_REQUEST, jdwp::CMD_SET), m_location(location)
{
}

std::uint8_t* CJPDASetBreakpointCommandData::WriteData(std::uint8_t* p) const
{
    p = jdwp::PutU8(p, jdwp::EVENT_BREAKPOINT);
    p = jdwp::PutU8(p, jdwp::SUSPEND_ALL);
    // The number of modifiers that follow.
    p = jdwp::PutI32(p, 1);
    p = jdwp::PutU8(p, jdwp::MOD_LOCATION_ONLY);
    return m_location.Write(p);
}
