/*
 * Colours a reference as plain text up to an end position that was found before the tag was made.
 * On lines before the end line it takes the rest of the line and passes no closer to the
 * background fill; from the end line on it stops at the end column, creates the closer and fills
 * up to it.
 */
#include "languages/velocity/CSimpleDataTag.h"

#include "editor/lines/CLineData.h"
#include "languages/tags/ITagView.h"
#include "languages/tags/ScanText.h"

#include <algorithm>

CSimpleDataTag::CSimpleDataTag(int column, CLineData* line, TextPosition end) : CLangTag(line, column, TAG_JAVASCRIPT, 0), m_nEndLine(end.line), m_nEndColumn(end.character)
{
    m_bMultiLine = TRUE;
}

void CSimpleDataTag::Scan(ScanContext& context, BOOL)
{
    if (scan::AtEnd(context)) return;
    ITagView* view = scan::View(context);
    CLangTag* head = view ? view->GetRootTag() : nullptr;
    CSyntaxColorItem* background = head ? head->GetBackgroundColor(nullptr) : Colors().backgroundWindow;
    // Lines inserted or removed since the end was found move it: a reference
    // never runs past the line it was found to end on.
    if (context.pLine->m_nLineNumber >= m_nEndLine) {
        // The stored column can lie before the cursor or beyond a shortened line. Clamping keeps
        // the span from becoming negative or overrunning: column 9 on a line now 5 long becomes 5.
        const int column = std::clamp(m_nEndColumn, scan::Col(context), context.pLine->m_nLength);
        scan::Color(context, scan::Col(context), column - scan::Col(context), Colors().plainText);
        context.pPosition = scan::Begin(context) + column;
        CLangTag* closer = CreateCloser(context, FALSE);
        FillBlockBackground(context, background, closer, this);
        return;
    }
    scan::Color(context, scan::Col(context), scan::Left(context), Colors().plainText);
    context.pPosition = scan::End(context);
    FillBlockBackground(context, background, nullptr, this);
}
