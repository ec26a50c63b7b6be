// The tags that recognise Java text line by line: statements, parenthesis
// and brace groups, switch labels and their closers, directive lines; with
// the absolute and relative Java indentation computed from them.
#pragma once

#include "languages/tags/CLangTag.h"

// Serves directly as the root tag of a Java document and as the base of the statement and group
// tags. Its own answers are neutral, an indent of 0 and no reaction to child statements, so a
// subclass that cares about either has to override it.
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

// Adds the semicolon, comma and child-statement hooks to the shared scan. Several subclasses below
// change little more than the type they pass up or a few indent answers, so a change here reaches
// them too unless they override it.
class CJavaStatementTag : public CJavaTag {
public:
    CJavaStatementTag(CLineData* line, int column, DWORD type = TAG_JAVA);
    void Scan(ScanContext& context, BOOL atOwnStart) override;
    int ComputeIndent(ITagView* view, TextPosition position, CLineData* line, int reserved, TCHAR key) override;
    int GetIndentWeight() override { return 1; }
    int GetStatement() override { return m_bStatement; }
    void OnChildStatement(CLangTag* child, ScanContext& context, BOOL flag) override;
    void ScanWord(ScanContext& context, BOOL startsStatement) override { CJavaTag::ScanWord(context, startsStatement); }
    virtual void OnSemicolon(ScanContext& context, int reserved);
    virtual void OnComma(ScanContext& context, int reserved);
    // Read back through GetStatement and 1 in each new tag, so the answer can be changed by
    // clearing the field, without another override of the getter.
    int m_bStatement = 1;

protected:
    void ScanBody(ScanContext& context);
    void CloseStatement(ScanContext& context);
};

class CJavaEmptyStatementTag : public CJavaStatementTag {
public:
    using CJavaStatementTag::CJavaStatementTag;
    BOOL DefersIndentToParent() override { return FALSE; }
    // Tests one bit, and CJavaEndTag tests another: of the two, 0x4000000 is accepted only here,
    // 0x2000000 only there, and 0x6000000 by both.
    BOOL AcceptsMask(DWORD mask) override { return (mask & 0x4000000) != 0; }
};

class CJavaElseStatementTag : public CJavaStatementTag {
public:
    CJavaElseStatementTag(CLineData* line, int column) : CJavaStatementTag(line, column) {}
    void Scan(ScanContext& context, BOOL atOwnStart) override;
    // Starts at 1 in each new tag. CJavaCatchStatementTag has a separate field of the same name,
    // so neither can be reached through a plain CJavaStatementTag pointer.
    int m_bFollowWord = 1;
};

class CJavaCatchStatementTag : public CJavaStatementTag {
public:
    CJavaCatchStatementTag(CLineData* line, int column) : CJavaStatementTag(line, column) {}
    void Scan(ScanContext& context, BOOL atOwnStart) override;
    int m_bFollowWord = 1;
};

// Shares its Scan with CJavaTryCatchStatementTag, which differs only in the type it passes;
// whatever Scan does for one form alone has to depend on that type.
class CJavaIfElseStatementTag : public CJavaStatementTag {
public:
    CJavaIfElseStatementTag(CLineData* line, int column, DWORD type = TAG_JAVAIFELSE);
    void Scan(ScanContext& context, BOOL atOwnStart) override;
    int GetIndentWeight() override { return 0; }
};

class CJavaTryCatchStatementTag : public CJavaIfElseStatementTag {
public:
    CJavaTryCatchStatementTag(CLineData* line, int column) : CJavaIfElseStatementTag(line, column, TAG_JAVATRYCATCH) {}
};

class CJavaSwitchStatementTag : public CJavaStatementTag {
public:
    // Carries two flags, so a bit test for either TAG_JAVA or TAG_SWITCH finds it, while an
    // equality test against TAG_JAVA doesn't.
    CJavaSwitchStatementTag(CLineData* line, int column) : CJavaStatementTag(line, column, TAG_JAVA | TAG_SWITCH) {}
};

// Unlike an ordinary statement, it answers weight 0, doesn't defer its indent to the parent and
// ignores child statements.
class CJavaCaseStatementTag : public CJavaStatementTag {
public:
    CJavaCaseStatementTag(CLineData* line, int column);
    void Scan(ScanContext& context, BOOL atOwnStart) override;
    int ComputeIndent(ITagView* view, TextPosition position, CLineData* line, int reserved, TCHAR key) override;
    BOOL DefersIndentToParent() override { return FALSE; }
    int GetIndentWeight() override { return 0; }
    void OnChildStatement(CLangTag*, ScanContext&, BOOL) override {}
    // Exposes the label flag as the scan state: 0 in a new tag, then whatever m_bLabelEnded holds.
    DWORD ScanState() const override { return static_cast<DWORD>(m_bLabelEnded); }
    int m_bLabelEnded = 0;
};

class CJavaGroupTag : public CJavaTag {
public:
    CJavaGroupTag(CLineData* line, int column, BOOL parenthesis);
    void Scan(ScanContext& context, BOOL atOwnStart) override;
    BOOL IsIndentKey(LPCTSTR lineText, LPCTSTR firstNonBlank, TCHAR key) override;
    int ComputeIndent(ITagView* view, TextPosition position, CLineData* line, int reserved, TCHAR key) override;
    int GetIndentWeight() override { return m_nIndentWeight; }
    void OnChildStatement(CLangTag*, ScanContext&, BOOL) override {}
    // Has no default value, unlike the weight below, so the constructor must set it.
    int m_bParenthesis;
    int m_nIndentWeight = 0;
};

// Derives from CLangTag rather than CJavaTag, so it has none of the Java word and brace scanning;
// its empty Scan leaves the cursor where it was.
class CJavaEndTag : public CLangTag {
public:
    CJavaEndTag(CLineData* line, int column, DWORD type);
    void Scan(ScanContext&, BOOL) override {}
    int ComputeIndent(ITagView* view, TextPosition position, CLineData* line, int reserved, TCHAR key) override;
    int GetIndentWeight() override;
    BOOL AcceptsMask(DWORD mask) override { return (mask & 0x2000000) != 0; }
    int m_nIndentDrop = 0;
};

class CJavaPreprocessorTag : public CLangTag {
public:
    CJavaPreprocessorTag(CLineData* line, int column) : CLangTag(line, column, TAG_UNFORMATTED, -1) {}
    void Scan(ScanContext& context, BOOL atOwnStart) override;
    int ComputeIndent(ITagView* view, TextPosition position, CLineData* line, int reserved, TCHAR key) override;
    CSyntaxColorItem* GetBackgroundColor(LPCTSTR) override;
};

// The Java indentation level of a line in a context tag (absolute or
// relative by the view's AutoIndentOption).
int ComputeJavaIndent(CLangTag* context, ITagView* view, CLineData* line);
int GetJavaNestingLevel(CLangTag* tag);
