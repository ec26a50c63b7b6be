// The head tag of generic languages, whose syntax comes from settings of the
// document type (keyword files, comment and string rules, colour expressions)
// instead of code.
#pragma once

#include "languages/tags/CLangTag.h"
#include "languages/tags/LanguageSettings.h"
#include "languages/tags/SimpleRegex.h"

#include <memory>
#include <vector>

struct SyntaxHookResult;

class CGenericTag : public CLangTag {
public:
    explicit CGenericTag(const LanguageSettings& settings);
    void Scan(ScanContext& context, BOOL atOwnStart) override;
    BOOL IsIndentKey(LPCTSTR lineText, LPCTSTR firstNonBlank, TCHAR key) override;
    int ComputeIndent(ITagView* view, TextPosition position, CLineData* line, int reserved, TCHAR key) override;
    // An anchored expression is matched from the line's start, so a scan beginning in mid-line
    // could not judge it.
    BOOL RescansWholeLine() override { return (m_pExpr1 && m_bAnchored1) || (m_pExpr2 && m_bAnchored2); }
    // A change in the second word can change the colour of the first, which lies before it.
    BOOL RestartsAtLineStart() override { return m_bTwoWordKeywords; }

    enum Recogniser { Expressions, DoubledEscape, Expression1, Expression2, LineComment, BlockComment, Keywords, SingleQuote, DoubleQuote, Directive, OneChar };
    // Filled once by the constructor. Scan tries the entries in this order, so the order here
    // counts and that of the enum does not.
    std::vector<Recogniser> m_recognisers;

private:
    bool Recognise(Recogniser which, ScanContext& context);
    bool SpecialExpression(ScanContext& context, const SimpleRegex* expression, bool anchored);
    bool ApplyHook(ScanContext& context, const SyntaxHookResult& result, LPCTSTR matchStart);

    // The tag's own copy; the constructor sets its escapeChar to 0 if it is not ASCII punctuation.
    LanguageSettings m_settings;
    // Characters that count as part of a word besides the usual ones, with spaces removed.
    CString m_strWordChars;
    bool m_bTwoWordKeywords = false;
    std::unique_ptr<SimpleRegex> m_pExpr1, m_pExpr2;
    bool m_bAnchored1 = false, m_bAnchored2 = false;
};
