/*
 * Takes the rest of the line as one directive, closes it there and colours it. Its indentation
 * follows text already in the document, not the nesting of tags.
 */
#include "languages/java/CJavaPreprocessorTag.h"

#include "editor/lines/CLineData.h"
#include "languages/tags/ITagView.h"
#include "languages/tags/ScanText.h"

void CJavaPreprocessorTag::Scan(ScanContext& context, BOOL)
{
    LPCTSTR start = context.pPosition;
    context.pPosition = scan::End(context);
    CLangTag::CreateCloser(context, FALSE);
    scan::ColorTo(context, start, context.pPosition, Colors().attribute);
}

int CJavaPreprocessorTag::ComputeIndent(ITagView* view, TextPosition, CLineData* line, int, TCHAR)
{
    CLineData* source = m_pLine;
    // Asked about its own line, the directive takes the level of the line before it; for another
    // line it gives the level of its own. With no line to look at, the level is 0.
    if (line == m_pLine && line) source = line->PrevInDocument();
    if (!source || !view) return 0;
    return source->GetIndentLevelOfText(nullptr, view->IndentsWithSpaces(), view->GetIndentSize());
}

CSyntaxColorItem* CJavaPreprocessorTag::GetBackgroundColor(LPCTSTR) { return Colors().backgroundScriptBlock; }
