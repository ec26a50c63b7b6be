// The framework's doubly linked list template. Nodes come from blocks of
// nBlockSize (default 10); a POSITION is a node and stays valid until that
// node is removed, so removing the current element while walking with
// GetNext (after it has advanced) is safe. When the last element goes, all
// blocks are freed.
//
// Misuse never crashes: a NULL position or an empty list is reported through
// vesk::ReportCollectionFault; reads get a default element (writes to it are
// lost), RemoveHead/RemoveTail return a default value, SetAt/RemoveAt change
// nothing. A position from another list cannot be detected.
// Derived from CObject as in the framework; Serialize stores the count and
// the elements (SerializeElements) from head to tail.
#pragma once

#include "platform/base/collsupport.h"

#include <cstring>
#include <memory>
#include <new>
#include <type_traits>

template <class TYPE, class ARG_TYPE = const TYPE&>
class CList : public CObject {
protected:
    struct CNode {
        CNode* pNext;
        CNode* pPrev;
        TYPE data;
    };

public:
    explicit CList(INT_PTR nBlockSize = 10) : m_pool(sizeof(CNode), alignof(CNode), nBlockSize) {}
    ~CList() override { RemoveAll(); }
    CList(const CList&) = delete;
    CList& operator=(const CList&) = delete;

    INT_PTR GetCount() const { return m_nCount; }
    INT_PTR GetSize() const { return m_nCount; }
    BOOL IsEmpty() const { return m_nCount == 0; }

    TYPE& GetHead() { return Data(m_pNodeHead, "CList::GetHead"); }
    const TYPE& GetHead() const { return Data(m_pNodeHead, "CList::GetHead"); }
    TYPE& GetTail() { return Data(m_pNodeTail, "CList::GetTail"); }
    const TYPE& GetTail() const { return Data(m_pNodeTail, "CList::GetTail"); }

    TYPE RemoveHead();
    TYPE RemoveTail();

    POSITION AddHead(ARG_TYPE newElement);
    POSITION AddTail(ARG_TYPE newElement);
    // The other list's elements, in their order (a list may add itself).
    void AddHead(CList* pNewList);
    void AddTail(CList* pNewList);
    void RemoveAll();

    POSITION GetHeadPosition() const { return reinterpret_cast<POSITION>(m_pNodeHead); }
    POSITION GetTailPosition() const { return reinterpret_cast<POSITION>(m_pNodeTail); }
    // The element at rPosition; rPosition moves to the next (previous) one,
    // NULL past the end.
    TYPE& GetNext(POSITION& rPosition) { return Step(rPosition, true); }
    const TYPE& GetNext(POSITION& rPosition) const { return const_cast<CList*>(this)->Step(rPosition, true); }
    TYPE& GetPrev(POSITION& rPosition) { return Step(rPosition, false); }
    const TYPE& GetPrev(POSITION& rPosition) const { return const_cast<CList*>(this)->Step(rPosition, false); }

    TYPE& GetAt(POSITION position) { return Data(Node(position), "CList::GetAt"); }
    const TYPE& GetAt(POSITION position) const { return Data(Node(position), "CList::GetAt"); }
    void SetAt(POSITION pos, ARG_TYPE newElement);
    void RemoveAt(POSITION position);

    // A NULL position inserts at the head (InsertBefore) or tail (InsertAfter).
    POSITION InsertBefore(POSITION position, ARG_TYPE newElement);
    POSITION InsertAfter(POSITION position, ARG_TYPE newElement);

    // The first element equal to searchValue after startAfter (from the head
    // when NULL), or NULL.
    POSITION Find(ARG_TYPE searchValue, POSITION startAfter = nullptr) const;
    // The position of the nIndex-th element, or NULL when out of range.
    POSITION FindIndex(INT_PTR nIndex) const;

    void Serialize(CArchive& ar) override;

protected:
    CNode* m_pNodeHead = nullptr;
    CNode* m_pNodeTail = nullptr;
    INT_PTR m_nCount = 0;

private:
    static CNode* Node(POSITION p) { return reinterpret_cast<CNode*>(p); }

    TYPE& Data(CNode* node, const char* what) const
    {
        if (node) return node->data;
        vesk::ReportCollectionFault(what, -1, m_nCount);
        return vesk::detail::MisuseScratch<TYPE>();
    }

    TYPE& Step(POSITION& rPosition, bool forward)
    {
        CNode* node = Node(rPosition);
        if (!node) {
            vesk::ReportCollectionFault(forward ? "CList::GetNext" : "CList::GetPrev", -1, m_nCount);
            return vesk::detail::MisuseScratch<TYPE>();
        }
        rPosition = reinterpret_cast<POSITION>(forward ? node->pNext : node->pPrev);
        return node->data;
    }

    CNode* NewNode(CNode* pPrev, CNode* pNext)
    {
        void* raw = m_pool.Allocate();
        std::memset(raw, 0, sizeof(CNode));
        CNode* node = static_cast<CNode*>(raw);
        node->pPrev = pPrev;
        node->pNext = pNext;
        ::new (static_cast<void*>(std::addressof(node->data))) TYPE;
        ++m_nCount;
        return node;
    }

    void FreeNode(CNode* node)
    {
        node->data.~TYPE();
        m_pool.Release(node);
        if (--m_nCount == 0) RemoveAll();
    }

    vesk::detail::NodePool m_pool;
};

template <class TYPE, class ARG_TYPE>
POSITION CList<TYPE, ARG_TYPE>::AddHead(ARG_TYPE newElement)
{
    CNode* node = NewNode(nullptr, m_pNodeHead);
    node->data = newElement;
    if (m_pNodeHead) m_pNodeHead->pPrev = node;
    else m_pNodeTail = node;
    m_pNodeHead = node;
    return reinterpret_cast<POSITION>(node);
}

template <class TYPE, class ARG_TYPE>
POSITION CList<TYPE, ARG_TYPE>::AddTail(ARG_TYPE newElement)
{
    CNode* node = NewNode(m_pNodeTail, nullptr);
    node->data = newElement;
    if (m_pNodeTail) m_pNodeTail->pNext = node;
    else m_pNodeHead = node;
    m_pNodeTail = node;
    return reinterpret_cast<POSITION>(node);
}

template <class TYPE, class ARG_TYPE>
void CList<TYPE, ARG_TYPE>::AddHead(CList* pNewList)
{
    if (!pNewList) {
        vesk::ReportCollectionFault("CList::AddHead", -1, m_nCount);
        return;
    }
    // Counted, so that a list adding itself stops after its own elements.
    INT_PTR count = pNewList->m_nCount;
    CNode* node = pNewList->m_pNodeTail;
    while (count-- > 0 && node) {
        CNode* prev = node->pPrev;
        AddHead(node->data);
        node = prev;
    }
}

template <class TYPE, class ARG_TYPE>
void CList<TYPE, ARG_TYPE>::AddTail(CList* pNewList)
{
    if (!pNewList) {
        vesk::ReportCollectionFault("CList::AddTail", -1, m_nCount);
        return;
    }
    INT_PTR count = pNewList->m_nCount;
    CNode* node = pNewList->m_pNodeHead;
    while (count-- > 0 && node) {
        CNode* next = node->pNext;
        AddTail(node->data);
        node = next;
    }
}

template <class TYPE, class ARG_TYPE>
void CList<TYPE, ARG_TYPE>::RemoveAll()
{
    for (CNode* node = m_pNodeHead; node; node = node->pNext) node->data.~TYPE();
    m_nCount = 0;
    m_pNodeHead = m_pNodeTail = nullptr;
    m_pool.FreeAll();
}

template <class TYPE, class ARG_TYPE>
TYPE CList<TYPE, ARG_TYPE>::RemoveHead()
{
    CNode* old = m_pNodeHead;
    if (!old) {
        vesk::ReportCollectionFault("CList::RemoveHead", -1, 0);
        return TYPE{};
    }
    TYPE value = std::move(old->data);
    m_pNodeHead = old->pNext;
    if (m_pNodeHead) m_pNodeHead->pPrev = nullptr;
    else m_pNodeTail = nullptr;
    FreeNode(old);
    return value;
}

template <class TYPE, class ARG_TYPE>
TYPE CList<TYPE, ARG_TYPE>::RemoveTail()
{
    CNode* old = m_pNodeTail;
    if (!old) {
        vesk::ReportCollectionFault("CList::RemoveTail", -1, 0);
        return TYPE{};
    }
    TYPE value = std::move(old->data);
    m_pNodeTail = old->pPrev;
    if (m_pNodeTail) m_pNodeTail->pNext = nullptr;
    else m_pNodeHead = nullptr;
    FreeNode(old);
    return value;
}

template <class TYPE, class ARG_TYPE>
void CList<TYPE, ARG_TYPE>::SetAt(POSITION pos, ARG_TYPE newElement)
{
    CNode* node = Node(pos);
    if (!node) {
        vesk::ReportCollectionFault("CList::SetAt", -1, m_nCount);
        return;
    }
    node->data = newElement;
}

template <class TYPE, class ARG_TYPE>
void CList<TYPE, ARG_TYPE>::RemoveAt(POSITION position)
{
    CNode* old = Node(position);
    if (!old) {
        vesk::ReportCollectionFault("CList::RemoveAt", -1, m_nCount);
        return;
    }
    if (old == m_pNodeHead) m_pNodeHead = old->pNext;
    else old->pPrev->pNext = old->pNext;
    if (old == m_pNodeTail) m_pNodeTail = old->pPrev;
    else old->pNext->pPrev = old->pPrev;
    FreeNode(old);
}

template <class TYPE, class ARG_TYPE>
POSITION CList<TYPE, ARG_TYPE>::InsertBefore(POSITION position, ARG_TYPE newElement)
{
    CNode* old = Node(position);
    if (!old) return AddHead(newElement);
    CNode* node = NewNode(old->pPrev, old);
    node->data = newElement;
    if (old->pPrev) old->pPrev->pNext = node;
    else m_pNodeHead = node;
    old->pPrev = node;
    return reinterpret_cast<POSITION>(node);
}

template <class TYPE, class ARG_TYPE>
POSITION CList<TYPE, ARG_TYPE>::InsertAfter(POSITION position, ARG_TYPE newElement)
{
    CNode* old = Node(position);
    if (!old) return AddTail(newElement);
    CNode* node = NewNode(old, old->pNext);
    node->data = newElement;
    if (old->pNext) old->pNext->pPrev = node;
    else m_pNodeTail = node;
    old->pNext = node;
    return reinterpret_cast<POSITION>(node);
}

template <class TYPE, class ARG_TYPE>
POSITION CList<TYPE, ARG_TYPE>::Find(ARG_TYPE searchValue, POSITION startAfter) const
{
    CNode* node = startAfter ? Node(startAfter)->pNext : m_pNodeHead;
    for (; node; node = node->pNext) {
        if (CompareElements(&node->data, &searchValue)) return reinterpret_cast<POSITION>(node);
    }
    return nullptr;
}

template <class TYPE, class ARG_TYPE>
POSITION CList<TYPE, ARG_TYPE>::FindIndex(INT_PTR nIndex) const
{
    if (nIndex < 0 || nIndex >= m_nCount) return nullptr;
    CNode* node = m_pNodeHead;
    while (nIndex-- > 0) node = node->pNext;
    return reinterpret_cast<POSITION>(node);
}

template <class TYPE, class ARG_TYPE>
void CList<TYPE, ARG_TYPE>::Serialize(CArchive& ar)
{
    CObject::Serialize(ar);
    if (vesk::ArchiveIsStoring(ar)) {
        vesk::ArchiveWriteCount(ar, static_cast<DWORD_PTR>(m_nCount));
        for (CNode* node = m_pNodeHead; node; node = node->pNext) SerializeElements<TYPE>(ar, &node->data, 1);
        return;
    }
    // Element by element: a count past the end of the data stops at the end.
    for (DWORD_PTR count = vesk::ArchiveReadCount(ar); count > 0; --count) {
        TYPE newData{};
        SerializeElements<TYPE>(ar, &newData, 1);
        AddTail(newData);
    }
}
