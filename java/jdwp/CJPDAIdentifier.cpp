/*
 * Keeps an identifier as a byte vector whose length comes from JDWPIDSizes at construction;
 * reading, writing, comparing and the hex key all work on exactly those bytes.
 */
#include "java/jdwp/CJPDAIdentifier.h"

#include "java/jdwp/JDWPPacketReader.h"

#include <algorithm>
#include <cstring>

CJPDAIdentifier::CJPDAIdentifier(JDWPIDKind kind) : m_kind(kind), m_bytes(std::size_t(JDWPIDSizes::Size(kind)), 0)
{
}

CJPDAIdentifier& CJPDAIdentifier::operator=(const CJPDAIdentifier& other)
{
    // An empty source leaves the present bytes alone, and m_kind keeps its own value.
    if (this != &other && !other.m_bytes.empty()) m_bytes = other.m_bytes;
    return *this;
}

bool CJPDAIdentifier::operator==(const CJPDAIdentifier& other) const { return m_bytes == other.m_bytes; }

bool CJPDAIdentifier::IsNull() const
{
    // Also true for an identifier of no bytes.
    return std::all_of(m_bytes.begin(), m_bytes.end(), [](std::uint8_t b) { return b == 0; });
}

std::uint8_t* CJPDAIdentifier::Write(std::uint8_t* p) const
{
    if (!m_bytes.empty()) std::memcpy(p, m_bytes.data(), m_bytes.size());
    return p + m_bytes.size();
}

bool CJPDAIdentifier::Read(JDWPPacketReader& reader) { return reader.ReadBytes(m_bytes.data(), m_bytes.size()); }

CString CJPDAIdentifier::IDToHexText() const
{
    CString text;
    for (std::size_t i = 0; i < m_bytes.size(); i += 4) {
        unsigned group = 0;
        // Bytes past the end count as zero: 01 02 03 04 05 gives "0102030405000000".
        for (std::size_t j = 0; j < 4; ++j) group = group << 8 | (i + j < m_bytes.size() ? m_bytes[i + j] : 0u);
        text.AppendFormat(u"%8.8X", group);
    }
    return text;
}
