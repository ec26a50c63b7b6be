// A tag whose colour and indentation a script's CustomMetaTag decides.
#pragma once

#include "languages/tags/CLangTag.h"

class ICustomMetaTag;

class CCustomScriptTag : public CLangTag {
public:
    CCustomScriptTag(CLineData* line, ICustomMetaTag* rule, int column);
    ~CCustomScriptTag() override;
    void Scan(ScanContext& context, BOOL atOwnStart) override;
    int ComputeIndent(ITagView* view, TextPosition position, CLineData* line, int reserved, TCHAR key) override;
    LPCTSTR MatchEnd(ScanContext& context) override { return context.pPosition; }
    // Counted reference, taken in the constructor and released in the destructor; a null rule
    // makes Scan do nothing and ComputeIndent return -1.
    ICustomMetaTag* m_pRule;
    // Read once from the rule at construction; decides which kind of closer Scan creates.
    bool m_bSymmetric;
};
