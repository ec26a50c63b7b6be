/*
 * Builds the packet that clears one event request.
 */
#include "java/jdwp/CJPDAClearEventCommandData.h"

#include "java/jdwp/JDWPBigEndian.h"
#include "java/jdwp/JDWPConstants.h"

CJPDAClearEventCommandData::CJPDAClearEventCommandData(std::uint8_t eventKind, std::int32_t requestId)
    : CJPDACommandData(jdwp::SET_EVENT_REQUEST, jdwp::CMD_CLEAR), m_eventKind(eventKind), m_requestId(requestId)
{
}

std::uint8_t* CJPDAClearEventCommandData::WriteData(std::uint8_t* p) const
{
    // One byte for the kind and four for the id make the 5 that DataLength announces.
    p = jdwp::PutU8(p, m_eventKind);
    return jdwp::PutI32(p, m_requestId);
}
