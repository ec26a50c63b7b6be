#include "editor/seams/CTag.h"
#include "editor/seams/TagHandleLink.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// Tags linked to their handles by 32-bit index: every link finds its own
// handle, past the first steps of the handles' range too; a handle outlives
// its tag and answers null; freed handles are used again.
TEST(TagHandleLinkTest, LinksFindTheirHandlesAndFreedOnesAreReused)
{
    const long before = CountTagHandles();
    // More than one step of the range is made usable (1 MB of handles).
    constexpr int kTags = 150000;
    std::vector<std::unique_ptr<CTag>> tags;
    std::vector<CTagHandle*> handles;
    for (int i = 0; i < kTags; ++i) {
        tags.push_back(std::make_unique<CTag>());
        handles.push_back(tags.back()->GetHandle());
    }
    EXPECT_EQ(CountTagHandles(), before + kTags);
    for (int i = 0; i < kTags; i += 997) {
        CTagHandle* linked = tags[i]->m_pHandle;
        ASSERT_EQ(linked, handles[i]) << i;
        EXPECT_EQ(handles[i]->GetTag(), tags[i].get());
    }
    // Each call hands out one more reference.
    EXPECT_EQ(tags[7]->GetHandle(), handles[7]);
    EXPECT_EQ(handles[7]->m_nRefs, 2);
    handles[7]->Release();

    TagHandleLink link;
    EXPECT_EQ(static_cast<CTagHandle*>(link), nullptr);
    link = tags[42]->GetHandle();
    EXPECT_EQ(static_cast<CTagHandle*>(link), handles[42]);
    tags[42].reset();
    EXPECT_EQ(link->GetTag(), nullptr);
    ReleaseTagHandle(link);
    EXPECT_EQ(static_cast<CTagHandle*>(link), nullptr);

    // A handle released to none while its tag lives unlinks itself from it.
    for (CTagHandle* h : handles) h->Release();
    EXPECT_EQ(CountTagHandles(), before);
    EXPECT_EQ(static_cast<CTagHandle*>(tags[0]->m_pHandle), nullptr);
    tags.clear();

    // Freed slots are taken again before the range grows.
    CTag again;
    CTagHandle* reused = again.GetHandle();
    bool known = false;
    for (CTagHandle* h : handles) known = known || h == reused;
    EXPECT_TRUE(known);
    reused->Release();
}
