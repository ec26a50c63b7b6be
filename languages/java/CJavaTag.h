// The head tag of Java documents and the base of the Java tags: the scan of
// a region of Java text line by line, making statements, parenthesis and
// brace groups, strings, comments and directive lines as it meets them.
#pragma once

#include "languages/tags/CLangTag.h"

class CJavaTag : public CLangTag {
public:
    CJavaTag(CLineData* line, int column, DWORD type);
    void Scan(ScanContext& context, BOOL atOwnStart) override;
    BOOL IsIndentKey(LPCTSTR lineText, LPCTSTR firstNonBlank, TCHAR key) override;
    int ComputeIndent(ITagView*, TextPosition, CLineData*, int, TCHAR) override { return 0; }
    LPCTSTR MatchEnd(ScanContext& context) override;
    CLangTag* CreateCloser(ScanContext& context, BOOL atPrecedingCloser) override;
    int GetIndentWeight() override { return 1; }
    void OnChildStatement(CLangTag*, ScanContext&, BOOL) override {}
    virtual void ScanWord(ScanContext& context, BOOL startsStatement);

protected:
    // The steps every region, group and statement scan shares at the cursor:
    // 0 not handled, 1 handled, 2 the scan returns.
    int ScanCommon(ScanContext& context, BOOL startsStatement);
    // A '{' in a region or group scan: bare block or brace group.
    void ScanOpenBrace(ScanContext& context);
};
