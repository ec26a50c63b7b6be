// The bookmarks of a line, kept in ascending column order.
#include "editor/lines/CBookmark.h"
#include "editor/lines/CLineData.h"
#include "platform/base/collections.h"

#include <vector>

CBookmark* CLineData::FindBookmark(LPCTSTR name) const
{
    if (!m_pBookmarks || !name) return nullptr;
    for (POSITION pos = m_pBookmarks->GetHeadPosition(); pos;) {
        auto* mark = static_cast<CBookmark*>(m_pBookmarks->GetNext(pos));
        if (mark->m_strName == name) return mark;
    }
    return nullptr;
}

BOOL CLineData::AddBookmark(CBookmark* bookmark)
{
    if (!bookmark || FindBookmark(bookmark->m_strName)) return FALSE;
    if (!m_pBookmarks) m_pBookmarks = new CPtrList(10);
    // Before the first one with a greater column: equal columns keep the
    // order of arrival.
    for (POSITION pos = m_pBookmarks->GetHeadPosition(); pos; m_pBookmarks->GetNext(pos)) {
        auto* mark = static_cast<CBookmark*>(m_pBookmarks->GetAt(pos));
        if (mark->m_nColumn > bookmark->m_nColumn) {
            m_pBookmarks->InsertBefore(pos, bookmark);
            return TRUE;
        }
    }
    m_pBookmarks->AddTail(bookmark);
    return TRUE;
}

void CLineData::RemoveBookmark(CBookmark* bookmark)
{
    if (!m_pBookmarks) return;
    if (POSITION pos = m_pBookmarks->Find(bookmark)) m_pBookmarks->RemoveAt(pos);
    if (m_pBookmarks->IsEmpty()) {
        delete m_pBookmarks;
        m_pBookmarks = nullptr;
    }
}

int CLineData::BookmarkCount() const
{
    return m_pBookmarks ? static_cast<int>(m_pBookmarks->GetCount()) : 0;
}

void ShiftBookmarks(CLineData* line, int position, int delta)
{
    if (!line || !line->m_pBookmarks || delta == 0) return;
    std::vector<CBookmark*> doomed;
    for (POSITION pos = line->m_pBookmarks->GetHeadPosition(); pos;) {
        auto* mark = static_cast<CBookmark*>(line->m_pBookmarks->GetNext(pos));
        if (mark->m_nColumn < 0 || mark->m_nColumn <= position) continue;
        // A mark inside a deleted span goes with the text it marked, wherever
        // in the line the span lies.
        if (delta < 0 && mark->m_nColumn < position - delta) {
            doomed.push_back(mark);
            continue;
        }
        mark->m_nColumn += delta;
        if (mark->m_nColumn < 0) doomed.push_back(mark);
    }
    for (CBookmark* mark : doomed) {
        line->RemoveBookmark(mark);
        delete mark;
    }
}
