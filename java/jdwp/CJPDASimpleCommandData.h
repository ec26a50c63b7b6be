// A command packet without data (VirtualMachine.IDSizes, Version, Resume).
#pragma once

#include "java/jdwp/CJPDACommandData.h"

class CJPDASimpleCommandData : public CJPDACommandData {
public:
    using CJPDACommandData::CJPDACommandData;
};
