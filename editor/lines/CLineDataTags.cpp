// The tags a line owns, its cached context tag and the column bookkeeping of
// tags under edits.
#include "editor/lines/CLineData.h"
#include "editor/seams/CTag.h"
#include "editor/seams/CTagHandle.h"
#include "editor/seams/CTagSet.h"
#include "editor/seams/ILineView.h"
#include "platform/base/collections.h"

// Reaches a line's tags through a handle to the first one and follows m_pNext until a tag belongs
// to another line. Changes at the front of the list replace or release that handle, while
// ShiftTags moves columns after a text edit. Context lookups start from a cached tag, found on
// earlier lines or taken from the document's head tag.
CTag* CLineData::GetFirstTag() const
{
    CTagHandle* handle = TagList();
    return handle ? handle->m_pTag : nullptr;
}

CTag* CLineData::NextTagOfLine(const CTag* tag) const
{
    CTag* next = tag ? tag->m_pNext : nullptr;
    return next && next->m_pLine == this ? next : nullptr;
}

CTag* CLineData::GetLastTag() const
{
    CTag* last = GetFirstTag();
    for (CTag* t = last; t; t = NextTagOfLine(t)) last = t;
    return last;
}

void CLineData::SetFirstTag(CTag* tag)
{
    ReleaseTagListHandle();
    if (!tag) return;
    TagListSlot() = tag->GetHandle();
    tag->m_pLine = this;
}

void CLineData::SetFirstTagIfEarlier(CTag* tag)
{
    CTag* first = GetFirstTag();
    if (first && !CTag::IsBefore(tag, first)) return;
    SetFirstTag(tag);
}

// Only the first tag is held by the line's handle, so any other tag needs no work here. The tag's
// m_pNext must still be intact, as the next first tag is found through it.
void CLineData::UnlinkTag(CTag* tag)
{
    if (!tag || GetFirstTag() != tag) return;
    ReleaseTagListHandle();
    if (CTag* next = NextTagOfLine(tag)) TagListSlot() = next->GetHandle();
}

// Column -1 accepts any column, but the kColumnTag bit is still required.
CTag* CLineData::FindTagAtColumn(int column) const
{
    for (CTag* t = GetFirstTag(); t; t = NextTagOfLine(t)) {
        if ((column == -1 || t->m_nColumn == column) && (t->m_dwType & CTag::kColumnTag)) return t;
    }
    return nullptr;
}

// Without a match on this line, the last tag of the nearest earlier line that has tags is the
// answer.
CTag* CLineData::FindTagAtOrBefore(int column) const
{
    CTag* found = nullptr;
    for (CTag* t = GetFirstTag(); t; t = NextTagOfLine(t))
        if (t->m_nColumn <= column) found = t;
    if (found) return found;
    for (CLineData* p = PrevInDocument(); p; p = p->PrevInDocument())
        if (CTag* last = p->GetLastTag()) return last;
    return nullptr;
}

CTag* CLineData::GetContextTag(int column, ILineView* view)
{
    CTagHandle* cached = ContextTag();
    CTag* found = cached ? cached->m_pTag : nullptr;
    if (!found) {
        for (CLineData* p = PrevInDocument(); p && p->m_nLineNumber > 0; p = p->PrevInDocument()) {
            if ((found = p->GetLastTag())) break;
            // A line's own last tag is tried before its cached context, which comes from further
            // up.
            if (CTagHandle* handle = p->ContextTag(); handle && (found = handle->m_pTag)) break;
        }
        if (!found) {
            ILineDocument* document = view ? view->GetLineDocument() : nullptr;
            found = document ? document->GetHeadTag() : nullptr;
        }
        if (!found) return nullptr;
        ReleaseContextTag();
        ContextTagSlot() = found->GetHandle();
    }
    // The cached tag is only the starting point; the column is resolved on each call, so one
    // handle serves the whole line.
    return found->GetContext(m_nLineNumber, column);
}

void CLineData::ReleaseContextTag()
{
    if (m_bHasSide) ReleaseTagHandle(Side().pContextTag);
}

void CLineData::ReleaseTagListHandle()
{
    if (m_bHasSide) ReleaseTagHandle(Side().pTagList);
}

void CLineData::ResetTagObjects()
{
    for (CTag* t = GetFirstTag(); t; t = NextTagOfLine(t)) t->SetObjectLink(-1);
}

// Column 0 removes every tag. Otherwise, at the column itself, a tag with m_bStart goes and one
// without it stays; everything behind the first removed tag goes too.
void CLineData::DeleteTagsFrom(int column)
{
    CTag* t = GetFirstTag();
    if (column != 0) {
        while (t && (t->m_bStart ? t->m_nColumn < column : t->m_nColumn <= column)) t = NextTagOfLine(t);
    }
    if (!t) return;
    if (t == GetFirstTag()) ReleaseTagListHandle();
    while (t) {
        CTag* next = NextTagOfLine(t);
        t->m_pLine = nullptr;
        delete t;
        t = next;
    }
}

void CLineData::DeleteTagsAfter(CTag* tag)
{
    if (!tag || tag->m_pLine != this) return;
    for (CTag* t = NextTagOfLine(tag); t;) {
        CTag* next = NextTagOfLine(t);
        t->m_pLine = nullptr;
        delete t;
        t = next;
    }
}

// The tags are not deleted, only appended to the list in order; the line then lets go of its
// handle.
void CLineData::TakeTags(CPtrList* list)
{
    for (CTag* t = GetFirstTag(); t; t = NextTagOfLine(t))
        if (list) list->AddTail(t);
    ReleaseTagListHandle();
}

void ShiftTags(CLineData* line, ILineView* view, int position, int delta)
{
    if (!line || !line->GetFirstTag()) return;
    // The set records the line before and after the shift, so the first recording must precede any
    // column change.
    CTagSet set;
    set.RecordBefore(line);
    for (CTag* t = line->GetFirstTag(); t;) {
        CTag* next = line->NextTagOfLine(t);
        // A tag whose start was deleted goes; its destructor takes it out of
        // the line's list and the chain.
        if (!t->AdjustColumn(position, delta)) delete t;
        t = next;
    }
    set.RecordAfter(line);
    // -1 means no line needs colouring again.
    const int last = set.GetLastAffectedLine();
    if (last != -1 && view) view->ColorLinesThrough(line, last);
}
