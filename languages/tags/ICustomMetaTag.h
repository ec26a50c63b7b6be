#pragma once

#include "languages/tags/SyntaxHookResult.h"
#include "platform/base/windef.h"

// The rule object of a script-defined tag (the script's CustomMetaTag).
class ICustomMetaTag {
public:
    virtual void AddRef() = 0;
    virtual void Release() = 0;
    virtual bool IsSymmetric() const = 0;
    virtual bool HasColorFunction() const = 0;
    // Calls the colouring function for the line text from a column.
    virtual SyntaxHookResult Color(int lineNumber, int column, LPCTSTR lineText, int length) = 0;
    // The indentation function's integer answer; false when there is none.
    virtual bool Indent(int* level) = 0;

protected:
    ~ICustomMetaTag() = default;
};
