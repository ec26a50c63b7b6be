#pragma once

#include "languages/tags/SimpleRegex.h"
#include "platform/base/CString.h"

#include <memory>

// One syntax-colour expression of a generic language.
struct SyntaxColorExpression {
    SyntaxColorExpression(LPCTSTR element, LPCTSTR pattern, int anchored, LPCTSTR secondElement);
    CString m_strElement;
    std::unique_ptr<SimpleRegex> m_pExpression; // null: the pattern did not compile
    int m_nAnchored;
    CString m_strSecondElement;
};
