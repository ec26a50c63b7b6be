#pragma once

#include "languages/tags/CLangTag.h"

// A search key for a (line number, column) position; never in a line or chain.
class CTempTag : public CLangTag {
public:
    CTempTag(int lineNumber, int column) : CLangTag(nullptr, column, 0, -1), m_nLine(lineNumber) {}
    int m_nLine;
};
