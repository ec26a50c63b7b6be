// A reference-counted handle to a tag. Lines, undo commands and script
// objects hold handles only; a handle outlives its tag and then answers null.
#pragma once

class CTag;

class CTagHandle {
public:
    explicit CTagHandle(CTag* tag) : m_pTag(tag) {}
    CTagHandle(const CTagHandle&) = delete;
    CTagHandle& operator=(const CTagHandle&) = delete;
    virtual ~CTagHandle();

    CTag* GetTag() const { return m_pTag; }
    void AddRef() { ++m_nRefs; }
    // Count down; the handle deletes itself at 0 or below.
    void Release();

    CTag* m_pTag;
    int m_nRefs = 1;
};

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
