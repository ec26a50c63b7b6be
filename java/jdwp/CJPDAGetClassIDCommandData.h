// VirtualMachine.ClassesBySignature: the loaded classes of one signature.
#pragma once

#include "java/jdwp/CJPDACommandData.h"

#include <string>

class CJPDAGetClassIDCommandData : public CJPDACommandData {
public:
    explicit CJPDAGetClassIDCommandData(std::string signature);

    std::string m_signature;

protected:
    std::uint8_t* WriteData(std::uint8_t* p) const override;
    // A string goes out as a 4-byte length and its bytes: "Ljava/util/Date;" has 16 characters,
    // which gives 20.
    int DataLength() const override { return 4 + int(m_signature.size()); }
};
