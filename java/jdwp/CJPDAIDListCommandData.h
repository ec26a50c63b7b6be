// A command packet whose data is a row of identifiers (a class's
// signature, methods or superclass, a method's line table, an object's
// class).
#pragma once

#include "java/jdwp/CJPDACommandData.h"
#include "java/jdwp/CJPDAIdentifier.h"

#include <vector>

class CJPDAIDListCommandData : public CJPDACommandData {
public:
    CJPDAIDListCommandData(std::uint8_t commandSet, std::uint8_t command, std::vector<CJPDAIdentifier> ids);

    std::vector<CJPDAIdentifier> m_ids;

protected:
    std::uint8_t* WriteData(std::uint8_t* p) const override;
    int DataLength() const override;
};
