/*
 * Reads, writes and compares a code location field by field, in wire order: tag, class, method,
 * index. Read and Write must keep the same order, and WireSize must match what Write puts out.
 */
#include "java/jdwp/CJPDALocation.h"

#include "java/jdwp/JDWPBigEndian.h"
#include "java/jdwp/JDWPConstants.h"
#include "java/jdwp/JDWPPacketReader.h"

// Both identifiers get their length here, so a location to be read into has to be made after the
// sizes are known.
CJPDALocation::CJPDALocation()
    : m_typeTag(jdwp::TYPE_TAG_CLASS), m_classId(JDWPIDKind::ReferenceType), m_methodId(JDWPIDKind::Method)
{
}

CJPDALocation::CJPDALocation(const CJPDAIdentifier& classId, const CJPDAIdentifier& methodId, std::uint32_t indexLow,
                             std::uint32_t indexHigh)
    : m_typeTag(jdwp::TYPE_TAG_CLASS), m_classId(classId), m_methodId(methodId), m_indexHigh(indexHigh),
      m_indexLow(indexLow)
{
}

int CJPDALocation::WireSize()
{
    // The 9 is one tag byte plus eight index bytes; with 8-byte class and method identifiers the
    // result is 25.
    return 9 + JDWPIDSizes::Size(JDWPIDKind::ReferenceType) + JDWPIDSizes::Size(JDWPIDKind::Method);
}

std::uint8_t* CJPDALocation::Write(std::uint8_t* p) const
{
    p = jdwp::PutU8(p, m_typeTag);
    p = m_classId.Write(p);
    p = m_methodId.Write(p);
    // The high half goes first, so both halves form one big-endian 64-bit index.
    p = jdwp::PutU32(p, m_indexHigh);
    return jdwp::PutU32(p, m_indexLow);
}

bool CJPDALocation::Read(JDWPPacketReader& reader)
{
    m_typeTag = reader.ReadU8();
    m_classId.Read(reader);
    m_methodId.Read(reader);
    m_indexHigh = std::uint32_t(reader.ReadI32());
    m_indexLow = std::uint32_t(reader.ReadI32());
    return !reader.Failed();
}

bool CJPDALocation::operator==(const CJPDALocation& other) const
{
    return m_typeTag == other.m_typeTag && m_classId == other.m_classId && m_methodId == other.m_methodId &&
           m_indexHigh == other.m_indexHigh && m_indexLow == other.m_indexLow;
}
