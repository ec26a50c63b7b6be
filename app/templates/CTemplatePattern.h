// One syntax-colour expression of a file type: the colour element its
// matches take, the compiled expression, a kind passed on to the colouring
// and a second colour element.
//
// Expressions use the editor's simple expression syntax: alternatives with
// '|', groups, '*' '+' '?', '^' '$' '.', bracket sets without escapes inside
// them, and a backslash taking the next character literally ("\t" is a tab,
// "\:x" is dropped). Case always matters.
#pragma once

#include "platform/base/CString.h"

#include <memory>

class CTemplatePattern {
public:
    CTemplatePattern(LPCTSTR name, LPCTSTR pattern, int kind, LPCTSTR secondName);
    ~CTemplatePattern();
    CTemplatePattern(const CTemplatePattern&) = delete;
    CTemplatePattern& operator=(const CTemplatePattern&) = delete;

    // False when the pattern did not compile; such a record matches nothing.
    bool IsValid() const { return m_program != nullptr; }
    // Length of the match starting exactly at `at` in text[0, length), -1
    // for none; '^' matches only at the text's start.
    int MatchAt(LPCTSTR text, int length, int at) const;
    // The leftmost match at or after `from`; false for none.
    bool Find(LPCTSTR text, int length, int from, int& matchStart, int& matchEnd) const;

    CString m_strName;
    int m_nKind;
    CString m_strSecondName;

    struct Program;

private:
    std::unique_ptr<Program> m_program;
};
