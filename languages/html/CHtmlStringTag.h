// An attribute value in quotes, which may hold server-script markers.
#pragma once

#include "languages/tags/CStringTag.h"

class CHtmlStringTag : public CStringTag {
public:
    CHtmlStringTag(CLineData* line, int column, TCHAR quote, CLangTag* owner, int serverLanguage);
    BOOL IsOutsideOwnText(CLineData* line, int) const override { return line != m_pLine; }
    void ScanPlain(ScanContext& context, LPCTSTR start) override;
    virtual int GetContinuationIndent(ITagView* view, int reserved, CLineData* line);
    int m_nServerLanguage;
};
