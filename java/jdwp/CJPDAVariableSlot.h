// One local variable of a method as its variable table gives it: where its
// range of code starts and how long it is, its name and type signature, and
// the frame slot that holds it.
#pragma once

#include <cstdint>
#include <string>

struct CJPDAVariableSlot {
    std::int64_t codeIndex = 0;
    std::string name;
    std::string signature;
    std::int32_t length = 0;
    std::int32_t slot = -1;

    // In scope at a code index: from its start up to, not including, start + length.
    bool InScope(std::int64_t index) const { return index >= codeIndex && index < codeIndex + std::int64_t(length); }
};
