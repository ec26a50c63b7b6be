// The script object "Range": a stretch of text between two zero-based
// (line, character) positions, the end just after the last character. The
// editor hands one to its mouse scripts at the clicked or hovered position,
// both ends equal. Scripts read and write the four fields as the properties
// startLineIndex, startCharIndex, endLineIndex and endCharIndex.
#pragma once

#include "platform/com/DispatchObject.h"

class CXRange : public DispatchObject {
public:
    CXRange(int startLine, int startChar, int endLine, int endChar);

    int m_nStartLine, m_nStartChar, m_nEndLine, m_nEndChar;

private:
    ~CXRange() override = default;
};
