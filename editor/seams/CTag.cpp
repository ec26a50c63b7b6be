/*
 * Keeps three links of a tag consistent as it is made, moved and destroyed: its chain neighbours,
 * its owner line and its handle.
 */
#include "editor/seams/CTag.h"

#include "editor/lines/CLineData.h"
#include "editor/seams/CTagHandle.h"

CTag::~CTag()
{
    if (m_pLine) m_pLine->UnlinkTag(this);
    if (m_pPrev) m_pPrev->m_pNext = m_pNext;
    if (m_pNext) m_pNext->m_pPrev = m_pPrev;
    m_pPrev = m_pNext = nullptr;
    if (m_pHandle) {
        // The handle is not released here, because its count belongs to the holders; they keep it
        // and read null.
        m_pHandle->m_pTag = nullptr;
        m_pHandle = nullptr;
    }
}

// For position 5 and delta -3, a tag at column 7 gives FALSE, one at 8 moves to 5 and one at 5
// stays.
BOOL CTag::AdjustColumn(int position, int delta)
{
    // A tag moved to the end of its line by a deletion of the lines after
    // it stays at the end, whatever is edited before it.
    if (m_nColumn == kEndOfLine) return TRUE;
    if (m_nColumn > position) {
        if (delta < 0 && m_nColumn < position - delta) return FALSE;
        m_nColumn += delta;
        return TRUE;
    }
    return m_nColumn >= 0;
}

CTag* CTag::GetContext(int, int) { return this; }

CTagHandle* CTag::GetHandle()
{
    // A new handle already counts 1 for this caller.
    if (!m_pHandle) m_pHandle = new CTagHandle(this);
    else m_pHandle->AddRef();
    return m_pHandle;
}

int CTag::GetLineNumber() const { return m_pLine ? m_pLine->m_nLineNumber : -1; }

bool CTag::IsBefore(const CTag* tag, const CTag* other)
{
    const int a = tag->GetLineNumber();
    const int b = other->GetLineNumber();
    return a < b || (a == b && tag->m_nColumn < other->m_nColumn);
}

void CTag::InsertAfter(CTag* previous)
{
    if (!previous) return;
    m_pPrev = previous;
    m_pNext = previous->m_pNext;
    if (m_pNext) m_pNext->m_pPrev = this;
    previous->m_pNext = this;
}
