// Tokens the parsers hand out, kept in memory; a broken promise of the
// parser (a null string, a token made its own child) stops the run.
#pragma once

#include "languages/java/IJavaTokenTree.h"

#include <cstdlib>
#include <deque>
#include <string>

namespace vesk::fuzz {

class FuzzTokenTree : public IJavaTokenTree {
public:
    Token MakeToken(LPCTSTR string, int, int, LPCTSTR) override
    {
        if (!string) std::abort();
        m_tokens.emplace_back(string);
        return &m_tokens.back();
    }
    void SetAttributes(Token, int) override {}
    void AddChild(Token parent, Token child) override
    {
        if (!parent || !child || parent == child) std::abort();
    }

private:
    std::deque<std::u16string> m_tokens;
};

} // namespace vesk::fuzz
