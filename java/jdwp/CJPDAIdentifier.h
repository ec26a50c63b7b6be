// One identifier of the debug wire protocol (an object, class, method, field
// or frame): opaque bytes, copied as they are and never byte-swapped, as
// many as the kind's size when the identifier was made.
#pragma once

#include "java/jdwp/JDWPIDSizes.h"

#include "platform/base/CString.h"

#include <cstdint>
#include <vector>

class JDWPPacketReader;

class CJPDAIdentifier {
public:
    explicit CJPDAIdentifier(JDWPIDKind kind);
    CJPDAIdentifier(const CJPDAIdentifier& other) = default;
    // Copies the bytes of another identifier (of its size).
    CJPDAIdentifier& operator=(const CJPDAIdentifier& other);

    JDWPIDKind Kind() const { return m_kind; }
    int Size() const { return int(m_bytes.size()); }
    const std::uint8_t* Bytes() const { return m_bytes.data(); }

    bool operator==(const CJPDAIdentifier& other) const;
    bool operator!=(const CJPDAIdentifier& other) const { return !(*this == other); }
    bool IsNull() const;

    std::uint8_t* Write(std::uint8_t* p) const;
    bool Read(JDWPPacketReader& reader);

    // The key identifiers are filed under: eight upper-case hex digits per
    // 4-byte group, each group read big-endian; a last group of fewer bytes
    // is filled up with zero bytes.
    CString IDToHexText() const;

private:
    JDWPIDKind m_kind;
    std::vector<std::uint8_t> m_bytes;
};
