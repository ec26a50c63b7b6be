// Life of a line record and its outline links.
#include "editor/lines/CLineData.h"

#include "editor/lines/CBookmark.h"
#include "editor/lines/ColorRange.h"
#include "editor/lines/LineOutlineInfo.h"
#include "editor/lines/LineTextScratch.h"
#include "editor/lines/LinePools.h"
#include "editor/lines/LineWalker.h"
#include "editor/lines/ShownText.h"
#include "editor/lines/SyntaxColors.h"
#include "editor/seams/CTag.h"
#include "editor/seams/CTagHandle.h"
#include "platform/base/collections.h"

#include <cstring>

// Shared by every line that Init sets up, so it is recognised by its address and must not be
// deleted.
TCHAR g_emptyLineText[1] = {0};
void (*g_pfnFreeLineMetadata)(void* metadata) = nullptr;

void CLineData::Widen()
{
    // A copy lent for reading becomes the line's own before it is written.
    LineTextScratch::Keep(this);
    if (!m_pText.IsNarrow()) return;
    auto* buffer = new TCHAR[size_t(m_nLength) + 1];
    m_pText.CopyTo(buffer, 0, size_t(m_nLength));
    buffer[m_nLength] = 0;
    // The same characters: nothing measured or coloured changes.
    m_pText = buffer;
    // A nonzero count marks the text as a heap buffer of the line's own, which Free gives to
    // delete[].
    m_nReallocCount = 1;
}

// Text, links and counts are overwritten without being released, so a record that still holds a
// line has to go through Free first.
void CLineData::Init(LineOutlineInfo* outline)
{
    ForgetShownTextFrom(this, 0);
    ForgetLineRoom(this);
    m_nChildrenVisible = 0;
    m_nDepthChange = 0;
    // A negative row means the line is not shown; FirstShownAncestor relies on it.
    m_nRow = -1;
    m_nLineNumber = -1;
    m_pText = g_emptyLineText;
    m_nLength = 0;
    m_nReallocCount = 0;
    m_pParent = m_pFirstChild = m_pPrevSibling = m_pNextSibling = nullptr;
    m_nLineEnd = 0;
    // A record from the pool has no side entry in use (Free leaves it so);
    // not writing it keeps its memory untouched while a file opens.
    if (outline) outline->ReadInto(this);
}

void CLineData::Free()
{
    CLineExtra* extra = ExtraRecord();
    LineTextScratch::Forget(this);
    ReleaseContextTag();
    // Only this line goes: its children move up into its place among its siblings, so the outline
    // keeps them.
    Unlink(this, true);
    ForgetShownTextFrom(this, 0);
    ForgetLineRoom(this);
    if (m_nReallocCount != 0 && m_pText.Wide() != g_emptyLineText) delete[] m_pText.Wide();
    m_pText = g_emptyLineText;
    // The tags still owned by the line go with it.
    CTag* tag = GetFirstTag();
    // The first tag is fetched before the handle is released; the loop below then works from that
    // pointer alone.
    ReleaseTagListHandle();
    // The tag chain can run on into tags of another line, so the walk stops at the first tag whose
    // m_pLine is not this record.
    while (tag && tag->m_pLine == this) {
        CTag* next = tag->m_pNext;
        // The next pointer is already saved, and the tag no longer points at this line when its
        // destructor runs.
        tag->m_pLine = nullptr;
        delete tag;
        tag = next;
    }
    if (ColorRange* ranges = ColorRangeList()) {
        FreeColorRangeList(ranges);
        ColorRangeHead() = nullptr;
    }
    if (extra) {
        if (extra->pMetadata && g_pfnFreeLineMetadata) g_pfnFreeLineMetadata(extra->pMetadata);
        if (CPtrList* marks = extra->pBookmarks) {
            // GetNext moves pos on before the bookmark is deleted; the list holds only pointers,
            // so the bookmarks are deleted one by one.
            for (POSITION pos = marks->GetHeadPosition(); pos;) delete static_cast<CBookmark*>(marks->GetNext(pos));
            delete marks;
        }
        FreeColorRangeList(extra->pBackgrounds);
        delete extra;
        ExtraSlot() = nullptr;
    }
    // This also wipes the empty text set above and leaves the row at 0, not -1, so the record
    // needs Init before it serves as a line again.
    std::memset(static_cast<void*>(this), 0, sizeof(CLineData));
}

CPtrList* CLineData::Bookmarks() const
{
    const CLineExtra* extra = ExtraRecord();
    return extra ? extra->pBookmarks : nullptr;
}

void* CLineData::Metadata() const
{
    const CLineExtra* extra = ExtraRecord();
    return extra ? extra->pMetadata : nullptr;
}

ColorRange* CLineData::Backgrounds() const
{
    const CLineExtra* extra = ExtraRecord();
    return extra ? extra->pBackgrounds : nullptr;
}

void CLineData::SetBackgrounds(ColorRange* first)
{
    // Clearing the backgrounds of a line without a side record does not create one. The former
    // list is not freed here.
    if (first || ExtraRecord()) Extra().pBackgrounds = first;
}

CLineExtra& CLineData::Extra()
{
    CLineExtra*& extra = ExtraSlot();
    if (!extra) extra = new CLineExtra;
    return *extra;
}

void CLineData::Release()
{
    // Free must come first, as it still reads the links and side data; after the next call the
    // record no longer belongs to the caller.
    Free();
    FreeLineDataRecord(this);
}

// --- Outline links -------------------------------------------------------------

CLineData* CLineData::LinkLine(CLineData* previous, CLineData* record, CLineData* next, int depthChange)
{
    // The record's own first child is not cleared here: only the last case below sets it, so a
    // record should arrive without children. The result is the line it was placed under or after,
    // or null for a new first line.
    record->m_pParent = record->m_pPrevSibling = record->m_pNextSibling = nullptr;
    if (!previous) {
        // A new first top-level line; the old first line follows it.
        if (next) {
            while (next->m_pParent) next = next->m_pParent;
            record->m_pNextSibling = next;
            next->m_pPrevSibling = record;
        }
        return nullptr;
    }
    // Any positive change means one level down. When next is previous's first child, the only
    // place between the two is as the new first child, whatever depthChange says.
    if (depthChange > 0 || (next && next == previous->m_pFirstChild)) {
        record->m_pParent = previous;
        record->m_pNextSibling = previous->m_pFirstChild;
        if (previous->m_pFirstChild) previous->m_pFirstChild->m_pPrevSibling = record;
        previous->m_pFirstChild = record;
        return previous;
    }
    // previous has no children here: next in document order is outside its subtree.
    CLineData* at = previous;
    CLineData* adoptHead = nullptr;
    CLineData* adoptTail = nullptr;
    // Each step climbs one level and stops at the top, however large the change. Example: A has
    // children B and C, and a record goes in after B with -1. C is cut from B and adopted, `at`
    // becomes A, and the record follows A with C as its child: the order A, B, record, C holds.
    for (int steps = -depthChange; steps > 0 && at->m_pParent; --steps) {
        // The lines after `at` at this level must stay after the new line in
        // document order: they become its children.
        if (CLineData* chain = at->m_pNextSibling) {
            at->m_pNextSibling = nullptr;
            // Chains are joined from the deepest level outwards, which is their document order.
            chain->m_pPrevSibling = adoptTail;
            if (adoptTail) adoptTail->m_pNextSibling = chain;
            else adoptHead = chain;
            for (CLineData* c = chain; c; c = c->m_pNextSibling) {
                c->m_pParent = record;
                adoptTail = c;
            }
        }
        at = at->m_pParent;
    }
    record->m_pParent = at->m_pParent;
    record->m_pPrevSibling = at;
    record->m_pNextSibling = at->m_pNextSibling;
    if (at->m_pNextSibling) at->m_pNextSibling->m_pPrevSibling = record;
    at->m_pNextSibling = record;
    record->m_pFirstChild = adoptHead;
    return at;
}

CLineData* CLineData::LinkAfter(CLineData* previous, int depthChange, CLineData* record)
{
    // With no next line given, depthChange alone decides; at 0 or less the record lands after
    // previous's whole subtree.
    return LinkLine(previous, record, nullptr, depthChange);
}

// With promote, X, R(a, b), Y becomes X, a, b, Y. Without it, R leaves with its children still
// attached, so a whole subtree can be moved.
void CLineData::Unlink(CLineData* record, bool promote)
{
    CLineData* parent = record->m_pParent;
    CLineData* prev = record->m_pPrevSibling;
    CLineData* next = record->m_pNextSibling;
    if (promote && record->m_pFirstChild) {
        CLineData* first = record->m_pFirstChild;
        CLineData* last = first;
        for (CLineData* c = first; c; c = c->m_pNextSibling) {
            c->m_pParent = parent;
            last = c;
        }
        if (parent && parent->m_pFirstChild == record) parent->m_pFirstChild = first;
        if (prev) prev->m_pNextSibling = first;
        first->m_pPrevSibling = prev;
        last->m_pNextSibling = next;
        if (next) next->m_pPrevSibling = last;
        record->m_pFirstChild = nullptr;
    } else {
        if (prev) prev->m_pNextSibling = next;
        else if (parent && parent->m_pFirstChild == record) parent->m_pFirstChild = next;
        if (next) next->m_pPrevSibling = prev;
    }
    record->m_pParent = record->m_pPrevSibling = record->m_pNextSibling = nullptr;
}

// Unlike Unlink with promote, the line itself stays: R(a, b), Y becomes R, a, b, Y, and the
// document order does not change.
void CLineData::PromoteChildren()
{
    CLineData* first = m_pFirstChild;
    if (!first) return;
    CLineData* last = first;
    for (CLineData* c = first; c; c = c->m_pNextSibling) {
        c->m_pParent = m_pParent;
        last = c;
    }
    last->m_pNextSibling = m_pNextSibling;
    if (m_pNextSibling) m_pNextSibling->m_pPrevSibling = last;
    m_pNextSibling = first;
    first->m_pPrevSibling = this;
    m_pFirstChild = nullptr;
}

void CLineData::AppendChild(CLineData* child)
{
    // The child's old neighbours are not updated, so it must be unlinked beforehand. Finding the
    // last child walks all the siblings.
    child->m_pParent = this;
    child->m_pNextSibling = nullptr;
    CLineData* last = LastChild();
    child->m_pPrevSibling = last;
    if (last) last->m_pNextSibling = child;
    else m_pFirstChild = child;
}

// --- Navigation ----------------------------------------------------------------

CLineData* CLineData::NextOutsideSubtree() const
{
    // Climbs until some ancestor, or the line itself, has a next sibling; null means the subtree
    // ends the document.
    for (const CLineData* p = this; p; p = p->m_pParent)
        if (p->m_pNextSibling) return p->m_pNextSibling;
    return nullptr;
}

CLineData* CLineData::NextInDocument() const
{
    return m_pFirstChild ? m_pFirstChild : NextOutsideSubtree();
}

CLineData* CLineData::LastChild() const
{
    CLineData* c = m_pFirstChild;
    while (c && c->m_pNextSibling) c = c->m_pNextSibling;
    return c;
}

CLineData* CLineData::LastDescendant() const
{
    const CLineData* p = this;
    while (p->m_pFirstChild) p = p->LastChild();
    return const_cast<CLineData*>(p);
}

CLineData* CLineData::PrevInDocument() const
{
    // The reverse of NextInDocument: the line before is the deepest last line under the previous
    // sibling, or else the parent.
    if (m_pPrevSibling) return m_pPrevSibling->LastDescendant();
    return m_pParent;
}

bool CLineData::IsDescendantOf(const CLineData* record, const CLineData* ancestor)
{
    if (!record || !ancestor) return false;
    for (const CLineData* p = record->m_pParent; p; p = p->m_pParent)
        if (p == ancestor) return true;
    return false;
}

bool CLineData::AllAncestorsExpanded() const
{
    // A top-level line has no ancestors, so the answer is true.
    for (const CLineData* p = m_pParent; p; p = p->m_pParent)
        if (!p->m_nChildrenVisible) return false;
    return true;
}

CLineData* CLineData::FirstShownAncestor() const
{
    const CLineData* p = this;
    while (p && p->m_nRow < 0) p = p->m_pParent;
    return const_cast<CLineData*>(p);
}

int CLineData::VisibleRowsUnder() const
{
    // A walk, not recursion: an outline may be as deep as the file is long.
    LineWalker walker;
    walker.StartSubtree(const_cast<CLineData*>(this), true);
    int count = 0;
    while (walker.Next()) ++count;
    return count;
}

// Gives the change that LinkLine takes: 1 for a first child, 0 for the next sibling, -1 for each
// level climbed. If B is the last child of A and the record follows A, the result is -1. For lines
// not linked this way it is the difference in depth.
int CLineData::DepthChange(const CLineData* previous, const CLineData* record)
{
    if (!previous || !record) return 0;
    if (record->m_pParent == previous) return 1;
    int change = 0;
    for (const CLineData* p = previous; p; p = p->m_pParent, --change)
        if (p->m_pNextSibling == record) return change;
    return record->AncestorCount() - previous->AncestorCount();
}

int CLineData::AncestorCount() const
{
    int n = 0;
    for (const CLineData* p = m_pParent; p; p = p->m_pParent) ++n;
    return n;
}

void CLineData::ShiftLineNumbersFrom(CLineData* record)
{
    // Covers the record itself and every line after it to the end of the document, so the cost
    // grows with the file; null does nothing.
    for (CLineData* p = record; p; p = p->NextInDocument()) ++p->m_nLineNumber;
}

void CLineData::ShiftLineNumbersBack(int n, CLineData* record)
{
    for (CLineData* p = record; p; p = p->NextInDocument()) p->m_nLineNumber -= n;
}
