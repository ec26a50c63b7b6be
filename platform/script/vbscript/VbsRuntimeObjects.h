// Objects the VBScript runtime provides: Err, RegExp (with its matches) and
// Scripting.Dictionary.
#pragma once

#include "platform/com/DispatchObject.h"

#include <memory>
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

// The dictionaries one interpreter made that are still alive.
struct DictionaryList;
std::shared_ptr<DictionaryList> NewDictionaryList();

// New RegExp and Scripting.Dictionary objects (one reference for the
// caller); the dictionary is on the list (when given) while it lives.
IDispatch* CreateVbsRegExp();
IDispatch* CreateVbsDictionary(const std::shared_ptr<DictionaryList>& list);
// Empties the listed dictionaries that nothing but listed dictionaries holds,
// directly or through arrays: a dictionary that holds itself, or several that
// hold each other, once the script has let go of them. What they held is
// released; a dictionary something else still reaches keeps its contents.
void EmptyUnreachableDictionaries(DictionaryList& list);
