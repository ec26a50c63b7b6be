// The reply to VirtualMachine.Version.
#pragma once

#include "java/jdwp/CJPDAResultData.h"

#include <string>

class CJPDAGetVersionVMResultData : public CJPDAResultData {
public:
    // The data is read only from a successful reply.
    bool Read(JDWPPacketReader& reader) override;

    std::string m_description;
    std::int32_t m_major = -1;
    std::int32_t m_minor = -1;
    std::string m_vmVersion;
    std::string m_vmName;
};
