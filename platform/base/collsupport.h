// What the framework's collection templates (CArray, CList, CMap) share:
// POSITION, the hashing and comparison hooks program code may specialise,
// the block allocator of list nodes and map associations, and the report of
// a misuse (an index or position outside the collection).
#pragma once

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
