// An attribute of a class, field or method: its name's pool index and bytes.
#pragma once

#include <string>

struct Attribute_info {
    int nameIndex = 0;
    std::string bytes;
};
