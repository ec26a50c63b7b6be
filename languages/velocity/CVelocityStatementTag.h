// A Velocity directive ("#set(…)", "#if(…)", a macro call) with its arguments.
#pragma once

#include "languages/tags/CLangTag.h"

class CVelocityStatementTag : public CLangTag {
public:
    CVelocityStatementTag(int column, CLineData* line, int extent, LPCTSTR directive);
    void Scan(ScanContext& context, BOOL atOwnStart) override;
    int ComputeIndent(ITagView* view, TextPosition position, CLineData* line, int reserved, TCHAR key) override;
    // Called by Scan once the word is passed; directives without arguments override it with
    // CloseAtOnce.
    virtual void ScanArguments(ScanContext& context);
    // Opened parentheses fill the low 16 bits and closed ones the high bits: 2 opened and 1 closed
    // give 65538.
    DWORD ScanState() const override { return static_cast<DWORD>(m_nOpenParens) | (static_cast<DWORD>(m_nCloseParens) << 16); }
    int m_nOpenParens = 0;
    int m_nCloseParens = 0;
    // Includes the marker character, as in "#if"; Scan colours this many characters.
    CString m_strDirective;

protected:
    void CloseAtOnce(ScanContext& context);
    BOOL KeyStartsDirective(LPCTSTR at) const;
};
