// A command packet whose data the caller has laid out already (the value
// requests: identifiers, counts and field identifiers in a row).
#pragma once

#include "java/jdwp/CJPDACommandData.h"
#include "java/jdwp/CJPDAIdentifier.h"

#include <vector>

class CJPDABytesCommandData : public CJPDACommandData {
public:
    CJPDABytesCommandData(std::uint8_t commandSet, std::uint8_t command) : CJPDACommandData(commandSet, command) {}

    CJPDABytesCommandData& Add(const CJPDAIdentifier& id);
    CJPDABytesCommandData& AddI32(std::int32_t value);

    std::vector<std::uint8_t> m_data;

protected:
    std::uint8_t* WriteData(std::uint8_t* p) const override;
    int DataLength() const override { return int(m_data.size()); }
};
