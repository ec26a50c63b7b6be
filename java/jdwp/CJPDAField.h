// One field a class declares, as ReferenceType.Fields gives it.
#pragma once

#include "java/jdwp/CJPDAIdentifier.h"

#include <string>

struct CJPDAField {
    CJPDAIdentifier id{JDWPIDKind::Field};
    std::string name;
    std::string signature;
    int modifiers = 0;

    bool IsStatic() const { return (modifiers & 0x0008) != 0; }
};
