// A field of a class file (methods have the same shape).
#pragma once

#include "languages/java/Attribute_info.h"

#include <vector>

struct Fieldref_info {
    int accessFlags = 0;
    int nameIndex = 0;
    int descriptorIndex = 0;
    std::vector<Attribute_info> attributes;
};
