// A tag's link to a tag handle, held as the handle's 32-bit index (0: none)
// and used like a pointer. Handles live in one reserved range of address
// space (CTagHandle.cpp), so an index is as good as an address at half the
// size: a coloured document holds hundreds of thousands of tags, each with
// its own handle link and a link to its parent's.
#pragma once

#include "editor/seams/CTagHandle.h"

#include <cstdint>

class TagHandleLink {
public:
    TagHandleLink() = default;
    TagHandleLink(const TagHandleLink&) = delete;
    TagHandleLink& operator=(const TagHandleLink&) = delete;
    TagHandleLink& operator=(CTagHandle* handle)
    {
        m_nIndex = handle ? uint32_t(handle - g_pTagHandles) : 0;
        return *this;
    }
    TagHandleLink& operator=(std::nullptr_t)
    {
        m_nIndex = 0;
        return *this;
    }
    operator CTagHandle*() const { return m_nIndex ? g_pTagHandles + m_nIndex : nullptr; }
    CTagHandle* operator->() const { return *this; }

private:
    uint32_t m_nIndex = 0;
};

// Releases a linked handle that may be none, and clears the link.
inline void ReleaseTagHandle(TagHandleLink& link)
{
    if (CTagHandle* h = link) {
        link = nullptr;
        h->Release();
    }
}
