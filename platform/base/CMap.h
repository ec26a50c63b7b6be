// The framework's hash map template, with its hashing and layout so that
// iteration visits associations in the same order: the bucket of a key is
// HashKey(key) % table size (17 unless InitHashTable says otherwise; the
// table is created at the first insertion), a new association goes to the
// head of its bucket's chain, and GetStartPosition/GetNextAssoc walk the
// buckets in ascending order and each chain from its head. Associations
// come from blocks of nBlockSize (default 10); when the last one is removed
// the table and all blocks are freed (the table size is kept).
//
// Misuse never crashes: a NULL position is reported through
// vesk::ReportCollectionFault and leaves the outputs unchanged;
// InitHashTable on a non-empty map (which would lose its associations) or
// with size 0 is refused and reported.
// Derived from CObject as in the framework; Serialize stores the count and
// each key and value (SerializeElements) in iteration order.
#pragma once

#include "platform/base/collsupport.h"

#include <cstring>
#include <memory>
#include <new>

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
class CMap : public CObject {
public:
    struct CPair {
        const KEY key;
        VALUE value;

    protected:
        explicit CPair(ARG_KEY keyval) : key(keyval), value() {}
    };

protected:
    struct CAssoc : CPair {
        explicit CAssoc(ARG_KEY keyval) : CPair(keyval) {}
        CAssoc* pNext = nullptr;
        UINT nHashValue = 0;
    };

public:
    explicit CMap(INT_PTR nBlockSize = 10) : m_pool(sizeof(CAssoc), alignof(CAssoc), nBlockSize) {}
    ~CMap() override { RemoveAll(); }
    CMap(const CMap&) = delete;
    CMap& operator=(const CMap&) = delete;

    INT_PTR GetCount() const { return m_nCount; }
    INT_PTR GetSize() const { return m_nCount; }
    BOOL IsEmpty() const { return m_nCount == 0; }

    BOOL Lookup(ARG_KEY key, VALUE& rValue) const;
    const CPair* PLookup(ARG_KEY key) const { return Find(key); }
    CPair* PLookup(ARG_KEY key) { return Find(key); }

    // The value of `key`, added with a default value when it is missing.
    VALUE& operator[](ARG_KEY key);
    void SetAt(ARG_KEY key, ARG_VALUE newValue) { (*this)[key] = newValue; }
    BOOL RemoveKey(ARG_KEY key);
    void RemoveAll();

    POSITION GetStartPosition() const { return m_nCount == 0 ? nullptr : BEFORE_START_POSITION; }
    void GetNextAssoc(POSITION& rNextPosition, KEY& rKey, VALUE& rValue) const;
    const CPair* PGetFirstAssoc() const { return First(); }
    CPair* PGetFirstAssoc() { return First(); }
    const CPair* PGetNextAssoc(const CPair* pAssoc) const { return Next(pAssoc); }
    CPair* PGetNextAssoc(const CPair* pAssoc) { return Next(pAssoc); }

    UINT GetHashTableSize() const { return m_nHashTableSize; }
    void InitHashTable(UINT hashSize, BOOL bAllocNow = TRUE);

    void Serialize(CArchive& ar) override;

protected:
    CAssoc** m_pHashTable = nullptr;
    UINT m_nHashTableSize = 17;
    INT_PTR m_nCount = 0;

private:
    CAssoc* Find(ARG_KEY key) const
    {
        UINT bucket = 0, hash = 0;
        return GetAssocAt(key, bucket, hash);
    }

    CAssoc* GetAssocAt(ARG_KEY key, UINT& nHashBucket, UINT& nHashValue) const
    {
        nHashValue = HashKey<ARG_KEY>(key);
        nHashBucket = nHashValue % m_nHashTableSize;
        if (!m_pHashTable) return nullptr;
        for (CAssoc* assoc = m_pHashTable[nHashBucket]; assoc; assoc = assoc->pNext) {
            if (assoc->nHashValue == nHashValue && CompareElements(&assoc->key, &key)) return assoc;
        }
        return nullptr;
    }

    CAssoc* First() const
    {
        if (!m_pHashTable) return nullptr;
        for (UINT bucket = 0; bucket < m_nHashTableSize; ++bucket) {
            if (m_pHashTable[bucket]) return m_pHashTable[bucket];
        }
        return nullptr;
    }

    CAssoc* Next(const CPair* pair) const
    {
        if (!pair) {
            vesk::ReportCollectionFault("CMap::PGetNextAssoc", -1, m_nCount);
            return nullptr;
        }
        const CAssoc* assoc = static_cast<const CAssoc*>(pair);
        if (assoc->pNext) return assoc->pNext;
        for (UINT bucket = assoc->nHashValue % m_nHashTableSize + 1; bucket < m_nHashTableSize; ++bucket) {
            if (m_pHashTable[bucket]) return m_pHashTable[bucket];
        }
        return nullptr;
    }

    CAssoc* NewAssoc(ARG_KEY key)
    {
        void* raw = m_pool.Allocate();
        std::memset(raw, 0, sizeof(CAssoc));
        CAssoc* assoc = ::new (raw) CAssoc(key);
        ++m_nCount;
        return assoc;
    }

    void FreeAssoc(CAssoc* assoc)
    {
        assoc->~CAssoc();
        m_pool.Release(assoc);
        if (--m_nCount == 0) RemoveAll();
    }

    vesk::detail::NodePool m_pool;
};

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
void CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::InitHashTable(UINT hashSize, BOOL bAllocNow)
{
    if (m_nCount != 0 || hashSize == 0) {
        vesk::ReportCollectionFault("CMap::InitHashTable", hashSize, m_nCount);
        return;
    }
    delete[] m_pHashTable;
    m_pHashTable = nullptr;
    if (bAllocNow) m_pHashTable = new CAssoc*[hashSize]();
    m_nHashTableSize = hashSize;
}

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
void CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::RemoveAll()
{
    if (m_pHashTable) {
        for (UINT bucket = 0; bucket < m_nHashTableSize; ++bucket) {
            for (CAssoc* assoc = m_pHashTable[bucket]; assoc;) {
                CAssoc* next = assoc->pNext;
                assoc->~CAssoc();
                assoc = next;
            }
        }
        delete[] m_pHashTable;
        m_pHashTable = nullptr;
    }
    m_nCount = 0;
    m_pool.FreeAll();
}

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
BOOL CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::Lookup(ARG_KEY key, VALUE& rValue) const
{
    const CAssoc* assoc = Find(key);
    if (!assoc) return FALSE;
    rValue = assoc->value;
    return TRUE;
}

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
VALUE& CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::operator[](ARG_KEY key)
{
    UINT bucket = 0, hash = 0;
    CAssoc* assoc = GetAssocAt(key, bucket, hash);
    if (!assoc) {
        if (!m_pHashTable) InitHashTable(m_nHashTableSize);
        assoc = NewAssoc(key);
        assoc->nHashValue = hash;
        assoc->pNext = m_pHashTable[bucket];
        m_pHashTable[bucket] = assoc;
    }
    return assoc->value;
}

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
BOOL CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::RemoveKey(ARG_KEY key)
{
    if (!m_pHashTable) return FALSE;
    const UINT hash = HashKey<ARG_KEY>(key);
    CAssoc** link = &m_pHashTable[hash % m_nHashTableSize];
    for (CAssoc* assoc = *link; assoc; assoc = assoc->pNext) {
        if (assoc->nHashValue == hash && CompareElements(&assoc->key, &key)) {
            *link = assoc->pNext;
            FreeAssoc(assoc);
            return TRUE;
        }
        link = &assoc->pNext;
    }
    return FALSE;
}

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
void CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::GetNextAssoc(POSITION& rNextPosition, KEY& rKey, VALUE& rValue) const
{
    if (!rNextPosition || m_nCount == 0) {
        vesk::ReportCollectionFault("CMap::GetNextAssoc", -1, m_nCount);
        rNextPosition = nullptr;
        return;
    }
    const CAssoc* assoc = rNextPosition == BEFORE_START_POSITION
                              ? First()
                              : reinterpret_cast<const CAssoc*>(rNextPosition);
    rNextPosition = reinterpret_cast<POSITION>(Next(assoc));
    rKey = assoc->key;
    rValue = assoc->value;
}

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
void CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::Serialize(CArchive& ar)
{
    CObject::Serialize(ar);
    if (vesk::ArchiveIsStoring(ar)) {
        vesk::ArchiveWriteCount(ar, static_cast<DWORD_PTR>(m_nCount));
        if (m_nCount == 0 || !m_pHashTable) return;
        for (UINT bucket = 0; bucket < m_nHashTableSize; ++bucket) {
            for (CAssoc* assoc = m_pHashTable[bucket]; assoc; assoc = assoc->pNext) {
                SerializeElements<KEY>(ar, const_cast<KEY*>(&assoc->key), 1);
                SerializeElements<VALUE>(ar, &assoc->value, 1);
            }
        }
        return;
    }
    for (DWORD_PTR count = vesk::ArchiveReadCount(ar); count > 0; --count) {
        KEY newKey{};
        VALUE newValue{};
        SerializeElements<KEY>(ar, &newKey, 1);
        SerializeElements<VALUE>(ar, &newValue, 1);
        SetAt(newKey, newValue);
    }
}
