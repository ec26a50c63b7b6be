// The lines of an open document that carry a mark of one kind (the
// execution arrow, breakpoints, ...), read from the document's own lines.
#pragma once

#include "editor/document/CSourceDoc.h"
#include "editor/lines/CBookmark.h"
#include "editor/lines/CLineData.h"

#include <vector>

inline std::vector<int> LinesMarkedAs(CSourceDoc* doc, int kind)
{
    std::vector<int> lines;
    for (int n = 0; CLineData* line = doc->GetLine(n); ++n)
        if (CPtrList* marks = line->Bookmarks())
            for (POSITION pos = marks->GetHeadPosition(); pos;)
                if (static_cast<CBookmark*>(marks->GetNext(pos))->m_nKind == kind) lines.push_back(n);
    return lines;
}
