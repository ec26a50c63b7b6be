// A Java statement from its first word to its ";" (or "," or closing group).
#pragma once

#include "languages/java/CJavaTag.h"

class CJavaStatementTag : public CJavaTag {
public:
    CJavaStatementTag(CLineData* line, int column, DWORD type = TAG_JAVA);
    void Scan(ScanContext& context, BOOL atOwnStart) override;
    int ComputeIndent(ITagView* view, TextPosition position, CLineData* line, int reserved, TCHAR key) override;
    // Matches the -1 that a closer of type TAG_JAVA gives back.
    int GetIndentWeight() override { return 1; }
    int GetStatement() override { return m_bStatement; }
    void OnChildStatement(CLangTag* child, ScanContext& context, BOOL flag) override;
    void ScanWord(ScanContext& context, BOOL startsStatement) override { CJavaTag::ScanWord(context, startsStatement); }
    // Called with the cursor on the semicolon, and must move past it, since ScanBody returns right
    // after the call. The same holds for OnComma and its comma.
    virtual void OnSemicolon(ScanContext& context, int reserved);
    virtual void OnComma(ScanContext& context, int reserved);
    int m_bStatement = 1;

protected:
    // Reads from the cursor on without taking a first word, so it serves fresh and continued scans
    // alike.
    void ScanBody(ScanContext& context);
    void CloseStatement(ScanContext& context);
};
