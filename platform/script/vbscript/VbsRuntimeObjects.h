// Objects the VBScript runtime provides: Err, RegExp (with its matches) and
// Scripting.Dictionary.
#pragma once

#include "platform/com/DispatchObject.h"

#include <string>

namespace vbs {
class Interpreter;
struct RunError;
}

// Err: the last run-time error caught under On Error Resume Next.
class ErrObject : public DispatchObject {
public:
    ErrObject();
    void Set(const vbs::RunError& e);
    void Clear();

    LONG number = 0;
    std::u16string description;
    std::u16string source;
    std::u16string helpFile;
    LONG helpContext = 0;
};

// The scode under which a VBScript error number travels in an EXCEPINFO,
// and back.
SCODE VbsErrorScode(LONG number);
LONG VbsErrorNumber(SCODE scode);

// New RegExp and Scripting.Dictionary objects (one reference for the caller).
IDispatch* CreateVbsRegExp();
IDispatch* CreateVbsDictionary();
