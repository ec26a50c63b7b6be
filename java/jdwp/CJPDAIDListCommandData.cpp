/*
 * Builds a packet whose body is a plain run of identifiers in the given order, with no count
 * before them.
 */
#include "java/jdwp/CJPDAIDListCommandData.h"

CJPDAIDListCommandData::CJPDAIDListCommandData(std::uint8_t commandSet, std::uint8_t command,
                                               std::vector<CJPDAIdentifier> ids)
    : CJPDACommandData(commandSet, command), m_ids(std::move(ids))
{
}

std::uint8_t* CJPDAIDListCommandData::WriteData(std::uint8_t* p) const
{
    for (const CJPDAIdentifier& id : m_ids) p = id.Write(p);
    return p;
}

int CJPDAIDListCommandData::DataLength() const
{
    // Summed one by one because the kinds of identifier can differ in size.
    int length = 0;
    for (const CJPDAIdentifier& id : m_ids) length += id.Size();
    return length;
}
