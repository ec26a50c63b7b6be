// One entry of a class file's constant pool. The tag says which fields
// hold the entry: texts (1) keep their bytes, numbers their raw bytes,
// references their one or two pool indexes. Index 0 and the slot after a
// long or double are empty entries (tag 0).
#pragma once

#include <cstdint>
#include <string>

struct CONSTANT_info {
    int tag = 0;
    std::string bytes;     // tag 1: the modified UTF-8 bytes; 2: the 16-bit units as stored; 3-6: the number as stored
    int index1 = 0;        // class, string, name, reference kind (15) ...
    int index2 = 0;        // name-and-type, descriptor, reference index (15) ...
};
