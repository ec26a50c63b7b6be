// A reference-counted handle to a tag. Lines, undo commands and script
// objects hold handles only; a handle outlives its tag and then answers null.
#pragma once

#include <cstddef>

class CTag;

class CTagHandle {
public:
    explicit CTagHandle(CTag* tag) : m_pTag(tag) {}
    CTagHandle(const CTagHandle&) = delete;
    CTagHandle& operator=(const CTagHandle&) = delete;
    ~CTagHandle();

    // Handles come and go with the tags: from a pool of their own in one
    // reserved range of address space, so that tags link them by index
    // (TagHandleLink.h).
    static void* operator new(size_t size);
    static void operator delete(void* block, size_t size);

    CTag* GetTag() const { return m_pTag; }
    void AddRef() { ++m_nRefs; }
    // Count down; the handle deletes itself at 0 or below.
    void Release();

    CTag* m_pTag;
    int m_nRefs = 1;
};

// The start of the handles' range; slot 0 is never a handle.
extern CTagHandle* g_pTagHandles;

// Handles made and not yet freed (for leak checks).
long CountTagHandles();

// Releases a handle that may be null.
inline void ReleaseTagHandle(CTagHandle*& handle)
{
    if (handle) {
        CTagHandle* h = handle;
        handle = nullptr;
        h->Release();
    }
}

class CPtrList;
// Releases every tag handle of a list and empties it.
void ReleaseTagHandleList(CPtrList* list);
