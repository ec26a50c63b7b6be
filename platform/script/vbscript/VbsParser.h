// VBScript text to a syntax tree. Compile errors carry VBScript's numbers
// (1002 syntax error, 1024 expected statement...) and the position.
#pragma once

#include "platform/script/vbscript/VbsAst.h"

#include <string_view>

namespace vbs {

struct CompileError {
    int number;
    Pos pos;
};

// Throws CompileError. `expression` parses the text as one expression (the
// host's expression text and Eval).
ProgramP Parse(std::u16string_view text, bool expression = false);

// Text of a VBScript error number (run-time or compile), empty when unknown.
std::u16string ErrorDescription(int number);

}  // namespace vbs
