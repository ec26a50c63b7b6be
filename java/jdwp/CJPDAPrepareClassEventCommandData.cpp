/*
 * Writes an event request that suspends all threads when a matching class is prepared.
 */
#include "java/jdwp/CJPDAPrepareClassEventCommandData.h"

#include "java/jdwp/JDWPBigEndian.h"
#include "java/jdwp/JDWPConstants.h"

CJPDAPrepareClassEventCommandData::CJPDAPrepareClassEventCommandData(std::string classPattern)
    : CJPDACommandData(jdwp::SET_EVENT_REQUEST, jdwp::CMD_SET), m_classPattern(std::move(classPattern))
{
}

std::uint8_t* CJPDAPrepareClassEventCommandData::WriteData(std::uint8_t* p) const
{
    p = jdwp::PutU8(p, jdwp::EVENT_CLASS_PREPARE);
    p = jdwp::PutU8(p, jdwp::SUSPEND_ALL);
    // One modifier follows. DataLength's 11 is 1 + 1 + 4 + 1 bytes up to its kind, plus 4 for the
    // string length.
    p = jdwp::PutI32(p, 1);
    p = jdwp::PutU8(p, jdwp::MOD_CLASS_MATCH);
    return jdwp::PutString(p, m_classPattern);
}
