// What the Java token-outline sinks need of the script token objects: make
// a token, set its integer attributes, append a child. The script objects
// implement it; tests keep the tokens in memory.
#pragma once

#include "platform/base/windef.h"

class IJavaTokenTree {
public:
    using Token = void*;

    // A token with the text, 0-based line and column, and type ("class", "method"...).
    virtual Token MakeToken(LPCTSTR string, int lineIndex, int charIndex, LPCTSTR tokenType) = 0;
    virtual void SetAttributes(Token token, int attributes) = 0;
    // Appends child to parent's child list.
    virtual void AddChild(Token parent, Token child) = 0;

protected:
    ~IJavaTokenTree() = default;
};
