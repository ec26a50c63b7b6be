// The construct tags every language reuses (strings, line comments, block
// comments, unformatted text), the script-driven custom tag, and the head tag
// of generic languages, whose syntax comes from settings of the document
// type instead of code.
#pragma once

#include "languages/tags/CLangTag.h"
#include "languages/tags/ScanText.h"

#include <memory>
#include <vector>

class CMapStringToPtr;
class CSyntaxColorItem;

// A pattern compiled with the editor's simple expression engine; matches at
// one position only.
class SimpleRegex {
public:
    // Null when the pattern does not compile.
    static std::unique_ptr<SimpleRegex> Compile(LPCTSTR pattern);
    // Length of the match at `at` (text runs to `end`), -1 for none.
    virtual int MatchAt(LPCTSTR begin, LPCTSTR at, LPCTSTR end) const = 0;
    virtual ~SimpleRegex() = default;
};

// One syntax-colour expression of a generic language.
struct SyntaxColorExpression {
    SyntaxColorExpression(LPCTSTR element, LPCTSTR pattern, int anchored, LPCTSTR secondElement);
    CString m_strElement;
    std::unique_ptr<SimpleRegex> m_pExpression; // null: the pattern did not compile
    int m_nAnchored;
    CString m_strSecondElement;
};

// What the "onSyntaxColor.script" hook or a custom tag's colouring function
// answered: spans (element name, length) from the match start, optionally a
// custom tag to make, and whether a span list was an array.
struct SyntaxHookResult {
    enum Kind { None, Association, Array, CustomTag } kind = None;
    std::vector<std::pair<CString, int>> spans;
    class ICustomMetaTag* customTag = nullptr;
};

// The rule object of a script-defined tag (the script's CustomMetaTag).
class ICustomMetaTag {
public:
    virtual void AddRef() = 0;
    virtual void Release() = 0;
    virtual bool IsSymmetric() const = 0;
    virtual bool HasColorFunction() const = 0;
    // Calls the colouring function for the line text from a column.
    virtual SyntaxHookResult Color(int lineNumber, int column, LPCTSTR lineText, int length) = 0;
    // The indentation function's integer answer; false when there is none.
    virtual bool Indent(int* level) = 0;

protected:
    ~ICustomMetaTag() = default;
};

// Runs "onSyntaxColor.script" of the type's event folder for a matched text;
// installed by the script host. Answers None when no script handled it.
extern SyntaxHookResult (*g_pfnSyntaxColorHook)(const CString& eventFolder, int lineNumber, int column, const CString& matched, const CString& lineText);

// The language settings of a document type (set by scripts on its template).
struct LanguageSettings {
    CString blockCommentOpen, blockCommentClose;
    bool nestedComments = false;
    CString lineComment;
    CString startDelimiters, endDelimiters;
    bool lispIndent = false;
    bool doubleQuotes = true;
    bool singleQuotes = false;
    bool multiLineStrings = false;
    TCHAR escapeChar = 0;
    CString extraKeywordChars;
    CMapStringToPtr* keywords = nullptr;
    CString expression1, expression2;
    bool anchored1 = false, anchored2 = false;
    std::vector<std::shared_ptr<SyntaxColorExpression>> colorExpressions;
    bool spellcheckAll = false;
    bool dash = false;
    CString eventFolder;
};

bool IsDashScan(const ScanContext& context);

class CStringTag : public CLangTag {
public:
    CStringTag(int column, CLineData* line, TCHAR quote, BOOL multiLine, CLangTag* owner, TCHAR escape);
    ~CStringTag() override;
    // The construct whose attribute value the string is; null once it is gone
    // (a re-scan of the owner's line may outlive the string's own line).
    CLangTag* GetOwner() const;
    void Scan(ScanContext& context, BOOL atOwnStart) override;
    int ComputeIndent(ITagView*, TextPosition, CLineData*, int, TCHAR) override { return -1; }
    LPCTSTR MatchEnd(ScanContext& context) override;
    CLangTag* GetPartner() const override { return FindNextOpener(); }
    DWORD ScanState() const override { return m_chQuote | (m_chEscape << 16); }
    virtual void ScanPlain(ScanContext& context, LPCTSTR start);
    virtual void ScanWithDirectives(ScanContext& context, LPCTSTR start);

    TCHAR m_chQuote;
    CTagHandle* m_pOwnerHandle = nullptr;
    TCHAR m_chEscape;
};

class CEOLCommentTag : public CLangTag {
public:
    CEOLCommentTag(int column, CLineData* line, int openerLength, LPCTSTR opener);
    void Scan(ScanContext& context, BOOL atOwnStart) override;
    LPCTSTR MatchEnd(ScanContext& context) override { return scan::End(context); }
    CString m_strOpener;
};

class CMultilineCommentTag : public CLangTag {
public:
    CMultilineCommentTag(int column, CLineData* line, int openerLength, LPCTSTR opener, LPCTSTR closer, LPCTSTR stopText, BOOL nested);
    void Scan(ScanContext& context, BOOL atOwnStart) override;
    int ComputeIndent(ITagView* view, TextPosition position, CLineData* line, int reserved, TCHAR key) override;
    LPCTSTR MatchEnd(ScanContext& context) override;
    CLangTag* FindNextCloser() const override;
    BOOL AcceptIndentChange(int newLevel, int oldLevel, ITagView* view) override;
    DWORD ScanState() const override { return m_strCloser.GetLength() ? m_strCloser[0] | (m_bNested << 16) : 0; }
    CString m_strOpener, m_strCloser;
    BOOL m_bNested;
    int m_nIndentDelta = 0;
};

class CUnformattedTextTag : public CLangTag {
public:
    CUnformattedTextTag(CLineData* line, int column, LPCTSTR endText);
    void Scan(ScanContext& context, BOOL atOwnStart) override;
    int ComputeIndent(ITagView*, TextPosition, CLineData*, int, TCHAR) override { return -1; }
    LPCTSTR MatchEnd(ScanContext& context) override;
    CString m_strEndText;
};

class CCustomScriptTag : public CLangTag {
public:
    CCustomScriptTag(CLineData* line, ICustomMetaTag* rule, int column);
    ~CCustomScriptTag() override;
    void Scan(ScanContext& context, BOOL atOwnStart) override;
    int ComputeIndent(ITagView* view, TextPosition position, CLineData* line, int reserved, TCHAR key) override;
    LPCTSTR MatchEnd(ScanContext& context) override { return context.pPosition; }
    ICustomMetaTag* m_pRule;
    bool m_bSymmetric;
};

class CGenericTag : public CLangTag {
public:
    explicit CGenericTag(const LanguageSettings& settings);
    void Scan(ScanContext& context, BOOL atOwnStart) override;
    BOOL IsIndentKey(LPCTSTR lineText, LPCTSTR firstNonBlank, TCHAR key) override;
    int ComputeIndent(ITagView* view, TextPosition position, CLineData* line, int reserved, TCHAR key) override;
    BOOL RescansWholeLine() override { return (m_pExpr1 && m_bAnchored1) || (m_pExpr2 && m_bAnchored2); }
    BOOL RestartsAtLineStart() override { return m_bTwoWordKeywords; }

    enum Recogniser { Expressions, DoubledEscape, Expression1, Expression2, LineComment, BlockComment, Keywords, SingleQuote, DoubleQuote, Directive, OneChar };
    std::vector<Recogniser> m_recognisers;

private:
    bool Recognise(Recogniser which, ScanContext& context);
    bool SpecialExpression(ScanContext& context, const SimpleRegex* expression, bool anchored);
    bool ApplyHook(ScanContext& context, const SyntaxHookResult& result, LPCTSTR matchStart);

    LanguageSettings m_settings;
    CString m_strWordChars;
    bool m_bTwoWordKeywords = false;
    std::unique_ptr<SimpleRegex> m_pExpr1, m_pExpr2;
    bool m_bAnchored1 = false, m_bAnchored2 = false;
};
