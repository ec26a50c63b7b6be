// A name the template can call: a template function (or a script function
// found in plain script text) or a template parser applied to the lines
// that match its pattern.
#pragma once

#include <memory>
#include <regex>
#include <string>

class CContentDefinition {
public:
    enum Kind { Parser = 0, Function = 1 };
    int kind = Function;
    std::u16string generatedName;
    std::u16string pattern;
    std::u16string matchResult;
    bool expression = false;
    int counter = 1;
    // A pattern written as /expr/; null when it did not compile.
    std::shared_ptr<std::wregex> patternExpression;
};
