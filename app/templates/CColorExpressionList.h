// The syntax-colour expressions a file type's scripts added: each a
// CTemplatePattern whose colour elements live in the program's syntax
// colour scheme (editor/lines/SyntaxColors.h). The list owns its records;
// the elements belong to the scheme and outlive it.
#pragma once

#include "platform/base/CString.h"
#include "platform/base/windef.h"

#include <memory>
#include <vector>

class CSyntaxColorItem;
class CTemplatePattern;

class CColorExpressionList {
public:
    CColorExpressionList();
    ~CColorExpressionList();
    CColorExpressionList(const CColorExpressionList&) = delete;
    CColorExpressionList& operator=(const CColorExpressionList&) = delete;

    // Compiles the expression and makes sure the element `name` (and
    // `secondName` when not empty) exists, a missing one made with the given
    // colour; an existing one keeps its own. Answers the element last found
    // or made (the second when there is one), null when the expression does
    // not compile: nothing is then added to the list or the scheme.
    CSyntaxColorItem* AddSyntaxColorExpression(LPCTSTR name, LPCTSTR expression, int kind, COLORREF color,
                                               LPCTSTR secondName, COLORREF secondColor);

    int GetCount() const { return static_cast<int>(m_expressions.size()); }
    const CTemplatePattern& GetAt(int index) const { return *m_expressions[static_cast<size_t>(index)]; }

private:
    std::vector<std::unique_ptr<CTemplatePattern>> m_expressions;
};

// A script's colour text: "#rrggbb" as a Windows colour value (red in the
// low byte); anything else is black.
COLORREF ParseScriptColor(LPCTSTR text);

// The script member's form: colours as text, the kind as a number (passed on
// as value > 0). An expression that does not compile writes one error line,
// naming it, to the output panel and answers false.
bool AddScriptColorExpression(CColorExpressionList& list, LPCTSTR name, LPCTSTR expression, LPCTSTR colorText,
                              int kindValue, LPCTSTR secondName, LPCTSTR secondColorText);
