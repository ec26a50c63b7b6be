// The view's answer to the HTML utilities' tag listing.
#include "editor/view/CSourceEdit.h"

#include "editor/document/CSourceDoc.h"
#include "editor/lines/CLineData.h"
#include "editor/seams/CTag.h"
#include "editor/view/TagListRequest.h"
#include "languages/tags/CTagHost.h"

#include <algorithm>

LRESULT CSourceEdit::OnMsgListTags(WPARAM, LPARAM lParam)
{
    auto* request = reinterpret_cast<TagListRequest*>(lParam);
    CSourceDoc* doc = GetSourceDocument();
    if (!request || !doc) return 0;
    if (CLineData* last = doc->GetLine(doc->m_lines.GetLastLineNumber())) ColorLine(last, 0);
    // The language's tag model keeps the chain when the view has one.
    auto* host = m_pColoring && m_pColoring != this ? static_cast<CTagHost*>(m_pColoring) : nullptr;
    CTag* head = host ? host->GetHeadTag() : doc->GetHeadTag();
    for (CTag* tag = head ? head->m_pNext : nullptr; tag; tag = tag->m_pNext) {
        const CLineData* line = tag->m_pLine;
        if (!line || tag->m_nColumn < 0 || tag->m_nColumn >= line->m_nLength) continue;
        const int length = std::min(line->m_nLength - tag->m_nColumn, TagListRequest::kListedTagText);
        ListedTag listed;
        listed.text = CString(line->m_pText + tag->m_nColumn, length);
        listed.line = tag->GetLineNumber();
        listed.column = tag->m_nColumn;
        request->tags.push_back(std::move(listed));
    }
    return 1;
}
