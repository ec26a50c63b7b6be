// One open block of generated code: the statement that opened it (its kind
// code) and what its end needs (a function's parameters, a call's path and
// the contents captured for it).
#pragma once

#include "templates/compiler/CContentSource.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class CContentBlock {
public:
    explicit CContentBlock(int kind) : kind(kind) {}
    int kind;
    std::vector<std::u16string> parameters;
    size_t bodyStart = 0;
    int bodyLine = 0;
    std::u16string name;
    std::u16string file;
    std::map<std::u16string, std::shared_ptr<CContentSource>> named;
};
