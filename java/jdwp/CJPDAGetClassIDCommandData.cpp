/*
 * Builds the packet that asks for classes by signature; the string is moved in and makes up the
 * whole body.
 */
#include "java/jdwp/CJPDAGetClassIDCommandData.h"

#include "java/jdwp/JDWPBigEndian.h"
#include "java/jdwp/JDWPConstants.h"

CJPDAGetClassIDCommandData::CJPDAGetClassIDCommandData(std::string signature)
    : CJPDACommandData(jdwp::SET_VIRTUAL_MACHINE, jdwp::CMD_CLASSES_BY_SIGNATURE), m_signature(std::move(signature))
{
}

std::uint8_t* CJPDAGetClassIDCommandData::WriteData(std::uint8_t* p) const { return jdwp::PutString(p, m_signature); }
