// The end text of an embedded block ("</SCRIPT>", "%>", "?>", "--%>").
#pragma once

#include "languages/html/CHtmlEndTag.h"

class CHtmlBlockEndTag : public CHtmlEndTag {
public:
    CHtmlBlockEndTag(CLineData* line, int column, CMapStringToPtr* keywords, LPCTSTR endText);
    void Scan(ScanContext& context, BOOL atOwnStart) override;
    int GetIndentWeight() override { return m_nWeight; }
    CLangTag* FindNextCloser() const override;
    virtual void ScanWithColor(ScanContext& context, BOOL atOwnStart, CSyntaxColorItem* element);

    // Closes a block of script code in a page at the cursor: the block's own
    // closer, then the end tag of its end text, linked and scanned.
    static CLangTag* CloseBlock(CLangTag* block, ScanContext& context, BOOL atPrecedingCloser);
};
