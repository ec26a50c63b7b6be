#pragma once

#include "platform/base/windef.h"

#include <memory>

// A pattern compiled with the editor's simple expression engine; matches at
// one position only.
class SimpleRegex {
public:
    // Null when the pattern does not compile.
    static std::unique_ptr<SimpleRegex> Compile(LPCTSTR pattern);
    // Length of the match at `at` (text runs to `end`), -1 for none.
    virtual int MatchAt(LPCTSTR begin, LPCTSTR at, LPCTSTR end) const = 0;
    virtual ~SimpleRegex() = default;
};
