/*
 * Gives a closer the weight that cancels its opener's: an explicit drop of 1 yields -1, and
 * without one a TAG_JAVA type yields -1 and other types 0.
 */
#include "languages/java/CJavaEndTag.h"

#include "languages/java/JavaIndent.h"

CJavaEndTag::CJavaEndTag(CLineData* line, int column, DWORD type) : CLangTag(line, column, type, -1)
{
    m_bStart = FALSE;
}

int CJavaEndTag::GetIndentWeight()
{
    if (m_nIndentDrop != 0) return -m_nIndentDrop;
    return (m_dwType & TAG_JAVA) ? -1 : 0;
}

int CJavaEndTag::ComputeIndent(ITagView* view, TextPosition, CLineData* line, int, TCHAR)
{
    CLangTag* parent = GetParent(FALSE);
    return parent ? ComputeJavaIndent(parent, view, line) : 0;
}
