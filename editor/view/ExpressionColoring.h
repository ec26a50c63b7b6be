// The syntax-colour expressions a file type's scripts added, applied to a
// line's text: each match takes the colour of the expression's element.
#pragma once

#include "platform/base/windef.h"

#include <vector>

class CColorExpressionList;
class CSyntaxColorItem;

struct ExpressionColorSpan {
    int start;
    int end; // one past the last character
    CSyntaxColorItem* element;
};

// The spans of text[0, length) that the expressions colour, in text order
// and without overlap: scanning from the line's start, the leftmost match of
// any expression wins (the earlier expression on a tie), and the scan goes
// on after it. Expressions whose element is not in the colour scheme, and
// empty matches, colour nothing.
std::vector<ExpressionColorSpan> ColorByExpressions(const CColorExpressionList& expressions, LPCTSTR text,
                                                    int length);
