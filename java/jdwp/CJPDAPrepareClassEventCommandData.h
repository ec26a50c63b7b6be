// EventRequest.Set for the preparation of the classes a pattern matches
// (a class name, or one with a leading or trailing '*').
#pragma once

#include "java/jdwp/CJPDACommandData.h"

#include <string>

class CJPDAPrepareClassEventCommandData : public CJPDACommandData {
public:
    explicit CJPDAPrepareClassEventCommandData(std::string classPattern);

    std::string m_classPattern;

protected:
    std::uint8_t* WriteData(std::uint8_t* p) const override;
    int DataLength() const override { return 11 + int(m_classPattern.size()); }
};
