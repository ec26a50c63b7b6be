/*
 * Builds one expression record, compiling its pattern on construction; a null second element is
 * stored as empty text.
 */
#include "languages/tags/SyntaxColorExpression.h"

SyntaxColorExpression::SyntaxColorExpression(LPCTSTR element, LPCTSTR pattern, int anchored, LPCTSTR secondElement)
    : m_strElement(element), m_pExpression(SimpleRegex::Compile(pattern)), m_nAnchored(anchored), m_strSecondElement(secondElement ? secondElement : u"")
{
}
