#include "editor/lines/CLineDataArray.h"

#include "editor/lines/CLineData.h"
#include "editor/lines/CLinesPromotedList.h"
#include "editor/lines/LineOutlineInfo.h"
#include "editor/lines/LineWalker.h"
#include "editor/seams/CTag.h"
#include "editor/seams/CTagHandle.h"
#include "editor/seams/ILineView.h"

#include "editor/lines/LargeMemory.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// Row slots come zero-filled. The array of a large document is mapped rather
// than allocated and cleared: its pages are touched only as rows fill them,
// and it goes back to the system whole when the store lets it go.
LineLink* NewRowSlots(int count)
{
    auto* items = static_cast<LineLink*>(AllocateZeroed(sizeof(LineLink) * size_t(count)));
    if (!items) throw std::bad_alloc();
    return items;
}

void FreeRowSlots(LineLink* items, int count)
{
    if (items) FreeZeroed(items, sizeof(LineLink) * size_t(count));
}

} // namespace

void CLineDataArray::ResizeRowSlots(int count)
{
    // Slots past the last row are null, so the whole old array carries over.
    const size_t slot = sizeof(LineLink);
    void* items = ResizeZeroed(m_pItems, slot * size_t(m_nAllocatedSlots), slot * size_t(count));
    if (!items) throw std::bad_alloc();
    m_pItems = static_cast<LineLink*>(items);
    m_nAllocatedSlots = count;
}

CLineDataArray::CLineDataArray()
{
    m_pItems = NewRowSlots(m_nHighestSlot + 1);
    m_nAllocatedSlots = m_nHighestSlot + 1;
}

CLineDataArray::~CLineDataArray() { DeleteAll(); }

void CLineDataArray::SetSize(int growthStep, int count)
{
    if (growthStep > 0) m_nGrowthStep = growthStep;
    if (count < m_nLastRow + 1) count = m_nLastRow + 1;
    if (count > m_nAllocatedSlots) ResizeRowSlots(count);
    m_nHighestSlot = count - 1;
}

void CLineDataArray::Grow()
{
    const int capacity = m_nHighestSlot + 1 + m_nGrowthStep;
    if (capacity <= m_nAllocatedSlots) {
        m_nHighestSlot = capacity - 1;
        return;
    }
    ResizeRowSlots(capacity);
    m_nHighestSlot = capacity - 1;
}

void CLineDataArray::EnsureRoom(int extra)
{
    if (m_nLastRow + extra <= m_nHighestSlot) return;
    // As many growth steps as needed in one reallocation, and at least half
    // the present size: a store that grows line by line is copied a
    // bounded number of times, not once per growth step.
    const int capacity = m_nHighestSlot + 1;
    const int needed = m_nLastRow + extra + 1 - capacity;
    const int steps = (needed + m_nGrowthStep - 1) / m_nGrowthStep;
    const int saved = m_nGrowthStep;
    m_nGrowthStep = std::max(steps * saved, capacity / 2);
    Grow();
    m_nGrowthStep = saved;
}

void CLineDataArray::Renumber(int from)
{
    for (int row = std::max(from, 0); row <= m_nLastRow; ++row)
        if (m_pItems[row]) m_pItems[row]->m_nRow = row;
}

void CLineDataArray::MoveRows(int from, int by)
{
    if (by == 0) return;
    const int count = m_nLastRow - from + 1;
    if (by > 0) EnsureRoom(by);
    if (count > 0) std::memmove(m_pItems + from + by, m_pItems + from, sizeof(LineLink) * count);
    if (by > 0) {
        std::fill(m_pItems + from, m_pItems + from + by, nullptr);
    } else {
        std::fill(m_pItems + m_nLastRow + 1 + by, m_pItems + m_nLastRow + 1, nullptr);
    }
    m_nLastRow += by;
    Renumber(from + by);
}

// --- Lookups -----------------------------------------------------------------

int CLineDataArray::SearchRows(int lineNumber, bool* hit) const
{
    int lo = 0;
    int hi = m_nLastRow;
    while (lo <= hi) {
        const int mid = lo + (hi - lo) / 2;
        const int value = m_pItems[mid] ? m_pItems[mid]->m_nLineNumber : -1;
        if (value == lineNumber) {
            *hit = true;
            return mid;
        }
        if (value < lineNumber) lo = mid + 1;
        else hi = mid - 1;
    }
    *hit = false;
    return hi;
}

CLineData* CLineDataArray::GetLine(int lineNumber) const
{
    if (m_nLastRow < 0) return nullptr;
    if (NothingHidden()) return lineNumber >= 0 && lineNumber <= m_nLastRow ? m_pItems[lineNumber] : nullptr;
    if (lineNumber == 0) return m_pItems[0];
    if (lineNumber < 0 || lineNumber > m_nLastLineNumber) return nullptr;
    bool hit = false;
    const int row = SearchRows(lineNumber, &hit);
    if (hit) return m_pItems[row];
    if (row < 0 || !m_pItems[row]) return nullptr;
    // Hidden: it lies in the folded subtree of the shown line before it.
    CLineData* start = m_pItems[row];
    LineWalker walker;
    walker.StartSubtree(start, false);
    int number = start->m_nLineNumber;
    while (CLineData* record = walker.Next()) {
        if (++number == lineNumber) return record;
    }
    return nullptr;
}

int CLineDataArray::GetLineNumber(int row) const
{
    if (row >= 0 && row <= m_nLastRow && m_pItems[row]) return m_pItems[row]->m_nLineNumber;
    // A row before the first stays before the first line, folds or not.
    if (row < 0 || m_nLastRow < 0 || !m_pItems[m_nLastRow]) return row;
    return m_nLastLineNumber + row - m_nLastRow;
}

int CLineDataArray::FindRow(int lineNumber) const
{
    if (NothingHidden()) return lineNumber >= 0 && lineNumber <= m_nLastRow ? lineNumber : -1;
    if (lineNumber < 0 || lineNumber > m_nLastLineNumber) return -1;
    if (lineNumber == 0) return 0;
    bool hit = false;
    const int row = SearchRows(lineNumber, &hit);
    return hit ? row : -1;
}

int CLineDataArray::FindRowOrPrevious(int lineNumber) const
{
    if (NothingHidden()) return FindRow(lineNumber);
    if (lineNumber < 0 || lineNumber > m_nLastLineNumber) return -1;
    if (lineNumber == 0) return 0;
    bool hit = false;
    const int row = SearchRows(lineNumber, &hit);
    return row >= 0 ? row : -1;
}

int CLineDataArray::RowOfLine(const CLineData* record) const
{
    const CLineData* shown = record ? record->FirstShownAncestor() : nullptr;
    return shown ? shown->m_nRow : -1;
}

// --- Building and editing ---------------------------------------------------------

int CLineDataArray::AppendLine(CLineData* record, CLineData* previous)
{
    EnsureRoom(1);
    if (m_nLastLineNumber < 0) {
        record->m_pParent = record->m_pPrevSibling = record->m_pNextSibling = nullptr;
        record->m_nLineNumber = m_nLastLineNumber = 0;
        record->m_nRow = m_nLastRow = 0;
        m_pItems[0] = record;
        return 0;
    }
    if (!previous) previous = GetLine(m_nLastLineNumber);
    CLineData::LinkAfter(previous, record->m_nDepthChange, record);
    record->m_nLineNumber = ++m_nLastLineNumber;
    if (record->ShownByParent()) {
        record->m_nRow = ++m_nLastRow;
        m_pItems[m_nLastRow] = record;
    } else {
        record->m_nRow = -1;
    }
    return m_nLastRow;
}

void CLineDataArray::RefillRowsAfter(CLineData* previous, CLineData* start, std::vector<CLineData*>* gained)
{
    int row = previous ? RowOfLine(previous) + 1 : 0;
    const int oldLast = m_nLastRow;
    // In document order a parent comes before its children, so its row is
    // already the new one when a child asks whether it is shown.
    std::vector<CLineData*> shown;
    for (CLineData* record = start; record; record = record->NextInDocument()) {
        if (record->ShownByParent()) {
            if (gained && record->m_nRow < 0) gained->push_back(record);
            record->m_nRow = row + static_cast<int>(shown.size());
            shown.push_back(record);
        } else {
            record->m_nRow = -1;
        }
    }
    m_nLastRow = row - 1;
    EnsureRoom(static_cast<int>(shown.size()));
    for (CLineData* r : shown) m_pItems[row++] = r;
    m_nLastRow = row - 1;
    for (int i = row; i <= oldLast; ++i) m_pItems[i] = nullptr;
}

void CLineDataArray::InsertLine(int lineNumber, CLineData* record)
{
    if (m_nLastLineNumber < 0) {
        AppendLine(record);
        return;
    }
    lineNumber = std::clamp(lineNumber, 0, m_nLastLineNumber + 1);
    EnsureRoom(1);
    if (lineNumber == 0) {
        CLineData* oldFirst = m_pItems[0];
        CLineData::LinkLine(nullptr, record, oldFirst, 0);
        MoveRows(0, 1);
        m_pItems[0] = record;
        record->m_nRow = 0;
        record->m_nLineNumber = 0;
        ++m_nLastLineNumber;
        CLineData::ShiftLineNumbersFrom(oldFirst);
        return;
    }
    CLineData* previous = GetLine(lineNumber - 1);
    CLineData* next = lineNumber <= m_nLastLineNumber ? GetLine(lineNumber) : nullptr;
    CLineData::LinkLine(previous, record, next, record->m_nDepthChange);
    ++m_nLastLineNumber;
    record->m_nLineNumber = lineNumber;
    CLineData::ShiftLineNumbersFrom(record->NextInDocument());
    if (record->m_pFirstChild) {
        // It took over lines that followed it: their rows follow the outline.
        RefillRowsAfter(previous, previous->NextInDocument(), nullptr);
    } else if (record->ShownByParent()) {
        const int row = RowOfLine(previous) + 1;
        MoveRows(row, 1);
        m_pItems[row] = record;
        record->m_nRow = row;
    } else {
        record->m_nRow = -1;
    }
}

void CLineDataArray::InsertAtRow(CLineData* record, int row)
{
    row = std::clamp(row, 0, m_nLastRow + 1);
    if (row == 0 || m_nLastLineNumber < 0) {
        InsertLine(0, record);
        return;
    }
    EnsureRoom(1);
    CLineData* previous = m_pItems[row - 1];
    CLineData* next = row <= m_nLastRow ? m_pItems[row] : nullptr;
    const int number = next ? next->m_nLineNumber : m_nLastLineNumber + 1;
    // The record is shown at this row: after a folded line it follows the
    // whole fold, as the line's sibling or further out, never inside it.
    if (previous->m_pFirstChild && !previous->m_nChildrenVisible) {
        CLineData* lastHidden = previous->LastDescendant();
        const int change = std::min<int>(record->m_nDepthChange, 0) + previous->AncestorCount() - lastHidden->AncestorCount();
        CLineData::LinkLine(lastHidden, record, next, change);
    } else {
        // A first child of a line that had none: that line shows it.
        if (record->m_nDepthChange > 0 && !previous->m_pFirstChild) previous->m_nChildrenVisible = 1;
        CLineData::LinkLine(previous, record, next, record->m_nDepthChange);
    }
    ++m_nLastLineNumber;
    record->m_nLineNumber = number;
    CLineData::ShiftLineNumbersFrom(record->NextInDocument());
    if (record->m_pFirstChild) {
        RefillRowsAfter(previous, previous->NextInDocument(), nullptr);
    } else {
        MoveRows(row, 1);
        m_pItems[row] = record;
        record->m_nRow = row;
    }
}

CLinesPromotedList* CLineDataArray::DeleteLines(int first, int last, ILineDocument* document)
{
    CLineData* a = GetLine(first);
    CLineData* b = GetLine(last);
    if (!a || !b || first > last) return nullptr;
    CLineData* before = a->PrevInDocument();
    std::vector<CLineData*> doomed;
    doomed.reserve(last - first + 1);
    for (CLineData* r = a; r; r = r->NextInDocument()) {
        doomed.push_back(r);
        if (r == b) break;
    }
    CLinesPromotedList* promoted = nullptr;
    for (CLineData* r : doomed) {
        if (!r->m_pFirstChild) continue;
        if (!promoted) promoted = new CLinesPromotedList;
        promoted->AddLine(r->m_nChildrenVisible, r->m_nLineNumber, r->LastChild()->m_nLineNumber);
        r->PromoteChildren();
    }
    CLineData* after = b->NextInDocument();
    const int count = static_cast<int>(doomed.size());
    // The rows of the range go; children that the promotion brought out of a
    // fold (and their own shown children) take rows where the range was.
    const int firstRow = before ? RowOfLine(before) + 1 : 0;
    int shownCount = 0;
    for (CLineData* r : doomed) shownCount += r->m_nRow >= 0 ? 1 : 0;
    for (CLineData* r : doomed) r->Release();
    std::vector<CLineData*> gained;
    if (!promoted) {
        // Nothing came out of a fold: the range's rows just close up.
        if (shownCount > 0) MoveRows(firstRow + shownCount, -shownCount);
    } else {
        for (int row = firstRow; row <= m_nLastRow; ++row) m_pItems[row] = nullptr;
        m_nLastRow = firstRow - 1;
        // Records after the range keep their rows' order; those that had no
        // row (brought out of a fold) gain one.
        RefillRowsAfter(before, after, &gained);
    }
    m_nLastLineNumber -= count;
    CLineData::ShiftLineNumbersBack(count, after);
    if (document) {
        const int highest = document->GetHighestColoredLine();
        for (CLineData* r : gained)
            if (r->m_nLineNumber <= highest) document->AddPendingRecolor(r->m_nLineNumber);
    }
    return promoted;
}

// --- Outline -------------------------------------------------------------------

int CLineDataArray::FoldRow(int row)
{
    CLineData* record = GetAt(row);
    if (!record || !record->m_pFirstChild || !record->m_nChildrenVisible) return row;
    // The rows of the subtree follow the record: as many as it shows.
    const int end = std::min(m_nLastRow + 1, row + 1 + record->VisibleRowsUnder());
    for (int r = row + 1; r < end; ++r)
        if (m_pItems[r]) m_pItems[r]->m_nRow = -1;
    const int hidden = end - row - 1;
    if (hidden > 0) {
        std::memmove(m_pItems + row + 1, m_pItems + end, sizeof(LineLink) * (m_nLastRow - end + 1));
        std::fill(m_pItems + m_nLastRow + 1 - hidden, m_pItems + m_nLastRow + 1, nullptr);
        m_nLastRow -= hidden;
        Renumber(row + 1);
    }
    record->m_nChildrenVisible = 0;
    return end;
}

int CLineDataArray::UnfoldRow(int row)
{
    CLineData* record = GetAt(row);
    if (!record || record->m_nChildrenVisible) return row;
    record->m_nChildrenVisible = 1;
    const int n = record->VisibleRowsUnder();
    if (n > 0) {
        EnsureRoom(n);
        MoveRows(row + 1, n);
        LineWalker walker;
        walker.StartSubtree(record, true);
        int r = row + 1;
        while (CLineData* child = walker.Next()) {
            child->m_nRow = r;
            m_pItems[r++] = child;
        }
    }
    return row + n;
}

void CLineDataArray::UnfoldAll()
{
    for (int row = 0; row <= m_nLastRow; ++row) {
        CLineData* record = m_pItems[row];
        if (record && record->m_pFirstChild && !record->m_nChildrenVisible) UnfoldRow(row);
    }
}

bool CLineDataArray::PromoteAll()
{
    UnfoldAll();
    // With everything unfolded the rows are document order: every line becomes
    // a top-level line in that order (one pass, however deep the outline).
    bool any = false;
    for (int row = 0; row <= m_nLastRow; ++row) {
        CLineData* record = m_pItems[row];
        any = any || record->m_pFirstChild;
        record->m_pParent = record->m_pFirstChild = nullptr;
        record->m_pPrevSibling = row > 0 ? m_pItems[row - 1] : nullptr;
        record->m_pNextSibling = row < m_nLastRow ? m_pItems[row + 1] : nullptr;
    }
    return any;
}

bool CLineDataArray::HasOutline() const
{
    for (int row = 0; row <= m_nLastRow; ++row)
        if (m_pItems[row] && m_pItems[row]->m_pFirstChild) return true;
    return false;
}

CLineData* CLineDataArray::RelinkLines(int first, int last, LineOutlineInfo* outline)
{
    CLineData* record = GetLine(first);
    CLineData* result = nullptr;
    for (int number = first; record && number <= last; ++number) {
        // Unlinking with promotion keeps document order, so whatever follows
        // the previous line afterwards is the record's old successor.
        CLineData* previous = record->PrevInDocument();
        CLineData* firstAfter = record->m_pFirstChild ? record->m_pFirstChild : record->m_pNextSibling;
        CLineData::Unlink(record, true);
        if (outline) outline->ReadInto(record);
        if (previous) {
            result = CLineData::LinkLine(previous, record, previous->NextInDocument(), record->m_nDepthChange);
        } else {
            // Line 0 stays the first top-level line.
            result = CLineData::LinkLine(nullptr, record, firstAfter, 0);
        }
        record = record->NextInDocument();
    }
    // The new shape may show or hide lines: rows follow it.
    if (CLineData* start = GetLine(first)) RefillRowsAfter(start->PrevInDocument(), start, nullptr);
    return result;
}

void CLineDataArray::DemoteLines(int line, int last)
{
    CLineData* owner = GetLine(line);
    if (!owner || last <= line) return;
    std::vector<CLineData*> moving;
    CLineData* end = GetLine(last);
    for (CLineData* r = owner->NextInDocument(); r; r = r->NextInDocument()) {
        moving.push_back(r);
        if (r == end) break;
    }
    bool moved = false;
    for (CLineData* r : moving) {
        if (r->m_pParent == owner || CLineData::IsDescendantOf(r->m_pParent, owner)) continue;
        CLineData::Unlink(r, false);
        owner->AppendChild(r);
        moved = true;
    }
    // Lines moved under a folded line leave their rows.
    if (moved && !(owner->m_nChildrenVisible && owner->m_nRow >= 0)) RefillRowsAfter(owner, owner->NextInDocument(), nullptr);
}

bool CLineDataArray::CheckConsistency() const
{
    if (m_nLastLineNumber < 0) return m_nLastRow < 0;
    int number = 0;
    for (CLineData* r = m_pItems[0]; r; r = r->NextInDocument(), ++number) {
        if (GetLine(number) != r) return false;
    }
    return number == m_nLastLineNumber + 1;
}

void CLineDataArray::ClearLines()
{
    // The tags chained after the head tag belong to the lines.
    CTag* head = m_pHeadTag ? m_pHeadTag->m_pTag : nullptr;
    while (head && head->m_pNext) delete head->m_pNext;
    // Children before their parents: in reverse document order no record
    // still has children when it is released. The walk goes back through the
    // links, with no list of the records: closing a document of millions of
    // lines takes no memory.
    CLineData* last = m_nLastRow >= 0 ? m_pItems[0] : nullptr;
    while (last && last->m_pNextSibling) last = last->m_pNextSibling;
    for (CLineData* r = last ? last->LastDescendant() : nullptr; r;) {
        CLineData* previous = r->PrevInDocument();
        r->Release();
        r = previous;
    }
    for (int row = 0; row <= m_nLastRow; ++row) m_pItems[row] = nullptr;
    m_nLastRow = -1;
    m_nLastLineNumber = -1;
}

void CLineDataArray::DeleteAll()
{
    if (m_pHeadTag) {
        CTag* head = m_pHeadTag->m_pTag;
        while (head && head->m_pNext) delete head->m_pNext;
        delete head;
        ReleaseTagHandle(m_pHeadTag);
    }
    ClearLines();
    FreeRowSlots(m_pItems, m_nAllocatedSlots);
    m_pItems = nullptr;
    m_nAllocatedSlots = 0;
    m_nHighestSlot = -1;
}
