// A hash map from file paths to pointer-sized values whose keys compare
// without regard to letter case, so that two spellings of one path in
// different case find one entry. It has the shape of the framework's
// string-to-pointer map: 17 buckets unless InitHashTable says otherwise,
// nodes taken from blocks of 10, the newest node at the head of its bucket,
// iteration in bucket order and then chain order.
//
// The hash folds the ASCII letters only (h = lower(c) + 33 * h over the
// UTF-16 units, wrapping at 32 bits), and so does the comparison: the two
// always agree on which keys are one.
//
// Not synchronised: each owner uses its map from one thread at a time.
#pragma once

#include "platform/base/CObject.h"
#include "platform/base/CString.h"
#include "platform/base/collsupport.h"

class CFileMap : public CObject {
    DECLARE_DYNAMIC(CFileMap)
public:
    struct CAssoc {
        CAssoc* pNext = nullptr;
        UINT nHashValue = 0; // the bucket index
        CString key;         // as first inserted
        void* value = nullptr;
    };

    explicit CFileMap(INT_PTR nBlockSize = 10);
    ~CFileMap() override;
    CFileMap(const CFileMap&) = delete;
    CFileMap& operator=(const CFileMap&) = delete;

    INT_PTR GetCount() const { return m_nCount; }
    INT_PTR GetSize() const { return m_nCount; }
    BOOL IsEmpty() const { return m_nCount == 0; }
    UINT GetHashTableSize() const { return m_nHashTableSize; }

    BOOL Lookup(LPCTSTR key, void*& rValue) const;
    // The value slot of a key; a missing key is entered with the value 0 and
    // keeps the letter case of this first insertion.
    void*& operator[](LPCTSTR key);
    void SetAt(LPCTSTR key, void* newValue) { (*this)[key] = newValue; }
    // Enters the path with the value 0 when missing (the map as a set of paths).
    void ResetEntry(LPCTSTR path) { (*this)[path] = nullptr; }
    BOOL RemoveKey(LPCTSTR key);
    // Releases every key, the bucket array and all node blocks.
    void RemoveAll();

    POSITION GetStartPosition() const;
    void GetNextAssoc(POSITION& rNextPosition, CString& rKey, void*& rValue) const;

    // Replaces the bucket array by an empty one of this size; only while the
    // map is empty (afterwards it would lose entries, and is ignored).
    void InitHashTable(UINT hashSize, BOOL bAllocNow = TRUE);

    // The entry of a key (null when absent) and the key's bucket index.
    CAssoc* FindAssoc(LPCTSTR key, UINT& nHashBucket) const;
    static UINT HashKey(LPCTSTR key);

protected:
    CAssoc* NewAssoc();
    void FreeAssoc(CAssoc* pAssoc);

    CAssoc** m_pHashTable = nullptr;
    UINT m_nHashTableSize = 17;
    INT_PTR m_nCount = 0;
    CAssoc* m_pFreeList = nullptr;
    struct CBlock;
    CBlock* m_pBlocks = nullptr;
    INT_PTR m_nBlockSize;
};
