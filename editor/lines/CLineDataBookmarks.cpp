// The bookmarks of a line, kept in ascending column order.
#include "editor/lines/CBookmark.h"
#include "editor/lines/CLineData.h"
#include "platform/base/collections.h"

#include <vector>

CBookmark* CLineData::FindBookmark(LPCTSTR name) const
{
    CPtrList* marks = Bookmarks();
    if (!marks || !name) return nullptr;
    for (POSITION pos = marks->GetHeadPosition(); pos;) {
        auto* mark = static_cast<CBookmark*>(marks->GetNext(pos));
        if (mark->m_strName == name) return mark;
    }
    return nullptr;
}

BOOL CLineData::AddBookmark(CBookmark* bookmark)
{
    if (!bookmark || FindBookmark(bookmark->m_strName)) return FALSE;
    CPtrList*& marks = Extra().pBookmarks;
    if (!marks) marks = new CPtrList(10);
    // Before the first one with a greater column: equal columns keep the
    // order of arrival.
    for (POSITION pos = marks->GetHeadPosition(); pos; marks->GetNext(pos)) {
        auto* mark = static_cast<CBookmark*>(marks->GetAt(pos));
        if (mark->m_nColumn > bookmark->m_nColumn) {
            marks->InsertBefore(pos, bookmark);
            return TRUE;
        }
    }
    marks->AddTail(bookmark);
    return TRUE;
}

void CLineData::RemoveBookmark(CBookmark* bookmark)
{
    CPtrList* marks = Bookmarks();
    if (!marks) return;
    if (POSITION pos = marks->Find(bookmark)) marks->RemoveAt(pos);
    if (marks->IsEmpty()) {
        delete marks;
        ExtraSlot()->pBookmarks = nullptr;
    }
}

int CLineData::BookmarkCount() const
{
    CPtrList* marks = Bookmarks();
    return marks ? static_cast<int>(marks->GetCount()) : 0;
}

void ShiftBookmarks(CLineData* line, int position, int delta)
{
    if (!line || !line->Bookmarks() || delta == 0) return;
    std::vector<CBookmark*> doomed;
    for (POSITION pos = line->Bookmarks()->GetHeadPosition(); pos;) {
        auto* mark = static_cast<CBookmark*>(line->Bookmarks()->GetNext(pos));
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
