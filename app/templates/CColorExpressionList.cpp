/*
 * Turns colour expressions into compiled patterns and makes sure the colour elements they name
 * exist. AddScriptColorExpression parses a script's colour texts and calls
 * AddSyntaxColorExpression, which compiles first and touches the scheme and the list only on
 * success. A null result becomes one line in the output panel and false for the caller.
 */
#include "app/templates/CColorExpressionList.h"

#include "app/templates/CTemplatePattern.h"
#include "app/shared/OutputLines.h"
#include "editor/lines/CSyntaxColorItem.h"
#include "editor/lines/SyntaxColors.h"

namespace {

CSyntaxColorItem* EnsureElement(LPCTSTR name, COLORREF color)
{
    if (CSyntaxColorItem* found = FindSyntaxColor(name)) return found;
    auto* item = new CSyntaxColorItem(name, u"", color, 1);
    item->m_logFont.lfFaceName[0] = 0;
    // In use from now on: the scheme's clean-up of unrequested elements and
    // the colour dialog must see it.
    item->m_nRegistered = 1;
    SetSyntaxColor(item, name);
    return item;
}

int HexDigit(TCHAR c)
{
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

} // namespace

// Defaulted here, where CTemplatePattern is complete: the vector's unique_ptr elements cannot
// destroy an incomplete type.
CColorExpressionList::CColorExpressionList() = default;
CColorExpressionList::~CColorExpressionList() = default;

CSyntaxColorItem* CColorExpressionList::AddSyntaxColorExpression(LPCTSTR name, LPCTSTR expression, int kind,
                                                                 COLORREF color, LPCTSTR secondName,
                                                                 COLORREF secondColor)
{
    auto pattern = std::make_unique<CTemplatePattern>(name, expression, kind, secondName);
    // Leaving before EnsureElement keeps a failed expression from putting elements into the
    // scheme.
    if (!pattern->IsValid()) return nullptr;
    CSyntaxColorItem* element = EnsureElement(pattern->m_strName, color);
    if (!pattern->m_strSecondName.IsEmpty()) element = EnsureElement(pattern->m_strSecondName, secondColor);
    m_expressions.push_back(std::move(pattern));
    return element;
}

COLORREF ParseScriptColor(LPCTSTR text)
{
    if (!text || text[0] != u'#') return 0;
    int digits[6];
    for (int i = 0; i < 6; ++i) {
        // A text that ends early stops here, since HexDigit answers -1 for the terminator, so
        // nothing past the end is read.
        digits[i] = HexDigit(text[1 + i]);
        if (digits[i] < 0) return 0;
    }
    if (text[7]) return 0;
    const DWORD red = static_cast<DWORD>(digits[0] * 16 + digits[1]);
    const DWORD green = static_cast<DWORD>(digits[2] * 16 + digits[3]);
    const DWORD blue = static_cast<DWORD>(digits[4] * 16 + digits[5]);
    // "#ff8000" has red 255, green 128 and blue 0, which gives 0x0080FF.
    return red | (green << 8) | (blue << 16);
}

bool AddScriptColorExpression(CColorExpressionList& list, LPCTSTR name, LPCTSTR expression, LPCTSTR colorText,
                              int kindValue, LPCTSTR secondName, LPCTSTR secondColorText)
{
    // A null or empty second name drops the second colour as well, whatever its text.
    const bool hasSecond = secondName && *secondName;
    const COLORREF secondColor = hasSecond ? ParseScriptColor(secondColorText) : 0;
    if (list.AddSyntaxColorExpression(name, expression, kindValue > 0 ? 1 : 0, ParseScriptColor(colorText),
                                      hasSecond ? secondName : u"", secondColor))
        return true;
    CString line(u"Error: The expression \"");
    line += expression ? expression : u"";
    line += u"\" is not valid in call to DocumentTemplate.addSyntaxColorExpression\r\n";
    WriteOutput(line, -1);
    return false;
}
