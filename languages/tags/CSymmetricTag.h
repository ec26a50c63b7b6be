#pragma once

#include "languages/tags/CLangTag.h"

// A closing tag whose text is its opener's (a string's second quote).
class CSymmetricTag : public CLangTag {
public:
    CSymmetricTag(CLineData* line, int column, DWORD type) : CLangTag(line, column, type, -1) { m_bStart = FALSE; }
    BOOL IsSymmetric() const override { return TRUE; }
    CLangTag* GetPartner() const override { return FindNextOpener(); }
};
