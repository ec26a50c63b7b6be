/*
 * A hash map from strings to untyped pointers that ignores the case of ASCII letters. A key is
 * hashed to a bucket, whose chain is then searched. Nodes are allocated in blocks and handed out
 * from a free list, to which removed ones return; the blocks themselves are released by RemoveAll,
 * which also runs when the last entry goes. The pointers stored as values are never freed here.
 */
#include "app/documents/CFileMap.h"

#include "platform/mfc/CException.h"

#include <new>

IMPLEMENT_DYNAMIC(CFileMap, CObject)

namespace {

// HashKey and EqualNoCase must fold alike, or equal keys would land in different buckets.
TCHAR FoldAscii(TCHAR c) { return (c >= u'A' && c <= u'Z') ? static_cast<TCHAR>(c - u'A' + u'a') : c; }

bool EqualNoCase(LPCTSTR a, LPCTSTR b)
{
    for (;; ++a, ++b) {
        if (FoldAscii(*a) != FoldAscii(*b)) return false;
        if (!*a) return true;
    }
}

} // namespace

// One allocation of m_nBlockSize nodes, chained for release.
struct CFileMap::CBlock {
    CBlock* pNext;
    CAssoc* nodes;
};

CFileMap::CFileMap(INT_PTR nBlockSize) : m_nBlockSize(nBlockSize > 0 ? nBlockSize : 10) {}

CFileMap::~CFileMap() { RemoveAll(); }

// Each step is 33 times the sum so far plus the folded character: "Ab" and "aB" both give 97 * 33
// + 98 = 3299. Long keys wrap around harmlessly in the unsigned type.
UINT CFileMap::HashKey(LPCTSTR key)
{
    UINT h = 0;
    if (key)
        for (; *key; ++key) h = static_cast<UINT>(FoldAscii(*key)) + 33u * h;
    return h;
}

void CFileMap::InitHashTable(UINT hashSize, BOOL bAllocNow)
{
    // The bucket depends on the table size, so the size cannot change while there are entries.
    if (m_nCount != 0 || hashSize == 0) return;
    delete[] m_pHashTable;
    m_pHashTable = nullptr;
    if (bAllocNow) m_pHashTable = new (std::nothrow) CAssoc*[hashSize]();
    if (bAllocNow && !m_pHashTable) AfxThrowMemoryException();
    m_nHashTableSize = hashSize;
}

// Sets the bucket even when nothing is found, so that operator[] can insert there without hashing
// again.
CFileMap::CAssoc* CFileMap::FindAssoc(LPCTSTR key, UINT& nHashBucket) const
{
    nHashBucket = HashKey(key) % m_nHashTableSize;
    if (!m_pHashTable || !key) return nullptr;
    for (CAssoc* p = m_pHashTable[nHashBucket]; p; p = p->pNext)
        if (EqualNoCase(p->key, key)) return p;
    return nullptr;
}

BOOL CFileMap::Lookup(LPCTSTR key, void*& rValue) const
{
    UINT bucket = 0;
    const CAssoc* p = FindAssoc(key, bucket);
    if (!p) return FALSE;
    rValue = p->value;
    return TRUE;
}

CFileMap::CAssoc* CFileMap::NewAssoc()
{
    if (!m_pFreeList) {
        auto* block = new (std::nothrow) CBlock{m_pBlocks, new (std::nothrow) CAssoc[m_nBlockSize]};
        if (!block || !block->nodes) {
            delete block;
            AfxThrowMemoryException();
        }
        m_pBlocks = block;
        // Chained so that the first node of the block is handed out first.
        for (INT_PTR i = m_nBlockSize - 1; i >= 0; --i) {
            block->nodes[i].pNext = m_pFreeList;
            m_pFreeList = &block->nodes[i];
        }
    }
    CAssoc* p = m_pFreeList;
    m_pFreeList = p->pNext;
    ++m_nCount;
    return p;
}

void CFileMap::FreeAssoc(CAssoc* pAssoc)
{
    pAssoc->key.Empty();
    pAssoc->value = nullptr;
    pAssoc->pNext = m_pFreeList;
    m_pFreeList = pAssoc;
    // Removing the last entry releases the blocks too, so the node must not be used after this
    // call.
    if (--m_nCount == 0) RemoveAll();
}

void*& CFileMap::operator[](LPCTSTR key)
{
    UINT bucket = 0;
    if (CAssoc* p = FindAssoc(key, bucket)) return p->value;
    if (!m_pHashTable) InitHashTable(m_nHashTableSize);
    CAssoc* p = NewAssoc();
    // Holds the bucket, not the full hash; GetNextAssoc goes on from it.
    p->nHashValue = bucket;
    p->key = key ? key : u"";
    p->value = nullptr;
    p->pNext = m_pHashTable[bucket];
    m_pHashTable[bucket] = p;
    return p->value;
}

BOOL CFileMap::RemoveKey(LPCTSTR key)
{
    if (!m_pHashTable || !key) return FALSE;
    // `link` is the pointer that leads to p, be it the table slot or the previous node's pNext, so
    // the head needs no special case.
    CAssoc** link = &m_pHashTable[HashKey(key) % m_nHashTableSize];
    for (CAssoc* p = *link; p; link = &p->pNext, p = p->pNext) {
        if (EqualNoCase(p->key, key)) {
            *link = p->pNext;
            FreeAssoc(p);
            return TRUE;
        }
    }
    return FALSE;
}

// The table size is kept, and the next insertion allocates the table anew.
void CFileMap::RemoveAll()
{
    delete[] m_pHashTable;
    m_pHashTable = nullptr;
    m_nCount = 0;
    m_pFreeList = nullptr;
    while (m_pBlocks) {
        CBlock* next = m_pBlocks->pNext;
        delete[] m_pBlocks->nodes;
        delete m_pBlocks;
        m_pBlocks = next;
    }
}

POSITION CFileMap::GetStartPosition() const { return m_nCount == 0 ? nullptr : BEFORE_START_POSITION; }

// The position is the entry to be returned next, found in advance. The entry just returned may
// therefore be removed during a walk, but not the one that follows it.
void CFileMap::GetNextAssoc(POSITION& rNextPosition, CString& rKey, void*& rValue) const
{
    if (!rNextPosition || !m_pHashTable) {
        rNextPosition = nullptr;
        return;
    }
    const CAssoc* p = nullptr;
    if (rNextPosition == BEFORE_START_POSITION) {
        for (UINT b = 0; b < m_nHashTableSize && !p; ++b) p = m_pHashTable[b];
    } else {
        p = reinterpret_cast<const CAssoc*>(rNextPosition);
    }
    if (!p) {
        rNextPosition = nullptr;
        return;
    }
    rKey = p->key;
    rValue = p->value;
    const CAssoc* next = p->pNext;
    for (UINT b = p->nHashValue + 1; !next && b < m_nHashTableSize; ++b) next = m_pHashTable[b];
    rNextPosition = reinterpret_cast<POSITION>(const_cast<CAssoc*>(next));
}
