/*
 * Fits VBScript scanning to HTML pages by closing blocks through CHtmlBlockEndTag and accepting
 * HTML comment marks.
 */
#include "languages/html/CHtmlVBScriptTag.h"

#include "languages/tags/ScanText.h"
#include "languages/html/CHtmlBlockEndTag.h"

CHtmlVBScriptTag::CHtmlVBScriptTag(CLineData* line, LPCTSTR endText, int column, CMapStringToPtr* keywords) : CVBScriptTag(line, endText, column, keywords)
{
    m_nIndentOption = 1;
}

CLangTag* CHtmlVBScriptTag::CreateCloser(ScanContext& context, BOOL atPrecedingCloser)
{
    return CHtmlBlockEndTag::CloseBlock(this, context, atPrecedingCloser);
}

BOOL CHtmlVBScriptTag::IsCommentOpener(LPCTSTR text, LPCTSTR end, CString& opener)
{
    // Here "-->" counts as an opener as well, unlike in CHtmlJavaScriptTag, where it is a closer.
    LPCTSTR found = scan::OneOf(text, end, {u"<!--", u"-->"});
    if (found) opener = found;
    return found != nullptr;
}
