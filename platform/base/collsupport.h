// What the framework's collection templates (CArray, CList, CMap) share:
// POSITION, the hashing, comparison and serialisation hooks program code
// may specialise, the block allocator of list nodes and map associations,
// and the report of a misuse (an index or position outside the collection).
#pragma once

#include "platform/base/CObject.h"
#include "platform/base/windef.h"

#include <cstddef>
#include <type_traits>

#ifndef AFXAPI
#define AFXAPI
#endif

class CString;
// The framework's archive; the collections' Serialize members are defined
// with it.
class CArchive;

// An opaque place in a list or map.
struct VeskPosition__;
using POSITION = VeskPosition__*;
#define BEFORE_START_POSITION (reinterpret_cast<POSITION>(static_cast<LONG_PTR>(-1)))

// Element equality for CList::Find and map keys; specialise for a type whose
// equality is not operator==.
template <class TYPE, class ARG_TYPE>
inline BOOL AFXAPI CompareElements(const TYPE* element1, const ARG_TYPE* element2)
{
    return *element1 == *element2 ? TRUE : FALSE;
}

// The hash of a map key: integers, enumerations and pointers hash to their
// value shifted right by four bits, strings as h = h * 33 + ch over their
// characters up to the first NUL. Specialise for other key types.
template <class ARG_KEY>
inline UINT AFXAPI HashKey(ARG_KEY key)
{
    using Key = std::remove_cv_t<std::remove_reference_t<ARG_KEY>>;
    if constexpr (std::is_pointer_v<Key>)
        return static_cast<UINT>(reinterpret_cast<DWORD_PTR>(key) >> 4);
    else
        return static_cast<UINT>(static_cast<DWORD_PTR>(key) >> 4);
}

template <>
inline UINT AFXAPI HashKey<LPCWSTR>(LPCWSTR key)
{
    UINT hash = 0;
    if (key) {
        while (*key) hash = (hash << 5) + hash + *key++;
    }
    return hash;
}

template <>
inline UINT AFXAPI HashKey<LPCSTR>(LPCSTR key)
{
    UINT hash = 0;
    if (key) {
        while (*key) hash = (hash << 5) + hash + static_cast<unsigned char>(*key++);
    }
    return hash;
}

template <>
UINT AFXAPI HashKey<const CString&>(const CString& key);
template <>
UINT AFXAPI HashKey<CString>(CString key);

namespace vesk {

// The archive calls the collections' Serialize members need. They are
// defined with the framework's archive (CArchive), which alone knows the
// format; a failure throws the archive's exceptions.
bool ArchiveIsStoring(CArchive& ar);
void ArchiveWriteCount(CArchive& ar, DWORD_PTR count);
DWORD_PTR ArchiveReadCount(CArchive& ar);
// How many of `count` elements, each taking at least `minBytes` in the
// archive, to allocate at once while loading: all of them when the data
// left can hold them. When the archive cannot tell how much is left, a
// first batch (the loader grows the collection as elements arrive). When
// it can tell and they cannot fit, throws CArchiveException::endOfFile
// before anything is allocated.
INT_PTR ArchiveLoadBatch(CArchive& ar, DWORD_PTR count, std::size_t minBytes);
void ArchiveWrite(CArchive& ar, const void* data, std::size_t bytes);
// Throws CArchiveException::endOfFile when fewer bytes are left.
void ArchiveReadExact(CArchive& ar, void* data, std::size_t bytes);
void ArchiveWriteString(CArchive& ar, const CString& text);
void ArchiveReadString(CArchive& ar, CString& text);
void ArchiveWriteObject(CArchive& ar, const CObject* object);
// Throws CArchiveException with the given cause.
[[noreturn]] void ArchiveThrow(CArchive& ar, int cause);
// Throws CNotSupportedException: the element type has no stored form.
[[noreturn]] void ArchiveElementsNotSupported();

// The fewest bytes one element of TYPE takes in an archive.
template <class TYPE>
constexpr std::size_t ArchivedElementSize()
{
    if constexpr (std::is_same_v<TYPE, CString>) return 1;                                      // length byte
    else if constexpr (std::is_pointer_v<TYPE> && std::is_convertible_v<TYPE, const CObject*>) return 2; // tag
    else return sizeof(TYPE);
}

// Reports a misuse of a collection to the debug log (standard error in
// debug builds). The call itself goes on safely, as its comment says.
void ReportCollectionFault(const char* what, LONG_PTR index, LONG_PTR size);

namespace detail {

// Hands out fixed-size nodes from blocks of `blockSize` nodes, as the
// framework's lists and maps allocate them: a new block's nodes are handed
// out first to last, a freed node is the next one handed out, and blocks
// are returned only by FreeAll.
class NodePool {
public:
    NodePool(std::size_t nodeSize, std::size_t nodeAlign, LONG_PTR blockSize);
    ~NodePool() { FreeAll(); }
    NodePool(const NodePool&) = delete;
    NodePool& operator=(const NodePool&) = delete;

    void* Allocate();
    void Release(void* node);
    void FreeAll();

private:
    struct Block;
    struct FreeNode { FreeNode* next; };

    std::size_t nodeSize_;
    std::size_t nodeAlign_;
    std::size_t blockSize_;
    Block* blocks_ = nullptr;
    FreeNode* free_ = nullptr;
};

// A default element handed out in place of one that does not exist; what is
// written to it is lost, and the next misuse on the thread finds it reset.
template <class TYPE>
TYPE& MisuseScratch()
{
    thread_local TYPE scratch{};
    scratch = TYPE{};
    return scratch;
}

} // namespace detail
} // namespace vesk

// Stores or loads nCount elements for the collection templates' Serialize.
// Strings go in the archive's string form, pointers to framework objects as
// objects (WriteObject/ReadObject; a loaded object of another class is
// refused with CArchiveException::badClass), other plain types byte for
// byte. Any other type throws CNotSupportedException: specialise
// SerializeElements for it.
template <class TYPE>
void AFXAPI SerializeElements(CArchive& ar, TYPE* pElements, INT_PTR nCount)
{
    if (nCount <= 0 || !pElements) return;
    const bool storing = vesk::ArchiveIsStoring(ar);
    if constexpr (std::is_same_v<TYPE, CString>) {
        for (INT_PTR i = 0; i < nCount; ++i) {
            if (storing) vesk::ArchiveWriteString(ar, pElements[i]);
            else vesk::ArchiveReadString(ar, pElements[i]);
        }
    } else if constexpr (std::is_pointer_v<TYPE> && std::is_convertible_v<TYPE, const CObject*>) {
        for (INT_PTR i = 0; i < nCount; ++i) {
            if (storing) {
                vesk::ArchiveWriteObject(ar, pElements[i]);
            } else {
                // Asking for the element's class refuses another one before
                // anything is created.
                using Pointee = std::remove_cv_t<std::remove_pointer_t<TYPE>>;
                const CRuntimeClass* wanted = nullptr;
                if constexpr (requires { Pointee::GetThisClass(); }) wanted = Pointee::GetThisClass();
                // (A class that is not serialisable cannot be asked for.)
                if (wanted && wanted->m_wSchema == 0xFFFF) wanted = nullptr;
                CObject* object = vesk::ArchiveReadObject(ar, wanted);
                TYPE typed = dynamic_cast<TYPE>(object);
                if (object && !typed) vesk::ArchiveThrow(ar, 6 /* CArchiveException::badClass */);
                pElements[i] = typed;
            }
        }
    } else if constexpr (std::is_trivially_copyable_v<TYPE> && !std::is_pointer_v<TYPE>) {
        const std::size_t bytes = static_cast<std::size_t>(nCount) * sizeof(TYPE);
        if (storing) vesk::ArchiveWrite(ar, pElements, bytes);
        else vesk::ArchiveReadExact(ar, pElements, bytes);
    } else {
        vesk::ArchiveElementsNotSupported();
    }
}
