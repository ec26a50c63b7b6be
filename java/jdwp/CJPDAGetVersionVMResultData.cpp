/*
 * Reads the version reply into locals first, so a reply cut short leaves the version members
 * unchanged.
 */
#include "java/jdwp/CJPDAGetVersionVMResultData.h"

#include "java/jdwp/JDWPPacketReader.h"

bool CJPDAGetVersionVMResultData::Read(JDWPPacketReader& reader)
{
    if (!CJPDAResultData::Read(reader)) return false;
    // True means only that the reply was readable; the caller has to check the error code before
    // using the version.
    if (m_errorCode != 0) return true;
    std::string description = reader.ReadString();
    const std::int32_t major = reader.ReadI32();
    const std::int32_t minor = reader.ReadI32();
    std::string vmVersion = reader.ReadString();
    std::string vmName = reader.ReadString();
    if (reader.Failed()) return false;
    m_description = std::move(description);
    m_major = major;
    m_minor = minor;
    m_vmVersion = std::move(vmVersion);
    m_vmName = std::move(vmName);
    return true;
}
