/*
 * Walks a tree of line records in preorder without recursion: m_pCurrent is the record to return
 * next, and the stack holds the ancestors whose next siblings are still to come.
 */
#include "editor/lines/LineWalker.h"

#include "editor/lines/CLineData.h"

void LineWalker::Start(CLineData* record)
{
    m_stack.RemoveAll();
    // The null at the bottom ends the walk when Next pops it, so a subtree walk never reaches the
    // siblings of its own record.
    m_stack.AddTail(static_cast<void*>(nullptr));
    POSITION below = m_stack.GetTailPosition();
    // Ancestors from the outermost in: each is pushed after the null entry in
    // front of the ones nearer the record.
    for (CLineData* p = record ? record->m_pParent : nullptr; p; p = p->m_pParent)
        m_stack.InsertAfter(below, p);
    m_pCurrent = record;
    m_bShownOnly = false;
}

void LineWalker::StartSubtree(CLineData* record, bool shownOnly)
{
    m_stack.RemoveAll();
    m_stack.AddTail(static_cast<void*>(nullptr));
    m_pCurrent = record ? record->m_pFirstChild : nullptr;
    m_bShownOnly = shownOnly;
}

CLineData* LineWalker::Next()
{
    // After a last child, climbs until an ancestor has a next sibling.
    while (!m_pCurrent) {
        if (m_stack.IsEmpty()) return nullptr;
        auto* top = static_cast<CLineData*>(m_stack.RemoveTail());
        if (!top) {
            m_stack.RemoveAll();
            return nullptr;
        }
        m_pCurrent = top->m_pNextSibling;
    }
    CLineData* result = m_pCurrent;
    if (m_pCurrent->m_pFirstChild && (!m_bShownOnly || m_pCurrent->m_nChildrenVisible)) {
        m_stack.AddTail(m_pCurrent);
        m_pCurrent = m_pCurrent->m_pFirstChild;
    } else {
        m_pCurrent = m_pCurrent->m_pNextSibling;
    }
    return result;
}
