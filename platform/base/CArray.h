// The framework's growable array template.
//
// Growth follows the framework: SetSize allocates max(size, grow-by) the
// first time; past the allocation it grows by the grow-by value, or when
// that is 0 by size/8 clamped to 4..1024, or to the requested size when
// that is larger. New elements are zero-filled and then default-constructed
// (so scalars read 0). Elements are moved, not copied bitwise, when the
// storage moves.
//
// Misuse never crashes: an index outside the array is reported through
// vesk::ReportCollectionFault; reads get a default element (writes to it are
// lost), SetAt/RemoveAt/InsertAt with a bad index or count change nothing.
// Derived from CObject as in the framework. Serialize stores the count and
// the elements (SerializeElements); loading refuses a count the data left
// cannot hold before allocating, or grows the array as elements arrive when
// the archive cannot tell how much is left.
#pragma once

#include "platform/base/collsupport.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include <vector>

template <class TYPE, class ARG_TYPE = const TYPE&>
class CArray : public CObject {
public:
    CArray() = default;
    ~CArray() override { SetSize(0, -1); }
    CArray(const CArray&) = delete;
    CArray& operator=(const CArray&) = delete;

    INT_PTR GetSize() const { return m_nSize; }
    INT_PTR GetCount() const { return m_nSize; }
    BOOL IsEmpty() const { return m_nSize == 0; }
    INT_PTR GetUpperBound() const { return m_nSize - 1; }

    // A negative size is refused (reported, nothing changes). A grow-by of
    // -1 keeps the current one.
    void SetSize(INT_PTR nNewSize, INT_PTR nGrowBy = -1);
    void FreeExtra();
    void RemoveAll() { SetSize(0, -1); }

    const TYPE& GetAt(INT_PTR nIndex) const { return Checked(nIndex, "CArray::GetAt"); }
    TYPE& GetAt(INT_PTR nIndex) { return Checked(nIndex, "CArray::GetAt"); }
    void SetAt(INT_PTR nIndex, ARG_TYPE newElement);
    const TYPE& ElementAt(INT_PTR nIndex) const { return Checked(nIndex, "CArray::ElementAt"); }
    TYPE& ElementAt(INT_PTR nIndex) { return Checked(nIndex, "CArray::ElementAt"); }
    const TYPE& operator[](INT_PTR nIndex) const { return Checked(nIndex, "CArray::operator[]"); }
    TYPE& operator[](INT_PTR nIndex) { return Checked(nIndex, "CArray::operator[]"); }
    const TYPE* GetData() const { return m_pData; }
    TYPE* GetData() { return m_pData; }

    // Grows the array to reach nIndex when needed (a negative index is refused).
    void SetAtGrow(INT_PTR nIndex, ARG_TYPE newElement);
    // Returns the new element's index.
    INT_PTR Add(ARG_TYPE newElement);
    // Returns the index of the first appended element; appending an array to
    // itself doubles it.
    INT_PTR Append(const CArray& src);
    void Copy(const CArray& src);

    // nCount copies of newElement at nIndex; past the end the array grows
    // with default elements up to nIndex first.
    void InsertAt(INT_PTR nIndex, ARG_TYPE newElement, INT_PTR nCount = 1);
    // The elements of another array (or of this one) at nStartIndex.
    void InsertAt(INT_PTR nStartIndex, CArray* pNewArray);
    void RemoveAt(INT_PTR nIndex, INT_PTR nCount = 1);

    void Serialize(CArchive& ar) override;

protected:
    TYPE* m_pData = nullptr;
    INT_PTR m_nSize = 0;
    INT_PTR m_nMaxSize = 0;
    INT_PTR m_nGrowBy = 0;

private:
    const TYPE& Checked(INT_PTR nIndex, const char* what) const
    {
        if (nIndex >= 0 && nIndex < m_nSize) return m_pData[nIndex];
        vesk::ReportCollectionFault(what, nIndex, m_nSize);
        return vesk::detail::MisuseScratch<TYPE>();
    }
    TYPE& Checked(INT_PTR nIndex, const char* what)
    {
        if (nIndex >= 0 && nIndex < m_nSize) return m_pData[nIndex];
        vesk::ReportCollectionFault(what, nIndex, m_nSize);
        return vesk::detail::MisuseScratch<TYPE>();
    }

    // True when an argument refers to (or points into) this array's
    // storage, which growing the array would move away under it.
    bool ArgumentInside(ARG_TYPE arg) const
    {
        const void* p = nullptr;
        if constexpr (std::is_reference_v<ARG_TYPE>) p = std::addressof(arg);
        else if constexpr (std::is_pointer_v<ARG_TYPE> && std::is_object_v<std::remove_pointer_t<ARG_TYPE>>)
            p = arg;
        if (!p || !m_pData) return false;
        const auto* bytes = static_cast<const unsigned char*>(p);
        const auto* begin = reinterpret_cast<const unsigned char*>(m_pData);
        return std::less_equal<>()(begin, bytes) &&
               std::less<>()(bytes, reinterpret_cast<const unsigned char*>(m_pData + m_nMaxSize));
    }

    static TYPE* Allocate(INT_PTR n) { return std::allocator<TYPE>().allocate(static_cast<std::size_t>(n)); }
    static void Deallocate(TYPE* p, INT_PTR n)
    {
        if (p) std::allocator<TYPE>().deallocate(p, static_cast<std::size_t>(n));
    }
    static void ConstructDefault(TYPE* p, INT_PTR n)
    {
        for (INT_PTR i = 0; i < n; ++i) {
            std::memset(static_cast<void*>(p + i), 0, sizeof(TYPE));
            ::new (static_cast<void*>(p + i)) TYPE;
        }
    }
    static void Destroy(TYPE* p, INT_PTR n)
    {
        for (INT_PTR i = 0; i < n; ++i) p[i].~TYPE();
    }
    // Moves `count` elements into fresh storage and ends the old ones.
    static void Relocate(TYPE* to, TYPE* from, INT_PTR count)
    {
        for (INT_PTR i = 0; i < count; ++i) {
            ::new (static_cast<void*>(to + i)) TYPE(std::move(from[i]));
            from[i].~TYPE();
        }
    }
};

template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::SetSize(INT_PTR nNewSize, INT_PTR nGrowBy)
{
    if (nNewSize < 0 || static_cast<std::size_t>(nNewSize) > std::allocator_traits<std::allocator<TYPE>>::max_size(std::allocator<TYPE>())) {
        vesk::ReportCollectionFault("CArray::SetSize", nNewSize, m_nSize);
        return;
    }
    if (nGrowBy >= 0) m_nGrowBy = nGrowBy;

    if (nNewSize == 0) {
        Destroy(m_pData, m_nSize);
        Deallocate(m_pData, m_nMaxSize);
        m_pData = nullptr;
        m_nSize = m_nMaxSize = 0;
    } else if (!m_pData) {
        const INT_PTR allocSize = std::max(nNewSize, m_nGrowBy);
        m_pData = Allocate(allocSize);
        ConstructDefault(m_pData, nNewSize);
        m_nSize = nNewSize;
        m_nMaxSize = allocSize;
    } else if (nNewSize <= m_nMaxSize) {
        if (nNewSize > m_nSize) ConstructDefault(m_pData + m_nSize, nNewSize - m_nSize);
        else Destroy(m_pData + nNewSize, m_nSize - nNewSize);
        m_nSize = nNewSize;
    } else {
        INT_PTR growBy = m_nGrowBy;
        if (growBy == 0) growBy = std::clamp<INT_PTR>(m_nSize / 8, 4, 1024);
        const INT_PTR newMax = nNewSize < m_nMaxSize + growBy ? m_nMaxSize + growBy : nNewSize;
        TYPE* newData = Allocate(newMax);
        Relocate(newData, m_pData, m_nSize);
        ConstructDefault(newData + m_nSize, nNewSize - m_nSize);
        Deallocate(m_pData, m_nMaxSize);
        m_pData = newData;
        m_nSize = nNewSize;
        m_nMaxSize = newMax;
    }
}

template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::FreeExtra()
{
    if (m_nSize == m_nMaxSize) return;
    TYPE* newData = m_nSize ? Allocate(m_nSize) : nullptr;
    Relocate(newData, m_pData, m_nSize);
    Deallocate(m_pData, m_nMaxSize);
    m_pData = newData;
    m_nMaxSize = m_nSize;
}

template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::SetAt(INT_PTR nIndex, ARG_TYPE newElement)
{
    if (nIndex < 0 || nIndex >= m_nSize) {
        vesk::ReportCollectionFault("CArray::SetAt", nIndex, m_nSize);
        return;
    }
    m_pData[nIndex] = newElement;
}

template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::SetAtGrow(INT_PTR nIndex, ARG_TYPE newElement)
{
    if (nIndex < 0) {
        vesk::ReportCollectionFault("CArray::SetAtGrow", nIndex, m_nSize);
        return;
    }
    if (nIndex >= m_nSize) {
        if constexpr (std::is_constructible_v<TYPE, ARG_TYPE>) {
            if (ArgumentInside(newElement)) {
                TYPE copy(newElement);
                SetSize(nIndex + 1, -1);
                m_pData[nIndex] = std::move(copy);
                return;
            }
        }
        SetSize(nIndex + 1, -1);
        if (nIndex >= m_nSize) return; // the size was refused
    }
    m_pData[nIndex] = newElement;
}

template <class TYPE, class ARG_TYPE>
INT_PTR CArray<TYPE, ARG_TYPE>::Add(ARG_TYPE newElement)
{
    const INT_PTR index = m_nSize;
    SetAtGrow(index, newElement);
    return index;
}

template <class TYPE, class ARG_TYPE>
INT_PTR CArray<TYPE, ARG_TYPE>::Append(const CArray& src)
{
    const INT_PTR oldSize = m_nSize;
    const INT_PTR count = src.m_nSize; // read first: src may be this array
    SetSize(oldSize + count, -1);
    for (INT_PTR i = 0; i < count && oldSize + i < m_nSize; ++i) m_pData[oldSize + i] = src.m_pData[i];
    return oldSize;
}

template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::Copy(const CArray& src)
{
    if (this == &src) return;
    SetSize(src.m_nSize, -1);
    for (INT_PTR i = 0; i < src.m_nSize; ++i) m_pData[i] = src.m_pData[i];
}

template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::InsertAt(INT_PTR nIndex, ARG_TYPE newElement, INT_PTR nCount)
{
    if (nIndex < 0 || nCount <= 0) {
        vesk::ReportCollectionFault("CArray::InsertAt", nIndex, m_nSize);
        return;
    }
    if constexpr (std::is_constructible_v<TYPE, ARG_TYPE>) {
        if (ArgumentInside(newElement)) {
            TYPE copy(newElement);
            InsertAt(nIndex, copy, nCount);
            return;
        }
    }
    if (nIndex >= m_nSize) {
        SetSize(nIndex + nCount, -1);
    } else {
        const INT_PTR oldSize = m_nSize;
        SetSize(m_nSize + nCount, -1);
        std::move_backward(m_pData + nIndex, m_pData + oldSize, m_pData + oldSize + nCount);
    }
    if (nIndex + nCount > m_nSize) return; // the size was refused
    for (INT_PTR i = 0; i < nCount; ++i) m_pData[nIndex + i] = newElement;
}

template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::InsertAt(INT_PTR nStartIndex, CArray* pNewArray)
{
    if (!pNewArray || nStartIndex < 0) {
        vesk::ReportCollectionFault("CArray::InsertAt", nStartIndex, m_nSize);
        return;
    }
    if (pNewArray->m_nSize == 0) return;
    if (pNewArray == this) {
        // Inserting moves the source's elements: work from a copy.
        std::vector<TYPE> copy(m_pData, m_pData + m_nSize);
        InsertAt(nStartIndex, copy[0], static_cast<INT_PTR>(copy.size()));
        if (m_nSize < nStartIndex + static_cast<INT_PTR>(copy.size())) return; // the size was refused
        for (std::size_t i = 1; i < copy.size(); ++i) m_pData[nStartIndex + static_cast<INT_PTR>(i)] = copy[i];
        return;
    }
    InsertAt(nStartIndex, pNewArray->m_pData[0], pNewArray->m_nSize);
    if (m_nSize < nStartIndex + pNewArray->m_nSize) return; // the size was refused
    for (INT_PTR i = 1; i < pNewArray->m_nSize; ++i) m_pData[nStartIndex + i] = pNewArray->m_pData[i];
}

template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::RemoveAt(INT_PTR nIndex, INT_PTR nCount)
{
    if (nIndex < 0 || nCount < 0 || nIndex > m_nSize || nCount > m_nSize - nIndex) {
        vesk::ReportCollectionFault("CArray::RemoveAt", nIndex, m_nSize);
        return;
    }
    std::move(m_pData + nIndex + nCount, m_pData + m_nSize, m_pData + nIndex);
    Destroy(m_pData + m_nSize - nCount, nCount);
    m_nSize -= nCount;
}

template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::Serialize(CArchive& ar)
{
    CObject::Serialize(ar);
    if (vesk::ArchiveIsStoring(ar)) {
        vesk::ArchiveWriteCount(ar, static_cast<DWORD_PTR>(m_nSize));
        SerializeElements<TYPE>(ar, m_pData, m_nSize);
        return;
    }
    const DWORD_PTR count = vesk::ArchiveReadCount(ar);
    INT_PTR batch = vesk::ArchiveLoadBatch(ar, count, vesk::ArchivedElementSize<TYPE>());
    const INT_PTR total = static_cast<INT_PTR>(count);
    if (total == 0) SetSize(0, -1);
    for (INT_PTR done = 0; done < total;) {
        const INT_PTR n = std::min(batch, total - done);
        SetSize(done + n, -1);
        if (m_nSize != done + n) vesk::ArchiveThrow(ar, 3 /* CArchiveException::endOfFile */);
        SerializeElements<TYPE>(ar, m_pData + done, n);
        done += n;
        batch = std::max(batch, done);
    }
}
