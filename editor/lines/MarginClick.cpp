/*
 * Routes a margin click by x: up to and including 13 it toggles the line's fold, beyond that it
 * looks for a breakpoint mark.
 */
#include "editor/lines/MarginClick.h"

#include "editor/lines/CBookmark.h"
#include "editor/lines/CLineData.h"
#include "editor/seams/IMarginClickView.h"
#include "platform/base/collections.h"

int OnMarginClick(IMarginClickView* view, CLineData* line, int x)
{
    if (!view || !line) return 0;
    if (x > kFoldBoxMarginWidth) {
        if (!line->Bookmarks() || !view->HasDocument()) return 0;
        for (POSITION pos = line->Bookmarks()->GetHeadPosition(); pos;) {
            auto* mark = static_cast<CBookmark*>(line->Bookmarks()->GetNext(pos));
            if (mark->m_nKind != CBookmark::kBreakpoint && mark->m_nKind != CBookmark::kDisabledBreakpoint) continue;
            // When the view does not take the click, the search goes on to the line's next mark.
            if (view->ShowBreakpointOnLine(line)) return 1;
        }
        return 0;
    }
    if (!line->HasChildren()) return 0;
    view->FlushSelectCommand();
    view->DoFoldCommand(line, line->m_nChildrenVisible != 0);
    return 1;
}
