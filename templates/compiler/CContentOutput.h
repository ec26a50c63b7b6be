// One section of a generated script (the Generate function, a template
// function, a script body ...): its text and the blocks open in it.
#pragma once

#include "templates/compiler/CContentBlock.h"

#include <memory>
#include <string>
#include <vector>

class CContentOutput {
public:
    virtual ~CContentOutput() = default;
    virtual void Append(std::u16string_view text) { text_ += text; }
    const std::u16string& Text() const { return text_; }
    std::vector<std::unique_ptr<CContentBlock>> blocks;

private:
    std::u16string text_;
};
